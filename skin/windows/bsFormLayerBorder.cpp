/*
 * Surrounds a skinned form with a border of four layered windows whose pictures are cut from one
 * skin picture. LoadSkin must run first: it checks the pictures and sets layerFrame_, without
 * which nothing is shown. Show then computes the outer rectangle, cuts the pieces, places the
 * windows and hands them their bitmaps; updates do nothing until showing_ is set. The windows turn
 * mouse messages into a hit code, and that into moving, sizing or calls to the frame objects. The
 * border keeps which object is hovered or pressed and reports hover changes to the form.
 */
#include "skin/windows/bsFormLayerBorder.h"

#include "platform/components/Application.h"
#include "platform/win/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/windows/bsSkinAnimateObject.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinStdButtonObject.h"
#include "platform/win/Screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr const char* kLayerWindowClass = "TbsFormLayerWindow";

// Copies src's rectangle (sx, sy, sw, sh) onto dst's (dx, dy, dw, dh),
// nearest pixel, colour and alpha alike. Parts outside either bitmap are skipped.
void StretchCopy(const TbsBitmap& src, int sx, int sy, int sw, int sh, TbsBitmap& dst, int dx, int dy, int dw, int dh)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || src.Empty() || dst.Empty()) return;
    for (int y = 0; y < dh; ++y) {
        const int ty = dy + y;
        // The product is taken in 64 bits so that large sizes do not overflow. Three source rows
        // over six target rows give 0, 0, 1, 1, 2, 2.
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
    // With a source 100 wide, leftX 20 and rightX 70, a piece 300 wide gets the right 30 columns
    // at 270 and the middle 50 stretched over 250. In a piece narrower than both ends together the
    // middle width is negative and StretchCopy skips it, while the right end covers part of the
    // left.
    const int rightW = s.Width() - rightX;
    StretchCopy(s, 0, sy, leftX, rows, piece, 0, dy, leftX, rows);
    StretchCopy(s, rightX, sy, rightW, rows, piece, w - rightW, dy, rightW, rows);
    StretchCopy(s, leftX, sy, rightX - leftX, rows, piece, leftX, dy, w - rightW - leftX, rows);
}

// A usable mask is applied to the copy through AlphaFromMask; a missing or empty one is no error.
// A picture that cannot be had gives nullptr, which LoadSkin takes as no border, or for the
// inactive picture as a reason to use the active one.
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

// The alpha copy of a skin's layer picture, one for every form bound to the
// same load of the skin: it is as large as the picture, and forms of one skin
// (the hall, the login window, every dialogue) read it alike. A copy lives as
// long as a form holds it; a reload or an edit of the skin (a new
// generation) makes a new one.
std::shared_ptr<const TbsBitmap> SharedPictureWithAlpha(const TbsSkinData& sd, int index, int maskIndex)
{
    struct Kept {
        std::weak_ptr<bool> skin; // the model's life: an address may be reused
        uint32_t generation;
        int index, maskIndex;
        std::weak_ptr<const TbsBitmap> copy;
    };
    static std::vector<Kept> kept;
    std::erase_if(kept, [](const Kept& k) { return k.copy.expired() || k.skin.expired(); });
    const std::weak_ptr<bool> life = sd.LifeToken();
    // Weak pointers have no equality test; when neither orders before the other, both belong to
    // the same skin model.
    for (const Kept& k : kept)
        if (!k.skin.owner_before(life) && !life.owner_before(k.skin) && k.generation == sd.Generation() &&
            k.index == index && k.maskIndex == maskIndex)
            return k.copy.lock();
    std::shared_ptr<const TbsBitmap> copy = PictureWithAlpha(sd, index, maskIndex);
    if (copy) kept.push_back({life, sd.Generation(), index, maskIndex, copy});
    return copy;
}

} // namespace

// ---- TbsFormLayerWindow -------------------------------------------------------

