/*
 * Runs the chat area of a room: it keeps the list of chat targets, turns the input into a
 * TChatLine for the room and echoes sent lines into the private view. TargetIDs and the items of
 * cbbNickNameTo are parallel lists, so an index found in one is used in the other, and entry 0 is
 * everyone in both. TargetID and TargetNick hold the chosen pair that SendChat reads. Sending goes
 * from SendInput through SendChat to OnSendChat, whose answer decides whether the input is
 * emptied.
 */
#include "Client/ClientUI/room/ChatViewFrame.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/FontFrame.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "platform/components/Dialogs.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Screen.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinPanel.h"

#include <charconv>

using namespace win;

namespace {

// Accepts the text only when all of it is a number in range: "120" gives 120, while "12a", an
// empty string or an overflowing number gives 0, the id of everyone.
int32_t IdOf(const std::string& s)
{
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return (ec == std::errc() && end == s.data() + s.size()) ? v : 0;
}

} // namespace

TframeChatView::TframeChatView(TComponent* owner) : TFrame(owner)
{
    // Has to come first: the control pointers used below are null until the layout is built.
    BuildChatViewLayout(*this);
    TargetID = 0;
    TargetNick = kEveryone;
    TargetIDs = new TStringList();
    // Pairs with the kEveryone item added below, keeping both lists aligned from index 0.
    TargetIDs->Add("0");
    hcvPrivate->InitBrowser("", true);
    cbbNickNameTo->Items()->Clear();
    cbbNickNameTo->Items()->Add(kEveryone);
    cbbNickNameTo->SetItemIndex(0);
    AutoReply = false;
    // Tag 1 means the automatic answers are off; btnAutoReplyClick chooses its branch by it.
    btnAutoReply->Tag = 1;
    PopupAtCursor = [](TPopupMenu* AMenu) {
        POINT p{};
        GetCursorPos(&p);
        AMenu->Popup(p.x, p.y);
    };
}

// The string list is a plain object with no owning component, so it is freed here.
TframeChatView::~TframeChatView() { delete TargetIDs; }

TChatTextContext TframeChatView::Context() const { return ProgramChatContext(); }

void TframeChatView::Popup(TPopupMenu* AMenu)
{
    if (AMenu && PopupAtCursor) PopupAtCursor(AMenu);
}

void TframeChatView::SelectChatTarget(int32_t AUserID, const std::string& ANickName)
{
    if (AUserID == 0) return;
    const std::string id = std::to_string(AUserID);
    // An id already listed is not added twice, and both lists grow together or not at all, which
    // keeps their indexes matched.
    if (TargetIDs->IndexOf(id) < 0 && !Trim(ANickName).empty()) {
        TargetIDs->Add(id);
        cbbNickNameTo->Items()->Add(ANickName);
    }
    cbbNickNameTo->SetItemIndex(TargetIDs->IndexOf(id));
    TargetID = AUserID;
    TargetNick = ANickName;
}

void TframeChatView::RenameChatTarget(int32_t AUserID, const std::string& ANickName)
{
    if (AUserID == 0) return;
    const int i = TargetIDs->IndexOf(std::to_string(AUserID));
    if (i < 0) return;
    // The index is read before the item text changes and set again afterwards, so a rename leaves
    // the same entry chosen.
    const int selected = cbbNickNameTo->GetItemIndex();
    cbbNickNameTo->Items()->SetStrings(i, ANickName);
    cbbNickNameTo->SetItemIndex(selected);
    if (i == selected) TargetNick = ANickName;
    cbbNickNameTo->Invalidate();
}

void TframeChatView::RemoveChatTarget(int32_t AUserID)
{
    const int i = TargetIDs->IndexOf(std::to_string(AUserID));
    // When the chosen target leaves, the choice falls back to everyone before the entry is
    // deleted, so TargetID never keeps the removed id.
    if (i == cbbNickNameTo->GetItemIndex()) {
        cbbNickNameTo->SetItemIndex(0);
        TargetID = 0;
        TargetNick = kEveryone;
    }
    // Item 0 ("大家") stays whatever id is named.
    if (i > 0) {
        const int selected = cbbNickNameTo->GetItemIndex();
        TargetIDs->Delete(i);
        cbbNickNameTo->Items()->Delete(i);
        // Entries after the deleted one move up by one: with 3 selected and 1 deleted, the
        // selection becomes 2; with 1 selected and 3 deleted, it stays 1.
        cbbNickNameTo->SetItemIndex(selected > i ? selected - 1 : selected);
    }
}

void TframeChatView::cbbNickNameToChange(TObject*)
{
    const int i = cbbNickNameTo->GetItemIndex();
    // No selection is stored as -1, distinct from 0 for everyone.
    if (i < 0) {
        TargetID = -1;
        TargetNick.clear();
    } else {
        TargetID = i < TargetIDs->Count() ? IdOf(TargetIDs->Strings(i)) : 0;
        TargetNick = cbbNickNameTo->Items()->Strings(i);
    }
    if (TargetID != 0) {
        ckStealthily->SetEnabled(true);
    } else {
        ckStealthily->SetChecked(false);
        ckStealthily->SetEnabled(false);
    }
}

void TframeChatView::SendInput(bool AByEnter)
{
    // Read without emptying: a refused line stays in the input.
    std::string text;
    hceChat->PeekChatInfo(text);
    SendChat(text, AByEnter, hceChat->GetTextLength());
}

