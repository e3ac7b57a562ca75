/*
 * Runs a one-line edit that can let its parent show through, the edit's context menu, and a
 * numeric variant that filters keys. A message goes to core_.Route first; what that leaves is
 * handled in the edit's own switch or passed to the base class. Since a transparent edit paints no
 * background, messages that change its text, selection or place are followed by a repaint through
 * the parent. The menu helpers take the control as an argument and keep no state of their own.
 */
#include "skin/boxes/bsCustomEdit.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "skin/data/bsResourceStrData.h"

using namespace win;

char DecimalSeparator() { return '.'; }

TbsCustomEdit::TbsCustomEdit(TComponent* owner) : TCustomEdit(owner)
{
    ControlStyle |= csOpaque;
}

TbsCustomEdit::~TbsCustomEdit() { core_.FreeMenu(); }

void TbsCustomEdit::SetTransparent(bool value)
{
    transparent_ = value;
    // The transparent style is set in CreateParams, so an existing window has to be made again;
    // without one the next creation picks it up.
    if (HandleAllocated()) RecreateWnd();
}

void TbsCustomEdit::CreateParams(TCreateParams& p)
{
    TCustomEdit::CreateParams(p);
    p.Style &= ~WS_BORDER;
    p.ExStyle &= ~WS_EX_CLIENTEDGE;
    if (transparent_) p.ExStyle |= WS_EX_TRANSPARENT;
    // A multi-line window takes a formatting rectangle; Enter never reaches
    // it, so the text stays on one line.
    if (GetPasswordChar())
        p.Style |= ES_PASSWORD;
    else
        p.Style |= ES_MULTILINE;
}

// When transparent, the parent must redraw what lies behind the edit before the text is drawn
// again, or old glyphs would stay. The client corners go through screen coordinates to the
// parent's: a 100 x 18 client area at 20,30 invalidates 20,30,120,48 there.
void TbsCustomEdit::Invalidate()
{
    if (!TransparentNow()) {
        TCustomEdit::Invalidate();
        return;
    }
    if (!Parent() || !HandleAllocated()) return;
    RECT r = GetClientRect();
    const POINT a = Parent()->ScreenToClient(ClientToScreen({r.left, r.top}));
    const POINT b = Parent()->ScreenToClient(ClientToScreen({r.right, r.bottom}));
    const RECT pr{a.x, a.y, b.x, b.y};
    InvalidateRect(Parent()->Handle(), &pr, TRUE);
    // No erase is requested for the edit itself, because its WM_ERASEBKGND handler calls
    // Invalidate again.
    RedrawWindow(Handle(), nullptr, 0, RDW_INVALIDATE | RDW_FRAME);
}

void TbsCustomEdit::Change()
{
    TCustomEdit::Change();
    RepaintIfTransparent();
}

void TbsCustomEdit::WMChar(TMessage& m)
{
    const unsigned ch = static_cast<unsigned>(m.WParam) & 0xFF;
    // Escape and Enter go to the form as dialog keys and never to the window, which as a
    // multi-line edit would break the line at Enter. A line feed is dropped without telling
    // anyone.
    if (ch == 27 || ch == 13 || ch == 10) {
        if (ch == 10) return;
        // The handler sees the key; what it makes of it is not used.
        char copy = static_cast<char>(ch);
        if (OnKeyPress) OnKeyPress(this, copy);
        if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_DIALOGKEY, ch, m.LParam);
        return;
    }
    if (core_.ReadOnly) return;
    TCustomEdit::Dispatch(m);
}

void TbsCustomEdit::WMPaste(TMessage& m)
{
    if (core_.Guards(m)) return;
    // Read once: each read asks another program for the text again and
    // beeps again for what the code page cannot hold.
    const std::string clip = GetClipboardText();
    // Only the first line is taken: "ab\r\ncd" pastes "ab". A clipboard that starts with a line
    // break gives an empty line, and the selection is then left as it is.
    const std::string line = clip.substr(0, clip.find_first_of("\r\n"));
    if (!line.empty()) SetSelText(line);
    RepaintIfTransparent();
}

namespace {

// A null key makes a separator. The item belongs to the menu, and its click handler holds a plain
// pointer to edit, so the menu must not be used after the edit is gone.
TMenuItem* AddItem(TPopupMenu* menu, TCustomEdit* edit, const TbsResourceStrData* strings, const char* key,
                   const char* fallback, bool enabled, std::function<void()> action)
{
    auto* item = new TMenuItem(menu);
    item->Caption = !key ? "-" : strings ? strings->LookupString(key) : fallback;
    item->Enabled = enabled;
    if (action) {
        item->OnClick = [edit, action](TObject*) {
            action();
            // The notice is posted, so it is handled only after this click handler has returned.
            // The handle is checked after the action, which may have destroyed the window.
            if (edit->HandleAllocated()) PostMessage(edit->Handle(), BSM_SKINMENUCOMMANDDONE, 0, 0);
        };
    }
    menu->Items()->Add(item);
    return item;
}

} // namespace