TbsFormLayerWindow::TbsFormLayerWindow(TbsFormLayerBorder* border, TbsLayerWindowKind kind, bool stayOnTop,
                                       bool clickThrough)
    : border_(border), kind_(kind)
{
    // The static runs its initialiser once, so the window class is registered with the first layer
    // window and shared by the rest. CS_DBLCLKS is needed, or Windows sends no WM_LBUTTONDBLCLK
    // and DblClick is not reached.
    static const bool registered = [] {
        win::WNDCLASS wc;
        wc.style = win::CS_DBLCLKS;
        wc.lpfnWndProc = &TbsFormLayerWindow::WindowProc;
        wc.lpszClassName = kLayerWindowClass;
        return win::RegisterClass(wc) != 0;
    }();
    (void)registered;
    win::DWORD ex = win::WS_EX_TOOLWINDOW | win::WS_EX_LAYERED;
    if (clickThrough) ex |= win::WS_EX_TRANSPARENT;
    if (stayOnTop) ex |= win::WS_EX_TOPMOST;
    // Born hidden and one pixel large: Place shows it but passes SWP_NOSIZE, so the size has to
    // come with the bitmap in Push.
    handle_ = win::CreateWindowEx(ex, kLayerWindowClass, "", win::WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    // Messages sent during creation arrive before this pointer is set, which is why WindowProc
    // must cope with a null self.
    if (handle_) win::SetWindowLongPtr(handle_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
}

TbsFormLayerWindow::~TbsFormLayerWindow()
{
    if (!handle_) return;
    // Cleared first, because releasing the capture and destroying the window send messages that
    // must not reach an object being destroyed.
    win::SetWindowLongPtr(handle_, win::GWLP_USERDATA, 0);
    if (win::GetCapture() == handle_) win::ReleaseCapture();
    win::DestroyWindow(handle_);
}

win::LRESULT TbsFormLayerWindow::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp)
{
    auto* self = reinterpret_cast<TbsFormLayerWindow*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
    // A click on the layer never takes the activation from the form.
    if (msg == win::WM_MOUSEACTIVATE) return self ? self->MouseActivate() : win::MA_NOACTIVATE;
    if (!self) return msg == win::WM_NCHITTEST ? win::HTTRANSPARENT : win::DefWindowProc(hwnd, msg, wp, lp);
    // The halves are signed: while the mouse is captured it can be left of or above the window,
    // and 0xFFFB has to be read as -5.
    const int x = int(int16_t(lp & 0xFFFF)), y = int(int16_t((lp >> 16) & 0xFFFF));
    switch (msg) {
    case win::WM_NCHITTEST: {
        const win::LONG ex = win::GetWindowLong(hwnd, win::GWL_EXSTYLE);
        return (ex & win::WS_EX_TRANSPARENT) ? win::HTTRANSPARENT : win::HTCLIENT;
    }
    case win::WM_SETCURSOR: {
        // Indexed by hitCode_, so the order has to follow the values of TbsLayerHit; a larger code
        // is cut to the last entry, an arrow.
        static constexpr win::HCURSOR shapes[] = {win::IDC_ARROW,    win::IDC_SIZEWE,   win::IDC_SIZENS,
                                                  win::IDC_SIZEWE,   win::IDC_SIZENS,   win::IDC_SIZENWSE,
                                                  win::IDC_SIZENESW, win::IDC_SIZENESW, win::IDC_SIZENWSE,
                                                  win::IDC_ARROW,    win::IDC_ARROW};
        win::SetCursor(win::LoadCursor(0, shapes[std::min<size_t>(self->hitCode_, std::size(shapes) - 1)]));
        return win::TRUE;
    }
    case win::WM_MOUSEMOVE: self->MouseMove(x, y); return 0;
    case win::WM_LBUTTONDOWN: self->MouseDown(TMouseButton::mbLeft, x, y); return 0;
    case win::WM_RBUTTONDOWN: self->MouseDown(TMouseButton::mbRight, x, y); return 0;
    case win::WM_LBUTTONUP: self->MouseUp(TMouseButton::mbLeft, x, y); return 0;
    case win::WM_RBUTTONUP: self->MouseUp(TMouseButton::mbRight, x, y); return 0;
    case win::WM_LBUTTONDBLCLK: self->DblClick(x, y); return 0;
    case win::WM_MOUSELEAVE:
        self->tracking_ = false;
        // The hover ends when the mouse leaves the layer (a drag keeps the capture).
        if (self->FullBorder() && !self->dragging_) self->border_->TestActive(-1, -1);
        return 0;
    case win::WM_CANCELMODE:
    case win::WM_CAPTURECHANGED:
        self->dragging_ = false;
        break;
    default: break;
    }
    return win::DefWindowProc(hwnd, msg, wp, lp);
}

bool TbsFormLayerWindow::FullBorder() const { return border_->FullBorder(); }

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
    // SetWindowPos puts a window right behind the one named, so passing the form's handle lays the
    // layer directly below the form. SWP_NOACTIVATE leaves the activation where it is, and without
    // restack the present stacking order stays.
    win::SetWindowPos(handle_, behind ? behind : win::HWND_TOP, x, y, 0, 0, flags);
}

bool TbsFormLayerWindow::CanSizeFromLayer() const
{
    TbsSkinForm* sf = border_->SkinForm();
    return sf->CanResizeForm() && !sf->RolledUp() && sf->GetWindowState() == TWindowState::wsNormal;
}

