/*
 * Draws controls whose frame is cut from a skin picture and resized to the control, and supplies
 * transparent controls with what their parent shows behind them. GetSkinData resolves the element
 * by name and fills the frame members; CalcSize then fits them to the control's size, so painting,
 * sizing and region building run in that order. Paint goes either through one off-screen image or
 * through PaintInParts, which draws borders and client area separately. The parent pictures are
 * kept in a list shared by the controls, keyed by window and checked against that window's
 * invalidation count.
 */
#include "skin/controls/bsSkinCustomControl.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A parent's whole client picture (background and painting with its
// windowless children). It is made again once the parent has been
// invalidated, and its version moves on only when the pixels came out
// different: the transparent children of one parent share it through a
// paint of the parent, and keep their own pictures while it stays the same.
struct ParentPicture {
    win::HWND parent = 0;
    // The window's invalidation count read before the picture was made; a different count now
    // means the picture has to be checked again.
    uint32_t invalidations = 0;
    int width = 0, height = 0;
    // Stays 0 until a first picture is finished, and ParentPictureVersion returns 0 for having no
    // picture at all.
    uint64_t version = 0;
    std::unique_ptr<TbsBitmap> picture = std::make_unique<TbsBitmap>();
    // The replay goes here first, so it can be compared with picture; the two are swapped when
    // they differ, and the old bitmap serves the next replay.
    std::unique_ptr<TbsBitmap> fresh = std::make_unique<TbsBitmap>();
};

// The last few parents, most recent first.
std::vector<std::unique_ptr<ParentPicture>>& ParentPictures()
{
    // Never destroyed: the bitmaps must not outlive the drawing layer at exit.
    static auto* pictures = new std::vector<std::unique_ptr<ParentPicture>>;
    return *pictures;
}
// Entries are ordered by when they were last remade, since a hit returns without moving its entry.
// A ninth parent pushes out the one remade longest ago.
constexpr size_t kParentPictures = 8;

// Background first, then the painting over it. The DC travels in WParam, which makes a
// TbsSkinControl parent paint into it instead of starting a paint of its own window.
void ReplayParent(TWinControl* p, win::HDC dc)
{
    p->Perform(win::WM_ERASEBKGND, win::WPARAM(dc), 0);
    p->Perform(win::WM_PAINT, win::WPARAM(dc), 0);
}

// The sizes are compared before the pixels, so memcmp never reads past the smaller bitmap.
bool SamePixels(const TbsBitmap& a, const TbsBitmap& b)
{
    const size_t n = static_cast<size_t>(a.Width()) * static_cast<size_t>(a.Height());
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Bits(), b.Bits(), n * sizeof(TbsColor)) == 0;
}

// The current picture of control's parent, nil when it cannot be kept (no
// window yet, an empty client area, or a parent that invalidates itself
// while painting).
ParentPicture* CurrentParentPicture(TControl* control)
{
    TWinControl* p = control->Parent();
    if (!p || !p->HandleAllocated()) return nullptr;
    const int w = p->ClientWidth(), h = p->ClientHeight();
    if (w <= 0 || h <= 0) return nullptr;
    const win::HWND handle = p->Handle();
    // Read before the replay, so that an invalidation made by the parent's own painting shows up
    // as a different count afterwards.
    const uint32_t count = win::GetInvalidationCount(handle);
    auto& pictures = ParentPictures();
    auto it = std::find_if(pictures.begin(), pictures.end(), [&](const auto& e) { return e->parent == handle; });
    if (it != pictures.end() && (*it)->invalidations == count && (*it)->width == w && (*it)->height == h)
        return it->get();
    // The entry is held outside the list during the replay: painting the parent can come back here
    // for another parent and change the list, which would spoil an iterator into it. An early
    // return below drops the entry, and the next call starts with a new one.
    std::unique_ptr<ParentPicture> e;
    if (it != pictures.end()) {
        e = std::move(*it);
        pictures.erase(it);
    } else {
        e = std::make_unique<ParentPicture>();
        e->parent = handle;
    }
    e->fresh->SetSize(w, h);
    if (e->fresh->Width() != w || e->fresh->Height() != h) return nullptr;
    ReplayParent(p, e->fresh->DC());
    // A parent that invalidates itself while painting has no steady picture.
    if (win::GetInvalidationCount(handle) != count) return nullptr;
    // With equal pixels the version stays although the count moves on: an invalidation from 5 to 6
    // that changes nothing stores 6 and keeps the version, so the children's kept pictures stay
    // good. A new entry has width 0 and so takes a version here.
    if (e->width != w || e->height != h || !SamePixels(*e->fresh, *e->picture)) {
        std::swap(e->picture, e->fresh);
        e->version = NextSkinPictureVersion();
    }
    e->invalidations = count;
    e->width = w;
    e->height = h;
    std::erase_if(pictures, [](const auto& old) { return !win::IsWindow(old->parent); });
    pictures.insert(pictures.begin(), std::move(e));
    if (pictures.size() > kParentPictures) pictures.pop_back();
    return pictures.front().get();
}

