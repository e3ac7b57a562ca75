/*
 * Works out, for one selected member, which menu items show, which can be used and how they are
 * captioned, and turns a chosen item into an engine call or a hook. The layout supplies the first
 * captions, the rights step then rewrites that same state in place for each selection, and the
 * command step acts on the member's record without consulting the state. The rights are a sequence
 * of overrides in which a later line wins, so their order is part of the rules.
 */
#include "Client/ClientUI/room/UserMenu.h"

#include "libs/sdk/ClientEngine.h"

#include <initializer_list>

namespace {
using I = TUserMenuItem;
// Indexed by enum value, so the order here is free. UserInfo and DropAndBlackIP get only a first
// visibility from this list; stricter role tests replace it further down.
constexpr I kManagement[] = {I::AddMic,         I::AddRoomManager, I::AddTmpManager, I::InquiryIP,
                             I::DropUser,       I::BlackUser,      I::DropAndBlackUser, I::DropAndBlackIP,
                             I::CancelPriMic,   I::UserInfo,       I::BanChat,       I::AddVIPMic};

// The division keeps the level within 1000..1099: with AFrom 1050, level 1099 passes, while 1049
// and 1100 both fail.
bool IsVipLevel(int16_t ALevel, int AFrom) { return ALevel >= AFrom && ALevel / 100 == 10; }
} // namespace

TUserMenuState UserMenuLayout()
{
    TUserMenuState s;
    // Must follow the order of TUserMenuItem and fill all eighteen places: a missing entry would
    // be a null pointer assigned to a std::string.
    const char* captions[kUserMenuItems] = {"邀请主持节目", "任命房间管理员", "任命临时管理员", "查看用户IP",
                                            "踢出房间",     "加入黑名单",     "踢出并拉黑房间", "踢出房间并封IP",
                                            "取消私麦主持", "查看详细资料",   "选中赠送用户",   "发送赠言道具",
                                            "盖章",         "清除印章",       "选中聊天对象",   "私麦视频连接",
                                            "屏蔽房间禁言", "邀请VIP私麦"};
    for (int i = 0; i < kUserMenuItems; ++i)
        s[static_cast<size_t>(i)].Caption = captions[i];
    return s;
}

void ApplyUserMenuRights(TUserMenuState& AState, const TUserMenuOwner& AOwn, const TUserListRec& S)
{
    auto at = [&](I i) -> TUserMenuItemState& { return AState[static_cast<size_t>(i)]; };
    auto enable = [&](std::initializer_list<I> items, bool on) {
        for (I i : items)
            at(i).Enabled = on;
    };
    for (I i : kManagement)
        at(i).Visible = AOwn.Role >= 29;
    for (TUserMenuItemState& s : AState)
        s.Enabled = true;
    if (S.Role == 29)
        at(I::AddTmpManager).Caption = "取消临时管理员";
    else if (S.Role < 29)
        at(I::AddTmpManager).Caption = "任命临时管理员";
    // Matches the command, which sends nothing for a member above 29.
    at(I::AddTmpManager).Enabled = S.Role <= 29;
    at(I::BanChat).Caption = S.ChatBanned ? "取消房间禁言" : "添加房间禁言";
    at(I::AddMic).Caption = S.MicState == 1 ? "取消主持节目" : "邀请主持节目";
    enable({I::CancelPriMic, I::ReqMic}, S.MicState > 1);
    at(I::UserInfo).Visible = AOwn.Role >= 235;
    at(I::DropAndBlackIP).Visible = AOwn.Role >= 235 || AOwn.Role == 70;
    if (S.UserID == AOwn.UserID) {
        for (TUserMenuItemState& s : AState)
            s.Enabled = false;
        enable({I::InquiryIP, I::UserInfo, I::Seal, I::ClearSeal}, true);
    }
    // A negative index means no seal, so 0 already counts as one and exactly one of the two items
    // is usable.
    at(I::Seal).Enabled = S.SealIndex < 0;
    at(I::ClearSeal).Enabled = S.SealIndex >= 0;
    at(I::InquiryIP).Enabled = IsVipLevel(AOwn.Level, 1050) || AOwn.Role >= 50;
    // These three steps only switch items off, so limits set by the member's own state survive
    // them. An own role of 35 skips the first two and loses the five items of the third, but keeps
    // AddMic, BanChat and DropUser.
    if (AOwn.Role < 29)
        enable({I::AddMic, I::CancelPriMic, I::AddTmpManager, I::BanChat, I::DropUser, I::BlackUser,
                I::DropAndBlackUser, I::DropAndBlackIP, I::AddVIPMic},
               false);
    if (AOwn.Role < 30)
        enable({I::AddMic, I::CancelPriMic, I::AddTmpManager, I::BlackUser, I::DropAndBlackUser, I::DropAndBlackIP,
                I::AddVIPMic},
               false);
    if (AOwn.Role < 49)
        enable({I::CancelPriMic, I::BlackUser, I::DropAndBlackUser, I::DropAndBlackIP, I::AddVIPMic}, false);
    // Has to come after the role steps, since it gives back four of the items they took.
    // DropAndBlackIP stays with the role.
    if (IsVipLevel(AOwn.Level, 1060))
        enable({I::CancelPriMic, I::BlackUser, I::DropAndBlackUser, I::AddVIPMic}, true);
    const int16_t r = AOwn.Role;
    // Roles are matched exactly, not as a minimum: 70 does not qualify unless the own id is one of
    // the three room ids.
    at(I::AddRoomManager).Enabled = r == 49 || r == 50 || r == 235 || r == 255 || AOwn.UserID == AOwn.MasterID ||
                                    AOwn.UserID == AOwn.Owner1ID || AOwn.UserID == AOwn.Owner2ID;
    // The own row again: the level and role steps above would let a manager
    // blacklist or appoint himself.
    if (S.UserID == AOwn.UserID) {
        for (TUserMenuItemState& s : AState)
            s.Enabled = false;
        enable({I::InquiryIP, I::UserInfo}, true);
        at(I::Seal).Enabled = S.SealIndex < 0;
        at(I::ClearSeal).Enabled = S.SealIndex >= 0;
        at(I::InquiryIP).Enabled = IsVipLevel(AOwn.Level, 1050) || AOwn.Role >= 50;
    }
}

