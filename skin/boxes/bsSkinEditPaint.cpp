// Painting of the skinned edit: the frame in the non-client area, the client
// background behind the native window's transparent text, the image buttons
// and the text of a disabled edit.

#include "skin/boxes/bsSkinEdit.h"

#include "skin/boxes/bsButtonFace.h"
#include "platform/components/Canvas.h"
#include "platform/components/ImageList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

using namespace win;

namespace {

constexpr TColor kHotFill = 0xD2BDB6;  // RGB(182, 189, 210)
constexpr TColor kDownFill = 0xB59385; // RGB(133, 147, 181)

// An inverted rectangle counts as empty too, and so does a zero-initialised one such as a skin
// button rectangle that was not set.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Leaves a border one pixel wide by painting the whole of r in the frame colour and then its
// inside, inset by one on each side.
void FramedFill(TCanvas* c, const RECT& r, TColor frame, TColor fill)
{
    c->Brush()->SetColor(frame);
    c->FillRect(r);
    c->Brush()->SetColor(fill);
    c->FillRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

// Area r of the picture put on dest at (x, y).
void CopyArea(TbsBitmap& dest, const TbsSkinPicture& picture, const RECT& r, int x, int y)
{
    // An empty area is a normal case: PaintStripFrame passes one when the button's current state
    // has no picture of its own, and the frame already drawn in dest then shows through.
    if (IsEmptyRect(r)) return;
    TbsBitmap piece;
    CopyPictureArea(piece, picture, r);
    if (!piece.Empty()) piece.DrawToDC(dest.DC(), x, y);
}

} // namespace

void TbsSkinCustomEdit::PaintFrame(TCanvas* canvas)
{
    // The strip frame also serves the unskinned look; the stretched one is used only with a skin
    // whose font is turned off.
    if (UseSkinFont || !Skinned())
        PaintStripFrame(canvas);
    else
        PaintStretchedFrame(canvas);
}

void TbsSkinCustomEdit::PaintStripFrame(TCanvas* canvas)
{
    GetSkinData();
    CalcRects();
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return;
    TbsBitmap b;
    b.SetSize(w, h);
    TCanvas* c = b.GetCanvas();
    if (!HasPicture()) {
        // Without a skin the frame stops where the button starts: with w = 100 and
        // buttonRect_.left = 83, bw is 17 and the frame covers 0 to 83. With a skin that has no
        // picture it spans the full width and the button is painted over it.
        const int bw = buttonMode_ && !Skinned() ? w - buttonRect_.left : 0;
        const RECT r{0, 0, w - bw, h};
        FramedFill(c, r, clBtnShadow, clBtnFace);
        c->Brush()->SetColor(Skinned() ? clWindow : defaultColor_);
        c->FillRect(RECT{2, 2, r.right - 2, h - 2});
        if (buttonMode_) {
            TColor frame = clBtnShadow, fill = clBtnFace;
            // Pressed counts only while the button is also hot; a pressed button that is not hot
            // gets the plain face.
            if (buttonPressed_ && buttonHot_) {
                frame = clNavy;
                fill = kDownFill;
            } else if (buttonHot_) {
                frame = clNavy;
                fill = kHotFill;
            }
            FramedFill(c, buttonRect_, frame, fill);
        }
    } else {
        const RECT src = (mouseIn_ || Focused_()) ? activeSkinRect_ : skinRect_;
        {
            // The inner scope gives the picture back before CopyArea borrows it again for the
            // button.
            TbsBitmapDC pic(picture_->Handle());
            BuildHStripImage(leftFrame_, rightFrame_, b, pic, src, w, h, stretchEffect_);
        }
        if (buttonMode_) {
            // Stays empty for a normal button that is part of the frame picture, so nothing is
            // copied over it. The disabled state comes first, but without a disabled picture it
            // falls through to the other states.
            RECT from{};
            if (!GetEnabled() && !IsEmptyRect(unenabledButtonRect_))
                from = unenabledButtonRect_;
            else if (buttonPressed_ && buttonHot_)
                from = downButtonRect_;
            else if (buttonHot_)
                from = activeButtonRect_;
            else if (separateButton_)
                from = normalButtonPicture_;
            CopyArea(b, *picture_, from, buttonRect_.left, buttonRect_.top);
        }
    }
    // The frame is composed off screen and copied in one step, so a clip region set on the target
    // DC by the caller keeps the text area untouched.
    b.DrawToDC(canvas->GetHandle(), 0, 0);
}

void TbsSkinCustomEdit::PaintStretchedFrame(TCanvas* canvas)
{
    GetSkinData();
    CalcRects();
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return;
    if (!HasPicture()) {
        PaintStripFrame(canvas);
        return;
    }
    TbsBitmap b;
    b.SetSize(w, h);
    const RECT src = (mouseIn_ || Focused_()) ? activeSkinRect_ : skinRect_;
    {
        // A picture is lent to one DC at a time: let it go before the button borrows it.
        TbsBitmapDC pic(picture_->Handle());
        BuildStretchedFrameImage(b, pic, src, false, clientRect_);
    }
    b.DrawToDC(canvas->GetHandle(), 0, 0);
    // The button goes straight to the canvas, so it has to follow the copy of the frame, which
    // would otherwise cover it.
    if (buttonMode_) DrawEditButton(canvas, buttonRect_);
}

void TbsSkinCustomEdit::DrawEditButton(TCanvas* canvas, const RECT& r)
{
    if (IsEmptyRect(r)) return;
    const TbsButtonElement e = FindButtonElement(UsableSkin(SkinData()), "editbutton", "resizebutton");
    // With no button element in the skin, the stretched frame stays visible in this place.
    if (!e) return;
    TbsBitmap b;
    BuildButtonFace(b, e, buttonHot_, buttonPressed_, RectW(r), RectH(r));
    b.DrawToDC(canvas->GetHandle(), r.left, r.top);
}

void TbsSkinCustomEdit::PaintClientBackground(TCanvas* canvas)
{
    // Only the size of textRect_ is used: it is in window coordinates, while this canvas starts at
    // the client area's own corner.
    const int w = RectW(textRect_), h = RectH(textRect_);
    if (w <= 0 || h <= 0) return;
    TbsBitmap b;
    b.SetSize(w, h);
    if (!HasPicture()) {
        b.GetCanvas()->Brush()->SetColor(Skinned() ? clWindow : defaultColor_);
        b.GetCanvas()->FillRect(RECT{0, 0, w, h});
        b.DrawToDC(canvas->GetHandle(), 0, 0);
        return;
    }
    const RECT face = (mouseIn_ || Focused_()) ? activeSkinRect_ : skinRect_;
    // clientRect_ is relative to the element, so it is shifted by the element's place in the
    // picture: face.left = 10 and clientRect_.left = 3 give 13.
    const RECT src{face.left + clientRect_.left, face.top + clientRect_.top, face.left + clientRect_.right,
                   face.top + clientRect_.bottom};
    // The parts of the fixed frame ends that reach into the client area, which must not be
    // stretched or tiled with the middle. With leftFrame_ = 8 and clientRect_.left = 3, five
    // pixels remain; a client area starting beyond the frame end gives 0.
    const int left = std::max(0, leftFrame_ - clientRect_.left);
    const int right = std::max(0, clientRect_.right - rightTop_.x);
    TbsBitmapDC pic(picture_->Handle());
    if (UseSkinFont) {
        BuildHStripImage(left, right, b, pic, src, w, h, stretchEffect_);
        b.DrawToDC(canvas->GetHandle(), 0, 0);
    } else {
        // Build the strip at the full width but the source's own height, then stretch it
        // vertically to h, in keeping with the stretched frame.
        TbsBitmap strip;
        BuildHStripImage(left, right, strip, pic, src, w, RectH(src), stretchEffect_);
        StretchBlt(canvas->GetHandle(), 0, 0, w, h, strip.DC(), 0, 0, strip.Width(), strip.Height(), SRCCOPY);
    }
}

void TbsSkinCustomEdit::DrawImages(TCanvas* canvas)
{
    if (!images_) return;
    LayoutImages(false);
    const int n = images_->Count();
    auto in = [n](int i) { return i >= 0 && i < n; };
    auto draw = [&](const RECT& r, int normal, int hot, int down, bool isHot, bool pressed) {
        // Without a valid normal image nothing is drawn, even if the hot or down index is valid;
        // the default index -1 thus means no image.
        if (!in(normal)) return;
        // Centred vertically: a 16-pixel image in a 20-pixel area starts 2 below its top. In a
        // 12-pixel area it would start 2 above, so it is moved back to the top edge.
        int y = r.top + RectH(r) / 2 - images_->GetHeight() / 2;
        if (y < r.top) y = r.top;
        int index = normal;
        // A missing down image falls back to the hot one, and a missing hot image to the normal
        // one.
        if (pressed && isHot && in(down))
            index = down;
        else if (isHot && in(hot))
            index = hot;
        images_->Draw(canvas, r.left, y, index, GetEnabled());
    };
    draw(leftImageRect_, leftImageIndex_, LeftImageHotIndex, LeftImageDownIndex, leftHot_, leftPressed_);
    draw(rightImageRect_, rightImageIndex_, RightImageHotIndex, RightImageDownIndex, rightHot_, rightPressed_);
}

void TbsSkinCustomEdit::DrawDisabledText(HDC dc)
{
    TCanvas c;
    c.SetHandle(dc);
    SkinFaceFont(*c.Font(), Skinned() && UseSkinFont, fontName_, fontHeight_, fontStyle_, *defaultFont_, SkinData());
    c.Font()->SetColor(Skinned() ? disabledFontColor_ : clGrayText);
    const RECT area{0, 0, RectW(textRect_), RectH(textRect_)};
    const std::string text = GetText();
    const int tw = c.TextWidth(text);
    // In an area 100 wide, text 40 wide starts at 2, 59 or 30 for left, right or centre. Wider
    // text gets a negative x when right-aligned or centred, so its beginning is cut off.
    int x = 2;
    if (alignment_ == taRightJustify) x = area.right - tw - 1;
    if (alignment_ == taCenter) x = area.right / 2 - tw / 2;
    // A clear brush keeps the client background visible behind the letters.
    c.Brush()->SetStyle(TBrushStyle::bsClear);
    c.TextRect(area, x, 0, text);
    c.SetHandle(0);
}

void TbsSkinCustomEdit::NativePaint(HDC dc)
{
    // The DC travels in WParam, where the native edit control expects it, and DefaultHandler is
    // called directly so that the message does not come back to Paint.
    TMessage n{WM_PAINT, static_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(n);
}

// ---------------------------------------------------------------- messages

void TbsSkinCustomEdit::NCPaint(TMessage&)
{
    if (!HandleAllocated()) return;
    CalcRects();
    HDC dc = GetWindowDC(Handle());
    if (!dc) return;
    // The frame painters fill the whole window rectangle; this exclusion keeps them off the client
    // area.
    ExcludeClipRect(dc, textRect_.left, textRect_.top, textRect_.right, textRect_.bottom);
    TCanvas c;
    c.SetHandle(dc);
    PaintFrame(&c);
    c.SetHandle(0);
    ReleaseDC(Handle(), dc);
    // The client background depends on the same hover and focus state as the frame, so it is
    // repainted along with it.
    Invalidate();
}

void TbsSkinCustomEdit::PaintQuery(TMessage& m)
{
    const HDC dc = static_cast<HDC>(m.WParam);
    if (m.Msg == BSM_SKINPAINTQUERY) {
        // Leaves m.Result as it was, so the sender gets no SkinPaintAnswer when there was no DC to
        // paint into.
        if (!dc) return;
        TCanvas c;
        c.SetHandle(dc);
        PaintFrame(&c);
        c.SetHandle(0);
        m.Result = SkinPaintAnswer;
        return;
    }
    if (m.LParam != PaintToDCSignature) {
        TbsCustomEdit::Dispatch(m);
        return;
    }
    if (dc) {
        CalcRects();
        // The DC belongs to the sender, so the clip exclusion is undone once the frame is painted.
        const int saved = SaveDC(dc);
        ExcludeClipRect(dc, textRect_.left, textRect_.top, textRect_.right, textRect_.bottom);
        TCanvas c;
        c.SetHandle(dc);
        PaintFrame(&c);
        c.SetHandle(0);
        RestoreDC(dc, saved);
    }
    m.Result = PaintToDCSignature;
}

void TbsSkinCustomEdit::EraseBackground(TMessage& m)
{
    CalcRects();
    // The images must follow the background, which fills the whole client area.
    EditCore().EraseThenText(m, [this](TCanvas* c) {
        PaintClientBackground(c);
        DrawImages(c);
    });
}

void TbsSkinCustomEdit::Paint(TMessage& m)
{
    TbsEditCore& core = EditCore();
    // Three ways out, tried in order: paint within a running erase, skip a paint the erase has
    // already covered, or paint everything here. A disabled edit's text comes from
    // DrawDisabledText instead of the native window.
    if (core.PaintInErase(
            m,
            [this, &core](HDC dc) {
                core.Painted = true;
                NativePaint(dc);
                core.Painted = false;
            },
            [this](HDC dc) { DrawDisabledText(dc); }))
        return;
    if (core.SkipPainted(m)) return;
    // A repaint with no erase before it: the native window's own (caret,
    // selection); draw background and text in one go.
    core.PaintWhole(m, [this](TMessage& e) { EraseBackground(e); });
}
