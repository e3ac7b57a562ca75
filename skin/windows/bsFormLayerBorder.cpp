#include "skin/windows/bsFormLayerBorder.h"

#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kLayerWindowClass = "TbsFormLayerWindow";

// Copies src's rectangle (sx, sy, sw, sh) onto dst's (dx, dy, dw, dh),
// nearest pixel, colour and alpha alike. Parts outside either bitmap are skipped.
void StretchCopy(const TbsBitmap& src, int sx, int sy, int sw, int sh, TbsBitmap& dst, int dx, int dy, int dw, int dh)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || src.Empty() || dst.Empty()) return;
    for (int y = 0; y < dh; ++y) {
        const int ty = dy + y;
        const int fy = sy + int(int64_t(y) * sh / dh);
        if (ty < 0 || ty >= dst.Height() || fy < 0 || fy >= src.Height()) continue;
        const TbsColor* in = src.GetScanLine(fy);
        TbsColor* out = dst.GetScanLine(ty);
        for (int x = 0; x < dw; ++x) {
            const int tx = dx + x;
            const int fx = sx + int(int64_t(x) * sw / dw);
            if (tx < 0 || tx >= dst.Width() || fx < 0 || fx >= src.Width()) continue;
            out[tx] = in[fx];
        }
    }
}

// Copies a band of the source into a piece: the left part (0..leftX) and the
// right part (rightX..end) keep their size at both ends, the middle stretches.
void CopyBand(const TbsBitmap& s, int sy, int rows, int leftX, int rightX, TbsBitmap& piece, int dy)
{
    const int w = piece.Width();
    const int rightW = s.Width() - rightX;
    StretchCopy(s, 0, sy, leftX, rows, piece, 0, dy, leftX, rows);
    StretchCopy(s, rightX, sy, rightW, rows, piece, w - rightW, dy, rightW, rows);
    StretchCopy(s, leftX, sy, rightX - leftX, rows, piece, leftX, dy, w - rightW - leftX, rows);
}

std::unique_ptr<TbsBitmap> PictureWithAlpha(const TbsSkinData& sd, int index, int maskIndex)
{
    const TbsSkinPicture* picture = sd.GetActivePicture(index);
    if (!picture || picture->Empty() || !picture->Handle()) return nullptr;
    auto b = std::make_unique<TbsBitmap>();
    b->AssignBitmap(picture->Handle(), picture->HasAlpha());
    if (const TbsSkinPicture* mask = sd.GetActivePicture(maskIndex); mask && !mask->Empty() && mask->Handle()) {
        TbsBitmap m;
        m.AssignBitmap(mask->Handle(), false);
        AlphaFromMask(*b, m);
    }
    b->CheckAlphaBlend();
    return b;
}

} // namespace

// ---- TbsFormLayerWindow -------------------------------------------------------

TbsFormLayerWindow::TbsFormLayerWindow(TbsLayerWindowKind kind, bool stayOnTop) : kind_(kind)
{
    static const bool registered = [] {
        win::WNDCLASS wc;
        wc.lpfnWndProc = &TbsFormLayerWindow::WindowProc;
        wc.lpszClassName = kLayerWindowClass;
        return win::RegisterClass(wc) != 0;
    }();
    (void)registered;
    win::DWORD ex = win::WS_EX_TOOLWINDOW | win::WS_EX_TRANSPARENT | win::WS_EX_LAYERED;
    if (stayOnTop) ex |= win::WS_EX_TOPMOST;
    handle_ = win::CreateWindowEx(ex, kLayerWindowClass, "", win::WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
}

TbsFormLayerWindow::~TbsFormLayerWindow()
{
    if (handle_) win::DestroyWindow(handle_);
}

win::LRESULT TbsFormLayerWindow::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp)
{
    // A click on the shadow never takes the activation from the form.
    if (msg == win::WM_MOUSEACTIVATE) return win::MA_NOACTIVATE;
    if (msg == win::WM_NCHITTEST) return win::HTTRANSPARENT;
    return win::DefWindowProc(hwnd, msg, wp, lp);
}

