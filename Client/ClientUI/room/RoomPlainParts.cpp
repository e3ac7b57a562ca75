#include "Client/ClientUI/room/RoomPlainParts.h"

#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "platform/components/ListBox.h"
#include "platform/components/MenuItem.h"

#include <algorithm>

// ---- chat frame ----

void TRoomChatFrame::AppendPublic(const std::string& AHtml) { F.hcvPublic->AppendHtml(AHtml); }
void TRoomChatFrame::AppendPrivate(const std::string& AHtml) { F.hcvPrivate->AppendHtml(AHtml); }
void TRoomChatFrame::SetTipHtml(const std::string& AHtml) { F.pnlTop->SetTipHtml(AHtml); }

bool TRoomChatFrame::IsMuted(TChatMute AWhat) const
{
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

// ---- member list ----

TRoomPlainUserList::TRoomPlainUserList(TComponent* AOwner, TWinControl* AParent)
{
    List = new TListBox(AOwner);
    List->SetName("lstUsers");
    List->SetParent(AParent);
    List->SetAlign(TAlign::alClient);
}

void TRoomPlainUserList::SetOwnIDs(int32_t AUserID, int32_t ARoomOwnerID)
{
    UserID = AUserID;
    RoomOwnerID = ARoomOwnerID;
}

TRoomMember* TRoomPlainUserList::Find(int32_t AUserID)
{
    auto it = std::find_if(FUsers.begin(), FUsers.end(), [&](const TRoomMember& m) { return m.UserID == AUserID; });
    return it == FUsers.end() ? nullptr : &*it;
}

const TRoomMember* TRoomPlainUserList::FindUser(int32_t AUserID) const
{
    return const_cast<TRoomPlainUserList*>(this)->Find(AUserID);
}

void TRoomPlainUserList::Refresh()
{
    TStrings* items = List->Items();
    items->Clear();
    for (const TRoomMember& m : FUsers)
        items->Add(m.NickName + "(" + std::to_string(m.UserID) + ")");
}

void TRoomPlainUserList::AddUser(const TRoomMember& AUser)
{
    if (TRoomMember* m = Find(AUser.UserID))
        *m = AUser;
    else
        FUsers.push_back(AUser);
    Refresh();
}

void TRoomPlainUserList::RemoveUser(int32_t AUserID)
{
    std::erase_if(FUsers, [&](const TRoomMember& m) { return m.UserID == AUserID; });
    Refresh();
}

void TRoomPlainUserList::ClearUsers()
{
    FUsers.clear();
    Refresh();
}

void TRoomPlainUserList::SetUserMic(int32_t AUserID, int16_t AMicState)
{
    if (TRoomMember* m = Find(AUserID))
        m->MicState = AMicState;
}

void TRoomPlainUserList::SetUserRole(int32_t AUserID, int16_t ARole)
{
    if (TRoomMember* m = Find(AUserID))
        m->Role = ARole;
}

void TRoomPlainUserList::RenameUser(int32_t AUserID, const std::string& ANickName, int16_t AFaceIndex)
{
    if (TRoomMember* m = Find(AUserID)) {
        m->NickName = ANickName;
        m->FaceIndex = AFaceIndex;
        Refresh();
    }
}

void TRoomPlainUserList::SetChatBanned(int32_t AUserID, bool ABanned)
{
    if (TRoomMember* m = Find(AUserID))
        m->ChatBanned = ABanned ? 1 : 0;
}

void TRoomPlainUserList::SetUserSeal(int32_t AUserID, int32_t ASealIndex)
{
    if (TRoomMember* m = Find(AUserID))
        m->SealIndex = ASealIndex;
}

void TRoomPlainUserList::HideStealthRoles()
{
    for (TRoomMember& m : FUsers)
        if (m.Role == 100 || m.Role == 200)
            m.Role = static_cast<int16_t>(m.Level / 100);
}
