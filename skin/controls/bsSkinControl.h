#pragma once
// TbsSkinControl: the windowed root of every skinned control.
//
// A control names its skin element in SkinDataName and holds the skin model
// in SkinData. It keeps no pointer to the element's descriptor: the element
// is looked up again by name (GetSkinData) whenever it is needed, and the
// control is unskinned (SkinElementIndex -1) while the model is missing,
// empty or lacks the name. Each paint builds the whole look in a fresh
// off-screen bitmap (CreateControlDefaultImage unskinned, else
// CreateControlSkinImage) and copies it in one draw, so the background is
// never erased.
//
// The skin model is not a framework component, so the control cannot hear
// its removal through Notification; it holds the model's life token
// instead, and a model that has been destroyed reads as nil.
//
// Paint cache: a control whose look depends only on its own state (its
// CachesPaint is true) keeps its finished picture between paints, and a
// paint that finds it still good copies it instead of building the look
// again. It is good while the size, the skin model and its generation, and
// the element name are those it was built with, and until the control is
// invalidated (every state change repaints through Invalidate) or gets any
// message other than painting and a few queries (enabling, focus, font,
// text, the mouse...). A transparent control's picture also holds its
// parent's: it is kept while the parent's picture stays the same. A picture
// out of date is made again in the same bitmaps (TbsBitmap::Renew), and
// the look Paint builds for it too, while the size stays.
//
// A control that keeps its picture and has windowless children paints them
// over a copy of it (ShownPicture) and shows that copy: its transparent
// children read their background from it, and a repaint that changes
// nothing neither copies it to the window nor paints the parent again.

#include "platform/components/CustomControl.h"
#include "platform/win/Messages.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/data/bsSkinData.h" // BSM_PARENTBACKGROUNDCHANGED

#include <cstdint>
#include <memory>
#include <string>

class TbsSkinData;
class TbsBitmap;

class TbsSkinControl : public TCustomControl {
public:
    explicit TbsSkinControl(TComponent* owner);
    ~TbsSkinControl() override;
    const char* ClassName() const override { return "TbsSkinControl"; }

    // The skin model, nil when none was set or the one set is gone.
    TbsSkinData* SkinData() const;
    const std::string& SkinDataName() const { return skinDataName_; }

    // Re-resolves the element: SkinElementIndex from the model.
    virtual void GetSkinData();
    // Stores only; the name takes effect at the next GetSkinData.
    virtual void SetSkinDataName(const std::string& value);
    // Stores, then ChangeSkinData unless value is nil, the skin is empty or
    // the control is being designed.
    virtual void SetSkinData(TbsSkinData* value);
    virtual void CreateControlDefaultImage(TbsBitmap& b);
    virtual void CreateControlSkinImage(TbsBitmap& b);
    // Re-applies the skin: GetSkinData, then Repaint.
    virtual void ChangeSkinData();
    // A skin starts loading: drop the binding.
    virtual void BeforeChangeSkinData();
    virtual void SpareSkinHook() {}
    virtual void ParentBackgroundChanged() {}

    bool Designing() const { return (ComponentState() & csDesigning) != 0; }

    bool InWMPaint = false;
    win::HRGN ControlRegion = 0;
    std::string HintTitle;
    int32_t HintImageIndex = 0;
    TImageList* HintImageList = nullptr;
    int32_t SkinElementIndex = -1;

    void Dispatch(TMessage& message) override;
    void Invalidate() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Forgets the kept picture: the next paint builds the look again.
    void DropPaintCache();
    // How many times the look was built into the kept picture (for tests
    // and benchmarks that check the cache is used).
    uint32_t PaintCacheBuilds() const { return cacheBuilds_; }
    // The kept picture, made now when it is missing or out of date; nil for
    // a control that keeps none (see CachesPaint). version receives a number
    // that changes whenever the picture is made again.
    const TbsBitmap* KeptPicture(uint64_t* version);
    // What the client area shows when the control keeps its picture: the
    // kept picture with the windowless children painted over it. Made again
    // after the control or a windowless child was invalidated (only the
    // children's areas are painted again while the kept picture stays);
    // version changes only when these pixels came out different. Nil as
    // KeptPicture, and for a control with a frame around its client area.
    const TbsBitmap* ShownPicture(uint64_t* version);

protected:
    void Paint() override;
    void PaintWindow(win::HDC dc) override;
    // True for controls whose picture may be kept between paints: it covers
    // every pixel and depends on nothing but the control's own state.
    virtual bool CachesPaint() const { return false; }
    // True for controls that show their parent's picture through them: the
    // kept picture is good only while the parent's is the same and the
    // control has not moved.
    virtual bool ShowsParentPicture() const { return false; }
    // The erase step of a control that draws its whole look when erased:
    // nothing while the window waits for its paint, which draws the same.
    void PaintOnErase(win::HDC dc);
    // WM_ERASEBKGND of such a control: its look into the message's DC (when
    // draw, and not inside its own paint); the background counts as erased.
    void EraseMessage(TMessage& m, bool draw = true);
    // CM_DIALOGCHAR: the control's accelerator, when canFocused and it can
    // take the focus, focuses it and answers the message (true).
    bool AccelFocus(TMessage& m, bool canFocused);

private:
    struct PaintCache;
    struct Overlay;
    // The WM_PAINT of a control with windowless children: its shown picture
    // copied, when the window does not show it already. False when it keeps
    // no picture.
    bool PaintShownPicture();
    TbsSkinBinding binding_;
    std::string skinDataName_;
    std::unique_ptr<PaintCache> cache_;
    // The kept picture's look buffer while that picture is being made.
    TbsBitmap* look_ = nullptr;
    std::unique_ptr<Overlay> overlay_;
    uint32_t cacheBuilds_ = 0;
    uint32_t drops_ = 0;
};

// A new number for a kept picture, never given before.
uint64_t NextSkinPictureVersion();

// Messages that neither change a control's state nor tell of a change: a
// kept picture survives them.
bool KeepsPaintCache(win::UINT msg);

// The skin model a control may use now: set, alive and not Empty.
TbsSkinData* UsableSkin(TbsSkinData* data);
