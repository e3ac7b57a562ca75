#pragma once
// TbsSkinButton: the skinned push button, and the rules the button family
// shares.
//
// Faces: the element gives normal (SkinRect), active, down, focused and
// disabled rectangles of one picture; Paint picks one by state and cuts it
// to the button's size. With skin effects on, a change of the hot state
// blends the normal and active faces over five 20 ms ticks (morph), a skin
// frame animation may run through the cells of AnimateSkinRect, and a glow
// picture is shown in a layered window around the button.
//
// Modes: a plain button clicks at a release over it; GroupIndex > 0 makes
// radio-like siblings; CheckedMode toggles Down at each click (clicking at
// the press that puts it down and at the release that raises it);
// RepeatMode clicks first after 500 + RepeatInterval ms of holding and then
// every RepeatInterval ms.
//
// Timers are created on first use and stopped, not freed, when done: a
// tick may end its own timer, and a stopped timer is never called again.
//
// The button's OnClick is its own (it hides the control's): the framework's
// click on release does not reach it; clicks come from ButtonClick only,
// which a call of Click (a click by the program) makes too.
//
// What the family shares lives in its TbsButtonCore (Core()); the members
// below forward to it.

#include "skin/controls/bsButtonCore.h"
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsSkinMessages.h"

#include <functional>
#include <memory>

class TbsLayerManager;
class TbsBitmap;

// BSM_SHOWGLOWLAYER, BSM_HIDEGLOWLAYER: skin/data/bsSkinMessages.h.

class TbsSkinButton : public TbsSkinCustomControl, public TbsButtonFamily<TbsSkinButton> {
public:
    explicit TbsSkinButton(TComponent* owner);
    ~TbsSkinButton() override;
    const char* ClassName() const override { return "TbsSkinButton"; }

    TbsButtonCore& Core() { return core_; }
    const TbsButtonCore& Core() const { return core_; }

    // ---- published state ----
    bool AlwaysShowLayeredFrame = false;
    bool KeyboardClicks = true;
    bool GetDefault() const { return default_; }
    void SetDefault(bool value);
    bool Cancel = false;
    int ModalResult = 0;
    bool GetCanFocused() const { return canFocused_; }
    void SetCanFocused(bool value);
    void SetDown(bool value);
    void SetGroupIndex(int32_t value);
    void ImagesMenuChanged() { Repaint(); }
    TNotifyEvent OnClick;

    // ---- run-time state ----
    // Descendants set it while their menu is open.
    bool HoldDown = false;
    bool DefaultActive = false;
    bool ClicksDisabled = false;
    std::unique_ptr<TbsLayerManager> GlowLayer;

    // ---- operations ----
    virtual void CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn);
    virtual void ButtonClick();
    // 1-based cell of the Glyph strip for a state.

    bool IsFocusedButton();
    bool Hot() { return MouseIn || IsFocusedButton(); }
    void ShowGlowLayer();
    void HideGlowLayer();

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap&) override {}
    void ChangeSkinData() override;
    void BeforeChangeSkinData() override;
    void CalcSize(int& w, int& h) override;
    void Click() override;

    void WndProc(TMessage& m) override;
    void Dispatch(TMessage& m) override;

protected:
    bool MotionHot() override { return Hot(); }
    void Paint() override;
    bool CachesPaint() const override { return true; }
    void CreateWnd() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

    void DrawContent(TbsBitmap& b, const win::RECT& content, bool aDown, bool aMouseIn, TColor fontColor,
                     const TFont& font);
    // The skin font (or DefaultFont) with the skin's charset.
    void FaceFont(TFont& font);
    void MorphOrRepaint() { core_.MorphOrRepaint(); }

private:
    bool Changes();
    void CMMouseEnter(TMessage& m);
    void CMMouseLeave(TMessage& m);
    void CMFocusChanged(TMessage& m);
    void CMDialogKey(TMessage& m);
    void CMDialogChar(TMessage& m);

    bool default_ = false;
    bool canFocused_ = true;
    TbsButtonCore core_;
};