void TbsFormLayerWindow::Push(const TbsBitmap& piece, uint8_t alpha)
{
    if (handle_) UpdateLayeredWindowFromBitmap(piece, alpha, handle_, pos_);
}

void TbsFormLayerWindow::Place(int x, int y, win::HWND behind, bool show, bool restack)
{
    pos_ = win::POINT{x, y};
    if (!handle_) return;
    win::UINT flags = win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER;
    if (!restack) flags |= win::SWP_NOZORDER;
    flags |= show ? win::SWP_SHOWWINDOW : win::SWP_HIDEWINDOW;
    win::SetWindowPos(handle_, behind ? behind : win::HWND_TOP, x, y, 0, 0, flags);
}

// ---- TbsFormLayerBorder -------------------------------------------------------

TbsFormLayerBorder::TbsFormLayerBorder(TbsSkinForm* skinForm) : skinForm_(skinForm) {}

TbsFormLayerBorder::~TbsFormLayerBorder() { Hide(); }

void TbsFormLayerBorder::LoadSkin(TbsSkinData* skinData, TCustomForm* form)
{
    form_ = form;
    skinData_ = skinData;
    layerFrame_ = nullptr;
    activeLayerBitmap_.reset();
    inActiveLayerBitmap_.reset();
    if (!skinData || skinData->Empty || skinData->LayerFrame.PictureIndex == -1) return;
    const TbsDataSkinLayerFrame& lf = skinData->LayerFrame;
    activeLayerBitmap_ = PictureWithAlpha(*skinData, lf.PictureIndex, lf.MaskPictureIndex);
    // A picture the skin does not hold, or whose client rectangle does not
    // fit in it, cannot be cut into pieces: no border rather than a torn one.
    const win::RECT c = lf.ClientRect;
    if (!activeLayerBitmap_ || c.left < 0 || c.top < 0 || c.right > activeLayerBitmap_->Width() ||
        c.bottom > activeLayerBitmap_->Height() || IsNullRect(c)) {
        activeLayerBitmap_.reset();
        return;
    }
    if (lf.InActivePictureIndex != -1) {
        inActiveLayerBitmap_ = PictureWithAlpha(*skinData, lf.InActivePictureIndex, lf.InActiveMaskPictureIndex);
        // Pieces are cut at the same points from both pictures.
        if (inActiveLayerBitmap_ && (inActiveLayerBitmap_->Width() != activeLayerBitmap_->Width() ||
                                     inActiveLayerBitmap_->Height() != activeLayerBitmap_->Height()))
            inActiveLayerBitmap_.reset();
    }
    activeAlpha_ = std::clamp(lf.AlphaBlendValue, 0, 255);
    inActiveAlpha_ = std::clamp(lf.InActiveAlphaBlendValue, 0, 255);
    if (IsNullRect(lf.BorderRect)) {
        leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = 0;
    } else {
        leftMargin_ = c.left - lf.BorderRect.left;
        topMargin_ = c.top - lf.BorderRect.top;
        rightMargin_ = lf.BorderRect.right - c.right;
        bottomMargin_ = lf.BorderRect.bottom - c.bottom;
    }
    layerFrame_ = &lf;
}

const TbsBitmap& TbsFormLayerBorder::Source() const
{
    return !active_ && inActiveLayerBitmap_ ? *inActiveLayerBitmap_ : *activeLayerBitmap_;
}

win::RECT TbsFormLayerBorder::LayerRect(int left, int top, int width, int height, bool captionOnly) const
{
    if (!layerFrame_) return win::RECT{};
    const TbsDataSkinLayerFrame& lf = *layerFrame_;
    const win::RECT& c = lf.ClientRect;
    const int x = left + lf.LeftOffset - c.left;
    const int y = top + lf.TopOffset - c.top;
    const int w = width + lf.WidthOffset + activeLayerBitmap_->Width() - RectWidth(c);
    const int h = (captionOnly ? lf.RollUpFormHeight : height + lf.HeightOffset) + activeLayerBitmap_->Height() -
                  RectHeight(c);
    return win::RECT{x, y, x + w, y + h};
}

