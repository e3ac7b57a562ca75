/*
 * Runs a native multi-line edit whose frame, background and scroll bars can come from a skin.
 * GetSkinData copies the bound skin element into fields, ChangeSkinData turns them into fonts and
 * colours, and the painting methods read those copies. Dispatch offers each message to the shared
 * core first, then handles painting, scrolling, hover and focus. Erasing leads to PaintBackground,
 * which draws the frame and ends in LayoutText, where the native control learns its text
 * rectangle. Scrolling runs both ways: UpdateScrollBars copies the native range to the external
 * bars, and a moved bar sends a scroll message back.
 */
#include "skin/boxes/bsSkinMemo.h"

#include "platform/components/Canvas.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ScrollInfo.h"
#include "skin/boxes/bsButtonFace.h"
#include "skin/boxes/bsCustomEdit.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

using namespace win;

namespace {
// A rectangle with no width or no height counts as empty, so {5, 5, 5, 20} is empty although its
// height is 15.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
} // namespace

TbsSkinMemo::TbsSkinMemo(TComponent* owner) : TMemo(owner)
{
    Font()->SetName("Arial");
    Font()->SetHeight(14);
    Font()->SetColor(clBlack);
    SetParentFont(false);
    defaultFont_ = std::make_unique<TFont>();
    defaultFont_->Assign(*Font());
    // Set after the first Assign, so it reacts to later edits only. With a skin active the live
    // font is left alone, and the new default is picked up by the next ChangeSkinData that needs
    // it.
    defaultFont_->OnChange = [this](TObject*) {
        if (!Skinned()) Font()->Assign(*defaultFont_);
    };
    SetScrollBars(TScrollStyle::ssBoth);
}

TbsSkinMemo::~TbsSkinMemo()
{
    // The handler captures this and writes to Font(), so it is detached before the object starts
    // to come apart.
    if (defaultFont_) defaultFont_->OnChange = nullptr;
    core_.FreeMenu();
}

// ---------------------------------------------------------------- skin

void TbsSkinMemo::GetSkinData()
{
    TbsSkinData* data = UsableSkin(binding_.Data());
    if (!data) {
        // An index of -1 is what Skinned() tests, so from here on the memo uses its plain look.
        binding_.Index = -1;
        disabledColor_ = clGrayText;
        return;
    }
    binding_.Resolve();
    // The disabled text colour is taken from the skin's "edit" element, not from the memo's own.
    // Without such an element the system grey is used.
    const int edit = data->IndexOfControl("edit");
    const auto* ed = edit >= 0 ? dynamic_cast<const TbsDataSkinEditControl*>(data->ControlList[size_t(edit)].get())
                               : nullptr;
    disabledColor_ = ed ? ed->DisabledFontColor : clGrayText;
    const auto* d = binding_.Element<TbsDataSkinMemoControl>();
    if (!d) return;
    picture_ = data->GetActivePicture(d->PictureIndex);
    lt_ = d->LeftTopPoint;
    rt_ = d->RightTopPoint;
    lb_ = d->LeftBottomPoint;
    rb_ = d->RightBottomPoint;
    clientRect_ = d->ClientRect;
    skinRect_ = d->SkinRect;
    // A skin may leave out the active face; the normal one then serves for hover and focus too.
    activeSkinRect_ = IsEmptyRect(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
    fontName_ = d->FontName;
    fontHeight_ = d->FontHeight;
    fontStyle_ = d->FontStyle;
    fontColor_ = d->FontColor;
    activeFontColor_ = d->ActiveFontColor;
    bgColor_ = d->BGColor;
    activeBgColor_ = d->ActiveBGColor;
    leftStretch_ = d->LeftStretch;
    topStretch_ = d->TopStretch;
    rightStretch_ = d->RightStretch;
    bottomStretch_ = d->BottomStretch;
    stretchEffect_ = d->StretchEffect;
    stretchType_ = d->StretchType;
}

bool TbsSkinMemo::HasPicture() const { return Skinned() && picture_ && picture_->Handle(); }

// The handle is checked first, so that asking about the focus does not create the window.
bool TbsSkinMemo::Focused_() { return HandleAllocated() && GetFocus() == Handle(); }

void TbsSkinMemo::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    // A null or empty skin, or design mode, changes only the binding; fonts and colours stay as
    // they are until ChangeSkinData runs.
    if (value && !value->Empty && !(ComponentState() & csDesigning)) ChangeSkinData();
}

