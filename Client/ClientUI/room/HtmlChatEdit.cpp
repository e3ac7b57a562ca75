/*
 * Wraps an editable document and turns what the user typed into chat wire text. Keys reach EditKey
 * by two routes, the box's own key event and FilterMessage, so both obey one table. Commands
 * change the document directly and then call Edited so that the box learns of the change. The
 * readers all start from OuterHtml, and FontStyle supplies the font part of the wire text, so it
 * has to agree with the document's style.
 */
#include "Client/ClientUI/room/HtmlChatEdit.h"

#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "libs/sdk/ShortString.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"
#include "platform/components/Messages.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/html/ChatEditBox.h"
#include "platform/win/Encoding.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"

using namespace win;

namespace {

// Posted to the panel once its window exists: the editor is ready.
constexpr UINT WM_EDITORREADY = WM_USER + 0x2103;

} // namespace

std::string CutAtCharBoundary(const std::string& AText, size_t AMax)
{
    return AText.substr(0, sdk::AnsiCutLength(AText, AMax));
}

THtmlChatEdit::THtmlChatEdit(TComponent* owner) : TPanel(owner)
{
    SetBevelOuter(TPanelBevel::bvNone);
    SetCaption("");
    wb = new TChatEditBox(this);
    wb->SetParent(this);
    wb->SetAlign(TAlign::alClient);
    // Pasted and dropped markup may name any picture; only our own show.
    wb->SetImageFilter(IsProgramPicture);
    wb->OnEditKey = [this](WORD key, TShiftState shift) { return EditKey(key, (shift & ssCtrl) != 0); };
    wb->OnContextPopup = [this](int, int) { ShowEditMenu(); };
    // Gives PeekChatInfo a font to write even if the owner never calls SetFont.
    FontStyle = kDefaultChatFontStyle;

    EditMenu = new TPopupMenu(this);
    auto add = [this](const std::string& caption, TNotifyEvent click) {
        auto* it = new TMenuItem(EditMenu);
        it->Caption = caption;
        it->OnClick = std::move(click);
        EditMenu->Items()->Add(it);
        return it;
    };
    miSelectAll = add("全选(Ctrl+A)", [this](TObject*) { SelectAll(); });
    miCopy = add("复制(Ctrl+C)", [this](TObject*) { CopySelection(); });
    miPaste = add("粘贴(Ctrl+V)", [this](TObject*) { PasteText(); });
    miCut = add("剪切(Ctrl+X)", [this](TObject*) { CutSelection(); });
    miClear = add("清除(Ctrl+Q)", [this](TObject*) { Clear(); });
}

THtmlChatEdit::~THtmlChatEdit() = default;

void THtmlChatEdit::CreateWnd()
{
    TPanel::CreateWnd();
    // Each new window raises the generation and sends it along. If the window is made twice before
    // delivery, notices 1 and 2 are posted, readyGeneration_ is 2, and Dispatch drops notice 1.
    if (!readyDelivered_)
        PostMessage(Handle(), WM_EDITORREADY, ++readyGeneration_, 0);
}

void THtmlChatEdit::Dispatch(TMessage& m)
{
    if (m.Msg == WM_EDITORREADY) {
        if (readyDelivered_ || m.WParam != readyGeneration_) return;
        // Set before the event is raised, so a handler that causes the window to be made again
        // does not get a second notice.
        readyDelivered_ = true;
        if (OnNavigateComplete2) OnNavigateComplete2(this);
        return;
    }
    TPanel::Dispatch(m);
}

void THtmlChatEdit::Edited() { wb->Changed(); }

std::string THtmlChatEdit::OuterHtml() { return wb->Document().OuterHtml(); }

void THtmlChatEdit::GetChatText(std::string& AText)
{
    // The HTML must be taken before Clear, which empties the document it is read from.
    const std::string html = OuterHtml();
    Clear();
    AText = GetChatTextFromHtml(html);
}

void THtmlChatEdit::ReadChatInfo(std::string& AText)
{
    PeekChatInfo(AText);
    Clear();
}

void THtmlChatEdit::PeekChatInfo(std::string& AText) { AText = ReadChatInfoFromHtml(OuterHtml(), FontStyle); }

int32_t THtmlChatEdit::GetTextLength() { return static_cast<int32_t>(ExtractChatText(OuterHtml()).size()); }

void THtmlChatEdit::InsertImage(const std::string& APath, const std::string& AFileName)
{
    ImagePath = APath;
    // Focus comes first, then a blank to set the picture off from the text before it.
    FocusEditor();
    wb->Document().AppendText(" ");
    wb->Document().InsertImage(APath + AFileName);
    Edited();
}

void THtmlChatEdit::InsertHtml(const std::string& AHtml)
{
    FocusEditor();
    wb->Document().AppendText(" ");
    wb->Document().InsertHtml(AHtml);
    Edited();
}

void THtmlChatEdit::SetText(const std::string& AText)
{
    wb->Document().SetText(AText);
    Edited();
}

