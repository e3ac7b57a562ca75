/*
 * Runs a combo box from three windows: the control, an optional edit child and a list popup that
 * exists only while dropped down. Mouse and key messages enter through Dispatch, keys typed in the
 * edit through TComboEdit, and both end in the same routines. Moving through the open list changes
 * only the popup's selection; PickByUser makes a row the chosen item and reports it. popup_
 * doubles as the "dropped down" state, so opening and closing go through SetDroppedDown, which
 * also takes and gives up the mouse capture. In csDropDown the edit holds the text and itemIndex_
 * follows it; otherwise the text comes from itemIndex_.
 */
#include "platform/components/CustomComboBox.h"
#include "platform/win/Encoding.h"

#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/NativeControls.h"

#include <algorithm>

using namespace win;

namespace {
constexpr int kButtonWidth = 17;
constexpr int kBorder = 2;
} // namespace

// The edit part: hands the combo box its keys and its loss of the focus.
class TComboEdit : public TEdit {
public:
    TComboEdit(TCustomComboBox* combo) : TEdit(combo), combo_(combo) {}
    const char* ClassName() const override { return "TComboEdit"; }
    // A key the combo box takes returns early and never reaches the edit; closing the list on exit
    // or cancel still lets the inherited handling run.
    void Dispatch(TMessage& m) override
    {
        switch (m.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (combo_->ComboKey(static_cast<WORD>(m.WParam), KeyboardShiftState())) return;
            break;
        case CM_WANTSPECIALKEY:
            if (combo_->WantsKey(static_cast<WORD>(m.WParam))) {
                m.Result = 1;
                return;
            }
            break;
        case CM_EXIT: combo_->SetDroppedDown(false); break;
        case CM_CANCELMODE:
            // A press on the combo box itself is left to its Mouse method, which decides whether
            // the list opens or closes.
            if (reinterpret_cast<TControl*>(m.LParam) != combo_) combo_->SetDroppedDown(false);
            break;
        default: break;
        }
        TEdit::Dispatch(m);
    }

private:
    TCustomComboBox* combo_;
};

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomControl(owner), items_(std::make_unique<TStringList>())
{
    // Without csCaptureMouse the inherited mouse handling does not manage the capture. The open
    // list depends on it, and losing it closes the list through WM_CAPTURECHANGED.
    ControlStyle = csSetCaption | csDoubleClicks;
    width_ = 145;
    height_ = 21;
    SetColor(clWindow);
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    SetStyle(TComboBoxStyle::csDropDown); // makes the edit part
}