// Gives null when the control has no form, the form no skin host, or the host no skin data;
// AddItem then uses its built-in captions.
const TbsResourceStrData* FormSkinStrings(TControl* control)
{
    TCustomForm* form = GetParentForm(control);
    IbsSkinMenuHost* host = form ? FindSkinForm(form) : nullptr;
    TbsSkinData* data = host ? host->GetMenuSkinData() : nullptr;
    return data ? data->GetResourceStrData() : nullptr;
}

POINT ContextMenuPoint(TControl* control, LPARAM lParam)
{
    // The words are signed: a menu opened from the keyboard sends -1,-1, read here as negative and
    // answered with the control's centre. An origin of 300,200 and a size of 100 x 20 give
    // 350,210.
    const int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
    const int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
    if (x >= 0 && y >= 0) return POINT{x, y};
    const POINT o = control->ClientOrigin();
    return POINT{o.x + control->GetWidth() / 2, o.y + control->GetHeight() / 2};
}

void AnswerTransparentColour(TMessage& m, TColor text)
{
    const HDC dc = static_cast<HDC>(m.WParam);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(text));
    // The null brush paints nothing, so the parent's pixels stay behind the text. It is a stock
    // object and needs no freeing.
    m.Result = static_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

void ShowEditMenu(TbsSkinPopupMenu* menu, TControl* edit, int x, int y)
{
    if (!menu) return;
    IbsSkinMenuHost* host = menu->FindHost();
    // The menu's own skin or the host's is enough for the skinned popup. Otherwise the qualified
    // call goes past any override to the plain menu.
    if (host && (menu->SkinData || host->GetMenuSkinData()))
        menu->PopupAtControlPoint(edit, x, y);
    else
        menu->TPopupMenu::Popup(x, y);
}

// The enabled states are worked out once here, so the menu shows the edit as it stood when built.
TbsSkinPopupMenu* BuildEditMenu(TCustomEdit* e, const TbsEditMenuState& st, const TbsResourceStrData* strings)
{
    auto* menu = new TbsSkinPopupMenu(e);
    menu->PopupComponent = e;
    TCustomForm* form = GetParentForm(e);
    // An MDI child lies inside the main form, so the main form hosts the menu when there is one.
    menu->HostForm = form && form->GetFormStyle() == TFormStyle::fsMDIChild && Application->MainForm
                         ? Application->MainForm
                         : form;
    // Whether there is text, not a paste: no beep for what would be left out.
    const bool clip = IsClipboardFormatAvailable(CF_TEXT) != FALSE;
    AddItem(menu, e, strings, "EDIT_UNDO", "撤销", e->CanUndo(), [e] { e->Undo(); });
    AddItem(menu, e, strings, nullptr, nullptr, true, nullptr);
    AddItem(menu, e, strings, "EDIT_CUT", "剪切", st.selection && !st.readOnly, [e] { e->CutToClipboard(); });
    AddItem(menu, e, strings, "EDIT_COPY", "复制", st.selection, [e] { e->CopyToClipboard(); });
    AddItem(menu, e, strings, "EDIT_PASTE", "粘贴", clip && !st.readOnly, [e] { e->PasteFromClipboard(); });
    AddItem(menu, e, strings, "EDIT_DELETE", "删除", st.selection && !st.readOnly, [e] { e->ClearSelection(); });
    AddItem(menu, e, strings, nullptr, nullptr, true, nullptr);
    AddItem(menu, e, strings, "EDIT_SELECTALL", "全选", st.selectAll, [e] { e->SelectAll(); });
    return menu;
}

void TbsCustomEdit::CreateEditMenu()
{
    DWORD start = 0, end = 0;
    if (HandleAllocated())
        SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Select all is offered unless everything is already selected: with "hello", 0 to 3 leaves it
    // on and 0 to 5 turns it off. An empty text gives 0 to 0 and turns it off too.
    core_.BuildMenu(this, start < end, !(start == 0 && end == GetText().size()), FormSkinStrings(this));
}

void TbsCustomEdit::PopupEditMenu(int x, int y) { ShowEditMenu(core_.Menu(), this, x, y); }

