/*
 * Paints a thin bar and turns a left drag on it into a new size for the sibling it touches.
 * MouseDown finds that sibling and records the press position, starting size and upper limit; the
 * later mouse handlers act only while neighbour_ is set, so the pointer doubles as the dragging
 * flag. DragSize limits each requested size, which is applied at once for rsUpdate and otherwise
 * kept until the release, with an inverted line as preview unless the style is rsNone. Paint works
 * from a copy of the skin element and rebuilds its cached strip only when something it was built
 * from has changed.
 */
#include "skin/controls/bsSkinSplitter.h"

#include "platform/components/WinControl.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

#include <algorithm>

using namespace win;

TbsSkinSplitter::TbsSkinSplitter(TComponent* owner) : TGraphicControl(owner)
{
    ControlStyle |= csOpaque;
    width_ = 3;
    height_ = 100;
    SetAlign(TAlign::alLeft);
}

void TbsSkinSplitter::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    if (v) ControlStyle &= ~csOpaque;
    else ControlStyle |= csOpaque;
    Repaint();
}

void TbsSkinSplitter::SetSkinData(TbsSkinData* value)
{
    skin_.Set(value);
    ChangeSkinData();
}

void TbsSkinSplitter::GetSkinData()
{
    // picture_ is cleared after the lookup is refreshed, so a failed search leaves no pointer into
    // an earlier skin.
    skin_.Resolve();
    picture_ = nullptr;
    const auto* d = skin_.Element<TbsDataSkinSplitterControl>();
    if (!d) {
        // Covers a missing element as well as one of another type. Index -1 makes Skinned() false,
        // which sends painting and sizing to their plain forms.
        skin_.Index = -1;
        return;
    }
    element_.LeftTopPoint = d->LeftTopPoint;
    element_.RightTopPoint = d->RightTopPoint;
    element_.LeftBottomPoint = d->LeftBottomPoint;
    element_.SkinRect = d->SkinRect;
    element_.StretchEffect = d->StretchEffect;
    element_.GripperRect = d->GripperRect;
    element_.GripperTransparent = d->GripperTransparent;
    element_.GripperTransparentColor = d->GripperTransparentColor;
    picture_ = skin_.Data()->GetActivePicture(d->PictureIndex);
}

void TbsSkinSplitter::ChangeSkinData()
{
    GetSkinData();
    // Only the thickness is set; the length is left to the alignment. A left-aligned bar with a
    // SkinRect 8 wide becomes 8 wide, or DefaultSize if it is unskinned or transparent.
    const bool own = !Skinned() || transparent_;
    if (Horizontal()) SetHeight(own ? DefaultSize : RectH(element_.SkinRect));
    else SetWidth(own ? DefaultSize : RectW(element_.SkinRect));
    Repaint();
}