TCustomComboBox::~TCustomComboBox()
{
    // The popup is a top-level window, not a child, so it has to be destroyed here. Going through
    // SetDroppedDown would run OnCloseUp during destruction.
    if (popup_) {
        DestroyWindow(popup_);
        popup_ = 0;
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    // csDropDown counts as already set only once the edit exists.
    if (style == style_ && (style == TComboBoxStyle::csDropDownList || edit_)) return;
    // Read before edit_ changes, because GetTextBuf takes the text from the edit or from the item
    // depending on it.
    const std::string text = GetText();
    style_ = style;
    if (style == TComboBoxStyle::csDropDown) {
        edit_ = new TComboEdit(this);
        edit_->SetBorderStyle(TBorderStyle::bsNone);
        edit_->SetParentColor(true);
        edit_->SetMaxLength(maxLength_);
        edit_->SetParent(this);
        edit_->OnChange = [this](TObject*) {
            if (settingText_) return;
            // Sets itemIndex_ directly: SetItemIndex would write the item's spelling over what the
            // user is typing. The first matching item wins, and text that matches none leaves -1.
            itemIndex_ = -1;
            const std::string t = edit_->GetText();
            for (int i = 0; i < items_->Count(); ++i)
                if (SameText(items_->Strings(i), t)) {
                    itemIndex_ = i;
                    break;
                }
            Change();
        };
        SetTabStop(false);
        PlaceEdit();
        // Puts the old text into the new edit and looks up its item, without running OnChange.
        SetTextBuf(text);
    } else {
        delete edit_;
        edit_ = nullptr;
        SetTabStop(true);
        Invalidate();
    }
}

bool TCustomComboBox::GetSorted() const { return items_->GetSorted(); }
void TCustomComboBox::SetSorted(bool on) { items_->SetSorted(on); }

void TCustomComboBox::SetMaxLength(int bytes)
{
    maxLength_ = std::max(0, bytes);
    if (edit_) edit_->SetMaxLength(maxLength_);
}

void TCustomComboBox::SelectAll()
{
    if (edit_) edit_->SelectAll();
}

RECT TCustomComboBox::ButtonRect()
{
    // At the initial 145 by 21 this is left 126, top 2, right 143, bottom 19.
    return RECT{width_ - kBorder - kButtonWidth, kBorder, width_ - kBorder, height_ - kBorder};
}

void TCustomComboBox::PlaceEdit()
{
    if (!edit_) return;
    const RECT b = ButtonRect();
    // At 145 by 21 the edit gets left 3 and width 123, ending at 126 where the button starts. The
    // max calls keep a very small control from asking for a negative size.
    edit_->SetBounds(kBorder + 1, kBorder, std::max(0, b.left - kBorder - 1), std::max(0, height_ - 2 * kBorder));
}

void TCustomComboBox::SetBounds(int left, int top, int width, int height)
{
    // The inherited call comes first, since PlaceEdit works from the stored width_ and height_.
    TCustomControl::SetBounds(left, top, width, height);
    PlaceEdit();
}

void TCustomComboBox::CreateWnd()
{
    TCustomControl::CreateWnd();
    PlaceEdit();
}

void TCustomComboBox::SetFocus()
{
    if (edit_) edit_->SetFocus();
    else TCustomControl::SetFocus();
}

std::string TCustomComboBox::GetTextBuf()
{
    if (edit_) return edit_->GetText();
    return itemIndex_ >= 0 && itemIndex_ < items_->Count() ? items_->Strings(itemIndex_) : std::string();
}

void TCustomComboBox::SetTextBuf(const std::string& text)
{
    // In csDropDownList, text that matches no item clears the selection, so the control shows
    // nothing.
    itemIndex_ = -1;
    for (int i = 0; i < items_->Count(); ++i)
        if (SameText(items_->Strings(i), text)) {
            itemIndex_ = i;
            break;
        }
    if (edit_) {
        // While this is set, the edit's OnChange handler ignores the change, so text set by code
        // does not run Change. It must be cleared on an exception too, or later typing would go
        // unnoticed.
        settingText_ = true;
        try {
            edit_->SetText(text);
        } catch (...) {
            settingText_ = false;
            throw;
        }
        settingText_ = false;
    }
    Invalidate();
}

void TCustomComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= items_->Count()) index = -1;
    if (edit_) SetTextBuf(index >= 0 ? items_->Strings(index) : std::string());
    // Set again after SetTextBuf, which picks the first match: with items a, b, a and index 2 it
    // would leave 0.
    itemIndex_ = index;
    if (popup_) SendMessage(popup_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Invalidate();
}

void TCustomComboBox::ItemsChanged()
{
    // The edit's text picks its item again; a list's index past the end shows nothing.
    if (edit_) {
        // In csDropDownList the index stays while the items move, so an insertion above it makes
        // another item the selected one.
        SetTextBuf(edit_->GetText());
    } else if (itemIndex_ >= items_->Count()) {
        itemIndex_ = -1;
    }
    if (popup_) {
        SendMessage(popup_, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < items_->Count(); ++i)
            SendMessage(popup_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Strings(i).c_str()));
        SendMessage(popup_, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    }
    Invalidate();
}

void TCustomComboBox::SetDroppedDown(bool on)
{
    if (on == (popup_ != 0)) return;
    if (!on) {
        // popup_ is cleared before the window goes and the capture is released, so the
        // WM_CAPTURECHANGED that follows finds the list closed and does not come back here.
        const HWND p = popup_;
        popup_ = 0;
        DestroyWindow(p);
        if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
        Invalidate();
        if (OnCloseUp) OnCloseUp(this);
        return;
    }
    if (!HandleAllocated() || !Showing()) return;
    // Runs before the list is filled, so a handler can still change the items.
    if (OnDropDown) OnDropDown(this);
    RegisterNativeControls();
    TCustomForm* form = GetParentForm(this);
    const HWND owner = form ? form->Handle() : 0;
    const HWND p = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "LISTBOX", "",
                                  WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                                      LBS_NOINTEGRALHEIGHT,
                                  0, 0, width_, 10, owner, 0, 0, nullptr);
    if (!p) return;
    popup_ = p;
    SendMessage(p, WM_SETFONT, Font()->Handle(), 0);
    for (int i = 0; i < items_->Count(); ++i)
        SendMessage(p, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Strings(i).c_str()));
    const int rowH = static_cast<int>(SendMessage(p, LB_GETITEMHEIGHT, 0, 0));
    // 20 items with DropDownCount 8 give 8 rows; an empty list still gets one. The inner max keeps
    // the upper bound of clamp from falling below the lower one.
    const int rows = std::clamp(items_->Count(), 1, std::max(1, DropDownCount));
    // The 2 extra pixels are for the top and bottom border lines.
    const int h = rows * rowH + 2;
    POINT below = ClientToScreen(POINT{0, height_});
    // Above the control when the screen has no room below it.
    if (below.y + h > GetSystemMetrics(SM_CYSCREEN)) below.y -= height_ + h;
    SetWindowPos(p, HWND_TOPMOST, below.x, below.y, width_, h, SWP_NOACTIVATE);
    SendMessage(p, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    // Shown without activation, so the focus stays in the combo box; losing it would close the
    // list.
    ShowWindow(p, SW_SHOWNA);
    // From here mouse messages go to the control even over the popup, and Mouse works out the row.
    SetCapture(Handle());
    Invalidate();
}

