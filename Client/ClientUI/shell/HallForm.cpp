/*
 * Runs the main window from login to close: it copies the login reply into its own fields, shows
 * the service's web pages and turns the room links in them into room windows. A link goes through
 * wbHallBeforeNavigate2, which settles the limit, hidden entry and password, then OpenRoom, which
 * makes the window, then HandToRoom, which wires its callbacks and enters it. Account and money
 * changes come back through those callbacks and update the labels, the exchange and, for the
 * account, the user's other rooms. The exchange supplies the web address, password hash and server
 * list, so it is created before the layout and started before the navigation list is built.
 */
#include "Client/ClientUI/shell/HallForm.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/shell/DirectRoomEntry.h"
#include "Client/ClientUI/shell/ExitMsgForm.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/shell/HideLogonForm.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/shell/LoginHintForm.h"
#include "Client/ClientUI/shell/NavigateManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Button.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Edit.h"
#include "skin/boxes/bsSkinEdit.h"
#include "platform/components/Image.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "platform/components/Screen.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"
#include "platform/html/HtmlView.h"
#include "skin/controls/bsSkinExCtrls.h"
#include "platform/win/Files.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/windows/bsSkinForm.h"

#include <cstdio>

// Set at the start of the constructor and cleared by the destructor, but only while it still
// points to the hall being destroyed.
TfrmHall* frmHall = nullptr;

namespace {

constexpr const char* kLimitMember = "不能进入更多的房间了！\n\r如需进入更多房间，请购买会员.";
constexpr const char* kLimitLevel = "不能进入更多的房间了！请提升您的用户等级.";
constexpr const char* kRoomNotCreated = "重要组件丢失，创建房间失败，请重新安装软件！";
constexpr const char* kRoomServerUnknown = "找不到房间服务器的地址！";
constexpr const char* kRoomNumberInvalid = "请输入正确的房间号！";
// Each room server gets this long before the room tries the next.
constexpr uint32_t kReconnectPerServerMs = 8000;

// File and folder names are appended to the result directly, so gAppPath has to end with a path
// separator.
std::string ProgramFolder()
{
    return gAppPath.empty() ? win::ExeFolder() : gAppPath;
}

} // namespace

// The base class finishes its own work first; the hook then lets the hall put its skinned frame
// into the minimized state.
void THallTrayIcon::DoMinimizeToTray()
{
    TbsTrayIcon::DoMinimizeToTray();
    if (OnMinimizeToTray)
        OnMinimizeToTray(this);
}

// The scheme is compared exactly, so "Room:" is not a room link. "room:1001,0,0,1" gives the four
// fields "1001", "0", "0" and "1". Callers must keep "no value" (an ordinary address, which the
// browser may load) apart from a list that is too short (a room link that opens nothing).
std::optional<std::vector<std::string>> RoomLinkFields(std::string_view AURL)
{
    const size_t colon = AURL.find(':');
    if (colon == std::string_view::npos || AURL.substr(0, colon) != "room")
        return std::nullopt;
    TStringList fields;
    fields.SetCommaText(AURL.substr(colon + 1));
    std::vector<std::string> out;
    for (int i = 0; i < fields.Count(); ++i)
        out.push_back(fields.Strings(i));
    return out;
}

int RoomLimit(int ARole, int ALevel)
{
    // The role is looked at before the level and only by its low byte, so a listed role has no
    // limit whatever its level is.
    switch (ARole & 0xFF) {
    case 60: case 70: case 100: case 200: case 235: case 255:
        return -1;
    default:
        break;
    }
    switch (ALevel) {
    case 1010: case 1020: case 2010: case 2011: case 2012:
        return 2;
    case 1030: case 1040:
        return 3;
    case 2025:
        return -1;
    default:
        break;
    }
    // The ranges come after the single values: 2013 to 2023 allow three rooms and 1050 to 1060 any
    // number. A level named nowhere, such as 2024, falls through to one room.
    if (ALevel >= 2013 && ALevel <= 2023)
        return 3;
    if (ALevel >= 1050 && ALevel <= 1060)
        return -1;
    return 1;
}

