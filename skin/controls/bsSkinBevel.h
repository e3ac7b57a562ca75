#pragma once
// TbsSkinBevel: the framework's bevel shapes drawn in the skin's light and
// dark colours (element "bevel"), plus a divider mode that draws a centred
// two-pixel line whatever the size.

#include "platform/components/GraphicControl.h"
#include "skin/controls/bsSkinBinding.h"

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

class TbsSkinBevel : public TGraphicControl, public IbsSkinReapplicable {
public:
    explicit TbsSkinBevel(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinBevel"; }

    TBevelShape GetShape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle GetStyle() const { return style_; }
    void SetStyle(TBevelStyle v);
    bool GetDividerMode() const { return dividerMode_; }
    void SetDividerMode(bool v);

    TbsSkinData* SkinData() const override { return skin_.Data(); }
    void SetSkinData(TbsSkinData* value);
    const std::string& SkinDataName() const { return skin_.Name; }
    void SetSkinDataName(const std::string& v) { skin_.Name = v; }
    // Colours from a bevel element; an element of another class keeps the
    // colours in place, no skin gives the system's button colours.
    void ChangeSkinData() override;

    TColor LightColor() const { return light_; }
    TColor DarkColor() const { return dark_; }

protected:
    void Paint() override;

private:
    TbsSkinBinding skin_{"bevel"};
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle style_ = TBevelStyle::bsLowered;
    bool dividerMode_ = false;
    TColor light_ = clBtnHighlight;
    TColor dark_ = clBtnShadow;
};
