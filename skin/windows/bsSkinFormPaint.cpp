// Painting of TbsSkinForm: the skinned frame cut from the skin's form
// picture, the default frame, the client backgrounds and the caption's
// active state. Every frame is composed off-screen and copied at once.

#include "platform/components/Bitmap.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinForm.h"

namespace {

// A canvas lent over a DC someone else owns.
class TDCCanvas : public TCanvas {
public:
    explicit TDCCanvas(win::HDC dc) { SetHandle(dc); }
    // The handle is taken away before the base class is destroyed, so the canvas does not dispose
    // of a DC that belongs to someone else.
    ~TDCCanvas() override { SetHandle(0); }
};

// A DC over the whole window, released when done.
class TWindowDC {
public:
    // Works on the given DC if there is one and otherwise fetches the window's. h_ stays 0 for a
    // given DC, which tells the destructor not to release it.
    TWindowDC(win::HWND h, win::HDC given) : h_(given ? 0 : h), dc_(given ? given : win::GetWindowDC(h)) {}
    ~TWindowDC()
    {
        if (h_) win::ReleaseDC(h_, dc_);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    win::HDC dc() const { return dc_; }

private:
    win::HWND h_;
    win::HDC dc_;
};

// Changes the bitmap in place; a value without a case leaves it as it was.
void ApplyEffect(TbsEffectBmp& e, TbsInactiveFrameEffect effect)
{
    switch (effect) {
    case ieBrightness: e.ChangeBrightness(0.5); break;
    case ieDarkness: e.ChangeDarkness(0.3); break;
    case ieGrayScale: e.GrayScale(); break;
    case ieNoise: e.AddNoise(50); break;
    case ieSplitBlur: e.SplitBlur(1); break;
    case ieInvert: e.Invert(); break;
    }
}

void FillSolid(win::HDC dc, const win::RECT& r, TColor color)
{
    // ColorToRGB turns system colours such as clBtnFace into the plain RGB value that GDI expects.
    win::HBRUSH b = win::CreateSolidBrush(ColorToRGB(color));
    win::FillRect(dc, &r, b);
    win::DeleteObject(b);
}

void Line(win::HDC dc, int x1, int y1, int x2, int y2, TColor color)
{
    win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, ColorToRGB(color));
    win::HGDIOBJ old = win::SelectObject(dc, pen);
    win::MoveToEx(dc, x1, y1, nullptr);
    win::LineTo(dc, x2, y2);
    // The old pen goes back in first, because a pen must not be deleted while it is selected in a
    // DC. LineTo leaves out the end point itself.
    win::SelectObject(dc, old);
    win::DeleteObject(pen);
}

} // namespace

// The borders as cut from the skin picture, before the caption objects are
// drawn on them, and the client's tile: they change only with the skin, the
// picture in use and the form's size, so they are cut once and copied at
// each paint. The key holds every input of the cut.
struct TbsSkinForm::PaintPictures {
    // Empty while there is no valid cut, so the next comparison fails and the borders are cut.
    std::vector<int64_t> borderKey;
    std::array<std::unique_ptr<TbsBitmap>, 4> borders; // left, top, right, bottom
    std::array<std::unique_ptr<TbsBitmap>, 4> drawn;   // top and bottom with the objects on them
    std::vector<int64_t> tileKey;
    std::unique_ptr<TbsBitmap> tile;
    // Numbers for the frame and the background as last painted (see
    // DcShowsPicture): a repaint that would paint the same leaves the
    // window's pixels alone. The frame's top and bottom as last shown tell
    // whether the objects drew the same.
    std::vector<int64_t> frameKey;
    // Just the slots for top and bottom are used, since the objects draw on those two pieces.
    std::array<std::unique_ptr<TbsBitmap>, 4> frameShown;
    // 0 means that no frame has been numbered yet; backNumber below follows the same rule.
    uint64_t frameNumber = 0;
    std::vector<int64_t> backKey;
    uint64_t backNumber = 0;
};

