#pragma once
// The room's user menu: which of its eighteen items the own user may use on
// the selected member, and what each item asks of the engine. Kept apart
// from the menu component so the rules are checked without a window.

#include "Client/ClientUI/room/UserListModel.h"

#include <array>
#include <functional>
#include <string>

namespace sdk { class IClientEngine; }

enum class TUserMenuItem {
    AddMic, AddRoomManager, AddTmpManager, InquiryIP, DropUser, BlackUser, DropAndBlackUser, DropAndBlackIP,
    CancelPriMic, UserInfo, SelectGiveUser, GiftAttachMessage, Seal, ClearSeal, SelectToChat, ReqMic, BanChat,
    AddVIPMic
};
inline constexpr int kUserMenuItems = 18;

struct TUserMenuItemState {
    bool Visible = true;
    bool Enabled = true;
    std::string Caption;
};

// What the rights rest on besides the selected member.
struct TUserMenuOwner {
    int32_t UserID = 0;
    int16_t Role = 0;
    int16_t Level = 0;
    int32_t MasterID = 0, Owner1ID = 0, Owner2ID = 0; // of the room's settings
};

using TUserMenuState = std::array<TUserMenuItemState, kUserMenuItems>;

// The layout's items with their first captions.
TUserMenuState UserMenuLayout();
// AState holds the captions the menu had (a higher role keeps the
// temporary-manager caption it had).
// On the own row only the address look-up, the details and the seal items
// can be used, whatever the role or level (a manager does not blacklist or
// appoint himself).
void ApplyUserMenuRights(TUserMenuState& AState, const TUserMenuOwner& AOwn, const TUserListRec& ASelected);

// What the menu items that open another part of the room hand over.
struct TUserMenuHooks {
    std::function<void(int32_t, const std::string&)> SelectGiftRecipient;
    std::function<void(int32_t, const std::string&)> GiftWithMessage;
    std::function<void(int32_t, const std::string&)> Seal;
    // Asks for confirmation; true to clear.
    std::function<bool(int32_t, const std::string&)> ConfirmClearSeal;
    std::function<void(int32_t, const std::string&)> SelectChatTarget;
};

void RunUserMenuCommand(TUserMenuItem AItem, const TUserMenuOwner& AOwn, const TUserListRec& ASelected,
                        sdk::IClientEngine& AEngine, const TUserMenuHooks& AHooks);
