/*
 * Takes entries off one room's lists in the kept database. LiftKept opens the existing database,
 * reads the whole room, changes one list in memory and writes the room back, which replaces its
 * rows in one transaction. It stops before writing when the room is damaged, keeps nothing or
 * lacks the item, and said carries the outcome on each way out.
 */
#include "server/KeptLift.h"

#include <climits>
#include <optional>
#include <set>
#include <vector>

#include "server/KeptStore.h"

namespace server {

bool ParseLiftKind(const std::string& word, LiftKind& kind)
{
    if (word == "blacklist")
        kind = LiftKind::Blacklist;
    else if (word == "address")
        kind = LiftKind::Address;
    else if (word == "manager")
        kind = LiftKind::Manager;
    else
        return false;
    return true;
}

namespace {

// Takes item (or every entry, for "all") off a list; how many went, or
// nothing when item is no entry of it.
template <class List, class Parse>
std::optional<size_t> Take(List& list, const std::string& item, Parse parse)
{
    // "all" succeeds on an empty list too, with 0 taken, while a single item that is not there
    // counts as a failure.
    if (item == "all") {
        const size_t n = list.size();
        list.clear();
        return n;
    }
    const auto entry = parse(item);
    if (!entry)
        return std::nullopt;
    const size_t n = std::erase_if(list, [&](const auto& e) { return e == *entry; });
    if (n == 0)
        return std::nullopt;
    return n;
}

} // namespace

bool LiftKept(const std::string& folder, LiftKind kind, int32_t roomID, const std::string& item, std::string& said)
{
    KeptStore store;
    if (!store.OpenKept(folder, &said))
        return false;
    std::vector<std::string> damage;
    bool found = false;
    KeptRoom kept = store.ReadRoom(roomID, &damage, &found);
    const std::string room = "room " + std::to_string(roomID);
    if (!damage.empty()) {
        // Writing the room back would drop what did not read.
        said = KeptDatabasePath(folder) + " has damage, left as it is: " + damage.front();
        return false;
    }
    if (!found) {
        said = room + " keeps no list in " + KeptDatabasePath(folder);
        return false;
    }
    std::optional<size_t> taken;
    const char* list = "";
    switch (kind) {
    case LiftKind::Blacklist:
        list = "blacklist";
        taken = Take(kept.Blacklist, item, ParseUserID);
        break;
    case LiftKind::Address:
        list = "banned addresses";
        // Addresses compare as plain text, so the item must be spelled as the list has it.
        taken = Take(kept.AddressBans, item, [](const std::string& a) { return std::optional<std::string>(a); });
        break;
    case LiftKind::Manager:
        list = "managers";
        // Managers an owner never saved are those of rooms.ini, the
        // operator's own file.
        if (!kept.Saved) {
            said = room + "'s managers are those rooms.ini names; change them there";
            return false;
        }
        taken = Take(kept.Cfg.Managers, item, ParseUserID);
        break;
    }
    // Nothing comes back both for an item that does not parse and for one not on the list.
    if (!taken) {
        said = item + " is not on the " + list + " of " + room;
        return false;
    }
    // Commits or rolls back as a whole, so a failure here leaves the kept lists as they were.
    if (!store.WriteRoom(roomID, kept)) {
        said = "cannot write " + KeptDatabasePath(folder) + "; nothing was taken off";
        return false;
    }
    said = std::to_string(*taken) + " taken off the " + list + " of " + room;
    return true;
}

} // namespace server
