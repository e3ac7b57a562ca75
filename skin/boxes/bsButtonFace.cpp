/*
 * Looks up a button element in the skin and builds its picture at a wanted size. A lookup pairs
 * the element's data with its picture, BuildButtonFace picks the source rectangle for the state,
 * and BuildButtonFaceFrom stretches it. The pair holds plain pointers into the skin, so it must
 * not outlive the skin's data.
 */
#include "skin/boxes/bsButtonFace.h"

#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

using namespace win;

namespace {
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

TbsButtonElement Lookup(TbsSkinData* skin, const char* name)
{
    TbsButtonElement e;
    if (!skin || !name) return e;
    const int i = skin->IndexOfControl(name);
    if (i < 0) return e;
    e.data = dynamic_cast<const TbsDataSkinButtonControl*>(skin->ControlList[size_t(i)].get());
    if (!e.data) return e;
    e.picture = skin->GetActivePicture(e.data->PictureIndex);
    // A picture without a bitmap counts as none: the element then tests false and the builders
    // leave dest untouched.
    if (e.picture && !e.picture->Handle()) e.picture = nullptr;
    return e;
}
} // namespace

// A first name that is present but is no button, or has no picture, gives an empty element, not
// the fallback's.
TbsButtonElement FindButtonElement(TbsSkinData* skin, const char* name, const char* fallback)
{
    // The fallback counts only when the first name is missing from the skin.
    if (skin && skin->IndexOfControl(name) >= 0) return Lookup(skin, name);
    return Lookup(skin, fallback);
}

void BuildButtonFace(TbsBitmap& dest, const TbsButtonElement& e, bool hot, bool pressed, int w, int h)
{
    if (!e || w <= 0 || h <= 0) return;
    const TbsDataSkinButtonControl& d = *e.data;
    const RECT active = IsEmptyRect(d.ActiveSkinRect) ? d.SkinRect : d.ActiveSkinRect;
    RECT src = d.SkinRect;
    // Pressed without hot keeps the normal face. A missing down rectangle falls back to the active
    // one, and that to SkinRect.
    if (pressed && hot)
        src = IsEmptyRect(d.DownSkinRect) ? active : d.DownSkinRect;
    else if (hot)
        src = active;
    BuildButtonFaceFrom(dest, e, src, w, h);
}

void BuildButtonFaceFrom(TbsBitmap& dest, const TbsButtonElement& e, const RECT& src, int w, int h)
{
    if (!e || w <= 0 || h <= 0) return;
    const TbsDataSkinButtonControl& d = *e.data;
    // Growth is measured from SkinRect whichever src is given: a 20 pixel wide element built at w
    // = 50 has dw = 30, and a smaller target makes it negative.
    const int dw = w - RectW(d.SkinRect), dh = h - RectH(d.SkinRect);
    const TbsFramePoints old{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ClientRect};
    const TbsFramePoints now = GrownFramePoints(old, dw, dh);
    TbsFrameStretch s;
    s.Left = d.LeftStretch;
    s.Top = d.TopStretch;
    s.Right = d.RightStretch;
    s.Bottom = d.BottomStretch;
    s.Effect = d.StretchEffect;
    s.Type = d.StretchType;
    TbsBitmapDC source(e.picture->Handle());
    BuildFrameImage(old, now, dest, source, src, w, h, true, s);
}
