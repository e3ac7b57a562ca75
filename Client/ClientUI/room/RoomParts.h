#pragma once
// What the room window asks of the parts it hosts: the chat frame and the
// member list. The window speaks to them only through these, so the full
// chat frame and user list take the place of the plain ones without the
// window changing.

#include <cstdint>
#include <functional>
#include <string>

// The chat frame's "do not show" switches.
enum class TChatMute { PublicChat, InOut, Gift, PrivateChat };

// What the user asks of the room through the chat views: the member links'
// menu items and the links the views do not follow.
struct TChatMemberActions {
    std::function<void(int32_t AUserID, const std::string& ANickName)> SelectChatTarget;
    std::function<void(int32_t AUserID, const std::string& ANickName)> SelectGiftRecipient;
    std::function<void(int32_t AUserID)> LocateMember;
    std::function<void(const std::string& AURL)> LinkSelected;
};

enum class TLineLinks; // ChatText.h

class IRoomChat {
public:
    virtual ~IRoomChat() = default;
    // One finished line (it ends with "<BR>") into the public or private
    // view; ALinks says whose links in it may act (ChatText.h).
    virtual void AppendPublic(const std::string& AHtml, TLineLinks ALinks) = 0;
    virtual void AppendPrivate(const std::string& AHtml, TLineLinks ALinks) = 0;
    // The room's own notice, as a line of the private view.
    virtual void AddNotice(const std::string& AText) = 0;
    // A private-mic request answered: its links in the private view become text.
    virtual void SettleMicRequest(int32_t AUserID) = 0;
    virtual void SetTipHtml(const std::string& AHtml) = 0;
    virtual bool IsMuted(TChatMute AWhat) const = 0;
    virtual bool AutoReply() const = 0;
    virtual std::string AutoReplyText() const = 0;
    virtual std::string FontStyle() const = 0;
    virtual void RemoveChatTarget(int32_t AUserID) = 0;
    virtual void RenameChatTarget(int32_t AUserID, const std::string& ANickName) = 0;
    // A quick phrase goes out as a typed line would: the same send rules
    // and echo, through the frame's one line out.
    virtual void SendPhrase(const std::string& AHtml) = 0;
    virtual void SetMemberActions(const TChatMemberActions& AActions) = 0;
};

// One member as the room lists it.
struct TRoomMember {
    int32_t UserID = 0;
    std::string NickName;
    int16_t FaceIndex = 0, Role = 0, Level = 0, Star = 0, MicState = 0;
    uint8_t HasCamera = 0, Hidden = 0, ChatBanned = 0;
    int32_t SealIndex = -1; // picture of the seal list, -1 none
};

class IRoomUserList {
public:
    virtual ~IRoomUserList() = default;
    virtual void SetOwnIDs(int32_t AUserID, int32_t ARoomOwnerID) = 0;
    // A member already listed is replaced.
    virtual void AddUser(const TRoomMember& AUser) = 0;
    virtual void RemoveUser(int32_t AUserID) = 0;
    virtual void ClearUsers() = 0;
    virtual void SetUserMic(int32_t AUserID, int16_t AMicState) = 0;
    virtual void SetUserRole(int32_t AUserID, int16_t ARole) = 0;
    virtual void RenameUser(int32_t AUserID, const std::string& ANickName, int16_t AFaceIndex) = 0;
    virtual void SetChatBanned(int32_t AUserID, bool ABanned) = 0;
    virtual void SetUserSeal(int32_t AUserID, int32_t ASealIndex) = 0;
    // Staff shown under a stealth role (100, 200) take the role their level
    // gives them (level / 100).
    virtual void HideStealthRoles() = 0;
    // nullptr when the member is not listed.
    virtual const TRoomMember* FindUser(int32_t AUserID) const = 0;
    virtual int Count() const = 0;
};