bool IsPrivilegedUser(int ARole, int ALevel)
{
    // The whole role value is compared here, not just its low byte. Role 10 needs a level of at
    // least 1050 as well; the other three roles count at any level.
    return ARole == 70 || ARole == 235 || ARole == 255 || (ARole == 10 && ALevel >= 1050);
}

std::string RoomSearchURL(const std::string& AWebURL, std::string_view AText, int32_t AUserID,
                          const std::string& APasswordMD5)
{
    // The page name is joined on directly, so AWebURL must end with a slash. Only the search text
    // is encoded; the hash is added as it stands.
    return AWebURL + "roomListNew.jsp?roomFind=" + PercentEncode(AText) + "&UserID=" + std::to_string(AUserID) +
           "&UserPass=" + APasswordMD5;
}

// ---- the login window link ----

std::string TfrmHall::TLoginWindowLink::AccountText() { return Target ? Target->AccountText() : std::string(); }
std::string TfrmHall::TLoginWindowLink::PasswordText() { return Target ? Target->PasswordText() : std::string(); }
void TfrmHall::TLoginWindowLink::ShowLoginError(const std::string& AText)
{
    // With no login window set, the message still reaches the log instead of being lost.
    if (Target)
        Target->ShowLoginError(AText);
    else
        WriteLog("Login: " + AText);
}
// Without a login window there is nobody to log in: refuse.
bool TfrmHall::TLoginWindowLink::LoginFinished(int AResult) { return Target && Target->LoginFinished(AResult); }
bool TfrmHall::TLoginWindowLink::AskYesNo(const std::string& AText, const std::string& ACaption)
{
    // Without a window nobody can be asked, so the answer is no.
    return Target && Target->AskYesNo(AText, ACaption);
}
void TfrmHall::TLoginWindowLink::HideLoginWindow()
{
    if (Target)
        Target->HideLoginWindow();
}
// Unlike the other questions, this one answers true when no login window is set.
bool TfrmHall::TLoginWindowLink::OpenUpdate() { return !Target || Target->OpenUpdate(); }

// ---- creation and destruction ----

TfrmHall::TfrmHall(TComponent* AOwner) : TfrmHall(AOwner, ProgramFolder(), {}) {}

TfrmHall::TfrmHall(TComponent* AOwner, std::string AAppFolder, std::string ASocketLibrary)
    : TForm(AOwner), appFolder_(std::move(AAppFolder))
{
    frmHall = this;
    // The exchange keeps working through loginLink_, which is declared before exchange_ in the
    // class and so is destroyed after it. Keep that member order.
    exchange_ = std::make_unique<TLoginExchange>(loginLink_, *this, appFolder_, std::move(ASocketLibrary));
    {
        TLayoutScope scope(this);
        BuildHallLayout(*this);
    }
    // Has to follow the layout: FormCreate uses the room number box, the navigation list and the
    // count label that BuildHallLayout makes.
    FormCreate();
}

TfrmHall::~TfrmHall()
{
    *alive_ = false;
    // The search box's hover can end while its window goes, after this.
    if (edtSearch)
        edtSearch->OnMouseEnter = edtSearch->OnMouseLeave = nullptr;
    // The loader is short; waiting for it keeps the catalogue from being
    // freed under it.
    delete giftLoader_;
    giftLoader_ = nullptr;
    // The navigation manager goes while the exchange still exists, because its count callback
    // calls RefreshRoomTable, which asks the exchange for the password hash.
    navigate_.reset();
    // Passes through exchange_, so it cannot move below the destruction of that object.
    ReleaseLoginMutex();
    exchange_->Shutdown();
    if (frmHall == this)
        frmHall = nullptr;
}

