/*
 * Draws and runs a skinned combo box: a box with a drop button and either a child editor or
 * painted item text, plus a popup list in a window of its own. The list holds the items and the
 * highlighted index, while the box keeps its own text and the committed index. Keys, wheel and
 * mouse reach the box directly or through hooks on the window procedures of the editor and the
 * inner list, and end in CommitByUser, a move of the highlight, or CloseUp. DropDown must run
 * before CloseUp has any effect, since it records the index that a cancel restores. Painting goes
 * from the layout rectangles to a bitmap, skinned or plain.
 */
#include "skin/boxes/bsSkinComboBox.h"

#include "skin/boxes/bsBoxPaint.h"
#include "skin/boxes/bsCustomEdit.h"

#include "platform/components/Application.h"
#include "platform/components/Canvas.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

namespace {
// Timer id on the box's own window. Dispatch compares WM_TIMER's WParam with it and leaves other
// ids to the base class.
constexpr uintptr_t kScrollTimer = 1;
using boxpaint::Fill;
using boxpaint::FramedFill;
using boxpaint::kDownFill;
using boxpaint::kHotFill;

// Chooses the charsets for which EditWndProc treats a key release as a possible input-method
// commit and clears the selected tail before completing again.
bool IsDbcsCharset(uint8_t cs) { return cs == 128 || cs == 134 || cs == 136; }
} // namespace

// ================================================================ drop-down

TbsPopupListBox::TbsPopupListBox(TComponent* owner) : TbsSkinListBox(owner)
{
    ControlStyle |= csAcceptsControls | csNoDesignVisible | csReplicatable;
    SetVisible(false);
}

void TbsPopupListBox::CreateParams(TCreateParams& p)
{
    // The base class fills the structure first. Style and ExStyle are then replaced, not added to,
    // so that WS_CHILD and any border bits are gone: a popup must not be clipped to the combo box.
    // WS_EX_TOOLWINDOW keeps it off the taskbar.
    TbsSkinListBox::CreateParams(p);
    p.Style = WS_POPUP | WS_CLIPCHILDREN;
    p.ExStyle = WS_EX_TOOLWINDOW;
    // These are window class styles, so they are added to what the base class chose. CS_DROPSHADOW
    // exists from Windows XP on, hence the version test.
    p.WindowClass.style |= CS_SAVEBITS | (IsWinXPOrLater() ? CS_DROPSHADOW : 0);
    // Owned by the combo box's top-level window; placed in screen coordinates.
    if (p.WndParent) p.WndParent = GetAncestor(p.WndParent, GA_ROOT);
    // With WS_POPUP these are screen coordinates. ShowPopupListBox stores the last position in
    // left_ and top_, so a window created anew comes up in the same place.
    p.X = GetLeft();
    p.Y = GetTop();
}

void TbsPopupListBox::Dispatch(TMessage& m)
{
    // A click on the list must leave the activation and the focus where they are. If the editor
    // lost its focus, its WM_KILLFOCUS branch would close the list before the click had chosen
    // anything.
    if (m.Msg == WM_MOUSEACTIVATE) {
        m.Result = MA_NOACTIVATE;
        return;
    }
    if (m.Msg == WM_CANCELMODE) {
        // A press outside every window of the program.
        if (auto* combo = dynamic_cast<TbsSkinCustomComboBox*>(Owner())) combo->CloseUp(false);
        return;
    }
    TbsSkinListBox::Dispatch(m);
}

