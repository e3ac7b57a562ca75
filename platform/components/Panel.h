/*
 * Declares a panel whose frame is described by two bevel kinds, a shared bevel width and a border
 * width; AdjustClientRect and Paint both derive their geometry from these four values.
 */
#pragma once
// TPanel: a container with a plain bevel and a centred caption. Its
// children align inside the bevels and BorderWidth.

#include "platform/components/CustomControl.h"
#include "platform/components/Label.h"

enum class TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    const char* ClassName() const override { return "TPanel"; }

    TPanelBevel GetBevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel b);
    TPanelBevel GetBevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel b);
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    // A plain field that Paint reads when it draws the caption; assigning it does not itself ask
    // for a repaint.
    TAlignment Alignment = TAlignment::taCenter;

    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    void AdjustClientRect(win::RECT& rect) override;

private:
    TPanelBevel bevelOuter_ = TPanelBevel::bvRaised;
    TPanelBevel bevelInner_ = TPanelBevel::bvNone;
    int bevelWidth_ = 1;
    // Extra inset on top of the bevels; SetBorderWidth raises negative values to 0.
    int borderWidth_ = 0;
};
