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
// click on release does not reach it; clicks come from ButtonClick only.

#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsSkinIni.h"
#include "skin/data/bsUtils.h"
#include "platform/components/Timer.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/menus/bsSkinImagesMenu.h"

#include <functional>
#include <memory>

class TbsLayerManager;
class TbsBitmap;

// Posted by the button to itself so that the glow follows the mouse event.
constexpr win::UINT BSM_SHOWGLOWLAYER = win::WM_USER + 290;
constexpr win::UINT BSM_HIDEGLOWLAYER = win::WM_USER + 291;

using TbsButtonPaintEvent = std::function<void(TObject* sender, TCanvas* canvas, win::RECT r, bool aDown,
                                               bool aMouseIn, bool& drawDefault)>;

// The values a button of the family copies from its element (GetSkinData).
struct TbsButtonSkinValues {
    std::string FontName = "Arial";
    TFontStyles FontStyle = 0;
    int32_t FontHeight = 14;
    TbsSkinColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, DisabledFontColor = 0;
    win::RECT ActiveSkinRect{}, DownSkinRect{}, DisabledSkinRect{}, FocusedSkinRect{};
    bool Morphing = false;
    TbsMorphKind MorphKind = mkDefault;
    win::RECT AnimateSkinRect{};
    int32_t FrameCount = 0, AnimateInterval = 25;
    bool ShowFocus = false;
    win::RECT MenuMarkerFlatRect{}, MenuMarkerRect{}, MenuMarkerActiveRect{}, MenuMarkerDownRect{};
    TbsSkinColor MenuMarkerTransparentColor = 0;
    int32_t GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
    int32_t GlowLayerOffsetLeft = 0, GlowLayerOffsetRight = 0, GlowLayerOffsetTop = 0, GlowLayerOffsetBottom = 0;
    int32_t GlowLayerShowOffsetX = 0, GlowLayerShowOffsetY = 0, GlowLayerAlphaBlendValue = 255;


    // Copies d; the empty active, down and marker rectangles fall back as
    // the family does. skinRect is the element's normal face.
    void ReadButtonValues(const TbsDataSkinButtonControl& d, const win::RECT& skinRect);
    // The caption colour of a face: DefaultFont's while enabled without the
    // skin's colours, else the disabled, down, active or normal one.
    TColor FaceColor(bool enabled, bool useSkinFontColor, TColor defaultColor, bool aDown, bool aMouseIn) const;
    // The cell of AnimateSkinRect for frame n (1-based) of FrameCount.
    win::RECT AnimationCell(int n, const win::RECT& skinRect) const;
};

// Blends `from` towards `to` by kf with kind's routine and draws it at (0,0).
void DrawMorphedFaces(win::HDC dc, const TbsBitmap& from, const TbsBitmap& to, TbsMorphKind kind, double kf);

// The unskinned fills of the family: pressed and hot faces in a navy frame.
constexpr TColor kbsButtonDownFill = 0xB59385; // red 133, green 147, blue 181
constexpr TColor kbsButtonHotFill = 0xD2BDB6;  // red 182, green 189, blue 210

// The family's timers: created on first use, stopped (never freed) when done.
void RestartButtonTimer(TTimer*& timer, TComponent* owner, win::UINT interval, TNotifyEvent tick);
inline bool ButtonTimerRunning(const TTimer* t) { return t && t->GetEnabled(); }
inline void StopButtonTimer(TTimer* t)
{
    if (t) t->SetEnabled(false);
}

// The family's moving parts: the morph between the normal and active faces
// (five 20 ms steps), the skin frame animation and the repeat clicks (first
// after 500 ms, then every RepeatInterval ms), on timers owned by the
// button; and the click rules of a left press and release. The button
// answers the hooks.
class TbsButtonMotion {
public:
    virtual ~TbsButtonMotion() = default;
    bool RepeatMode = false;
    bool AllowAllUp = false;
    bool JustChecked = false;
    bool MouseIn = false;
    bool MousePressed = false;
    bool UpOnRelease = false;
    double MorphKf = 0;
    int32_t AnimationFrame = 0;
    bool AnimationForward = true;

