#pragma once
// The hall's connection to the login server: the server list of
// "loginsl.dat", connecting down that list, the version check, the login
// request and the handling of its reply, and the one-login-per-account
// mutex. The hall owns one TLoginExchange, which is the socket's sink; the
// login window and the hall take part through the two narrow interfaces
// below, which they implement.
//
// What the exchange guards against:
// - Every received packet is checked before use: its size must be the size
//   of its MsgID, every text length within its field. A short, long, damaged
//   or unknown packet is logged and dropped.
// - A second login attempt closes the first connection before it connects
//   anew, so the server never sees two sessions of one attempt.
// - 15 seconds after the connection is made without a login reply the
//   attempt ends with the connection time-out message (a silent server would
//   otherwise leave the login window busy for ever).
// - When the login window refuses the login (the account is logged in on
//   this machine) the reply is not applied; the room-server list is emptied
//   before it is filled, so a second login does not append a second copy.
// - Room-server entries are trimmed on both sides of the comma; an entry that
//   does not parse or whose host does not resolve is skipped and logged
//   (instead of stopping the rest, or handing address 0 to the rooms).
// - A face index outside the avatar list shows no picture (-1).
// - The web address of the service comes from "WebURL" in section "Other" of
//   "loginsl.dat", with a compiled-in default; it forms the "right.jsp" page
//   and the mutex name.

#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Client/ClientUI/core/ClientSocketHelper.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "libs/sdk/ClientSocket.h"
#include "libs/sdk/LoginPackets.h"
#include "platform/win/NamedMutex.h"

// What the exchange needs of the login window.
class ILoginWindow {
public:
    virtual std::string AccountText() = 0;  // the account box as typed
    virtual std::string PasswordText() = 0; // the password box
    virtual void ShowLoginError(const std::string& AText) = 0;
    // 0: logged in (the window runs the single-login check, closes and saves
    // the account); 1: give up (the window ends with Cancel). False when the
    // login is refused on this machine after all.
    virtual bool LoginFinished(int AResult) = 0;
    // A Yes/No question with the information icon, on the login window.
    virtual bool AskYesNo(const std::string& AText, const std::string& ACaption) = 0;
    virtual void HideLoginWindow() = 0;
    // The modal update download; false when the program stays, its
    // installer downloaded but not started (the user was told where it is).
    virtual bool OpenUpdate() = 0;

protected:
    ~ILoginWindow() = default;
};

// What the hall shows of a made login.
struct THallLoginView {
    std::string Caption;    // "大厅(<nickname>)"
    int FaceIndex = -1;     // avatar of the shared face list; -1 none
    std::string GoldText;   // decimal
    std::string PointsText; // decimal
    std::string NameText;   // "<nickname>(<id>)"
    std::string LevelText;  // the user's title
};

// The hall's caption and name line for the account's nickname.
std::string HallCaption(const std::string& ANickName);
std::string HallNameText(const std::string& ANickName, int32_t AUserID);

// What the exchange needs of the hall window.
class IHallWindow {
public:
    // A message box with the error icon.
    virtual void ShowError(const std::string& AText, const std::string& ACaption) = 0;
    virtual void NavigateHall(const std::string& AURL) = 0;
    // Caption, head picture and labels; the hall counts as logged in from here.
    virtual void ShowLoggedIn(const THallLoginView& AView) = 0;
    virtual void CloseHall() = 0; // ends the program

protected:
    ~IHallWindow() = default;
};

// The program's own "FileVersion" text; the program's files carry no other.
std::string GetFileVersionText(std::string_view AFileName);
// "a.b.c.d" packed a << 24 | b << 16 | c << 8 | d; a text that does not pack
// gives 0 and writes the text and "版本号得到错误" to the daily log.
uint32_t PackVersion(std::string_view AText);

// A received packet after its checks.
struct TLoginReply {
    int32_t UserID = 0;
    std::string ErrorText;
    std::string NickName;
    int16_t FaceIndex = 0;
    uint32_t Points = 0;
    uint32_t Gold = 0;
    uint16_t Role = 0;
    uint16_t Level = 0;
    uint16_t Star = 0;
    int16_t NetLine = 0;
    std::vector<std::string> Servers; // all 20 entries, as sent
};
struct TLoginServerPacket {
    uint32_t MsgID = 0;
    uint32_t RequiredVersion = 0; // version reply
    TLoginReply Reply;            // login reply
};
// Checks one packet of ALength bytes. False with AWhy set when it is short,
// long, of an id the client does not read, or has a text length beyond its
// field.
bool ParseLoginServerPacket(const void* AData, size_t ALength, TLoginServerPacket& AOut, std::string& AWhy);

// One "<host>,<line>" room-server entry, both parts trimmed. False for a
// blank entry, a missing comma or a line that is not a 16-bit decimal.
bool SplitRoomServerEntry(std::string_view AEntry, std::string& AHost, int16_t& ALine);

class TLoginExchange final : public sdk::IClientSocketSink {
public:
    static constexpr uint16_t kDefaultServerPort = 7400;
    static constexpr uint32_t kDefaultLoginTimeoutMs = 15000;
    static constexpr const char* kDefaultWebURL = kDefaultServiceWebURL;

