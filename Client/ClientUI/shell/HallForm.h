#pragma once
// The hall: the program's main window once the user is logged in. It owns the
// one connection to the login server (TLoginExchange, started at creation and
// shut down at destruction), shows the user's face and scores, the service's
// room list in an HTML view, the navigation list of room categories and a
// tray icon, and turns the room links of its pages into room windows.
//
// Room links read "room:<room>,<x>,<x>,<password>[,<hidden>]"; fields end at
// a comma or a blank (the framework's comma-text rule). A link with fewer
// than four fields opens nothing and asks nothing.
//
// What the hall guards against:
// - The search text is percent-encoded in the search address, so "&", "#"
//   or blanks in it cannot break the address.
// - The progress window forgets a room window that goes away before it is
//   entered and hides itself (re-enabling the hall) instead of timing out on
//   a window that no longer exists.
// - The navigation manager starts and the progress window is made on the
//   first show only, not every time the hall comes back from the tray.
// - The debug button of the direct test entry only writes a log line: the
//   debug window it would show does not exist.
// - The gift tally of a closed room is not shown yet: its window is not
//   built (a log line records it).

#include "Client/ClientUI/shell/DirectRoomEntry.h"
#include "Client/ClientUI/shell/LoginExchange.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "Client/ClientUI/core/RoomWindow.h"
#include "platform/components/Form.h"
#include "skin/controls/bsTrayIcon.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TbsSkinButton;
class TbsSkinForm;
class TbsSkinOfficeListBox;
class TbsSkinPanel;
class TButton;
class TEdit;
class TbsSkinEdit;
class TGiftLoaderThread;
class THtmlView;
class TImage;
class TLabel;
class TMenuItem;
class TNavigateManager;
class TPopupMenu;
class TbsSkinPopupMenu;

// The tray icon with the hook the hall needs when it goes to the tray.
class THallTrayIcon : public TbsTrayIcon {
public:
    using TbsTrayIcon::TbsTrayIcon;
    const char* ClassName() const override { return "THallTrayIcon"; }
    TNotifyEvent OnMinimizeToTray;

protected:
    void DoMinimizeToTray() override;
};

// The fields of a room link after its "room:"; nothing for another scheme.
std::optional<std::vector<std::string>> RoomLinkFields(std::string_view AURL);
// True for an address of one of the service's room tables.
bool IsRoomTablePage(std::string_view AURL);
// AURL with its "UserPass" value replaced by APasswordMD5 (unchanged without one).
std::string WithUserPass(const std::string& AURL, const std::string& APasswordMD5);
// How many rooms a user may have open at once; -1 for no limit.
int RoomLimit(int ARole, int ALevel);
// Users who are never asked for a room password and may enter hidden.
bool IsPrivilegedUser(int ARole, int ALevel);
// The service's room search page for AText (percent-encoded).
std::string RoomSearchURL(const std::string& AWebURL, std::string_view AText, int32_t AUserID,
                          const std::string& APasswordMD5);

inline constexpr const char* kSearchHint = "房间号 / 名称";

class TfrmHall : public TForm, public IHallWindow, public ILoginHall {
public:
    explicit TfrmHall(TComponent* AOwner);
    // AAppFolder: the program folder (ends with "/"); ASocketLibrary: the
    // login socket's library (empty: the one in the program folder).
    TfrmHall(TComponent* AOwner, std::string AAppFolder, std::string ASocketLibrary);
    ~TfrmHall() override;
    const char* ClassName() const override { return "TfrmHall"; }

    // The login window takes part in the exchange from here on.
    void SetLoginWindow(ILoginWindow* ALogin);
    TLoginExchange& Exchange() { return *exchange_; }

    // IHallWindow
    void ShowError(const std::string& AText, const std::string& ACaption) override;
    void NavigateHall(const std::string& AURL) override;
    void ShowLoggedIn(const THallLoginView& AView) override;
    void CloseHall() override;

    // ILoginHall
    void ConnectLoginServer(uint16_t ALogin) override;
    bool CheckSingleLogin(std::string_view AAccount) override;
    void ReleaseLoginMutex() override;
    std::string WebURL() override;

    void OpenRoom(int32_t ARoomID);
    bool CanOpenRoom();
    void ShowMyGift(TGiftStatistic* AStatistic);
    // The user's gold and points in the top strip, as a room reports them.
    void ShowMoney(int32_t AGold, int32_t APoints);
    // What one room learnt of the account: shown here; the account's change
    // is handed to every other open room too, while its money reaches them
    // from the service.
    void MoneyOfRoom(IRoomWindow* AFrom, int32_t AGold, int32_t APoints);
    void AccountOfRoom(IRoomWindow* AFrom, const TOwnAccount& AAccount);
    // Loads the browser's page again when it is one of the service's room
    // tables ("right.jsp", "roomListNew.jsp"), whose online counts change.
    void RefreshRoomTable();
    TNavigateManager* Navigator() const { return navigate_.get(); }
    void CloseAllRooms();
    bool ReadDirectRoomEntry();
    // The open room windows, in screen order.
    std::vector<IRoomWindow*> OpenRooms() const;
    IRoomWindow* FindRoom(int32_t ARoomID) const;