win::RECT TbsFormLayerBorder::FormLayerRect() const
{
    const win::RECT f = form_->BoundsRect();
    return LayerRect(f.left, f.top, RectWidth(f), RectHeight(f), skinForm_->RolledUp());
}

void TbsFormLayerBorder::BuildPieces(int width, int height)
{
    const TbsBitmap& s = Source();
    const TbsDataSkinLayerFrame& lf = *layerFrame_;
    const win::POINT lt = lf.LeftTopPoint, rt = lf.RightTopPoint, lb = lf.LeftBottomPoint, rb = lf.RightBottomPoint;
    const win::RECT& c = lf.ClientRect;
    width = std::max(width, 1);
    height = std::max(height, 1);
    for (auto& p : pieces_) p = std::make_unique<TbsBitmap>();
    auto& top = *pieces_[size_t(TbsLayerWindowKind::Top)];
    auto& bottom = *pieces_[size_t(TbsLayerWindowKind::Bottom)];
    auto& leftP = *pieces_[size_t(TbsLayerWindowKind::Left)];
    auto& rightP = *pieces_[size_t(TbsLayerWindowKind::Right)];

    const int th = std::clamp(std::max(lt.y, rt.y), 0, std::min(height, s.Height()));
    if (th > 0) {
        top.SetSize(width, th);
        CopyBand(s, 0, th, lt.x, rt.x, top, 0);
        top.CheckAlphaBlend();
    }
    int bh = std::clamp(s.Height() - std::min(lb.y, rb.y), 0, s.Height());
    if (th + bh > height) bh = height - th;
    if (bh > 0) {
        bottom.SetSize(width, bh);
        CopyBand(s, s.Height() - bh, bh, lb.x, rb.x, bottom, 0);
        bottom.CheckAlphaBlend();
    }
    const int sh = height - th - bh;
    // The band between the top and bottom rows of the picture; a picture
    // whose bands meet has none, and then the sides stay empty.
    const int bandTop = th, bandH = s.Height() - bh - th;
    if (sh > 0 && bandH > 0) {
        const int lw = c.left, rw = s.Width() - c.right;
        if (lw > 0) leftP.SetSize(lw, sh);
        if (rw > 0) rightP.SetSize(rw, sh);
        auto side = [&](TbsBitmap& piece, int sx, int w) {
            if (w <= 0) return;
            if (lf.FullStretch) {
                StretchCopy(s, sx, bandTop, w, bandH, piece, 0, 0, w, sh);
            } else {
                for (int y = 0; y < sh; y += bandH) StretchCopy(s, sx, bandTop, w, std::min(bandH, sh - y), piece, 0, y, w, std::min(bandH, sh - y));
            }
            piece.CheckAlphaBlend();
        };
        side(leftP, 0, lw);
        side(rightP, c.right, rw);
    }
    // The layered window takes premultiplied colour.
    for (auto k : {TbsLayerWindowKind::Top, TbsLayerWindowKind::Bottom, TbsLayerWindowKind::Left, TbsLayerWindowKind::Right})
        pieces_[size_t(k)]->ClampColorToAlpha();
}

void TbsFormLayerBorder::PushPieces()
{
    const auto alpha = uint8_t(std::clamp(AlphaInUse(), 0, 255));
    for (size_t k = 0; k < 4; ++k)
        if (windows_[k] && windows_[k]->Visible) windows_[k]->Push(*pieces_[k], alpha);
}

void TbsFormLayerBorder::Place(int x, int y, bool show, bool restack)
{
    const win::HWND behind = form_ && form_->HandleAllocated() ? form_->Handle() : 0;
    const int th = pieces_[size_t(TbsLayerWindowKind::Top)]->Height();
    const int bh = pieces_[size_t(TbsLayerWindowKind::Bottom)]->Height();
    const int rw = pieces_[size_t(TbsLayerWindowKind::Right)]->Width();
    const win::POINT at[4] = {{x, y + th}, {x, y}, {x + layerWidth_ - rw, y + th}, {x, y + layerHeight_ - bh}};
    for (size_t k = 0; k < 4; ++k)
        if (windows_[k]) windows_[k]->Place(at[k].x, at[k].y, behind, show && windows_[k]->Visible, restack);
}