// Works in two coordinate systems: x and y are relative to the window and find frame objects,
// while the sizing zones are compared with the cursor's screen position. On the top window of a
// full border it also updates the hover through TestActive. A hovered object wins over the sizing
// zones and is answered before the size check, so a form of fixed size can still be moved by its
// caption.
TbsLayerHit TbsFormLayerWindow::HitTest(int x, int y)
{
    const TbsDataSkinLayerFrame* lf = border_->LayerFrame();
    TCustomForm* form = border_->Form();
    if (!lf || !form) return lhNone;
    win::POINT p{};
    win::GetCursorPos(&p);
    const win::RECT f{form->GetLeft(), form->GetTop(), form->GetLeft() + form->GetWidth(),
                      form->GetTop() + form->GetHeight()};
    const win::RECT m = border_->Margins();
    const int lm = m.left, tm = m.top, rm = m.right, bm = m.bottom, hs = lf->HitTestSize;
    win::RECT k = lf->CaptionRect;
    // The caption rectangle is given for the picture and widens with the form: right 380, a client
    // width of 300 in the picture and a form 500 wide give 580. Its top is set HitTestSize below
    // the border's edge. The corner and side zones of the top window leave this rectangle out.
    k.right += RectWidth(f) - RectWidth(lf->ClientRect);
    k.top = lf->BorderRect.top + hs;
    win::OffsetRect(&k, pos_.x, pos_.y);
    if (kind_ == TbsLayerWindowKind::Top && FullBorder()) border_->TestActive(x, y);
    if (border_->ActiveObject() != -1)
        return dynamic_cast<TbsSkinCaptionObject*>(border_->Object(border_->ActiveObject())) ? lhCaption : lhObject;
    if (!CanSizeFromLayer()) return lhNone;
    const auto z = border_->HitZones(); // LT, RT, LB, RB
    const int winBottom = pos_.y + (border_->Piece(kind_) ? border_->Piece(kind_)->Height() : 0);
    auto in = [&](const win::RECT& r) { return bool(win::PtInRect(&r, p)); };
    switch (kind_) {
    case TbsLayerWindowKind::Left: return p.x >= f.left - lm ? lhLeft : lhNone;
    case TbsLayerWindowKind::Right: return p.x <= f.right + rm ? lhRight : lhNone;
    case TbsLayerWindowKind::Top: {
        // Zones hang on the outer border edge, not on the form: with the form at (200, 100),
        // margins 8 and 30 and a zone of 20 by 20, the left corner covers (192, 70) to (212, 90).
        // The strip between the corners sizes the top, and what is left below them sizes the
        // sides.
        const win::RECT a{f.left - lm, f.top - tm, f.left - lm + z[0].cx, f.top - tm + z[0].cy};
        const win::RECT b{f.right + rm - z[1].cx, f.top - tm, f.right + rm, f.top - tm + z[1].cy};
        const win::RECT c{a.right, a.top, b.left, a.top + hs};
        const win::RECT d{a.left, a.bottom, a.left + hs, winBottom};
        const win::RECT e{b.left, b.bottom, b.right, winBottom};
        if (in(a) && !in(k)) return lhTopLeft;
        if (in(c)) return lhTop;
        if (in(b) && !in(k)) return lhTopRight;
        if (in(d) && !in(k)) return lhLeft;
        if (in(e) && !in(k)) return lhRight;
        return lhNone;
    }
    case TbsLayerWindowKind::Bottom: {
        const win::RECT a{f.left - lm, f.bottom + bm - z[2].cy, f.left - lm + z[2].cx, f.bottom + bm};
        const win::RECT b{f.right + rm - z[3].cx, f.bottom + bm - z[3].cy, f.right + rm, f.bottom + bm};
        const win::RECT c{a.right, a.top, b.left, f.bottom + bm};
        const win::RECT d{a.left, pos_.y, f.left, a.top};
        const win::RECT e{f.right, pos_.y, f.right + rm, b.top};
        if (in(a)) return lhBottomLeft;
        if (in(c)) return lhBottom;
        if (in(b)) return lhBottomRight;
        if (in(d)) return lhLeft;
        if (in(e)) return lhRight;
        return lhNone;
    }
    }
    return lhNone;
}

void TbsFormLayerWindow::MouseMove(int x, int y)
{
    const TbsDataSkinLayerFrame* lf = border_->LayerFrame();
    if (!lf || !lf->HitTestEnable) return;
    if (!tracking_) {
        win::TRACKMOUSEEVENT t;
        t.dwFlags = win::TME_LEAVE;
        t.hwndTrack = handle_;
        tracking_ = win::TrackMouseEvent(&t) != 0;
    }
    win::POINT now{};
    win::GetCursorPos(&now);
    // Measured on the screen, because the window moves along with the form and its own coordinates
    // would shift under the mouse.
    const int dx = now.x - oldCursor_.x, dy = now.y - oldCursor_.y;
    if (!dragging_) {
        // Has to be cleared before HitTest, since TestActive starts no hover while it is set.
        border_->SkinForm()->SizingFromLayer = false;
        hitCode_ = HitTest(x, y);
        if (FullBorder())
            if (TbsActiveSkinObject* o = border_->Object(border_->ActiveObject())) o->MouseMove(x, y);
    } else {
        border_->SkinForm()->SizingFromLayer = true;
        // Stored before the step, so a mouse move handled while the form is being resized would
        // not count the same distance twice. It also advances when DragStep refuses the step.
        oldCursor_ = now;
        DragStep(dx, dy);
    }
    oldCursor_ = now;
}