void TfrmHall::FormCreate()
{
    LoggedIn = false;
    HiddenEntry = false;
    RememberHidden = false;
    // Reads the server list (with the "install damaged" box) and sets up the
    // socket.
    exchange_->Start();
    // The direct entry controls are shown only when the entry file could be read.
    if (ReadDirectRoomEntry()) {
        edtRoomID->SetVisible(true);
        btnInRoom->SetVisible(true);
        btnDebug->SetVisible(true);
    }
    // The list address is put together once, here, so the exchange must already know its web
    // address. Nothing is loaded yet: FormShow starts the manager.
    navigate_ = std::make_unique<TNavigateManager>(lstNavigate, lbCount, exchange_->WebURL() + "getLeftList.jsp");
    navigate_->OnCountsChanged = [this] { RefreshRoomTable(); };
    // Without a gift catalogue no loader is made and giftLoader_ stays null, which the
    // destructor's delete accepts.
    if (gGiftInfoManager)
        giftLoader_ = TThread::Create<TGiftLoaderThread>(*gGiftInfoManager, appFolder_ + "GiftItem\\");
    // The one emoticon picker of the program, kept to the end.
    if (const auto& make = RoomProgramWindows().MakeEmotionPicker)
        make(appFolder_ + "emotions\\");
    SetBounds(0, 0, GetWidth(), GetHeight());
}

void TfrmHall::CreateParams(TCreateParams& params)
{
    // The base class fills in the parameters first; the lines below change its result and would be
    // overwritten if they came before it.
    TForm::CreateParams(params);
    // Its own task-bar button: a top-level window of the desktop.
    params.WndParent = 0;
    params.Style |= win::WS_SYSMENU | win::WS_MINIMIZEBOX;
    params.ExStyle |= win::WS_EX_APPWINDOW;
}

void TfrmHall::SetLoginWindow(ILoginWindow* ALogin)
{
    // The former window is unsubscribed before the pointers change, so its later destruction no
    // longer concerns the hall. ALogin may be null, which detaches the login window.
    if (loginComponent_)
        loginComponent_->RemoveFreeNotification(this);
    loginLink_.Target = ALogin;
    // A login window freed before the hall must not be called afterwards.
    // Kept as a component now: it cannot be cast once its destruction began.
    loginComponent_ = dynamic_cast<TComponent*>(ALogin);
    // A login window that is not a TComponent gives no notice of its destruction; its owner must
    // then call SetLoginWindow(nullptr) before freeing it.
    if (loginComponent_)
        loginComponent_->FreeNotification(this);
}

void TfrmHall::Notification(TComponent* AComponent, TOperation AOperation)
{
    TForm::Notification(AComponent, AOperation);
    // Only addresses are compared, since the component is already being destroyed. Both pointers
    // are cleared together, and from then on the link gives its answers for a missing window.
    if (AOperation == TOperation::opRemove && AComponent && AComponent == loginComponent_) {
        loginComponent_ = nullptr;
        loginLink_.Target = nullptr;
    }
}

bool TfrmHall::ReadDirectRoomEntry()
{
    // A missing or unreadable file is the normal case and just reports false, leaving DebugRoomIP
    // and the room number box untouched.
    const auto bytes = win::ReadFileBytes(appFolder_ + kDirectEntryFile);
    if (!bytes)
        return false;
    TDirectRoomEntry entry = ParseDirectRoomEntry(*bytes);
    DebugRoomIP = std::move(entry.Host);
    edtRoomID->SetText(entry.RoomID);
    return true;
}

// ---- IHallWindow ----

void TfrmHall::ShowError(const std::string& AText, const std::string& ACaption)
{
    MessageBox(AText, ACaption, MB_ICONERROR);
}

void TfrmHall::NavigateHall(const std::string& AURL) { wbHall->Navigate(AURL); }

