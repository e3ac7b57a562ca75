/*
 * Keeps the screen-wide state: the list of forms, which one is active, the cursor and the font
 * names. Forms are held by plain pointer and are not deleted here. A change of the active form
 * passes through SetActiveForm, which raises OnActiveFormChange.
 */
#include "platform/components/Screen.h"

#include "platform/components/Form.h"
#include "platform/components/Strings.h"
#include "platform/win/Screen.h"

#include <algorithm>

using namespace win;

TScreen* Screen = new TScreen();

HCURSOR CursorHandle(TCursor c)
{
    switch (c) {
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crHourGlass: return IDC_WAIT;
    case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return IDC_ARROW;
    }
}

TScreen::TScreen() : TComponent(nullptr) {}

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

void TScreen::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    ::win::SetCursor(LoadCursor(0, CursorHandle(cursor)));
}

int TScreen::Width() const { return ScreenSize().cx; }
int TScreen::Height() const { return ScreenSize().cy; }
RECT TScreen::WorkAreaRect() const { return WorkArea(); }

TStrings* TScreen::Fonts()
{
    // Built on the first call and kept; the returned list stays owned by TScreen.
    if (!fonts_) {
        fonts_ = std::make_unique<TStringList>();
        for (const char* face : {"宋体", "新宋体", "黑体", "微软雅黑", "楷体", "Arial", "Courier New", "Tahoma",
                                 "Times New Roman", "Verdana"})
            fonts_->Add(face);
        fonts_->Sort();
    }
    return fonts_.get();
}

void TScreen::AddForm(TCustomForm* form)
{
    // A form added twice keeps its first place in the list.
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    // Done after the erase, so an OnActiveFormChange handler no longer finds the form in the list.
    if (activeForm_ == form) SetActiveForm(nullptr);
}

void TScreen::SetActiveForm(TCustomForm* form)
{
    if (form == activeForm_) return;
    // Stored before the event, so the handler already sees the new form, or null when none is
    // active.
    activeForm_ = form;
    if (OnActiveFormChange) OnActiveFormChange(this);
}
