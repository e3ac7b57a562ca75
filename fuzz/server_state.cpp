// The service's own files as it finds them in its data folder, damaged or
// hostile: accounts.ini, rooms.ini, accounts.state and loginsl.dat (the
// input's four parts, split at NUL bytes). Whatever they hold, the service
// reads them, the room service starts on what was read, and the state file
// it would write back reads again to the same state.

#include "server/AccountState.h"
#include "server/AccountStore.h"
#include "server/RoomService.h"
#include "server/ServerData.h"
#include "fuzz/RunFolder.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = FuzzRunFolder();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"accounts.ini", "rooms.ini", "accounts.state", "loginsl.dat"}) {
        const size_t cut = std::min(in.find('\0'), in.size());
        std::ofstream(folder + name, std::ios::binary | std::ios::trunc) << in.substr(0, cut);
        in.remove_prefix(std::min(cut + 1, in.size()));
    }

    server::ServerData d = server::LoadServerData(folder);
    (void)server::ReadLoginSl(folder + "loginsl.dat");
    const std::vector<server::Account> fromIni = d.Accounts;
    (void)server::ApplyAccountState(d.Accounts, folder + "accounts.state");
    {
        server::AccountStore store(d.Accounts);
        server::RoomService rooms(store, d, server::RoomHooks{[](server::SessionID, std::string_view) {}});
        rooms.StepBots();
        (void)rooms.Rooms();
    }

    // What the service would save reads back to itself.
    const std::string saved = server::AccountStateText(server::AccountStore(d.Accounts));
    std::ofstream(folder + "again.state", std::ios::binary | std::ios::trunc) << saved;
    std::vector<server::Account> again = fromIni;
    if (!server::ApplyAccountState(again, folder + "again.state"))
        std::abort();
    if (server::AccountStateText(server::AccountStore(again)) != saved)
        std::abort();
    return 0;
}