void TfrmHall::ShowLoggedIn(const THallLoginView& AView)
{
    // From here on FormCloseQuery asks before closing; until then the hall closes without a
    // question.
    LoggedIn = true;
    UserID = exchange_->UserID();
    Role = exchange_->Role();
    Level = exchange_->Level();
    gNetLine = exchange_->NetLine();
    gConfigFile = exchange_->ConfigFile();
    SetCaption(AView.Caption);
    // Resting on the tray icon says whose hall it brings back.
    CoolTrayIconHall->SetHint(AView.Caption);
    ShowFace(AView.FaceIndex);
    lbName->SetCaption(AView.NameText);
    lbLevel->SetCaption(AView.LevelText);
    lbGoldScore->SetCaption(AView.GoldText);
    lbGiftScore->SetCaption(AView.PointsText);
    // Text that is not a number counts as 0 and so does not mark the account as holding anything.
    NoteHoldings(StrToIntDef(AView.GoldText, 0), StrToIntDef(AView.PointsText, 0));
}

void TfrmHall::NoteHoldings(int32_t AGold, int32_t APoints)
{
    // A visitor given gold or points must be able to sign in again for them.
    if ((AGold > 0 || APoints > 0) && !holdingsNoted_) {
        // Only the first report with something in it is written. A report of 0 and 0 leaves the
        // flag unset, so gold that arrives later is still noted.
        holdingsNoted_ = true;
        RememberVisitorHolds(gLoginAccount);
    }
}

// The avatar of the shared face list; no face leaves the picture empty.
void TfrmHall::ShowFace(int AFaceIndex)
{
    // Valid indexes run from 0 to Count() - 1; a negative index, one past the end or a face list
    // not loaded clears the picture instead.
    if (AFaceIndex >= 0 && gResModule && gResModule->FaceList && AFaceIndex < gResModule->FaceList->Count()) {
        auto head = std::make_unique<TBitmap>();
        head->SetSize(imgHead->GetWidth(), imgHead->GetHeight());
        head->Canvas()->Brush()->SetColor(clWhite);
        head->Canvas()->FillRect(win::RECT{0, 0, imgHead->GetWidth(), imgHead->GetHeight()});
        // The face sits in the middle of the white square, as the picture box shows it.
        TImageList& faces = *gResModule->FaceList;
        // A face 40 wide in a picture 60 wide starts at (60 - 40) / 2 = 10. A face larger than the
        // picture gets a negative start and is cut on both sides.
        faces.Draw(head->Canvas(), (imgHead->GetWidth() - faces.GetWidth()) / 2,
                   (imgHead->GetHeight() - faces.GetHeight()) / 2, AFaceIndex);
        imgHead->Picture()->SetGraphic(std::move(head));
    } else {
        imgHead->Picture()->Clear();
    }
}

bool IsRoomTablePage(std::string_view AURL)
{
    // The query and fragment are cut off first, so a slash inside them cannot be taken for the
    // last one of the path. Without any slash, rfind gives npos and npos + 1 wraps to 0, which
    // keeps the whole text as the name.
    const std::string_view path = AURL.substr(0, AURL.find_first_of("?#"));
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name == "right.jsp" || name == "roomListNew.jsp";
}

// A room table loaded again signs in with the password there is now: it may
// have been changed in a room since the page was loaded.
std::string WithUserPass(const std::string& AURL, const std::string& APasswordMD5)
{
    // The key counts only at the start of the text or right after "?" or "&", so a longer name
    // that merely ends in "UserPass" is left alone. Only the first match is examined.
    const size_t key = AURL.find("UserPass=");
    if (key == std::string::npos || (key > 0 && AURL[key - 1] != '?' && AURL[key - 1] != '&'))
        return AURL;
    // 9 is the length of "UserPass=". In "x?UserPass=ab&p=2" the key is at 2, the value starts at
    // 11 and ends at 13, so "ab" is replaced and "&p=2" is kept. An empty value works too: the
    // hash is simply inserted.
    const size_t from = key + 9;
    const size_t end = AURL.find_first_of("&#", from);
    return AURL.substr(0, from) + APasswordMD5 + (end == std::string::npos ? std::string() : AURL.substr(end));
}

void TfrmHall::RefreshRoomTable()
{
    // The service's room tables show the counts the navigation list has just
    // changed: such a page is loaded again, anything else stays as it is.
    const std::string url = wbHall->LocationURL();
    // The address is taken from the browser rather than remembered, so its other parameters, such
    // as a search text, survive the reload.
    if (IsRoomTablePage(url))
        wbHall->Navigate(WithUserPass(url, exchange_->PasswordMD5()));
}

