#pragma once
// TbsSkinLinkLabel: a std label whose text is underlined and lights up (a
// colour, or a glow) while the mouse is over it; a click runs OnClick and
// then opens URL with the desktop's default program.

#include "skin/controls/bsSkinStdLabel.h"

#include <string>

class TbsDataSkinStdLabelControl;

class TbsSkinLinkLabel : public TbsSkinStdLabel {
public:
    explicit TbsSkinLinkLabel(TComponent* AOwner);
    const char* ClassName() const override { return "TbsSkinLinkLabel"; }

    std::string URL;
    bool GlowEffect = false;
    int GlowSize = 7;
    TColor DefaultActiveFontColor = 0xFF0000; // blue
    bool GetUseUnderLine() const { return useUnderLine_; }
    void SetUseUnderLine(bool AValue);
    // True while the mouse is over the label.
    bool Hot() const { return hot_; }

    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    void DoDrawText(win::RECT& R, win::UINT Flags) override;

private:
    void SelectLinkFont(TCanvas* C, const TbsDataSkinStdLabelControl* D);
    bool useUnderLine_ = true;
    bool hot_ = false;
};
