#include "Client/ClientUI/core/APIUtils.h"

#include "platform/components/Dialogs.h"
#include "platform/components/Thread.h"
#include "platform/win/DiskIo.h"
#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "platform/win/Synchronize.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

struct CodeName {
    int code;
    const char* name;
};

constexpr CodeName kRoleNames[] = {
    {1, "注册用户"}, {25, "代理"},  {29, "临时管理员"}, {30, "房间管理员"},
    {49, "副室主"},  {50, "室主"},  {60, "区长"},       {70, "客服"},
    {100, "城主"},   {200, "城后"}, {235, "站长"},      {255, "站长"},
};

// Several level names carry blanks at their ends; they are part of the name.
constexpr CodeName kLevelNames[] = {
    {100, "注册用户"},  {1010, "蓝色VIP"},  {1020, "  红冠 "},   {1030, "大亨"},
    {1040, "超级大亨"}, {1050, "财主"},     {1060, "超管"},      {2010, "  金冠  "},
    {2011, "二星主持"}, {2012, "三星主持"}, {2013, "四星主持"},  {2014, "五星主持"},
    {2015, " 至尊 "},   {2025, "超级富豪"}, {2500, "代理"},
};

constexpr CodeName kStarNames[] = {
    {2016, "鲜花之星"}, {2017, "香水之星"}, {2018, "香吻之星"}, {2019, "猪头之星"},
    {2020, "啤酒之星"}, {2021, "钻戒之星"}, {2022, "跑车之星"}, {2023, "飞机之星"},
};

constexpr CodeName kMicKindNames[] = {
    {mkOff, "不在麦"},
    {mkPublic, "公麦"},
    {mkPrivateAll, "私麦(所有人可连接麦)"},
    {mkPrivateVIP, "私麦(仅VIP可连接麦)"},
    {mkPrivateConsent, "私麦(需确认可连接麦)"},
};

// Roles whose own title replaces the level name in GetUserTitle.
constexpr CodeName kOwnerTitles[] = {
    {49, "副室主"}, {50, "室主"}, {100, "城主"}, {200, "城后"},
};

template <size_t N>
const char* Lookup(const CodeName (&table)[N], int code)
{
    for (const auto& entry : table)
        if (entry.code == code) return entry.name;
    return nullptr;
}

template <size_t N>
std::string NameOf(const CodeName (&table)[N], int code)
{
    const char* name = Lookup(table, code);
    return name ? name : "";
}

constexpr char kNetTypeKey[] = "\\Software\\ZaruZode";
constexpr char kNetTypeValue[] = "NetType";

} // namespace

std::string GetRoleName(int ARole) { return NameOf(kRoleNames, ARole); }
std::string GetLevelName(int ALevel) { return NameOf(kLevelNames, ALevel); }
std::string GetStarName(int AStar) { return NameOf(kStarNames, AStar); }

std::string GetMicKindName(int AKind)
{
    const char* name = Lookup(kMicKindNames, AKind);
    return name ? name : kMicKindNames[0].name;
}

std::string GetUserTitle(int ARole, int ALevel, int AStar)
{
    std::string title = GetLevelName(ALevel);
    if (const char* owner = Lookup(kOwnerTitles, ARole)) title = owner;
    const std::string star = GetStarName(AStar);
    if (title.empty()) {
        title = GetRoleName(ARole);
        if (title.empty()) return star;
    }
    return star.empty() ? title : title + "(" + star + ")";
}

std::string UserDataFolder()
{
    // Only an absolute XDG_DATA_HOME counts; a relative one is ignored, as
    // the base directory rules ask.
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string h = home && home[0] == '/' ? home : "";
        if (h.empty()) {
            if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
        }
        if (h.empty()) h = "/tmp"; // no home at all: still never the program folder
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        base = h + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The base may not exist yet on a fresh account: its missing parents are
    // made private as well.
    win::disk::MakeDirs(base);
    std::string folder = win::Utf8ToAnsi(base + "/quenlo");
    win::MakePrivateDir(folder);
    return folder + "/";
}