void TfrmHall::ShowMoney(int32_t AGold, int32_t APoints)
{
    lbGoldScore->SetCaption(std::to_string(AGold));
    lbGiftScore->SetCaption(std::to_string(APoints));
    NoteHoldings(AGold, APoints);
}

void TfrmHall::MoneyOfRoom(IRoomWindow*, int32_t AGold, int32_t APoints)
{
    // The other rooms hear it from the service, as this one did.
    ShowMoney(AGold, APoints);
}

void TfrmHall::AccountOfRoom(IRoomWindow* AFrom, const TOwnAccount& AAccount)
{
    // Comes first because RefreshRoomTable below puts the exchange's password hash into the page
    // address; the old hash would no longer sign in after a password change.
    exchange_->TakeAccount(AAccount.NickName, AAccount.PasswordMD5);
    RememberChangedPassword(gLoginAccount, gConfigFile, AAccount.Password);
    SetCaption(HallCaption(AAccount.NickName));
    Application->Title = GetCaption();
    CoolTrayIconHall->SetHint(GetCaption());
    lbName->SetCaption(HallNameText(AAccount.NickName, UserID));
    ShowFace(AAccount.FaceIndex);
    // The hall page greets by the name the service has now.
    RefreshRoomTable();
    // The room that reported the change is left out, and so is any room entered under a different
    // user number.
    for (IRoomWindow* room : OpenRooms())
        if (room != AFrom && room->UserID() == UserID)
            room->TakeAccount(AAccount);
}

void TfrmHall::CloseHall() { Close(); }

// ---- ILoginHall ----

void TfrmHall::ConnectLoginServer(uint16_t ALogin) { exchange_->ConnectLoginServer(ALogin); }
bool TfrmHall::CheckSingleLogin(std::string_view AAccount) { return exchange_->CheckSingleLogin(AAccount); }
void TfrmHall::ReleaseLoginMutex() { exchange_->ReleaseLoginMutex(); }
std::string TfrmHall::WebURL() { return exchange_->WebURL(); }

// ---- showing, activation, closing ----

void TfrmHall::FormShow(TObject*)
{
    Application->Title = GetCaption();
    // Later shows, such as a return from the tray, only set the title and the search hint again.
    if (!shownOnce_) {
        shownOnce_ = true;
        navigate_->Start();
        if (!frmLoginHint)
            new TfrmLoginHint(this);
    }
    // Runs on every show, so text left in the search box is replaced by the hint.
    SetSearchHint();
}

void TfrmHall::FormActivate(TObject*) { SKF->SetWindowState(TWindowState::wsMaximized); }

void TfrmHall::FormCloseQuery(TObject*, bool& CanClose)
{
    if (!LoggedIn)
        return;
    // The new form is not assigned here: the code relies on its constructor to set frmExitMsg,
    // which is used right below. The hall owns it, and later closes use the same form again.
    if (!frmExitMsg)
        new TfrmExitMsg(this);
    // Anything but OK, including closing the question itself, keeps the hall open.
    CanClose = frmExitMsg->ShowModal() == mrOk;
}

void TfrmHall::FormClose(TObject*, TCloseAction&) { CloseAllRooms(); }

void TfrmHall::SKFMinimize(TObject*) {}

void TfrmHall::CloseAllRooms()
{
    // Collected first: a room may leave the screen's list while it closes.
    for (IRoomWindow* room : OpenRooms())
        room->RoomForm()->Close();
}

std::vector<IRoomWindow*> TfrmHall::OpenRooms() const
{
    // There is no separate list to maintain: the rooms are picked out of the screen's forms each
    // time. The result is a snapshot of pointers the caller does not own, so use it at once and do
    // not store it.
    std::vector<IRoomWindow*> rooms;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* room = dynamic_cast<IRoomWindow*>(Screen->Forms(i)))
            rooms.push_back(room);
    return rooms;
}

