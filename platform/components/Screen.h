#pragma once
// TScreen (Screen): the forms in creation order, the active form, the
// pointer shape, the screen's size and work area, and the font names.

#include "platform/components/Component.h"
#include "platform/components/Control.h"
#include "platform/win/Types.h"

#include <memory>
#include <vector>

constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The platform cursor of a TCursor (crDefault and unknown values: the arrow).
win::HCURSOR CursorHandle(TCursor cursor);

class TScreen : public TComponent {
public:
    TScreen();
    const char* ClassName() const override { return "TScreen"; }

    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;

    // Not crDefault: every window shows this cursor (a busy pointer).
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    int Width() const;
    int Height() const;
    win::RECT WorkAreaRect() const;
    int WorkAreaWidth() const { return win::RectW(WorkAreaRect()); }
    int WorkAreaHeight() const { return win::RectH(WorkAreaRect()); }
    // The face names the text layer knows (sorted).
    TStrings* Fonts();

    TNotifyEvent OnActiveFormChange;

    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form);

private:
    std::vector<TCustomForm*> forms_;
    TCustomForm* activeForm_ = nullptr;
    TCursor cursor_ = crDefault;
    std::unique_ptr<TStringList> fonts_;
};

extern TScreen* Screen;
