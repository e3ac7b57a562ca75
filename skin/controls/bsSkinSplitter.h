#pragma once
// TbsSkinSplitter: a bar between a control aligned to one side and the rest
// of its parent. Dragging it resizes that neighbour live, never below
// MinSize and never leaving the parent's remaining controls less than
// MinSize. Skinned it paints the "vsplitter" (left or right aligned) or
// "hsplitter" (top or bottom) strip with a centred gripper and takes the
// strip's thickness; transparent, it paints nothing and keeps DefaultSize.
//
// ResizeStyle: rsUpdate resizes the neighbour live; rsLine and rsPattern
// show an inverted line where the bar will land and resize at the release;
// rsNone shows nothing until the release. AutoSnap: a drag below MinSize
// closes the neighbour (size 0) instead of stopping at MinSize.

#include "platform/components/GraphicControl.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/data/bsDataSkinControl.h"

#include <memory>

enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

class TbsSkinSplitter : public TGraphicControl, public IbsSkinReapplicable {
public:
    explicit TbsSkinSplitter(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinSplitter"; }

    int MinSize = 30;
    bool AutoSnap = true;
    TResizeStyle ResizeStyle = TResizeStyle::rsPattern;
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    // Thickness while unskinned or transparent.
    int DefaultSize = 10;
    TNotifyEvent OnMoved;

    TbsSkinData* SkinData() const override { return skin_.Data(); }
    void SetSkinData(TbsSkinData* value);
    const std::string& SkinDataName() const { return skin_.Name; }
    void SetSkinDataName(const std::string& v) { skin_.Name = v; }
    // Re-reads the element and sets the thickness from it or DefaultSize.
    void ChangeSkinData() override;
    bool Skinned() const { return skin_.Index >= 0; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Horizontal() const { return GetAlign() == TAlign::alTop || GetAlign() == TAlign::alBottom; }
    void GetSkinData();
    TControl* FindNeighbour() const;
    // The neighbour's size for a drag of delta pixels (MinSize, the room
    // left, AutoSnap).
    int DragSize(int delta) const;
    void ApplySize(int size);
    // Inverts the line where the bar lands for size (twice restores).
    void InvertLine(int size);

    TbsSkinBinding skin_{"vsplitter"};
    bool transparent_ = false;
    TbsDataSkinSplitterControl element_{"vsplitter"};
    const TbsSkinPicture* picture_ = nullptr;
    TControl* neighbour_ = nullptr;
    int downPos_ = 0;    // press position in the parent, along the drag
    int startSize_ = 0;  // the neighbour's size at the press
    int maxSize_ = 0;
    int newSize_ = 0;
    bool lineShown_ = false;
    // The strip as last built: a repaint of an unchanged bar draws it again
    // instead of building a new bitmap.
    struct Strip {
        std::unique_ptr<TbsBitmap> bitmap;
        const TbsSkinData* data = nullptr;
        uint32_t generation = 0;
        int index = -1;
        const TbsSkinPicture* picture = nullptr;
        int width = 0, height = 0;
        bool horizontal = false;
    };
    Strip strip_;
};