// A skinned parent that keeps its picture: what it shows (that picture
// with its windowless children painted over it) is read from it directly.
TbsSkinControl* KeepingParent(TControl* control)
{
    auto* p = dynamic_cast<TbsSkinControl*>(control->Parent());
    return p && p->HandleAllocated() ? p : nullptr;
}

} // namespace

// KeptPicture of a control that shows its parent compares this number with the one it was built
// with, and keeps no picture when it is 0.
uint64_t ParentPictureVersion(TControl* control)
{
    if (TbsSkinControl* p = KeepingParent(control)) {
        uint64_t version = 0;
        if (p->ShownPicture(&version)) return version;
    }
    const ParentPicture* e = CurrentParentPicture(control);
    return e ? e->version : 0;
}

// Tries the skinned parent's own shown picture, then the shared one, and replays the parent
// straight into dc when neither can be had. A control at (30, 12) takes the parent's pixels from
// (30, 12) on and puts them at (0, 0).
void PaintParentInto(TControl* control, win::HDC dc)
{
    TWinControl* p = control->Parent();
    if (!p || !dc) return;
    if (TbsSkinControl* kp = KeepingParent(control)) {
        if (const TbsBitmap* b = kp->ShownPicture(nullptr)) {
            win::BitBlt(dc, 0, 0, control->GetWidth(), control->GetHeight(), b->DC(), control->GetLeft(),
                        control->GetTop(), win::SRCCOPY);
            return;
        }
    }
    if (const ParentPicture* e = CurrentParentPicture(control)) {
        win::BitBlt(dc, 0, 0, control->GetWidth(), control->GetHeight(), e->picture->DC(), control->GetLeft(),
                    control->GetTop(), win::SRCCOPY);
        return;
    }
    const int saved = win::SaveDC(dc);
    // The parent paints in its own client coordinates; with this origin its point (Left, Top)
    // falls on the DC's (0, 0).
    win::SetWindowOrgEx(dc, control->GetLeft(), control->GetTop(), nullptr);
    ReplayParent(p, dc);
    win::RestoreDC(dc, saved);
}

TbsSkinCustomControl::TbsSkinCustomControl(TComponent* owner)
    : TbsSkinControl(owner), defaultFont_(MakeDefaultSkinFont())
{
    defaultFont_->OnChange = [this](TObject*) { DefaultFontChange(); };
}

TbsSkinCustomControl::~TbsSkinCustomControl()
{
    // Owned components go while this class's members still exist; the base destructor would do it
    // only after they are gone.
    DestroyOwned();
    // The region goes with the window.
    ControlRegion = 0;
    // The handler captures this, so it must not outlive the control.
    defaultFont_->OnChange = nullptr;
}

// While an element is bound the value is only stored; ChangeSkinData applies it once the control
// is unskinned. Zero or less leaves the width alone.
void TbsSkinCustomControl::SetDefaultWidth(int32_t value)
{
    defaultWidth_ = value;
    if (SkinElementIndex == -1 && value > 0) SetWidth(value);
}

void TbsSkinCustomControl::SetDefaultHeight(int32_t value)
{
    defaultHeight_ = value;
    if (SkinElementIndex == -1 && value > 0) SetHeight(value);
}