namespace {

// A place of the user's own files that may be used: missing (it is made when
// written), or no link, this user's, and a folder made the user's alone or a
// plain file.
bool OwnPlace(const std::string& APath, bool AFolder)
{
    std::string disk = win::MapPath(APath);
    // "link/" would be read through the link.
    while (disk.size() > 1 && disk.back() == '/') disk.pop_back();
    struct stat st{};
    if (disk.empty()) return false;
    if (::lstat(disk.c_str(), &st) != 0) return errno == ENOENT;
    if (st.st_uid != ::geteuid()) return false;
    if (!AFolder) return S_ISREG(st.st_mode);
    return S_ISDIR(st.st_mode) && ((st.st_mode & 077) == 0 || ::chmod(disk.c_str(), st.st_mode & 07700) == 0);
}

std::atomic<bool> toldOfUnsafeFolder{false};

// "" when each of AFolders (outermost first) and then AFile (when given) is
// the user's own place; else the first that is not, logged and told once.
std::string FirstNotOwn(std::initializer_list<std::string> AFolders, const std::string& AFile)
{
    std::string bad;
    for (const std::string& f : AFolders)
        if (!OwnPlace(f, true)) {
            bad = f;
            break;
        }
    if (bad.empty() && !AFile.empty() && !OwnPlace(AFile, false)) bad = AFile;
    if (bad.empty()) return {};
    WriteLog("Not the user's own: " + bad);
    if (!toldOfUnsafeFolder.exchange(true))
        MessageBox("用户文件夹 " + bad + " 不是只属于您的文件夹（可能是一个链接），密码、设置和截图不会保存在那里。", "提示",
                   MB_ICONWARNING);
    return bad;
}

} // namespace

std::string UserConfigFile(std::string_view AName)
{
    const std::string data = UserDataFolder();
    const std::string users = data + "Users";
    const std::string folder = users + "\\" + std::string(AName);
    const std::string file = folder + "\\Config.dat";
    return FirstNotOwn({data, users, folder}, file).empty() ? file : std::string();
}

std::string UserCaptureFolder(std::string_view AName)
{
    const std::string data = UserDataFolder();
    const std::string users = data + "Users";
    const std::string folder = users + "\\" + std::string(AName);
    const std::string capture = folder + "\\capture";
    return FirstNotOwn({data, users, folder, capture}, {}).empty() ? capture : std::string();
}

void ForgetUnsafeFolderNoticeForTests() { toldOfUnsafeFolder = false; }

void WriteLog(std::string_view AText)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return;
    WriteLog(AText, local);
}

void WriteLog(std::string_view AText, const std::tm& ANow)
{
    try {
        const std::string folder = UserDataFolder();
        char name[64];
        std::snprintf(name, sizeof name, "Log\\%d-%d.log", ANow.tm_mon + 1, ANow.tm_mday);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", ANow.tm_year + 1900,
                      ANow.tm_mon + 1, ANow.tm_mday, ANow.tm_hour, ANow.tm_min, ANow.tm_sec);
        std::string line = "[";
        line += stamp;
        line += "] ";
        line += AText;
        line += "\r\n";

        const std::string logFolder = folder + "Log";
        if (!win::DirectoryExists(logFolder)) win::MakePrivateDir(logFolder);
        // One O_APPEND write per line: concurrent writers (the gift loader,
        // a second instance) interleave whole lines instead of losing them.
        const std::string path = win::MapPath(folder + name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        const char* p = line.data();
        size_t left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        ::close(fd);
    } catch (...) {
        // A line that cannot be written is lost; the caller never sees it.
    }
}

