#pragma once
// A frame button drawn from the skin: normal, active, pressed and disabled
// faces. The pressed face shows while the button is down with the cursor on
// it; a press ends at the release.

#include "skin/windows/bsActiveSkinObject.h"

class TbsSkinButtonObject : public TbsActiveSkinObject {
public:
    TbsSkinButtonObject(TbsSkinForm* form, const TbsDataSkinObject* data);

    bool Down = false;
    bool PopupUp = false;
    win::RECT DisableSkinRect{};
    win::RECT DownSkinRect{};

    void SetDown(bool value);
    void Draw(TCanvas* cnvs, bool update) override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseUp(int x, int y, TMouseButton button) override;
    void MouseEnter() override;
    void MouseLeave() override;
};