// Gives -1 when there is no list or the point is outside its client area, such as on the border or
// scroll bar.
int TCustomComboBox::ListRowAt(POINT screen)
{
    if (!popup_) return -1;
    POINT c = screen;
    win::ScreenToClient(popup_, &c);
    RECT r;
    win::GetClientRect(popup_, &r);
    if (!PtInRect(&r, c)) return -1;
    const LRESULT hit = SendMessage(popup_, LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y));
    if (LOWORD(hit) == 0xFFFF || HIWORD(hit)) return -1;
    return LOWORD(hit);
}

void TCustomComboBox::PickByUser(int index)
{
    if (index < 0 || index >= items_->Count()) return;
    // Compared before SetItemIndex overwrites itemIndex_. Picking the current item again runs
    // OnSelect but not OnChange.
    const bool changed = index != itemIndex_;
    SetItemIndex(index);
    if (edit_) edit_->SelectAll();
    Select();
    if (changed) Change();
}

void TCustomComboBox::Mouse(TMessage& m)
{
    // With the capture held, the pointer may be outside the control and its coordinates negative.
    // Screen coordinates are the common ground for the control and the popup.
    POINT screen{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    win::ClientToScreen(Handle(), &screen);
    const POINT local{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    const RECT self{0, 0, width_, height_};
    switch (m.Msg) {
    case WM_MOUSEMOVE:
        if (popup_) {
            const int row = ListRowAt(screen);
            if (row >= 0) SendMessage(popup_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (popup_) {
            // A press on a row waits for the release, and one on the popup's border or scroll bar
            // leaves it open. The break below keeps a press on the button from reopening the list
            // it has just closed.
            if (ListRowAt(screen) < 0) {
                RECT pr;
                GetWindowRect(popup_, &pr);
                if (!PtInRect(&pr, screen)) SetDroppedDown(false);
            }
            break;
        }
        if (!PtInRect(&self, local)) break;
        SetFocus();
        // With an edit only the button opens the list; without one the whole control does.
        if (const RECT b = ButtonRect(); !edit_ || PtInRect(&b, local)) SetDroppedDown(true);
        break;
    case WM_LBUTTONUP:
        if (popup_) {
            const int row = ListRowAt(screen);
            // A release off the rows keeps the list open, as happens after the press on the button
            // that opened it.
            if (row >= 0) {
                // Closing first means OnCloseUp runs before OnSelect and OnChange; the row was
                // read while the popup still existed.
                SetDroppedDown(false);
                PickByUser(row);
            }
        }
        break;
    default: break;
    }
}

bool TCustomComboBox::WantsKey(WORD key) const
{
    return popup_ && (key == VK_RETURN || key == VK_ESCAPE);
}

// True means the key is used up, and the callers then skip their inherited handling.
bool TCustomComboBox::ComboKey(WORD key, TShiftState shift)
{
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && (shift & ssAlt))) {
        SetDroppedDown(!popup_);
        return true;
    }
    if (key == VK_UP || key == VK_DOWN) {
        const int count = items_->Count();
        // Taken even with nothing to pick, so the arrow does not go on to the edit or the
        // inherited handling.
        if (count == 0) return true;
        if (popup_) {
            int cur = static_cast<int>(SendMessage(popup_, LB_GETCURSEL, 0, 0));
            // With no row selected, either arrow goes to row 0. At the ends the row stays: with 5
            // items, Down on row 4 clamps 5 back to 4.
            cur = cur < 0 ? 0 : std::clamp(cur + (key == VK_DOWN ? 1 : -1), 0, count - 1);
            SendMessage(popup_, LB_SETCURSEL, static_cast<WPARAM>(cur), 0);
        } else {
            const int next = itemIndex_ < 0 ? 0 : std::clamp(itemIndex_ + (key == VK_DOWN ? 1 : -1), 0, count - 1);
            // At either end of the list nothing is picked, so no events run.
            if (next != itemIndex_) PickByUser(next);
        }
        return true;
    }
    if (popup_ && key == VK_RETURN) {
        // Read before closing, which destroys the list box. With no row selected, Enter just
        // closes the list.
        const int cur = static_cast<int>(SendMessage(popup_, LB_GETCURSEL, 0, 0));
        SetDroppedDown(false);
        if (cur >= 0) PickByUser(cur);
        return true;
    }
    if (popup_ && key == VK_ESCAPE) {
        SetDroppedDown(false);
        return true;
    }
    return false;
}

void TCustomComboBox::CharKey(char c)
{
    const int count = items_->Count();
    // Control characters such as Enter or Esc also arrive as WM_CHAR. The unsigned cast keeps
    // bytes from 0x80 up from counting as negative.
    if (count == 0 || static_cast<unsigned char>(c) < ' ') return;
    const char lc = AsciiLower(c);
    const int from = popup_ ? static_cast<int>(SendMessage(popup_, LB_GETCURSEL, 0, 0)) : itemIndex_;
    for (int k = 1; k <= count; ++k) {
        // Starts after the current item and wraps, trying that item last: with 4 items and from =
        // 2 the order is 3, 0, 1, 2. With none selected it starts at 0.
        const int i = ((from < 0 ? -1 : from) + k) % count;
        const std::string s = items_->Strings(i);
        if (s.empty()) continue;
        if (AsciiLower(s[0]) != lc) continue;
        if (popup_) SendMessage(popup_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        else PickByUser(i);
        return;
    }
}

void TCustomComboBox::Change()
{
    if (OnChange) OnChange(this);
}

void TCustomComboBox::Select()
{
    if (OnSelect) OnSelect(this);
}

void TCustomComboBox::Paint()
{
    TCanvas* c = Canvas();
    const RECT all{0, 0, width_, height_};
    c->Brush()->SetColor(GetEnabled() ? GetColor() : clBtnFace);
    c->FillRect(all);
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(all);
    const RECT b = ButtonRect();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(b);
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(b.left, b.top);
    c->LineTo(b.left, b.bottom);
    // The arrow: a small triangle pointing down in the button's middle.
    const int cx = (b.left + b.right) / 2;
    const int cy = (b.top + b.bottom) / 2;
    c->Pen()->SetColor(GetEnabled() ? clBtnText : clGrayText);
    // LineTo leaves out its end point, so the four rows are 7, 5, 3 and 1 pixels wide.
    for (int i = 0; i < 4; ++i) {
        c->MoveTo(cx - 3 + i, cy - 2 + i);
        c->LineTo(cx + 4 - i, cy - 2 + i);
    }
    if (!edit_) {
        RECT t{kBorder, kBorder, b.left - 1, height_ - kBorder};
        // The highlight goes away while the list is open, since the list shows its own selection.
        const bool focused = Focused() && !popup_;
        c->Brush()->SetColor(focused ? clHighlight : (GetEnabled() ? GetColor() : clBtnFace));
        c->FillRect(t);
        c->Font()->Assign(*Font());
        if (focused) c->Font()->SetColor(clHighlightText);
        else if (!GetEnabled()) c->Font()->SetColor(clGrayText);
        const std::string text = GetText();
        // Empty text is measured as "W" to get a usable line height.
        const int th = c->TextHeight(text.empty() ? std::string("W") : text);
        // A clear brush keeps the text from painting its own background over the fill.
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        c->TextRect(t, t.left + 2, t.top + (t.bottom - t.top - th) / 2, text);
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
    }
}

void TCustomComboBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        Mouse(m);
        TCustomControl::Dispatch(m);
        return;
    case WM_MOUSEWHEEL:
        if (popup_) {
            // The wheel message comes to the control, not the popup, so it is passed on to scroll
            // the list.
            m.Result = SendMessage(popup_, m.Msg, m.WParam, m.LParam);
            return;
        }
        break;
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case CM_WANTSPECIALKEY: m.Result = WantsKey(static_cast<WORD>(m.WParam)) ? 1 : 0; return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (ComboKey(static_cast<WORD>(m.WParam), KeyboardShiftState())) return;
        break;
    case WM_CHAR:
        TCustomControl::Dispatch(m); // OnKeyPress first
        if (!edit_) CharKey(static_cast<char>(m.WParam));
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(m);
        // The selected item's highlight depends on the focus.
        Invalidate();
        return;
    case CM_EXIT: SetDroppedDown(false); break;
    case CM_CANCELMODE:
        if (reinterpret_cast<TControl*>(m.LParam) != this) SetDroppedDown(false);
        return;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the list cannot follow it any more.
        if (popup_ && static_cast<HWND>(m.LParam) != Handle()) SetDroppedDown(false);
        break;
    case CM_ENABLEDCHANGED:
        // The edit is a window of its own, so the enabled state, like the font below, has to be
        // handed on to it.
        if (edit_) edit_->SetEnabled(GetEnabled());
        break;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(m);
        if (edit_) edit_->Font()->Assign(*Font());
        return;
    default: break;
    }
    TCustomControl::Dispatch(m);
}
