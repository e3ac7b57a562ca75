// The slot tables are a binary contract between the program and libraries
// built apart: each operation must sit in its numbered slot. A pointer to a
// virtual member holds 1 + the slot's byte offset in the vtable (the C++ ABI
// of our compilers), which gives the slot number without an object.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/sdk/AVEngine.h"
#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/ClientSocket.h"
#include "libs/sdk/DownLoadService.h"

using namespace sdk;

namespace {

template <class F>
int Slot(F member)
{
    // A pointer to member is two words here: the function part, then the adjustment of this. The
    // copy below depends on that size, so any other layout stops the build.
    static_assert(sizeof(F) == 2 * sizeof(void*));
    uintptr_t raw[2];
    std::memcpy(raw, &member, sizeof raw);
    // On a 32-bit build, Release at byte offset 8 is held as 9, and (9 - 1) / 4 gives slot 2. Pass
    // virtual members only: for others the first word is a plain address and the result means
    // nothing.
    return static_cast<int>((raw[0] - 1) / sizeof(void*));
}

// Operations are numbered from 1 after the three root slots.
constexpr int Op(int n) { return 2 + n; }

} // namespace

TEST(Slots, RootComesFirst)
{
    // These three take slots 0 to 2, which is why Op(1) is slot 3.
    EXPECT_EQ(Slot(&IInterface::QueryInterface), 0);
    EXPECT_EQ(Slot(&IInterface::AddRef), 1);
    EXPECT_EQ(Slot(&IInterface::Release), 2);
}

TEST(Slots, ClientEngine)
{
    using E = IClientEngine;
    // Each operation is paired with its agreed number. Adding, removing or moving a virtual
    // function shifts those after it, so placeholders such as Unused10 must stay: it keeps
    // SendChat at 11, which is slot 13.
    const std::pair<int, int> table[] = {
        {Slot(&E::SetViewSink), 1}, {Slot(&E::AddServer), 2}, {Slot(&E::ClearServers), 3},
        {Slot(&E::EnterRoom), 4}, {Slot(&E::LeaveRoom), 5}, {Slot(&E::TakeMic), 6}, {Slot(&E::InviteToMic), 7},
        {Slot(&E::DropMic), 8}, {Slot(&E::CancelMic), 9}, {Slot(&E::Unused10), 10}, {Slot(&E::SendChat), 11},
        {Slot(&E::SendGift), 12}, {Slot(&E::GiveCheque), 13}, {Slot(&E::GetMyInfo), 14},
        {Slot(&E::ModifyMyInfo), 15}, {Slot(&E::ExchangePoints), 16}, {Slot(&E::RollDice), 17},
        {Slot(&E::AddFavorite), 18}, {Slot(&E::QueryUserInfo), 19}, {Slot(&E::PutSeal), 20},
        {Slot(&E::ClearSeal), 21}, {Slot(&E::QueryUserIP), 22}, {Slot(&E::AddTempManager), 23},
        {Slot(&E::RemoveTempManager), 24}, {Slot(&E::AddRoomManager), 25}, {Slot(&E::KickUser), 26},
        {Slot(&E::SendRoomNotice), 27}, {Slot(&E::SendSystemNotice), 28}, {Slot(&E::SendHorn), 29},
        {Slot(&E::GetRoomInfo), 30}, {Slot(&E::GetRoomNotices), 31}, {Slot(&E::SaveRoomInfo), 32},
        {Slot(&E::RequestPrivateVideo), 33}, {Slot(&E::ClosePrivateVideo), 34}, {Slot(&E::CutPersonMic), 35},
        {Slot(&E::ReplyMicRequest), 36}, {Slot(&E::BanChat), 37}, {Slot(&E::CloseEngine), 38},
    };
    // EXPECT lets the loop go on after a mismatch, so a shifted table reports each operation that
    // moved and the first one named shows where the shift began.
    for (const auto& [slot, op] : table)
        EXPECT_EQ(slot, Op(op)) << "operation " << op;
}

TEST(Slots, ClientViewSink)
{
    using S = IClientViewSink;
    // The two queries that return an answer, IsTopGift and GetGiftUnit, are numbered in the same
    // row as the events, so OnHideStealthRoles comes out as 28, slot 30.
    const std::pair<int, int> table[] = {
        {Slot(&S::OnChatMessage), 1}, {Slot(&S::OnEnterRoom), 2}, {Slot(&S::OnMoneyChanged), 3},
        {Slot(&S::OnEnterRoomFailed), 4}, {Slot(&S::OnRollingTip), 5}, {Slot(&S::OnRoomNote), 6},
        {Slot(&S::OnHornMessage), 7}, {Slot(&S::OnUserEnter), 8}, {Slot(&S::OnUserLeave), 9},
        {Slot(&S::OnUserMicState), 10}, {Slot(&S::OnUserRoleChanged), 11}, {Slot(&S::OnUserRenamed), 12},
        {Slot(&S::OnUserDetail), 13}, {Slot(&S::OnRoomNameChanged), 14}, {Slot(&S::OnOpenVideo), 15},
        {Slot(&S::OnCloseVideo), 16}, {Slot(&S::OnPrivateMicCut), 17}, {Slot(&S::OnDisconnect), 18},
        {Slot(&S::OnAutoReply), 19}, {Slot(&S::OnColorWordMessage), 20}, {Slot(&S::OnUserChatBanned), 21},
        {Slot(&S::OnGiftRecord), 22}, {Slot(&S::OnPersonMicChanged), 23}, {Slot(&S::OnUserSealChanged), 24},
        {Slot(&S::OnShake), 25}, {Slot(&S::IsTopGift), 26}, {Slot(&S::GetGiftUnit), 27},
        {Slot(&S::OnHideStealthRoles), 28},
    };
    for (const auto& [slot, op] : table)
        EXPECT_EQ(slot, Op(op)) << "event " << op;
}

TEST(Slots, SocketDownloadAndAV)
{
    EXPECT_EQ(Slot(&IClientSocket::SetSink), Op(1));
    // Connect is operation 7 because placeholders fill 2 to 6, and another at 8 puts Send at 9.
    EXPECT_EQ(Slot(&IClientSocket::Connect), Op(7));
    EXPECT_EQ(Slot(&IClientSocket::Send), Op(9));
    EXPECT_EQ(Slot(&IClientSocket::Close), Op(10));
    EXPECT_EQ(Slot(&IClientSocketSink::OnConnect), Op(1));
    EXPECT_EQ(Slot(&IClientSocketSink::OnReceive), Op(2));
    EXPECT_EQ(Slot(&IClientSocketSink::OnClose), Op(3));
    EXPECT_EQ(Slot(&IDownLoadService::AddTask), Op(2));
    EXPECT_EQ(Slot(&IDownLoadService::RemoveTask), Op(3));
    // Seven slots of the dispatch base come before the AV operations.
    EXPECT_EQ(Slot(&IAVEngine::Start), 7);
    // Op does not apply here, as it allows for three root slots only. With Start at 7, these are
    // the fourth, eighth and eleventh AV operations.
    EXPECT_EQ(Slot(&IAVEngine::SetParamB), 10);
    EXPECT_EQ(Slot(&IAVEngine::EnableVideo), 14);
    EXPECT_EQ(Slot(&IAVEngine::SaveSnapshot), 17);
}
