#pragma once
// TbsSkinHint: makes the application's hints skinned windows
// (TbsSkinHintWindow) drawn from the skin's HINTWINDOW element or in a
// default look, optionally with a bold title and an image, and offers timed
// hints not tied to a control (ShowDelayedHint / HideHint) for frame
// objects, menus and pickers.
//
// Only an active TbsSkinHint among the main form's components serves the
// hint window. The component chains into the application: it puts back
// the hint window class and the OnShowHint handler it replaced when it is
// freed, so no hook is left pointing at a freed component.

#include "platform/components/Component.h"
#include "platform/components/ApplicationHints.h"
#include "platform/components/HintWindow.h"
#include "platform/components/ImageList.h"
#include "platform/components/Timer.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"

#include <string>

class TbsSkinHint;

class TbsSkinHintWindow : public THintWindow {
public:
    explicit TbsSkinHintWindow(TComponent* owner);
    ~TbsSkinHintWindow() override;
    const char* ClassName() const override { return "TbsSkinHintWindow"; }

    void ActivateHint(win::RECT rect, const std::string& hint) override;
    void ActivateHintWithTitle(win::RECT rect, const std::string& title, TImageList* images, int imageIndex,
                               const std::string& hint);
    // The active hint component of the main form, or nullptr.
    static TbsSkinHint* FindHintComponent();

    win::RECT NewClientRect{};
    win::POINT NewLeftTop{}, NewRightTop{}, NewLeftBottom{}, NewRightBottom{};
    TbsSkinHint* HintComponent = nullptr;
    TbsSkinData* SkinData = nullptr;
    win::HRGN Region = 0;
    bool LayeredOn = false;
    uint8_t AppliedAlpha = 0;
    bool WithTitle = false;
    std::string Title;
    TImageList* TitleImages = nullptr;
    int TitleImageIndex = -1;

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void Paint() override;

private:
    void Activate(win::RECT rect, const std::string& hint);
    void PrepareFont(TCanvas* c);
    win::SIZE MeasureHint();
    void FixSkinnedSize(win::SIZE& s);
    void SetRegion();
    const TbsSkinPicture* HintPicture() const;
};

class TbsSkinHint : public TComponent {
public:
    explicit TbsSkinHint(TComponent* owner);
    ~TbsSkinHint() override;
    const char* ClassName() const override { return "TbsSkinHint"; }

    TShowHintEvent OnShowHint;
    bool GetActive() const { return active_; }
    void SetActive(bool value);
    TbsSkinData* SkinData = nullptr;
    TbsSkinHintWindow* HintWindow = nullptr;
    bool AlphaBlend = false;
    uint8_t AlphaBlendValue = 0;
    bool AlphaBlendAnimation = false;
    TFont DefaultFont;
    bool UseSkinFont = true;
    TTimer* DelayTimer = nullptr;
    std::string DelayedText;
    std::string LineSeparator = "@";
    std::string HintTitle;
    int HintImageIndex = 0;
    TImageList* HintImageList = nullptr;

    // Shows text at the cursor after the application's hint pause, for the
    // hide pause.
    void ShowDelayedHint(const std::string& text);
    // Cancels a pending timed hint and hides a shown one.
    void HideHint();
    // Rows of the cursor below its hot spot.
    int MeasureCursorHeight() const;
    // Each separator becomes a line break.
    void ReplaceLineSeparators(std::string& text) const;
    void ShowHintHook(std::string& hintStr, bool& canShow, THintInfo& hintInfo);

private:
    bool active_ = true;
    THintWindowFactory savedHintClass_;
    TShowHintEvent savedOnShowHint_;
    bool hooked_ = false;
    bool delayShown_ = false;
};