// Applies one mouse step according to hitCode_, which MouseMove leaves alone during a drag. An
// early return means that the step is refused and the form keeps its bounds.
void TbsFormLayerWindow::DragStep(int dx, int dy)
{
    TbsSkinForm* sf = border_->SkinForm();
    TCustomForm* form = border_->Form();
    const int w = form->GetWidth(), h = form->GetHeight(), l = form->GetLeft(), t = form->GetTop();
    // std::clamp needs a lower bound not above the upper one, so a maximum below the minimum, 0
    // for instance, gives way to the minimum.
    auto cw = [&](int v) { return std::clamp(v, sf->GetMinWidth(), std::max(sf->GetMinWidth(), sf->GetMaxWidth())); };
    auto ch = [&](int v) { return std::clamp(v, sf->GetMinHeight(), std::max(sf->GetMinHeight(), sf->GetMaxHeight())); };
    int nl = l, nt = t, nw = w, nh = h;
    switch (hitCode_) {
    case lhLeft:
        // Position and width must change together. At left 100 and width 300 with a minimum of
        // 280, dx 30 asks for 270 and gets 280; moving left to 130 would push the right edge from
        // 400 to 410, so the step is dropped.
        nw = cw(w - dx);
        if (nw != w - dx || dx == 0) return; // the right edge stays: no creeping
        nl = l + dx;
        break;
    case lhRight:
        nw = cw(w + dx);
        if (dx == 0 || nw == w) return;
        break;
    case lhTop:
        nh = ch(h - dy);
        if (nh != h - dy || dy == 0) return;
        nt = t + dy;
        break;
    case lhBottom:
        nh = ch(h + dy);
        if (dy == 0 || nh == h) return;
        break;
    case lhTopLeft:
        nw = cw(w - dx);
        nh = ch(h - dy);
        if (nw != w - dx || nh != h - dy || (dx == 0 && dy == 0)) return;
        nl = l + dx;
        nt = t + dy;
        break;
    case lhTopRight:
        nw = cw(w + dx);
        nh = ch(h - dy);
        if (nh != h - dy || (nw == w && nh == h) || (dx == 0 && dy == 0)) return;
        nt = t + dy;
        break;
    case lhBottomLeft:
        nw = cw(w - dx);
        nh = ch(h + dy);
        if (nw != w - dx || (nw == w && nh == h) || (dx == 0 && dy == 0)) return;
        nl = l + dx;
        break;
    case lhBottomRight:
        nw = cw(w + dx);
        nh = ch(h + dy);
        if ((nw == w && nh == h) || (dx == 0 && dy == 0)) return;
        break;
    case lhCaption: {
        if (dx == 0 && dy == 0) return;
        nl = l + dx;
        nt = t + dy;
        if (sf->Magnetic) {
            // Docking may change the wanted place. From 100, dx 5 wants 105: docked to 110 the
            // form jumps ahead with the drag, but docked back to 100 it is held where it was. It
            // is enough that one axis was docked ahead.
            const int l0 = nl, t0 = nt;
            sf->MagneticDock(nl, nt, w, sf->RolledUp() ? border_->LayerFrame()->RollUpFormHeight : h);
            // Snapping holds the form until the drag pulls it beyond the snap distance.
            if ((nl != l0 || nt != t0) &&
                !((dx > 0 && nl > l0) || (dx < 0 && nl < l0) || (dy > 0 && nt > t0) || (dy < 0 && nt < t0))) {
                nl = l;
                nt = t;
            }
        }
        if (nl == l && nt == t) return;
        break;
    }
    default: return;
    }
    // FollowForm only moves the windows; pieces for a new size are cut in UpdateBorder or
    // UpdateBounds.
    form->SetBounds(nl, nt, nw, nh);
    border_->FollowForm();
}

void TbsFormLayerWindow::MouseDown(TMouseButton button, int x, int y)
{
    const TbsDataSkinLayerFrame* lf = border_->LayerFrame();
    TbsSkinForm* sf = border_->SkinForm();
    if (!lf) return;
    if (sf->SkinMenuIsOpen()) sf->SkinMenuClose();
    if (TWinControl* ac = border_->Form()->ActiveControl(); ac && ac->HandleAllocated())
        win::SendMessage(ac->Handle(), 0xB004 /* CM_CANCELMODE */, 0, 0);
    const TbsLayerHit code = HitTest(x, y);
    hitCode_ = code;
    if (!lf->HitTestEnable || (!CanSizeFromLayer() && code != lhCaption && code != lhObject)) return;
    dragging_ = code != lhObject && code != lhNone && sf->GetWindowState() != TWindowState::wsMaximized &&
                button == TMouseButton::mbLeft;
    win::GetCursorPos(&oldCursor_);
    if (FullBorder() && border_->ActiveObject() != -1) {
        TbsActiveSkinObject* o = border_->Object(border_->ActiveObject());
        o->MouseDown(x, y, button);
        // A pressed quick button in the caption is no drag.
        if (auto* c = dynamic_cast<TbsSkinCaptionObject*>(o); c && c->ActiveQuickButton != -1) dragging_ = false;
        // While this is set TestActive lights no other object, and MouseUp knows whom to tell.
        border_->SetCaptureObject(border_->ActiveObject());
    }
    if (handle_) win::SetCapture(handle_);
}

