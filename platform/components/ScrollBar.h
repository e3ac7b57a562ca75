#pragma once
// TScrollBar over the "SCROLLBAR" window. The bar only reports what the user
// asks for; the control moves Position by SmallChange (arrows), LargeChange
// (track) or to the thumb, within Min .. Max - PageSize + 1 (Max when
// PageSize is 0), after OnScroll may change or veto the new position.
// OnChange runs whenever Position really changes.

#include "platform/components/ScrollingWinControl.h" // TScrollBarKind


enum class TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
                         scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);
    const char* ClassName() const override { return "TScrollBar"; }

    TScrollBarKind GetKind() const { return kind_; }
    void SetKind(TScrollBarKind kind);
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    int GetPosition() const { return position_; }
    int GetPageSize() const { return pageSize_; }
    void SetMin(int v) { SetParams(position_, v, max_ < v ? v : max_); }
    void SetMax(int v) { SetParams(position_, min_ > v ? v : min_, v); }
    void SetPosition(int v) { SetParams(v, min_, max_); }
    void SetPageSize(int v);
    // Sets range and position at once (the position clamped into the range).
    void SetParams(int position, int min, int max);
    int SmallChange = 1;
    int LargeChange = 1;

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    virtual void Change();
    virtual void Scroll(TScrollCode code, int& pos);

private:
    int LastPosition() const;
    void UpdateBar();
    TScrollBarKind kind_ = TScrollBarKind::sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int pageSize_ = 0;
};
