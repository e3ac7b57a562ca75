#include "server/HttpService.h"

#include <json-c/json.h>

#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"

#include <algorithm>

namespace server {
namespace {

std::string Page(std::string_view title, std::string_view body)
{
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>" +
           std::string(title) + "</title></head><body>" + std::string(body) + "</body></html>";
}

std::string Param(const HttpRequest& req, std::string_view name)
{
    auto it = req.Query.find(win::AsciiLowerCase(name));
    return it == req.Query.end() ? std::string() : it->second;
}

} // namespace

void RegistrationPace::Forget(int64_t now)
{
    // Past this, any address's bucket is full again and any network made
    // nothing lately: an address or network is forgotten there, at the entry
    // of its last account.
    const int64_t horizon = limits_.PerAddressEveryMs * std::max(limits_.PerAddressBurst, 1);
    while (!made_.empty() && now - made_.front().first >= horizon) {
        const auto& [at, key] = made_.front();
        if (const auto p = peers_.find(key); p != peers_.end() && p->second.last == at)
            peers_.erase(p);
        const std::string network = NetworkOf(key).empty() ? key : NetworkOf(key);
        if (const auto n = networks_.find(network); n != networks_.end() && n->second == at)
            networks_.erase(n);
        made_.pop_front();
    }
}

bool RegistrationPace::Take(const std::string& peer, int64_t nowMs)
{
    const bool shared = all_.Fill(limits_.AllBurst, limits_.AllEveryMs, nowMs) >= 1;
    const bool reserve = newcomers_.Fill(limits_.AllBurst, limits_.AllEveryMs, nowMs) >= 1;
    if (!shared && !reserve)
        return false;
    Forget(nowMs);
    const std::string key = AddressKeyOf(peer);
    const std::string network = NetworkOf(peer).empty() ? key : NetworkOf(peer);
    // A network that made an account lately has no newcomer, whichever of
    // its addresses asks.
    const auto n = networks_.find(network);
    const bool newcomer = n == networks_.end() || nowMs - n->second >= limits_.PerAddressEveryMs;
    if (!shared && !newcomer)
        return false;
    Peer mine = peers_.count(key) ? peers_[key] : Peer{};
    if (mine.bucket.Fill(limits_.PerAddressBurst, limits_.PerAddressEveryMs, nowMs) < 1)
        return false;
    mine.bucket.Tokens -= 1;
    mine.last = nowMs;
    peers_[key] = mine;
    (shared ? all_ : newcomers_).Tokens -= 1;
    networks_[network] = nowMs;
    made_.emplace_back(nowMs, key);
    return true;
}

std::string UpdateFileBytes()
{
    // A stand-in installer: a text header, then a fixed pattern; 200,000 bytes.
    std::string body = "QUENLO-UPDATE\n";
    uint32_t x = 2463534242u;
    while (body.size() < 200000) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        body += static_cast<char>(x & 0xFF);
    }
    return body;
}

std::string HttpService::RoomTable(std::string_view find, int32_t area)
{
    std::string rows;
    for (const auto& r : rooms_.Rooms()) {
        if (area > 0 && r.Area != area)
            continue;
        if (!find.empty() && std::to_string(r.RoomID) != find && r.Name.find(find) == std::string::npos)
            continue;
        rows += "<tr><td>" + std::to_string(r.RoomID) + "</td><td><a href=\"room:" + std::to_string(r.RoomID) +
                ",0,0," + (r.HasPassword ? "1" : "0") + "\">" + win::EscapeHtml(r.Name) + "</a></td><td>" +
                std::to_string(r.Members) + "</td></tr>";
    }
    if (rows.empty())
        return "<p id=\"empty\">没有找到房间。</p>";
    return "<table id=\"rooms\"><tr><th>房间号</th><th>房间名称</th><th>在线人数</th></tr>" + rows + "</table>";
}

HttpResponse HttpService::RoomList(const HttpRequest& req)
{
    const std::string find = Param(req, "roomFind");
    const int32_t area = static_cast<int32_t>(ParseInt(Param(req, "area")).value_or(0));
    return {200, "text/html; charset=UTF-8", Page("房间列表", "<h3>房间列表</h3>" + RoomTable(find, area))};
}