namespace {

void AddPoint(std::vector<int64_t>& k, const win::POINT& p)
{
    k.push_back(p.x);
    k.push_back(p.y);
}

void AddRect(std::vector<int64_t>& k, const win::RECT& r)
{
    k.insert(k.end(), {r.left, r.top, r.right, r.bottom});
}

// Each helper appends a fixed count of numbers, so two keys built by the same calls can be
// compared position by position.
void AddFramePoints(std::vector<int64_t>& k, const TbsFramePoints& p)
{
    AddPoint(k, p.LeftTop);
    AddPoint(k, p.RightTop);
    AddPoint(k, p.LeftBottom);
    AddPoint(k, p.RightBottom);
    AddRect(k, p.Client);
}

// Which skin model, load and picture a kept picture was made from.
void AddSource(std::vector<int64_t>& k, const TbsSkinData& s, const TbsSkinPicture& picture)
{
    k.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(&s)));
    // The addresses alone would not do: after another load the same objects can hold different
    // pixels, which the generation and the bitmap handle reveal.
    k.push_back(s.Generation());
    k.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(&picture)));
    k.push_back(static_cast<int64_t>(picture.Handle()));
    k.push_back(picture.Width());
    k.push_back(picture.Height());
}

bool SamePixels(const TbsBitmap& a, const TbsBitmap& b)
{
    // The sizes are compared first, so that both buffers are known to hold the same count of
    // pixels before they are read.
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + static_cast<size_t>(a.Width()) * static_cast<size_t>(a.Height()), b.Bits());
}

} // namespace

// True when the skin wants the inactive look computed from the picture; PaintSkinFrame then runs
// ApplyEffect on the pieces while the form is inactive.
bool TbsSkinForm::AutoRenderInactive() const
{
    return skinData_ && !skinData_->Empty && skinData_->AutoRenderingInActiveImage;
}

