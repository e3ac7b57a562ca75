#pragma once
// Free routines and code tables shared by the whole client: display names of
// the user codes, the daily log, address conversion, text shortening, the
// remembered network line.
//
// The code lookups take plain ints: a role arrives as a byte in the login
// reply but as a 16-bit value in the engine's records, and narrowing it here
// would turn -1 into 255 (the site's staff). Codes outside a table have the
// empty name.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/sdk/TextRules.h"

// The three codes that describe a room member. The role is a byte in the
// login reply; all three are 16-bit in the engine's and user list's records.
using TUserRole = int16_t;
using TUserLevel = int16_t;
using TUserStar = int16_t;

// Microphone kinds (16-bit in the records; video frames use -1 for no stream).
enum TMicKind : int16_t {
    mkOff = 0,
    mkPublic = 1,
    mkPrivateAll = 2,
    mkPrivateVIP = 3,
    mkPrivateConsent = 4,
};

std::string GetRoleName(int ARole);
std::string GetLevelName(int ALevel);
std::string GetStarName(int AStar);
std::string GetMicKindName(int AKind); // "不在麦" for any unknown kind
// One-line title of a member: the level name (or the owner titles of roles
// 49, 50, 100, 200), else the role name, with the star name in brackets.
std::string GetUserTitle(int ARole, int ALevel, int AStar);

// The folder of this user's own files (remembered accounts, settings, the
// daily log): "$XDG_DATA_HOME/quenlo/", by default "~/.local/share/quenlo/",
// ending in "/" and made private (0700) when missing. The program folder is
// shared by every user of the machine and only read; nothing of one user
// goes there.
std::string UserDataFolder();
// The settings file of one account of this user: "Users\<AName>\Config.dat"
// in UserDataFolder. AName is a login name or a decimal user id, already
// checked to be one plain folder name. The file holds the remembered
// password, so no link is followed to it: "" (nothing is read or written)
// when the data folder, "Users", the account's folder or the file is a link,
// is another user's, or a folder cannot be made the user's alone; the user is
// told of it once (a message box) and each time it goes to the log.
std::string UserConfigFile(std::string_view AName);
// The video snapshots' folder of one account, "Users\<AName>\capture" in
// UserDataFolder, under the same rule: "" when it or a folder above it is a
// link or not the user's own.
std::string UserCaptureFolder(std::string_view AName);
// The notice above shows again (tests).
void ForgetUnsafeFolderNoticeForTests();

// Appends "[date time] text" and CR LF to the daily log "Log\<month>-<day>.log"
// in the user's folder (UserDataFolder) (no year: the same day next year appends to the same
// file). Dates read "YYYY-MM-DD HH:MM:SS". One append per line, safe from any
// thread and any process; every failure is swallowed.
void WriteLog(std::string_view AText);
// The same, dated ANow (local time) instead of now.
void WriteLog(std::string_view AText, const std::tm& ANow);

// Dotted decimal text of an IPv4 address in network byte order.
std::string IPToStr(uint32_t AIP);
// Digits and dots only: an address as written, never a name to look up.
bool IsDottedAddress(std::string_view AHost);
// The first IPv4 address of a name (network byte order). A dotted address is
// taken as it stands (0 when it is no valid address) and never reaches the
// resolver; a name is looked up, which may block for long: the UI thread
// calls ResolveHostsAsync instead.
uint32_t HostToIP(std::string_view AHost);
// Looks the hosts up on a worker thread and hands their addresses (0 for
// one that does not resolve), in the same order, to ADone on the UI thread.
// Dotted addresses are read at once; with no names at all ADone runs before
// this returns.
void ResolveHostsAsync(std::vector<std::string> AHosts, std::function<void(std::vector<uint32_t>)> ADone);
// Fuzz targets and tests that must not look anything up: names go to this
// function instead, at once and on the calling thread (nullptr: the resolver).
void SetHostResolverForTests(std::function<uint32_t(std::string_view)> AResolve);

// Removes "<...>" stretches from the front as long as the first "<" stands
// before the first ">", then cuts the text at its first CR LF.
std::string StripHtmlTags(std::string_view AText);
// AText unchanged when shorter than AMaxLen bytes; otherwise its first
// AMaxLen - 3 or AMaxLen - 2 bytes, never splitting a double-byte character,
// followed by "...".
std::string CutDBCSText(std::string_view AText, int AMaxLen);

// Opens an address or file with the desktop's handler; false when none could
// be started.
bool OpenURL(std::string_view AURL);
// A page the user asked for in the desktop's browser; when none can be
// started a box tells him the address to visit himself.
void OpenWebPage(const std::string& AURL);
// A query value for a service address (the rule the service reads back).
using sdk::PercentEncode;

// Pixels of the mouse cursor below its hot spot, to place hints under it.
// Our cursors all have the same shape, so this is a fixed value.
int GetCursorHeight();

class TThread;
// Stops and frees a worker: no freeing at its end, termination requested, a
// 5 ms pause, then the object freed, which waits for the worker to finish
// (the worker's calls onto the UI thread are served meanwhile). AThread is
// nullptr afterwards; nothing happens when it already is.
void StopThread(TThread*& AThread);

// The remembered login line: value "NetType" of key "\Software\ZaruZode"
// in the current user's registry. Reading creates the value (0) when it is
// missing; the stored value is returned as it stands.
int32_t ReadNetType();
void WriteNetType(int32_t AValue);