void TbsSkinCustomControl::SetDefaultFont(const TFont& value)
{
    defaultFont_->Assign(value);
    DefaultFontChanged();
}

void TbsSkinCustomControl::DefaultFontChange()
{
    DefaultFontChanged();
    if (SkinElementIndex == -1) Repaint();
}

// When the name is not found, Picture, MaskPicture and the rectangles keep their last values, so
// test SkinElementIndex before using them.
void TbsSkinCustomControl::GetSkinData()
{
    TbsSkinControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    TbsSkinData* data = SkinData();
    const TbsDataSkinCustomControl* d = BindFrame(*this, data, SkinElementIndex);
    MaskPicture = d ? data->GetActivePicture(d->MaskPictureIndex) : nullptr;
}

void TbsSkinCustomControl::CalcSize(int& w, int& h) { FitSize(w, h); }

namespace {

// A bitmap as made: nothing drawn on it yet. A cut is kept only from one.
bool Untouched(const TbsBitmap& b)
{
    // A bitmap without bits gives an empty range and counts as untouched.
    const TbsColor* p = b.Bits();
    const size_t n = p ? static_cast<size_t>(b.Width()) * static_cast<size_t>(b.Height()) : 0;
    return std::all_of(p, p + n, [](TbsColor c) { return c == 0; });
}

} // namespace

void TbsSkinCustomControl::CreateSkinControlImage(TbsBitmap& b, const TbsSkinPicture* source, const win::RECT& r)
{
    if (!source || !source->Handle()) return;
    if (ResizeMode == 1 && DrawFrameInParts) return; // Paint draws it
    TbsBitmapDC src(source->Handle());
    // Controls keeping their whole look have no use for the cut as well.
    if (CachesPaint() || !Untouched(b)) {
        CutImage(b, src, r, GetWidth(), GetHeight());
        return;
    }
    // The key holds what the cut depends on, plus the size of b, which need not be the control's.
    // A bitmap already drawn on took the branch above, since a kept copy would carry that drawing
    // along.
    std::vector<int64_t> key = CutKey(SkinData(), source, r, GetWidth(), GetHeight());
    key.insert(key.end(), {b.Width(), b.Height()});
    if (cut_.CopyTo(key, b)) return;
    CutImage(b, src, r, GetWidth(), GetHeight());
    cut_.Keep(std::move(key), b);
}

void TbsSkinCustomControl::CreateControlDefaultImage(TbsBitmap& b)
{
    FillDefaultImage(b, GetWidth(), GetHeight());
}

void TbsSkinCustomControl::CreateControlSkinImage(TbsBitmap& b)
{
    // An element without a picture has nothing to cut: the plain look.
    if (!Picture || !Picture->Handle())
        CreateControlDefaultImage(b);
    else
        CreateSkinControlImage(b, Picture, SkinRect);
}

// True tells the caller to draw the skinned look itself; on false the base has painted or there is
// no area to paint. It does not resolve the element, so GetSkinData must have run before.
bool TbsSkinCustomControl::FitForPaint()
{
    if (SkinElementIndex == -1 || !Picture || !Picture->Handle()) {
        TbsSkinControl::Paint();
        return false;
    }
    if (GetWidth() < 1 || GetHeight() < 1) return false;
    int w = GetWidth(), h = GetHeight();
    // The fitted w and h are dropped, as painting must not resize the control; the call serves for
    // the members it brings up to date.
    CalcSize(w, h);
    return true;
}

void TbsSkinCustomControl::CalcObjectRect(const win::RECT& r, win::RECT& newR)
{
    TbsSkinGeometry::CalcObjectRect(r, newR, GetWidth(), GetHeight());
}

void TbsSkinCustomControl::Paint()
{
    if (GetWidth() < 1 || GetHeight() < 1) return;
    GetSkinData();
    int w = GetWidth(), h = GetHeight();
    if (SkinElementIndex != -1) CalcSize(w, h);
    // CreateSkinControlImage cuts nothing for ResizeMode 1 with DrawFrameInParts, so this test has
    // to match it: sending that case to the base would leave the frame out of the image.
    if (SkinElementIndex == -1 || !DrawFrameInParts || ResizeMode != 1 || !Picture || !Picture->Handle()) {
        TbsSkinControl::Paint();
        return;
    }
    PaintInParts();
}

