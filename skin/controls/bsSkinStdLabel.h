#pragma once
// TbsSkinStdLabel: a framework label whose font and colour come from the
// skin element "stdlabel", with an optional end or path ellipsis. Disabled,
// it is embossed: the text once moved by one pixel in the highlight colour,
// then in place in the shadow colour.

#include "platform/components/Label.h"
#include "skin/controls/bsSkinBinding.h"

#include <memory>

enum TbsEllipsType { bsetNone, bsetEndEllips, bsetPathEllips };

class TbsSkinStdLabel : public TLabel, public IbsSkinReapplicable {
public:
    explicit TbsSkinStdLabel(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinStdLabel"; }

    TbsEllipsType GetEllipsType() const { return ellipsType_; }
    void SetEllipsType(TbsEllipsType v);
    bool UseSkinFont = true;
    bool UseSkinColor = true;
    TFont* DefaultFont() { return defaultFont_.get(); }
    // Takes the attributes of value; no repaint.
    void SetDefaultFont(const TFont& value) { defaultFont_->Assign(value); }

    TbsSkinData* SkinData() const override { return skin_.Data(); }
    // Stores; re-applies the skin unless value is nil.
    void SetSkinData(TbsSkinData* value);
    const std::string& SkinDataName() const { return skin_.Name; }
    void SetSkinDataName(const std::string& v) { skin_.Name = v; }
    // Copies the element's font, fits the size when AutoSize, repaints.
    void ChangeSkinData() override;
    bool Skinned() const { return skin_.Index >= 0; }

    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    // Draws the text in r, or with DT_CALCRECT in flags measures it.
    virtual void DoDrawText(win::RECT& r, win::UINT flags);
    void AdjustSkinBounds();

private:
    void GetSkinData();
    void SelectTextFont(TCanvas* c);

    TbsSkinBinding skin_{"stdlabel"};
    TbsEllipsType ellipsType_ = bsetNone;
    std::unique_ptr<TFont> defaultFont_;
    std::string fontName_ = "Arial";
    TFontStyles fontStyle_{};
    int fontHeight_ = 14;
    TColor fontColor_ = 0;
};
