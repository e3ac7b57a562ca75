#pragma once
// TUpDown over the "msctls_updown32" window: a position in Min .. Max
// stepped by its two arrows (Increment at a time). With an Associate the
// buddy control shows the position as its text (thousands separated unless
// Thousands is off). OnChanging may refuse a step; OnClick tells which
// arrow stepped it.

#include "platform/components/WinControl.h"

enum class TUDBtnType { btNext, btPrev };
enum class TUDOrientation { udHorizontal, udVertical };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* owner);
    const char* ClassName() const override { return "TUpDown"; }

    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition();
    void SetPosition(int v);
    int Increment = 1;
    bool GetWrap() const { return wrap_; }
    void SetWrap(bool on);
    bool GetThousands() const { return thousands_; }
    void SetThousands(bool on);
    TUDOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TUDOrientation o);
    TWinControl* GetAssociate() const { return associate_; }
    void SetAssociate(TWinControl* buddy);

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void UpdateBuddyText();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    bool wrap_ = false;
    bool thousands_ = true;
    TUDOrientation orientation_ = TUDOrientation::udVertical;
    TWinControl* associate_ = nullptr;
};