void TbsFormLayerWindow::MouseUp(TMouseButton button, int x, int y)
{
    TbsSkinForm* sf = border_->SkinForm();
    sf->SizingFromLayer = false;
    dragging_ = false;
    if (handle_ && win::GetCapture() == handle_) win::ReleaseCapture();
    const TbsDataSkinLayerFrame* lf = border_->LayerFrame();
    if (!lf) return;
    // The pressed object hears the release even when the mouse left it.
    const int captured = border_->CaptureObject();
    // The hovered object is left out here because the last lines tell it; otherwise it could hear
    // the same release twice.
    if (FullBorder() && captured != -1 && captured != border_->ActiveObject())
        if (TbsActiveSkinObject* o = border_->Object(captured)) o->MouseUp(x, y, button);
    border_->SetCaptureObject(-1);
    if (!lf->HitTestEnable || (!CanSizeFromLayer() && hitCode_ != lhCaption && hitCode_ != lhObject)) return;
    if (FullBorder())
        if (TbsActiveSkinObject* o = border_->Object(border_->ActiveObject())) o->MouseUp(x, y, button);
}

void TbsFormLayerWindow::DblClick(int x, int y)
{
    if (!FullBorder()) return;
    TbsSkinForm* sf = border_->SkinForm();
    TbsLayerHit code = HitTest(x, y);
    TbsActiveSkinObject* o = border_->Object(border_->ActiveObject());
    if (auto* c = dynamic_cast<TbsSkinCaptionObject*>(o); code == lhCaption && c && c->ActiveQuickButton != -1)
        code = lhObject;
    win::GetCursorPos(&oldCursor_);
    if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o); code == lhObject && b && b->Command == cmSysMenu) {
        border_->SetCaptureObject(-1);
        // Closing may destroy the form and this window with it, so the capture is reset before and
        // nothing is touched after.
        sf->Form()->Close();
        return;
    }
    if (code == lhCaption) {
        // A minimised form is restored, a normal one maximised and a maximised one restored, as
        // far as sizing, the border icons and the rolled-up state allow. What fits none of these,
        // such as a form of fixed size, is rolled up or down instead.
        const TWindowState ws = sf->GetWindowState();
        if (sf->CanResizeForm() && ws == TWindowState::wsMinimized) {
            sf->SetWindowState(TWindowState::wsNormal);
        } else if (sf->CanResizeForm() && ws != TWindowState::wsMaximized && !sf->RolledUp() &&
                   (sf->GetBorderIcons() & biMaximize)) {
            sf->SetWindowState(TWindowState::wsMaximized);
            dragging_ = false;
        } else if (sf->CanResizeForm() && ws == TWindowState::wsMaximized && !sf->RolledUpMaximized()) {
            sf->SetWindowState(TWindowState::wsNormal);
            dragging_ = false;
        } else {
            sf->SetRollUpState(!sf->RolledUp());
        }
    }
    border_->SetCaptureObject(-1);
}

// Brings the form to the front itself and still answers MA_NOACTIVATE, so that the form, not the
// layer, becomes active. The hit test comes after that, because TestActive starts no hover on an
// inactive form.
win::LRESULT TbsFormLayerWindow::MouseActivate()
{
    const TbsDataSkinLayerFrame* lf = border_->LayerFrame();
    if (lf && lf->HitTestEnable) {
        TCustomForm* form = border_->Form();
        if (form && !border_->SkinForm()->FormActive()) {
            form->Show();
            if (form->HandleAllocated()) win::SetForegroundWindow(form->Handle());
        }
        win::POINT p{};
        win::GetCursorPos(&p);
        if (handle_) win::ScreenToClient(handle_, &p);
        hitCode_ = HitTest(p.x, p.y);
    }
    return win::MA_NOACTIVATE;
}

// ---- TbsFormLayerBorder -------------------------------------------------------

TbsFormLayerBorder::TbsFormLayerBorder(TbsSkinForm* skinForm) : skinForm_(skinForm) {}

TbsFormLayerBorder::~TbsFormLayerBorder() { Hide(); }

