#pragma once
// A frame button drawn from the skin: normal, active, pressed and disabled
// faces. The pressed face shows while the button is down with the cursor on
// it; a press ends at the release.

#include "skin/windows/bsActiveSkinObject.h"

class TMenuItem;

class TbsSkinButtonObject : public TbsActiveSkinObject {
public:
    TbsSkinButtonObject(TbsSkinForm* form, const TbsDataSkinObject* data);

    bool Down = false;
    bool PopupUp = false;
    // The menu a press opens (nil: none); the button stays down until the
    // menu closes.
    TMenuItem* MenuItem = nullptr;
    win::RECT DisableSkinRect{};
    win::RECT DownSkinRect{};

    void SetDown(bool value);
    // Opens MenuItem below the button (through its own skinned popup menu
    // when it belongs to one, else through the form's menu engine).
    void TrackMenu();
    void Draw(TCanvas* cnvs, bool update) override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseUp(int x, int y, TMouseButton button) override;
    void MouseEnter() override;
    void MouseLeave() override;
};