void THtmlChatEdit::SetHtml(const std::string& AHtml)
{
    wb->Document().SetHtml(AHtml);
    Edited();
}

void THtmlChatEdit::Clear()
{
    wb->Document().Clear();
    Edited();
}

void THtmlChatEdit::FocusEditor()
{
    if (wb->CanFocus()) wb->SetFocus();
}

void THtmlChatEdit::SetFont(TFontStyles AStyle, const std::string& AName, int32_t ASize, TColor AColor)
{
    html::EditStyle& s = wb->Document().style;
    s.bold = (AStyle & fsBold) != 0;
    s.italic = (AStyle & fsItalic) != 0;
    s.underline = (AStyle & fsUnderline) != 0;
    s.family = AName;
    s.sizePt = ASize;
    s.color = static_cast<uint32_t>(AColor) & 0xFFFFFF;
    // The font is held twice: the document's style decides what the user sees, FontStyle what is
    // sent. Both must change together, or the receivers would see another font than the sender.
    FontStyle = ChatFontStyle(AStyle, AName, ASize, static_cast<uint32_t>(AColor));
    Edited();
}

void THtmlChatEdit::SelectAll()
{
    wb->Document().SelectAll();
    Edited();
}

void THtmlChatEdit::CopySelection()
{
    // Without a selection the clipboard keeps what it had.
    if (wb->Document().HasSelection()) SetClipboardText(wb->Document().SelectedText());
}

void THtmlChatEdit::CutSelection()
{
    if (!wb->Document().HasSelection()) return;
    SetClipboardText(wb->Document().SelectedText());
    wb->Document().DeleteSelection();
    Edited();
}

void THtmlChatEdit::DropText(const std::string& AText)
{
    const std::string text = CutAtCharBoundary(AText, kMaxPaste);
    if (!text.empty()) InsertHtml(text);
}

void THtmlChatEdit::PasteText()
{
    const std::string text = CutAtCharBoundary(GetClipboardText(), kMaxPaste);
    // Text that starts with a carriage return is not pasted at all, even if more follows it.
    if (text.empty() || text[0] == '\r') return;
    InsertHtml(text);
}

void THtmlChatEdit::PrepareEditMenu()
{
    const bool hasText = wb->Document().HasText();
    miSelectAll->Enabled = hasText;
    miClear->Enabled = hasText;
    const bool sel = !wb->Document().SelectedText().empty();
    miCopy->Enabled = sel;
    miCut->Enabled = sel;
    // Paste stays enabled without a look at the clipboard; PasteText does nothing when that holds
    // no text.
    miPaste->Enabled = true;
}

void THtmlChatEdit::ShowEditMenu()
{
    PrepareEditMenu();
    POINT cur{};
    GetCursorPos(&cur);
    EditMenu->Popup(cur.x, cur.y);
}

void THtmlChatEdit::EnterPressed()
{
    if (!OnEnterChat) return;
    const int32_t len = GetTextLength();
    // The limit is inclusive and counts bytes without the FONT wrapper: at MaxLength 1000, a body
    // of 1000 bytes is sent and one of 1001 brings the warning. The text stays in the editor in
    // either case, as emptying it is left to the OnEnterChat handler, for example through
    // ReadChatInfo.
    if (LengthOnEnter && len > MaxLength) MessageBox("您输入的字数超过最大字符限制！", "提示", MB_OK | MB_ICONWARNING);
    else if (len > 0) OnEnterChat(this);
}

bool THtmlChatEdit::EditKey(WORD key, bool ctrl)
{
    if (key == VK_RETURN) {
        if (ctrl) {
            wb->Document().InsertSoftBreak();
            Edited();
        } else {
            EnterPressed();
        }
        return true;
    }
    // A false result leaves the key to the box, which is how plain typing gets through. Ctrl+F
    // below is taken with no action.
    if (!ctrl) return false;
    switch (key) {
    case 'A': SelectAll(); return true;
    case 'C': CopySelection(); return true;
    case 'V': PasteText(); return true;
    case 'X': CutSelection(); return true;
    case 'Q': Clear(); return true;
    case 'F': return true;
    default: return false;
    }
}

void THtmlChatEdit::FilterMessage(MSG& AMsg, bool& AHandled)
{
    switch (AMsg.message) {
    case WM_RBUTTONDBLCLK: AHandled = true; return;
    case WM_RBUTTONDOWN:
        AHandled = true;
        ShowEditMenu();
        return;
    case WM_KEYDOWN:
        if (AMsg.wParam == VK_ESCAPE) {
            // The editor wants every key, but Esc is its dialog's: the Cancel
            // button or the frame closes it.
            if (TCustomForm* form = GetParentForm(this))
                AHandled = form->Perform(CM_DIALOGKEY, VK_ESCAPE, AMsg.lParam) != 0;
            // Esc never reaches EditKey. When the form does not take it, AHandled keeps the value
            // it came with.
            return;
        }
        if (EditKey(static_cast<WORD>(AMsg.wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0)) AHandled = true;
        return;
    default: return;
    }
}