    // Events of the layout.
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SKFMinimize(TObject* Sender);
    void btnHomePageClick(TObject* Sender);
    void btnHTClick(TObject* Sender);
    void btnExchangeClick(TObject* Sender);
    void btnHelpClick(TObject* Sender);
    void lstNavigateClick(TObject* Sender);
    void edtSearchEnter(TObject* Sender);
    void edtSearchExit(TObject* Sender);
    void edtSearchMouseOver(TObject* Sender);
    void edtSearchKeyPress(TObject* Sender, char& Key);
    void btnSearchClick(TObject* Sender);
    void wbHallBeforeNavigate2(TObject* Sender, const std::string& URL, bool& Cancel);
    void btnInRoomClick(TObject* Sender);
    void btnDebugClick(TObject* Sender);
    void CoolTrayIconHallDblClick(TObject* Sender);
    void CoolTrayIconHallMinimizeToTray(TObject* Sender);
    void NOpenClick(TObject* Sender);
    void NExitClick(TObject* Sender);

    // Hall state (the login reply fills the first three).
    int32_t UserID = 0;
    uint16_t Role = 0;
    uint16_t Level = 0;
    bool LoggedIn = false;
    bool HiddenEntry = false;
    bool RememberHidden = false;
    std::string RoomPassword;
    std::string DebugRoomIP;

    // Components, in layout order.
    TbsSkinForm* SKF = nullptr;
    TbsSkinPanel* pnlTop = nullptr;
    TImage* imgHead = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* lbName = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* lbLevel = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* lbGoldScore = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* lbGiftScore = nullptr;
    TbsSkinButton* btnVIP = nullptr;
    TbsSkinButton* btnHomePage = nullptr;
    TbsSkinButton* btnHT = nullptr;
    TbsSkinButton* btnExchange = nullptr;
    TbsSkinButton* btnAddGoldScore = nullptr;
    TbsSkinButton* btnHelp = nullptr;
    TbsSkinEdit* edtSearch = nullptr;
    TbsSkinButton* btnSearch = nullptr;
    TEdit* edtRoomID = nullptr;
    TButton* btnInRoom = nullptr;
    TButton* btnDebug = nullptr;
    TbsSkinPanel* pnlLeft = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* lbCount = nullptr;
    TbsSkinOfficeListBox* lstNavigate = nullptr;
    TbsSkinPanel* pnlclient = nullptr;
    THtmlView* wbHall = nullptr;
    THallTrayIcon* CoolTrayIconHall = nullptr;
    TbsSkinPopupMenu* bsSkinPopupMenu1 = nullptr;
    TMenuItem* NOpen = nullptr;
    TMenuItem* NExit = nullptr;

protected:
    void CreateParams(TCreateParams& params) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // Hands the exchange's calls on to the login window once it is set.
    class TLoginWindowLink final : public ILoginWindow {
    public:
        ILoginWindow* Target = nullptr;
        std::string AccountText() override;
        std::string PasswordText() override;
        void ShowLoginError(const std::string& AText) override;
        bool LoginFinished(int AResult) override;
        bool AskYesNo(const std::string& AText, const std::string& ACaption) override;
        void HideLoginWindow() override;
        bool OpenUpdate() override;
    };

    void FormCreate();
    void SetSearchHint();
    void HandToRoom(IRoomWindow& ARoom, int32_t ARoomID, const std::vector<uint32_t>& AServers);
    bool AskHiddenEntry();
    void RestoreMainWindow();
    void ShowFace(int AFaceIndex);
    // A visitor's account seen holding gold or points is listed at the login
    // window from then on (written once a sign-in).
    void NoteHoldings(int32_t AGold, int32_t APoints);

    std::string appFolder_;
    bool holdingsNoted_ = false;
    TLoginWindowLink loginLink_;
    TComponent* loginComponent_ = nullptr;
    std::unique_ptr<TLoginExchange> exchange_;
    std::unique_ptr<TNavigateManager> navigate_;
    TGiftLoaderThread* giftLoader_ = nullptr;
    bool shownOnce_ = false;
    // False once the hall is gone: a host look-up answered later is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The main window, made second at start.
extern TfrmHall* frmHall;

// Builds the hall's components (HallLayout.cpp).
void BuildHallLayout(TfrmHall& AForm);
