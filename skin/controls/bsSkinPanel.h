#pragma once
// TbsSkinPanel: the skinned container. It aligns its children inside the
// skin's client area (skinned) or inside its 1-pixel border and below its
// caption bar (unskinned), and may show a caption bar with a check box
// that enables the children, a roll-up arrow that shrinks the panel to its
// caption, a caption glyph or image, a background picture from the skin, or
// the parent through itself (TransparentMode).
//
// TbsSkinPaintPanel lets its owner paint the content (OnPanelPaint).
//
// Rolling up keeps the size constraints aside (Saved*) and clears them;
// rolling down writes them back.
// The parent's picture for the transparent modes is drawn by replaying the
// parent's paint into the off-screen bitmap (bsParentImage).

#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsSkinIni.h"
#include "skin/data/bsUtils.h"

#include <functional>

enum TbsImagePosition : uint8_t { bsipDefault, bsipLeft };
enum TbsSkinBorderStyle : uint8_t { bvFrame, bvRaised, bvLowered, bvNone };
using TbsSkinPanelNumGlyphs = int;
using TbsPaintPanelEvent = std::function<void(TCanvas* cnvs, win::RECT r)>;

class TbsSkinPanel : public TbsSkinCustomControl {
public:
    explicit TbsSkinPanel(TComponent* owner);
    ~TbsSkinPanel() override;
    const char* ClassName() const override { return "TbsSkinPanel"; }

    bool GetRibbonStyle() const { return ribbonStyle_; }
    void SetRibbonStyle(bool value);
    TbsImagePosition GetImagePosition() const { return imagePosition_; }
    void SetImagePosition(TbsImagePosition value);
    bool GetTransparentMode() const { return transparentMode_; }
    void SetTransparentMode(bool value);
    const IbsImageList* CaptionImageList = nullptr;
    int32_t GetCaptionImageIndex() const { return captionImageIndex_; }
    void SetCaptionImageIndex(int32_t value);
    int32_t RealHeight = -1;
    bool AutoEnabledControls = true;
    bool GetCheckedMode() const { return checkedMode_; }
    void SetCheckedMode(bool value);
    bool GetChecked() const { return checked_; }
    void SetChecked(bool value);
    TAlignment GetDefaultAlignment() const { return defaultAlignment_; }
    void SetDefaultAlignment(TAlignment value);
    int32_t GetDefaultCaptionHeight() const { return defaultCaptionHeight_; }
    virtual void SetDefaultCaptionHeight(int32_t value);
    TbsSkinBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TbsSkinBorderStyle value);
    bool GetCaptionMode() const { return captionMode_; }
    virtual void SetCaptionMode(bool value);
    bool GetRollUpMode() const { return rollUpMode_; }
    void SetRollUpMode(bool value);
    bool GetRollUpState() const { return rollUpState_; }
    void SetRollUpState(bool value);
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap& value);
    TbsSkinPanelNumGlyphs GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(TbsSkinPanelNumGlyphs value);
    int32_t GetSpacing() const { return spacing_; }
    void SetSpacing(int32_t value);
    TNotifyEvent OnChecked;
    TNotifyEvent OnChangeRollUpState;

    // The skin values of the "panel" element.
    win::RECT CaptionRect{};
    TAlignment Alignment = taCenter;
    std::string FontName = "Arial";
    TFontStyles FontStyle = 0;
    int32_t FontHeight = 14;
    TbsSkinColor FontColor = 0;
    win::RECT NewCaptionRect{};
    int32_t BGPictureIndex = -1;
    win::RECT CheckImageRect{}, UncheckImageRect{}, MarkFrameRect{}, FrameRect{};
    int32_t FrameLeftOffset = 0, FrameRightOffset = 0;
    win::RECT FrameTextRect{};
    int32_t SavedMaxWidth = 0, SavedMinWidth = 0, SavedMaxHeight = 0, SavedMinHeight = 0;

    // The children's area: (0, 0, Width, Height) through AdjustClientRect.
    void GetAdjustedClientRect(win::RECT& r);
    virtual void PaintTransparentContent(TCanvas*) {}

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void ChangeSkinData() override;
    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(TMessage& m) override;

protected:
    void Paint() override;
    bool CachesPaint() const override { return true; }
    bool ShowsParentPicture() const override { return transparentMode_; }
    void AdjustClientRect(win::RECT& rect) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Area r of the picture drawn at (x, y) with its bottom-left colour left out.
    void DrawSkinPiece(int x, int y, TbsBitmap& dest, const win::RECT& r);
    int GetCaptionContentWidth(TCanvas* c);
    void SetupCaptionFont(TCanvas* c, bool skinFont);
    bool Rolling = false;

private:
    void ApplyRollUp(bool up);
    void DrawSkinCaption(TbsBitmap& b);
    void PaintTransparent();
    void PaintTile(win::HDC dc, const TbsSkinPicture& p, const win::RECT& src, const win::RECT& stretchInto);
    bool TiledClient() const;

    bool ribbonStyle_ = false;
    TbsImagePosition imagePosition_ = bsipDefault;
    bool transparentMode_ = false;
    int32_t captionImageIndex_ = -1;
    bool checkedMode_ = false;
    bool checked_ = false;
    TAlignment defaultAlignment_ = taLeftJustify;
    int32_t defaultCaptionHeight_ = 22;
    TbsSkinBorderStyle borderStyle_ = bvFrame;
    bool captionMode_ = false;
    bool rollUpMode_ = false;
    bool rollUpState_ = false;
    std::unique_ptr<TBitmap> glyph_;
    TbsSkinPanelNumGlyphs numGlyphs_ = 1;
    int32_t spacing_ = 2;
};

class TbsSkinPaintPanel : public TbsSkinPanel {
public:
    explicit TbsSkinPaintPanel(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinPaintPanel"; }
    TbsPaintPanelEvent OnPanelPaint;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void PaintTransparentContent(TCanvas* cnvs) override;
    void Dispatch(TMessage& m) override;

protected:
    // The look is the application's drawing, which may change unannounced.
    bool CachesPaint() const override { return false; }
};