// A set layerFrame_ marks the border as usable, so it is cleared at the start and set only when
// the active picture has passed its checks. It points into skinData, which therefore has to live
// as long as the border uses it.
void TbsFormLayerBorder::LoadSkin(TbsSkinData* skinData, TCustomForm* form)
{
    form_ = form;
    skinData_ = skinData;
    layerFrame_ = nullptr;
    activeLayerBitmap_.reset();
    inActiveLayerBitmap_.reset();
    if (!skinData || skinData->Empty || skinData->LayerFrame.PictureIndex == -1) return;
    const TbsDataSkinLayerFrame& lf = skinData->LayerFrame;
    activeLayerBitmap_ = SharedPictureWithAlpha(*skinData, lf.PictureIndex, lf.MaskPictureIndex);
    // A picture the skin does not hold, or whose client rectangle does not
    // fit in it, cannot be cut into pieces: no border rather than a torn one.
    const win::RECT c = lf.ClientRect;
    if (!activeLayerBitmap_ || c.left < 0 || c.top < 0 || c.right > activeLayerBitmap_->Width() ||
        c.bottom > activeLayerBitmap_->Height() || IsNullRect(c)) {
        activeLayerBitmap_.reset();
        return;
    }
    if (lf.InActivePictureIndex != -1) {
        inActiveLayerBitmap_ = SharedPictureWithAlpha(*skinData, lf.InActivePictureIndex, lf.InActiveMaskPictureIndex);
        // Pieces are cut at the same points from both pictures.
        if (inActiveLayerBitmap_ && (inActiveLayerBitmap_->Width() != activeLayerBitmap_->Width() ||
                                     inActiveLayerBitmap_->Height() != activeLayerBitmap_->Height()))
            inActiveLayerBitmap_.reset();
    }
    activeAlpha_ = std::clamp(lf.AlphaBlendValue, 0, 255);
    inActiveAlpha_ = std::clamp(lf.InActiveAlphaBlendValue, 0, 255);
    const win::RECT& b = lf.BorderRect;
    if (IsNullRect(b)) {
        leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = 0;
    } else {
        // The margins tell how far the border reaches beyond the client: ClientRect.left 20 and
        // BorderRect.left 12 give 8, and the picture's outer 12 columns are shown but do not size.
        leftMargin_ = c.left - b.left;
        topMargin_ = c.top - b.top;
        rightMargin_ = b.right - c.right;
        bottomMargin_ = b.bottom - c.bottom;
        hitZones_ = {win::SIZE{lf.HitTestLeftTopPoint.x - b.left, lf.HitTestLeftTopPoint.y - b.top},
                     win::SIZE{b.right - lf.HitTestRightTopPoint.x, lf.HitTestRightTopPoint.y - b.top},
                     win::SIZE{lf.HitTestLeftBottomPoint.x - b.left, b.bottom - lf.HitTestLeftBottomPoint.y},
                     win::SIZE{b.right - lf.HitTestRightBottomPoint.x, b.bottom - lf.HitTestRightBottomPoint.y}};
    }
    layerFrame_ = &lf;
    if (lf.FullBorder) {
        for (auto& o : skinForm_->ObjectList()) o->PrepareLayerImages();
        skinForm_->RefreshIconAlpha();
        activeObject_ = oldActiveObject_ = captureObject_ = -1;
    }
}

const TbsBitmap& TbsFormLayerBorder::Source() const
{
    return !active_ && inActiveLayerBitmap_ ? *inActiveLayerBitmap_ : *activeLayerBitmap_;
}

// Lays the picture around the form so that its client rectangle falls on the form. A 400 by 300
// picture with client (20, 40) to (380, 280), zero offsets and a form at (100, 100) of 500 by 400
// give the corner (80, 60) and the size 540 by 460. captionOnly puts RollUpFormHeight in place of
// the height and its offset.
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

