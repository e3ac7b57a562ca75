#pragma once
// TbsSkinGauge: a progress gauge. The element ("gauge", "vgauge" when
// vertical) gives a progress area inside the control picture and a
// progress picture laid over the filled part with fixed end pieces; an
// optional text shows ProgressText and/or the percentage.
//
// Highlight animation (StartAnimation): a run shows the element's
// ProgressAnimationCountFrames highlight frames over the fill, one every
// ProgressAnimationTimerInterval ms, then pauses ProgressAnimationPause ms
// and runs again. Its two timers are stopped, not freed, when it stops, so
// a handler may stop it from inside a tick.

#include "skin/controls/bsSkinCustomControl.h"

#include <functional>

using TbsGaugePaintEvent = std::function<void(TCanvas* Cnvs, win::RECT AProgressArea, win::RECT AProgressRect)>;

class TbsSkinGauge : public TbsSkinCustomControl {
public:
    explicit TbsSkinGauge(TComponent* owner);
    ~TbsSkinGauge() override;
    const char* ClassName() const override { return "TbsSkinGauge"; }

    int32_t GetMinValue() const { return minValue_; }
    void SetMinValue(int32_t v);
    int32_t GetMaxValue() const { return maxValue_; }
    void SetMaxValue(int32_t v);
    int32_t GetValue() const { return value_; }
    // Clamped to the range; a change invalidates.
    void SetValue(int32_t v);
    bool GetVertical() const { return vertical_; }
    void SetVertical(bool v);
    bool GetShowPercent() const { return showPercent_; }
    void SetShowPercent(bool v);
    bool GetShowProgressText() const { return showProgressText_; }
    void SetShowProgressText(bool v);
    const std::string& GetProgressText() const { return progressText_; }
    void SetProgressText(const std::string& v);
    TbsGaugePaintEvent OnGaugePaint;
    int32_t GetProgressAnimationPause() const { return animationPause_; }
    // Negative values are refused; a running pause keeps its interval.
    void SetProgressAnimationPause(int32_t v);
    void StartAnimation();
    void StopAnimation();
    bool AnimationRunning() const;
    // The highlight frame shown (1 .. count), 0 none.
    int AnimationFrame() const { return frame_; }

    // The value shown; a descendant may show another one.
    virtual int32_t GetProgressValue() { return value_; }
    // The filled part of area for value v.
    win::RECT GetProgressRect(const win::RECT& area, int32_t v) const;
    // The text drawn for value v ("" draws nothing).
    std::string ProgressLabel(int32_t v) const;

    void GetSkinData() override;
    void CalcSize(int& w, int& h) override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void ChangeSkinData() override;

protected:
    bool CachesPaint() const override { return true; }

private:
    void BeginFrames();
    void NextFrame();
    void EndFrames();
    void DrawProgressText(TCanvas* c, int32_t v);

    int32_t minValue_ = 0, maxValue_ = 100, value_ = 50;
    bool vertical_ = false;
    bool showPercent_ = false, showProgressText_ = false;
    std::string progressText_;
    win::RECT progressAreaRect_{}, progressRect_{}, progressArea_{};
    int beginOffset_ = 0, endOffset_ = 0;
    std::string fontName_ = "Arial";
    TFontStyles fontStyle_{};
    int fontHeight_ = 14;
    TColor fontColor_ = 0;
    bool progressTransparent_ = false, progressStretch_ = false;
    TColor progressTransparentColor_ = 0;
    win::RECT animationRect_{};
    int animationFrames_ = 0, animationInterval_ = 0;
    int32_t animationPause_ = 3000;
    int frame_ = 0;
    class TTimer* pauseTimer_ = nullptr;
    class TTimer* frameTimer_ = nullptr;
};