    bool MorphRunning() const { return ButtonTimerRunning(morphTimer_); }
    bool AnimationRunning() const { return ButtonTimerRunning(animationTimer_); }
    bool RepeatRunning() const { return ButtonTimerRunning(repeatTimer_); }
    void StartMorph();
    void StopMorph() { StopButtonTimer(morphTimer_); }
    void StartAnimation(bool forward);
    void StopAnimation();
    void StartRepeat();
    void StopRepeat() { StopButtonTimer(repeatTimer_); }

protected:
    // A left press: down (clicking at once when checked or grouped, starting
    // the repeat otherwise), or marking a grouped down button to come up.
    void LeftPress();
    // A left release: the checked button's second click, the plain button's
    // click over it, a grouped button raised with AllowAllUp.
    void LeftRelease();
    virtual bool ButtonIsDown() const = 0;
    virtual void ButtonSetDown(bool value) = 0;
    // Down := False without a repaint.
    virtual void ButtonDropDown() = 0;
    virtual int32_t ButtonGroup() const = 0;
    virtual bool ButtonCheckedMode() const = 0;
    virtual TComponent* MotionOwner() = 0;
    virtual void MotionRepaint() = 0;
    // Skinned and able to morph now.
    virtual bool MotionCanMorph() = 0;
    // The state the morph heads for: the active face when true.
    virtual bool MotionHot() = 0;
    virtual void MotionClick() = 0;
    virtual int32_t MotionFrameCount() const = 0;
    virtual int32_t MotionAnimateInterval() const = 0;
    virtual int32_t MotionRepeatInterval() const = 0;

private:
    void MorphTick();
    void AnimationTick();
    void RepeatTick();
    TTimer* morphTimer_ = nullptr;
    TTimer* animationTimer_ = nullptr;
    TTimer* repeatTimer_ = nullptr;
    bool repeatDelay_ = false;
};

class TbsSkinButton : public TbsSkinCustomControl, public TbsButtonSkinValues, public TbsButtonMotion {
public:
    explicit TbsSkinButton(TComponent* owner);
    ~TbsSkinButton() override;
    const char* ClassName() const override { return "TbsSkinButton"; }

    // ---- published state ----
    bool GetCheckedMode() const { return checkedMode_; }
    void SetCheckedMode(bool value);
    bool AlwaysShowLayeredFrame = false;
    bool KeyboardClicks = true;
    bool UseSkinFontColor = true;
    bool UseSkinSize = true;
    int32_t RepeatInterval = 100;
    bool GetDefault() const { return default_; }
    void SetDefault(bool value);
    bool Cancel = false;
    int ModalResult = 0;
    bool GetCanFocused() const { return canFocused_; }
    void SetCanFocused(bool value);
    bool GetDown() const { return down_; }
    void SetDown(bool value);
    int32_t GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int32_t value);
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap& value);
    TbsNumGlyphs GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(TbsNumGlyphs value);
    int32_t GetMargin() const { return margin_; }
    void SetMargin(int32_t value);
    int32_t GetSpacing() const { return spacing_; }
    void SetSpacing(int32_t value);
    TbsButtonLayout GetLayout() const { return layout_; }
    void SetLayout(TbsButtonLayout value);
    const IbsImageList* ImageList = nullptr;
    // The face can show the images menu's chosen image (and caption); it
    // follows the menu's choice.
    TbsSkinImagesMenu* GetSkinImagesMenu() const { return skinImagesMenu_; }
    void SetSkinImagesMenu(TbsSkinImagesMenu* value);
    bool UseImagesMenuImage = false;
    bool UseImagesMenuCaption = false;
    void ImagesMenuChanged() { Repaint(); }
    int32_t GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t value);
    TNotifyEvent OnClick;
    TbsButtonPaintEvent OnPaint;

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
    int GetGlyphNumber(bool aDown, bool aMouseIn) const;

    bool SkinEffectsEnabled() const;
    bool CanMorph() const;
    bool IsFocusedButton();
    bool Hot() { return MouseIn || IsFocusedButton(); }
    bool Animates() const;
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
    bool ButtonIsDown() const override { return down_; }
    void ButtonSetDown(bool value) override { SetDown(value); }
    void ButtonDropDown() override { down_ = false; }
    int32_t ButtonGroup() const override { return groupIndex_; }
    bool ButtonCheckedMode() const override { return checkedMode_; }
    TComponent* MotionOwner() override { return this; }
    void MotionRepaint() override { Repaint(); }
    bool MotionCanMorph() override { return SkinElementIndex != -1 && CanMorph(); }
    bool MotionHot() override { return Hot(); }
    void MotionClick() override { ButtonClick(); }
    int32_t MotionFrameCount() const override { return FrameCount; }
    int32_t MotionAnimateInterval() const override { return AnimateInterval; }
    int32_t MotionRepeatInterval() const override { return RepeatInterval; }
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
    void MorphOrRepaint();

private:
    bool Changes();
    void CreateStretchedButtonImage(TbsBitmap& b, const win::RECT& r, win::RECT& content);
    void CMMouseEnter(TMessage& m);
    void CMMouseLeave(TMessage& m);
    void CMFocusChanged(TMessage& m);
    void CMDialogKey(TMessage& m);
    void CMDialogChar(TMessage& m);

    bool checkedMode_ = false;
    bool default_ = false;
    bool canFocused_ = true;
    bool down_ = false;
    int32_t groupIndex_ = 0;
    std::unique_ptr<TBitmap> glyph_;
    TbsNumGlyphs numGlyphs_ = 1;
    int32_t margin_ = -1;
    int32_t spacing_ = 1;
    TbsButtonLayout layout_ = blGlyphLeft;
    int32_t imageIndex_ = -1;
    TbsSkinImagesMenu* skinImagesMenu_ = nullptr;
};