// Cuts the four borders if their key has changed, lets the objects draw on copies of top and
// bottom, compares the outcome with what was last shown and then copies the pieces to the window.
// With useDC the given DC is painted, otherwise the window's own.
void TbsSkinForm::PaintSkinFrame(win::HDC dc, bool useDC)
{
    if (!skinData_ || skinData_->Empty || !form_->HandleAllocated()) return;
    if (FrameWidth == 0) FrameWidth = form_->GetWidth();
    if (FrameHeight == 0) FrameHeight = form_->GetHeight();
    if (FrameWidth < GetMinWidth() || FrameHeight < GetMinHeight()) return;
    // The frame points, the client rect and the object rects have to fit the current size before
    // they are read for the key and used for drawing.
    CalcFrameMetrics();
    LayoutObjects();
    const TbsSkinData& s = *skinData_;
    // A skin without an inactive picture shows the active one in both states.
    const TbsSkinPicture& source = formActive_ || s.InactivePicture.Empty() ? s.Picture : s.InactivePicture;
    if (!source.Handle()) return;
    // points are the corners as they lie in the skin's picture and now the same corners on the
    // form; the cut maps the first onto the second.
    const TbsFramePoints points{s.LeftTopPoint, s.RightTopPoint, s.LeftBottomPoint, s.RightBottomPoint, s.ClientRect};
    const TbsFramePoints now{FramePoints[0], FramePoints[1], FramePoints[2], FramePoints[3], FrameClientRect};
    if (!paintPictures_) paintPictures_ = std::make_shared<PaintPictures>();
    PaintPictures& kept = *paintPictures_;
    std::vector<int64_t> key;
    AddSource(key, s, source);
    AddFramePoints(key, points);
    AddFramePoints(key, now);
    key.insert(key.end(), {FrameWidth, FrameHeight, s.LeftStretch, s.TopStretch, s.RightStretch, s.BottomStretch});
    if (key != kept.borderKey) {
        // Cleared before cutting and set again after the pieces are stored. If the cut fails
        // halfway, the key no longer matches and the next paint cuts again.
        kept.borderKey.clear();
        std::array<std::unique_ptr<TbsBitmap>, 4> cut;
        for (auto& b : cut) b = std::make_unique<TbsBitmap>();
        TbsBitmapDC src(source.Handle());
        BuildFrameBorders(points, now, *cut[0], *cut[1], *cut[2], *cut[3], src,
                          win::RECT{0, 0, source.Width(), source.Height()}, FrameWidth, FrameHeight, s.LeftStretch,
                          s.TopStretch, s.RightStretch, s.BottomStretch);
        kept.borders = std::move(cut);
        kept.borderKey = std::move(key);
    }
    // The objects draw on a copy of the top and bottom, so the cut stays
    // clean for the next paint; the sides are shown as cut.
    auto shown = [&](size_t i) -> TbsBitmap* {
        const bool drawnOn = i == 1 || i == 3;
        // An empty piece is returned as null, so each use below has to test for it.
        if (!kept.borders[i] || kept.borders[i]->Empty()) return nullptr;
        if (!drawnOn) return kept.borders[i].get();
        if (!kept.drawn[i]) kept.drawn[i] = std::make_unique<TbsBitmap>();
        kept.drawn[i]->Assign(*kept.borders[i]);
        return kept.drawn[i].get();
    };
    TbsBitmap* const left = shown(0);
    TbsBitmap* const top = shown(1);
    TbsBitmap* const right = shown(2);
    TbsBitmap* const bottom = shown(3);
    // Objects draw as on fresh pictures: what they leave selected in the DCs
    // is undone before the next paint.
    const int topSaved = top ? win::SaveDC(top->DC()) : 0;
    const int bottomSaved = bottom ? win::SaveDC(bottom->DC()) : 0;
    for (auto& o : objects_) {
        if (!o->Visible) continue;
        // An object reaching below the top of the client goes on the bottom piece, whose origin is
        // the client's bottom edge. With a client from 30 to 400, an object at 405 to 420 is drawn
        // at 5 to 20. The rect is put back afterwards, because between paints it is kept in form
        // coordinates. Objects on the top piece need no shift, as that piece starts at 0,0.
        if (o->ObjectRect.bottom > FrameClientRect.top && bottom) {
            const win::RECT saved = o->ObjectRect;
            win::OffsetRect(&o->ObjectRect, 0, -FrameClientRect.bottom);
            TDCCanvas c(bottom->DC());
            o->Draw(&c, false);
            o->ObjectRect = saved;
        } else if (top) {
            TDCCanvas c(top->DC());
            o->Draw(&c, false);
        }
    }
    if (topSaved) win::RestoreDC(top->DC(), topSaved);
    if (bottomSaved) win::RestoreDC(bottom->DC(), bottomSaved);
    std::vector<int64_t> frameKey = kept.borderKey;
    // The active state and the effect change the look without changing the cut, so they belong to
    // this key and not to borderKey.
    frameKey.insert(frameKey.end(), {formActive_, AutoRenderInactive()});
    bool same = kept.frameNumber != 0 && frameKey == kept.frameKey;
    for (size_t i : {size_t{1}, size_t{3}}) {
        const TbsBitmap* b = i == 1 ? top : bottom;
        // An object can draw differently while the key stays equal, for example a pressed button,
        // so the pixels are compared as well. A missing piece matches just a piece that was
        // missing last time.
        same = same && (b ? kept.frameShown[i] && SamePixels(*b, *kept.frameShown[i]) : !kept.frameShown[i]);
    }
    if (!same) {
        kept.frameKey = std::move(frameKey);
        // A new number makes DcShowsPicture fail for a window that still shows the old frame.
        kept.frameNumber = win::NewPictureNumber();
        for (size_t i : {size_t{1}, size_t{3}}) {
            const TbsBitmap* b = i == 1 ? top : bottom;
            if (!b) {
                kept.frameShown[i].reset();
                continue;
            }
            if (!kept.frameShown[i]) kept.frameShown[i] = std::make_unique<TbsBitmap>();
            // A copy is needed because the drawn pieces are overwritten at the next paint.
            kept.frameShown[i]->Assign(*b);
        }
    }
    TWindowDC wdc(form_->Handle(), useDC ? dc : 0);
    const win::RECT whole{0, 0, FrameWidth, FrameHeight};
    const int saved = win::SaveDC(wdc.dc());
    // Keeps the frame off the client area. The clip lies inside SaveDC and RestoreDC, so a DC lent
    // by the caller gets its old clip back, also on the early return below.
    if (FrameClientRect.top < FrameClientRect.bottom)
        win::ExcludeClipRect(wdc.dc(), FrameClientRect.left, FrameClientRect.top, FrameClientRect.right,
                             FrameClientRect.bottom);
    if (win::DcShowsPicture(wdc.dc(), whole, kept.frameNumber)) {
        win::RestoreDC(wdc.dc(), saved);
        return;
    }
    // The sides start below the top piece, the right one is set against the right edge and the
    // bottom one against the lower edge. With a frame of 400 by 300, a right piece 8 wide goes to
    // x 392 and a bottom piece 8 high to y 292.
    const int th = top ? top->Height() : 0;
    const struct {
        TbsBitmap* b;
        int x, y;
    } parts[4] = {{top, 0, 0},
                  {left, 0, th},
                  {right, right ? FrameWidth - right->Width() : 0, th},
                  {bottom, 0, bottom ? FrameHeight - bottom->Height() : 0}};
    for (const auto& p : parts) {
        if (!p.b) continue;
        if (formActive_ || !AutoRenderInactive()) {
            win::BitBlt(wdc.dc(), p.x, p.y, p.b->Width(), p.b->Height(), p.b->DC(), 0, 0, win::SRCCOPY);
        } else {
            TbsEffectBmp e = TbsEffectBmp::CreateFromHandle(p.b->Handle());
            ApplyEffect(e, s.InActiveEffect);
            e.Draw(wdc.dc(), p.x, p.y);
        }
    }
    // Noted after the last piece is drawn, so that a paint which did not finish is not taken for a
    // complete frame.
    win::DcNotePicture(wdc.dc(), whole, kept.frameNumber);
    win::RestoreDC(wdc.dc(), saved);
}