void TbsPopupListBox::ShowPopupListBox(POINT p)
{
    // Sets the transparency first, then shows the window, grabs the pointer and, if asked, fades
    // in. The fade runs a message loop, so any handler may run before this method returns,
    // including one that closes the list again.
    auto* combo = dynamic_cast<TbsSkinCustomComboBox*>(Owner());
    const HWND h = Handle();
    if (IsWin2000OrLater() && combo) {
        // Layered remembers whether the window has WS_EX_LAYERED, so the style is touched only
        // when the combo box's setting has changed. The style has to be set before
        // SetLayeredWindowAlpha can work.
        if (combo->AlphaBlend != Layered) {
            const LONG ex = GetWindowLong(h, GWL_EXSTYLE);
            SetWindowLong(h, GWL_EXSTYLE, combo->AlphaBlend ? (ex | LONG(WS_EX_LAYERED)) : (ex & ~LONG(WS_EX_LAYERED)));
            Layered = combo->AlphaBlend;
        }
        if (combo->AlphaBlend && combo->AlphaBlendValue != AppliedAlpha) {
            AppliedAlpha = combo->AlphaBlendAnimation ? 0 : combo->AlphaBlendValue;
            SetLayeredWindowAlpha(h, AppliedAlpha);
        }
    }
    // SWP_NOACTIVATE leaves the focus in the box or its editor, and SWP_NOSIZE keeps the size that
    // DropDown worked out from the row count.
    SetWindowPos(h, HWND_TOP, p.x, p.y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
    // The fields are written directly, as the window has already been moved. SetVisible comes
    // after that: GetVisible is what the combo box asks to learn whether the list is open.
    left_ = p.x;
    top_ = p.y;
    SetVisible(true);
    // Hiding the list ends the grab.
    SetPointerGrab(h);
    if (IsWin2000OrLater() && combo && combo->AlphaBlend && combo->AlphaBlendAnimation) {
        const int target = combo->AlphaBlendValue;
        // The fade takes about fifteen steps, and at least 1 per step so that a small target still
        // ends. For a target of 200 the step is 13: fifteen steps reach 195 and the sixteenth is
        // cut to 200. For a target of 10, 10 / 15 is 0 and the step becomes 1.
        const int step = std::max(1, target / 15);
        int a = 0;
        DWORD last = GetTickCount();
        Application->ProcessMessages();
        while (a < target) {
            // A step is taken once more than 5 ms have passed since the last one. In between,
            // messages are served, and as one of them may destroy the window, the handle is
            // checked again before it is used.
            if (GetTickCount() - last > 5) {
                a = std::min(a + step, target);
                last = GetTickCount();
                if (HandleAllocated()) SetLayeredWindowAlpha(Handle(), uint8_t(a));
            }
            Application->ProcessMessages();
        }
        AppliedAlpha = uint8_t(target);
    }
}

void TbsPopupListBox::HidePopupListBox()
{
    // Without the check, asking for the handle could create a window just to hide it. Position,
    // size and z-order are left alone.
    if (HandleAllocated())
        SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    SetVisible(false);
}

// ================================================================ combo box

TbsSkinCustomComboBox::TbsSkinCustomComboBox(TComponent* owner) : TbsSkinCustomControl(owner)
{
    SetTabStop(true);
    ControlStyle = csAcceptsControls | csCaptureMouse | csOpaque | csDoubleClicks | csReplicatable;
    Font()->SetName("Arial");
    Font()->SetColor(clWindowText);
    Font()->SetStyle(0);
    Font()->SetHeight(14);
    SetBounds(GetLeft(), GetTop(), 120, 20);
    PopupListBox = new TbsPopupListBox(this);
    PopupListBox->SetVisible(false);
    // At design time the list gets no parent and so stays out of the form designer.
    if (!Designing()) PopupListBox->SetParent(this);
    TbsListBox* inner = PopupListBox->ListBox;
    inner->SetTabStop(false);
    // The inner list reports moves here, so that the row under the pointer becomes the highlighted
    // one. TrackListBox uses the same path by sending the list a WM_MOUSEMOVE.
    inner->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { ListBoxHotTrack(s, x, y); };
    // Kept for two uses: ListBoxWindowProc passes on what it does not swallow, and the destructor
    // puts it back.
    OldListBoxWndProc = inner->WindowProc;
    inner->WindowProc = [this](TMessage& m) { ListBoxWindowProc(m); };
    PopupListBox->OnCheckButtonClick = [this](TObject*) { CloseUp(true); };
    UpdateComboLayout();
    SetSkinDataName("combobox");
}

TbsSkinCustomComboBox::~TbsSkinCustomComboBox()
{
    // Undoes the hooks before anything is deleted. The replaced window procedures capture this
    // object, and both children still receive messages while they are being destroyed, which would
    // otherwise land in a half-destroyed box.
    if (scrollTimerOn_ && HandleAllocated()) KillTimer(Handle(), kScrollTimer);
    if (PopupListBox && PopupListBox->ListBox) PopupListBox->ListBox->WindowProc = OldListBoxWndProc;
    if (Editor) {
        // Forgotten first: leaving the box, the editor's focus falls back to
        // the box, which would hand it straight back to the dying editor.
        TCustomEdit* e = Editor;
        Editor = nullptr;
        e->WindowProc = OldEditWndProc;
        e->OnChange = nullptr;
        delete e;
    }
    // Cleared first: the list's removal notice comes back here while it is half gone.
    TbsPopupListBox* list = PopupListBox;
    PopupListBox = nullptr;
    delete list;
}

// The skinned edit: it selects its whole text as it takes the focus, so a
// remembered entry is replaced by what the user types, not prefixed with it.
TCustomEdit* TbsSkinCustomComboBox::NewEditor()
{
    if (NumericEditor) return new TbsSkinNumEdit(this);
    return new TbsCustomEdit(this);
}

void TbsSkinCustomComboBox::Notification(TComponent* component, TOperation operation)
{
    // The image list belongs to someone else and may go first. SetImages asks for this notice, and
    // dropping the pointer here keeps the list from drawing with a deleted object. PopupListBox is
    // null during the destructor, hence the test.
    TbsSkinCustomControl::Notification(component, operation);
    if (operation == TOperation::opRemove && PopupListBox && component == PopupListBox->GetImages())
        PopupListBox->SetImages(nullptr);
}

// ---------------------------------------------------------------- properties

namespace {
// Sets a flag for the length of a call, also when it throws.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
} // namespace

void TbsSkinCustomComboBox::SetTextQuiet(const std::string& text)
{
    // While the flag is up, the CM_TEXTCHANGED branch of Dispatch skips OnChange. The editor is
    // still brought up to date and the text really changes; only the event is held back.
    FlagScope quiet(quietText_);
    SetText(text);
}

void TbsSkinCustomComboBox::CommitByUser(int index)
{
    // Tells SetItemIndex that the user made the choice, so OnChange fires for the new text. A
    // program that calls SetItemIndex itself changes the text quietly.
    FlagScope user(userCommit_);
    SetItemIndex(index);
}

void TbsSkinCustomComboBox::SetItemIndex(int value)
{
    // The value is read back because the list decides what it accepts. With -1 or an empty list
    // the text stays as it was and only the index changes. OnClick and Change fire even if the
    // index is the same as before, but not at design time or while the form is loading.
    PopupListBox->SetItemIndex(value);
    const int index = PopupListBox->GetItemIndex();
    if (Items()->Count() > 0 && index != -1) {
        if (userCommit_) SetText(Items()->Strings(index));
        else SetTextQuiet(Items()->Strings(index));
    }
    // Also updated while the list is open, so a later cancel returns to this index and no longer
    // to the one that was current at the time of opening.
    CommittedIndex = index;
    if (!Editor) Repaint();
    if (!Designing() && !(ComponentState() & csLoading)) {
        if (OnClick) OnClick(this);
        Change();
    }
}

void TbsSkinCustomComboBox::SetDropDownCount(int value)
{
    // Zero and negative counts are ignored: the count is the upper limit for the rows in DropDown
    // and the distance for the page keys.
    if (value > 0) dropDownCount_ = value;
}

void TbsSkinCustomComboBox::SetCharCase(TEditCharCase value)
{
    charCase_ = value;
    if (Editor) Editor->SetCharCase(value);
}

void TbsSkinCustomComboBox::SetDefaultColor(TColor value)
{
    defaultColor_ = value;
    // Skinned() depends on the skin element that GetSkinData looks up, so it is called first. With
    // a skin the colour is only stored, for use once the skin is gone.
    GetSkinData();
    if (!Skinned()) {
        Invalidate();
        if (Editor) Editor->SetColor(value);
    }
}

void TbsSkinCustomComboBox::SetToolButtonStyle(bool value)
{
    if (toolButtonStyle_ == value) return;
    toolButtonStyle_ = value;
    // A tool button has no editor and takes any size, so the style is changed and the skin's fixed
    // size is switched off. Setting the property back to false restores neither of them.
    if (value) {
        SetStyle(TbsSkinCustomComboBoxStyle::bscbFixedStyle);
        UseSkinSize = false;
    }
    Repaint();
}

void TbsSkinCustomComboBox::SetImages(TImageList* value)
{
    PopupListBox->SetImages(value);
    // Asks the image list to announce its deletion, which Notification answers by clearing the
    // pointer.
    if (value) value->FreeNotification(this);
    Repaint();
}

void TbsSkinCustomComboBox::SetImageIndex(int value)
{
    PopupListBox->SetImageIndex(value);
    Repaint();
}

void TbsSkinCustomComboBox::SetOnListBoxDrawItem(TbsDrawSkinItemEvent value)
{
    PopupListBox->OnDrawItem = std::move(value);
}

void TbsSkinCustomComboBox::SetStyle(TbsSkinCustomComboBoxStyle value)
{
    // At run time the same style may be set again, and the window is then rebuilt all the same. In
    // both directions the tab stop belongs to one of the two controls, the editor if there is one,
    // so that Tab does not stop twice in the box.
    if (value == style_ && Designing()) return;
    style_ = value;
    if (value == TbsSkinCustomComboBoxStyle::bscbEditStyle) {
        if (!Editor) {
            CreateEditor();
            if (!Designing()) {
                // The editor takes the tab stop over from the combo box.
                if (GetTabStop()) {
                    SetTabStop(false);
                    Editor->SetTabStop(true);
                } else {
                    Editor->SetTabStop(false);
                }
            }
        }
        if (!Designing()) {
            // The editor starts with the box's text, and takes over the focus if the box has it,
            // so typing can go on without a click.
            Editor->SetText(GetText());
            if (HandleAllocated() && Focused() && Editor->CanFocus()) Editor->SetFocus();
        }
    } else if (Editor) {
        // Read before the editor goes, because it decides below whether the box becomes a tab stop
        // again. Editor is set to null before the delete so that messages sent meanwhile find a
        // box without an editor.
        const bool tabbed = Editor->GetTabStop();
        Editor->SetVisible(false);
        Editor->WindowProc = OldEditWndProc;
        Editor->OnChange = nullptr;
        TCustomEdit* e = Editor;
        Editor = nullptr;
        delete e;
        // Give the tab stop back, or the control could no longer be reached by Tab.
        if (tabbed) SetTabStop(true);
    }
    UpdateComboLayout();
    RecreateWnd();
    Repaint();
}

void TbsSkinCustomComboBox::CreateEditor()
{
    // Expects Editor to be null, as an earlier editor would be lost here. The box becomes the
    // owner and the parent, and its window procedure is put in front of the editor's, with the old
    // one kept for EditWndProc and for unhooking.
    Editor = NewEditor();
    Editor->SetBorderStyle(TBorderStyle::bsNone);
    Editor->SetParent(this);
    Editor->SetColor(defaultColor_);
    Editor->SetVisible(true);
    Editor->OnChange = [this](TObject*) { EditChange(); };
    OldEditWndProc = Editor->WindowProc;
    Editor->WindowProc = [this](TMessage& m) { EditWndProc(m); };
    // The handlers are looked up at the time of the key, not copied, so one assigned to the box
    // later still works. They are given the box as the sender, which hides the editor from the
    // program.
    Editor->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        if (OnKeyDown) OnKeyDown(this, key, shift);
    };
    Editor->OnKeyPress = [this](TObject*, char& key) {
        if (OnKeyPress) OnKeyPress(this, key);
    };
    Editor->OnKeyUp = [this](TObject*, WORD& key, TShiftState shift) {
        if (OnKeyUp) OnKeyUp(this, key, shift);
    };
    Editor->SetCharCase(charCase_);
    GetSkinData();
    TFont* f = Editor->Font();
    if (!Skinned()) {
        f->SetName(Font()->GetName());
        f->SetStyle(Font()->GetStyle());
        f->SetColor(Font()->GetColor());
        f->SetHeight(Font()->GetHeight());
    } else {
        f->SetStyle(FontStyle);
        f->SetColor(FontColor);
        f->SetHeight(FontHeight);
        f->SetName(FontName);
    }
    // The charset comes last and the layout after it, since UpdateComboLayout measures the
    // editor's font to find its height.
    f->SetCharset(TextCharset());
    UpdateComboLayout();
}

uint8_t TbsSkinCustomComboBox::TextCharset() { return boxpaint::TextCharset(SkinData(), DefaultFont()); }

TColor TbsSkinCustomComboBox::GetDisabledFontColor()
{
    // The combo box borrows the disabled colour of the skin's "edit" element. With no skin, no
    // such element or one of another type, the system's grey is used.
    TbsSkinData* data = SkinData();
    if (!Skinned() || !data) return clGrayText;
    const int i = data->IndexOfControl("edit");
    if (i < 0) return clGrayText;
    const auto* d = dynamic_cast<const TbsDataSkinEditControl*>(data->ControlList[size_t(i)].get());
    return d ? TColor(d->DisabledFontColor) : clGrayText;
}

void TbsSkinCustomComboBox::SetEditorFontColor(TColor c)
{
    if (!Editor) return;
    Editor->Font()->SetColor(c);
    Editor->Invalidate();
}

// ---------------------------------------------------------------- open and close

