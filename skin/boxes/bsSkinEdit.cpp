/*
 * Gives a native edit control a skinned frame, an optional button and optional side images, and
 * keeps its size, font and hover state in step with the current skin. GetSkinData copies the skin
 * element into members, and the sizing, hit-test and mouse code works from that copy, with fixed
 * 2-pixel margins when no skin applies. The frame and button lie in the non-client area that
 * NCCalcSize reserves. NCHitTest then names the part under the pointer with its own hit codes, and
 * the non-client mouse handlers act on those codes. NCCalcSize, CalcRects and NCHitTest must
 * therefore agree on the same margins.
 */
#include "skin/boxes/bsSkinEdit.h"

#include "platform/components/ImageList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"

using namespace win;

namespace {
// Id of the polling timer that DoMouseEnter starts and that stops when the pointer is gone or the
// window is destroyed.
constexpr uintptr_t kHoverTimer = 1;

// The right and bottom edges are exclusive, so two rectangles that touch never both claim a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom; }
// Inverted rectangles count as empty too, as does one left all zero.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
} // namespace

// The default font is copied from the finished control font, and its OnChange is attached only
// after that copy, so construction does not run DefaultFontChanged.
TbsSkinCustomEdit::TbsSkinCustomEdit(TComponent* owner) : TbsCustomEdit(owner)
{
    ControlStyle |= csOpaque;
    Font()->SetName("Arial");
    Font()->SetColor(clBlack);
    Font()->SetStyle(0);
    Font()->SetHeight(14);
    SetParentFont(false);
    SetBorderStyle(TBorderStyle::bsNone);
    height_ = 20;
    SetTransparent(true);
    defaultFont_ = std::make_unique<TFont>();
    defaultFont_->Assign(*Font());
    defaultFont_->OnChange = [this](TObject*) { DefaultFontChanged(); };
}

// The handler captures this, so it is detached before the members are torn down.
TbsSkinCustomEdit::~TbsSkinCustomEdit()
{
    if (defaultFont_) defaultFont_->OnChange = nullptr;
}

// ---------------------------------------------------------------- skin

void TbsSkinCustomEdit::GetSkinData()
{
    // Without a usable skin only the index is reset; the copied rectangles and fonts keep their
    // old values, so callers test Skinned() before using them.
    TbsSkinData* data = UsableSkin(binding_.Data());
    if (!data) {
        binding_.Index = -1;
        return;
    }
    binding_.Resolve();
    const auto* d = binding_.Element<TbsDataSkinEditControl>();
    if (!d) return; // another kind keeps the previous copy
    picture_ = data->GetActivePicture(d->PictureIndex);
    leftFrame_ = d->LeftTopPoint.x;
    // Width of the part right of the right-top point: a 100-pixel skin with that point at x 90
    // gives a right frame of 10.
    rightFrame_ = RectW(d->SkinRect) - d->RightTopPoint.x;
    rightTop_ = d->RightTopPoint;
    clientRect_ = d->ClientRect;
    skinRect_ = d->SkinRect;
    // A skin without an active picture falls back to the normal one, so focus and hover always
    // have an area to use.
    activeSkinRect_ = IsEmptyRect(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
    fontName_ = d->FontName;
    fontStyle_ = d->FontStyle;
    fontHeight_ = d->FontHeight;
    fontColor_ = d->FontColor;
    disabledFontColor_ = d->DisabledFontColor;
    activeFontColor_ = d->ActiveFontColor;
    // The button's place: its picture area taken relative to the element.
    normalButtonPicture_ = d->ButtonRect;
    RECT inside{};
    // True when the button picture is not wholly inside the element's own picture. With SkinRect
    // 0..100, a button at 80..100 is part of the frame, while one at 100..120 is separate and
    // needs room of its own.
    separateButton_ = !IsEmptyRect(d->ButtonRect) &&
                      !(IntersectRect(&inside, &d->ButtonRect, &d->SkinRect) && EqualRect(&inside, &d->ButtonRect));
    skinButtonRect_ = d->ButtonRect;
    OffsetRect(&skinButtonRect_, -d->SkinRect.left, -d->SkinRect.top);
    activeButtonRect_ = d->ActiveButtonRect;
    // Without a pressed picture the active one stands in.
    downButtonRect_ = IsEmptyRect(d->DownButtonRect) ? d->ActiveButtonRect : d->DownButtonRect;
    unenabledButtonRect_ = d->UnEnabledButtonRect;
    stretchEffect_ = d->StretchEffect;
}

bool TbsSkinCustomEdit::HasPicture() const { return Skinned() && picture_ && picture_->Handle(); }

void TbsSkinCustomEdit::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    // ChangeSkinData reads the binding, so the binding is set first. A null or empty skin, or
    // design time, changes the binding alone and leaves font and size as they are.
    if (value && !value->Empty && !(ComponentState() & csDesigning)) ChangeSkinData();
}