// Composes the caption band in a bitmap, with its stripes, text and buttons, and copies it inside
// a border three pixels wide. While a skin is loading nothing is drawn.
void TbsSkinForm::PaintDefaultFrame(win::HDC dc, bool useDC)
{
    if (skinData_ && skinData_->Loading) return;
    if (!form_->HandleAllocated()) return;
    if (FrameWidth == 0) FrameWidth = form_->GetWidth();
    if (FrameHeight == 0) FrameHeight = form_->GetHeight();
    const int ch = DefaultCaptionHeight();
    // Three pixels of border on each side: a frame 300 wide leaves a band of 294.
    const int bw = FrameWidth - 6;
    if (bw <= 0) return;
    // The default buttons are made at the first paint that needs them; an existing set of objects
    // is kept.
    if (objects_.empty() && !skinFrameOn_) CreateDefaultButtons();
    LayoutDefaultButtons();
    TBitmap cap;
    cap.SetSize(bw, ch);
    TCanvas* c = cap.Canvas();
    const win::HDC cdc = c->GetHandle();
    FillSolid(cdc, win::RECT{0, 0, bw, ch}, clBtnFace);
    // The bitmap's origin lies at 3,3 of the window. The left edge is shifted for that here, the
    // right edge where it is used.
    const int cl = DefaultCaptionRect.left - 3, cr = DefaultCaptionRect.right;
    if (ch - 4 > 1) {
        bool light = true;
        // Alternates light and shadow lines. With a band 20 high they run from y 2 to 16, fifteen
        // lines that begin and end light.
        for (int y = 2; y <= ch - 4; ++y, light = !light)
            Line(cdc, cl + 2, y, cr - 6, y, light ? clBtnHighlight : clBtnShadow);
    }
    TFont* font = formActive_ ? &defCaptionFont_ : &defInActiveCaptionFont_;
    c->Font()->Assign(*font);
    if (skinData_ && skinData_->GetResourceStrData()) c->Font()->SetCharset(skinData_->GetResourceStrData()->CharSet);
    std::string text = FrameCaptionText();
    // A handler replaces just the caption text; the stripes are already there and the buttons are
    // still drawn after it.
    if (OnCaptionPaint) {
        OnCaptionPaint(c, win::RECT{cl, 0, cr - 3, ch}, formActive_);
    } else if (!text.empty()) {
        const win::HDC tdc = c->GetHandle();
        win::HGDIOBJ old = win::SelectObject(tdc, c->Font()->Handle());
        // The text is shortened before it is measured, so that the centring below uses the width
        // really drawn.
        FitTextToWidth(tdc, text, cr - cl);
        win::SIZE sz{};
        win::GetTextExtentPoint32(tdc, text, -1, &sz);
        // Centres the text with 5 extra pixels counted in. With cl 0, cr 200 and a text 60 wide, x
        // is 100 - 32 = 68.
        const int x = cl + (cr - cl) / 2 - (sz.cx + 5) / 2;
        const int y = ch / 2 - sz.cy / 2;
        win::RECT tr{x, y, x + sz.cx, y + sz.cy};
        win::InflateRect(&tr, 2, 2);
        // A plain field two pixels larger than the text on each side keeps the stripes from
        // running through the letters.
        FillSolid(tdc, tr, clBtnFace);
        win::SetBkMode(tdc, win::TRANSPARENT);
        win::SetTextColor(tdc, ColorToRGB(c->Font()->GetColor()));
        win::TextOut(tdc, x, y, text);
        win::SelectObject(tdc, old);
    }
    for (auto& o : objects_) {
        if (!o->Visible) continue;
        const win::RECT saved = o->ObjectRect;
        // Object rects count from the window's corner, the bitmap from 3,3. The shift lasts for
        // this one call.
        win::OffsetRect(&o->ObjectRect, -3, -3);
        o->Draw(c, true);
        o->ObjectRect = saved;
    }
    TWindowDC wdc(form_->Handle(), useDC ? dc : 0);
    const int saved = win::SaveDC(wdc.dc());
    // Leaves the client area untouched; what remains is the band and the three-pixel border.
    win::ExcludeClipRect(wdc.dc(), 3, ch + 3, FrameWidth - 3, FrameHeight - 3);
    win::BitBlt(wdc.dc(), 3, 3, bw, ch, cdc, 0, 0, win::SRCCOPY);
    win::RECT r{0, 0, FrameWidth, FrameHeight};
    // Three rings, each one pixel further in, fill the border that bw and the offset of 3 leave
    // free.
    DrawFrame3D(wdc.dc(), r, ColorToRGB(cl3DLight), ColorToRGB(cl3DDkShadow));
    win::InflateRect(&r, -1, -1);
    DrawFrame3D(wdc.dc(), r, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow));
    win::InflateRect(&r, -1, -1);
    DrawFrame3D(wdc.dc(), r, ColorToRGB(clBtnFace), ColorToRGB(clBtnFace));
    win::RestoreDC(wdc.dc(), saved);
}