// Cuts the picture into a top and a bottom band over the full width and two sides in between, for
// an outer size of width by height. Pieces that get no size stay empty, and the callers hide their
// windows.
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
        if (lf.FullBorder) {
            // Runs after SetSize because the width of the top piece decides how far the buttons
            // move. The objects are drawn before the colours are clamped to the alpha at the end,
            // so their pixels go through that step too.
            ArrangeObjects();
            for (auto& o : skinForm_->ObjectList())
                if (o->Visible) o->DrawOnLayer(top);
        }
    }
    int bh = std::clamp(s.Height() - std::min(lb.y, rb.y), 0, s.Height());
    // The top band keeps its rows and the bottom one gives way: height 100, th 70 and bh 50 leave
    // the last 30 rows of the picture.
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
    // A band height above 0 also keeps the tiling loop below moving, as it advances by bandH.
    if (sh > 0 && bandH > 0) {
        const int lw = c.left, rw = s.Width() - c.right;
        if (lw > 0) leftP.SetSize(lw, sh);
        if (rw > 0) rightP.SetSize(rw, sh);
        auto side = [&](TbsBitmap& piece, int sx, int w) {
            if (w <= 0) return;
            if (lf.FullStretch) {
                StretchCopy(s, sx, bandTop, w, bandH, piece, 0, 0, w, sh);
            } else {
                // Tiles from the top and cuts the last tile: sh 250 over a band of 100 gives tiles
                // at 0, 100 and 200, the last one 50 rows high.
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
    // Indexed by the window kind, so the order is left, top, right, bottom. The sizes are read
    // from pieces_, so BuildPieces must have run before.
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
        // A window is made at the first show and kept until Hide, so its stay-on-top and
        // click-through styles are those of that moment. Without a border rectangle it lets clicks
        // through.
        if (!w) w = std::make_unique<TbsFormLayerWindow>(this, k, onTop, IsNullRect(layerFrame_->BorderRect));
        w->Visible = !pieces_[size_t(k)]->Empty();
    }
    // Place comes first because Push hands over the position that Place stores.
    Place(x, y, true);
    PushPieces();
}

void TbsFormLayerBorder::ShowFaded()
{
    if (!layerFrame_ || !form_) return;
    const int target = activeAlpha_;
    activeAlpha_ = 0;
    // The fade always covers the form at its full height.
    const win::RECT f = form_->BoundsRect();
    const win::RECT r = LayerRect(f.left, f.top, RectWidth(f), RectHeight(f), false);
    ShowAt(r.left, r.top, RectWidth(r), RectHeight(r));
    // The pending messages may close and free the form, and this border with it.
    const std::weak_ptr<bool> alive = alive_;
    Application->ProcessMessages();
    if (alive.expired()) return;
    // A target of 255 gives steps of 17 and fifteen of them. A target of 10 divides to 0, which
    // would not get anywhere, so the step is at least 1.
    const int step = std::max(1, target / 15);
    win::DWORD last = win::GetTickCount();
    bool first = true;
    // A border hidden meanwhile (a message handled above) fades no further,
    // but keeps its alpha for the next time it shows.
    while (showing_) {
        // The first step is taken at once, the others when more than 5 ms have passed; the
        // unsigned difference stays right when the tick count wraps.
        if (first || win::GetTickCount() - last > 5) {
            first = false;
            last = win::GetTickCount();
            activeAlpha_ = std::min(activeAlpha_ + step, target);
            ApplyAlpha();
            if (activeAlpha_ >= target) break;
        }
        win::Sleep(1);
    }
    activeAlpha_ = target;
}

void TbsFormLayerBorder::UpdateBorder()
{
    if (!showing_) return;
    const win::RECT r = FormLayerRect();
    UpdateAt(r.left, r.top, RectWidth(r), RectHeight(r));
}

// Takes the bounds from the caller, not from the form, so the border can be cut for a size the
// form has not taken yet.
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

// Moves the windows without cutting new pieces, so the size must be unchanged since the last
// build.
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

// Scales the skin's own values and not the current ones, so repeated calls do not add up: 128 on a
// skin value of 200 gives 100.4, rounded to 100.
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
    // Recorded even while hidden, so the next Show picks the right picture.
    active_ = value;
    if (!showing_ || !changed) {
        if (showing_ && refresh) ApplyAlpha();
        return;
    }
    if (!value) {
        if (auto* c = dynamic_cast<TbsSkinCaptionObject*>(Object(activeObject_)); c && c->ActiveQuickButton != -1) {
            const size_t q = size_t(c->ActiveQuickButton);
            if (q < skinForm_->QuickButtons.size()) skinForm_->QuickButtons[q].Active = skinForm_->QuickButtons[q].Down = false;
            c->ActiveQuickButton = -1;
        }
        ResetButtons();
        captureObject_ = -1;
        // Lets the hovered object go through the normal hover change, so the form hears of it;
        // activeObject_ is set to -1 afterwards whatever was found.
        TestActive(-1, -1);
        activeObject_ = -1;
    }
    // The caption and its buttons change with the activation too.
    if (FullBorder() || inActiveLayerBitmap_) UpdateBorder();
    if (refresh) RefreshLayer();
}

// Gives nullptr for -1 and for an index past the end, so callers can pass the hover and capture
// indices without a range check of their own.
TbsActiveSkinObject* TbsFormLayerBorder::Object(int index) const
{
    auto& list = skinForm_->ObjectList();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

// Writes the fields directly, without MouseLeave, so no object events are raised for it.
void TbsFormLayerBorder::ResetButtons()
{
    for (auto& o : skinForm_->ObjectList())
        if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get())) b->Down = b->MouseIn = false;
}

// Finds the object under a point given in the coordinates of the top piece and reports a change of
// hover to the form. The point (-1, -1) stands for no mouse and is used to end a hover.
void TbsFormLayerBorder::TestActive(int x, int y)
{
    auto& list = skinForm_->ObjectList();
    if (list.empty() || !form_ || !skinForm_->FormActive() || skinForm_->InSizeMove() || skinForm_->SizingFromLayer ||
        skinForm_->IsMaximizedMDIChild() || form_->GetBorderStyle() == TFormBorderStyle::bsNone ||
        (layerFrame_ && !layerFrame_->FullBorder)) {
        // Ending a hover always works, whatever else runs.
        if (x != -1 || y != -1 || activeObject_ == -1) return;
    }
    oldActiveObject_ = activeObject_;
    activeObject_ = -1;
    const win::POINT p{x, y};
    for (size_t i = 0; i < list.size(); ++i) {
        TbsActiveSkinObject* o = list[i].get();
        // The first match in list order wins, so where objects overlap the earlier one gets the
        // mouse.
        if (o->Enabled && o->Visible && win::PtInRect(&o->ObjectRect, p) &&
            o->HitTestMask(x - o->ObjectRect.left, y - o->ObjectRect.top)) {
            activeObject_ = int(i);
            break;
        }
    }
    // While an object is pressed no other one lights up.
    if (captureObject_ != -1 && captureObject_ != activeObject_ && activeObject_ != -1) activeObject_ = -1;
    if (activeObject_ == oldActiveObject_) return;
    skinForm_->ObjectHoverChanged(Object(oldActiveObject_), Object(activeObject_));
}

