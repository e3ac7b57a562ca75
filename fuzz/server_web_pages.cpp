// The demo service's pages given any request the web server could pass on:
// a path and query pairs of any bytes (the library has decoded them). What
// is ours is how the pages read them: names folded, numbers parsed, the
// registration's fields converted and echoed escaped.
//
// Input: the path, then "name=value" lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/HttpService.h"
#include "server/WebServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const server::ServerData served = [] {
        server::ServerData d;
        server::Account a;
        a.UserID = 10001;
        a.Name = "demo";
        a.PasswordMD5 = server::Md5Hex("demo123");
        d.Accounts.push_back(a);
        server::RoomConfig r;
        r.RoomID = 1001;
        r.Name = "Hall <1>";
        d.Rooms.push_back(r);
        d.Areas.push_back({1, "Hall", 2});
        d.SiteName = "Demo & \"site\"";
        return d;
    }();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t eol = in.find('\n');
    const std::string_view path = in.substr(0, eol);
    std::vector<std::pair<std::string, std::string>> query;
    for (in = eol == std::string_view::npos ? std::string_view() : in.substr(eol + 1); !in.empty();) {
        const size_t end = in.find('\n');
        const std::string_view line = in.substr(0, end);
        const size_t eq = line.find('=');
        query.emplace_back(std::string(line.substr(0, eq)),
                           eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1)));
        if (end == std::string_view::npos)
            break;
        in.remove_prefix(end + 1);
    }
    server::AccountStore accounts(served.Accounts);
    server::RoomService rooms(accounts, served, server::RoomHooks{}, server::RoomOptions{});
    server::HttpService pages(accounts, served, rooms);
    const server::HttpResponse r = pages.Handle(server::MakeRequest("GET", path, query));
    if (r.Status != 200 && r.Status != 404)
        std::abort();
    return 0;
}
