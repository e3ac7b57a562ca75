/*
 * Gives an object on a skinned form's frame its faces, hover state and glow. The constructor
 * copies the skin descriptor and resolves its pictures; after that the hover calls set Active and
 * either start the form's morph timer or ask for a repaint. MorphStep moves MorphFactor towards
 * the end that Active names, and Draw picks a face or a blend from the same two fields. Painting
 * goes to a canvas or, through DrawOnLayer, into the 32-bit picture of the layered border.
 */
#include "skin/windows/bsActiveSkinObject.h"

#include "platform/win/Gdi.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"

#include <vector>

// The order matters: the pictures are looked up first, then a missing ObjectPicture empties
// ActiveSkinRect, and the empty rectangle in turn switches Morphing off. The form must exist, as
// its skin data is read even when data is nullptr.
TbsActiveSkinObject::TbsActiveSkinObject(TbsSkinForm* form, const TbsDataSkinObject* data)
    : Parent(form), SkinData(form->GetSkinData())
{
    if (!data) return;
    IDName = data->SectionName;
    Hint = data->Hint;
    SkinRectInAPicture = data->SkinRectInAPicture;
    SkinRect = data->SkinRect;
    ActiveSkinRect = data->ActiveSkinRect;
    InActiveSkinRect = data->InActiveSkinRect;
    Morphing = data->Morphing;
    MorphKind = data->MorphKind;
    if (SkinData) {
        ObjectPicture = SkinData->GetActivePicture(data->ActivePictureIndex);
        ObjectMaskPicture = SkinData->GetActivePicture(data->ActiveMaskPictureIndex);
        Picture = &SkinData->Picture;
    }
    // Without its picture the object has no active face (the descriptor is
    // shared with later readers, so only our copy is emptied).
    if (!ObjectPicture) SetNullRect(ActiveSkinRect);
    GlowLayerPictureIndex = data->GlowLayerPictureIndex;
    GlowLayerMaskPictureIndex = data->GlowLayerMaskPictureIndex;
    GlowLayerOffsetX = data->GlowLayerOffsetX;
    GlowLayerOffsetY = data->GlowLayerOffsetY;
    GlowLayerAlphaBlendValue = data->GlowLayerAlphaBlendValue;
    if (Morphing && IsNullRect(ActiveSkinRect)) Morphing = false;
    ObjectRect = SkinRect;
}

bool TbsActiveSkinObject::SkinLoaded() const
{
    TbsSkinData* sd = Parent->GetSkinData();
    return sd && !sd->Empty;
}

bool TbsActiveSkinObject::HitTestMask(int x, int y)
{
    if (!SkinLoaded() || !ObjectMaskPicture) return true;
    if (x < 0 || y < 0 || x >= ObjectMaskPicture->Width() || y >= ObjectMaskPicture->Height()) return false;
    // A black mask pixel is a hit, any other colour a miss; the alpha byte is masked off first, so
    // 0xFF000000 still counts as black.
    return (ObjectMaskPicture->ScanLine(y)[x] & 0x00FFFFFFu) == 0;
}

void TbsActiveSkinObject::ShowGlowIn(bool menuLayer)
{
    if (!SkinLoaded() || GlowLayerPictureIndex == -1 || !IsWin2000OrLater()) return;
    TbsSkinData* sd = Parent->GetSkinData();
    if (!sd->ShowCaptionButtonGlowFrames) return;
    const TbsSkinPicture* glow = sd->GetActivePicture(GlowLayerPictureIndex);
    const TbsSkinPicture* mask = sd->GetActivePicture(GlowLayerMaskPictureIndex);
    if (!glow || !mask || !glow->Handle() || !mask->Handle()) return;
    TbsBitmapDC glowDC(glow->Handle());
    TbsBitmapDC maskDC(mask->Handle());
    const win::RECT r = ObjectScreenRect();
    TbsLayerManager* layer = menuLayer ? Parent->MenuGlowLayer() : Parent->GlowLayer();
    // The offsets are subtracted, so they tell how far the glow reaches beyond the object: with
    // the object at screen x 100 and an offset of 6 the glow starts at 94.
    layer->Show(r.left - GlowLayerOffsetX, r.top - GlowLayerOffsetY, GlowLayerAlphaBlendValue, maskDC, glowDC);
}

// Does not look at ShowCaptionButtonGlowFrames, so a glow already up can be taken down after that
// option is switched off.
void TbsActiveSkinObject::HideGlowIn(bool menuLayer)
{
    if (!SkinLoaded() || GlowLayerPictureIndex == -1 || !IsWin2000OrLater()) return;
    (menuLayer ? Parent->MenuGlowLayer() : Parent->GlowLayer())->Hide();
}

