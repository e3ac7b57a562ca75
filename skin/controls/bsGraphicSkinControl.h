/*
 * Declares two layers of windowless control, the base holding the skin binding, element index and
 * image hooks, and the derived one adding default sizes, a default font and the frame state of
 * TbsSkinGeometry. The base Paint calls the virtual GetSkinData and then one of the two virtual
 * image methods, so a derived class changes its look by overriding those. SkinElementIndex is the
 * state they share.
 */
#pragma once
// The windowless mirrors of the skinned bases: TbsGraphicSkinControl (on
// TGraphicControl) and the resizable TbsGraphicSkinCustomControl. They bind
// to their element and paint off screen as the windowed ones do, without a
// window region, piecewise painting or the parent-background broadcast.

#include "platform/components/GraphicControl.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/controls/bsSkinGeometry.h"

#include <cstdint>
#include <memory>
#include <string>

class TbsSkinData;
class TbsBitmap;

class TbsGraphicSkinControl : public TGraphicControl {
public:
    explicit TbsGraphicSkinControl(TComponent* owner);
    ~TbsGraphicSkinControl() override;
    const char* ClassName() const override { return "TbsGraphicSkinControl"; }

    TbsSkinData* SkinData() const;
    // A new name takes effect at the next GetSkinData, not when it is written.
    std::string SkinDataName;

    virtual void GetSkinData();
    virtual void SetSkinData(TbsSkinData* value);
    virtual void CreateControlDefaultImage(TbsBitmap& b);
    virtual void CreateControlSkinImage(TbsBitmap& b);
    virtual void ChangeSkinData();
    virtual void BeforeChangeSkinData();

    bool Designing() const { return (ComponentState() & csDesigning) != 0; }

    std::string HintTitle;
    int32_t HintImageIndex = 0;
    TImageList* HintImageList = nullptr;
    // Position of the element in the model's list, or -1 while unskinned; it holds for the current
    // skin only and must be looked up again after a change.
    int32_t SkinElementIndex = -1;

protected:
    void Paint() override;

private:
    TbsSkinBinding binding_;
};

class TbsGraphicSkinCustomControl : public TbsGraphicSkinControl, public TbsSkinGeometry {
public:
    explicit TbsGraphicSkinCustomControl(TComponent* owner);
    ~TbsGraphicSkinCustomControl() override;
    const char* ClassName() const override { return "TbsGraphicSkinCustomControl"; }

    bool UseSkinFont = true;
    int32_t GetDefaultWidth() const { return defaultWidth_; }
    void SetDefaultWidth(int32_t value);
    int32_t GetDefaultHeight() const { return defaultHeight_; }
    void SetDefaultHeight(int32_t value);
    // The control owns the font. Changes made through this pointer arrive at DefaultFontChange by
    // way of OnChange.
    TFont* DefaultFont() { return defaultFont_.get(); }
    void SetDefaultFont(const TFont& value);

    virtual void DefaultFontChanged() {}
    // Receives the wanted size and returns the size to use through the same two references.
    virtual void CalcSize(int& w, int& h);

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void ChangeSkinData() override;
    void SetBounds(int left, int top, int width, int height) override;
    void CreateSkinControlImage(TbsBitmap& b, const TbsSkinPicture* source, const win::RECT& r);

protected:
    void DefaultFontChange();

private:
    // Zero means no default, in which case losing the skin leaves this dimension as it is.
    int32_t defaultWidth_ = 0;
    int32_t defaultHeight_ = 0;
    std::unique_ptr<TFont> defaultFont_;
};
