#pragma once
// The caption command buttons: close, maximise/restore, minimise, system
// menu, roll-up, minimise to tray, or a free command. While the command's
// state is in effect (maximised, minimised, rolled up) the button shows its
// restore faces and hint. Buttons made without a skin (the form's default
// buttons) draw a built-in look with the command's glyph.
//
// A command runs when the button is released with the cursor on it.

#include "skin/windows/bsSkinButtonObject.h"

class TbsSkinStdButtonObject : public TbsSkinButtonObject {
public:
    TbsSkinStdButtonObject(TbsSkinForm* form, const TbsDataSkinObject* data);

    bool Skinned = false;
    TbsStdCommand Command = cmDefault;
    win::RECT RestoreRect{};
    win::RECT RestoreActiveRect{};
    win::RECT RestoreInActiveRect{};
    win::RECT RestoreDownRect{};
    std::string RestoreHint;
    std::string NormalHint;

    // The command's state is in effect.
    bool RestoreFace();
    // The small icon stands for the system-menu button.
    bool IconCase();
    void ExecuteCommand();
    void DrawDefault(TCanvas* cnvs);

    bool HitTestMask(int x, int y) override;
    void ShowGlowLayer() override;
    void HideGlowLayer() override;
    bool IsMorphing() override;
    void Draw(TCanvas* cnvs, bool update) override;
    void DblClick() override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseUp(int x, int y, TMouseButton button) override;
    void MouseEnter() override;
    void MouseLeave() override;
};