TColor TbsSkinCustomEdit::ActiveOrNormalColor()
{
    // Focus alone decides here; the hover colour is set by DoMouseEnter and DoMouseLeave.
    return Focused_() ? activeFontColor_ : fontColor_;
}

void TbsSkinCustomEdit::ChangeSkinData()
{
    // The copy must be fresh before anything below, since Skinned(), the fonts and the heights all
    // depend on it.
    GetSkinData();
    TbsSkinData* data = binding_.Data();
    if (!Skinned()) {
        Font()->Assign(*defaultFont_);
        // A default size of zero means none was given, and the current size stays.
        if (defaultWidth_ > 0) SetWidth(defaultWidth_);
        if (defaultHeight_ > 0) SetHeight(defaultHeight_);
    } else if (UseSkinFont) {
        Font()->SetName(fontName_);
        Font()->SetStyle(fontStyle_);
        SetHeight(RectH(skinRect_));
        Font()->SetHeight(fontHeight_);
        Font()->SetColor(ActiveOrNormalColor());
    } else {
        Font()->Assign(*defaultFont_);
        Font()->SetColor(ActiveOrNormalColor());
    }
    // Set after the font branches so that the charset has the last word whichever font was chosen.
    if (data && data->GetResourceStrData())
        Font()->SetCharset(data->GetResourceStrData()->CharSet);
    else
        Font()->SetCharset(defaultFont_->GetCharset());
    // A new window asks for its client area again, so the margins of the new skin take effect.
    // WM_DESTROY also clears the hover state on the way.
    if (HandleAllocated()) RecreateWnd();
    Font()->SetColor(Skinned() ? ActiveOrNormalColor() : defaultFont_->GetColor());
    // With UseSkinFont the skin picture fixes the height; otherwise it follows the text.
    if (!UseSkinFont) AdjustHeight();
    RedrawFrame();
    if (images_) {
        LayoutImages(true);
        Invalidate();
    }
}

void TbsSkinCustomEdit::Loaded()
{
    TbsCustomEdit::Loaded();
    TbsSkinData* data = binding_.Data();
    if (data && data->GetResourceStrData()) Font()->SetCharset(data->GetResourceStrData()->CharSet);
}