void TbsFormLayerBorder::Show()
{
    if (!layerFrame_ || !form_) return;
    const win::RECT r = FormLayerRect();
    ShowAt(r.left, r.top, RectWidth(r), RectHeight(r));
}

void TbsFormLayerBorder::ShowAt(int x, int y, int width, int height)
{
    if (!layerFrame_ || !form_) return;
    layerWidth_ = width;
    layerHeight_ = height;
    showing_ = true;
    BuildPieces(width, height);
    const bool onTop = form_->GetFormStyle() == TFormStyle::fsStayOnTop;
    for (auto k : {TbsLayerWindowKind::Left, TbsLayerWindowKind::Right, TbsLayerWindowKind::Top, TbsLayerWindowKind::Bottom}) {
        auto& w = windows_[size_t(k)];
        if (!w) w = std::make_unique<TbsFormLayerWindow>(k, onTop);
        w->Visible = !pieces_[size_t(k)]->Empty();
    }
    Place(x, y, true);
    PushPieces();
}

void TbsFormLayerBorder::UpdateBorder()
{
    if (!showing_) return;
    const win::RECT r = FormLayerRect();
    UpdateAt(r.left, r.top, RectWidth(r), RectHeight(r));
}

void TbsFormLayerBorder::UpdateBounds(int left, int top, int width, int height)
{
    if (!showing_) return;
    const win::RECT r = LayerRect(left, top, width, height, skinForm_->RolledUp());
    UpdateAt(r.left, r.top, RectWidth(r), RectHeight(r));
}

void TbsFormLayerBorder::UpdateAt(int x, int y, int width, int height)
{
    if (!showing_) return;
    layerWidth_ = width;
    layerHeight_ = height;
    BuildPieces(width, height);
    for (size_t k = 0; k < 4; ++k)
        if (windows_[k]) windows_[k]->Visible = !pieces_[k]->Empty();
    Place(x, y, true);
    PushPieces();
}

void TbsFormLayerBorder::MoveTo(int left, int top)
{
    if (!showing_) return;
    const win::RECT r = LayerRect(left, top, form_->GetWidth(), form_->GetHeight(), skinForm_->RolledUp());
    Place(r.left, r.top, true);
}

void TbsFormLayerBorder::FollowForm(bool restack)
{
    if (!showing_) return;
    const win::RECT r = FormLayerRect();
    Place(r.left, r.top, true, restack);
}

void TbsFormLayerBorder::RefreshLayer()
{
    if (!showing_) return;
    ApplyAlpha();
    FollowForm();
}

void TbsFormLayerBorder::ApplyAlpha()
{
    if (showing_) PushPieces();
}

void TbsFormLayerBorder::SetAlphaBlendValue(int value, bool apply)
{
    if (!layerFrame_) return;
    const double k = std::clamp(value, 0, 255) / 255.0;
    activeAlpha_ = int(std::nearbyint(std::clamp(layerFrame_->AlphaBlendValue, 0, 255) * k));
    inActiveAlpha_ = int(std::nearbyint(std::clamp(layerFrame_->InActiveAlphaBlendValue, 0, 255) * k));
    if (apply) ApplyAlpha();
}

void TbsFormLayerBorder::SetActive(bool value, bool refresh)
{
    const bool changed = active_ != value;
    active_ = value;
    if (!showing_ || !changed) {
        if (showing_ && refresh) ApplyAlpha();
        return;
    }
    if (inActiveLayerBitmap_) UpdateBorder();
    if (refresh) RefreshLayer();
}

void TbsFormLayerBorder::Hide()
{
    showing_ = false;
    for (auto& w : windows_) w.reset();
    for (auto& p : pieces_) p.reset();
}