void TbsSkinCustomComboBox::DropDown()
{
    // An empty list does not open, and this is tested before OnDropDown, so that event is not
    // raised for it. The items are counted again afterwards, because the handler may have changed
    // them.
    if (Items()->Count() == 0) return;
    ListEntered = false;
    StopScrollTimer();
    if (OnDropDown) OnDropDown(this);
    // Width and row count come before the placement, since PopupPlace needs the finished size of
    // the list. It gets the box in screen coordinates, the list's size and the work area of the
    // monitor.
    PopupListBox->SetWidth(ListBoxWidth > 0 ? ListBoxWidth : GetWidth());
    PopupListBox->SetRowCount(std::min(Items()->Count(), dropDownCount_));
    const POINT at = ClientToScreen(POINT{0, 0});
    RECT work{};
    GetMonitorArea(Handle(), true, work);
    const POINT p = PopupPlace(RECT{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()},
                               win::SIZE{PopupListBox->GetWidth(), PopupListBox->GetHeight()}, work);
    // The focus goes to the editor while the list is still hidden. After that the editor must keep
    // it, because losing it closes an open list.
    if (Editor && Editor->CanFocus()) Editor->SetFocus();
    // Remembered for two purposes: CloseUp(false) returns to it, and DisplayedIndex shows it while
    // the highlight moves through the open list.
    CommittedIndex = PopupListBox->GetItemIndex();
    if (CommittedIndex == 0 && Items()->Count() >= 2) {
        PopupListBox->SetItemIndex(1);
        PopupListBox->SetItemIndex(0);
    }
    // Set before the list is shown, because ShowPopupListBox may serve messages during its fade,
    // and a paint in that time must already see the pressed state. For the same reason showing the
    // list is the last step.
    DroppedDown = true;
    if (toolButtonStyle_) Repaint();
    PopupListBox->SetTopIndex(PopupListBox->GetItemIndex());
    PopupListBox->SetSkinData(SkinData());
    PopupListBox->ShowPopupListBox(p);
}

void TbsSkinCustomComboBox::CloseUp(bool accept)
{
    // Can be called at any time: with the list hidden it only stops the timer. The list is hidden
    // before any text is set or event raised, so a handler that calls CloseUp again gets no
    // further than the next test.
    StopScrollTimer();
    if (!PopupListBox->GetVisible()) return;
    if (GetCapture() == Handle()) ReleaseCapture();
    ListTracking = false;
    PopupListBox->HidePopupListBox();
    const int index = PopupListBox->GetItemIndex();
    // An accept without a valid highlight, such as index -1, is treated as a cancel and goes back
    // to CommittedIndex. A real accept raises OnClick and Change even if the same item was chosen
    // again.
    if (index >= 0 && index < Items()->Count() && accept) {
        if (Editor) {
            // Setting the editor's text is enough here: its OnChange runs EditChange, which copies
            // the text into the box.
            Editor->SetText(Items()->Strings(index));
            Editor->SelectAll();
        } else {
            SetText(Items()->Strings(index));
            Repaint();
        }
        if (OnClick) OnClick(this);
        Change();
    } else {
        PopupListBox->SetItemIndex(CommittedIndex);
    }
    DroppedDown = false;
    Repaint();
    if (OnCloseUp) OnCloseUp(this);
}

bool TbsSkinCustomComboBox::IsOwnPart(TControl* c)
{
    // The scroll bars may be null when the list has none. As c is known not to be null by then, a
    // missing bar matches nothing.
    if (!c) return false;
    if (c == this || c == PopupListBox || c == PopupListBox->ListBox) return true;
    return c == PopupListBox->VScrollBar || c == PopupListBox->HScrollBar;
}

void TbsSkinCustomComboBox::CancelModeFrom(TControl* sender)
{
    // No sender (a form cancelling its mode) closes the list too, with or without an editor.
    if (!sender || (!IsOwnPart(sender) && sender != Editor)) CloseUp(false);
}

// ---------------------------------------------------------------- text

void TbsSkinCustomComboBox::EditChange()
{
    // Runs on changes of the editor's text. EditChanging has a double effect in the CM_TEXTCHANGED
    // branch: the text is not written back into the editor, which would disturb the caret, and
    // Change is called.
    EditChanging = true;
    const std::string t = Editor ? Editor->GetText() : std::string();
    if (!t.empty()) {
        const int found = FindString(t, -1);
        if (found >= 0) {
            const HWND lb = PopupListBox->ListBox->Handle();
            // The message goes straight to the inner list, past SetItemIndex, so nothing is
            // committed and no click is raised. Without AutoComplete the match is only scrolled
            // into view.
            if (AutoComplete)
                SendMessage(lb, LB_SETCURSEL, WPARAM(found), 0);
            else
                SendMessage(lb, LB_SETTOPINDEX, WPARAM(found), 0);
        }
    }
    SetText(t);
    EditChanging = false;
}

int TbsSkinCustomComboBox::FindString(const std::string& s, int start)
{
    TbsListBox* inner = PopupListBox->ListBox;
    if (!inner) return -1;
    // LB_FINDSTRING matches the beginning of an item without regard to case. It starts with the
    // item after start and wraps round at the end, so starting from 3 it looks at 4 first and at 3
    // last; -1 searches from the top. The cast through intptr_t keeps -1 intact in the unsigned
    // WPARAM.
    const LRESULT r =
        SendMessage(inner->Handle(), LB_FINDSTRING, WPARAM(intptr_t(start)), reinterpret_cast<LPARAM>(s.c_str()));
    return r == LB_ERR ? -1 : int(r);
}

// ---------------------------------------------------------------- keys

void TbsSkinCustomComboBox::PageUpItem(bool commit)
{
    // The result is kept at 0 or above. As in the other item moves, commit chooses between taking
    // the item, with text and events, and moving the highlight alone.
    const int i = std::max(0, GetItemIndex() - dropDownCount_ - 1);
    if (commit) CommitByUser(i);
    else PopupListBox->SetItemIndex(i);
}

void TbsSkinCustomComboBox::PageDownItem(bool commit)
{
    // Limited to the last item: with 10 items, a count of 8 and index 5, 5 + 8 - 1 is 12 and
    // becomes 9. With no items the limit is -1, which means no selection.
    const int i = std::min(GetItemIndex() + dropDownCount_ - 1, Items()->Count() - 1);
    if (commit) CommitByUser(i);
    else PopupListBox->SetItemIndex(i);
}

void TbsSkinCustomComboBox::PriorItem(bool commit)
{
    // Nothing happens on the first item or with no selection at all, so the index cannot fall from
    // 0 to -1.
    const int i = GetItemIndex();
    if (i <= 0) return;
    if (commit) CommitByUser(i - 1);
    else PopupListBox->SetItemIndex(i - 1);
}

void TbsSkinCustomComboBox::NextItem(bool commit)
{
    // From no selection (-1) this goes to item 0. In an empty list -1 >= 0 - 1 holds and nothing
    // happens.
    const int i = GetItemIndex();
    if (i >= Items()->Count() - 1) return;
    if (commit) CommitByUser(i + 1);
    else PopupListBox->SetItemIndex(i + 1);
}

void TbsSkinCustomComboBox::EditPriorItem(bool commit)
{
    const int i = GetItemIndex();
    if (i <= 0) return;
    if (commit) {
        CommitByUser(i - 1);
        // The whole text is selected after a move, so the next character typed replaces the item
        // and is not added to it.
        if (Editor) Editor->SelectAll();
    } else {
        PopupListBox->SetItemIndex(i - 1); // the open list only moves its highlight
    }
}

void TbsSkinCustomComboBox::EditNextItem(bool commit)
{
    const int i = GetItemIndex();
    if (i >= Items()->Count() - 1) return;
    if (commit) {
        CommitByUser(i + 1);
        if (Editor) Editor->SelectAll();
    } else {
        PopupListBox->SetItemIndex(i + 1);
    }
}

void TbsSkinCustomComboBox::KeyDown(WORD& key, TShiftState shift)
{
    // The base class sees the key first and gets it by reference, so a key changed there is judged
    // here by its new value. Whether the list is open is also asked only afterwards.
    TbsSkinCustomControl::KeyDown(key, shift);
    const bool open = PopupListBox->GetVisible();
    const bool alt = (shift & ssAlt) != 0;
    switch (key) {
    case VK_RETURN:
        if (open) CloseUp(true);
        break;
    case VK_ESCAPE:
        if (open) CloseUp(false);
        break;
    case VK_PRIOR: PageUpItem(true); break;
    case VK_NEXT: PageDownItem(true); break;
    // Left and Right act like Up and Down, as this box has no caret to move. They arrive here
    // because Dispatch claims the arrow keys in CM_WANTSPECIALKEY. With Alt, the keys open or
    // close the list and leave the item alone.
    case VK_LEFT:
    case VK_UP:
        if (alt) {
            if (open) CloseUp(false);
        } else {
            PriorItem(true);
        }
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if (alt) {
            if (!open) DropDown();
        } else {
            NextItem(true);
        }
        break;
    default: break;
    }
}

void TbsSkinCustomComboBox::KeyPress(char& key)
{
    TbsSkinCustomControl::KeyPress(key);
    // A key its handler dropped must not move the selection (as an empty
    // search string it would match the next item).
    if (key != 0) TypeAhead(key);
}

void TbsSkinCustomComboBox::TypeAhead(char ch)
{
    // The search is a message to the inner list's window, so there is nothing to do before that
    // window exists.
    if (!PopupListBox->ListBox || !PopupListBox->ListBox->HandleAllocated()) return;
    std::string s;
    if (AutoComplete) {
        const DWORD now = GetTickCount();
        // Characters typed less than half a second apart form one search text: "b" and then "e"
        // look for "be", while after a longer pause "e" starts anew. The unsigned subtraction
        // stays right when the tick count wraps to zero.
        if (now - LastKeyTime > 499) SearchText.clear();
        LastKeyTime = now;
        SearchText.push_back(ch);
        s = SearchText;
    } else {
        s.assign(1, ch);
    }
    // A single character searches on from the current item, so pressing the same key again walks
    // through the items that begin with it. A longer text searches from the top, so that the
    // current item can match again.
    const int found = FindString(s, s.size() == 1 ? GetItemIndex() : -1);
    if (found >= 0) CommitByUser(found);
}

