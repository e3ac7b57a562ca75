/*
 * Lets the room window reach its chat frame through IRoomChat alone. The adapter adds no state of
 * its own to the frame it refers to.
 */
#pragma once
// The room's chat frame behind the narrow interface of RoomParts.h (the
// member list is TUserListPanel).

#include "Client/ClientUI/room/RoomParts.h"

class TComponent;
class TframeChatView;

class TRoomChatFrame final : public IRoomChat {
public:
    // The frame is borrowed, not owned: it must be built before this object and outlive every call
    // made through it.
    explicit TRoomChatFrame(TframeChatView& AFrame) : F(AFrame) {}

    void AppendPublic(const std::string& AHtml, TLineLinks ALinks) override;
    void AppendPrivate(const std::string& AHtml, TLineLinks ALinks) override;
    void AddNotice(const std::string& AText) override;
    void SettleMicRequest(int32_t AUserID) override;
    void SetTipHtml(const std::string& AHtml) override;
    bool IsMuted(TChatMute AWhat) const override;
    bool AutoReply() const override;
    std::string AutoReplyText() const override;
    std::string FontStyle() const override;
    void RemoveChatTarget(int32_t AUserID) override;
    void RenameChatTarget(int32_t AUserID, const std::string& ANickName) override;
    void SendPhrase(const std::string& AHtml) override;
    void SetMemberActions(const TChatMemberActions& AActions) override;

    // A reference, so one adapter serves the same frame for its whole life.
    TframeChatView& F;
};