void RunUserMenuCommand(TUserMenuItem AItem, const TUserMenuOwner& AOwn, const TUserListRec& S,
                        sdk::IClientEngine& E, const TUserMenuHooks& H)
{
    // A copy, so the name stays the same if the record changes while a hook runs, such as the
    // confirmation before ClearSeal.
    const std::string nick = S.NickName;
    const bool other = S.UserID != AOwn.UserID;
    switch (AItem) {
    case I::AddMic:
        if (S.MicState == 1)
            E.CancelMic(S.UserID);
        else
            E.InviteToMic(1, S.UserID);
        break;
    case I::AddRoomManager: E.AddRoomManager(S.UserID); break;
    case I::AddTmpManager:
        if (S.Role < 29)
            E.AddTempManager(S.UserID);
        else if (S.Role == 29)
            E.RemoveTempManager(S.UserID);
        break;
    case I::InquiryIP: E.QueryUserIP(S.UserID); break;
    // The first argument selects the kind of removal, and its values do not follow the menu's
    // order: 1, 4, 2, 3.
    case I::DropUser: E.KickUser(1, S.UserID); break;
    case I::BlackUser: E.KickUser(4, S.UserID); break;
    case I::DropAndBlackUser: E.KickUser(2, S.UserID); break;
    case I::DropAndBlackIP: E.KickUser(3, S.UserID); break;
    case I::CancelPriMic: E.CancelMic(S.UserID); break;
    case I::UserInfo:
        if (AOwn.Role >= 235 && other)
            E.QueryUserInfo(S.UserID);
        break;
    case I::SelectGiveUser:
        if (other && H.SelectGiftRecipient)
            H.SelectGiftRecipient(S.UserID, nick);
        break;
    case I::GiftAttachMessage:
        if (H.GiftWithMessage)
            H.GiftWithMessage(S.UserID, nick);
        break;
    case I::Seal:
        if (H.Seal)
            H.Seal(S.UserID, nick);
        break;
    case I::ClearSeal:
        // An unset confirmation hook counts as a refusal.
        if (H.ConfirmClearSeal && H.ConfirmClearSeal(S.UserID, nick))
            E.ClearSeal(S.UserID, nick.c_str());
        break;
    case I::SelectToChat:
        if (other && H.SelectChatTarget)
            H.SelectChatTarget(S.UserID, nick);
        break;
    case I::ReqMic: E.RequestPrivateVideo(S.UserID); break;
    // The last argument is the new state, the opposite of the current one, in step with the
    // caption.
    case I::BanChat: E.BanChat(S.UserID, 2, 86400000, S.ChatBanned ? 0 : 1); break;
    case I::AddVIPMic:
        if (S.MicState != 3)
            E.InviteToMic(3, S.UserID);
        break;
    }
}
