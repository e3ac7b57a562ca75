// The user menu's rights: which items the own user sees and may use on the
// selected member, by role, level and the member's state.
#include "Client/ClientUI/room/UserMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using I = TUserMenuItem;

// Stands for the selected row in a rights case. The defaults describe an ordinary member other
// than the own user, whose id is 10001 in these tests, so a case spells out just the fields that
// matter to it. Rec turns it into the list record, ApplyUserMenuRights writes the outcome into a
// menu state, and Usable and Hidden reduce that state to sets that can be compared.
struct Member {
    int32_t id = 20002;
    int16_t role = 1, mic = 0;
    bool banned = false;
    // -1 means no seal, while 0 is already a real seal: the own-row case with seal 0 expects
    // ClearSeal, and the cases left at -1 expect Seal.
    int32_t seal = -1;
};

TUserListRec Rec(const Member& m)
{
    TUserListRec r;
    r.UserID = m.id;
    r.Role = m.role;
    r.MicState = m.mic;
    r.ChatBanned = m.banned;
    r.SealIndex = m.seal;
    return r;
}

// What the user can choose: shown and enabled.
std::set<I> Usable(const TUserMenuState& s)
{
    std::set<I> out;
    // An item's enum value is also its index in the state, so the casts hold only while the enum
    // and the layout keep the same order.
    for (int i = 0; i < kUserMenuItems; ++i)
        if (s[static_cast<size_t>(i)].Enabled && s[static_cast<size_t>(i)].Visible)
            out.insert(static_cast<I>(i));
    return out;
}

// Looks at Visible alone. An item that is shown but greyed out is therefore in neither set, as
// AddMic is for the temporary manager.
std::set<I> Hidden(const TUserMenuState& s)
{
    std::set<I> out;
    for (int i = 0; i < kUserMenuItems; ++i)
        if (!s[static_cast<size_t>(i)].Visible)
            out.insert(static_cast<I>(i));
    return out;
}

// What a role 1 user must not even see. ReqMic is left out because it stays visible to a guest,
// merely disabled when the selected member has no private mic.
const std::set<I> kManagement = {I::AddMic,       I::AddRoomManager, I::AddTmpManager, I::InquiryIP,
                                 I::DropUser,     I::BlackUser,      I::DropAndBlackUser, I::DropAndBlackIP,
                                 I::CancelPriMic, I::UserInfo,       I::BanChat,       I::AddVIPMic};