void TbsSkinForm::DrawLogo(win::HDC dc)
{
    if (logo_.Empty()) return;
    // Centred in the client. A logo larger than the client would give a negative offset, so it
    // starts at 0 and is cut off at the right and bottom.
    const int x = std::max(0, form_->ClientWidth() / 2 - logo_.GetWidth() / 2);
    const int y = std::max(0, form_->ClientHeight() / 2 - logo_.GetHeight() / 2);
    if (logo_.GetTransparent() != LogoBitMapTransparent) logo_.SetTransparent(LogoBitMapTransparent);
    TDCCanvas c(dc);
    c.Draw(x, y, &logo_);
}

void TbsSkinForm::PaintDefaultClient(win::HDC dc)
{
    if (!dc) return;
    FillSolid(dc, form_->GetClientRect(), clBtnFace);
    DrawLogo(dc);
}

// From a DC that holds the picture: a bitmap lives in one DC at a time, so a
// picture drawn in its own DC could not be selected into another one.
void TbsSkinForm::SpreadClientPicture(win::HDC dc, win::HDC s, int w, int h, bool stretch, int stretchType)
{
    const int cw = form_->ClientWidth(), chh = form_->ClientHeight();
    // Besides skipping empty areas, this keeps the divisions by w and h below from dividing by
    // zero.
    if (cw <= 0 || chh <= 0 || w <= 0 || h <= 0 || !s) return;
    if (stretch) {
        // Type 1 repeats the picture across, stretched to the full frame height; type 2 repeats it
        // downwards, stretched to the frame width; other types stretch one copy over the client.
        if (stretchType == 1) {
            for (int i = 0; i <= FrameWidth / w; ++i)
                win::StretchBlt(dc, i * w, 0, w, FrameHeight, s, 0, 0, w, h, win::SRCCOPY);
        } else if (stretchType == 2) {
            for (int i = 0; i <= FrameHeight / h; ++i)
                win::StretchBlt(dc, 0, i * h, FrameWidth, h, s, 0, 0, w, h, win::SRCCOPY);
        } else {
            win::StretchBlt(dc, 0, 0, cw, chh, s, 0, 0, w, h, win::SRCCOPY);
        }
        return;
    }
    // The bound is inclusive so that a partial tile at the edge is covered: a client 250 high with
    // tiles of 100 gets rows at 0, 100 and 200. When the size divides evenly, the extra row or
    // column falls outside the client.
    for (int j = 0; j <= chh / h; ++j)
        for (int i = 0; i <= cw / w; ++i) win::BitBlt(dc, i * w, j * h, w, h, s, 0, 0, win::SRCCOPY);
}

