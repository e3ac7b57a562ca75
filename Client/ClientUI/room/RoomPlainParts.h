#pragma once
// Plain stand-ins for the room's chat frame and member list: HTML views that
// show the lines as they arrive and a list box of the members, so a room is
// usable before the full chat frame and user list are placed in it.

#include "Client/ClientUI/room/RoomParts.h"

#include <vector>

class TComponent;
class THtmlView;
class TListBox;
class TWinControl;

// Appends markup at the end of an HTML view's body and scrolls to it.
void AppendHtmlLine(THtmlView& AView, const std::string& AHtml);

class TRoomPlainChat final : public IRoomChat {
public:
    // The views are owned by AOwner and placed in AParent: the tip on top,
    // the public view, then the private view below it.
    TRoomPlainChat(TComponent* AOwner, TWinControl* AParent);

    void AppendPublic(const std::string& AHtml) override;
    void AppendPrivate(const std::string& AHtml) override;
    void SetTipHtml(const std::string& AHtml) override;
    bool IsMuted(TChatMute AWhat) const override;
    bool AutoReply() const override { return AutoReplyOn; }
    std::string AutoReplyText() const override { return ReplyText; }
    std::string FontStyle() const override;
    void RemoveChatTarget(int32_t) override {}
    void RenameChatTarget(int32_t, const std::string&) override {}

    THtmlView* Tip = nullptr;
    THtmlView* Public = nullptr;
    THtmlView* Private = nullptr;
    // The switches the chat frame's menus set.
    bool Muted[4] = {false, false, false, false};
    bool AutoReplyOn = false;
    std::string ReplyText;
};

class TRoomPlainUserList final : public IRoomUserList {
public:
    TRoomPlainUserList(TComponent* AOwner, TWinControl* AParent);

    void SetOwnIDs(int32_t AUserID, int32_t ARoomOwnerID) override;
    void AddUser(const TRoomMember& AUser) override;
    void RemoveUser(int32_t AUserID) override;
    void ClearUsers() override;
    void SetUserMic(int32_t AUserID, int16_t AMicState) override;
    void SetUserRole(int32_t AUserID, int16_t ARole) override;
    void RenameUser(int32_t AUserID, const std::string& ANickName, int16_t AFaceIndex) override;
    void SetChatBanned(int32_t AUserID, bool ABanned) override;
    void SetUserSeal(int32_t AUserID, int32_t ASealIndex) override;
    void HideStealthRoles() override;
    const TRoomMember* FindUser(int32_t AUserID) const override;
    int Count() const override { return static_cast<int>(FUsers.size()); }

    TListBox* List = nullptr;
    int32_t UserID = 0;
    int32_t RoomOwnerID = 0;

private:
    TRoomMember* Find(int32_t AUserID);
    // The list box rows follow FUsers, one row per member.
    void Refresh();

    std::vector<TRoomMember> FUsers;
};