void TbsSkinCustomComboBox::EditAutoComplete()
{
    // Completes what the user typed to the first matching item and selects the added part. With
    // "ap" typed and an item "apple", the text becomes "apple" with the selection at 2 and a
    // length of 3, so the next character typed replaces "ple".
    if (!PopupListBox->ListBox || !PopupListBox->ListBox->HandleAllocated() || !Editor) return;
    const DWORD now = GetTickCount();
    // Releases that follow within 200 ms of the last attempt are skipped, so fast typing is not
    // completed after every key. The time is noted even if nothing is found afterwards.
    if (now - LastKeyTime <= 200) return;
    LastKeyTime = now;
    const std::string s = GetText();
    if (s.empty()) return;
    const int found = FindString(s, s.size() == 1 ? GetItemIndex() : -1);
    if (found < 0) return;
    const std::string old = s;
    CommitByUser(found);
    const std::string now2 = GetText();
    Editor->SetSelStart(int(old.size()));
    Editor->SetSelLength(int(now2.size()) - int(old.size()));
}

void TbsSkinCustomComboBox::EditWndProc(TMessage& m)
{
    // Stands in front of the editor's own procedure. The state of the list is taken once at the
    // start, before a branch closes it. Most branches end with pass(), and those that return
    // without it keep the message from the editor.
    const bool open = PopupListBox->GetVisible();
    auto pass = [&] { OldEditWndProc(m); };
    switch (m.Msg) {
    case WM_SETFOCUS:
        if (ActiveLook()) SetEditorFontColor(ActiveFontColor);
        pass();
        return;
    case WM_KILLFOCUS:
        // The list closes before the editor handles the loss of focus, since nothing would close
        // it once the keyboard has gone elsewhere.
        if (open) CloseUp(false);
        if (ActiveLook()) SetEditorFontColor(FontColor);
        pass();
        return;
    case CM_CANCELMODE:
        pass();
        CancelModeFrom(reinterpret_cast<TControl*>(m.LParam));
        return;
    case WM_KEYDOWN:
        switch (m.WParam) {
        case VK_RETURN:
            if (open) CloseUp(true);
            break;
        case VK_ESCAPE:
            if (open) CloseUp(false);
            break;
        // In the open list the page keys move the highlight only, and the item is committed by
        // Return. With the list closed they do nothing but reach the editor.
        case VK_PRIOR:
            if (open) PopupListBox->SetItemIndex(std::max(GetItemIndex() - dropDownCount_ - 1, 0));
            break;
        case VK_NEXT:
            if (open) PopupListBox->SetItemIndex(std::min(GetItemIndex() + dropDownCount_ - 1, Items()->Count() - 1));
            break;
        // Up and Down are not passed on, because a single-line edit would take them as caret moves
        // and undo the selection just made.
        case VK_UP: EditPriorItem(true); return;
        case VK_DOWN: EditNextItem(true); return;
        default: break;
        }
        pass();
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const WPARAM key = m.WParam;
        if (IsDbcsCharset(TextCharset())) {
            // An input method commits its text with a key (space, a digit, a
            // letter) whose release clears the completed tail before completing
            // again. Keys that only move, select or modify must keep a
            // selection the user made (Shift+arrows, Ctrl+C), so they pass.
            const bool keeps = key == VK_DELETE || key == VK_BACK || key == VK_SHIFT || key == VK_CONTROL ||
                               key == VK_MENU || key == VK_TAB || key == VK_ESCAPE || key == VK_INSERT ||
                               (key >= VK_PRIOR && key <= VK_DOWN) ||
                               (KeyboardShiftState() & (ssCtrl | ssAlt)) != 0;
            // Without completion there is no completed tail, and a selection
            // is the user's own.
            if (!keeps && AutoComplete) {
                TMessage clear{WM_CLEAR, 0, 0, 0};
                OldEditWndProc(clear);
                pass();
                EditAutoComplete();
                return;
            }
            pass();
            return;
        }
        // Codes up to 0x2F lie below the digits, which start at 0x30, and include Backspace,
        // Delete, Space and the navigation keys. Completing after Backspace would bring back at
        // once what the user had just deleted.
        if (m.Msg == WM_SYSKEYUP || key <= 0x2F) {
            pass();
            return;
        }
        pass();
        if (AutoComplete) EditAutoComplete();
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (open) CloseUp(false);
        pass();
        return;
    case WM_MOUSEWHEEL:
        // The sign of the wheel's high word gives the direction, positive being away from the user
        // and thus up the list. With the list open the highlight moves; with it closed the item is
        // committed.
        if (static_cast<int16_t>(HIWORD(m.WParam)) > 0)
            EditPriorItem(!open);
        else
            EditNextItem(!open);
        pass();
        return;
    default: pass(); return;
    }
}

// ---------------------------------------------------------------- mouse

void TbsSkinCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A press on the button opens the list, or closes it if it is open. Without an editor the text
    // area counts as the button too, and in the tool button style so does the whole box.
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
    if (!Editor && !Focused() && CanFocus()) SetFocus();
    if (button != TMouseButton::mbLeft) return;
    // The button is hit by position too: a press needs no move before it.
    const bool onButton = PtInRect(&DropButtonRect, POINT{x, y});
    if (onButton && !ButtonActive) ButtonActive = true;
    const bool hit = ButtonActive || (!Editor && PtInRect(&TextRect, POINT{x, y})) || toolButtonStyle_;
    if (hit) {
        ButtonDown = true;
        Repaint();
        if (!PopupListBox->GetVisible()) {
            // Both flags are set before DropDown because its fade serves messages, and a mouse
            // move during that time must already go to TrackListBox. Tracking lets the user press,
            // drag into the list and release on an item in one movement.
            ListEntered = false;
            ListTracking = true;
            DropDown();
        } else {
            CloseUp(false);
        }
    } else if (PopupListBox->GetVisible()) {
        CloseUp(false);
    }
}

void TbsSkinCustomComboBox::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseMove(shift, x, y);
    // While a press is being tracked the box receives the moves, even over the list, and hands
    // them on. The hot state of the button does not change during that time.
    if (ListTracking) {
        TrackListBox();
        return;
    }
    const bool in = PtInRect(&DropButtonRect, POINT{x, y}) != 0;
    if (in != ButtonActive) {
        ButtonActive = in;
        Repaint();
    }
}

void TbsSkinCustomComboBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // ListEntered tells a drag from a click. After a plain click on the button the pointer has not
    // been in the list, so the release leaves it open. After a drag, the release accepts the item
    // if it happens over the inner list and cancels anywhere else, the scroll bar included.
    if (ListTracking && ListEntered) {
        POINT c{};
        GetCursorPos(&c);
        const bool overList = WindowFromPoint(c) == PopupListBox->ListBox->Handle();
        if (GetCapture() == Handle()) ReleaseCapture();
        ListTracking = false;
        CloseUp(overList);
    } else {
        ListTracking = false;
    }
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
    if (ButtonDown) {
        ButtonDown = false;
        Repaint();
    }
}

void TbsSkinCustomComboBox::ListBoxHotTrack(TShiftState, int x, int y)
{
    // Only moves the highlight; the committed index and the text wait for CloseUp. A point below
    // the last item gives no valid index and keeps the old highlight.
    const int i = PopupListBox->ListBox->ItemAtPos(POINT{x, y}, true);
    if (i >= 0 && i < Items()->Count()) PopupListBox->SetItemIndex(i);
}

void TbsSkinCustomComboBox::ListBoxWindowProc(TMessage& m)
{
    switch (m.Msg) {
    // The press is kept from the inner list and turned into a tracked drag, with the capture given
    // to the box. MouseMove and MouseUp of the box then treat it like a drag that began on the
    // button, and the item is taken on release.
    case WM_LBUTTONDOWN:
        ListTracking = true;
        ListEntered = true;
        SetCapture(Handle());
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return;
    case WM_MOUSEACTIVATE:
        OldListBoxWndProc(m);
        // Set after the old procedure has run, because that may write a result of its own.
        m.Result = MA_NOACTIVATE;
        return;
    default: OldListBoxWndProc(m); return;
    }
}

void TbsSkinCustomComboBox::TrackListBox()
{
    TbsListBox* inner = PopupListBox->ListBox;
    if (!inner->HandleAllocated() || !PopupListBox->GetVisible()) return;
    POINT p{};
    GetCursorPos(&p);
    // The screen position is converted to the list's coordinates, so a negative y means above the
    // list and a y beyond its height below it. Only y is compared: a pointer that has drifted out
    // sideways still selects the row at its height.
    p = inner->ScreenToClient(p);
    const bool bar = PopupListBox->VScrollBar != nullptr;
    if (p.y < 0 && bar && ListEntered) {
        // The timer is started only when the direction changes. Starting it on each move would set
        // its 25 ms back every time, and scrolling would stall while the mouse is moving.
        if (ScrollDirection != 1) {
            ScrollDirection = 1;
            StartScrollTimer();
        }
    } else if (p.y > inner->GetHeight() && bar && ListEntered) {
        if (ScrollDirection != 2) {
            ScrollDirection = 2;
            StartScrollTimer();
        }
    } else if (p.y >= 0 && p.y <= inner->GetHeight()) {
        StopScrollTimer();
        // A made-up mouse move at x = 1 makes the list report to ListBoxHotTrack, so rows are
        // highlighted although the box holds the capture. ListEntered then allows scrolling past
        // the edges and accepting on release.
        SendMessage(inner->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(1, p.y));
        ListEntered = true;
    }
}