void TbsSkinSplitter::Paint()
{
    if (transparent_ || width_ < 1 || height_ < 1) return;
    GetSkinData();
    TCanvas* c = Canvas();
    // Besides a missing skin or picture, alNone and alClient end here too: they give the bar no
    // side to work against, so it is filled with its plain colour.
    if (!Skinned() || !picture_ || !picture_->Handle() || GetAlign() == TAlign::alNone ||
        GetAlign() == TAlign::alClient) {
        c->Brush()->SetColor(GetColor());
        c->FillRect(RECT{0, 0, width_, height_});
        return;
    }
    const TbsSkinData* data = skin_.Data();
    const uint32_t generation = data ? data->Generation() : 0;
    Strip& k = strip_;
    // Every input of the strip is compared. The generation is included because the data pointer
    // can stay the same while the contents behind it change.
    if (!k.bitmap || k.data != data || k.generation != generation || k.index != skin_.Index ||
        k.picture != picture_ || k.width != width_ || k.height != height_ || k.horizontal != Horizontal()) {
        const RECT& sr = element_.SkinRect;
        TbsBitmapDC src(picture_->Handle());
        auto b = std::make_unique<TbsBitmap>();
        b->SetSize(width_, height_);
        // The first two arguments measure the end pieces of the strip. With a SkinRect 100 wide, a
        // left point at 10 and a right point at 90, they are 10 and 100 - 90 = 10, which leaves 80
        // for the middle.
        if (Horizontal())
            BuildHStripImage(element_.LeftTopPoint.x, RectW(sr) - element_.RightTopPoint.x, *b, src, sr, width_,
                             RectH(sr), element_.StretchEffect);
        else
            BuildVStripImage(element_.LeftTopPoint.y, RectH(sr) - element_.LeftBottomPoint.y, *b, src, sr,
                             RectW(sr), height_, element_.StretchEffect);
        const RECT& g = element_.GripperRect;
        if (!IsRectEmpty(&g)) {
            TbsBitmap grip;
            grip.SetSize(RectW(g), RectH(g));
            // The gripper piece is copied out of the picture, then laid centred.
            BuildAreaImage(RECT{0, 0, RectW(g), RectH(g)}, RECT{0, 0, RectW(g), RectH(g)}, grip, stFull, true,
                           RectH(g), RectW(g), g, src);
            if (element_.GripperTransparent)
                grip.SetTransparentColor(ColorToBsColor(::ColorToRGB(element_.GripperTransparentColor)));
            // Centred by halves: a grip of 6 by 40 on a bar of 8 by 200 lands at 4 - 3 = 1 and 100
            // - 20 = 80.
            grip.DrawToBitmap(*b, b->Width() / 2 - grip.Width() / 2, b->Height() / 2 - grip.Height() / 2);
        }
        // The keys are stored together with the bitmap they describe, and the assignment frees the
        // previous bitmap.
        k = Strip{std::move(b), data, generation, skin_.Index, picture_, width_, height_, Horizontal()};
    }
    k.bitmap->Draw(c, 0, 0);
}

TControl* TbsSkinSplitter::FindNeighbour() const
{
    TWinControl* p = Parent();
    if (!p) return nullptr;
    // The visible control of the same alignment whose edge touches ours.
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->GetVisible() || c->GetAlign() != GetAlign()) continue;
        const RECT r = c->BoundsRect();
        // The edges must match exactly: a left-aligned control spanning 0 to 150 is found only if
        // the bar starts at 150. The first match in child order wins.
        switch (GetAlign()) {
        case TAlign::alLeft: if (r.right == left_) return c; break;
        case TAlign::alRight: if (r.left == left_ + width_) return c; break;
        case TAlign::alTop: if (r.bottom == top_) return c; break;
        case TAlign::alBottom: if (r.top == top_ + height_) return c; break;
        default: break;
        }
    }
    return nullptr;
}

void TbsSkinSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    neighbour_ = FindNeighbour();
    if (!neighbour_) return;
    // Positions are kept in parent coordinates because x and y count from the bar, which itself
    // moves during a live resize. A bar at 150 pressed at x = 1 gives 151.
    downPos_ = Horizontal() ? top_ + y : left_ + x;
    startSize_ = Horizontal() ? neighbour_->GetHeight() : neighbour_->GetWidth();
    // The room the other controls of the parent leave: they keep MinSize.
    const RECT client = Parent()->GetClientRect();
    int used = 0;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        // The bar itself is not skipped, so its own thickness counts as used.
        if (c == neighbour_ || !c->GetVisible()) continue;
        const bool across = Horizontal() ? (c->GetAlign() == TAlign::alTop || c->GetAlign() == TAlign::alBottom)
                                         : (c->GetAlign() == TAlign::alLeft || c->GetAlign() == TAlign::alRight);
        if (across) used += Horizontal() ? c->GetHeight() : c->GetWidth();
    }
    // The final MinSize is reserved for whatever fills the rest. With a client width of 500, a bar
    // of 10 and another left panel of 90, the limit is 500 - 100 - 30 = 370.
    maxSize_ = (Horizontal() ? RectH(client) : RectW(client)) - used - MinSize;
    // Starting from the present size means a click without movement changes nothing at the
    // release.
    newSize_ = startSize_;
    lineShown_ = false;
}