void TbsActiveSkinObject::ShowGlowLayer() { ShowGlowIn(false); }
void TbsActiveSkinObject::HideGlowLayer() { HideGlowIn(false); }

bool TbsActiveSkinObject::IsMorphing() { return (Active && MorphFactor < 1) || (!Active && MorphFactor > 0); }

void TbsActiveSkinObject::CopyFace(TCanvas* cnvs, const TbsSkinPicture* pic, const win::RECT& src)
{
    if (!pic || !pic->Handle() || IsNullRect(src)) return;
    TbsBitmapDC from(pic->Handle());
    win::StretchBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, RectWidth(ObjectRect), RectHeight(ObjectRect),
                    from.Ref().dc, src.left, src.top, RectWidth(src), RectHeight(src), win::SRCCOPY);
}

// Scales both faces to the object's size first, because their rectangles may differ in size. The
// effect then changes ea in place, and ea is what reaches the canvas.
void TbsActiveSkinObject::DrawMorphFrame(TCanvas* cnvs, const TbsSkinPicture* fromPic, const win::RECT& from,
                                         const win::RECT& to)
{
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    if (w <= 0 || h <= 0 || !fromPic || !ObjectPicture || !fromPic->Handle() || !ObjectPicture->Handle()) return;
    TbsBitmap a, b;
    a.SetSize(w, h);
    b.SetSize(w, h);
    {
        TbsBitmapDC src(fromPic->Handle());
        win::StretchBlt(a.DC(), 0, 0, w, h, src.Ref().dc, from.left, from.top, RectWidth(from), RectHeight(from),
                        win::SRCCOPY);
    }
    {
        TbsBitmapDC src(ObjectPicture->Handle());
        win::StretchBlt(b.DC(), 0, 0, w, h, src.Ref().dc, to.left, to.top, RectWidth(to), RectHeight(to), win::SRCCOPY);
    }
    TbsEffectBmp ea = TbsEffectBmp::CreateFromHandle(a.Handle());
    TbsEffectBmp eb = TbsEffectBmp::CreateFromHandle(b.Handle());
    switch (MorphKind) {
    case mkDefault: ea.Morph(eb, MorphFactor); break;
    case mkGradient: ea.MorphGrad(eb, MorphFactor); break;
    case mkLeftGradient: ea.MorphLeftGrad(eb, MorphFactor); break;
    case mkRightGradient: ea.MorphRightGrad(eb, MorphFactor); break;
    case mkLeftSlide: ea.MorphLeftSlide(eb, MorphFactor); break;
    case mkRightSlide: ea.MorphRightSlide(eb, MorphFactor); break;
    case mkPush: ea.MorphPush(eb, MorphFactor); break;
    }
    ea.Draw(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top);
}

// The first case that fits wins: the inactive face of an enabled object on an inactive form, then
// a running morph, then the normal face, then the active one. An active object without an active
// rectangle falls back to the normal face.
void TbsActiveSkinObject::Draw(TCanvas* cnvs, bool update)
{
    if (!SkinLoaded()) return;
    if (Enabled && !Parent->FormActive() && !IsNullRect(InActiveSkinRect)) {
        CopyFace(cnvs, ObjectPicture, InActiveSkinRect);
        return;
    }
    const TbsSkinPicture* normalPic = SkinRectInAPicture ? ObjectPicture : Picture;
    if (CanMorph() && MorphUnfinished()) {
        DrawMorphFrame(cnvs, normalPic, SkinRect, ActiveSkinRect);
        return;
    }
    if (!Active || IsNullRect(ActiveSkinRect)) {
        // A normal face cut from Picture is drawn only on update; one from ObjectPicture is drawn
        // either way.
        if (!update && !SkinRectInAPicture) return;
        CopyFace(cnvs, normalPic, SkinRect);
        return;
    }
    CopyFace(cnvs, ObjectPicture, ActiveSkinRect);
}

void TbsActiveSkinObject::MouseDown(int x, int y, TMouseButton button)
{
    Parent->DoMouseDownEvent(IDName, x, y, ObjectRect, button);
}

void TbsActiveSkinObject::MouseUp(int x, int y, TMouseButton button)
{
    // After MouseLeave the release raises no event here, even when the layer window passes it on
    // to the object that was pressed.
    if (MouseIn) Parent->DoMouseUpEvent(IDName, x, y, ObjectRect, button);
}

void TbsActiveSkinObject::MouseMove(int x, int y) { Parent->DoMouseMoveEvent(IDName, x, y, ObjectRect); }