void TbsSkinCustomControl::PaintInParts()
{
    const int w = GetWidth(), h = GetHeight();
    TbsBitmapDC src(Picture->Handle());
    TbsBitmap left, top, right, bottom;
    BuildFrameBorders(OldPoints(), NewPoints(), left, top, right, bottom, src, SkinRect, w, h, LeftStretch, TopStretch,
                      RightStretch, BottomStretch);
    // The base version cuts nothing in this mode; the call lets an override draw its content, and
    // it reaches only the top border.
    CreateControlSkinImage(top);
    const win::HDC dc = Canvas()->GetHandle();
    const int tw = RectWidth(SkinClientRect), th = RectHeight(SkinClientRect);
    // An element without a client area has nothing to tile.
    if (tw > 0 && th > 0 && !IsNullRect(NewClientRect)) {
        TbsBitmap tile;
        // SkinClientRect is relative to the element, so SkinRect's corner is added: an element at
        // x 100 with its client area from 5 is read from 105.
        const win::RECT tr{SkinRect.left + SkinClientRect.left, SkinRect.top + SkinClientRect.top,
                           SkinRect.left + SkinClientRect.right, SkinRect.top + SkinClientRect.bottom};
        CopyPictureArea(tile, *Picture, tr);
        const int saved = win::SaveDC(dc);
        // The loops below overshoot: 100 pixels with tiles of 30 give i from 0 to 3, which covers
        // 120. The clip cuts off the rest.
        win::IntersectClipRect(dc, NewClientRect.left, NewClientRect.top, NewClientRect.right, NewClientRect.bottom);
        const int cw = RectWidth(NewClientRect), ch = RectHeight(NewClientRect);
        const int x0 = NewClientRect.left, y0 = NewClientRect.top;
        if (!StretchEffect) {
            for (int j = 0; j <= ch / th; ++j)
                for (int i = 0; i <= cw / tw; ++i) tile.DrawToDC(dc, x0 + i * tw, y0 + j * th);
        } else if (StretchType == stFull) {
            win::StretchBlt(dc, x0, y0, cw, ch, tile.DC(), 0, 0, tw, th, win::SRCCOPY);
        } else if (StretchType == stHorz) {
            for (int i = 0; i <= cw / tw; ++i) win::StretchBlt(dc, x0 + i * tw, y0, tw, ch, tile.DC(), 0, 0, tw, th, win::SRCCOPY);
        } else {
            for (int j = 0; j <= ch / th; ++j) win::StretchBlt(dc, x0, y0 + j * th, cw, th, tile.DC(), 0, 0, tw, th, win::SRCCOPY);
        }
        // The clip has to go before the borders are drawn, as they lie outside the client area.
        win::RestoreDC(dc, saved);
    }
    top.DrawToDC(dc, 0, 0);
    left.DrawToDC(dc, 0, top.Height());
    right.DrawToDC(dc, w - right.Width(), top.Height());
    bottom.DrawToDC(dc, 0, h - bottom.Height());
}

void TbsSkinCustomControl::SetBounds(int left, int top, int width, int height)
{
    GetSkinData();
    const bool skinned = SkinElementIndex != -1;
    // Taken from the requested size, before CalcSize: a request that CalcSize turns back into the
    // present size still renews the region and repaints, while a pure move does neither.
    const bool resized = width != GetWidth() || height != GetHeight();
    if (skinned && resized) {
        CalcSize(width, height);
        if (ResizeMode == 0) NewClientRect = SkinClientRect;
    }
    TbsSkinControl::SetBounds(left, top, width, height);
    if (skinned && resized) {
        SetControlRegion();
        Repaint();
    }
    if (skinned && StretchEffect) BroadcastParentBackgroundChanged();
}