void TbsSkinCustomComboBox::StartScrollTimer()
{
    if (!HandleAllocated()) return;
    KillTimer(Handle(), kScrollTimer);
    // The caller sets ScrollDirection first, since the WM_TIMER branch reads it. Each tick moves
    // one row, at most 40 rows a second.
    SetTimer(Handle(), kScrollTimer, 25, nullptr);
    scrollTimerOn_ = true;
}

void TbsSkinCustomComboBox::StopScrollTimer()
{
    if (scrollTimerOn_ && HandleAllocated()) KillTimer(Handle(), kScrollTimer);
    scrollTimerOn_ = false;
    // With the direction back at 0, the next time the pointer leaves the list TrackListBox sees a
    // change and starts the timer again.
    ScrollDirection = 0;
}

// ---------------------------------------------------------------- messages

void TbsSkinCustomComboBox::Invalidate()
{
    TbsSkinCustomControl::Invalidate();
    if (Skinned() && Editor) Editor->Invalidate();
}

std::string TbsSkinCustomComboBox::ShownItem()
{
    // Builds a key from what the item area shows: index, image index, image list, text and item
    // string. Item 2 named "Red", with image index -1 and no image list, gives "2/-1/0/Red/Red".
    // The item string is included so that renaming an item in place also changes the key.
    const int index = DisplayedIndex();
    std::string shown = std::to_string(index) + '/' + std::to_string(PopupListBox->GetImageIndex()) + '/';
    shown += std::to_string(reinterpret_cast<uintptr_t>(PopupListBox->GetImages())) + '/' + GetText() + '/';
    if (index >= 0 && index < Items()->Count()) shown += Items()->Strings(index);
    return shown;
}

void TbsSkinCustomComboBox::Dispatch(TMessage& m)
{
    // Items can change without a message to the box, so the key is compared at each paint. The
    // cached picture is dropped only if the key differs from the one of the last paint.
    if (m.Msg == WM_PAINT) {
        std::string shown = ShownItem();
        if (shown != shownPainted_) {
            DropPaintCache();
            shownPainted_ = std::move(shown);
        }
    }
    switch (m.Msg) {
    case WM_SIZE:
        TbsSkinCustomControl::Dispatch(m);
        UpdateComboLayout();
        return;
    case WM_ERASEBKGND:
        // During a paint the whole face is drawn anyway, so erasing first would only flicker.
        // Outside of one, the face is drawn into the context that came with the message.
        if (InWMPaint) {
            m.Result = 1;
            return;
        }
        if (m.WParam) {
            const HDC dc = static_cast<HDC>(m.WParam);
            PaintWindow(dc);
            if (Editor && Editor->HandleAllocated()) {
                const int saved = SaveDC(dc);
                // The editor is a separate window and has to be drawn into the same context.
                // Moving the origin puts the editor's corner at 0,0, the clip keeps it within its
                // own size, and RestoreDC undoes both.
                OffsetViewportOrgEx(dc, Editor->GetLeft(), Editor->GetTop(), nullptr);
                IntersectClipRect(dc, 0, 0, Editor->GetWidth(), Editor->GetHeight());
                SendMessage(Editor->Handle(), WM_PAINT, WPARAM(dc), 0);
                RestoreDC(dc, saved);
            }
        }
        m.Result = 1;
        return;
    case WM_TIMER:
        if (m.WParam == kScrollTimer) {
            const int i = PopupListBox->GetItemIndex();
            // Stops at the first and the last item. The timer itself keeps running there until the
            // pointer comes back into the list or the list closes.
            if (ScrollDirection == 1 && i >= 1) PopupListBox->SetItemIndex(i - 1);
            else if (ScrollDirection == 2 && i < Items()->Count() - 1) PopupListBox->SetItemIndex(i + 1);
            return;
        }
        break;
    case WM_MOUSEWHEEL:
        if (Editor) {
            // The editor's own procedure has turned the wheel into item moves
            // already; this is its default handling passing it up.
            m.Result = 0;
            return;
        }
        if (static_cast<int16_t>(HIWORD(m.WParam)) > 0)
            PriorItem(!PopupListBox->GetVisible());
        else
            NextItem(!PopupListBox->GetVisible());
        m.Result = 0;
        return;
    case CM_WANTSPECIALKEY:
        TbsSkinCustomControl::Dispatch(m);
        if (m.WParam == VK_LEFT || m.WParam == VK_UP || m.WParam == VK_RIGHT || m.WParam == VK_DOWN) m.Result = 1;
        return;
    case CM_CANCELMODE:
        TbsSkinCustomControl::Dispatch(m);
        CancelModeFrom(reinterpret_cast<TControl*>(m.LParam));
        return;
    case CM_TEXTCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        // Brings the editor in line with a text set from elsewhere. The comparison saves a
        // needless write, which would reset the caret and the selection.
        if (Editor && !EditChanging && Editor->GetText() != GetText()) Editor->SetText(GetText());
        if (!quietText_ && OnChange) OnChange(this);
        if (EditChanging) Change();
        return;
    case WM_SETFOCUS:
        // With an editor the box does not keep the focus but passes it straight on, and the base
        // class does not see the message.
        if (Editor) {
            if (Editor->CanFocus()) Editor->SetFocus();
            if (ActiveLook()) {
                SetEditorFontColor(ActiveFontColor);
                Invalidate();
            }
            return;
        }
        TbsSkinCustomControl::Dispatch(m);
        Repaint();
        return;
    case WM_KILLFOCUS:
        TbsSkinCustomControl::Dispatch(m);
        if (!Editor && PopupListBox->GetVisible()) CloseUp(false);
        Repaint();
        if (ActiveLook() && Editor) {
            SetEditorFontColor(FontColor);
            Invalidate();
        }
        return;
    case CM_MOUSEENTER:
        TbsSkinCustomControl::Dispatch(m);
        MouseIn = true;
        if (ActiveLook() && Editor && !Editor->Focused()) SetEditorFontColor(ActiveFontColor);
        if (ActiveLook() || toolButtonStyle_) Invalidate();
        return;
    case CM_MOUSELEAVE:
        TbsSkinCustomControl::Dispatch(m);
        MouseIn = false;
        // Outside the box no more moves arrive to clear the hot button, so it is cleared here.
        if (ButtonActive) {
            ButtonActive = false;
            Repaint();
        }
        if (ActiveLook() && Editor && !Editor->Focused()) SetEditorFontColor(FontColor);
        if (ActiveLook() || toolButtonStyle_) Invalidate();
        return;
    case CM_ENABLEDCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        if (Editor) {
            if (!GetEnabled()) SetEditorFontColor(GetDisabledFontColor());
            else SetEditorFontColor(Skinned() ? FontColor : DefaultFont()->GetColor());
            Editor->SetEnabled(GetEnabled());
        }
        Repaint();
        return;
    default: break;
    }
    TbsSkinCustomControl::Dispatch(m);
}

// ---------------------------------------------------------------- skin

void TbsSkinCustomComboBox::GetSkinData()
{
    // Copies the skin element's values into the box. If the element is missing or is not a combo
    // box, the earlier values stay, so callers check Skinned() before they rely on them.
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    TbsSkinData* data = SkinData();
    const auto* d = dynamic_cast<const TbsDataSkinComboBox*>(data->ControlList[size_t(SkinElementIndex)].get());
    if (!d) return;
    ActiveSkinRect = d->ActiveSkinRect;
    ActiveFontColor = d->ActiveFontColor;
    SItemRect = d->ItemRect;
    ActiveItemRect = d->ActiveItemRect;
    // A skin without a picture part for the focused item uses the normal one, so FocusItemRect is
    // empty only if the item has no part at all.
    FocusItemRect = IsNullRect(d->FocusItemRect) ? d->ItemRect : d->FocusItemRect;
    ItemLeftOffset = d->ItemLeftOffset;
    ItemRightOffset = d->ItemRightOffset;
    ItemTextRect = d->ItemTextRect;
    FontName = d->FontName;
    FontStyle = d->FontStyle;
    FontHeight = d->FontHeight;
    FontColor = d->FontColor;
    FocusFontColor = d->FocusFontColor;
    ButtonRect = d->ButtonRect;
    ActiveButtonRect = d->ActiveButtonRect;
    DownButtonRect = d->DownButtonRect;
    UnEnabledButtonRect = d->UnEnabledButtonRect;
    ListBoxName = d->ListBoxName;
    ItemStretchEffect = d->ItemStretchEffect;
    FocusItemStretchEffect = d->FocusItemStretchEffect;
    ShowFocus = d->ShowFocus;
}