// The order matters: the skin copy is refreshed first, then the font is built from it, and the
// text colour is settled near the end because assigning a whole font also replaces its colour. The
// layout comes last, when the new borders are known.
void TbsSkinMemo::ChangeSkinData()
{
    GetSkinData();
    TbsSkinData* data = binding_.Data();
    const bool focused = Focused_();
    if (!Skinned()) {
        Font()->Assign(*defaultFont_);
    } else {
        if (UseSkinFont) {
            Font()->SetName(fontName_);
            Font()->SetStyle(fontStyle_);
            Font()->SetHeight(fontHeight_);
        } else {
            Font()->Assign(*defaultFont_);
        }
        if (UseSkinFontColor) Font()->SetColor(focused ? activeFontColor_ : fontColor_);
        // The background behind the text when there is no picture.
        SetColor(focused ? activeBgColor_ : bgColor_);
    }
    // The character set follows the skin's string resources when there are any, even if the rest
    // of the font is the default one.
    Font()->SetCharset(data && data->GetResourceStrData() ? data->GetResourceStrData()->CharSet
                                                          : defaultFont_->GetCharset());
    UpdateScrollBars();
    // Being disabled wins over both the skin colour and the default colour.
    if (!GetEnabled())
        Font()->SetColor(clGrayText);
    else if (!Skinned())
        Font()->SetColor(defaultFont_->GetColor());
    else if (UseSkinFontColor)
        Font()->SetColor(focused ? activeFontColor_ : fontColor_);
    LayoutText();
    Invalidate();
}

void TbsSkinMemo::SetDefaultFont(const TFont& value)
{
    defaultFont_->Assign(value);
    if (!Skinned()) Font()->Assign(*defaultFont_);
}

void TbsSkinMemo::SetBitMapBG(bool value)
{
    bitMapBG_ = value;
    // The new window passes through CreateWnd, which lays the text out again with the margins of
    // the chosen mode.
    if (HandleAllocated()) RecreateWnd();
}

void TbsSkinMemo::Notification(TComponent* component, TOperation operation)
{
    TMemo::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // The bars belong to someone else and may be destroyed first. FreeNotification in the setters
    // asks for this call, and clearing the pointer keeps UpdateScrollBars from using a dead bar.
    if (component == vBar_) vBar_ = nullptr;
    if (component == hBar_) hBar_ = nullptr;
}

void TbsSkinMemo::SetVScrollBar(TbsSkinScrollBar* bar)
{
    vBar_ = bar;
    if (!bar) return;
    bar->FreeNotification(this);
    // The bar starts with an empty range; UpdateScrollBars fills in the real one.
    bar->SetRange(0, 0, TbsScrollPageSize{0}, TbsScrollPosition{0});
    bar->OnChange = [this](TObject*) {
        // The handler lives in the bar and can still be called after the memo has let go of it,
        // hence the null test.
        if (!vBar_ || !HandleAllocated()) return;
        // The message comes back through Dispatch, whose WM_VSCROLL case calls UpdateScrollBars,
        // so the bar ends up at the position the native control really took.
        SendMessage(Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(vBar_->GetPosition())), 0);
        Invalidate();
    };
}

void TbsSkinMemo::SetHScrollBar(TbsSkinScrollBar* bar)
{
    hBar_ = bar;
    if (!bar) return;
    bar->FreeNotification(this);
    bar->SetRange(0, 0, TbsScrollPageSize{0}, TbsScrollPosition{0});
    bar->OnChange = [this](TObject*) {
        if (!hBar_ || !HandleAllocated()) return;
        SendMessage(Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(hBar_->GetPosition())), 0);
        Invalidate();
    };
}

