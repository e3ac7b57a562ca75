#include "Client/ClientUI/room/RoomPlainParts.h"

#include "Client/ClientUI/room/ChatText.h"
#include "platform/components/ListBox.h"
#include "platform/html/WebBrowser.h"

#include <algorithm>

void AppendHtmlLine(THtmlView& AView, const std::string& AHtml)
{
    html::Document& doc = AView.Document();
    doc.InsertBeforeEnd(doc.Body(), AHtml);
    if (AView.HandleAllocated())
        AView.ScrollToBottom();
}

namespace {

THtmlView* PlaceView(TComponent* AOwner, TWinControl* AParent, const char* AName, TAlign AAlign, int AHeight)
{
    auto* v = new THtmlView(AOwner);
    v->SetName(AName);
    v->SetParent(AParent);
    if (AHeight > 0)
        v->SetHeight(AHeight);
    v->SetAlign(AAlign);
    v->SetDefaultFont("宋体", 12);
    return v;
}

} // namespace

TRoomPlainChat::TRoomPlainChat(TComponent* AOwner, TWinControl* AParent)
{
    Tip = PlaceView(AOwner, AParent, "hcvTip", TAlign::alTop, 24);
    Private = PlaceView(AOwner, AParent, "hcvPrivate", TAlign::alBottom, 200);
    Public = PlaceView(AOwner, AParent, "hcvPublic", TAlign::alClient, 0);
}

void TRoomPlainChat::AppendPublic(const std::string& AHtml) { AppendHtmlLine(*Public, AHtml); }
void TRoomPlainChat::AppendPrivate(const std::string& AHtml) { AppendHtmlLine(*Private, AHtml); }

void TRoomPlainChat::SetTipHtml(const std::string& AHtml)
{
    html::Document& doc = Tip->Document();
    doc.SetInnerHtml(doc.Body(), AHtml);
}

bool TRoomPlainChat::IsMuted(TChatMute AWhat) const { return Muted[static_cast<int>(AWhat)]; }

std::string TRoomPlainChat::FontStyle() const { return kDefaultChatFontStyle; }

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