IRoomWindow* TfrmHall::FindRoom(int32_t ARoomID) const
{
    for (IRoomWindow* room : OpenRooms())
        if (room->RoomID() == ARoomID)
            return room;
    return nullptr;
}

void TfrmHall::RestoreMainWindow()
{
    TCustomForm* main = Application->MainForm;
    // The window is brought back from the tray before its state is changed and it is moved to the
    // foreground.
    CoolTrayIconHall->ShowMainForm();
    if (main && main->GetWindowState() == TWindowState::wsMinimized)
        main->SetWindowState(TWindowState::wsNormal);
    if (main && main->HandleAllocated())
        win::SetForegroundWindow(main->Handle());
}

void TfrmHall::CoolTrayIconHallDblClick(TObject*) { RestoreMainWindow(); }
void TfrmHall::CoolTrayIconHallMinimizeToTray(TObject*) { SKF->SetWindowState(TWindowState::wsMinimized); }
void TfrmHall::NOpenClick(TObject*) { RestoreMainWindow(); }
// Goes through Close, so the exit question is asked here just as it is for the window's own close
// button.
void TfrmHall::NExitClick(TObject*) { Close(); }

// ---- tool buttons, navigation list and search ----

void TfrmHall::btnHomePageClick(TObject*) { OpenWebPage(exchange_->WebURL()); }
void TfrmHall::btnHTClick(TObject*) { OpenWebPage(exchange_->WebURL() + "console/system/jsp/login.jsp"); }
void TfrmHall::btnExchangeClick(TObject*) { OpenWebPage(exchange_->WebURL() + "console/system/jsp/Babylogin.jsp"); }
void TfrmHall::btnHelpClick(TObject*) { OpenWebPage(exchange_->WebURL() + "help.jsp"); }

void TfrmHall::lstNavigateClick(TObject*)
{
    // An empty address means the chosen entry has no page to load; the browser then keeps what it
    // shows.
    const std::string url = navigate_->ItemURL(lstNavigate->GetItemIndex(), UserID, exchange_->PasswordMD5());
    if (!url.empty())
        wbHall->Navigate(url);
}

namespace {
const TColor kSearchHintInk = static_cast<TColor>(0x999999);
}

void TfrmHall::SetSearchHint()
{
    edtSearch->SetText(kSearchHint);
    edtSearch->Font()->SetColor(kSearchHintInk);
    edtSearch->DefaultFont()->SetColor(kSearchHintInk);
    // Tag 0 means the box shows the hint, 1 that it belongs to the user. btnSearchClick and
    // edtSearchMouseOver go by this and not by the text.
    edtSearch->Tag = 0;
}

void TfrmHall::edtSearchEnter(TObject*)
{
    // Only the hint is removed; a search text typed earlier stays for editing when the box is
    // entered again.
    if (edtSearch->GetText() == kSearchHint)
        edtSearch->SetText("");
    edtSearch->Font()->SetColor(clBlack);
    edtSearch->Tag = 1;
}

void TfrmHall::edtSearchExit(TObject*)
{
    // With text in the box Tag stays 1, so clicking the search button, which takes the focus away,
    // still searches. An emptied box goes back to the hint and the button then does nothing.
    if (edtSearch->GetText().empty())
        SetSearchHint();
}

// The skinned box inks its text in the skin's colours as the mouse comes
// and goes; the hint stays grey.
void TfrmHall::edtSearchMouseOver(TObject*)
{
    if (edtSearch->Tag == 0)
        edtSearch->Font()->SetColor(kSearchHintInk);
}

void TfrmHall::edtSearchKeyPress(TObject* Sender, char& Key)
{
    if (Key != '\r')
        return;
    // The key is swallowed so that the edit box does not handle Enter as well.
    Key = 0;
    btnSearchClick(Sender);
}

void TfrmHall::btnSearchClick(TObject*)
{
    if (edtSearch->Tag != 1)
        return;
    wbHall->Navigate(RoomSearchURL(exchange_->WebURL(), edtSearch->GetText(), UserID, exchange_->PasswordMD5()));
}

