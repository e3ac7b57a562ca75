/*
 * Shows hint text in a small topmost window, drawn from the skin's hint picture or as a plain
 * framed box, and ties that window into the application's own hints. For an application hint the
 * hook first clears title and image, the OnShowHint handler may fill them in, and ActivateHint
 * then reads them from the active component. Activate chooses the skin, sets the font, measures
 * the text, places the window and shapes it, in that order, because each step reads what the one
 * before it stored. Paint relies on the same stored state. The delayed hints skip the hook and
 * drive the component's own window from a timer.
 */
#include "skin/menus/bsSkinHint.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Screen.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsMenuPainting.h"

#include <algorithm>

using namespace win;

namespace {

TbsFramePoints SourcePoints(const TbsDataSkinHintWindow& d)
{
    // These are the frame's points in the picture's own coordinates; the matching New... points
    // say where the same points lie in the resized window.
    return TbsFramePoints{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ClientRect};
}

SIZE TextSize(TCanvas* c, const std::string& text)
{
    // DT_CALCRECT only grows the rectangle and draws nothing. The result depends on the font now
    // in the canvas, so PrepareFont must have run on it. DT_NOPREFIX keeps an ampersand as a
    // character and must match the flags used in Paint, or measured and drawn widths would differ.
    RECT r{0, 0, 0, 0};
    DrawText(MenuTextDC(c), text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
    return SIZE{RectWidth(r), RectHeight(r)};
}

} // namespace

// ---- the window ---------------------------------------------------------------------

TbsSkinHintWindow::TbsSkinHintWindow(TComponent* owner) : THintWindow(owner) {}

TbsSkinHintWindow::~TbsSkinHintWindow()
{
    // The window goes before the region, so the region is not deleted while a live window may
    // still use it.
    if (HandleAllocated()) DestroyHandle();
    if (Region) DeleteObject(Region);
}

void TbsSkinHintWindow::CreateParams(TCreateParams& p)
{
    THintWindow::CreateParams(p);
    // Paint draws its own frame over the full window size, so a system border would add a second
    // one.
    p.Style &= ~WS_BORDER;
}

void TbsSkinHintWindow::WndProc(TMessage& m)
{
    // Dropped, so that nothing but Paint draws the window's edge.
    if (m.Msg == WM_NCPAINT) return;
    if (m.Msg == WM_ERASEBKGND) {
        // Reports the background as erased. Paint covers the whole window with one blit, and
        // erasing first would only flicker.
        m.Result = 1;
        return;
    }
    THintWindow::WndProc(m);
}

TbsSkinHint* TbsSkinHintWindow::FindHintComponent()
{
    TCustomForm* main = Application->MainForm;
    if (!main) return nullptr;
    // Looks only at components owned directly by the main form and takes the first active one.
    // With no such component the callers return early and no hint appears.
    for (int i = 0; i < main->ComponentCount(); ++i)
        if (auto* h = dynamic_cast<TbsSkinHint*>(main->Components(i)); h && h->GetActive()) return h;
    return nullptr;
}

const TbsSkinPicture* TbsSkinHintWindow::HintPicture() const
{
    // Activate leaves SkinData null unless the picture could be found, so null here means the
    // default look. The picture is looked up by index on each call rather than kept.
    if (!SkinData) return nullptr;
    return SkinData->GetActivePicture(SkinData->HintWindow.WindowPictureIndex);
}

void TbsSkinHintWindow::PrepareFont(TCanvas* c)
{
    // Needs HintComponent to be set. It runs once on the window's canvas for measuring and again
    // on the bitmap's canvas for painting, so that both use the same font.
    TbsSkinHint* h = HintComponent;
    TFont* f = c->Font();
    if (SkinData && h->UseSkinFont) {
        f->SetHeight(SkinData->HintWindow.FontHeight);
        f->SetName(SkinData->HintWindow.FontName);
        f->SetStyle(SkinData->HintWindow.FontStyle);
        f->SetColor(SkinData->HintWindow.FontColor);
    } else {
        f->Assign(h->DefaultFont);
        // The skin's text colour applies even with the user's own font, since the text still
        // stands on the skin's picture.
        f->SetColor(SkinData ? SkinData->HintWindow.FontColor : clInfoText);
    }
    // The charset is set last because Assign above brings the default font's own charset along.
    if (SkinData && SkinData->GetResourceStrData())
        f->SetCharset(SkinData->GetResourceStrData()->CharSet);
    else
        f->SetCharset(h->DefaultFont.GetCharset());
}

void TbsSkinHintWindow::ActivateHint(RECT rect, const std::string& hint)
{
    // The window object is reused, so a title flag left by an earlier hint has to be cleared here.
    WithTitle = false;
    HintComponent = FindHintComponent();
    if (!HintComponent) return;
    if (!HintComponent->HintTitle.empty() || HintComponent->HintImageList) {
        ActivateHintWithTitle(rect, HintComponent->HintTitle, HintComponent->HintImageList,
                              HintComponent->HintImageIndex, hint);
        return;
    }
    Activate(rect, hint);
}

void TbsSkinHintWindow::ActivateHintWithTitle(RECT rect, const std::string& title, TImageList* images, int imageIndex,
                                              const std::string& hint)
{
    // Looked up again because this method can also be called directly, without ActivateHint.
    HintComponent = FindHintComponent();
    if (!HintComponent) return;
    WithTitle = true;
    Title = title;
    TitleImages = images;
    TitleImageIndex = imageIndex;
    Activate(rect, hint);
}

void TbsSkinHintWindow::FixSkinnedSize(SIZE& s)
{
    const TbsDataSkinHintWindow& d = SkinData->HintWindow;
    const TbsSkinPicture* pic = HintPicture();
    const int pW = pic ? pic->Width() : 0, pH = pic ? pic->Height() : 0;
    // How much larger the window is than the picture; negative when it is smaller. Points on the
    // right and bottom edges move by these amounts.
    int dx = s.cx - pW, dy = s.cy - pH;
    // The right corner must not pass the left one. With a picture 100 wide, corners at 20 and 80
    // and a wanted width of 30, dx is -70 and the right corner lands at 10; the width grows by 10
    // to 40, dx becomes -60 and both corners meet at 20. The three checks below work alike, and
    // since each can only enlarge the window, none undoes an earlier one.
    if (d.RightTopPoint.x + dx < d.LeftTopPoint.x) {
        s.cx += d.LeftTopPoint.x - (d.RightTopPoint.x + dx);
        dx = s.cx - pW;
    }
    if (d.RightBottomPoint.x + dx < d.LeftBottomPoint.x) {
        s.cx += d.LeftBottomPoint.x - (d.RightBottomPoint.x + dx);
        dx = s.cx - pW;
    }
    if (d.LeftBottomPoint.y + dy < d.LeftTopPoint.y) {
        s.cy += d.LeftTopPoint.y - (d.LeftBottomPoint.y + dy);
        dy = s.cy - pH;
    }
    if (d.RightBottomPoint.y + dy < d.RightTopPoint.y) {
        s.cy += d.RightTopPoint.y - (d.RightBottomPoint.y + dy);
        dy = s.cy - pH;
    }
    // Left and top edges stay where the skin has them, while right and bottom edges follow the
    // final size. SetRegion and Paint read these values later.
    NewClientRect = RECT{d.ClientRect.left, d.ClientRect.top, d.ClientRect.right + dx, d.ClientRect.bottom + dy};
    NewLeftTop = d.LeftTopPoint;
    NewRightTop = POINT{d.RightTopPoint.x + dx, d.RightTopPoint.y};
    NewLeftBottom = POINT{d.LeftBottomPoint.x, d.LeftBottomPoint.y + dy};
    NewRightBottom = POINT{d.RightBottomPoint.x + dx, d.RightBottomPoint.y + dy};
}

SIZE TbsSkinHintWindow::MeasureHint()
{
    TCanvas* c = Canvas();
    // Reads the window's caption, so Activate must store the text before it calls this.
    SIZE s = TextSize(c, GetText());
    int extra = 0;
    if (WithTitle) {
        int t = 0;
        if (!Title.empty()) {
            const SIZE ts = TextSize(c, Title);
            s.cy += ts.cy + 10;
            s.cx = std::max(s.cx, ts.cx);
            t = ts.cy;
        }
        if (TitleImages && TitleImageIndex >= 0 && TitleImageIndex < TitleImages->Count()) {
            s.cx += TitleImages->GetWidth() + 10;
            // The image stands below the title, so the height must hold both and the gap of 5
            // between them; a taller text keeps its own height.
            s.cy = std::max(static_cast<int>(s.cy), TitleImages->GetHeight() + t + 5);
        }
        extra = 10;
    }
    const TbsSkinPicture* pic = HintPicture();
    // The 4 extra pixels match the margin of 2 that Paint keeps on each side in the default look.
    if (!SkinData || !pic) return SIZE{s.cx + 4, s.cy + 4};
    const RECT cl = SkinData->HintWindow.ClientRect;
    // Adds the picture's borders around the client area. For text 60 wide, a picture 100 wide and
    // a client area from 10 to 90, the width is 60 + 5 + 10 + 100 - 90 = 85, which leaves a client
    // area of 65.
    s.cx += (WithTitle ? extra : 5) + cl.left + pic->Width() - cl.right;
    s.cy += cl.top + pic->Height() - cl.bottom;
    FixSkinnedSize(s);
    return s;
}

void TbsSkinHintWindow::Activate(RECT rect, const std::string& hint)
{
    TbsSkinHint* h = HintComponent;
    // SkinData is kept only if the skin is loaded and its hint picture exists. The other methods
    // can then take a non-null SkinData as a usable skin.
    SkinData = h->SkinData && !h->SkinData->Empty && h->SkinData->HintWindow.WindowPictureIndex != -1 &&
                       h->SkinData->GetActivePicture(h->SkinData->HintWindow.WindowPictureIndex)
                   ? h->SkinData
                   : nullptr;
    PrepareFont(Canvas());
    std::string text = hint;
    // Done before the caption is stored, so that measuring and painting see the same line breaks.
    h->ReplaceLineSeparators(text);
    SetCaption(text);
    const SIZE s = MeasureHint();
    rect.right = rect.left + s.cx;
    rect.bottom = rect.top + s.cy;
    // The primary screen is the fallback. If a form is active, or the main form is visible, the
    // work is done with that form's monitor instead.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    TCustomForm* ref = Screen->ActiveForm();
    if (!ref && Application->MainForm && Application->MainForm->GetVisible()) ref = Application->MainForm;
    if (ref) GetMonitorArea(ref->HandleAllocated() ? ref->Handle() : 0, true, area);
    // A hint that would cross the right edge flips to the other side of its starting point. With
    // the edge at 1920, a left of 1900 and a width of 100, it moves by 102 and spans 1798 to 1898.
    // The bottom edge is handled the same way.
    if (area.right < rect.right) OffsetRect(&rect, -(s.cx + 2), 0);
    if (area.bottom < rect.bottom) OffsetRect(&rect, 0, -(s.cy + 2));
    SetBounds(rect.left, rect.top, s.cx, s.cy);
    const HWND hwnd = Handle();
    if (IsWin2000OrLater()) {
        const LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
        // The window is reused between hints, so the layered style is touched only when the
        // setting differs from what was last applied.
        if (h->AlphaBlend != LayeredOn)
            SetWindowLong(hwnd, GWL_EXSTYLE, h->AlphaBlend ? (ex | WS_EX_LAYERED) : (ex & ~WS_EX_LAYERED));
        LayeredOn = h->AlphaBlend;
        // The fade starts from fully transparent, and this must be set before the window is shown
        // or it would flash up first.
        if (h->AlphaBlend && h->AlphaBlendAnimation) SetLayeredWindowAlpha(hwnd, 0);
        if (h->AlphaBlend && h->AlphaBlendValue != AppliedAlpha) {
            if (!h->AlphaBlendAnimation) SetLayeredWindowAlpha(hwnd, h->AlphaBlendValue);
            AppliedAlpha = h->AlphaBlendValue;
        }
    }
    // Needs the final bounds and the New... points, and comes before showing so that the window
    // never appears unshaped.
    SetRegion();
    // SWP_NOACTIVATE leaves the focus with the form the user is working in.
    SetWindowPos(hwnd, HWND_TOPMOST, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
    Invalidate();
    if (IsWin2000OrLater() && h->AlphaBlend && h->AlphaBlendAnimation) {
        // The fade takes about ten steps. A value of 255 gives a step of 25, so ten steps reach
        // 250 and an eleventh is cut to 255. The minimum of 1 matters for values below 10, where
        // the division gives 0 and the loop would never end.
        const int step = std::max(1, h->AlphaBlendValue / 10);
        int alpha = 0;
        DWORD last = GetTickCount();
        while (alpha < h->AlphaBlendValue) {
            Sleep(1);
            if (GetTickCount() - last <= 3) continue;
            last = GetTickCount();
            alpha = std::min(alpha + step, static_cast<int>(h->AlphaBlendValue));
            SetLayeredWindowAlpha(hwnd, static_cast<uint8_t>(alpha));
        }
    }
}

void TbsSkinHintWindow::SetRegion()
{
    const TbsSkinPicture* mask = SkinData && SkinData->HintWindow.MaskPictureIndex != -1
                                     ? SkinData->GetActivePicture(SkinData->HintWindow.MaskPictureIndex)
                                     : nullptr;
    const TbsFramePoints np{NewLeftTop, NewRightTop, NewLeftBottom, NewRightBottom, NewClientRect};
    // Without a skin there are no source points to read, so the target points serve for both.
    const TbsFramePoints from = SkinData ? SourcePoints(SkinData->HintWindow) : np;
    ApplyElementRegion(Handle(), Region, mask, from, np, GetWidth(), GetHeight(), FALSE);
}

void TbsSkinHintWindow::Paint()
{
    // PrepareFont dereferences the component, and a window that was never activated has none.
    if (!HintComponent) return;
    const int w = GetWidth(), h = GetHeight();
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    const TbsSkinPicture* pic = HintPicture();
    RECT client{2, 2, w - 2, h - 2};
    if (SkinData && pic && pic->Handle()) {
        const TbsFramePoints np{NewLeftTop, NewRightTop, NewLeftBottom, NewRightBottom, NewClientRect};
        DrawElementFrame(c->GetHandle(), *pic, SourcePoints(SkinData->HintWindow), np, w, h, true,
                         ElementStretch(SkinData->HintWindow));
        // Worked out by FixSkinnedSize when the hint was measured, so the window must still have
        // that size.
        client = NewClientRect;
    } else {
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->Brush()->SetColor(clInfoBk);
        c->FillRect(RECT{0, 0, w, h});
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(RECT{0, 0, w, h});
    }
    PrepareFont(c);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    const std::string text = GetText();
    const bool skinned = SkinData && pic;
    // a is the offset of the text below the title, and stays 0 without one; the code below uses it
    // to choose between placing under the title and centring.
    int a = 0, x = skinned ? client.left + 5 : client.left;
    const SIZE ts = TextSize(c, text);
    if (WithTitle) {
        if (!Title.empty()) {
            c->Font()->SetStyle(c->Font()->GetStyle() | fsBold);
            const SIZE tt = TextSize(c, Title);
            RECT tr{x, client.top, x + tt.cx, client.top + tt.cy};
            DrawText(MenuTextDC(c), Title, -1, &tr, DT_NOPREFIX);
            c->Font()->SetStyle(c->Font()->GetStyle() & ~fsBold);
            a = tt.cy + 5;
        }
        if (TitleImages && TitleImageIndex >= 0 && TitleImageIndex < TitleImages->Count()) {
            // Without a title the image is centred vertically: a client area 40 high starting at 2
            // puts an image 16 high at 20 + 2 - 8 = 14.
            const int iy = a ? client.top + a : RectHeight(client) / 2 + client.top - TitleImages->GetHeight() / 2;
            TitleImages->Draw(c, x, iy, TitleImageIndex, true);
            x += TitleImages->GetWidth() + 5;
        }
        const int ty = a ? client.top + a : RectHeight(client) / 2 + client.top - ts.cy / 2;
        RECT r{x, ty, x + ts.cx, ty + ts.cy};
        DrawText(MenuTextDC(c), text, -1, &r, DT_NOPREFIX);
    } else if (skinned) {
        const int tx = RectWidth(client) / 2 + client.left - ts.cx / 2;
        const int ty = RectHeight(client) / 2 + client.top - ts.cy / 2;
        RECT r{tx, ty, tx + ts.cx, ty + ts.cy};
        DrawText(MenuTextDC(c), text, -1, &r, DT_NOPREFIX);
    } else {
        RECT r = client;
        DrawText(MenuTextDC(c), text, -1, &r, DT_NOPREFIX);
    }
    BitBlt(Canvas()->GetHandle(), 0, 0, w, h, c->GetHandle(), 0, 0, SRCCOPY);
}

// ---- the component --------------------------------------------------------------------

namespace {
// The application hook of one component, recognisable when it is taken off.
struct HintHook {
    // Lets the destructor tell its own hook from that of another hint component.
    TbsSkinHint* owner;
    void operator()(std::string& s, bool& can, THintInfo& info) const { owner->ShowHintHook(s, can, info); }
};
// A plain function, so that the destructor can compare its address with the installed factory.
THintWindow* MakeSkinHintWindow(TComponent* owner) { return new TbsSkinHintWindow(owner); }
} // namespace

TbsSkinHint::TbsSkinHint(TComponent* owner) : TComponent(owner)
{
    DefaultFont.SetName("Arial");
    DefaultFont.SetHeight(14);
    HintWindow = new TbsSkinHintWindow(this);
    // In the designer the application is left alone, and hooked_ stays false so the destructor
    // restores nothing.
    if (ComponentState() & csDesigning) return;
    savedHintClass_ = Application->HintWindowClass;
    savedOnShowHint_ = Application->OnShowHint;
    Application->HintWindowClass = &MakeSkinHintWindow;
    // The application makes its next hint window in the new class.
    Application->ShowHint = !Application->ShowHint;
    // The second flip brings the setting back to its first value.
    Application->ShowHint = !Application->ShowHint;
    Application->OnShowHint = HintHook{this};
    Application->HintShortPause = 100;
    hooked_ = true;
}

TbsSkinHint::~TbsSkinHint()
{
    // Must come first: the search for another active component further down would otherwise find
    // this one.
    active_ = false;
    HideHint();
    if (!hooked_) return;
    // Only what is still ours is put back; a handler set later stays.
    if (const HintHook* h = Application->OnShowHint.target<HintHook>(); h && h->owner == this)
        Application->OnShowHint = savedOnShowHint_;
    // The class goes back only if it is still ours and no other active hint component on the main
    // form needs it.
    if (auto* f = Application->HintWindowClass.target<THintWindow* (*)(TComponent*)>();
        f && *f == &MakeSkinHintWindow && !TbsSkinHintWindow::FindHintComponent()) {
        Application->CancelHint();
        Application->HintWindowClass = savedHintClass_;
    }
}

void TbsSkinHint::SetActive(bool value)
{
    active_ = value;
    if (!value) return;
    // Activating one component switches off its siblings on the main form. The nested call passes
    // false and returns at once, so this does not recurse further.
    if (TCustomForm* main = Application->MainForm)
        for (int i = 0; i < main->ComponentCount(); ++i)
            if (auto* h = dynamic_cast<TbsSkinHint*>(main->Components(i)); h && h != this && h->GetActive())
                h->SetActive(false);
}

void TbsSkinHint::ShowHintHook(std::string& hintStr, bool& canShow, THintInfo& hintInfo)
{
    // Cleared for every hint, so a title or image set by the handler for one control does not show
    // up on the next.
    HintTitle.clear();
    HintImageIndex = 0;
    HintImageList = nullptr;
    if (OnShowHint) OnShowHint(hintStr, canShow, hintInfo);
}

void TbsSkinHint::ReplaceLineSeparators(std::string& text) const
{
    // An empty separator matches at every position, and the loop below would never end.
    if (LineSeparator.empty()) return;
    // The search resumes 2 characters on, past the inserted break, so a separator contained in the
    // break is not replaced again. "a@b" becomes "a", the two break characters, "b".
    for (size_t at = text.find(LineSeparator); at != std::string::npos; at = text.find(LineSeparator, at + 2))
        text.replace(at, LineSeparator.size(), "\n\r");
}

int TbsSkinHint::MeasureCursorHeight() const
{
    // The layer's cursors are drawn from their hot spot down to the system
    // cursor height.
    return GetSystemMetrics(SM_CYCURSOR);
}

void TbsSkinHint::ShowDelayedHint(const std::string& text)
{
    DelayedText = text;
    HintTitle.clear();
    HintImageList = nullptr;
    HintImageIndex = 0;
    if (!DelayTimer) {
        // One timer for both steps: pending (show at the cursor), then shown
        // (hide after the hide pause).
        DelayTimer = new TTimer(this);
        // The timer is made once and reads DelayedText when it fires, so the text of the latest
        // call is the one shown.
        DelayTimer->SetOnTimer([this](TObject*) {
            if (!delayShown_) {
                delayShown_ = true;
                POINT p{};
                GetCursorPos(&p);
                p.y += MeasureCursorHeight();
                // An empty rectangle is enough, since Activate uses only its left and top corner.
                HintWindow->ActivateHint(RECT{p.x, p.y, p.x, p.y}, DelayedText);
                DelayTimer->SetInterval(static_cast<UINT>(std::max(1, Application->HintHidePause)));
            } else {
                HideHint();
            }
        });
    }
    delayShown_ = false;
    // Switching off and on restarts the wait, so a new call during the pause begins the full pause
    // again.
    DelayTimer->SetEnabled(false);
    DelayTimer->SetInterval(static_cast<UINT>(std::max(1, Application->HintPause)));
    DelayTimer->SetEnabled(true);
}

void TbsSkinHint::HideHint()
{
    if (DelayTimer) DelayTimer->SetEnabled(false);
    delayShown_ = false;
    // HandleAllocated is asked first because Handle would otherwise create a window just to hide
    // it.
    if (HintWindow && HintWindow->HandleAllocated() && IsWindowVisible(HintWindow->Handle())) {
        HintWindow->SetVisible(false);
        SetWindowPos(HintWindow->Handle(), 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    }
    HintTitle.clear();
    HintImageList = nullptr;
    HintImageIndex = 0;
}