void TbsSkinCustomComboBox::ChangeSkinData()
{
    // Applies the new skin to the box, the editor and the list. The layout is computed twice:
    // first from the new skin's rectangles, and again at the end, since the font set in between
    // changes the editor's height.
    TbsSkinCustomControl::ChangeSkinData();
    UpdateComboLayout();
    if (Editor) {
        TFont* f = Editor->Font();
        if (Skinned() && UseSkinFont) {
            f->SetStyle(FontStyle);
            f->SetHeight(FontHeight);
            f->SetName(FontName);
            f->SetColor(FontColor);
        } else {
            f->Assign(*DefaultFont());
            if (Skinned()) f->SetColor(FontColor);
        }
        // The later colours win: the active one replaces the normal one, and the disabled one
        // replaces both.
        if (ActiveLook() && (Editor->Focused() || MouseIn)) f->SetColor(ActiveFontColor);
        f->SetCharset(TextCharset());
        if (!GetEnabled()) f->SetColor(GetDisabledFontColor());
        Editor->SetColor(Skinned() ? Editor->GetColor() : defaultColor_);
    }
    Repaint();
    // Without a skin the list gets an empty name too, so that it is drawn plain like the box.
    PopupListBox->SetSkinDataName(Skinned() ? ListBoxName : std::string());
    PopupListBox->SetSkinData(SkinData());
    PopupListBox->UpdateScrollBars();
    UpdateComboLayout();
    if (Editor && Skinned()) {
        int w = GetWidth(), h = GetHeight();
        CalcSize(w, h);
        // SetBounds is called only for a real change of size, as it leads to another layout and
        // repaint.
        if (w != GetWidth() || h != GetHeight()) SetBounds(GetLeft(), GetTop(), w, h);
    }
}

void TbsSkinCustomComboBox::DefaultFontChanged() { Font()->Assign(*DefaultFont()); }

// ---------------------------------------------------------------- layout

void TbsSkinCustomComboBox::UpdateComboLayout()
{
    // Computes the button and text rectangles that painting and hit tests share. It must run after
    // each change of size, skin or editor font.
    const int w = GetWidth(), h = GetHeight();
    if (!Skinned() || toolButtonStyle_) {
        // The plain look puts a 17 pixel wide button inside a 2 pixel frame. A box of 120 x 20
        // gets the button 101,2 to 118,18 and the text area 2,2 to 100,18.
        DropButtonRect = RECT{w - 19, 2, w - 2, h - 2};
        TextRect = RECT{2, 2, DropButtonRect.left - 1, h - 2};
    } else {
        const int sw = RectWidth(SkinRect);
        DropButtonRect = ButtonRect;
        // The rectangles are given for the skin's own width. A button on the right moves with the
        // right edge: with a skin 100 wide and a box of 150, a left of 82 becomes 132. The text
        // area instead grows by the same 50.
        if (ButtonRect.left >= sw - RightTopPoint.x) OffsetRect(&DropButtonRect, w - sw, 0);
        TextRect = SkinClientRect;
        TextRect.right += w - sw;
        if (!UseSkinSize) {
            const int dy = h - RectHeight(SkinRect);
            DropButtonRect.bottom += dy;
            TextRect.bottom += dy;
        }
    }
    if (Editor) {
        Editor->SetLeft(TextRect.left);
        // A box narrower than its button would give a negative width, which is raised to 0.
        Editor->SetWidth(std::max(0, RectWidth(TextRect)));
        AdjustEditHeight();
        // Centres the editor after its height is known. In a text area from 2 to 18 with an editor
        // 14 high, the top is 2 + 8 - 7 = 3.
        Editor->SetTop(TextRect.top + RectHeight(TextRect) / 2 - Editor->GetHeight() / 2);
    }
}

void TbsSkinCustomComboBox::AdjustEditHeight()
{
    if (!Editor) return;
    // A memory context is enough to measure the font, so the editor needs no window yet. The old
    // font is selected back before the context is deleted.
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, Editor->Font()->Handle());
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    Editor->SetHeight(tm.tmHeight);
}

void TbsSkinCustomComboBox::CalcSize(int& w, int& h)
{
    // With the skin's size in force the base class decides. Otherwise w and h stay as they are and
    // only the frame points are adapted: with a skin 100 wide, a right corner at 90 moves to 140
    // in a box of 150.
    if (UseSkinSize) {
        TbsSkinCustomControl::CalcSize(w, h);
        return;
    }
    NewLeftTopPoint = LeftTopPoint;
    NewRightTopPoint = POINT{w + RightTopPoint.x - RectWidth(SkinRect), RightTopPoint.y};
    NewClientRect = SkinClientRect;
    NewClientRect.right += w - RectWidth(SkinRect);
}

void TbsSkinCustomComboBox::SetControlRegion()
{
    // The region comes from the skin's outline, which fits the box only at the skin's own size.
    if (UseSkinSize) TbsSkinCustomControl::SetControlRegion();
}

// ---------------------------------------------------------------- painting

int TbsSkinCustomComboBox::DisplayedIndex()
{
    // While the list is open, the box goes on showing the committed item, so its face does not
    // flicker along with the highlight.
    return PopupListBox->GetVisible() ? CommittedIndex : PopupListBox->GetItemIndex();
}

void TbsSkinCustomComboBox::ItemFont(TFont& f)
{
    // Sets everything but the colour, which depends on focus and hot state and is added by the
    // caller through TextSetup.
    if (UseSkinFont && Skinned()) {
        f.SetName(FontName);
        f.SetStyle(FontStyle);
        f.SetHeight(FontHeight);
    } else {
        f.Assign(*DefaultFont());
    }
    f.SetCharset(TextCharset());
}

void TbsSkinCustomComboBox::DrawItemContent(TbsBitmap& b, RECT txtRect, int width, int height, TCanvas* eventCanvas)
{
    // Shared by all the looks. An index outside the items draws nothing, and an OnComboBoxDrawItem
    // handler replaces both image and text. ItemState must be set by the caller beforehand, as the
    // handler receives it.
    const int index = DisplayedIndex();
    if (index < 0 || index >= Items()->Count()) return;
    if (OnComboBoxDrawItem) {
        TCanvas* c = eventCanvas ? eventCanvas : b.GetCanvas();
        OnComboBoxDrawItem(c, index, width, height, txtRect, ItemState);
        c->Refresh();
        return;
    }
    if (TImageList* il = GetImages()) {
        // An image index of 0 or more applies to whichever item is shown; with a negative one,
        // each item uses the image of its own number.
        const int n = GetImageIndex() >= 0 ? GetImageIndex() : index;
        if (n < il->Count()) {
            TCanvas* c = b.GetCanvas();
            il->Draw(c, txtRect.left, txtRect.top + RectHeight(txtRect) / 2 - il->GetHeight() / 2, n, true);
            c->Refresh();
        }
        // Also done when the item has no image of its own, so that all texts start at the same
        // place. txtRect is a copy, so the caller's rectangle does not change.
        txtRect.left += il->GetWidth() + 2;
    }
    if (TabWidths()->Count() > 0)
        DrawTabbedItemText(Items()->Strings(index), *TabWidths(), 0, txtRect, b.DC());
    else
        DrawRectText(b.DC(), Items()->Strings(index), txtRect);
}

namespace {
// Selects a font and colour on the bitmap's DC (and canvas) for the item text.
struct TextSetup {
    TbsBitmap& b;
    TFont font;
    HGDIOBJ old = 0;
    TextSetup(TbsBitmap& bitmap, const TFont& f, TColor color) : b(bitmap)
    {
        font.Assign(f);
        font.SetColor(color);
        old = SelectObject(b.DC(), font.Handle());
        SetTextColor(b.DC(), ColorToRGB(color));
        SetBkMode(b.DC(), TRANSPARENT);
        TCanvas* c = b.GetCanvas();
        c->Font()->Assign(font);
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        c->Refresh();
        // Selected again after the work on the canvas, which shares the bitmap's context, so that
        // the item text is drawn with this font, colour and transparent background whatever the
        // canvas left there.
        SelectObject(b.DC(), font.Handle());
        SetTextColor(b.DC(), ColorToRGB(color));
        SetBkMode(b.DC(), TRANSPARENT);
    }
    ~TextSetup() { SelectObject(b.DC(), old); }
};
} // namespace

void TbsSkinCustomComboBox::CreateControlDefaultImage(TbsBitmap& b)
{
    // Paints from back to front: frame, inner area, button and item. With an editor the item is
    // left out, because the editor's window covers that place.
    UpdateComboLayout();
    if (toolButtonStyle_) {
        DrawToolButtonDefault(b);
        return;
    }
    const RECT all{0, 0, GetWidth(), GetHeight()};
    FramedFill(b, all, clBtnShadow, clBtnFace);
    Fill(b, RECT{2, 2, all.right - 2, all.bottom - 2}, defaultColor_);
    DrawComboButton(b);
    if (!Editor) DrawDefaultItem(b);
}

