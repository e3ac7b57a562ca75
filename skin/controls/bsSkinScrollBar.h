#pragma once
// TbsSkinScrollBar: the self-drawn scroll bar placed beside lists, memos
// and views. One small model (Min, Max, PageSize, Position); every paint,
// press, move and timer tick derives the geometry from it anew (CalcRects),
// so nothing acts on rectangles an earlier paint left behind.
//
// The thumb's length is proportional to PageSize over the range (at least
// its minimum, at most the track), its centre linear in Position between
// TrackStart and TrackEnd. Buttons and page clicks repeat through window
// timer 1: a step at the press, none at 500 ms, then one every 50 ms.
//
// SetRange takes (min, max, page size, position); page size and position
// have types of their own so that a call with the two swapped does not
// compile.

#include "platform/components/ScrollingWinControl.h"
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsSkinIni.h"

struct TbsScrollPageSize {
    int32_t Value;
};
struct TbsScrollPosition {
    int32_t Value;
};

class TbsSkinScrollBar : public TbsSkinCustomControl {
public:
    explicit TbsSkinScrollBar(TComponent* owner);
    ~TbsSkinScrollBar() override;
    const char* ClassName() const override { return "TbsSkinScrollBar"; }

    TScrollBarKind GetKind() const { return kind_; }
    void SetKind(TScrollBarKind value);
    int32_t GetMin() const { return min_; }
    void SetMin(int32_t value);
    int32_t GetMax() const { return max_; }
    void SetMax(int32_t value);
    int32_t GetPosition() const { return position_; }
    void SetPosition(int32_t value);
    int32_t GetPageSize() const { return pageSize_; }
    void SetPageSize(int32_t value);
    void SetRange(int32_t aMin, int32_t aMax, TbsScrollPageSize aPageSize, TbsScrollPosition aPosition);
    int32_t SmallChange = 1;
    int32_t LargeChange = 1;
    void SetSmallChange(int32_t value) { SmallChange = value; }
    void SetLargeChange(int32_t value) { LargeChange = value; }
    bool GetBoth() const { return both_; }
    void SetBoth(bool value);
    std::string BothSkinDataName = "bothhscrollbar";
    int32_t GetBothMarkerWidth() const { return bothMarkerWidth_; }
    void SetBothMarkerWidth(int32_t value);
    bool GetCanFocused() const { return canFocused_; }
    void SetCanFocused(bool value);
    TNotifyEvent OnChange, OnLastChange, OnUpButtonClick, OnDownButtonClick, OnPageUp, OnPageDown;

    // Parts: 0 the thumb, 1 the up button (increases Position), 2 the down button.
    struct Part {
        win::RECT R{};
        bool MouseIn = false;
        bool Down = false;
    };
    Part Parts[3];
    win::RECT TrackRect{};
    int TrackStart = 0, TrackEnd = 0, ThumbPos = 0;
    int ActivePart = -1, OldActivePart = -1, CapturePart = -1;
    int TimerMode = 0;
    bool FirstTick = false, MouseIsDown = false, Dragging = false;
    int DragStartCoord = 0, DragStartPos = 0, LastX = 0, LastY = 0;

    // Skin values of the "scrollbar" element, in picture coordinates.
    win::RECT TrackArea{}, UpButtonRect{}, ActiveUpButtonRect{}, DownUpButtonRect{}, DownButtonRect{},
        ActiveDownButtonRect{}, DownDownButtonRect{}, ThumbRect{}, ActiveThumbRect{}, DownThumbRect{};
    int32_t ThumbOffset1 = 0, ThumbOffset2 = 0;
    bool ThumbTransparent = false;
    TbsSkinColor ThumbTransparentColor = 0;
    bool ThumbStretchEffect = false;
    int32_t ThumbMinSize = 0, ThumbMinPageSize = 0;
    win::RECT GlyphRect{}, ActiveGlyphRect{}, DownGlyphRect{};
    bool GlyphTransparent = false;
    TbsSkinColor GlyphTransparentColor = 0;

    void CalcRects();
    // The position for a thumb centre at distance d from TrackStart.
    int32_t PositionFromOffset(int d);

    void GetSkinData() override;
    void CalcSize(int& w, int& h) override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void WndProc(TMessage& m) override;
    void Dispatch(TMessage& m) override;

protected:
    bool CachesPaint() const override { return true; }
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Vertical() const { return kind_ == TScrollBarKind::sbVertical; }
    int32_t Clamp(int32_t value) const;
    void SetTimer1(win::UINT ms);
    void KillTimer1();
    void StopTimer();
    void HitTestParts(int x, int y);
    void PartEnter(int i);
    void PartLeave(int i);
    void PartDown(int i, int x, int y);
    void PartUp(int i);
    void StepUp();
    void StepDown();
    void Timer();
    bool BeforeThumb(int x, int y) const;
    bool AfterThumb(int x, int y) const;
    void DrawSkinThumb(TbsBitmap& b, const TbsPictureRef& src);

    TScrollBarKind kind_ = TScrollBarKind::sbHorizontal;
    int32_t min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0;
    bool both_ = false;
    int32_t bothMarkerWidth_ = 19;
    bool canFocused_ = false;
    std::string savedSkinDataName_;
    bool settingFocus_ = false;
    bool timerOn_ = false;
};