void TframeChatView::SendChat(const std::string& AText, bool AByEnter, int32_t ALength)
{
    if (!OnSendChat) return;
    TChatLine line;
    line.UserIDTo = TargetID;
    line.NickNameTo = TargetNick;
    // Only a positive id can be whispered to, which excludes both everyone (0) and no selection
    // (-1).
    line.Whisper = ckStealthily->GetChecked() && TargetID > 0;
    line.Html = AText;
    line.Length = ALength >= 0 ? ALength : static_cast<int32_t>(AText.size());
    line.ByEnter = AByEnter;
    const TSendResult r = OnSendChat(line);
    // Only an empty line is handled here, by offering the quick phrases; other refusals return
    // below with the input untouched.
    if (r.Refusal == TSendRefusal::Empty) {
        Popup(popShortCutReply);
        return;
    }
    if (!r.Sent()) return;
    hceChat->Clear();
    // The user's own line, the target's name written by the program.
    hcvPrivate->AppendHtml(FormatOwnMessageLine(Context(), TargetID, TargetNick, line.Whisper, AText),
                           TLineLinks::Program);
    hceChat->FocusEditor();
}

// Sends past the input: nothing is echoed or cleared, the answer of OnSendChat is ignored and the
// line is never marked as a whisper.
void TframeChatView::SendText(const std::string& AHtml)
{
    if (AHtml.empty() || !OnSendChat) return;
    TChatLine line;
    line.UserIDTo = TargetID;
    line.NickNameTo = TargetNick;
    line.Html = AHtml;
    line.Bare = true;
    OnSendChat(line);
}

void TframeChatView::ShowRefusal(const TSendResult& AResult)
{
    if (AResult.Reason.empty()) return;
    if (AResult.BoxCaption.empty())
        AddSystemMessage(AResult.Reason);
    else
        MessageBox(AResult.Reason, AResult.BoxCaption, MB_OK | (AResult.Warning ? MB_ICONWARNING : MB_ICONERROR));
}

void TframeChatView::AddSystemMessage(const std::string& AText)
{
    // The program's own notice: its link (the VIP page) acts.
    hcvPrivate->AppendHtml(FormatSystemMessage(AText) + "<BR>", TLineLinks::Program);
}

void TframeChatView::LoadFont(const std::string& AFontString)
{
    frmFont->LoadFontString(AFontString);
    // Bound after the string is loaded, so a first load does not pass through FontChanged to
    // OnChangeFont; the input gets its font directly below.
    frmFont->OnFontChange = [this](TFont* f, const std::string& s) { FontChanged(f, s); };
    if (TFont* f = frmFont->Font()) hceChat->SetFont(f->GetStyle(), f->GetName(), f->GetSize(), f->GetColor());
    pnlFont->SetVisible(false);
}

void TframeChatView::FontChanged(TFont* AFont, const std::string& AFontString)
{
    if (AFont) hceChat->SetFont(AFont->GetStyle(), AFont->GetName(), AFont->GetSize(), AFont->GetColor());
    if (OnChangeFont) OnChangeFont(AFontString);
}

void TframeChatView::btnSelectFontClick(TObject*) { pnlFont->SetVisible(!pnlFont->GetVisible()); }

// Sets both views at once, while N3Click and N5Click each set one view in the opposite sense:
// their check mark stops the scrolling.
void TframeChatView::ckScrollClick(TObject*)
{
    hcvPublic->EnableScroll = ckScroll->GetChecked();
    hcvPrivate->EnableScroll = ckScroll->GetChecked();
}

void TframeChatView::N1Click(TObject*) { hcvPublic->Clear(); }
void TframeChatView::N2Click(TObject*) { hcvPrivate->Clear(); }

void TframeChatView::N3Click(TObject*)
{
    N3->SetChecked(!N3->GetChecked());
    hcvPublic->EnableScroll = !N3->GetChecked();
}

void TframeChatView::N5Click(TObject*)
{
    N5->SetChecked(!N5->GetChecked());
    hcvPrivate->EnableScroll = !N5->GetChecked();
}

// Puts the item's caption into the input without sending it.
void TframeChatView::N4Click(TObject* Sender)
{
    if (auto* it = dynamic_cast<TMenuItem*>(Sender)) hceChat->SetText(it->Caption);
}

void TframeChatView::btnVIPEmotionClick(TObject*)
{
    // Runs before the popup so the room can fill the menu first.
    if (OnColorWordMenu) OnColorWordMenu();
    Popup(popColorWord);
}
void TframeChatView::btnDisScreenClick(TObject*) { Popup(popDisRecv); }
void TframeChatView::btnClearScreenClick(TObject*) { Popup(popClear); }
void TframeChatView::btnRoomNotifyClick(TObject*) { Popup(popNotify); }

void TframeChatView::btnAutoReplyClick(TObject*)
{
    // Without a handler the click goes on; a handler returning false leaves the state as it was.
    if (OnAutoReplyButton && !OnAutoReplyButton()) return;
    if (btnAutoReply->Tag == 1) {
        Popup(popAutoReply);
        return;
    }
    // On: the button turns the answers off.
    TMenuItem* root = popAutoReply->Items();
    for (int i = 0; i < root->Count(); ++i)
        root->Items(i)->SetChecked(false);
    // AutoReply, the caption and Tag change together, so the next click opens the menu again.
    AutoReply = false;
    btnAutoReply->SetCaption("自动回复");
    btnAutoReply->Tag = 1;
}

void TframeChatView::btnIcoInfoClick(TObject*)
{
    // Acts as a click on the menu's first item; an empty menu does nothing.
    if (popIcoInfo->Items()->Count() > 0) popIcoInfo->Items()->Items(0)->Click();
}
