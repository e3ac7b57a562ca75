#pragma once
// TbsSkinStatusBar: a bottom-aligned panel with a size grip in its
// bottom-right corner that answers the window frame's hit test as the
// bottom-right sizing corner. The grip exists only while SizeGrip is on and
// the skinned form has not hidden it (SizeGripVisible, off while maximised).

#include "skin/controls/bsSkinPanel.h"

class TbsSkinStatusBar : public TbsSkinPanel {
public:
    explicit TbsSkinStatusBar(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinStatusBar"; }

    bool GetSizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool value);
    bool GetSizeGripVisible() const { return sizeGripVisible_; }
    void SetSizeGripVisible(bool value);
    bool GripExists() const { return sizeGrip_ && sizeGripVisible_; }

    win::RECT GripperRect{};
    bool GripperTransparent = false;
    TbsSkinColor GripperTransparentColor = 0;

    // Also hands the model to every skinned child.
    void SetSkinData(TbsSkinData* value) override;
    void GetSkinData() override;
    void GetGripRect(win::RECT& g);
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void Dispatch(TMessage& m) override;

protected:
    void AdjustClientRect(win::RECT& rect) override;

private:
    static void DrawGripLines(const win::RECT& g, TCanvas* c, TColor shadow, TColor light);
    bool sizeGrip_ = false;
    bool sizeGripVisible_ = true;
};
