#pragma once
// TbsSkinGeometry: what a resizable skinned control copies from its
// element's frame descriptor, and the fitting of that frame to a size.
// The windowed and the windowless resizable bases both carry it, so the
// corner points, rectangles and stretch flags read as fields of the control.
//
// ResizeMode: -1 no SkinRect, 0 fixed size, 1 nine parts, 2 three parts
// across, 3 three parts down. There is no minimum size: a size below the
// element's gives negative offsets, which the picture builders accept.

#include "platform/win/Types.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinIni.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TbsDataSkinCustomControl;
class TbsSkinData;
class TbsSkinPicture;

class TbsSkinGeometry {
public:
    win::POINT LeftTopPoint{}, RightTopPoint{}, LeftBottomPoint{}, RightBottomPoint{};
    win::RECT SkinRect{};
    win::RECT SkinClientRect{};
    win::POINT NewLeftTopPoint{}, NewRightTopPoint{}, NewLeftBottomPoint{}, NewRightBottomPoint{};
    win::RECT NewClientRect{};
    // Pictures of the skin model, not owned; nil when absent.
    const TbsSkinPicture* Picture = nullptr;
    int32_t ResizeMode = -1;
    bool StretchEffect = false;
    TbsStretchType StretchType = stFull;
    bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;

    // From SkinRect and the corner points.
    int32_t GetResizeMode() const;
    // Copies the frame of a descriptor (not its pictures).
    void CopyFrame(const TbsDataSkinCustomControl& d);
    // Fits a wanted size to the element and moves the New* values to it.
    void FitSize(int& w, int& h);
    // Cuts area r of source into b for a control of width x height; the
    // ends are measured in SkinRect even when r is another state's area.
    void CutImage(TbsBitmap& b, const TbsPictureRef& source, const win::RECT& r, int width, int height) const;
    // Everything CutImage takes from the geometry, the skin model (its
    // pictures change only with its generation) and the arguments, as the
    // key of a kept cut (TbsKeptCuts).
    std::vector<int64_t> CutKey(const TbsSkinData* data, const TbsSkinPicture* source, const win::RECT& r, int width,
                                int height) const;
    // Moves a rectangle given in SkinRect coordinates to width x height.
    void CalcObjectRect(const win::RECT& r, win::RECT& newR, int width, int height) const;

    TbsFramePoints OldPoints() const { return {LeftTopPoint, RightTopPoint, LeftBottomPoint, RightBottomPoint, SkinClientRect}; }
    TbsFramePoints NewPoints() const
    {
        return {NewLeftTopPoint, NewRightTopPoint, NewLeftBottomPoint, NewRightBottomPoint, NewClientRect};
    }
    TbsFrameStretch Stretch() const
    {
        TbsFrameStretch s;
        s.Left = LeftStretch;
        s.Top = TopStretch;
        s.Right = RightStretch;
        s.Bottom = BottomStretch;
        s.Effect = StretchEffect;
        s.Type = StretchType;
        return s;
    }
};

// Area r of a skin picture copied into b (b takes r's size); nothing when
// the picture has no bitmap.
void CopyPictureArea(TbsBitmap& b, const TbsSkinPicture& picture, const win::RECT& r);
// Area r of a skin picture put on dest at (x, y), leaving out the pixels of
// the area's bottom-left colour (the skins' way of marking a piece's
// background). Written pixel by pixel, clipped to dest.
void DrawPictureAreaKeyed(TbsBitmap& dest, int x, int y, const TbsSkinPicture& picture, const win::RECT& r);

// Cut skin pictures a control keeps between paints, each under the key of
// everything it was cut from (the skin model and its generation, the
// picture, the areas, the size, the state): a few at most, the oldest
// going first.
class TbsKeptCuts {
public:
    explicit TbsKeptCuts(size_t most = 1) : most_(most) {}
    // b made a copy of the picture kept under key: false when none is.
    bool CopyTo(const std::vector<int64_t>& key, TbsBitmap& b) const;
    void Keep(std::vector<int64_t> key, const TbsBitmap& b);
    void Clear() { cuts_.clear(); }

private:
    struct Cut;
    size_t most_;
    std::vector<std::shared_ptr<Cut>> cuts_;
};
