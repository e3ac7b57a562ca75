/*
 * Takes the hall from a server list to a logged-in account over one socket. ConnectLoginServer
 * resolves names if needed and connects down servers_; OnConnect starts the timer and asks for the
 * version; OnReceive checks a packet and hands it to HandleVersionReply, which sends the login
 * request when the versions match, or to HandleLoginReply, which stores the account and shows the
 * hall. A nonzero loginTimer_ also marks that an answer is awaited, so the ways a login ends stop
 * it. Start must run before a connect, because it supplies the socket.
 */
#include "Client/ClientUI/shell/LoginExchange.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/LibCrypto.h"
#include "Client/ClientUI/core/MD5.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Ini.h"
#include "platform/win/Window.h"

#ifndef QUENLO_FILE_VERSION
#error "QUENLO_FILE_VERSION comes from the project version (Login.cmake)"
#endif

namespace {

constexpr const char* kInstallDamaged = "安装文件被损坏，请重新下载安装！";
constexpr const char* kNoServer = "连接服务器失败！";
constexpr const char* kConnectTimeout = "与服务器连接超时！请检查网络状况！";
constexpr const char* kUnreadableReply = "无法读取服务器的回复！请稍后再试！";
constexpr const char* kNeedUpdate = "您的软件需要更新才能够正常登录，请选择“是”";
constexpr const char* kBadVersion = "版本号得到错误";

// More servers than this in "loginsl.dat" is a damaged file, not a list.
constexpr int32_t kMaxServerCount = 100;
// The shared face list holds avatars 0..38.
constexpr int kFaceCount = 39;

// A decimal integer (optional sign, digits only) within 32 bits.
std::optional<int32_t> ParseDecimal(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    // Empty text and a lone sign both end up here: there is no digit to read.
    if (i == s.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // The limit is one above INT32_MAX so that "-2147483648" gets through the loop before its
        // sign is applied. Checking at each digit also keeps v from overflowing on a very long
        // text.
        if (v > int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    v = negative ? -v : v;
    // "2147483648" without a minus passes the loop and is refused here.
    if (v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string Hex(uint32_t v)
{
    // "0x", eight digits and the closing zero need 11 characters, so any 32-bit value fits.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// Timer procedures know no object: the live exchanges by their timer id.
std::map<uintptr_t, TLoginExchange*>& Timers()
{
    static std::map<uintptr_t, TLoginExchange*> timers;
    return timers;
}

void LoginTimerProc(win::HWND, win::UINT, uintptr_t id, win::DWORD)
{
    // A timer message can already be queued when the timer is killed. Its id is then gone from the
    // map, and the late call does nothing.
    const auto it = Timers().find(id);
    if (it != Timers().end())
        it->second->LoginTimedOut();
}

template <size_t N>
bool ReadText(const sdk::ShortString<N>& field, std::string& out)
{
    // The length byte comes from the packet, so it is held against the field's capacity before Get
    // uses it.
    if (field.Length > N)
        return false;
    out = field.Get();
    return true;
}

} // namespace

std::string GetFileVersionText(std::string_view) { return QUENLO_FILE_VERSION; }

uint32_t PackVersion(std::string_view AText)
{
    const uint32_t v = sdk::PackVersion(AText);
    const bool zeroVersion = AText.substr(0, 7) == "0.0.0.0" && (AText.size() == 7 || AText[7] == '.');
    if (v == 0 && !zeroVersion) {
        WriteLog(AText);
        WriteLog(kBadVersion);
    }
    return v;
}

// Checks go from cheap to full: room for a header, a known id, the exact size for that id, and
// only then the copy of the whole structure. memcpy into a local works whatever the alignment of
// AData.
bool ParseLoginServerPacket(const void* AData, size_t ALength, TLoginServerPacket& AOut, std::string& AWhy)
{
    if (!AData || ALength < sizeof(sdk::TLoginPacketHeader)) {
        AWhy = "short packet of " + std::to_string(ALength) + " bytes";
        return false;
    }
    sdk::TLoginPacketHeader h;
    std::memcpy(&h, AData, sizeof h);
    // Cleared after the length check, so a short packet leaves AOut as it was. Later failures
    // leave MsgID set, and a text that is too long leaves Reply partly filled: use AOut only after
    // true.
    AOut = {};
    AOut.MsgID = h.MsgID;
    if (h.MsgID != sdk::lmVersionReply && h.MsgID != sdk::lmLoginReply) {
        AWhy = "packet with message id " + Hex(h.MsgID) + " ignored";
        return false;
    }
    const size_t want = sdk::LoginPacketSize(h.MsgID);
    if (ALength != want) {
        AWhy = "packet " + Hex(h.MsgID) + " of " + std::to_string(ALength) + " bytes, not " + std::to_string(want);
        return false;
    }
    if (h.MsgID == sdk::lmVersionReply) {
        sdk::TVersionReplyPacket p;
        std::memcpy(&p, AData, sizeof p);
        AOut.RequiredVersion = p.RequiredVersion;
        return true;
    }
    sdk::TLoginReplyPacket p;
    std::memcpy(&p, AData, sizeof p);
    TLoginReply& r = AOut.Reply;
    r.UserID = p.UserID;
    r.FaceIndex = p.FaceIndex;
    r.Points = p.Points;
    r.Gold = p.Gold;
    r.Role = p.Role;
    r.Level = p.Level;
    r.Star = p.Star;
    r.NetLine = p.NetLine;
    bool ok = ReadText(p.ErrorText, r.ErrorText) && ReadText(p.NickName, r.NickName);
    r.Servers.resize(20);
    // The loop stops at the first bad entry; ok then carries the failure to the check below.
    for (size_t i = 0; ok && i < 20; ++i)
        ok = ReadText(p.Servers[i], r.Servers[i]);
    if (!ok) {
        AWhy = "login reply with a text longer than its field";
        return false;
    }
    return true;
}

bool SplitRoomServerEntry(std::string_view AEntry, std::string& AHost, int16_t& ALine)
{
    const size_t comma = AEntry.find(',');
    if (comma == std::string_view::npos)
        return false;
    AHost = Trim(AEntry.substr(0, comma));
    const auto line = ParseDecimal(Trim(AEntry.substr(comma + 1)));
    if (AHost.empty() || !line || *line < INT16_MIN || *line > INT16_MAX)
        return false;
    ALine = static_cast<int16_t>(*line);
    return true;
}

TLoginExchange::TLoginExchange(ILoginWindow& ALogin, IHallWindow& AHall, std::string AAppFolder,
                               std::string ALibraryPath)
    : login_(ALogin), hall_(AHall), appFolder_(std::move(AAppFolder)), socketHelper_(std::move(ALibraryPath))
{
}

TLoginExchange::~TLoginExchange()
{
    *alive_ = false;
    // alive_ is false by now, so a resolver answer that arrives later returns without touching
    // this object.
    Shutdown();
}

void TLoginExchange::Start()
{
    if (socketHelper_.CreateInstance()) {
        clientSocket_ = socketHelper_.GetClientSocket();
        Socket()->SetSink(this);
    } else {
        clientSocket_ = nullptr;
        WriteLog("The socket library could not be loaded; no login is possible");
    }
    if (!ReadServerList())
        hall_.ShowError(kInstallDamaged, "错误");
}

void TLoginExchange::Shutdown()
{
    // The timer goes first: with loginTimer_ at 0, an OnClose raised by the Close below reports
    // nothing to the user. The sink is detached while the library is still loaded, since the
    // socket belongs to it.
    StopLoginTimer();
    if (sdk::IClientSocket* s = Socket()) {
        s->Close(0);
        s->SetSink(nullptr);
    }
    socketHelper_.CloseInstance();
    clientSocket_ = nullptr;
    ReleaseLoginMutex();
}

bool TLoginExchange::ReadServerList()
{
    servers_.clear();
    serverHosts_.clear();
    serverNamesPending_ = false;
    const auto bytes = win::ReadFileBytes(appFolder_ + "loginsl.dat");
    if (!bytes)
        return false;
    const win::IniDocument ini = win::IniDocument::Parse(*bytes);
    const int32_t count = ini.ReadInteger("server", "ServerCount", 0);
    const int32_t port = ini.ReadInteger("server", "ServerPort", kDefaultServerPort);
    // A port outside 1..65535 falls back to the default instead of being cut to 16 bits. Port,
    // promotion id and web address are set before the count is checked, so they hold even when the
    // list is refused.
    serverPort_ = port > 0 && port <= 0xFFFF ? static_cast<uint16_t>(port) : kDefaultServerPort;
    promotionID_ = ini.ReadInteger("Other", "PromotionID", 0);
    std::string web = Trim(ini.ReadString("Other", "WebURL", kDefaultWebURL));
    if (web.rfind("http://", 0) != 0 && web.rfind("https://", 0) != 0)
        web = kDefaultWebURL;
    // The page name is appended directly to webURL_, so it has to end in a slash.
    if (web.back() != '/')
        web += '/';
    webURL_ = web;
    if (count <= 0 || count > kMaxServerCount)
        return false;
    // Addresses are usable at once; names wait for the resolver, which runs
    // when a login needs them.
    for (int32_t i = 1; i <= count; ++i) {
        // Keys run from Server1 to Server<count>; a blank one is skipped and does not end the
        // list.
        const std::string host = Trim(ini.ReadString("server", "Server" + std::to_string(i), ""));
        if (host.empty())
            continue;
        serverHosts_.push_back(host);
        if (!IsDottedAddress(host))
            serverNamesPending_ = true;
        else if (const uint32_t ip = HostToIP(host))
            servers_.push_back(IPToStr(ip));
    }
    return true;
}

void TLoginExchange::ResolveServerNames()
{
    if (resolvingServers_)
        return; // the answer on its way goes on with this login
    resolvingServers_ = true;
    // The lambda holds its own copy of the shared flag, so the flag outlives the object and can
    // still be read after the exchange is destroyed.
    ResolveHostsAsync(serverHosts_, [this, alive = alive_](std::vector<uint32_t> ips) {
        if (!*alive)
            return;
        resolvingServers_ = false;
        // Names count as answered even if none resolved. servers_ is then empty, and the next
        // ConnectLoginServer reads the file again, which sets the flag anew.
        serverNamesPending_ = false;
        // The answer covers the whole host list, dotted addresses included, so the list is
        // rebuilt; appending would enter those addresses twice.
        servers_.clear();
        for (uint32_t ip : ips)
            if (ip != 0)
                servers_.push_back(IPToStr(ip));
        if (loginPending_)
            ConnectResolved();
    });
}

void TLoginExchange::ConnectResolved()
{
    if (servers_.empty() || !Socket()) {
        login_.ShowLoginError(kNoServer);
        return;
    }
    ConnectFirst();
}

// Rebuilds the list on each call, so it can run first with the addresses known at once and again
// with the resolver's answers. AIPs[i] belongs to AEntries[i], and netLine_ must already be set.
void TLoginExchange::ApplyRoomServers(const std::vector<std::pair<std::string, int16_t>>& AEntries,
                                      const std::vector<uint32_t>& AIPs, bool AFinal)
{
    roomServers_.clear();
    for (size_t i = 0; i < AEntries.size() && i < AIPs.size(); ++i) {
        if (AIPs[i] == 0) {
            if (AFinal)
                WriteLog("Login reply: room server \"" + AEntries[i].first + "\" skipped, the host does not resolve");
            continue;
        }
        const sdk::TRoomServerRec rec{AIPs[i], AEntries[i].second};
        if (rec.Line == netLine_)
            roomServers_.insert(roomServers_.begin(), rec);
        else
            roomServers_.push_back(rec);
    }
}

void TLoginExchange::ConnectLoginServer(uint16_t ALogin)
{
    // A new attempt ends whatever the last one left open.
    StopLoginTimer();
    if (sdk::IClientSocket* s = Socket())
        s->Close(0);
    loginPending_ = ALogin;
    // OnConnect removes servers that fail, so an empty list can mean that all were tried; reading
    // the file again gives the new attempt the full list. With names pending, the resolver's
    // callback continues the login instead of this call.
    if (servers_.empty() || serverNamesPending_) {
        if (servers_.empty())
            ReadServerList();
        if (serverNamesPending_) {
            ResolveServerNames();
            return;
        }
    }
    ConnectResolved();
}

// Callers check first that servers_ has an entry and that Socket() is not null.
void TLoginExchange::ConnectFirst() { Socket()->Connect(servers_.front().c_str(), serverPort_); }

int32_t TLoginExchange::OnConnect(int32_t AError, int32_t, sdk::IInterface*)
{
    if (AError != 0) {
        // The server that failed is the front one; removing it makes the next the front for
        // ConnectFirst. With three servers, the time-out message comes after the third failure.
        if (!servers_.empty())
            servers_.erase(servers_.begin());
        if (!servers_.empty() && Socket())
            ConnectFirst();
        else
            login_.ShowLoginError(kConnectTimeout);
        return -1;
    }
    if (servers_.empty())
        return -1;
    // One timer spans both the version and the login reply: the login request does not restart it.
    StartLoginTimer();
    SendVersionRequest(HostToIP(servers_.front()), serverPort_);
    return -1;
}

void TLoginExchange::SendVersionRequest(uint32_t AServerIP, uint16_t APort)
{
    sdk::TVersionRequestPacket p{};
    p.Header = {sdk::kLoginPacketTag, sdk::lmVersionRequest};
    std::memcpy(p.ServerIP, &AServerIP, 4); // already in network order
    p.ServerPort = APort;
    // An account name that is not a number goes out as user id 0.
    p.UserID = ParseDecimal(login_.AccountText()).value_or(0);
    if (sdk::IClientSocket* s = Socket())
        s->Send(&p, sizeof p);
}

int32_t TLoginExchange::OnReceive(const void* APacket, int32_t, sdk::IInterface*)
{
    if (!APacket)
        return -1;
    // The library hands over whole packets: the MsgID tells the length.
    sdk::TLoginPacketHeader h;
    std::memcpy(&h, APacket, sizeof h);
    const size_t size = sdk::LoginPacketSize(h.MsgID);
    TLoginServerPacket packet;
    std::string why;
    // A size of 0 means the id is not known. The header's size is passed instead, so the parser
    // reads no further than the header and rejects the packet by its id.
    if (!ParseLoginServerPacket(APacket, size ? size : sizeof h, packet, why)) {
        WriteLog("Login server: " + why);
        // A damaged answer to the login under way ends it now: waiting would
        // only end in the time-out, which tells the user the wrong thing.
        if ((h.MsgID == sdk::lmLoginReply || h.MsgID == sdk::lmVersionReply) && loginTimer_)
            EndLogin(kUnreadableReply);
        return -1;
    }
    if (packet.MsgID == sdk::lmVersionReply)
        HandleVersionReply(packet);
    else
        HandleLoginReply(packet);
    return -1;
}

int32_t TLoginExchange::OnClose(sdk::IInterface*, int32_t)
{
    // Closed while a login waits for its answer: no answer that can be read
    // will come (the library also closes on a packet it cannot frame).
    if (loginTimer_)
        EndLogin(kUnreadableReply);
    return -1;
}

void TLoginExchange::HandleVersionReply(const TLoginServerPacket& APacket)
{
    if (loginPending_ == 0)
        return;
    // The versions must be equal, so a newer client is sent to the update as well. On a match the
    // timer keeps running until the login reply.
    if (GetPackedVersion() == APacket.RequiredVersion) {
        SendLoginRequest();
        return;
    }
    StopLoginTimer();
    login_.LoginFinished(1);
    // "No" closes the hall at once. "Yes" opens the update, and the hall closes unless OpenUpdate
    // returns false, which means the program stays.
    if (login_.AskYesNo(kNeedUpdate, "提示")) {
        login_.HideLoginWindow();
        if (!login_.OpenUpdate())
            return;
    }
    hall_.CloseHall();
}

void TLoginExchange::SendLoginRequest()
{
    sdk::TLoginRequestPacket p{};
    p.Header = {sdk::kLoginPacketTag, sdk::lmLoginRequest};
    const std::string account = Trim(login_.AccountText());
    const auto id = ParseDecimal(account);
    // "12345" is sent as user id 12345. "tom", "-1" and a number beyond 32 bits such as
    // "3000000000" are sent as account names with user id 0.
    const bool byName = !id || *id == -1;
    p.ByName = byName ? 1 : 0;
    p.UserID = byName ? 0 : *id;
    if (byName)
        p.AccountName.Set(account);
    p.TickCount = win::GetTickCount();
    // Kept in a member because the hall page and PasswordMD5() use the hash after the login.
    passwordMD5_ = MD5Hex(login_.PasswordText());
    if (passwordMD5_.empty()) {
        // No hash, no login: the user is told which library is missing
        // rather than that the password is wrong.
        EndLogin(kCryptoMissingText);
        return;
    }
    p.PasswordMD5.Set(passwordMD5_);
    if (sdk::IClientSocket* s = Socket())
        s->Send(&p, sizeof p);
}

void TLoginExchange::HandleLoginReply(const TLoginServerPacket& APacket)
{
    const TLoginReply& r = APacket.Reply;
    StopLoginTimer();
    if (!r.ErrorText.empty()) {
        login_.ShowLoginError(r.ErrorText);
        return;
    }
    // On refusal nothing below has run, so the account data of an earlier login stays as it was.
    if (!login_.LoginFinished(0))
        return;
    userID_ = r.UserID;
    role_ = r.Role;
    level_ = r.Level;
    star_ = r.Star;
    nickName_ = r.NickName;
    hall_.NavigateHall(webURL_ + "right.jsp?UserID=" + std::to_string(r.UserID) + "&UserPass=" + passwordMD5_);
    loggedIn_ = true;
    // Set before ApplyRoomServers, which sorts by it.
    netLine_ = r.NetLine;
    // Room servers named by host wait for the resolver; addresses apply at once.
    roomServers_.clear();
    std::vector<std::pair<std::string, int16_t>> entries;
    std::vector<std::string> hosts;
    for (const std::string& entry : r.Servers) {
        // Blank entries are passed over without a log line, unlike malformed ones.
        if (Trim(entry).empty())
            continue;
        std::string host;
        int16_t line = 0;
        if (!SplitRoomServerEntry(entry, host, line)) {
            WriteLog("Login reply: room server \"" + entry + "\" skipped, not \"<host>,<line>\"");
            continue;
        }
        // Both lists grow together, so one index names the same server in entries, hosts and the
        // resolved addresses. The full entry text is kept for the log.
        entries.emplace_back(entry, line);
        hosts.push_back(host);
    }
    // The addresses serve at once; the names join them when they come back.
    std::vector<uint32_t> now(hosts.size(), 0);
    for (size_t i = 0; i < hosts.size(); ++i)
        if (IsDottedAddress(hosts[i]))
            now[i] = HostToIP(hosts[i]);
    // Not final: a host name still has address 0 here and must not be logged as unresolvable yet.
    ApplyRoomServers(entries, now, false);
    // A later login raises the serial, so a slow answer for an earlier reply is dropped and does
    // not overwrite the newer list.
    const uint64_t serial = ++roomServerSerial_;
    ResolveHostsAsync(hosts, [this, alive = alive_, serial, entries](std::vector<uint32_t> ips) {
        if (*alive && serial == roomServerSerial_)
            ApplyRoomServers(entries, ips, true);
    });
    configFile_ = UserConfigFile(std::to_string(r.UserID));
    THallLoginView view;
    view.Caption = HallCaption(r.NickName);
    // Faces 0 to 38 pass; 39 or a negative index becomes -1.
    view.FaceIndex = r.FaceIndex >= 0 && r.FaceIndex < kFaceCount ? r.FaceIndex : -1;
    view.GoldText = std::to_string(r.Gold);
    view.PointsText = std::to_string(r.Points);
    view.NameText = HallNameText(r.NickName, r.UserID);
    view.LevelText = GetUserTitle(r.Role, r.Level, r.Star);
    hall_.ShowLoggedIn(view);
}

std::string HallCaption(const std::string& ANickName) { return "大厅(" + ANickName + ")"; }

std::string HallNameText(const std::string& ANickName, int32_t AUserID)
{
    return ANickName + "(" + std::to_string(AUserID) + ")";
}

void TLoginExchange::TakeAccount(const std::string& ANickName, const std::string& APasswordMD5)
{
    nickName_ = ANickName;
    if (!APasswordMD5.empty())
        passwordMD5_ = APasswordMD5;
}

bool TLoginExchange::CheckSingleLogin(std::string_view AAccount)
{
    // The name joins web address and account, so the same account at two services does not
    // collide. Any result but Created counts as refused.
    return loginMutex_.Create("Hall" + webURL_ + std::string(AAccount)) == win::MutexResult::Created;
}

void TLoginExchange::ReleaseLoginMutex() { loginMutex_.Close(); }

uint32_t TLoginExchange::GetPackedVersion() const
{
    std::string text = versionText_.empty() ? GetFileVersionText(win::ExeFolder()) : versionText_;
    if (text.size() > 255)
        text.resize(255);
    return PackVersion(text);
}

void TLoginExchange::LoginTimedOut() { EndLogin(kConnectTimeout); }

void TLoginExchange::EndLogin(const char* AText)
{
    // Stopped before Close, so that an OnClose raised by it finds no login waiting and does not
    // show a second message.
    StopLoginTimer();
    if (sdk::IClientSocket* s = Socket())
        s->Close(0);
    login_.ShowLoginError(AText);
}

void TLoginExchange::StartLoginTimer()
{
    StopLoginTimer();
    // Without a window, Windows ignores the id passed in and returns a new one; that returned id
    // is what LoginTimerProc receives, so it is the map key.
    loginTimer_ = win::SetTimer(0, 0, loginTimeoutMs_, &LoginTimerProc);
    if (loginTimer_)
        Timers()[loginTimer_] = this;
}

void TLoginExchange::StopLoginTimer()
{
    if (!loginTimer_)
        return;
    win::KillTimer(0, loginTimer_);
    Timers().erase(loginTimer_);
    loginTimer_ = 0;
}

sdk::HRESULT TLoginExchange::QueryInterface(const sdk::GUID& iid, void** obj)
{
    if (!obj)
        return sdk::E_POINTER;
    // The pointer is handed out without AddRef, because this object's AddRef and Release count
    // nothing and its owner decides its lifetime.
    if (iid == sdk::IID_IInterface || iid == sdk::IID_IClientSocketSink) {
        *obj = static_cast<sdk::IClientSocketSink*>(this);
        return sdk::S_OK;
    }
    *obj = nullptr;
    return sdk::E_NOINTERFACE;
}