void TbsSkinMemo::UpdateScrollBars()
{
    const int bars[2] = {SB_VERT, SB_HORZ};
    TbsSkinScrollBar* targets[2] = {vBar_, hBar_};
    for (int i = 0; i < 2; ++i) {
        TbsSkinScrollBar* bar = targets[i];
        if (!bar) continue;
        // Without a window there is nothing to measure, and a disabled memo must not be scrolled.
        // The bar is only disabled and keeps its last range.
        if (!GetEnabled() || !HandleAllocated()) {
            bar->SetEnabled(false);
            continue;
        }
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
        GetScrollInfo(Handle(), bars[i], &si);
        const int page = static_cast<int>(si.nPage);
        // The vertical bar counts lines (a full page ends at nMax + 1), the
        // horizontal one pixels.
        const bool scrolls = bars[i] == SB_VERT ? page < si.nMax + 1 : page < si.nMax;
        // For the vertical bar 50 lines give an nMax of 49: a page of 50 lines does not scroll,
        // since 50 < 50 is false, while a page of 49 does.
        if (scrolls) {
            bar->SetRange(0, si.nMax, TbsScrollPageSize{page}, TbsScrollPosition{si.nPos});
            bar->SetEnabled(true);
        } else {
            bar->SetRange(0, 0, TbsScrollPageSize{0}, TbsScrollPosition{0});
            bar->SetEnabled(false);
        }
    }
}

void TbsSkinMemo::Loaded()
{
    TMemo::Loaded();
    UpdateScrollBars();
}