// Uses the client part of the skin's main picture as the background. That part is cut into a tile
// once and then spread over the client; a skin without such a part gets a plain fill.
void TbsSkinForm::PaintClientFromFrame(win::HDC dc)
{
    if (!dc || !skinData_ || skinData_->Empty) return;
    const TbsSkinData& s = *skinData_;
    if (IsNullRect(s.ClientRect) || !s.Picture.Handle()) {
        FillSolid(dc, form_->GetClientRect(), clBtnFace);
        return;
    }
    const int w = RectWidth(s.ClientRect), h = RectHeight(s.ClientRect);
    if (!paintPictures_) paintPictures_ = std::make_shared<PaintPictures>();
    PaintPictures& kept = *paintPictures_;
    std::vector<int64_t> key;
    AddSource(key, s, s.Picture);
    AddRect(key, s.ClientRect);
    if (!kept.tile || key != kept.tileKey) {
        // As with the borders, the key is cleared before the cut and set after it, so a failed cut
        // is repeated. The form's size is not in the key, because the tile does not depend on it.
        kept.tileKey.clear();
        auto t = std::make_unique<TbsBitmap>();
        t->SetSize(w, h);
        {
            // The inner scope lets go of the skin's picture as soon as the tile is cut, since a
            // bitmap can be in just one DC at a time.
            TbsBitmapDC src(s.Picture.Handle());
            win::BitBlt(t->DC(), 0, 0, w, h, src.Ref().dc, s.ClientRect.left, s.ClientRect.top, win::SRCCOPY);
        }
        kept.tile = std::move(t);
        kept.tileKey = std::move(key);
    }
    const TbsBitmap& t = *kept.tile;
    SpreadClientPicture(dc, t.DC(), w, h, s.StretchEffect, s.StretchType);
    DrawLogo(dc);
}

