/*
 * Answers the web requests of the service. Handle passes a request to Route, which picks a page by
 * its exact path; the page builders read the query through Param and draw on the accounts, rooms
 * and configuration they were given. HTML is put together in CP936 and turned into UTF-8 once, at
 * the end of Handle, so a builder that answers in another type brings its own UTF-8.
 * RegistrationPace decides whether SoftReg may make an account now, and a password try that comes
 * too early leaves as a bare RetryAt.
 */
#include "server/HttpService.h"

#include <json-c/json.h>

#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"

#include <algorithm>
#include <utility>

namespace server {
namespace {

std::string Page(std::string_view title, std::string_view body)
{
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>" +
           std::string(title) + "</title></head><body>" + std::string(body) + "</body></html>";
}

// Query names are kept in lower case, so the name is lowered before the lookup. A missing
// parameter and an empty one both give an empty string; code that must tell them apart asks
// Query.count with the lower-case name.
std::string Param(const HttpRequest& req, std::string_view name)
{
    auto it = req.Query.find(win::AsciiLowerCase(name));
    return it == req.Query.end() ? std::string() : it->second;
}

} // namespace

namespace {

// The entry goes once its count falls to zero, so the maps hold just the keys of accounts still in
// the log.
void Count(std::map<std::string, int>& counts, const std::string& key, int by)
{
    if ((counts[key] += by) <= 0)
        counts.erase(key);
}

int CountOf(const std::map<std::string, int>& counts, const std::string& key)
{
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

} // namespace

RegistrationPace::Made RegistrationPace::MadeBy(const std::string& wide, const std::string& network,
                                                const std::string& key) const
{
    return {CountOf(madeByWide_, wide), CountOf(madeByNetwork_, network), CountOf(madeByAddress_, key)};
}

// Entries are logged in order of time, so the loop stops at the first one still young enough. With
// RecentMs at 3,600,000, an account made at 0 is forgotten from 3,600,000 on.
void RegistrationPace::Forget(int64_t now)
{
    while (!log_.empty() && now - log_.front().At >= limits_.RecentMs) {
        const Entry& e = log_.front();
        Count(madeByWide_, e.Wide, -1);
        Count(madeByNetwork_, e.Network, -1);
        Count(madeByAddress_, e.Key, -1);
        log_.pop_front();
    }
    // With a slack of 60,000, an asker told to come back at 100,000 keeps his place through
    // 160,000; after that he no longer counts as ahead of others.
    for (auto h = held_.begin(); h != held_.end();)
        h = now - h->second.Due > HeldSlackMs() ? held_.erase(h) : std::next(h);
}

// Pruning comes first so that the ranks rest on recent accounts. The ask then needs one token for
// itself and one for each held wide network that ranks before it. A yes spends the token and
// counts at once, whatever the caller does next, so callers ask last.
RegistrationPace::Verdict RegistrationPace::Take(const std::string& peer, int64_t nowMs)
{
    Forget(nowMs);
    const std::string key = AddressKeyOf(peer);
    const std::string network = NetworkOf(peer).empty() ? key : NetworkOf(peer);
    const std::string wide = WideNetworkOf(peer).empty() ? network : WideNetworkOf(peer);
    // The missing tokens times the time of one, plus 1 ms because the cast cuts off the fraction:
    // 1.5 missing at 30,000 ms each gives 45,001.
    const auto wait = [](double tokens, int64_t everyMs) {
        return static_cast<int64_t>(std::max(0.0, tokens) * static_cast<double>(everyMs)) + 1;
    };
    // The shared allowance goes to those held before this ask only where
    // they rank ahead of it.
    const auto h = held_.find(wide);
    // One who asks again ranks by the time he was first held, so coming back does not cost him his
    // place.
    const auto rank = std::make_pair(MadeBy(wide, network, key), h == held_.end() ? nowMs : h->second.Since);
    int ahead = 0;
    for (const auto& [w, other] : held_)
        if (w != wide && std::make_pair(MadeBy(w, other.Network, other.Key), other.Since) < rank)
            ++ahead;
    const double tokens = all_.Fill(std::max(limits_.AllBurst, 1), limits_.AllEveryMs, nowMs);
    // With 1.5 tokens and two ahead, 3 are needed, so the ask waits for 1.5 more although a whole
    // token is there.
    if (tokens < ahead + 1) {
        const int64_t comeBack = wait(ahead + 1 - tokens, limits_.AllEveryMs);
        // A repeated ask keeps Since and renews the rest. When the table is full, a new asker is
        // told the time but not held.
        if (h != held_.end())
            h->second = {network, key, h->second.Since, nowMs + comeBack};
        else if (held_.size() < kMaxHeld)
            held_[wide] = {network, key, nowMs, nowMs + comeBack};
        return {false, comeBack};
    }
    all_.Tokens -= 1;
    if (h != held_.end())
        held_.erase(h);
    // The counts and the log entry belong together: Forget lowers exactly what the log names.
    Count(madeByWide_, wide, 1);
    Count(madeByNetwork_, network, 1);
    Count(madeByAddress_, key, 1);
    log_.push_back({nowMs, wide, network, key});
    return {true, 0};
}

std::string UpdateFileBytes()
{
    // A stand-in installer: a text header, then a fixed pattern; 200,000 bytes.
    std::string body = "QUENLO-UPDATE\n";
    // A 32-bit xorshift generator, so the same bytes come on each call. Its state must not start
    // at 0, which it would never leave. The header takes 14 bytes and the loop adds the other
    // 199,986.
    uint32_t x = 2463534242u;
    while (body.size() < 200000) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        body += static_cast<char>(x & 0xFF);
    }
    return body;
}

// An area of 0 or less and an empty find leave nothing out. find matches a whole room number or a
// part of a name: "12" finds room 12, but room 120 only if its name contains 12.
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
    // json-c takes over each object added to another, so the one json_object_put of root at the
    // end frees them all.
    json_object_object_add(root, "total", json_object_new_string(std::to_string(total).c_str()));
    json_object* areas = json_object_new_array();
    for (const AreaConfig& a : data_.Areas) {
        json_object* item = json_object_new_object();
        // Converted here since Handle turns only text/html into UTF-8. A configured area without
        // rooms gets a count of 0 from perArea.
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

// An id that is no number, out of range or unknown leaves a null; the try is still paced by the
// peer, with an empty target. The sign-in page is the same for an unknown id and a wrong password.
HttpResponse HttpService::Right(const HttpRequest& req)
{
    const auto id = ParseInt(Param(req, "UserID"));
    const Account* a = id && *id > 0 && *id <= INT32_MAX ? accounts_.FindByID(static_cast<int32_t>(*id)) : nullptr;
    // Asked without a password, the page only says to sign in: no try.
    const bool tried = req.Query.count("userpass") != 0;
    const std::string target = a ? PasswordPace::Account(a->UserID) : std::string();
    const int64_t now = win::MonotonicMs();
    if (tried) {
        // The pace is asked before the password is compared, so a try that is too early learns
        // nothing from the answer.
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

namespace {

// When to come back, in words.
std::string ComeBack(int64_t ms)
{
    // Rounded up, so nobody is told a time too short: 60,000 ms is 1 minute, 60,001 is 2.
    const int64_t minutes = (ms + 59999) / 60000;
    return minutes <= 1 ? "1分钟" : std::to_string(minutes) + "分钟";
}

const char* RefusalText(AccountStore::Refusal why)
{
    using R = AccountStore::Refusal;
    switch (why) {
    case R::None:
        break;
    case R::Name:
        return "帐号无效：只能用字母、数字和下划线，1至31位，不能全是数字。";
    case R::NameTaken:
        return "该帐号已被使用（guest加数字的帐号留给游客），请换一个。";
    case R::Password:
        return "密码不能为空，最多32位。";
    case R::NickName:
        return "昵称无效：最多31个字节（汉字算2个），不能含控制字符，首尾不能有空格。";
    case R::NickNameUnheld:
        return "昵称中有本站无法显示的字符，请换一个。";
    case R::NickNameBlank:
        return "昵称不能只有空格或标点。";
    case R::NickNameTaken:
        return "该昵称与其他用户的昵称看起来相同，请换一个。";
    }
    return "";
}

} // namespace

// RegisterType 2 makes a visitor account at once; other values lead to the registration form,
// which comes without an error until NewAccount is in the query. Both branches take from the pace
// last, just before the account is made.
HttpResponse HttpService::SoftReg(const HttpRequest& req)
{
    const std::string type = Param(req, "RegisterType");
    // What cannot be kept is not made.
    const bool cannotKeep = cannotKeep_ && cannotKeep_();
    if (type == "2") {
        std::string pwd;
        // Each refusal names its reason, which the program shows as it stands.
        // The allowance counts only an account made, so it is taken last.
        std::string refused;
        // The order matters, since the last two checks change something: at MaxVisitors a place is
        // made by retiring a visitor, and Take spends a token. An earlier refusal skips both.
        // Without the makeVisitorRoom_ hook the visitor is retired directly.
        if (!accounts_.CanMake()) {
            refused = "帐号编号已用尽，无法再创建游客帐号。"; // the last id was given, not a full disk
        } else if (cannotKeep) {
            refused = "服务器暂时无法保存数据，暂停创建游客帐号，请稍后再试。";
        } else if (accounts_.VisitorCount() >= pace_.Limits().MaxVisitors &&
                   !(makeVisitorRoom_ ? makeVisitorRoom_()
                                      : accounts_.RetireStalestVisitor([this](int32_t id) { return rooms_.Present(id); }))) {
            refused = "游客帐号已满，请稍后再试。";
        } else if (const auto v = pace_.Take(req.Peer, win::MonotonicMs()); !v.Made) {
            refused = "游客登录太频繁，请" + ComeBack(v.ComeBackMs) + "后再试。";
        }
        const Account* a = refused.empty() ? accounts_.AddVisitor(&pwd) : nullptr;
        if (!a)
            return {200, "text/html; charset=UTF-8",
                    Page("用户注册", "<p>" + (refused.empty() ? std::string("游客帐号创建失败，请稍后再试。") : refused) + "</p>")};
        return {200, "text/html; charset=UTF-8",
                Page("游客登录", "<span id=\"Label1\">" + win::EscapeHtml(a->Name) + "</span><span id=\"Label2\">" + win::EscapeHtml(pwd) +
                                     "</span>")};
    }
    const std::string promo = std::to_string(ParseInt(Param(req, "PromotionID")).value_or(0));
    const bool utf8 = win::AsciiSameText(Param(req, "Charset"), "utf-8");
    // A character the service's code page cannot hold (a zero-width or
    // no-break space) is refused, never kept as a "?" the registrant did not type.
    bool unheld = false;
    // The flag gathers drops until it is read, so each result is taken with std::exchange before
    // the next field is converted; what remains after the third belongs to the nickname.
    const auto field = [&](std::string_view key) {
        const std::string v = Param(req, key);
        bool dropped = false;
        std::string text = utf8 ? win::Utf8ToAnsiDropping(v, &dropped) : v;
        unheld = unheld || dropped;
        return text;
    };
    const std::string name = field("NewAccount");
    const bool nameUnheld = std::exchange(unheld, false);
    const std::string pwd = field("NewPassword");
    const bool pwdUnheld = std::exchange(unheld, false);
    const std::string nick = field("NickName");
    // The form comes again with what was typed (the password too: it came
    // in this request's address already), so a refusal costs only the field
    // it names.
    const std::string form =
        "<form action=\"SoftReg.jsp\" method=\"get\"><input type=\"hidden\" name=\"RegisterType\" value=\"0\">"
        "<input type=\"hidden\" name=\"PromotionID\" value=\"" + promo + "\">"
        // The page leaves as UTF-8, so a browser sends its fields in UTF-8;
        // this field says so (other clients send the service's own code page).
        "<input type=\"hidden\" name=\"Charset\" value=\"utf-8\">"
        "帐号：<input name=\"NewAccount\" value=\"" + win::EscapeHtml(name) + "\"><br>"
        "密码：<input type=\"password\" name=\"NewPassword\" value=\"" + win::EscapeHtml(pwd) + "\"><br>"
        "昵称：<input name=\"NickName\" value=\"" + win::EscapeHtml(nick) + "\"><br><input type=\"submit\" value=\"注册\"></form>";
    if (!req.Query.count("newaccount"))
        return {200, "text/html; charset=UTF-8", Page("用户注册", form)};
    const auto refuse = [&](const std::string& why) {
        return HttpResponse{200, "text/html; charset=UTF-8",
                            Page("用户注册", "<p id=\"error\">" + why + "</p>" + form)};
    };
    if (!accounts_.CanMake())
        return refuse("帐号编号已用尽，无法再注册新帐号。");
    if (cannotKeep)
        return refuse("服务器暂时无法保存数据，暂停注册，请稍后再试。");
    // Only what would make an account counts against the pace.
    AccountStore::Refusal why = accounts_.WhyNotRegister(name, pwd, nick);
    // A dropped character in the name outranks other reasons, because the name was judged without
    // it and is not what was typed. For the password and nickname it is told when nothing else was
    // wrong.
    if (nameUnheld)
        why = AccountStore::Refusal::Name;
    else if (why == AccountStore::Refusal::None && pwdUnheld)
        why = AccountStore::Refusal::Password;
    else if (why == AccountStore::Refusal::None && unheld)
        why = AccountStore::Refusal::NickNameUnheld;
    if (why != AccountStore::Refusal::None)
        return refuse(RefusalText(why));
    if (const auto v = pace_.Take(req.Peer, win::MonotonicMs()); !v.Made)
        return refuse("注册太频繁，请" + ComeBack(v.ComeBackMs) + "后再试。");
    const Account* a = accounts_.Register(name, pwd, nick, NetworkOf(req.Peer));
    if (!a)
        return refuse("帐号暂时无法创建，请稍后再试。");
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
    // Paths match whole and by case; one that is not listed falls through to the 404 at the end.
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
