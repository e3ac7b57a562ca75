#pragma once
// TbsSkinCheckRadioBox: the skinned check box and radio box (Radio).
//
// Two looks: framed (the element's picture cut to size, the check image
// centred in the element's check area and the caption in its text area,
// morphing between the normal and the active frame as the push button
// does) and Flat (the parent shows through; the check image at the left,
// an optional image and the caption beside it).
//
// Value: State and Checked stay consistent; a grayed box cleared with
// SetChecked(False) stays grayed. Boxes of one parent with the same
// non-zero GroupIndex exclude each other.

#include "platform/components/Button.h"
#include "skin/controls/bsButtonCore.h"
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsSkinIni.h"
#include "skin/data/bsUtils.h"

class TbsSkinCheckRadioBox : public TbsSkinCustomControl {
public:
    explicit TbsSkinCheckRadioBox(TComponent* owner);
    ~TbsSkinCheckRadioBox() override;
    const char* ClassName() const override { return "TbsSkinCheckRadioBox"; }

    bool MousePressed = false;
    bool UseSkinFontColor = true;
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool GetAllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value);
    TCheckBoxState GetState() const { return state_; }
    void SetState(TCheckBoxState value);
    const IbsImageList* Images = nullptr;
    int32_t GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t value);
    bool GetFlat() const { return flat_; }
    void SetFlat(bool value);
    bool ClicksDisabled = false;
    bool GetCanFocused() const { return canFocused_; }
    void SetCanFocused(bool value);
    bool MouseIn = false;
    int32_t GroupIndex = 0;
    TNotifyEvent OnClick;
    bool GetChecked() const { return checked_; }
    void SetChecked(bool value);
    win::RECT NewCheckImageRect{}, NewTextArea{};
    bool GetRadio() const { return radio_; }
    void SetRadio(bool value);
    double MorphKf = 0;

    // Skin values.
    std::string FontName = "Arial";
    TFontStyles FontStyle = 0;
    int32_t FontHeight = 14;
    TbsSkinColor FontColor = 0, ActiveFontColor = 0, FrameFontColor = 0, UnEnabledFontColor = 0;
    win::RECT ActiveSkinRect{}, CheckImageArea{}, TextArea{};
    win::RECT CheckImageRect{}, UnCheckImageRect{}, ActiveCheckImageRect{}, ActiveUnCheckImageRect{};
    win::RECT UnEnabledCheckImageRect{}, UnEnabledUnCheckImageRect{}, GrayedCheckImageRect{},
        ActiveGrayedCheckImageRect{};
    bool Morphing = false;
    TbsMorphKind MorphKind = mkDefault;

    virtual void Toggle();
    bool CanMorph() const;
    bool IsFocusedBox();
    bool Hot() { return MouseIn || IsFocusedBox(); }
    bool MorphRunning() const { return morph_.Running(); }

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap&) override {}
    void ChangeSkinData() override;
    void ParentBackgroundChanged() override;
    void CalcSize(int& w, int& h) override;
    void WndProc(TMessage& m) override;
    void Dispatch(TMessage& m) override;

protected:
    void Paint() override;
    bool CachesPaint() const override { return true; }
    bool ShowsParentPicture() const override { return flat_; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void MorphOrRepaint();
    void StartMorph();
    void StopMorph() { morph_.Stop(); }
    void DrawFace(TbsBitmap& b, const win::RECT& r, bool active);
    // The check image of the present state at (x, y).
    void DrawStateImage(TbsBitmap& b, int x, int y);
    void DrawCheckImage(TbsBitmap& b, int x, int y, const win::RECT& r);
    void DrawGrayedImage(TbsBitmap& b, int x, int y, const win::RECT& r);
    void DrawPlainBox(TbsBitmap& b);
    void PaintFlat();
    void SetupFont(TFont& f, bool skinned);

    bool wordWrap_ = false;
    bool allowGrayed_ = false;
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
    int32_t imageIndex_ = 0;
    bool flat_ = true;
    bool canFocused_ = true;
    bool checked_ = false;
    bool radio_ = false;
    TbsMorphStepper morph_{MorphKf};
};
