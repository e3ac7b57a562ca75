#pragma once
// TbsSkinTrackEdit: a skinned edit for one integer between MinValue and
// MaxValue. Typing is filtered to digits and one leading minus; a number
// above the range is replaced while typing, one below a positive minimum
// stays on screen (the value is clamped) until the focus leaves. Up, Down
// and the wheel step by Increment. The edit's button opens a slider
// (TbsSkinPopupTrackBar), a borderless popup below the edit (above it near
// the bottom of the work area) that never takes the focus.
//
// Decisions of our own: a typed number beyond the 32-bit range counts as
// the nearest 32-bit value (then clamped); after a typed number was
// replaced the caret stays at the end of the text, so typing goes on there.

#include "skin/boxes/bsSkinEdit.h"
#include "skin/controls/bsSkinTrackBar.h"

class TbsSkinTrackEdit;

enum class TbsTrackBarPopupKind { tbpRight, tbpLeft };

class TbsSkinPopupTrackBar : public TbsSkinTrackBar {
public:
    explicit TbsSkinPopupTrackBar(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinPopupTrackBar"; }
    TbsSkinTrackEdit* TrackEdit = nullptr;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
};

class TbsSkinTrackEdit : public TbsSkinCustomEdit {
public:
    explicit TbsSkinTrackEdit(TComponent* owner);
    ~TbsSkinTrackEdit() override;
    const char* ClassName() const override { return "TbsSkinTrackEdit"; }

    int Increment = 1;
    bool SupportUpDownKeys = true;
    TbsTrackBarPopupKind PopupKind = TbsTrackBarPopupKind::tbpRight;
    int TrackBarWidth = 0;
    std::string TrackBarSkinDataName = "htrackbar";
    bool AlphaBlend = false;
    uint8_t AlphaBlendValue = 0;
    bool AlphaBlendAnimation = false;
    bool GetJumpWhenClick() const { return slider_->JumpWhenClick; }
    void SetJumpWhenClick(bool value) { slider_->JumpWhenClick = value; }

    int GetMinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    int GetMaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }
    int GetValue() const { return value_; }
    void SetValue(int value);
    int ClampValue(int value) const;

    TbsSkinPopupTrackBar* Slider() const { return slider_; }
    void ShowTrackBar();
    void HideTrackBar();
    void ToggleTrackBar();
    bool IsValidKey(char ch);
    bool IsValidText(const std::string& s) const;
    bool NeedsCorrection(int v, int n) const;

    void Dispatch(TMessage& message) override;

protected:
    void Change() override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;

private:
    void SyncFromTrackBar();
    void Step(int by);
    void SetTextQuietly(const std::string& text, bool& flag);

    bool settingText_ = false;
    bool correcting_ = false;
    int minValue_ = 0, maxValue_ = 100, value_ = 0;
    TbsSkinPopupTrackBar* slider_ = nullptr;
};