void TbsSkinCustomComboBox::CreateControlSkinImage(TbsBitmap& b)
{
    UpdateComboLayout();
    if (toolButtonStyle_) {
        DrawToolButtonSkin(b);
        return;
    }
    // A skin without a picture falls back to the plain face. Otherwise UseSkinSize decides the
    // rest: at the skin's size, button and item are cut from the picture as they are, and at a
    // free size they are stretched.
    if (!Picture || !Picture->Handle()) {
        CreateControlDefaultImage(b);
        return;
    }
    const bool hot = MouseIn || (Editor && Editor->Focused()) || Focused();
    // A picture is selected into one device context at a time: each cut
    // opens its own and lets it go before the next.
    if (!UseSkinSize) {
        TbsBitmapDC src(Picture->Handle());
        const RECT part = (!IsNullRect(ActiveSkinRect) && hot) ? ActiveSkinRect : SkinRect;
        BuildStretchedFrameImage(b, src, part, true, SkinClientRect);
    } else if (!IsNullRect(ActiveSkinRect) && hot) {
        // Cut as the face at rest is, so that a box taller than the skin's
        // face is covered down to its last row (a strip keeps the face's
        // height and left the rows below it unpainted).
        CreateSkinControlImage(b, Picture, ActiveSkinRect);
    } else {
        TbsSkinCustomControl::CreateControlSkinImage(b);
    }
    if (UseSkinSize) DrawComboButton(b);
    else DrawSkinComboButton(b);
    if (!Editor) {
        if (UseSkinSize) DrawSkinItem(b);
        else DrawStretchedItem(b);
    }
}

void TbsSkinCustomComboBox::DrawComboButton(TbsBitmap& b)
{
    const RECT& r = DropButtonRect;
    if (IsNullRect(r)) return;
    // The plain button is built in a bitmap of its own and copied into place. It looks pressed
    // only while the pointer is on it, so dragging off a held button shows it raised again.
    if (!Skinned() || toolButtonStyle_) {
        TbsBitmap bb;
        bb.SetSize(RectWidth(r), RectHeight(r));
        const RECT all{0, 0, bb.Width(), bb.Height()};
        if (ButtonDown && ButtonActive) FramedFill(bb, all, clNavy, kDownFill);
        else if (ButtonActive) FramedFill(bb, all, clNavy, kHotFill);
        else FramedFill(bb, all, clBtnShadow, clBtnFace);
        DrawArrowImage(bb.DC(), all, GetEnabled() ? ColorToRGB(clBlack) : ColorToRGB(clBtnShadow), 4);
        bb.DrawToBitmap(b, r.left, r.top);
        return;
    }
    RECT part{};
    if (!GetEnabled() && !IsNullRect(UnEnabledButtonRect)) part = UnEnabledButtonRect;
    else if (ButtonDown && ButtonActive) part = DownButtonRect;
    else if (ButtonActive) part = ActiveButtonRect;
    // At rest the part stays empty and nothing is drawn, since the face already contains the
    // button in that state.
    if (IsNullRect(part) || !Picture || !Picture->Handle()) return;
    TbsBitmapDC src(Picture->Handle());
    BitBlt(b.DC(), r.left, r.top, RectWidth(part), RectHeight(part), src.Ref().dc, part.left, part.top, SRCCOPY);
}

namespace {
// A button element's picture part as a nine-part image of w x h.
void BuildButtonImage(const TbsDataSkinButtonControl& d, const TbsSkinPicture& pic, const RECT& part, TbsBitmap& dest,
                      int w, int h)
{
    // Moves the frame points from the element's size to w x h. A 20 x 20 element drawn at 17 x 16
    // gives dx = -3 and dy = -4, so a right bottom point at 16,16 goes to 13,12, while the left
    // top point stays.
    const int dx = w - RectWidth(d.SkinRect), dy = h - RectHeight(d.SkinRect);
    const TbsFramePoints pts{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ClientRect};
    const TbsFramePoints npts{d.LeftTopPoint,
                              POINT{d.RightTopPoint.x + dx, d.RightTopPoint.y},
                              POINT{d.LeftBottomPoint.x, d.LeftBottomPoint.y + dy},
                              POINT{d.RightBottomPoint.x + dx, d.RightBottomPoint.y + dy},
                              RECT{d.ClientRect.left, d.ClientRect.top, d.ClientRect.right + dx, d.ClientRect.bottom + dy}};
    TbsFrameStretch st;
    st.Left = d.LeftStretch;
    st.Top = d.TopStretch;
    st.Right = d.RightStretch;
    st.Bottom = d.BottomStretch;
    st.Effect = d.StretchEffect;
    st.Type = d.StretchType;
    TbsBitmapDC src(pic.Handle());
    BuildFrameImage(pts, npts, dest, src, part, w, h, true, st);
}
} // namespace

