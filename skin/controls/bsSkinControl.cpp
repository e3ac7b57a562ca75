#include "skin/controls/bsSkinControl.h"

#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"

TbsSkinData* UsableSkin(TbsSkinData* data) { return data && !data->Empty ? data : nullptr; }

TbsSkinControl::TbsSkinControl(TComponent* owner) : TCustomControl(owner) {}

TbsSkinControl::~TbsSkinControl() { DestroyOwned(); }

TbsSkinData* TbsSkinControl::SkinData() const { return binding_.Data(); }

void TbsSkinControl::GetSkinData()
{
    SkinElementIndex = binding_.IndexOf(skinDataName_);
}

void TbsSkinControl::SetSkinDataName(const std::string& value) { skinDataName_ = value; }

void TbsSkinControl::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    if (value && !value->Empty && !Designing()) ChangeSkinData();
}

void TbsSkinControl::CreateControlDefaultImage(TbsBitmap&) {}
void TbsSkinControl::CreateControlSkinImage(TbsBitmap&) {}

void TbsSkinControl::ChangeSkinData()
{
    GetSkinData();
    Repaint();
}

void TbsSkinControl::BeforeChangeSkinData() { SkinElementIndex = -1; }

void TbsSkinControl::Paint()
{
    if (GetWidth() <= 0 || GetHeight() <= 0) return;
    GetSkinData();
    PaintSkinImage(Canvas(), GetWidth(), GetHeight(), SkinElementIndex != -1,
                   [this](TbsBitmap& b) { CreateControlDefaultImage(b); },
                   [this](TbsBitmap& b) { CreateControlSkinImage(b); });
}

void TbsSkinControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_PAINT: {
        struct Flag {
            bool& f;
            explicit Flag(bool& x) : f(x) { f = true; }
            ~Flag() { f = false; }
        } flag(InWMPaint);
        TCustomControl::Dispatch(m);
        return;
    }
    case win::WM_ERASEBKGND:
        // The off-screen paint covers every pixel.
        m.Result = 1;
        return;
    case BSM_PARENTBACKGROUNDCHANGED: ParentBackgroundChanged(); return;
    default: TCustomControl::Dispatch(m);
    }
}