std::string IPToStr(uint32_t AIP)
{
    unsigned char b[4];
    std::memcpy(b, &AIP, 4); // network order: the first octet comes first in memory
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

bool IsDottedAddress(std::string_view AHost)
{
    return !AHost.empty() && AHost.find_first_not_of("0123456789.") == std::string_view::npos;
}

uint32_t HostToIP(std::string_view AHost)
{
    const std::string host(AHost);
    if (host.empty() || host.find('\0') != std::string::npos) return 0;
    in_addr literal{};
    if (IsDottedAddress(host)) return inet_pton(AF_INET, host.c_str(), &literal) == 1 ? literal.s_addr : 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return 0;
    uint32_t ip = 0;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            ip = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    freeaddrinfo(list);
    return ip;
}

namespace {
std::function<uint32_t(std::string_view)> gHostResolverForTests;
} // namespace

void SetHostResolverForTests(std::function<uint32_t(std::string_view)> AResolve)
{
    gHostResolverForTests = std::move(AResolve);
}

void ResolveHostsAsync(std::vector<std::string> AHosts, std::function<void(std::vector<uint32_t>)> ADone)
{
    std::vector<uint32_t> ips(AHosts.size(), 0);
    bool names = false;
    for (size_t i = 0; i < AHosts.size(); ++i) {
        if (IsDottedAddress(AHosts[i]) || AHosts[i].empty()) ips[i] = HostToIP(AHosts[i]);
        else if (gHostResolverForTests) ips[i] = gHostResolverForTests(AHosts[i]);
        else names = true;
    }
    if (!names) {
        ADone(std::move(ips));
        return;
    }
    std::thread([hosts = std::move(AHosts), ips = std::move(ips), done = std::move(ADone)]() mutable {
        for (size_t i = 0; i < hosts.size(); ++i)
            if (!IsDottedAddress(hosts[i]) && !hosts[i].empty()) ips[i] = HostToIP(hosts[i]);
        win::PostCall([ips = std::move(ips), done = std::move(done)]() mutable { done(std::move(ips)); });
    }).detach();
}

std::string StripHtmlTags(std::string_view AText)
{
    // Each removal leaves a prefix free of "<" and ">", so the scan goes on
    // from the end of the removed tag: one pass instead of a search per tag.
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t lt = AText.find('<', at);
        const size_t gt = AText.find('>', at);
        if (lt == std::string_view::npos || gt == std::string_view::npos || lt > gt) break;
        out.append(AText.substr(at, lt - at));
        at = gt + 1;
    }
    out.append(AText.substr(at));
    const size_t crlf = out.find("\r\n");
    if (crlf != std::string::npos) out.resize(crlf);
    return out;
}

std::string CutDBCSText(std::string_view AText, int AMaxLen)
{
    if (AMaxLen > 0 && AText.size() < static_cast<size_t>(AMaxLen)) return std::string(AText);
    const size_t target = AMaxLen > 3 ? static_cast<size_t>(AMaxLen) - 3 : 0;
    size_t p = 0;
    while (p < target) p += win::CharLen(AText, p);
    return std::string(AText.substr(0, p)) + "...";
}

bool OpenURL(std::string_view AURL)
{
    return win::ShellOpen(AURL);
}

void OpenWebPage(const std::string& AURL)
{
    if (!OpenURL(AURL))
        MessageBox("无法打开浏览器，请手动访问：\n" + AURL, "提示", MB_ICONINFORMATION);
}

int GetCursorHeight()
{
    // The arrow cursor of our layer: its lowest visible row lies 20 pixels
    // below the hot spot at its tip.
    return 20;
}

void StopThread(TThread*& AThread)
{
    if (!AThread) return;
    TThread* thread = AThread;
    AThread = nullptr;
    thread->FreeOnTerminate = false;
    thread->Terminate();
    win::Sleep(5);
    // There is no safe way to kill a thread here: the destructor asks it to
    // end and waits, serving its synchronous calls so that neither side
    // blocks the other.
    delete thread;
}

int32_t ReadNetType()
{
    win::RegistryStore::CreateKey(kNetTypeKey);
    if (auto value = win::RegistryStore::ReadInteger(kNetTypeKey, kNetTypeValue)) return *value;
    win::RegistryStore::WriteInteger(kNetTypeKey, kNetTypeValue, 0);
    return 0;
}

void WriteNetType(int32_t AValue)
{
    win::RegistryStore::CreateKey(kNetTypeKey);
    win::RegistryStore::WriteInteger(kNetTypeKey, kNetTypeValue, AValue);
}