void TbsSkinCustomEdit::Notification(TComponent* component, TOperation operation)
{
    TbsCustomEdit::Notification(component, operation);
    // The image list belongs to someone else; the pointer is dropped when its owner frees it.
    // SetImages asks for this notice.
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

// ---------------------------------------------------------------- properties

void TbsSkinCustomEdit::SetDefaultColor(TColor value)
{
    defaultColor_ = value;
    if (!Skinned()) Invalidate();
}

void TbsSkinCustomEdit::SetDefaultFont(const TFont& value)
{
    defaultFont_->Assign(value);
    if (!Skinned()) Font()->Assign(*defaultFont_);
}

void TbsSkinCustomEdit::DefaultFontChanged()
{
    // Called through the default font's OnChange, so editing that font in place shows at once on
    // an unskinned edit.
    if (!Skinned()) Font()->Assign(*defaultFont_);
}

void TbsSkinCustomEdit::SetDefaultWidth(int value)
{
    defaultWidth_ = value;
    if (!Skinned() && value > 0) SetWidth(value);
}

void TbsSkinCustomEdit::SetDefaultHeight(int value)
{
    defaultHeight_ = value;
    if (!Skinned() && value > 0 && UseSkinFont)
        SetHeight(value);
    else
        AdjustHeight();
}

void TbsSkinCustomEdit::SetAlignment(TAlignment value)
{
    if (value == alignment_) return;
    alignment_ = value;
    // Alignment is a window style read in CreateParams, so a live window must be made again.
    if (HandleAllocated()) RecreateWnd();
}

void TbsSkinCustomEdit::SetButtonMode(bool value)
{
    buttonMode_ = value;
    // The button takes its room from the non-client area, which is measured anew when the window
    // is recreated.
    if (HandleAllocated()) RecreateWnd();
}

void TbsSkinCustomEdit::SetImages(TImageList* value)
{
    if (value == images_) return;
    images_ = value;
    if (value) value->FreeNotification(this);
    LayoutImages(true);
    // A skinned edit with UseSkinFont has its height fixed by the skin, so a taller image cannot
    // change it.
    if (!(Skinned() && UseSkinFont)) AdjustHeight();
}

void TbsSkinCustomEdit::SetLeftImageIndex(int value)
{
    // A negative index means no image, and LayoutImages then reserves no room on that side.
    leftImageIndex_ = value;
    LayoutImages(true);
}

void TbsSkinCustomEdit::SetRightImageIndex(int value)
{
    rightImageIndex_ = value;
    LayoutImages(true);
}

void TbsSkinCustomEdit::CreateParams(TCreateParams& p)
{
    TbsCustomEdit::CreateParams(p);
    p.ExStyle &= ~WS_EX_TRANSPARENT;
    // The frame is drawn in the margins from NCCalcSize, so the native border would only add a
    // second one.
    p.Style &= ~WS_BORDER;
    // Left alignment needs no flag because ES_LEFT is zero.
    if (alignment_ == taRightJustify) p.Style |= ES_RIGHT;
    if (alignment_ == taCenter) p.Style |= ES_CENTER;
}

void TbsSkinCustomEdit::CreateWnd()
{
    TbsCustomEdit::CreateWnd();
    // The native window was made before it was ours: its frame was sized
    // without us, so ask again.
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The text area set for the images is lost with the old window, so each new one gets it again.
    LayoutImages(true);
}

void TbsSkinCustomEdit::Invalidate()
{
    EditCore().InvalidateWhole();
}

void TbsSkinCustomEdit::RedrawFrame()
{
    // A WParam of 1 stands for the whole frame. Sending the message repaints it at once instead of
    // waiting for the next paint.
    if (Parent() && HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 1, 0);
}

// ---------------------------------------------------------------- geometry

void TbsSkinCustomEdit::CalcRects()
{
    // The results are in window coordinates, counted from the outer corner and not from the client
    // area.
    const int w = GetWidth(), h = GetHeight();
    if (!Skinned()) {
        if (buttonMode_) {
            // The button is a square at the right end: at 120 by 20 it covers x 100..120 and the
            // text gets 2..98.
            buttonRect_ = {w - h, 0, w, h};
            textRect_ = {2, 2, buttonRect_.left - 2, h - 2};
        } else {
            buttonRect_ = {};
            textRect_ = {2, 2, w - 2, h - 2};
        }
        return;
    }
    const int sw = RectW(skinRect_), sh = RectH(skinRect_);
    textRect_ = clientRect_;
    // The distance to the right edge is kept while the width grows: skin 100 wide, client right 90
    // and control 150 wide give 140.
    textRect_.right = w + clientRect_.right - sw;
    buttonRect_ = skinButtonRect_;
    // A button in the right frame moves with the right edge, from x 82 to 132 for a 100-pixel skin
    // on a 150-pixel control. A button further left keeps its place.
    if (buttonRect_.left >= sw - rightFrame_) OffsetRect(&buttonRect_, w - sw, 0);
    if (separateButton_ && buttonMode_) {
        const int bw = RectW(skinButtonRect_);
        buttonRect_ = {w - bw, 0, w, sh};
        // The separate button covers the right end, so the text must stop where it begins.
        textRect_.right = std::min<LONG>(textRect_.right, buttonRect_.left);
    }
    // Only without UseSkinFont can the control's height differ from the skin's; both areas then
    // stretch by the difference.
    if (!UseSkinFont) {
        textRect_.bottom += h - sh;
        buttonRect_.bottom += h - sh;
    }
}

int TbsSkinCustomEdit::CalcHeight()
{
    // A memory DC lets the font be measured before the control has a window. The old font is
    // selected back before the DC is deleted.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    const int th = tm.tmHeight;
    if (!Skinned()) {
        if (images_ && images_->GetHeight() > th + 2) return images_->GetHeight();
        // Two pixels of margin above and below, as in NCCalcSize, and two spare: 16-pixel text
        // gives 22.
        return th + 6;
    }
    const int content = images_ ? std::max(th, images_->GetHeight()) : th;
    // The skin's top and bottom borders are added to the content: 16-pixel text in a 24-pixel skin
    // with an 18-pixel client area gives 22.
    return content + RectH(skinRect_) - RectH(clientRect_);
}

void TbsSkinCustomEdit::SetBounds(int left, int top, int width, int height)
{
    GetSkinData();
    const TAlign a = GetAlign();
    // With these alignments the parent dictates the height, so an unskinned edit is not forced to
    // its text height. Top and bottom alignment are left out because only their width is dictated.
    const bool aligned = a == TAlign::alClient || a == TAlign::alLeft || a == TAlign::alRight;
    if (!Skinned() && !aligned) {
        height = CalcHeight();
    } else if ((width != GetWidth() || height != GetHeight()) && !(!Skinned() && UseSkinFont)) {
        if (UseSkinFont && Skinned())
            height = RectH(skinRect_);
        else if (!UseSkinFont)
            height = CalcHeight();
    }
    TbsCustomEdit::SetBounds(left, top, width, height);
    Invalidate();
    RedrawFrame();
}

void TbsSkinCustomEdit::LayoutImages(bool setRect)
{
    // Without images the stored rectangles may be stale, so users of them test images_ first.
    if (!images_) return;
    leftImageRect_ = {};
    rightImageRect_ = {};
    RECT r = GetClientRect();
    if (leftImageIndex_ >= 0) {
        leftImageRect_ = {r.left, r.top, r.left + images_->GetWidth(), r.bottom};
        // Two pixels separate image and text: a 16-pixel left image puts the text at x 18.
        r.left += images_->GetWidth() + 2;
    }
    if (rightImageIndex_ >= 0) {
        rightImageRect_ = {r.right - images_->GetWidth(), r.top, r.right, r.bottom};
        r.right -= images_->GetWidth() + 2;
    }
    // EM_SETRECTNP sets the text area without redrawing, so repainting is left to the callers.
    if (setRect && HandleAllocated()) SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// ---------------------------------------------------------------- frame mouse

void TbsSkinCustomEdit::NCCalcSize(TMessage& m)
{
    GetSkinData();
    // With a nonzero WParam the proposed window rectangle is the first of three in a structure;
    // otherwise LParam points straight at it.
    RECT* r = m.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0] : reinterpret_cast<RECT*>(m.LParam);
    if (!r) return;
    if (!Skinned()) {
        r->left += 2;
        r->top += 2;
        r->bottom -= 2;
        // Room for the square button and a 2-pixel gap, matching CalcRects: a height of 20 takes
        // 22 from the right.
        r->right -= buttonMode_ ? GetHeight() + 2 : 2;
    } else {
        r->left += clientRect_.left;
        r->top += clientRect_.top;
        r->right -= RectW(skinRect_) - clientRect_.right;
        // Only what the button needs beyond the skin's right margin is added: margin 5 and button
        // 18 add 13, making 18 in all.
        if (separateButton_ && buttonMode_) r->right -= std::max(0, RectW(skinButtonRect_) - (RectW(skinRect_) - clientRect_.right));
        r->bottom -= RectH(skinRect_) - clientRect_.bottom;
    }
    // A control smaller than its margins would otherwise get an inverted client area.
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
    m.Result = 0;
}

void TbsSkinCustomEdit::NCHitTest(TMessage& m)
{
    if (ComponentState() & csDesigning) {
        TbsCustomEdit::Dispatch(m);
        return;
    }
    // Hit testing also happens over the frame, so the hover starts there as well as over the text.
    if (!mouseIn_) DoMouseEnter();
    // The macros keep the sign, which is needed on monitors left of or above the primary one.
    const POINT screen{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    const POINT client = ScreenToClient(screen);
    if (images_) {
        if (leftImageIndex_ >= 0 && Inside(leftImageRect_, client)) {
            if (!leftHot_) {
                leftHot_ = true;
                Invalidate();
            }
            // The image lies in the client area, but this code makes Windows send non-client mouse
            // messages for it, which NCButtonDown and NCButtonUp tell apart by WParam.
            m.Result = HTEDITLEFTIMAGE;
            return;
        }
        if (rightImageIndex_ >= 0 && Inside(rightImageRect_, client)) {
            if (!rightHot_) {
                rightHot_ = true;
                Invalidate();
            }
            m.Result = HTEDITRIGHTIMAGE;
            return;
        }
        if (leftHot_) {
            leftHot_ = false;
            Invalidate();
        }
        if (rightHot_) {
            rightHot_ = false;
            Invalidate();
        }
    }
    if (buttonMode_) {
        POINT w = client;
        if (Skinned()) {
            // Back from client to window coordinates by the margins NCCalcSize took off, so the
            // point can be compared with the CalcRects results.
            w.x += clientRect_.left;
            w.y += clientRect_.top;
        } else {
            w.x += 2;
            w.y += 2;
        }
        CalcRects();
        if (Inside(buttonRect_, w)) {
            m.Result = HTEDITBUTTON;
            return;
        }
        if (!Inside(textRect_, w)) {
            // Clicks with this code are swallowed by the button handlers, so the bare frame does
            // nothing.
            m.Result = HTEDITFRAME;
            return;
        }
    }
    TbsCustomEdit::Dispatch(m);
}

void TbsSkinCustomEdit::TakeFocus()
{
    if (!Focused_() && CanFocus()) SetFocus();
}

void TbsSkinCustomEdit::NCButtonDown(TMessage& m, bool dbl)
{
    if (!(ComponentState() & csDesigning)) {
        if (m.WParam == static_cast<WPARAM>(HTEDITLEFTIMAGE) && images_) {
            leftPressed_ = true;
            TakeFocus();
            // A double click replaces the second press; it is painted at once so that the quick
            // press is visible.
            dbl ? Repaint() : Invalidate();
            return;
        }
        if (m.WParam == static_cast<WPARAM>(HTEDITRIGHTIMAGE) && images_) {
            rightPressed_ = true;
            TakeFocus();
            dbl ? Repaint() : Invalidate();
            return;
        }
        if (m.WParam == static_cast<WPARAM>(HTEDITBUTTON) && buttonMode_) {
            buttonPressed_ = true;
            RedrawFrame();
            // The base class is not called, and focus is taken only on release.
            return;
        }
        if (m.WParam == static_cast<WPARAM>(HTEDITFRAME)) return;
    }
    TbsCustomEdit::Dispatch(m);
}

void TbsSkinCustomEdit::NCButtonUp(TMessage& m)
{
    if (!(ComponentState() & csDesigning)) {
        // A release counts as a click only if the press began on this image.
        if (m.WParam == static_cast<WPARAM>(HTEDITLEFTIMAGE) && leftPressed_) {
            leftPressed_ = false;
            Invalidate();
            if (OnLeftButtonClick) OnLeftButtonClick(this);
            return;
        }
        if (m.WParam == static_cast<WPARAM>(HTEDITRIGHTIMAGE) && rightPressed_) {
            rightPressed_ = false;
            Invalidate();
            if (OnRightButtonClick) OnRightButtonClick(this);
            return;
        }
        if (m.WParam == static_cast<WPARAM>(HTEDITBUTTON) && buttonMode_) {
            buttonPressed_ = false;
            RedrawFrame();
            TakeFocus();
            // The event comes last, when the button is drawn released and focus is settled, so a
            // handler that opens a window starts from a finished state.
            if (OnButtonClick) OnButtonClick(this);
            return;
        }
        if (m.WParam == static_cast<WPARAM>(HTEDITFRAME)) return;
    }
    DefaultHandler(m);
}

void TbsSkinCustomEdit::NCMouseMove(TMessage& m)
{
    if (buttonMode_ && !(ComponentState() & csDesigning)) {
        if (m.WParam == static_cast<WPARAM>(HTEDITBUTTON)) {
            // The flag limits redrawing to the moment the pointer enters the button, not each move
            // over it.
            if (!buttonHot_) {
                buttonHot_ = true;
                RedrawFrame();
                Invalidate();
            }
            return;
        }
        // Covers moves to another part of the frame; moving into the text is handled under
        // WM_MOUSEMOVE and leaving the control in DoMouseLeave.
        if (buttonHot_) {
            buttonHot_ = false;
            RedrawFrame();
            Invalidate();
        }
    }
    TbsCustomEdit::Dispatch(m);
}

// ---------------------------------------------------------------- hover and focus

bool TbsSkinCustomEdit::NeedsHoverTimer() const
{
    // Buttons and images have hot states to clear. Without them polling pays only if the skin's
    // active picture or font colour differs from the normal one.
    if (buttonMode_ || images_) return true;
    return Skinned() && (!EqualRect(&activeSkinRect_, &skinRect_) || fontColor_ != activeFontColor_);
}

void TbsSkinCustomEdit::DoMouseEnter()
{
    // Set before the redraws and the event, so a hit test arriving meanwhile does not enter a
    // second time.
    mouseIn_ = true;
    // A focused edit already has the active look.
    if (!Focused_() && Skinned()) {
        Font()->SetColor(activeFontColor_);
        if (images_) LayoutImages(true);
        RedrawFrame();
        Invalidate();
    }
    if (OnMouseEnter) OnMouseEnter(this);
    if (NeedsHoverTimer() && HandleAllocated()) {
        // A restart leaves one timer running at 100 milliseconds; WM_TIMER checks whether the
        // pointer is still here.
        KillTimer(Handle(), kHoverTimer);
        SetTimer(Handle(), kHoverTimer, 100, nullptr);
    }
}

void TbsSkinCustomEdit::DoMouseLeave()
{
    mouseIn_ = false;
    if (!Focused_() && Skinned()) {
        Font()->SetColor(fontColor_);
        if (images_) LayoutImages(true);
        RedrawFrame();
        Invalidate();
    }
    if (buttonPressed_ || buttonHot_) {
        // A button press dragged off the control is dropped, so the button does not stay down.
        buttonPressed_ = buttonHot_ = false;
        RedrawFrame();
        Invalidate();
    }
    if (leftHot_ || rightHot_) {
        leftHot_ = rightHot_ = false;
        Invalidate();
    }
    if (OnMouseLeave) OnMouseLeave(this);
}

void TbsSkinCustomEdit::FocusChanged(bool focused)
{
    RedrawFrame();
    Invalidate();
    // While the pointer is inside, the active colour is already set, and DoMouseLeave restores the
    // normal one if focus has gone by then.
    if (!mouseIn_ && Skinned()) Font()->SetColor(focused ? activeFontColor_ : fontColor_);
    if (images_) LayoutImages(true);
}

// ---------------------------------------------------------------- messages

void TbsSkinCustomEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_NCCALCSIZE: NCCalcSize(m); return;
    case WM_NCHITTEST: NCHitTest(m); return;
    case WM_NCLBUTTONDOWN: NCButtonDown(m, false); return;
    case WM_NCLBUTTONDBLCLK: NCButtonDown(m, true); return;
    case WM_NCLBUTTONUP: NCButtonUp(m); return;
    case WM_NCMOUSEMOVE: NCMouseMove(m); return;
    case WM_MOUSEMOVE:
        TbsCustomEdit::Dispatch(m);
        // Once the pointer is over the text no more non-client moves arrive, so the button's hot
        // state ends here.
        if (buttonHot_) {
            buttonHot_ = false;
            RedrawFrame();
        }
        return;
    case WM_TIMER:
        TbsCustomEdit::Dispatch(m);
        if (m.WParam == kHoverTimer) {
            POINT p;
            GetCursorPos(&p);
            // The timer is stopped before the leave handling, so an OnMouseLeave handler that runs
            // messages cannot be entered by another tick.
            if (WindowFromPoint(p) != Handle()) {
                KillTimer(Handle(), kHoverTimer);
                DoMouseLeave();
            }
        }
        return;
    // The framework's own pointer tracking ends the hover too, so an edit
    // without the timer leaves it as well; the events fire once.
    case CM_MOUSEENTER:
        if (!mouseIn_) DoMouseEnter();
        return;
    case CM_MOUSELEAVE:
        if (mouseIn_) {
            if (HandleAllocated()) KillTimer(Handle(), kHoverTimer);
            DoMouseLeave();
        }
        return;
    case WM_SETFOCUS:
        TbsCustomEdit::Dispatch(m);
        FocusChanged(true);
        return;
    case WM_KILLFOCUS:
        TbsCustomEdit::Dispatch(m);
        FocusChanged(false);
        return;
    case WM_SIZE:
        TbsCustomEdit::Dispatch(m);
        // The right image and the text area depend on the client width and must be laid out again.
        LayoutImages(true);
        RedrawFrame();
        return;
    case WM_DESTROY:
        if (HandleAllocated()) KillTimer(Handle(), kHoverTimer);
        // RecreateWnd passes here too. Clearing the flag lets the next hit test start the hover,
        // and its timer, on the new window.
        mouseIn_ = false;
        break;
    case CM_ENABLEDCHANGED:
        TbsCustomEdit::Dispatch(m);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TbsCustomEdit::Dispatch(m);
        // The height follows the font only without UseSkinFont; during design-time loading it is
        // left alone.
        if (!UseSkinFont && !((ComponentState() & csDesigning) && (ComponentState() & csLoading))) {
            AdjustHeight();
            if (!Skinned() && HandleAllocated()) RecreateWnd();
        }
        return;
    case WM_NCPAINT: NCPaint(m); return;
    case WM_ERASEBKGND: EraseBackground(m); return;
    case WM_PAINT: Paint(m); return;
    case BSM_SKINPAINTQUERY:
    case BSM_PAINTFRAMETODC: PaintQuery(m); return;
    default: break;
    }
    TbsCustomEdit::Dispatch(m);
}