HttpResponse HttpService::LeftList()
{
    int64_t total = 0;
    std::map<int32_t, int64_t> perArea;
    for (const auto& r : rooms_.Rooms()) {
        total += r.Members;
        perArea[r.Area] += r.Members;
    }
    // The same JSON library the client reads it with.
    json_object* root = json_object_new_object();
    json_object_object_add(root, "total", json_object_new_string(std::to_string(total).c_str()));
    json_object* areas = json_object_new_array();
    for (const AreaConfig& a : data_.Areas) {
        json_object* item = json_object_new_object();
        const std::string name = win::AnsiToUtf8(a.Name);
        const std::string url = "roomListNew.jsp?area=" + std::to_string(a.ItemID);
        json_object_object_add(item, "itemid", json_object_new_int(a.ItemID));
        json_object_object_add(item, "name", json_object_new_string_len(name.data(), static_cast<int>(name.size())));
        json_object_object_add(item, "kindid", json_object_new_int(0));
        json_object_object_add(item, "imgid", json_object_new_int(a.ImgID));
        json_object_object_add(item, "count", json_object_new_int64(perArea[a.ItemID]));
        json_object_object_add(item, "url", json_object_new_string(url.c_str()));
        json_object_array_add(areas, item);
    }
    json_object_object_add(root, "area", areas);
    const std::string body = std::string("response(") +
                             json_object_to_json_string_ext(root, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE) +
                             ")";
    json_object_put(root);
    return {200, "application/javascript; charset=UTF-8", body};
}

HttpResponse HttpService::Right(const HttpRequest& req)
{
    const auto id = ParseInt(Param(req, "UserID"));
    const Account* a = id && *id > 0 && *id <= INT32_MAX ? accounts_.FindByID(static_cast<int32_t>(*id)) : nullptr;
    // Asked without a password, the page only says to sign in: no try.
    const bool tried = req.Query.count("userpass") != 0;
    const std::string target = a ? PasswordPace::Account(a->UserID) : std::string();
    const int64_t now = win::MonotonicMs();
    if (tried) {
        if (const int64_t due = passwords_->DueAt(req.Peer, target, now); due > now) {
            HttpResponse wait;
            wait.RetryAt = due;
            return wait;
        }
    }
    if (!a || !AccountStore::PasswordMatches(*a, Param(req, "UserPass"))) {
        if (tried)
            passwords_->Failed(req.Peer, target, now);
        return {200, "text/html; charset=UTF-8", Page("大厅", "<p id=\"login\">请先登录。</p>")};
    }
    passwords_->Passed(req.Peer, target, now);
    return {200, "text/html; charset=UTF-8",
            Page("大厅", "<h3 id=\"welcome\">欢迎您，" + win::EscapeHtml(a->NickName) + "</h3>" + RoomTable({}, 0))};
}

HttpResponse HttpService::SoftReg(const HttpRequest& req)
{
    const std::string type = Param(req, "RegisterType");
    // What cannot be kept is not made.
    const bool cannotKeep = cannotKeep_ && cannotKeep_();
    if (type == "2") {
        std::string pwd;
        // Each refusal names its reason, which the program shows as it stands.
        // The allowance counts only an account made, so it is taken last.
        const char* refused = nullptr;
        if (!accounts_.CanMake())
            refused = "帐号编号已用尽，无法再创建游客帐号。"; // the last id was given, not a full disk
        else if (cannotKeep)
            refused = "服务器暂时无法保存数据，暂停创建游客帐号，请稍后再试。";
        else if (accounts_.VisitorCount() >= pace_.Limits().MaxVisitors)
            refused = "游客帐号已满，请稍后再试。";
        else if (!pace_.Take(req.Peer, win::MonotonicMs()))
            refused = "游客登录太频繁，请稍后再试。";
        const Account* a = refused ? nullptr : accounts_.AddVisitor(&pwd);
        if (!a)
            return {200, "text/html; charset=UTF-8",
                    Page("用户注册", std::string("<p>") + (refused ? refused : "游客帐号创建失败，请稍后再试。") + "</p>")};
        return {200, "text/html; charset=UTF-8",
                Page("游客登录", "<span id=\"Label1\">" + win::EscapeHtml(a->Name) + "</span><span id=\"Label2\">" + win::EscapeHtml(pwd) +
                                     "</span>")};
    }
    const std::string promo = std::to_string(ParseInt(Param(req, "PromotionID")).value_or(0));
    std::string form =
        "<form action=\"SoftReg.jsp\" method=\"get\"><input type=\"hidden\" name=\"RegisterType\" value=\"0\">"
        "<input type=\"hidden\" name=\"PromotionID\" value=\"" + promo + "\">"
        // The page leaves as UTF-8, so a browser sends its fields in UTF-8;
        // this field says so (other clients send the service's own code page).
        "<input type=\"hidden\" name=\"Charset\" value=\"utf-8\">"
        "帐号：<input name=\"NewAccount\"><br>密码：<input type=\"password\" name=\"NewPassword\"><br>"
        "昵称：<input name=\"NickName\"><br><input type=\"submit\" value=\"注册\"></form>";
    if (!req.Query.count("newaccount"))
        return {200, "text/html; charset=UTF-8", Page("用户注册", form)};
    const bool utf8 = win::AsciiSameText(Param(req, "Charset"), "utf-8");
    // A character the service's code page cannot hold (a zero-width or
    // no-break space) is refused, never kept as a "?" the registrant did not type.
    bool unheld = false;
    const auto field = [&](std::string_view key) {
        const std::string v = Param(req, key);
        bool dropped = false;
        std::string text = utf8 ? win::Utf8ToAnsiDropping(v, &dropped) : v;
        unheld = unheld || dropped;
        return text;
    };
    const std::string name = field("NewAccount");
    const std::string pwd = field("NewPassword");
    const std::string nick = field("NickName");
    if (!accounts_.CanMake())
        return {200, "text/html; charset=UTF-8",
                Page("用户注册", "<p id=\"error\">帐号编号已用尽，无法再注册新帐号。</p>" + form)};
    if (cannotKeep)
        return {200, "text/html; charset=UTF-8",
                Page("用户注册", "<p id=\"error\">服务器暂时无法保存数据，暂停注册，请稍后再试。</p>" + form)};
    // Only what would make an account counts against the pace.
    if (unheld || !accounts_.CanRegister(name, pwd, nick))
        return {200, "text/html; charset=UTF-8",
                Page("用户注册", "<p id=\"error\">帐号已存在或无效（字母、数字和下划线，1至31位，guest加数字留给游客），"
                                 "密码不能为空，昵称不能含控制字符、首尾空格，也不能与其他用户的昵称相同。</p>" + form)};
    const std::string network = NetworkOf(req.Peer);
    if (accounts_.RegisteredFrom(network) >= std::max<size_t>(pace_.Limits().MaxRegisteredPerNetwork, 1))
        return {200, "text/html; charset=UTF-8",
                Page("用户注册", "<p id=\"error\">您所在的网络注册的帐号已达上限，请使用已有帐号登录。</p>" + form)};
    if (accounts_.RegisteredCount() >= pace_.Limits().MaxRegistered || !pace_.Take(req.Peer, win::MonotonicMs()))
        return {200, "text/html; charset=UTF-8",
                Page("用户注册", "<p id=\"error\">注册太频繁，请稍后再试。</p>" + form)};
    const Account* a = accounts_.Register(name, pwd, nick, network);
    if (!a)
        return {200, "text/html; charset=UTF-8",
                Page("用户注册", "<p id=\"error\">帐号已存在或无效（字母、数字和下划线，1至31位），密码不能为空。</p>" +
                                     form)};
    return {200, "text/html; charset=UTF-8",
            Page("注册成功", "<p>注册成功！</p><span id=\"Account\">" + win::EscapeHtml(a->Name) + "</span><span id=\"LogonPassword\">" +
                                 win::EscapeHtml(pwd) + "</span><span id=\"NickName\">" + win::EscapeHtml(a->NickName) + "</span>")};
}