int TbsSkinSplitter::DragSize(int delta) const
{
    // On the right and bottom the neighbour lies past the bar, so moving towards larger
    // coordinates shrinks it.
    if (GetAlign() == TAlign::alRight || GetAlign() == TAlign::alBottom) delta = -delta;
    // The upper limit is never taken below MinSize, even if the parent is too small. From a start
    // of 150 and a limit of 370, a delta of 300 gives 370; a delta of -130 gives 20, which becomes
    // 0 with AutoSnap or 30 without.
    const int size = std::min(startSize_ + delta, std::max(MinSize, maxSize_));
    if (size >= MinSize) return size;
    return AutoSnap ? 0 : MinSize;
}

void TbsSkinSplitter::ApplySize(int size)
{
    // Needs neighbour_ to be set, which the mouse handlers check first. An unchanged size is
    // skipped to avoid a pointless resize.
    if (Horizontal()) {
        if (size != neighbour_->GetHeight()) neighbour_->SetHeight(size);
    } else if (size != neighbour_->GetWidth()) {
        neighbour_->SetWidth(size);
    }
}

void TbsSkinSplitter::InvertLine(int size)
{
    TWinControl* p = Parent();
    if (!p || !p->HandleAllocated() || !neighbour_) return;
    const RECT n = neighbour_->BoundsRect();
    // Starts from the bar's own bounds, so only the drag direction changes. A left neighbour at 0
    // with size 200 puts a 10-pixel bar at 200 to 210; a right one ending at 500 with size 120
    // puts it at 370 to 380.
    RECT r = BoundsRect();
    switch (GetAlign()) {
    case TAlign::alLeft: r.left = n.left + size; r.right = r.left + width_; break;
    case TAlign::alRight: r.right = n.right - size; r.left = r.right - width_; break;
    case TAlign::alTop: r.top = n.top + size; r.bottom = r.top + height_; break;
    case TAlign::alBottom: r.bottom = n.bottom - size; r.top = r.bottom - height_; break;
    default: return;
    }
    const HDC dc = GetDC(p->Handle());
    // Inverting the same pixels twice restores them, so each drawn line must be removed with the
    // same size before anything beneath it moves or repaints.
    PatBlt(dc, r.left, r.top, RectW(r), RectH(r), DSTINVERT);
    ReleaseDC(p->Handle(), dc);
    // The parent's DC leaves out its windowed children: the line crosses them too.
    for (int i = 0; i < p->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(p->Controls(i));
        if (!w || !w->GetVisible() || !w->HandleAllocated()) continue;
        const RECT b = w->BoundsRect();
        RECT part{};
        if (!IntersectRect(&part, &r, &b)) continue;
        const HDC cdc = GetDC(w->Handle());
        // The overlap is in parent coordinates; subtracting the child's corner converts it to the
        // child's own.
        PatBlt(cdc, part.left - b.left, part.top - b.top, RectW(part), RectH(part), DSTINVERT);
        ReleaseDC(w->Handle(), cdc);
    }
}

void TbsSkinSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!neighbour_) return;
    const int pos = Horizontal() ? top_ + y : left_ + x;
    // Measured from the press and not from the previous move, so the bar follows the mouse again
    // after running into a limit.
    const int size = DragSize(pos - downPos_);
    if (ResizeStyle == TResizeStyle::rsUpdate) {
        ApplySize(size);
        return;
    }
    // Redrawing an unchanged line would only flicker. The first move goes on even at the starting
    // size, because no line is shown yet.
    if (size == newSize_ && (lineShown_ || ResizeStyle == TResizeStyle::rsNone)) return;
    // The old line is removed while newSize_ still holds the size it was drawn for.
    if (lineShown_) InvertLine(newSize_);
    newSize_ = size;
    lineShown_ = ResizeStyle != TResizeStyle::rsNone;
    if (lineShown_) InvertLine(newSize_);
}

void TbsSkinSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!neighbour_) return;
    // The line goes before the neighbour is resized; inverting over moved or repainted controls
    // would leave marks.
    if (lineShown_) InvertLine(newSize_);
    lineShown_ = false;
    if (ResizeStyle != TResizeStyle::rsUpdate) ApplySize(newSize_);
    // Cleared before OnMoved, so the handler runs with the drag already over.
    neighbour_ = nullptr;
    if (OnMoved) OnMoved(this);
}
