#pragma once
// TbsSkinExPanel: a container with a caption strip carrying a close button
// (hides the panel) and a roll button (collapses it to its caption, upward
// or sideways to a vertical strip with text reading upward).
//
// Moveable and Sizeable are answered through the non-client hit test, so
// the window system's own move and size loop moves the panel inside its
// parent (by the caption) and sizes it (by its right and bottom edges).
//
// While collapsed every child is hidden, the size constraints are set
// aside, SetBounds keeps the collapsed thickness and no sizing code is
// given. Expanding restores the exact size and shows every child.

#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsUtils.h"

#include <memory>

enum TbsExPanelRollKind { rkRollHorizontal, rkRollVertical };

class TbsSkinExPanel : public TbsSkinCustomControl {
public:
    explicit TbsSkinExPanel(TComponent* owner);
    ~TbsSkinExPanel() override;
    const char* ClassName() const override { return "TbsSkinExPanel"; }

    bool Moveable = false;
    bool Sizeable = false;
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap& value);
    int GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    int32_t GetSpacing() const { return spacing_; }
    void SetSpacing(int32_t value);
    const IbsImageList* CaptionImageList = nullptr;
    int32_t GetCaptionImageIndex() const { return captionImageIndex_; }
    void SetCaptionImageIndex(int32_t value);
    int32_t GetDefaultCaptionHeight() const { return defaultCaptionHeight_; }
    void SetDefaultCaptionHeight(int32_t value);
    TbsExPanelRollKind GetRollKind() const { return rollKind_; }
    void SetRollKind(TbsExPanelRollKind value);
    bool GetRollState() const { return rollState_; }
    void SetRollState(bool value);
    int32_t RealWidth = 0;
    int32_t RealHeight = 0;
    bool GetShowRollButton() const { return showButton_[1]; }
    void SetShowRollButton(bool value);
    bool GetShowCloseButton() const { return showButton_[0]; }
    void SetShowCloseButton(bool value);
    TNotifyEvent OnChangeRollState;
    TNotifyEvent OnClose;

    // Hides the panel (showing it again is the owner's business).
    void Close();
    int GetRollWidth() const;
    int GetRollHeight() const;

    // The caption buttons as last laid out: 0 close, 1 roll; client coordinates.
    struct TCaptionButton {
        win::RECT R{};
        bool MouseIn = false;
        bool Down = false;
    };
    const TCaptionButton& Button(int index) const { return buttons_[index]; }
    int ActiveButton = -1;
    int OldActiveButton = -1;
    int CaptureButton = -1;
    // Lays the buttons out for the current state and size (as every paint does).
    void LayoutButtons();

    // ---- skin values ----
    win::RECT RollHSkinRect{}, RollVSkinRect{};
    int32_t RollLeftOffset = 0, RollRightOffset = 0, RollTopOffset = 0, RollBottomOffset = 0;
    win::RECT RollVCaptionRect{}, RollHCaptionRect{};
    win::RECT CloseButtonRect{}, CloseButtonActiveRect{}, CloseButtonDownRect{};
    win::RECT HRollButtonRect{}, HRollButtonActiveRect{}, HRollButtonDownRect{};
    win::RECT HRestoreButtonRect{}, HRestoreButtonActiveRect{}, HRestoreButtonDownRect{};
    win::RECT VRollButtonRect{}, VRollButtonActiveRect{}, VRollButtonDownRect{};
    win::RECT VRestoreButtonRect{}, VRestoreButtonActiveRect{}, VRestoreButtonDownRect{};
    win::RECT CaptionRect{};
    std::string FontName = "Arial";
    int32_t FontHeight = 14;
    TFontStyles FontStyle = 0;
    TbsSkinColor FontColor = 0;
    bool ButtonsTransparent = false;
    TbsSkinColor ButtonsTransparentColor = 0;

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void ChangeSkinData() override;
    void SetBounds(int left, int top, int width, int height) override;
    void AdjustClientRect(win::RECT& r) override;
    void Dispatch(TMessage& m) override;

protected:
    bool CachesPaint() const override { return true; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

private:
    bool Skinned() const { return SkinElementIndex != -1 && Picture; }
    bool VerticalStrip() const { return rollState_ && rollKind_ == rkRollHorizontal; }
    // The caption area at the current size (skinned: the element's).
    win::RECT CaptionArea() const;
    // Room the shown buttons take from the text.
    int ButtonsUsed() const;
    void DrawButton(win::HDC dc, int index);
    void DrawCaptionContent(TbsBitmap& b, win::RECT k, TColor color, const TFont& font);
    void HitTestButtons(int x, int y);
    void RedrawButtons();
    int NCHitTest(win::POINT p);

    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    int32_t spacing_ = 2;
    int32_t captionImageIndex_ = -1;
    int32_t defaultCaptionHeight_ = 21;
    TbsExPanelRollKind rollKind_ = rkRollVertical;
    bool rollState_ = false;
    bool rolling_ = false;
    bool showButton_[2] = {true, true};
    TCaptionButton buttons_[2];
    TSizeConstraints saved_;
};