void TbsCustomEdit::Dispatch(TMessage& m)
{
    // The callback names the base class's Dispatch, since calling the virtual one would come
    // straight back here.
    if (core_.Route(
            m, true, [this, &m] { TCustomEdit::Dispatch(m); }, [this] { RepaintIfTransparent(); }))
        return;
    switch (m.Msg) {
    case WM_CHAR: WMChar(m); return;
    case WM_PASTE: WMPaste(m); return;
    case WM_MOVE:
    case WM_KILLFOCUS:
        TCustomEdit::Dispatch(m);
        RepaintIfTransparent();
        return;
    case WM_SETFOCUS:
        TCustomEdit::Dispatch(m);
        RepaintIfTransparent();
        if (AutoSelect) SelectAll();
        return;
    case WM_LBUTTONDOWN:
        TCustomEdit::Dispatch(m);
        leftButton_ = true;
        RepaintIfTransparent();
        return;
    case WM_MOUSEMOVE:
        TCustomEdit::Dispatch(m);
        // Only a drag changes the selection, so plain mouse moves cost no repaint.
        if (leftButton_) RepaintIfTransparent();
        return;
    case WM_LBUTTONUP:
        TCustomEdit::Dispatch(m);
        leftButton_ = false;
        return;
    case WM_SETFONT:
        TCustomEdit::Dispatch(m);
        // Set after the base class has taken the font, because a font change can reset an edit's
        // margins.
        SetMargins(2, 0);
        return;
    case WM_ERASEBKGND:
        if (TransparentNow()) {
            Invalidate();
            // A result of 1 says the background is done, so Windows does not fill over the
            // parent's picture.
            m.Result = 1;
            return;
        }
        break;
    case CN_CTLCOLOREDIT:
    // A read-only or disabled edit asks for its colours with the static message, so both are
    // answered alike.
    case CN_CTLCOLORSTATIC:
        if (TransparentNow()) {
            AnswerTransparentColour(m, Font()->GetColor());
            return;
        }
        break;
    case CM_CANCELMODE:
        TCustomEdit::Dispatch(m);
        if (OnCancelMode) OnCancelMode(this, reinterpret_cast<TControl*>(m.LParam));
        return;
    case WM_CONTEXTMENU:
        core_.ContextMenu(m, PopupMenu, [this] { CreateEditMenu(); }, [this](int x, int y) { PopupEditMenu(x, y); });
        return;
    default: break;
    }
    TCustomEdit::Dispatch(m);
}

// ---------------------------------------------------------------- numeric editor

TbsSkinNumEdit::TbsSkinNumEdit(TComponent* owner) : TbsCustomEdit(owner) {}

// Judges the key against the text before it goes in: "1.5" refuses another separator and "-12"
// another minus. With EditorEnabled off, only control characters other than backspace and Enter
// pass.
bool TbsSkinNumEdit::IsValidChar(char key)
{
    // Unsigned, because a byte such as 0xB0 could be -80 as a plain char and pass for a control
    // character.
    const unsigned char k = static_cast<unsigned char>(key);
    const char sep = DecimalSeparator();
    bool valid = key == '-' || (key >= '0' && key <= '9') || (k < 32 && k != 13) || (Float && key == sep);
    if (valid && !EditorEnabled && (k >= 32 || k == 8)) valid = false;
    const std::string text = GetText();
    if (valid && key == sep && Float && text.find(sep) != std::string::npos) valid = false;
    if (valid && key == '-' && text.find('-') != std::string::npos) valid = false;
    return valid;
}

void TbsSkinNumEdit::KeyDown(WORD& key, TShiftState shift)
{
    if (key == VK_UP) {
        if (OnUpKey) OnUpKey(this);
        // The key is cleared even without a handler, so the arrow never moves the caret.
        key = 0;
        return;
    }
    if (key == VK_DOWN) {
        if (OnDownKey) OnDownKey(this);
        key = 0;
        return;
    }
    TbsCustomEdit::KeyDown(key, shift);
}

void TbsSkinNumEdit::KeyPress(char& key)
{
    if (!IsValidChar(key)) {
        // Zero marks the key as refused, which also keeps it from the base class below.
        key = 0;
        MessageBeep(0);
    }
    if (key) TbsCustomEdit::KeyPress(key);
}

void TbsSkinNumEdit::Dispatch(TMessage& m)
{
    if (m.Msg == WM_MOUSEWHEEL) {
        // The wheel delta is the high word, so its sign is that of the low 32 bits: 120 gives
        // 0x00780000, and -120 gives 0xFF880000, which is negative.
        if (static_cast<int32_t>(static_cast<uint32_t>(m.WParam)) > 0) {
            if (OnDownKey) OnDownKey(this);
        } else if (OnUpKey) {
            OnUpKey(this);
        }
        return;
    }
    TbsCustomEdit::Dispatch(m);
}