// Paints the skin's separate background picture, and skips the work when the DC already shows the
// same background at the same size.
void TbsSkinForm::PaintBGPicture(win::HDC dc)
{
    if (!dc || !skinData_ || skinData_->Empty) return;
    const TbsSkinPicture* p = skinData_->GetActivePicture(skinData_->BGPictureIndex);
    // What the background is made from; a logo may change unannounced, so
    // a background with one is always painted.
    const bool keep = logo_.Empty();
    const win::RECT client = form_->GetClientRect();
    if (keep) {
        if (!paintPictures_) paintPictures_ = std::make_shared<PaintPictures>();
        PaintPictures& kept = *paintPictures_;
        std::vector<int64_t> key;
        if (p) AddSource(key, *skinData_, *p);
        AddRect(key, client);
        // The frame size is part of the key because two of the stretch types in
        // SpreadClientPicture work with it and not with the client size.
        key.insert(key.end(), {skinData_->BGPictureIndex, skinData_->StretchEffect,
                               static_cast<int64_t>(skinData_->StretchType), FrameWidth, FrameHeight});
        if (kept.backNumber == 0 || key != kept.backKey) {
            kept.backKey = std::move(key);
            kept.backNumber = win::NewPictureNumber();
        }
        if (win::DcShowsPicture(dc, client, kept.backNumber)) return;
    }
    if (p && p->Handle()) {
        TbsBitmapDC src(p->Handle());
        SpreadClientPicture(dc, src.Ref().dc, p->Width(), p->Height(), skinData_->StretchEffect, skinData_->StretchType);
    }
    DrawLogo(dc);
    // paintPictures_ exists here, since keep is true and the block above has created it.
    if (keep) win::DcNotePicture(dc, client, paintPictures_->backNumber);
}

// Chooses between the default look, the tile from the frame picture and a background picture,
// where index -1 means the skin names none. skinData_ is used without a test, so skinFrameOn_ may
// be true just while a skin is set.
void TbsSkinForm::EraseBackground(win::HDC dc)
{
    if (!skinFrameOn_)
        PaintDefaultClient(dc);
    else if (skinData_->BGPictureIndex == -1)
        PaintClientFromFrame(dc);
    else
        PaintBGPicture(dc);
}

// A full layered border is drawn by its own object. Otherwise the message is sent and not posted,
// so the frame is painted before this returns.
void TbsSkinForm::RepaintFrame()
{
    if (LayeredBorderFullBorder()) {
        layerBorder_->UpdateBorder();
        return;
    }
    if (form_->HandleAllocated()) win::SendMessage(form_->Handle(), win::WM_NCPAINT, 0, 0);
}

// Redraws one object straight onto the window where the look allows it, and otherwise has the
// whole frame or the layered border redrawn. Without a window, on a maximized MDI child or on a
// form without a border there is no caption to draw on.
void TbsSkinForm::RepaintObject(TbsActiveSkinObject* object)
{
    if (!form_->HandleAllocated() || IsMaximizedMDIChild() || form_->GetBorderStyle() == TFormBorderStyle::bsNone)
        return;
    if (!skinFrameOn_) {
        // The default look composes the caption band as a whole.
        RepaintFrame();
        return;
    }
    // On the full layered border the objects live in the top piece.
    if (LayeredBorderFullBorder()) {
        layerBorder_->UpdateBorder();
        return;
    }
    TWindowDC wdc(form_->Handle(), 0);
    TDCCanvas c(wdc.dc());
    object->Draw(&c, true);
}

// Brings the caption in line with formActive_. The loop stops at the first caption object whose
// state differs. Without animate nothing is repainted here, so that is left to the caller.
void TbsSkinForm::UpdateCaptionActive(bool animate)
{
    const bool a = formActive_;
    for (auto& o : objects_) {
        auto* c = dynamic_cast<TbsSkinCaptionObject*>(o.get());
        if (!c || c->Active == a) continue;
        c->Active = a;
        if (animate) {
            if (c->CanAnimate()) {
                c->AnimateTickCount = 25;
                // Activation starts at frame 1. Deactivation starts at the last frame if the
                // caption has an inactive animation, and otherwise at 0.
                c->AnimateFrame = a ? 1 : (c->InActiveAnimation ? c->FrameCount : 0);
                frameAnimationTimer_->SetEnabled(true);
            }
            RepaintFrame();
            if (c->CanMorph()) morphTimer_->SetEnabled(true);
        } else if (c->CanMorph()) {
            // Without animation the blend goes straight to its end value, 1 for active and 0 for
            // inactive, with no timer started.
            c->MorphFactor = a ? 1.0 : 0.0;
        }
        break;
    }
    // The events follow the form's state and fire on each call, even when no caption object had to
    // change.
    if (a) {
        if (OnActivate) OnActivate(this);
    } else if (OnDeActivate) {
        OnDeActivate(this);
    }
}