void TbsActiveSkinObject::MouseEnter()
{
    MouseIn = true;
    // Set before StartMorph, since a repaint or a timer step reads Active to choose the face and
    // the direction.
    Active = true;
    if (!IsNullRect(ActiveSkinRect)) StartMorph();
    Parent->DoMouseEnterEvent(IDName);
    ShowGlowLayer();
}

void TbsActiveSkinObject::MouseLeave()
{
    MouseIn = false;
    Active = false;
    if (!IsNullRect(ActiveSkinRect)) StartMorph();
    Parent->DoMouseLeaveEvent(IDName);
    HideGlowLayer();
}

bool TbsActiveSkinObject::CanMorph()
{
    TbsSkinData* sd = Parent->GetSkinData();
    return Morphing && sd && !sd->Empty && sd->EnableSkinEffects && !Parent->LayeredBorderFullBorder();
}

void TbsActiveSkinObject::StartMorph()
{
    if (CanMorph())
        Parent->MorphTimer()->SetEnabled(true);
    else
        Parent->RepaintObject(this);
}

void TbsActiveSkinObject::MorphStep()
{
    // From 0 to 1 takes five steps. When the mouse leaves at 0.6 the factor runs back through 0.4
    // and 0.2 to 0 and does not jump.
    SetMorphFactor(Active ? MorphFactor + 0.2 : MorphFactor - 0.2);
    Parent->RepaintObject(this);
}

void TbsActiveSkinObject::SetMorphFactor(double value)
{
    // Steps of 0.2 do not add up exactly; the ends must be reached.
    if (value < 0.0001) value = 0.0;
    // MorphUnfinished compares with exactly 0.0 and 1.0, so a leftover such as 0.9999999 would
    // keep the morph going.
    if (value > 0.9999) value = 1.0;
    MorphFactor = value;
}

void TbsActiveSkinObject::PaintOnLayer(TbsBitmap& layer, const win::RECT& area,
                                       const std::function<void(TCanvas*)>& paint)
{
    win::RECT r{};
    const win::RECT all{0, 0, layer.Width(), layer.Height()};
    if (layer.Empty() || !win::IntersectRect(&r, &area, &all)) return;
    // GDI drawing leaves the alpha byte alone or clears it: judge by colour.
    std::vector<TbsColor> before;
    // Rows are stored one after another, in the order in which the second pass walks them, so i
    // finds the old pixel. Old 0x80102030 and new 0x00102030 agree in colour, so the old value
    // with alpha 0x80 returns; a new 0x00FFFFFF becomes 0xFFFFFFFF.
    before.reserve(size_t(RectWidth(r)) * size_t(RectHeight(r)));
    for (int y = r.top; y < r.bottom; ++y)
        before.insert(before.end(), layer.GetScanLine(y) + r.left, layer.GetScanLine(y) + r.right);
    paint(layer.GetCanvas());
    size_t i = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        TbsColor* row = layer.GetScanLine(y);
        for (int x = r.left; x < r.right; ++x, ++i)
            row[x] = (row[x] & 0xFFFFFFu) == (before[i] & 0xFFFFFFu) ? before[i] : (row[x] | 0xFF000000u);
    }
}

void TbsActiveSkinObject::DrawOnLayer(TbsBitmap& layer)
{
    PaintOnLayer(layer, ObjectRect, [this](TCanvas* c) { Draw(c, true); });
}

win::RECT TbsActiveSkinObject::ObjectScreenRect()
{
    win::RECT r = ObjectRect;
    TCustomForm* f = Parent->Form();
    // On the full layered border the object lies on the border's top piece.
    if (win::POINT o{}; Parent->LayeredBorderFullBorder() && Parent->LayerTopOrigin(o)) {
        win::OffsetRect(&r, o.x, o.y);
        return r;
    }
    if (f->GetFormStyle() == TFormStyle::fsMDIChild) {
        // A child's Left and Top are not screen coordinates, so the window's corner is found from
        // the client origin: with FrameClientRect starting at (4, 30) it lies at client point (-4,
        // -30).
        const win::POINT o = Parent->SkinFrameOn()
                                 ? win::POINT{-Parent->FrameClientRect.left, -Parent->FrameClientRect.top}
                                 : win::POINT{-3, -(Parent->DefaultCaptionHeight() + 3)};
        const win::POINT s = f->ClientToScreen(o);
        win::OffsetRect(&r, s.x, s.y);
        return r;
    }
    win::OffsetRect(&r, f->GetLeft(), f->GetTop());
    return r;
}