// ---- room entry ----

bool TfrmHall::CanOpenRoom()
{
    const int limit = RoomLimit(Role, Level);
    // The count is taken before the new room exists, hence "less than": with a limit of 2, one
    // open room allows another and two do not.
    return limit < 0 || static_cast<int>(OpenRooms().size()) < limit;
}

bool TfrmHall::AskHiddenEntry()
{
    // Only a yes can be remembered. Once it is, hidden entry applies without asking for as long as
    // this hall lives.
    if (RememberHidden)
        return true;
    if (!frmHideLogon)
        new TfrmHideLogon(this);
    // Cancel does not stop the entry: the caller takes false as "enter visibly". The check box is
    // read only after OK.
    if (frmHideLogon->ShowModal() != mrOk)
        return false;
    if (frmHideLogon->CheckBox1->GetChecked())
        RememberHidden = true;
    return true;
}

void TfrmHall::wbHallBeforeNavigate2(TObject*, const std::string& URL, bool& Cancel)
{
    // Runs for ordinary pages as well, so a password typed for one room is not carried along to
    // the next link.
    RoomPassword.clear();
    const auto fields = RoomLinkFields(URL);
    if (!fields)
        return;
    // The browser cannot load a room link, so the navigation is stopped even when the link turns
    // out to be unusable.
    Cancel = true;
    // A missing or non-numeric room number becomes 0 and is rejected below.
    const int32_t roomID = fields->empty() ? 0 : StrToIntDef((*fields)[0], 0);
    if (roomID <= 0)
        return;
    // Field 3 is read below: a shorter link enters nothing and asks nothing.
    if (fields->size() < 4) {
        WriteLog("Room link without its password field ignored: " + URL);
        return;
    }
    // Checked before the limit, so a user who already has all his rooms open can still return to
    // one of them through its link.
    if (IRoomWindow* open = FindRoom(roomID)) {
        TCustomForm* form = open->RoomForm();
        if (form->GetWindowState() == TWindowState::wsMinimized)
            form->SetWindowState(TWindowState::wsNormal);
        form->Show();
        form->BringToFront();
        if (form->HandleAllocated())
            win::SetForegroundWindow(form->Handle());
        return;
    }
    if (!CanOpenRoom()) {
        // A member whose level already raised his limit has bought what the
        // first text offers.
        const bool bought = RoomLimit(Role, Level) > 1;
        // Role 1 with a limit of 1 sees the offer of membership; role 1 with a limit of 2 or 3,
        // like the other roles, is told to raise the level.
        MessageBox(Role == 1 && !bought ? kLimitMember : kLimitLevel, "提示", MB_ICONINFORMATION);
        return;
    }
    const bool privileged = IsPrivilegedUser(Role, Level);
    HiddenEntry = false;
    // A fifth field decides alone, and only "1" means hidden: "room:1001,0,0,0,1" enters hidden
    // without a question. Without that field privileged users are asked and everyone else enters
    // visibly.
    if (fields->size() >= 5)
        HiddenEntry = (*fields)[4] == "1";
    else if (privileged)
        HiddenEntry = AskHiddenEntry();
    std::string password;
    // "1" in the fourth field asks for a password, which privileged users skip. An empty answer,
    // whether typed or from Cancel, gives up the entry before any window is made.
    if ((*fields)[3] == "1" && !privileged) {
        password = InputBox("请输入房间密码", "密码", "", TInputEcho::Masked);
        if (password.empty())
            return;
    }
    // OpenRoom takes no password argument; HandToRoom reads it from this member, as it does
    // HiddenEntry, so both must be set before the call.
    RoomPassword = password;
    OpenRoom(roomID);
}