void TbsSkinCustomComboBox::DrawSkinComboButton(TbsBitmap& b)
{
    TbsSkinData* data = SkinData();
    if (!data || IsNullRect(DropButtonRect)) return;
    // The first of the three elements that the skin has supplies the button. If there is none, or
    // it is of another type, no button is painted.
    int i = data->IndexOfControl("combobutton");
    if (i < 0) i = data->IndexOfControl("editbutton");
    if (i < 0) i = data->IndexOfControl("resizebutton");
    if (i < 0) return;
    const auto* d = dynamic_cast<const TbsDataSkinButtonControl*>(data->ControlList[size_t(i)].get());
    if (!d) return;
    const TbsSkinPicture* pic = data->GetActivePicture(d->PictureIndex);
    if (!pic || !pic->Handle()) return;
    const bool pressed = ButtonDown && ButtonActive;
    // Missing states fall back one step at a time: pressed uses the active part, and active uses
    // the part at rest.
    RECT active = IsNullRect(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
    RECT down = IsNullRect(d->DownSkinRect) ? active : d->DownSkinRect;
    const RECT part = pressed ? down : ButtonActive ? active : d->SkinRect;
    TbsBitmap bb;
    bb.SetSize(RectWidth(DropButtonRect), RectHeight(DropButtonRect));
    // The button's picture may be the combo box's own, which the marker
    // below selects again: BuildButtonImage lets it go first.
    BuildButtonImage(*d, *pic, part, bb, bb.Width(), bb.Height());
    const TColor arrow = pressed ? d->DownFontColor : ButtonActive ? d->ActiveFontColor : d->FontColor;
    if (IsNullRect(d->MenuMarkerRect)) {
        // A disabled box gets no drawn arrow. When pressed, the arrow's rectangle starts 2 pixels
        // lower, which moves the arrow along with the button.
        if (GetEnabled())
            DrawArrowImage(bb.DC(), RECT{0, pressed ? 2 : 0, bb.Width(), bb.Height()}, ColorToRGB(arrow), 4);
    } else if (Picture && Picture->Handle()) {
        RECT m = d->MenuMarkerRect;
        if (pressed && !IsNullRect(d->MenuMarkerDownRect)) m = d->MenuMarkerDownRect;
        else if (ButtonActive && !IsNullRect(d->MenuMarkerActiveRect)) m = d->MenuMarkerActiveRect;
        TbsBitmapDC own(Picture->Handle());
        // Centres the marker with whole numbers: in a button 17 wide, a marker of 7 starts at 8 -
        // 3 = 5. A pressed button moves it down by one pixel.
        const int x = bb.Width() / 2 - RectWidth(m) / 2;
        const int y = bb.Height() / 2 - RectHeight(m) / 2 + (pressed ? 1 : 0);
        TransparentBlt(bb.DC(), x, y, RectWidth(m), RectHeight(m), own.Ref().dc, m.left, m.top, RectWidth(m),
                       RectHeight(m), ColorToRGB(d->MenuMarkerTransparentColor));
    }
    bb.DrawToBitmap(b, DropButtonRect.left, DropButtonRect.top);
}

void TbsSkinCustomComboBox::DrawDefaultItem(TbsBitmap& b)
{
    // An empty text area is skipped because a bitmap without width or height cannot be drawn on.
    if (RectWidth(TextRect) <= 0 || RectHeight(TextRect) <= 0) return;
    TbsBitmap tb;
    tb.SetSize(RectWidth(TextRect), RectHeight(TextRect));
    const bool focused = Focused();
    Fill(tb, RECT{0, 0, tb.Width(), tb.Height()}, focused ? clHighlight : defaultColor_);
    TFont f;
    f.SetName(Font()->GetName());
    f.SetStyle(Font()->GetStyle());
    f.SetHeight(Font()->GetHeight());
    f.SetCharset(TextCharset());
    ItemState = focused ? TOwnerDrawState(odFocused) : 0u;
    {
        // Disabled text is greyed as in the skinned looks.
        const TColor color = !GetEnabled() ? GetDisabledFontColor() : focused ? clHighlightText : DefaultFont()->GetColor();
        // The inner block ends the setup before the focus frame is drawn and before the bitmap is
        // copied.
        TextSetup ts(tb, f, color);
        DrawItemContent(tb, RECT{2, 0, tb.Width() - 2, tb.Height()}, tb.Width(), tb.Height(), nullptr);
    }
    if (focused) DrawSkinFocusRect(tb.DC(), RECT{0, 0, tb.Width(), tb.Height()});
    tb.DrawToBitmap(b, TextRect.left, TextRect.top);
}

void TbsSkinCustomComboBox::DrawSkinItemText(TbsBitmap& tb, const RECT& txt, bool focused)
{
    TFont f;
    ItemFont(f);
    // The focused colour goes before the hot one, and the hot one applies only if the skin has an
    // active face to go with it. Being disabled overrides both.
    TColor color = focused ? FocusFontColor : (MouseIn && !IsNullRect(ActiveSkinRect)) ? ActiveFontColor : FontColor;
    if (!GetEnabled()) color = GetDisabledFontColor();
    ItemState = focused ? TOwnerDrawState(odFocused) : 0u;
    TextSetup ts(tb, f, color);
    // Drawn under the text, and left out if a handler draws the item, which learns of the focus
    // from ItemState.
    if (!OnComboBoxDrawItem && focused && ShowFocus) boxpaint::SkinFocusFrame(tb, SkinData());
    DrawItemContent(tb, txt, tb.Width(), tb.Height(), nullptr);
}

void TbsSkinCustomComboBox::DrawStretchedItem(TbsBitmap& b)
{
    if (RectWidth(TextRect) <= 0 || RectHeight(TextRect) <= 0 || !Picture || !Picture->Handle()) return;
    TbsBitmap tb;
    tb.SetSize(RectWidth(TextRect), RectHeight(TextRect));
    const bool focused = Focused();
    const bool hot = MouseIn && !IsNullRect(ActiveItemRect) && !IsNullRect(ActiveSkinRect);
    TbsBitmapDC src(Picture->Handle());
    // Used when the skin has no item part for this state: the face already drawn in b is copied,
    // so the text stands on the box's own background.
    auto under = [&] { b.DrawRectToBitmap(tb, 0, 0, TextRect); };
    auto stretched = [&](const RECT& part, bool shrink) {
        RECT corner = ItemTextRect;
        if (shrink) InflateRect(&corner, -1, -1);
        if (RectWidth(part) < RectWidth(SItemRect)) corner.right += RectWidth(part) - RectWidth(SItemRect);
        if (RectHeight(part) < RectHeight(SItemRect)) corner.top += RectHeight(part) - RectHeight(SItemRect);
        BuildStretchedFrameImage(tb, src, part, true, corner);
    };
    if (focused) {
        if (!IsNullRect(FocusItemRect)) stretched(FocusItemRect, true);
        else under();
    } else if (hot) {
        stretched(ActiveItemRect, false);
    } else if (!IsNullRect(SItemRect)) {
        BuildStretchedFrameImage(tb, src, SItemRect, true, ItemTextRect);
    } else {
        under();
    }
    // The skin gives the text rectangle for its own item size, so it is widened by the difference.
    // With a skin item 80 wide and a text area of 130, a right edge of 78 becomes 128.
    RECT txt = ItemTextRect;
    txt.right += RectWidth(TextRect) - (IsNullRect(SItemRect) ? RectWidth(SkinClientRect) : RectWidth(SItemRect));
    txt.bottom += GetHeight() - RectHeight(SkinRect);
    DrawSkinItemText(tb, txt, focused);
    tb.DrawToBitmap(b, TextRect.left, TextRect.top);
}

void TbsSkinCustomComboBox::DrawSkinItem(TbsBitmap& b)
{
    if (RectWidth(TextRect) <= 0 || !Picture || !Picture->Handle()) return;
    // The strip keeps the height of the skin's item. If the skin has neither a normal nor a
    // focused part, there is no height to go by and nothing is drawn, not even the text.
    const int stripH = !IsNullRect(SItemRect) ? RectHeight(SItemRect) : RectHeight(FocusItemRect);
    if (stripH <= 0) return;
    TbsBitmap tb;
    tb.SetSize(RectWidth(TextRect), stripH);
    const bool focused = Focused();
    const bool hot = MouseIn && !IsNullRect(ActiveItemRect) && !IsNullRect(ActiveSkinRect);
    const RECT part = focused ? FocusItemRect : hot ? ActiveItemRect : SItemRect;
    const bool stretch = focused ? FocusItemStretchEffect : ItemStretchEffect;
    if (!IsNullRect(part)) {
        TbsBitmapDC src(Picture->Handle());
        BuildHStripImage(ItemLeftOffset, ItemRightOffset, tb, src, part, tb.Width(), tb.Height(), stretch);
    } else {
        // With no part for this state, the face behind the text area is taken over as the
        // background.
        StretchBlt(tb.DC(), 0, 0, tb.Width(), tb.Height(), b.DC(), TextRect.left, TextRect.top, RectWidth(TextRect),
                   RectHeight(TextRect), SRCCOPY);
    }
    RECT txt = ItemTextRect;
    txt.right += tb.Width() - (IsNullRect(SItemRect) ? RectWidth(SkinClientRect) : RectWidth(SItemRect));
    DrawSkinItemText(tb, txt, focused);
    tb.DrawToBitmap(b, TextRect.left, TextRect.top);
}

void TbsSkinCustomComboBox::DrawToolButtonDefault(TbsBitmap& b)
{
    const int w = GetWidth(), h = GetHeight();
    const RECT all{0, 0, w, h};
    if (DroppedDown) FramedFill(b, all, clNavy, kDownFill);
    else if (MouseIn || Focused()) FramedFill(b, all, clNavy, kHotFill);
    else FramedFill(b, all, clBtnShadow, clBtnFace);
    // The right 15 pixels are for the arrow: at a width of 120 the text runs from 2 to 103 and the
    // arrow's area from 105 to 120. While the list is open, the left and top edges move by 2,
    // which makes the content look pressed in.
    RECT txt{2, 2, w - 17, h - 2};
    RECT arrow{w - 15, 0, w, h};
    if (DroppedDown) {
        txt.left += 2;
        txt.top += 2;
        arrow.left += 2;
        arrow.top += 2;
    }
    ItemState = Focused() ? TOwnerDrawState(odFocused) : 0u;
    {
        TextSetup ts(b, *DefaultFont(), DefaultFont()->GetColor());
        DrawItemContent(b, txt, w, h, nullptr);
    }
    DrawSmallDownArrow(b.DC(), arrow, ColorToRGB(DefaultFont()->GetColor()));
}

void TbsSkinCustomComboBox::DrawToolButtonSkin(TbsBitmap& b)
{
    // The skin values are read again here, and the picture comes from a tool button element, with
    // the ordinary resizable button as the second choice.
    GetSkinData();
    TbsSkinData* data = SkinData();
    if (!data) return;
    int i = data->IndexOfControl("resizetoolbutton");
    if (i < 0) i = data->IndexOfControl("resizebutton");
    if (i < 0) return;
    const auto* d = dynamic_cast<const TbsDataSkinButtonControl*>(data->ControlList[size_t(i)].get());
    if (!d) return;
    const TbsSkinPicture* pic = data->GetActivePicture(d->PictureIndex);
    if (!pic || !pic->Handle()) return;
    const bool hot = MouseIn || Focused();
    RECT part = DroppedDown ? d->DownSkinRect : hot ? d->ActiveSkinRect : d->SkinRect;
    // A skin may leave a state empty. The part at rest is tried first and then the active one, so
    // that an element with a single picture still gives a button.
    if (IsNullRect(part)) part = d->SkinRect;
    if (IsNullRect(part)) part = d->ActiveSkinRect;
    const int w = GetWidth(), h = GetHeight();
    BuildButtonImage(*d, *pic, part, b, w, h);
    TFont f;
    if (UseSkinFont) {
        f.SetName(d->FontName);
        f.SetStyle(d->FontStyle);
        f.SetHeight(d->FontHeight);
    } else {
        f.Assign(*DefaultFont());
    }
    f.SetCharset(TextCharset());
    const TColor color = DroppedDown ? d->DownFontColor
                         : hot       ? d->ActiveFontColor
                         : GetEnabled() ? d->FontColor
                                        : d->DisabledFontColor;
    ItemState = Focused() ? TOwnerDrawState(odFocused) : 0u;
    {
        TextSetup ts(b, f, color);
        DrawItemContent(b, RECT{2, 2, w - 17, h - 2}, w, h, nullptr);
    }
    const RECT arrow{w - 15, 0, w, h};
    if (!IsNullRect(d->MenuMarkerRect) && Picture && Picture->Handle()) {
        RECT m = d->MenuMarkerRect;
        // An open list takes the pressed marker, or else the active one, and a hot button takes
        // the active one. If the skin lacks these, the normal marker stays.
        if (DroppedDown && !IsNullRect(d->MenuMarkerDownRect)) m = d->MenuMarkerDownRect;
        else if (!IsNullRect(d->MenuMarkerActiveRect) && (DroppedDown || hot)) m = d->MenuMarkerActiveRect;
        TbsBitmapDC own(Picture->Handle());
        const int x = arrow.left + RectWidth(arrow) / 2 - RectWidth(m) / 2;
        const int y = arrow.top + RectHeight(arrow) / 2 - RectHeight(m) / 2;
        TransparentBlt(b.DC(), x, y, RectWidth(m), RectHeight(m), own.Ref().dc, m.left, m.top, RectWidth(m),
                       RectHeight(m), ColorToRGB(d->MenuMarkerTransparentColor));
    } else {
        DrawSmallDownArrow(b.DC(), arrow, ColorToRGB(DroppedDown ? TColor(d->DownFontColor) : color));
    }
}