    // AAppFolder: the program folder with "loginsl.dat" (ends with "/");
    // ALibraryPath: the socket library (empty: the one in the program folder).
    TLoginExchange(ILoginWindow& ALogin, IHallWindow& AHall, std::string AAppFolder, std::string ALibraryPath = {});
    ~TLoginExchange();
    TLoginExchange(const TLoginExchange&) = delete;
    TLoginExchange& operator=(const TLoginExchange&) = delete;

    // Hall creation: loads the socket, sets this as its sink and reads the
    // server list (the "install damaged" box when it cannot be read).
    void Start();
    // Hall destruction: closes the connection, unloads the library, frees
    // the mutex.
    void Shutdown();

    bool ReadServerList();
    void ConnectLoginServer(uint16_t ALogin);
    void SendVersionRequest(uint32_t AServerIP, uint16_t APort);
    void HandleVersionReply(const TLoginServerPacket& APacket);
    void SendLoginRequest();
    void HandleLoginReply(const TLoginServerPacket& APacket);
    bool CheckSingleLogin(std::string_view AAccount);
    void ReleaseLoginMutex();
    uint32_t GetPackedVersion() const;
    // The login took too long: close and say so.
    void LoginTimedOut();
    // Ends the login under way: no timer, no connection, AText to the user.
    void EndLogin(const char* AText);

    // IClientSocketSink. The hall is not reference counted: it lives until
    // the program ends and releases the socket first.
    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    int32_t OnConnect(int32_t AError, int32_t AReserved, sdk::IInterface* ASocket) override;
    int32_t OnReceive(const void* APacket, int32_t AReserved, sdk::IInterface* ASocket) override;
    int32_t OnClose(sdk::IInterface* ASocket, int32_t AReserved) override;

    // State read by the hall and its rooms.
    const std::vector<std::string>& Servers() const { return servers_; }
    uint16_t ServerPort() const { return serverPort_; }
    int32_t PromotionID() const { return promotionID_; }
    const std::string& WebURL() const { return webURL_; }
    uint16_t LoginPending() const { return loginPending_; }
    bool LoggedIn() const { return loggedIn_; }
    int32_t UserID() const { return userID_; }
    uint16_t Role() const { return role_; }
    uint16_t Level() const { return level_; }
    uint16_t Star() const { return star_; }
    const std::string& NickName() const { return nickName_; }
    int16_t NetLine() const { return netLine_; }
    const std::string& PasswordMD5() const { return passwordMD5_; }
    // The account as a room learnt it changed: its pages and new rooms use
    // this nickname and password (an empty hash keeps the one there is).
    void TakeAccount(const std::string& ANickName, const std::string& APasswordMD5);
    const std::string& ConfigFile() const { return configFile_; }
    const std::vector<sdk::TRoomServerRec>& RoomServers() const { return roomServers_; }

    void SetLoginTimeoutMs(uint32_t AMs) { loginTimeoutMs_ = AMs; }
    void SetVersionTextForTests(std::string AText) { versionText_ = std::move(AText); }

private:
    sdk::IClientSocket* Socket() const { return clientSocket_ ? *clientSocket_ : nullptr; }
    void ConnectFirst();
    // The list's host names are looked up on a worker; the login goes on
    // when the addresses come back.
    void ResolveServerNames();
    void ConnectResolved();
    // AFinal: every host has its answer (those without an address are logged).
    void ApplyRoomServers(const std::vector<std::pair<std::string, int16_t>>& AEntries,
                          const std::vector<uint32_t>& AIPs, bool AFinal);
    void StartLoginTimer();
    void StopLoginTimer();

    ILoginWindow& login_;
    IHallWindow& hall_;
    std::string appFolder_;
    TClientSocketHelper socketHelper_;
    sdk::IClientSocket** clientSocket_ = nullptr;
    std::vector<std::string> servers_;     // dotted addresses, tried in order
    std::vector<std::string> serverHosts_; // the list as written, names included
    bool serverNamesPending_ = false;
    bool resolvingServers_ = false;
    // Answers of the resolver arrive later on the UI thread: they check that
    // this object still lives and that no newer reply replaced theirs.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    uint64_t roomServerSerial_ = 0;
    uint16_t serverPort_ = kDefaultServerPort;
    int32_t promotionID_ = 0;
    std::string webURL_ = kDefaultWebURL;
    uint16_t loginPending_ = 0;
    uintptr_t loginTimer_ = 0;
    uint32_t loginTimeoutMs_ = kDefaultLoginTimeoutMs;
    std::string versionText_;
    win::NamedMutex loginMutex_;

    bool loggedIn_ = false;
    int32_t userID_ = 0;
    uint16_t role_ = 0;
    uint16_t level_ = 0;
    uint16_t star_ = 0;
    std::string nickName_;
    int16_t netLine_ = 0;
    std::string passwordMD5_;
    std::string configFile_;
    std::vector<sdk::TRoomServerRec> roomServers_;
};
