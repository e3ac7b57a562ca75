/*
 * Keeps the settings of a native edit window in fields and passes them on whenever a window
 * exists. CreateParams turns some into style flags, CreateWnd sends the rest as messages, and
 * DestroyWnd reads selection and modify flag back for the next window. Dispatch handles the
 * notifications that return and leaves other messages to TWinControl.
 */
#include "platform/components/CustomEdit.h"
#include "platform/win/Encoding.h"

#include "platform/win/Gdi.h"
#include "platform/win/controls/Controls.h"

#include <vector>

using namespace win;

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = csCaptureMouse | csSetCaption | csDoubleClicks | csFramed;
    width_ = 121;
    height_ = 21;
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "EDIT");
    p.Style |= ES_AUTOHSCROLL;
    if (borderStyle_ == TBorderStyle::bsSingle) p.Style |= WS_BORDER;
    if (readOnly_) p.Style |= ES_READONLY;
    if (charCase_ == TEditCharCase::ecUpperCase) p.Style |= ES_UPPERCASE;
    if (charCase_ == TEditCharCase::ecLowerCase) p.Style |= ES_LOWERCASE;
    if (passwordChar_) p.Style |= ES_PASSWORD;
}

void TCustomEdit::CreateWnd()
{
    // Raised only while the base makes the window, and lowered on the exception path too, because
    // Dispatch drops EN_CHANGE as long as it is set.
    creating_ = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
    const HWND h = Handle();
    SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    SendMessage(h, EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar_), 0);
    SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(leftMargin_, rightMargin_));
    SendMessage(h, EM_SETMODIFY, modified_, 0);
    // The message wants start and end, not a length: start 3 with length 4 is sent as 3 and 7.
    SendMessage(h, EM_SETSEL, static_cast<WPARAM>(selStart_), selStart_ + selLength_);
}

void TCustomEdit::DestroyWnd()
{
    // A window made again (RecreateWnd) keeps the selection and the modify flag.
    modified_ = GetModified();
    // Read while the handle still exists; after the base call the getters could only return these
    // same fields.
    selStart_ = GetSelStart();
    selLength_ = GetSelLength();
    TWinControl::DestroyWnd();
}

void TCustomEdit::SetMaxLength(int bytes)
{
    maxLength_ = bytes < 0 ? 0 : bytes;
    if (HandleAllocated()) SendMessage(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetCharCase(TEditCharCase c)
{
    if (c == charCase_) return;
    charCase_ = c;
    // The text already there follows the new case, as what is typed from now on will.
    if (c != TEditCharCase::ecNormal) {
        std::string t = GetText();
        t = c == TEditCharCase::ecUpperCase ? win::AnsiUpperCase(t) : win::AnsiLowerCase(t);
        if (t != GetText()) SetText(t);
    }
    // The case is a creation style set in CreateParams, so a live window is made again. Going back
    // to ecNormal leaves the text as it is.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetPasswordChar(char c)
{
    if (c == passwordChar_) return;
    passwordChar_ = c;
    if (HandleAllocated()) {
        SendMessage(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(c), 0);
        Invalidate();
    }
}

void TCustomEdit::SetReadOnly(bool on)
{
    readOnly_ = on;
    if (HandleAllocated()) SendMessage(Handle(), EM_SETREADONLY, on, 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle style)
{
    if (style == borderStyle_) return;
    borderStyle_ = style;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetMargins(int left, int right)
{
    leftMargin_ = left < 0 ? 0 : left;
    rightMargin_ = right < 0 ? 0 : right;
    if (HandleAllocated())
        SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(leftMargin_, rightMargin_));
}

bool TCustomEdit::GetModified()
{
    // Typing changes the flag in the window, so the field is refreshed from there on each call and
    // answers alone only when there is no window.
    if (HandleAllocated()) modified_ = SendMessage(Handle(), EM_GETMODIFY, 0, 0) != 0;
    return modified_;
}

void TCustomEdit::SetModified(bool on)
{
    modified_ = on;
    if (HandleAllocated()) SendMessage(Handle(), EM_SETMODIFY, on, 0);
}

int TCustomEdit::GetSelStart()
{
    if (!HandleAllocated()) return selStart_;
    DWORD start = 0;
    DWORD end = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

int TCustomEdit::GetSelLength()
{
    if (!HandleAllocated()) return selLength_;
    DWORD start = 0;
    DWORD end = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

void TCustomEdit::SetSelStart(int pos)
{
    selStart_ = pos < 0 ? 0 : pos;
    // Moving the start collapses the selection, so set the start first and the length after:
    // SetSelStart(2), then SetSelLength(3) selects bytes 2 to 4.
    selLength_ = 0;
    if (HandleAllocated()) SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(selStart_), selStart_);
}

void TCustomEdit::SetSelLength(int length)
{
    const int start = GetSelStart();
    selStart_ = start;
    selLength_ = length < 0 ? 0 : length;
    if (HandleAllocated()) SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(start), start + selLength_);
}

std::string TCustomEdit::GetSelText()
{
    const std::string t = GetText();
    // substr throws when the start lies past the end, which a stored start may do without a
    // window: 10 in a text of 4 bytes is cut to 4 and gives an empty string. A length that is too
    // long is cut by substr itself.
    const size_t start = std::min(t.size(), static_cast<size_t>(GetSelStart()));
    return t.substr(start, static_cast<size_t>(GetSelLength()));
}

void TCustomEdit::SetSelText(const std::string& text)
{
    // Only a window can replace a selection, so one is made if needed, and CreateWnd gives it the
    // stored range first. TRUE lets the user undo the replacement.
    HandleNeeded();
    SendMessage(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomEdit::SelectAll()
{
    selStart_ = 0;
    selLength_ = static_cast<int>(GetText().size());
    if (HandleAllocated()) SendMessage(Handle(), EM_SETSEL, 0, -1);
}

bool TCustomEdit::CanUndo()
{
    return HandleAllocated() && SendMessage(Handle(), EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::ClearUndo()
{
    if (HandleAllocated()) SendMessage(Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
}

void TCustomEdit::Change()
{
    if (OnChange) OnChange(this);
}

void TCustomEdit::ColorQuery(TMessage& m)
{
    const HDC dc = static_cast<HDC>(m.WParam);
    SetTextColor(dc, ColorToRGB(Font()->GetColor()));
    SetBkColor(dc, ColorToRGB(GetColor()));
    // The result is the brush the window fills its background with.
    m.Result = static_cast<LRESULT>(Brush()->Handle());
}

void TCustomEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CN_COMMAND:
        // The window's own EN_CHANGE while it is being made is the text it was given, no user change.
        if (HIWORD(m.WParam) == EN_CHANGE && !creating_) Change();
        return;
    case CN_CTLCOLOREDIT:
    // A read-only or disabled edit asks with the static message, so both queries get the same
    // colours.
    case CN_CTLCOLORSTATIC: ColorQuery(m); return;
    case CM_TEXTCHANGED:
        // Text set while there is no window still reports a change.
        if (!HandleAllocated()) Change();
        return;
    default: break;
    }
    TWinControl::Dispatch(m);
}
