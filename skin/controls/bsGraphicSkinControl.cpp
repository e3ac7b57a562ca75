/*
 * Paints windowless skinned controls off screen and keeps their size and frame in step with the
 * skin element they are bound to. A paint or a skin change looks the element up again by name, and
 * SkinElementIndex, -1 when nothing is found, then decides between the default and the skinned
 * image. The resizable class adds the element's frame and picture to that lookup, and while
 * skinned it passes new sizes through CalcSize before the base control gets them.
 */
#include "skin/controls/bsGraphicSkinControl.h"

#include "platform/components/Canvas.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/controls/bsSkinControl.h"

TbsGraphicSkinControl::TbsGraphicSkinControl(TComponent* owner) : TGraphicControl(owner)
{
    // The control declares that it covers its whole rectangle, which holds because Paint copies a
    // bitmap of the full size, so the parent need not be painted behind it.
    ControlStyle |= csOpaque;
}

TbsGraphicSkinControl::~TbsGraphicSkinControl() { DestroyOwned(); }

TbsSkinData* TbsGraphicSkinControl::SkinData() const { return binding_.Data(); }

void TbsGraphicSkinControl::GetSkinData()
{
    SkinElementIndex = binding_.IndexOf(SkinDataName);
}

void TbsGraphicSkinControl::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    // A null or empty model, or one set at design time, is stored without a lookup or repaint
    // here; the next Paint finds out what it offers.
    if (value && !value->Empty && !Designing()) ChangeSkinData();
}

void TbsGraphicSkinControl::CreateControlDefaultImage(TbsBitmap&) {}
void TbsGraphicSkinControl::CreateControlSkinImage(TbsBitmap&) {}

void TbsGraphicSkinControl::ChangeSkinData()
{
    GetSkinData();
    Repaint();
}

// With the index gone, code that tests it treats the control as unskinned until GetSkinData runs
// again.
void TbsGraphicSkinControl::BeforeChangeSkinData() { SkinElementIndex = -1; }

void TbsGraphicSkinControl::Paint()
{
    if (GetWidth() <= 0 || GetHeight() <= 0) return;
    // The lookup is repeated for each paint, so a model destroyed since the last one yields -1 and
    // the default image instead of a stale index.
    GetSkinData();
    PaintSkinImage(Canvas(), GetWidth(), GetHeight(), SkinElementIndex != -1,
                   [this](TbsBitmap& b) { CreateControlDefaultImage(b); },
                   [this](TbsBitmap& b) { CreateControlSkinImage(b); });
}

// ---------------------------------------------------------------- resizable

TbsGraphicSkinCustomControl::TbsGraphicSkinCustomControl(TComponent* owner)
    : TbsGraphicSkinControl(owner), defaultFont_(MakeDefaultSkinFont())
{
    defaultFont_->OnChange = [this](TObject*) { DefaultFontChange(); };
}

TbsGraphicSkinCustomControl::~TbsGraphicSkinCustomControl()
{
    DestroyOwned();
    // The handler captures this, so it is detached before the font member is destroyed.
    defaultFont_->OnChange = nullptr;
}

void TbsGraphicSkinCustomControl::SetDefaultWidth(int32_t value)
{
    defaultWidth_ = value;
    // While skinned the value is only stored, and ChangeSkinData applies it once no element is
    // found. Zero or less never resizes the control.
    if (SkinElementIndex == -1 && value > 0) SetWidth(value);
}

void TbsGraphicSkinCustomControl::SetDefaultHeight(int32_t value)
{
    defaultHeight_ = value;
    if (SkinElementIndex == -1 && value > 0) SetHeight(value);
}

void TbsGraphicSkinCustomControl::SetDefaultFont(const TFont& value)
{
    defaultFont_->Assign(value);
    DefaultFontChanged();
}

void TbsGraphicSkinCustomControl::DefaultFontChange()
{
    DefaultFontChanged();
    if (SkinElementIndex == -1) Repaint();
}

void TbsGraphicSkinCustomControl::GetSkinData()
{
    TbsGraphicSkinControl::GetSkinData();
    // BindFrame indexes the element list directly, so it must not be reached with -1.
    if (SkinElementIndex == -1) return;
    BindFrame(*this, SkinData(), SkinElementIndex);
}

void TbsGraphicSkinCustomControl::CalcSize(int& w, int& h) { FitSize(w, h); }

void TbsGraphicSkinCustomControl::CreateSkinControlImage(TbsBitmap& b, const TbsSkinPicture* source,
                                                         const win::RECT& r)
{
    if (!source || !source->Handle()) return;
    TbsBitmapDC src(source->Handle());
    CutImage(b, src, r, GetWidth(), GetHeight());
}

void TbsGraphicSkinCustomControl::CreateControlDefaultImage(TbsBitmap& b)
{
    FillDefaultImage(b, GetWidth(), GetHeight());
}

void TbsGraphicSkinCustomControl::CreateControlSkinImage(TbsBitmap& b)
{
    // A valid index is not enough to draw a skin: BindFrame clears Picture when the element is not
    // a resizable one, and the default look is used then.
    if (!Picture || !Picture->Handle())
        CreateControlDefaultImage(b);
    else
        CreateSkinControlImage(b, Picture, SkinRect);
}

void TbsGraphicSkinCustomControl::SetBounds(int left, int top, int width, int height)
{
    // The frame is refreshed before the size is fitted, because CalcSize and ResizeMode depend on
    // the element now in force.
    GetSkinData();
    const bool skinned = SkinElementIndex != -1;
    const bool resized = width != GetWidth() || height != GetHeight();
    if (skinned && resized) {
        CalcSize(width, height);
        if (ResizeMode == 0) NewClientRect = SkinClientRect;
    }
    TbsGraphicSkinControl::SetBounds(left, top, width, height);
    if (skinned && resized) Repaint();
}

void TbsGraphicSkinCustomControl::ChangeSkinData()
{
    GetSkinData();
    if (SkinElementIndex == -1) {
        if (defaultWidth_ > 0) SetWidth(defaultWidth_);
        if (defaultHeight_ > 0) SetHeight(defaultHeight_);
        Repaint();
        return;
    }
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    // SetBounds repaints by itself when a skinned control changes size, so Repaint is called here
    // only when the fitted size equals the present one.
    if (w != GetWidth() || h != GetHeight())
        SetBounds(GetLeft(), GetTop(), w, h);
    else
        Repaint();
}
