#pragma once
// TbsSkinCustomControl: a skinned windowed control that cuts its element's
// picture to any size by the element's corner points (TbsSkinGeometry) and
// shapes its window by the element's mask picture.
//
// Size: while skinned, every SetBounds fits the wanted size to the element
// (fixed elements keep their size, strips their thickness); unskinned, the
// control keeps its size and takes DefaultWidth / DefaultHeight (when above
// 0) on the next ChangeSkinData.
//
// Masks: a skin may give each element its own mask picture (the element's
// size) or one mask laid out like the shared picture; the element's area is
// cut from the latter before the region is built.
//
// Region: the region handed to the window belongs to the window system from
// then on; ControlRegion only records which one was installed.

#include "skin/controls/bsSkinControl.h"
#include "skin/controls/bsSkinGeometry.h"

// The parent's picture under control, replayed into dc (erase, then paint
// with its windowless children) with the control's top-left at (0, 0). The
// parent's whole picture is kept until the parent is next invalidated, so
// the transparent children of one parent paint it once between them.
void PaintParentInto(TControl* control, win::HDC dc);
// A number that differs whenever the picture PaintParentInto gives control
// may have changed; 0 when there is no kept picture to compare.
uint64_t ParentPictureVersion(TControl* control);

class TbsSkinCustomControl : public TbsSkinControl, public TbsSkinGeometry {
public:
    explicit TbsSkinCustomControl(TComponent* owner);
    ~TbsSkinCustomControl() override;
    const char* ClassName() const override { return "TbsSkinCustomControl"; }

    // Nine-part elements painted as four borders and a client fill straight
    // on the canvas (the panels' way).
    bool DrawFrameInParts = false;
    bool UseSkinFont = true;
    const TbsSkinPicture* MaskPicture = nullptr;

    int32_t GetDefaultWidth() const { return defaultWidth_; }
    void SetDefaultWidth(int32_t value);
    int32_t GetDefaultHeight() const { return defaultHeight_; }
    void SetDefaultHeight(int32_t value);
    TFont* DefaultFont() { return defaultFont_.get(); }
    void SetDefaultFont(const TFont& value);

    virtual void DefaultFontChanged() {}
    virtual void CalcSize(int& w, int& h);
    virtual void SetControlRegion();

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void ChangeSkinData() override;
    void SetBounds(int left, int top, int width, int height) override;

    // Area r of source cut into b for the control's current size. A control
    // that keeps no picture of its whole look keeps this cut between paints,
    // while the skin, its pictures, the area, the size and the fitting stay.
    void CreateSkinControlImage(TbsBitmap& b, const TbsSkinPicture* source, const win::RECT& r);
    void CalcObjectRect(const win::RECT& r, win::RECT& newR);
    void CreateControlRegion();
    // BSM_PARENTBACKGROUNDCHANGED to every child, windowed ones by their window.
    void BroadcastParentBackgroundChanged();

protected:
    // The start of a skinned Paint: without the element's picture the
    // unskinned look is painted (false), at no size nothing is (false),
    // else the element is fitted to the size (true).
    bool FitForPaint();
    void Paint() override;
    void DefaultFontChange();

private:
    void PaintInParts();
    TbsKeptCuts cut_;
    int32_t defaultWidth_ = 0;
    int32_t defaultHeight_ = 0;
    std::unique_ptr<TFont> defaultFont_;
};
