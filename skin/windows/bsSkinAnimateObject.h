#pragma once
// A frame object shown from a strip of equally sized frames in one skin
// picture, one frame at a time. As a caption button ("buttonstyle") the
// strip plays forward while the cursor is over it and back when it leaves,
// a press shows the pressed face and a click runs the object's command (or
// opens its menu). Without "buttonstyle" it shows its first frame, its
// pressed face while pressed, and only fires the object events.
//
// The form's frame-animation timer (25 ms) calls AnimateStep on every
// Active object that is not held down; a frame lasts TimerInterval ms,
// rounded up to a whole number of ticks.

#include "skin/windows/bsActiveSkinObject.h"

class TMenuItem;

class TbsSkinAnimateObject : public TbsActiveSkinObject {
public:
    TbsSkinAnimateObject(TbsSkinForm* form, const TbsDataSkinObject* data);

    int Frame = 1;
    int TickCount = 25;
    int TimerInterval = 50;
    TMenuItem* MenuItem = nullptr;
    bool PopupUp = false;
    bool Down = false;
    bool MenuTracking = false;
    int CountFrames = 1;
    bool Cycle = false;
    bool ButtonStyle = false;
    bool Increment = true;
    TbsStdCommand Command = cmDefault;
    win::RECT DownSkinRect{};
    win::RECT RestoreRect{};
    win::RECT RestoreActiveRect{};
    win::RECT RestoreInActiveRect{};
    win::RECT RestoreDownRect{};
    std::string RestoreHint;
    std::string NormalHint;

    // The command's state is in effect (maximised, minimised, rolled up).
    bool RestoreFace();
    // The picture rectangle of frame n (1-based) of the strip in use.
    win::RECT FrameRect(int n);
    void AnimateStep();
    void SetFrame(int n);
    void ExecuteCommand();
    void TrackMenu();
    // The object's menu closed: the strip runs back to frame 1.
    void MenuClosed();

    void ShowGlowLayer() override;
    void HideGlowLayer() override;
    void Draw(TCanvas* cnvs, bool update) override;
    void DblClick() override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseUp(int x, int y, TMouseButton button) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void StartTimerOrRepaint();
};