void TbsSkinMemo::CreateParams(TCreateParams& p)
{
    TMemo::CreateParams(p);
    // PaintFrame draws the border inside the client area, so the native edges are taken off;
    // otherwise there would be two.
    p.ExStyle &= ~(WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT);
    p.Style &= ~WS_BORDER;
    p.Style |= ES_MULTILINE;
    // Without these class styles a resize does not invalidate the whole window by itself, which
    // reduces flicker.
    p.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TbsSkinMemo::CreateWnd()
{
    TMemo::CreateWnd();
    // The native window was made before it was ours: size its frame again.
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The new window has no text rectangle yet. Its handle differs from rectSent_, so LayoutText
    // sends the rectangle even when its numbers are unchanged.
    LayoutText();
}

void TbsSkinMemo::Invalidate()
{
    if (!bitMapBG_) {
        TMemo::Invalidate();
        return;
    }
    core_.InvalidateWhole();
}

void TbsSkinMemo::Change()
{
    TMemo::Change();
    Refresh_();
}

void TbsSkinMemo::Refresh_()
{
    UpdateScrollBars();
    // Over a picture the text cannot be repainted alone, because the background under it has to be
    // drawn again as well.
    if (bitMapBG_) Invalidate();
}

// ---------------------------------------------------------------- frame and text place

void TbsSkinMemo::PaintFrame(TCanvas* c)
{
    const int w = GetWidth(), h = GetHeight();
    if (!HasPicture()) {
        c->Brush()->SetColor(clBtnShadow);
        // Two nested one-pixel rectangles, the darker one outside, make up the plain frame.
        c->FrameRect(RECT{0, 0, w, h});
        c->Brush()->SetColor(clBtnFace);
        c->FrameRect(RECT{1, 1, w - 1, h - 1});
        c->Refresh();
        return;
    }
    // How much larger the control is than the skin face: a memo 250 wide on a face 100 wide gives
    // dw = 150. GrownFramePoints uses this to find the frame points at the present size.
    const int dw = w - RectW(skinRect_), dh = h - RectH(skinRect_);
    const TbsFramePoints old{lt_, rt_, lb_, rb_, clientRect_};
    const TbsFramePoints now = GrownFramePoints(old, dw, dh);
    TbsBitmap left, top, right, bottom;
    {
        // The inner block ends the use of the picture's DC before the finished borders are drawn.
        TbsBitmapDC src(picture_->Handle());
        const RECT face = (mouseIn_ || Focused_()) ? activeSkinRect_ : skinRect_;
        BuildFrameBorders(old, now, left, top, right, bottom, src, face, w, h, leftStretch_, topStretch_,
                          rightStretch_, bottomStretch_);
    }
    const HDC dc = c->GetHandle();
    // The side pieces start below the top one, and the bottom piece is set against the lower edge:
    // with a height of 200 and a bottom 12 high it starts at 188.
    top.DrawToDC(dc, 0, 0);
    left.DrawToDC(dc, 0, top.Height());
    right.DrawToDC(dc, w - right.Width(), top.Height());
    bottom.DrawToDC(dc, 0, h - bottom.Height());
}

// Works out where the text may stand inside the frame and tells the native control. Only a
// bordered memo with a window is laid out.
void TbsSkinMemo::LayoutText()
{
    if (GetBorderStyle() != TBorderStyle::bsSingle || !HandleAllocated()) return;
    RECT r = GetClientRect();
    if (!Skinned()) {
        r.left += bitMapBG_ ? 3 : 6;
        r.top += 2;
        r.right -= 4;
        r.bottom -= 2;
    } else {
        r.left += clientRect_.left + (bitMapBG_ ? 1 : 3);
        r.top += clientRect_.top + (bitMapBG_ ? 1 : 2);
        // The right inset is the skin's border width plus 3: a face 100 wide whose client part
        // ends at 95 gives 100 - 95 + 3 = 8.
        r.right -= RectW(skinRect_) - clientRect_.right + 3;
        r.bottom -= RectH(skinRect_) - clientRect_.bottom + 2;
        // A memo smaller than its borders would get a reversed rectangle; it is closed to zero
        // size instead.
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
    }
    // Every paint lays the text out again; the window hears of a new
    // rectangle only (a new one also brings the caret back into view, which
    // would undo a scroll by the bars).
    if (EqualRect(&r, &textRect_) && rectSent_ == Handle()) return;
    textRect_ = r;
    rectSent_ = Handle();
    // EM_SETRECTNP sets the rectangle without a repaint. This runs inside painting, so a message
    // that repaints would start the next paint from within this one.
    SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TbsSkinMemo::PaintBackground(TCanvas* c)
{
    const int w = ClientWidth(), h = ClientHeight();
    if (w < 1 || h < 1) return;
    const bool single = GetBorderStyle() == TBorderStyle::bsSingle;
    if (!Skinned() || !HasPicture()) {
        c->Brush()->SetColor(clWindow);
        c->FillRect(single ? RECT{2, 2, GetWidth() - 2, GetHeight() - 2} : RECT{0, 0, GetWidth(), GetHeight()});
        if (single) PaintFrame(c);
    } else if (bitMapBG_) {
        // Background and frame are put together in a bitmap and copied in one step, so no
        // half-drawn state shows.
        TbsBitmap b;
        {
            TbsBitmapDC src(picture_->Handle());
            const RECT face = (mouseIn_ || Focused_()) ? activeSkinRect_ : skinRect_;
            BuildAreaImage(clientRect_, RECT{0, 0, w, h}, b, static_cast<TbsStretchType>(stretchType_),
                           stretchEffect_, h, w, face, src);
        }
        if (single) PaintFrame(b.GetCanvas());
        b.DrawToDC(c->GetHandle(), 0, 0);
    } else {
        const int l = clientRect_.left, t = clientRect_.top;
        const int r = RectW(skinRect_) - clientRect_.right, btm = RectH(skinRect_) - clientRect_.bottom;
        c->Brush()->SetColor(GetColor());
        // Only the inside of the frame is filled. With l = 5, w = 8 and r = 6, w - r is 2, and the
        // maximum makes the right edge 5, an empty strip rather than a reversed one.
        c->FillRect(RECT{l, t, std::max(l, w - r), std::max(t, h - btm)});
        if (single) PaintFrame(c);
    }
    LayoutText();
}

// ---------------------------------------------------------------- painting

void TbsSkinMemo::Erase(TMessage& m)
{
    // In design mode, and for a borderless memo on a plain colour, there is nothing of ours to
    // draw.
    if ((ComponentState() & csDesigning) || (!bitMapBG_ && GetBorderStyle() == TBorderStyle::bsNone)) {
        TMemo::Dispatch(m);
        return;
    }
    core_.EraseThenText(m, [this](TCanvas* c) { PaintBackground(c); });
}

void TbsSkinMemo::DrawDisabledLines(HDC dc)
{
    TCanvas c;
    c.SetHandle(dc);
    SkinFaceFont(*c.Font(), Skinned() && UseSkinFont, fontName_, fontHeight_, fontStyle_, *defaultFont_, SkinData());
    c.Font()->SetColor(disabledColor_);
    c.Brush()->SetStyle(TBrushStyle::bsClear);
    // The step between lines is measured with the control's own font, while the text is drawn with
    // the font chosen above. A step of at least 1 keeps the lines moving down.
    TCanvas probe;
    probe.SetHandle(dc);
    probe.Font()->Assign(*Font());
    const int lineH = std::max(1, probe.TextHeight("Wq"));
    probe.SetHandle(0);
    const int first = static_cast<int>(SendMessage(Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
    UINT align = DT_LEFT;
    if (Alignment == taRightJustify) align = DT_RIGHT;
    if (Alignment == taCenter) align = DT_CENTER;
    RECT r = textRect_;
    TStrings* lines = Lines();
    const HDC h = c.GetHandle();
    c.Refresh();
    SelectObject(h, c.Font()->Handle());
    SetTextColor(h, ColorToRGB(disabledColor_));
    SetBkMode(h, TRANSPARENT);
    // Starts at the first line in view and stops at the first one that would begin below the
    // rectangle. With a top of 5, a bottom of 50 and a step of 16, lines are drawn at 5, 21 and
    // 37, and 53 ends the loop.
    for (int i = std::max(0, first); i < lines->Count() && r.top < textRect_.bottom; ++i) {
        const std::string s = lines->Strings(i);
        DrawText(h, s.c_str(), static_cast<int>(s.size()), &r, align | DT_NOPREFIX);
        r.top += lineH;
    }
    // The DC is borrowed, so the canvas lets go of it before it is destroyed.
    c.SetHandle(0);
}

void TbsSkinMemo::Paint(TMessage& m)
{
    if (ComponentState() & csDesigning) {
        TMemo::Dispatch(m);
        return;
    }
    // The core gets both ways of drawing the text, the native one and DrawDisabledLines. A true
    // result means the message has been dealt with.
    if (core_.PaintInErase(
            m, [this, &m](HDC) { TMemo::Dispatch(m); }, [this](HDC dc) { DrawDisabledLines(dc); }))
        return;
    if (bitMapBG_ && core_.SkipPainted(m)) return;
    if (!bitMapBG_ && GetBorderStyle() == TBorderStyle::bsNone) {
        TMemo::Dispatch(m);
        return;
    }
    // Any other paint goes through Erase, so that background and text are drawn together.
    core_.PaintWhole(m, [this](TMessage& e) { Erase(e); });
}

// ---------------------------------------------------------------- hover, focus, menu

void TbsSkinMemo::Colours(bool active)
{
    if (!Skinned()) return;
    if (UseSkinFontColor) Font()->SetColor(active ? activeFontColor_ : fontColor_);
    // Over a picture the control's colour is not what shows behind the text, so it is left alone.
    if (!bitMapBG_) SetColor(active ? activeBgColor_ : bgColor_);
}

void TbsSkinMemo::CreateEditMenu()
{
    TbsSkinData* data = SkinData();
    core_.BuildMenu(this, GetSelLength() > 0, GetSelText() != GetText(), data ? data->GetResourceStrData() : nullptr);
}

void TbsSkinMemo::PopupEditMenu(int x, int y) { ShowEditMenu(core_.Menu(), this, x, y); }

void TbsSkinMemo::Dispatch(TMessage& m)
{
    // The core sees every message first; a true result ends the handling here.
    if (core_.Route(m, false, [this, &m] { TMemo::Dispatch(m); }, [this] { Refresh_(); })) return;
    switch (m.Msg) {
    case WM_CHAR:
        // Ctrl+C (character 3) still copies from a read-only memo.
        if (core_.ReadOnly && m.WParam != 3) return;
        TMemo::Dispatch(m);
        Refresh_();
        return;
    case WM_MOUSEWHEEL:
        // The wheel distance sits in the high word, so the sign of the low 32 bits is its sign:
        // 120 gives 0x00780000 and scrolls up, -120 gives 0xFF880000 and scrolls down.
        SendMessage(Handle(), WM_VSCROLL,
                    static_cast<int32_t>(static_cast<uint32_t>(m.WParam)) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        if (bitMapBG_) Invalidate();
        return;
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_SIZE:
        // The native control goes first, so that UpdateScrollBars reads the position after the
        // move.
        TMemo::Dispatch(m);
        UpdateScrollBars();
        if (m.Msg == WM_SIZE) LayoutText();
        return;
    case WM_LBUTTONDOWN:
        TMemo::Dispatch(m);
        leftButton_ = true;
        return;
    case WM_MOUSEMOVE:
        TMemo::Dispatch(m);
        // Dragging a selection past the edge can scroll the text, so the bars follow while the
        // button is held.
        if (leftButton_) Refresh_();
        return;
    case WM_LBUTTONUP:
        TMemo::Dispatch(m);
        if (leftButton_) {
            UpdateScrollBars();
            leftButton_ = false;
        }
        if (bitMapBG_) Invalidate();
        return;
    case CM_ENABLEDCHANGED:
        // DrawDisabledLines starts at the left of the text rectangle and knows nothing of sideways
        // scrolling, so the text is brought back to column zero first.
        if (HandleAllocated()) SendMessage(Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        TMemo::Dispatch(m);
        UpdateScrollBars();
        return;
    case WM_NCCALCSIZE: return; // no frame: the client is the whole window
    case WM_NCHITTEST: m.Result = HTCLIENT; return;
    case WM_NCPAINT:
        if (bitMapBG_) Invalidate();
        return;
    case WM_ERASEBKGND: Erase(m); return;
    case WM_PAINT: Paint(m); return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
        if (bitMapBG_ && !(ComponentState() & csDesigning)) {
            AnswerTransparentColour(m, Font()->GetColor());
            return;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TMemo::Dispatch(m);
        // Under the pointer the memo already has its active look, and a change of focus alters
        // nothing. The hover case below keeps the same rule the other way round.
        if (!mouseIn_) {
            Colours(m.Msg == WM_SETFOCUS);
            Invalidate();
        }
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TMemo::Dispatch(m);
        mouseIn_ = m.Msg == CM_MOUSEENTER;
        if (!Focused_()) {
            Colours(mouseIn_);
            Invalidate();
        }
        return;
    case WM_CONTEXTMENU:
        core_.ContextMenu(m, PopupMenu, [this] { CreateEditMenu(); }, [this](int x, int y) { PopupEditMenu(x, y); });
        return;
    case BSM_SKINPAINTQUERY:
        // A non-zero WParam is the asker's DC: the background is painted into it, and the answer
        // tells that this was done.
        if (m.WParam) {
            TCanvas c;
            c.SetHandle(static_cast<HDC>(m.WParam));
            PaintBackground(&c);
            c.SetHandle(0);
            m.Result = SkinPaintAnswer;
        }
        return;
    default: break;
    }
    TMemo::Dispatch(m);
}
