#pragma once
// The room's parts behind the narrow interfaces of RoomParts.h: the chat
// frame as the room sees it, and a plain member list (a list box of the
// members) until the full user list takes its place.

#include "Client/ClientUI/room/RoomParts.h"

#include <vector>

class TComponent;
class TframeChatView;
class TListBox;
class TWinControl;

class TRoomChatFrame final : public IRoomChat {
public:
    explicit TRoomChatFrame(TframeChatView& AFrame) : F(AFrame) {}

    void AppendPublic(const std::string& AHtml) override;
    void AppendPrivate(const std::string& AHtml) override;
    void SetTipHtml(const std::string& AHtml) override;
    bool IsMuted(TChatMute AWhat) const override;
    bool AutoReply() const override;
    std::string AutoReplyText() const override;
    std::string FontStyle() const override;
    void RemoveChatTarget(int32_t AUserID) override;
    void RenameChatTarget(int32_t AUserID, const std::string& ANickName) override;

    TframeChatView& F;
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