void TbsSkinCustomControl::ChangeSkinData()
{
    GetSkinData();
    bool sized = false;
    if (SkinElementIndex == -1) {
        if (defaultWidth_ > 0 && defaultWidth_ != GetWidth()) { SetWidth(defaultWidth_); sized = true; }
        if (defaultHeight_ > 0 && defaultHeight_ != GetHeight()) { SetHeight(defaultHeight_); sized = true; }
        // SetBounds handles the region only for a skinned control, so it is done here, and the
        // last element's region is removed.
        SetControlRegion();
        Repaint();
        return;
    }
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    if (w != GetWidth() || h != GetHeight()) {
        SetBounds(GetLeft(), GetTop(), w, h);
        sized = true;
    }
    // SetBounds has already renewed the region and repainted when the size changed.
    if (!sized) {
        SetControlRegion();
        Repaint();
    }
}

void TbsSkinCustomControl::SetControlRegion()
{
    if (!Parent()) return;
    if (!MaskPicture || SkinElementIndex == -1) {
        // ControlRegion tells whether a region was set; without one there is nothing to remove. A
        // null region gives the window its full rectangle back.
        if (ControlRegion) {
            win::SetWindowRgn(Handle(), 0, 1);
            ControlRegion = 0;
        }
        return;
    }
    CreateControlRegion();
}

void TbsSkinCustomControl::CreateControlRegion()
{
    if (!MaskPicture || !MaskPicture->Handle()) return;
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    // The element's own mask, or its area of a mask laid out like the picture.
    TbsBitmap cut;
    const bool own = MaskPicture->Width() == RectWidth(SkinRect) && MaskPicture->Height() == RectHeight(SkinRect);
    if (!own) CopyPictureArea(cut, *MaskPicture, SkinRect);
    TbsBitmapDC whole(MaskPicture->Handle());
    // Only refers to the pixels of whole or cut, so both must live until the region is built.
    const TbsPictureRef mask = own ? whole.Ref() : TbsPictureRef(cut);
    win::HRGN rgn = 0;
    TbsFramePoints pts = OldPoints();
    TbsFramePoints npts = NewPoints();
    switch (ResizeMode) {
    case 0: CreateRegionFromMask(rgn, mask); break;
    case 1: BuildFrameRegion(rgn, pts, npts, mask, GetWidth(), GetHeight()); break;
    case 2:
        // Only the width varies here, so the bottom points collapse onto the top ones. The right
        // end keeps its width: for an element 50 wide with the point at 40, a control of 200 gives
        // 200 + 40 - 50 = 190, again 10 from the edge.
        pts.LeftBottom = pts.LeftTop;
        pts.RightBottom = pts.RightTop;
        npts.LeftTop = npts.LeftBottom = LeftTopPoint;
        npts.RightTop = npts.RightBottom = {GetWidth() + RightTopPoint.x - RectWidth(SkinRect), RightTopPoint.y};
        BuildFrameRegion(rgn, pts, npts, mask, GetWidth(), GetHeight());
        break;
    case 3:
        // The same for the height: the right points collapse onto the left ones, and the lower
        // point keeps its distance from the bottom edge.
        pts.RightTop = pts.LeftTop;
        pts.RightBottom = pts.LeftBottom;
        npts.LeftTop = npts.RightTop = LeftTopPoint;
        npts.LeftBottom = npts.RightBottom = {LeftBottomPoint.x, GetHeight() + LeftBottomPoint.y - RectHeight(SkinRect)};
        BuildFrameRegion(rgn, pts, npts, mask, GetWidth(), GetHeight());
        break;
    default: break;
    }
    win::SetWindowRgn(Handle(), rgn, 1);
    // The system owns the region after SetWindowRgn; the handle is kept as a mark only and must
    // not be deleted or changed.
    ControlRegion = rgn;
}

// Windowless children have no window to send to and get the message through Perform. In a
// TbsSkinControl child it also drops the kept picture before ParentBackgroundChanged runs.
void TbsSkinCustomControl::BroadcastParentBackgroundChanged()
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            win::SendMessage(wc->Handle(), BSM_PARENTBACKGROUNDCHANGED, 0, 0);
        else
            c->Perform(BSM_PARENTBACKGROUNDCHANGED, 0, 0);
    }
}