void TbsFormLayerBorder::ArrangeObjects()
{
    if (!layerFrame_ || !activeLayerBitmap_) return;
    const TbsDataSkinLayerFrame& lf = *layerFrame_;
    const TbsBitmap* top = pieces_[size_t(TbsLayerWindowKind::Top)].get();
    // How much wider the top piece is than the picture; what hangs on the right edge moves by this
    // amount, which is negative for a narrow form.
    const int dW = (top ? top->Width() : activeLayerBitmap_->Width()) - activeLayerBitmap_->Width();
    auto& list = skinForm_->ObjectList();
    const int gap = skinForm_->ButtonsOffset;
    win::RECT c = lf.CaptionRect;
    c.right += dW;
    int px, py;
    if (IsNullRect(lf.ButtonsRect)) {
        px = c.right;
        py = lf.ButtonsTopOffset != 0 ? lf.ButtonsTopOffset : c.top;
    } else {
        px = lf.ButtonsRect.right + dW;
        py = lf.ButtonsRect.top;
    }
    auto firstWith = [&](TbsStdCommand command) -> TbsActiveSkinObject* {
        for (auto& o : list) {
            if (!o->Visible || !o->SkinRectInAPicture) continue;
            if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get()); b && b->Command == command) return b;
            if (auto* a = dynamic_cast<TbsSkinAnimateObject*>(o.get()); a && a->Command == command) return a;
        }
        return nullptr;
    };
    // Placed from right to left in this order. With px 380, a gap of 2 and a close button 20 wide,
    // the button covers 360 to 380 and the next one ends at 358. A missing command leaves no hole.
    for (TbsStdCommand command : {cmClose, cmMaximize, cmMinimize, cmRollUp, cmMinimizeToTray}) {
        // An animated button keeps its place and takes no room.
        auto* b = dynamic_cast<TbsSkinStdButtonObject*>(firstWith(command));
        if (!b) continue;
        const int w = RectWidth(b->SkinRect), h = RectHeight(b->SkinRect);
        b->ObjectRect = win::RECT{px - w, py, px, py + h};
        px -= w + gap;
    }
    TbsActiveSkinObject* caption = nullptr;
    for (auto& o : list)
        if (dynamic_cast<TbsSkinCaptionObject*>(o.get())) {
            caption = o.get();
            break;
        }
    // After a placed button px already lies one gap to its left, and another gap is taken off
    // here.
    if (caption) caption->ObjectRect = win::RECT{c.left, c.top, px - gap, c.bottom};
    auto* sys = dynamic_cast<TbsSkinStdButtonObject*>(firstWith(cmSysMenu));
    if (!sys) return;
    win::SIZE sz{RectWidth(sys->SkinRect), RectHeight(sys->SkinRect)};
    if (skinForm_->GetShowIcon()) sz = skinForm_->GetSmallIconSize();
    const win::RECT& sr = lf.SysMenuButtonRect;
    if (IsNullRect(sr)) {
        px = c.left;
        // Centred on the caption unless the skin sets an offset and no icon is shown: top 4,
        // height 24 and an icon 16 high give 4 + 12 - 8 = 8.
        int t = lf.SysButtonTopOffset != 0 && !skinForm_->GetShowIcon() ? lf.SysButtonTopOffset
                                                                         : c.top + RectHeight(c) / 2 - sz.cy / 2;
        sys->ObjectRect = win::RECT{px, t, px + sz.cx, t + sz.cy};
        px += sz.cx + gap;
        if (caption) caption->ObjectRect.left = px;
    } else {
        // Here the button has a rectangle of its own, so the caption's left edge stays.
        const int t = sr.top + RectHeight(sr) / 2 - sz.cy / 2;
        sys->ObjectRect = win::RECT{sr.left, t, sr.left + sz.cx, t + sz.cy};
    }
}

// The update methods test showing_ to stay away from windows_ and pieces_, which are empty from
// here on. The next Show makes new windows, while the pictures from LoadSkin stay loaded.
void TbsFormLayerBorder::Hide()
{
    showing_ = false;
    activeObject_ = oldActiveObject_ = captureObject_ = -1;
    for (auto& w : windows_) w.reset();
    for (auto& p : pieces_) p.reset();
}
