// The demo service's pages given any request the web server could pass on:
// a path and query pairs of any bytes (the library has decoded them). What
// is ours is how the pages read them: names folded, numbers parsed, the
// registration's fields converted and echoed escaped. Every page answers 200
// or 404; the pages that echo an account (the registration's and the
// visitor's) hold each field as element text with no markup of its own
// (no < > or " and every & an entity), which read back is the account the
// store keeps: its name and nickname, and the password the registrant typed.
//
// Input: the path, then "name=value" lines.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/Encoding.h"
#include "server/AccountStore.h"
#include "server/HttpService.h"
#include "server/WebServer.h"

namespace {

// The text of <span id="ID">...</span>, or nullopt when the page has none.
std::optional<std::string> SpanText(const std::string& body, const std::string& id)
{
    const std::string open = "<span id=\"" + id + "\">";
    const size_t at = body.find(open);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t from = at + open.size(), to = body.find("</span>", from);
    if (to == std::string::npos)
        std::abort();
    return body.substr(from, to - from);
}

// Element text read back: no markup in it, and its entities replaced.
std::string ReadBack(const std::string& raw)
{
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '<' || c == '>' || c == '"')
            std::abort();
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        bool known = false;
        for (const auto& [name, ch] : kEntities)
            if (raw.compare(i, name.size(), name) == 0) {
                out += ch;
                i += name.size();
                known = true;
                break;
            }
        if (!known)
            std::abort(); // a bare & would start whatever follows as an entity
    }
    return out;
}

// The account fields a page echoes, against the store.
void CheckEcho(const std::string& body, server::AccountStore& accounts, const server::HttpRequest& req,
               const char* nameID, const char* passwordID, const char* nickID)
{
    const auto name = SpanText(body, nameID);
    const auto password = SpanText(body, passwordID);
    if (!name && !password)
        return;
    if (!name || !password)
        std::abort();
    const std::string account = ReadBack(*name);
    const server::Account* a = accounts.FindByName(win::Utf8ToAnsi(account));
    if (!a || win::AnsiToUtf8(a->Name) != account)
        std::abort();
    if (nickID) {
        const auto nick = SpanText(body, nickID);
        if (!nick || ReadBack(*nick) != win::AnsiToUtf8(a->NickName))
            std::abort();
        // The password as typed, in the code page its form named.
        const auto typed = req.Query.find("newpassword");
        const auto charset = req.Query.find("charset");
        std::string pwd = typed == req.Query.end() ? std::string() : typed->second;
        if (charset != req.Query.end() && win::AsciiSameText(charset->second, "utf-8"))
            pwd = win::Utf8ToAnsi(pwd);
        if (ReadBack(*password) != win::AnsiToUtf8(pwd))
            std::abort();
    } else if (a->PasswordMD5 != server::Md5Hex(ReadBack(*password))) {
        // The visitor's password is the service's own (plain ASCII): the page
        // gives the one it keeps.
        std::abort();
    }
}

} // namespace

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
    const server::HttpRequest req = server::MakeRequest("GET", path, query);
    const server::HttpResponse r = pages.Handle(req);
    if (r.Status != 200 && r.Status != 404)
        std::abort();
    if (r.ContentType.rfind("text/html", 0) == 0) {
        CheckEcho(r.Body, accounts, req, "Account", "LogonPassword", "NickName");
        CheckEcho(r.Body, accounts, req, "Label1", "Label2", nullptr);
    }
    return 0;
}