HttpResponse HttpService::Handle(const HttpRequest& req)
{
    HttpResponse r = Route(req);
    if (r.RetryAt)
        return r;
    // Pages are built in CP936 like every text of the service and leave as
    // UTF-8, which any HTML parser reads without a charset decision.
    if (r.ContentType.rfind("text/html", 0) == 0)
        r.Body = win::AnsiToUtf8(r.Body);
    return r;
}

HttpResponse HttpService::Route(const HttpRequest& req)
{
    if (req.Method != "GET" && req.Method != "HEAD")
        return {405, "text/plain", "method not allowed"};
    const std::string path = req.Path;
    if (path == "/" || path == "/index.html")
        return {200, "text/html; charset=UTF-8",
                Page("首页", "<h3>" + win::EscapeHtml(data_.SiteName) + "</h3>" + RoomTable({}, 0))};
    if (path == "/roomListNew.jsp")
        return RoomList(req);
    if (path == "/getLeftList.jsp")
        return LeftList();
    if (path == "/right.jsp")
        return Right(req);
    if (path == "/LoginBar.html")
        return {200, "text/html; charset=UTF-8",
                Page("LoginBar", "<a id=\"successed\" name=\"successed\">欢迎使用 " + win::EscapeHtml(data_.SiteName) + "</a>")};
    if (path == "/SoftReg.jsp")
        return SoftReg(req);
    if (path == "/download/update.exe")
        return {200, "application/octet-stream", UpdateFileBytes()};
    if (path == "/help.jsp")
        return {200, "text/html; charset=UTF-8",
                Page("帮助", "<h3>帮助</h3><p>在大厅中点击房间名称即可进入房间。在房间中可以公聊、私聊、上麦和赠送礼物。</p>")};
    if (path == "/Pwd_Set.jsp")
        return {200, "text/html; charset=UTF-8",
                Page("密码找回", "<h3>密码找回</h3><p>演示服务不能找回密码，请使用演示帐号登录。</p>")};
    if (path == "/buyvip/index.html")
        return {200, "text/html; charset=UTF-8",
                Page("升级VIP", "<h3>升级VIP</h3><p>VIP用户可以使用骰子、小喇叭、自动回复和积分兑换。</p>")};
    return {404, "text/html; charset=UTF-8", Page("404", "<p>页面不存在。</p>")};
}

} // namespace server
