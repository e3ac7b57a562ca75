/*
 * Passes the room's chat traffic on to the chat frame: lines go into its public or private view,
 * notices, target changes and phrases into its own methods, and the mute switches are read from
 * its menu items. Nothing is cached here, so each answer is what the frame holds at the moment of
 * the call.
 */
#include "Client/ClientUI/room/RoomPlainParts.h"

#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "platform/components/MenuItem.h"
#include "platform/html/HtmlView.h"


// ---- chat frame ----

void TRoomChatFrame::AppendPublic(const std::string& AHtml, TLineLinks ALinks)
{
    F.hcvPublic->AppendHtml(AHtml, ALinks);
}

void TRoomChatFrame::AppendPrivate(const std::string& AHtml, TLineLinks ALinks)
{
    F.hcvPrivate->AppendHtml(AHtml, ALinks);
}
void TRoomChatFrame::AddNotice(const std::string& AText) { F.AddSystemMessage(AText); }

void TRoomChatFrame::SettleMicRequest(int32_t AUserID)
{
    html::Document& doc = F.hcvPrivate->wb->Document();
    // For user 1234 the element looked for is "action_1234"; if there is none, nothing changes.
    if (html::Node* n = doc.GetElementById("action_" + std::to_string(AUserID))) {
        // Without its id this answered element cannot be found again, which leaves the id free for
        // a later request of the same user.
        doc.RemoveAttribute(n, "id");
        // Setting the element's own text as its content drops the links inside and keeps their
        // words.
        doc.SetInnerText(n, doc.InnerText(n));
    }
}

void TRoomChatFrame::SetTipHtml(const std::string& AHtml) { F.pnlTop->SetTipHtml(AHtml); }

bool TRoomChatFrame::IsMuted(TChatMute AWhat) const
{
    // A checked item means that this kind of line is not to be shown.
    switch (AWhat) {
    case TChatMute::PublicChat: return F.miDispChatPub->GetChecked();
    case TChatMute::InOut: return F.miDispInOut->GetChecked();
    case TChatMute::Gift: return F.miDispGift->GetChecked();
    case TChatMute::PrivateChat: return F.miDispChatPri->GetChecked();
    }
    return false;
}

bool TRoomChatFrame::AutoReply() const { return F.AutoReply; }
std::string TRoomChatFrame::AutoReplyText() const { return F.AutoReplyText; }
std::string TRoomChatFrame::FontStyle() const { return F.hceChat->FontStyle; }
void TRoomChatFrame::RemoveChatTarget(int32_t AUserID) { F.RemoveChatTarget(AUserID); }

void TRoomChatFrame::RenameChatTarget(int32_t AUserID, const std::string& ANickName)
{
    F.RenameChatTarget(AUserID, ANickName);
}

void TRoomChatFrame::SendPhrase(const std::string& AHtml)
{
    // SendInput takes what the editor holds, so the phrase has to be in it first.
    F.hceChat->SetHtml(AHtml);
    F.SendInput();
}

void TRoomChatFrame::SetMemberActions(const TChatMemberActions& AActions)
{
    for (THtmlChatView* view : {F.hcvPublic, F.hcvPrivate}) {
        view->OnSelectToChat = AActions.SelectChatTarget;
        view->OnSelectToGift = AActions.SelectGiftRecipient;
        // The action is captured as a copy, so AActions may go once this returns. It is tested
        // because calling an empty std::function throws.
        view->OnFindinUserList = [locate = AActions.LocateMember](int32_t id, const std::string&) {
            if (locate)
                locate(id);
        };
        view->OnSelect = AActions.LinkSelected;
    }
}
