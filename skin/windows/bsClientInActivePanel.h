#pragma once
// TbsClientInActivePanel: while a skinned form with ClientInActiveEffect is
// inactive, this panel covers its client area with a picture of it taken
// at deactivation, washed out with the form's background (or blurred), so
// that the inactive window reads as such. It goes when the form is active
// again.

#include "skin/controls/bsSkinPanel.h"
#include "skin/data/bsBitmap.h"

#include <memory>

class TCustomForm;
enum class TbsClientInActiveEffect;

class TbsClientInActivePanel : public TbsSkinPaintPanel {
public:
    explicit TbsClientInActivePanel(TComponent* owner);
    const char* ClassName() const override { return "TbsClientInActivePanel"; }

    std::unique_ptr<TbsBitmap> Snapshot;
    // paintBackground draws the form's own background into a DC (the
    // washed-out look blends it over the picture at alpha 170).
    void ShowSnapshot(TCustomForm* form, TbsClientInActiveEffect effectType,
                      const std::function<void(win::HDC)>& paintBackground);
    void HideSnapshot();

    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
};
