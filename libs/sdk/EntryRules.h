#pragma once
// A room entry the service refuses, in the service's own words, and whether
// asking again can change the answer. A reconnect tries the same entry again
// and again: a refusal no retry changes (the account or the room's password
// no longer fits, a blacklist, an address ban, a members-only room, a room
// that is gone) ends it at once, for each try would be refused the same way,
// and a wrong password counts as a wrong try on the account every time. A
// refusal that may pass (a full room, entries too close together) is tried a
// few times more, then ends too.

#include <cstdint>
#include <string>
#include <string_view>

namespace sdk {

inline constexpr std::string_view kEntryNoRoomText = "房间不存在！";
inline constexpr std::string_view kEntryBadUserText = "用户验证失败，请重新登录！";
inline constexpr std::string_view kEntryBlacklistText = "您已被列入本房间黑名单，不能进入！";
inline constexpr std::string_view kEntryAddressBanText = "您的IP已被本房间封禁，不能进入！";
inline constexpr std::string_view kEntryBadPasswordText = "房间密码错误！";
inline constexpr std::string_view kEntryMembersOnlyText = "本房间只允许会员进入！";
inline constexpr std::string_view kEntryFullText = "房间人数已满！";
inline constexpr std::string_view kEntryTooOftenText = "您的操作太频繁，请稍后再试！";
// A password try the service held as long as it holds one and still could
// not judge: it is answered, not judged, with when to come back (whole
// seconds, at least 1). The same words at every door: sign-in, room entry,
// profile change.
std::string TryLaterText(int64_t waitMs);
bool IsTryLaterText(std::string_view AText);

enum class TEntryRefusal {
    Lasting,   // no retry changes it
    Passing,   // may pass: retried at most kMaxPassingRefusals times in a row
    Unknown,   // not the service's refusal (a lost connection): retried
};
TEntryRefusal ClassifyEntryRefusal(std::string_view AReason);
inline constexpr int kMaxPassingRefusals = 5;

} // namespace sdk