void TfrmHall::HandToRoom(IRoomWindow& ARoom, int32_t ARoomID, const std::vector<uint32_t>& AServers)
{
    // Callbacks, servers and interval are all in place before EnterRoom, so nothing the room
    // reports while entering is missed. The callbacks hold a bare pointer to the hall, which must
    // therefore outlive their use.
    ARoom.SetOnMyGift([this](TGiftStatistic* AStatistic) { ShowMyGift(AStatistic); });
    ARoom.SetOnMoneyChanged([this, room = &ARoom](int32_t AGold, int32_t APoints) { MoneyOfRoom(room, AGold, APoints); });
    ARoom.SetOnAccountChanged([this, room = &ARoom](const TOwnAccount& AAccount) { AccountOfRoom(room, AAccount); });
    for (const uint32_t ip : AServers)
        ARoom.AddRoomServer(ip);
    // The interval covers one try of every server: three servers give 3 * 8000 = 24000 ms.
    ARoom.SetReconnectInterval(static_cast<uint32_t>(AServers.size()) * kReconnectPerServerMs);
    // The port wraps for rooms above 35535, as the room server computes it.
    ARoom.EnterRoom(ARoomID, UserID, RoomPassword, exchange_->PasswordMD5(), RoomPortOf(ARoomID), HiddenEntry);
}

void TfrmHall::OpenRoom(int32_t ARoomID)
{
    // Repeated here because OpenRoom is public and may be called without the checks of the link
    // handler.
    if (FindRoom(ARoomID) || !CanOpenRoom())
        return;
    if (!frmLoginHint)
        new TfrmLoginHint(this);
    // Keeps a second link from being clicked while the room is being made. The hall is enabled
    // again when the progress window hides, which is why the failure path below must hide it.
    SetEnabled(false);
    frmLoginHint->Show();
    // Lets the progress window paint before making the room keeps this thread busy.
    Application->ProcessMessages();
    IRoomWindow* room = CreateRoomWindow(this);
    if (!room) {
        MessageBox(kRoomNotCreated, "错误", MB_ICONERROR);
        frmLoginHint->Hide();
        return;
    }
    // Watching starts before the room is entered, so a room window that goes away during entry is
    // noticed.
    frmLoginHint->WatchRoom(room->RoomForm());
    std::vector<uint32_t> servers;
    for (const sdk::TRoomServerRec& rec : exchange_->RoomServers())
        servers.push_back(rec.IP);
    HandToRoom(*room, ARoomID, servers);
}

void TfrmHall::btnInRoomClick(TObject*)
{
    // A host name may take long to look up: the room opens once the worker
    // has the address (a dotted address is read at once).
    ResolveDirectRoomEntry(
        edtRoomID->GetText(), DebugRoomIP, ResolveHostsAsync,
        [this, alive = alive_](std::optional<TDirectRoomTarget> ATarget, TDirectEntryFault AFault) {
            // Must stay the first statement: the answer can arrive after the hall is destroyed,
            // and until this check passes no member may be touched. The lambda holds its own share
            // of the flag, so the flag itself is still there to read.
            if (!*alive)
                return;
            // An invalid number is told apart first, since it also comes without a usable target
            // and would otherwise be reported as an unknown server.
            if (AFault == TDirectEntryFault::RoomNumber) {
                MessageBox(kRoomNumberInvalid, "错误", MB_ICONERROR);
                return;
            }
            if (!ATarget) {
                WriteLog("Direct room entry: the room server \"" + DebugRoomIP + "\" has no address");
                MessageBox(kRoomServerUnknown, "错误", MB_ICONERROR);
                return;
            }
            IRoomWindow* room = CreateRoomWindow(this);
            if (!room) {
                MessageBox(kRoomNotCreated, "错误", MB_ICONERROR);
                return;
            }
            // The one address is the whole server list here, so the reconnect interval is 8000 ms.
            HandToRoom(*room, ATarget->RoomID, {ATarget->IP});
        });
}

void TfrmHall::btnDebugClick(TObject*) { WriteLog("The debug window is not part of this build"); }

void TfrmHall::ShowMyGift(TGiftStatistic* AStatistic)
{
    // The gift window is reached through a replaceable function; when none is installed the call
    // does nothing.
    if (const auto& show = RoomProgramWindows().ShowMyGift)
        show(this, AStatistic);
}