TEST(UserMenuRights, EnablingByOwnRoleLevelAndTheSelectedMember)
{
    struct Case {
        const char* name;
        int16_t role, level;
        // An empty initializer takes the defaults of Member; designated ones must follow its
        // declaration order, as in id before seal.
        Member sel;
        std::set<I> enabled;
        std::set<I> hidden;
    };
    // Neighbouring rows differ in one input to show which one decides. Level 1060 gives a guest
    // nothing, yet level 1050 adds InquiryIP to role 29. For the owner, mic 2 adds CancelPriMic
    // and ReqMic, and a selected role of 30 instead of 29 takes AddTmpManager away.
    const Case cases[] = {
        {"guest: management hidden whatever the level", 1, 1060, {},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat}, kManagement},
        {"temporary manager: kick and chat ban only", 29, 0, {},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat},
         {I::UserInfo, I::DropAndBlackIP}},
        {"room manager of level 1060: step 16 re-enables", 30, 1060, {},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat, I::AddMic,
          I::AddTmpManager, I::CancelPriMic, I::BlackUser, I::DropAndBlackUser, I::AddVIPMic, I::InquiryIP},
         {I::UserInfo, I::DropAndBlackIP}},
        {"owner on a temporary manager", 50, 0, {.role = 29},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat, I::AddMic,
          I::AddTmpManager, I::BlackUser, I::DropAndBlackUser, I::AddVIPMic, I::InquiryIP,
          I::AddRoomManager},
         {I::UserInfo, I::DropAndBlackIP}},
        {"owner on a member of a higher role: temporary-manager item off", 50, 0, {.role = 30},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat, I::AddMic,
          I::BlackUser, I::DropAndBlackUser, I::AddVIPMic, I::InquiryIP, I::AddRoomManager},
         {I::UserInfo, I::DropAndBlackIP}},
        {"owner on a private-mic member", 50, 0, {.mic = 2},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat, I::AddMic,
          I::AddTmpManager, I::BlackUser, I::DropAndBlackUser, I::AddVIPMic, I::InquiryIP,
          I::AddRoomManager, I::CancelPriMic, I::ReqMic},
         {I::UserInfo, I::DropAndBlackIP}},
        {"patrol (70) sees the address ban", 70, 0, {},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat, I::AddMic,
          I::AddTmpManager, I::BlackUser, I::DropAndBlackUser, I::DropAndBlackIP, I::AddVIPMic, I::InquiryIP},
         {I::UserInfo}},
        {"site staff see everything", 255, 0, {.seal = 3},
         {I::SelectGiveUser, I::GiftAttachMessage, I::ClearSeal, I::SelectToChat, I::DropUser, I::BanChat, I::AddMic,
          I::AddTmpManager, I::BlackUser, I::DropAndBlackUser, I::DropAndBlackIP, I::AddVIPMic, I::InquiryIP,
          I::AddRoomManager, I::UserInfo},
         {}},
        {"own row with a seal: only clear seal, address and details", 255, 0, {.id = 10001, .seal = 0},
         {I::ClearSeal, I::InquiryIP, I::UserInfo}, {}},
        {"own row of a level-1060 room manager: no blacklisting or appointing oneself", 30, 1060, {.id = 10001},
         {I::Seal, I::InquiryIP}, {I::UserInfo, I::DropAndBlackIP}},
        {"own row of a guest: seal only", 1, 0, {.id = 10001}, {I::Seal}, kManagement},
        {"temporary manager of level 1050 may look up addresses", 29, 1050, {},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat, I::InquiryIP},
         {I::UserInfo, I::DropAndBlackIP}},
        {"room master by id may appoint room managers", 29, 0, {.id = 20002},
         {I::SelectGiveUser, I::GiftAttachMessage, I::Seal, I::SelectToChat, I::DropUser, I::BanChat,
          I::AddRoomManager},
         {I::UserInfo, I::DropAndBlackIP}},
    };
    // The name is more than a label here: a case whose name contains "master" runs with the own
    // user as room master, so renaming a case can change what it tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUserMenuOwner own{10001, c.role, c.level, 0, 0, 0};
        if (std::string(c.name).find("master") != std::string::npos)
            own.MasterID = 10001;
        // Each case starts from a fresh layout, since the rights are applied in place and a
        // caption can survive from one call to the next.
        TUserMenuState s = UserMenuLayout();
        ApplyUserMenuRights(s, own, Rec(c.sel));
        // Both sets are compared exactly, so an item gained by mistake fails the case just as a
        // missing one does.
        EXPECT_EQ(Usable(s), c.enabled);
        EXPECT_EQ(Hidden(s), c.hidden);
    }
}

TEST(UserMenuRights, CaptionsFollowTheSelectedMember)
{
    const TUserMenuOwner own{10001, 50, 0, 0, 0, 0};
    auto caption = [](const TUserMenuState& s, I i) { return s[static_cast<size_t>(i)].Caption; };
    // One state serves all three calls below on purpose: the second checks what is carried over
    // from the first.
    TUserMenuState s = UserMenuLayout();
    // Each field drives one caption: role 29 turns appointing into dismissing, mic 1 turns the
    // invitation into a cancellation, and the ban turns adding into lifting.
    ApplyUserMenuRights(s, own, Rec({.role = 29, .mic = 1, .banned = true}));
    EXPECT_EQ(caption(s, I::AddTmpManager), "取消临时管理员");
    EXPECT_EQ(caption(s, I::AddMic), "取消主持节目");
    EXPECT_EQ(caption(s, I::BanChat), "取消房间禁言");
    // A higher role keeps the caption the item had.
    ApplyUserMenuRights(s, own, Rec({.role = 30}));
    EXPECT_EQ(caption(s, I::AddTmpManager), "取消临时管理员");
    EXPECT_EQ(caption(s, I::AddMic), "邀请主持节目");
    EXPECT_EQ(caption(s, I::BanChat), "添加房间禁言");
    // Role 1 brings the appointing caption back, so the text kept for role 30 was a leftover and
    // not a lasting change.
    ApplyUserMenuRights(s, own, Rec({.role = 1}));
    EXPECT_EQ(caption(s, I::AddTmpManager), "任命临时管理员");
}

} // namespace
