// Rooms against the demo service, in this process: the main block runs on
// the headless display, a user signs in, opens rooms from the hall's room
// list, watches members come and go, closes one room while the other goes on,
// and lives through the service stopping and starting again. The real engine
// library carries every call; replies arrive in real time.

#include "Client/ClientUI/shell/ExitMsgForm.h"
#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/shell/LoginHintForm.h"
#include "Client/ClientUI/shell/MainBlock.h"
#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/ExchangeMoneyForm.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/GiveChequeForm.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"
#include "Client/ClientUI/room/GiftStatistic.h"
#include "Client/ClientUI/room/SealForm.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/win/Clock.h"
#include "platform/win/Png.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinListView.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RoomPlainParts.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "Client/ClientUI/room/UserListPanel.h"
#include "support/TestClient.h"
#include "platform/components/MenuItem.h"
#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/room/FontFrame.h"
#include "Client/ClientUI/room/LabaForm.h"
#include "Client/ClientUI/room/MyInfoSetForm.h"
#include "Client/ClientUI/room/RoomInfoForm.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinMemo.h"
#include "support/ProgramFolder.h"
#include "platform/components/Button.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "support/FormTestKit.h"
#include "support/MainBlockScript.h"
#include "platform/components/ListBox.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "server/DemoServer.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinLinkLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Plays the client's windows through scripts. Each step names a state, a condition to wait for and
// an action to take once it holds. The fixture prepares a program folder, starts a service on
// ports the program is pointed at and answers message boxes itself, keeping their text for the
// tests to check. The steps reach the windows through the form globals and the Screen list, and
// pass values on in locals captured by reference. Each script ends by closing the hall and
// confirming the exit question, which lets Play return and the final checks run.
extern "C" void EngineHostSetRoomPort(uint16_t APort);

namespace {

using namespace std::chrono_literals;


// The inner text of the page body, without markup, so the tests can search for words whatever font
// tags surround them in the chat.
std::string BodyText(THtmlView* v) { return v->Document().InnerText(v->Document().Body()); }

// Walks the screen's forms and returns the first room window with this number, or nullptr, which
// the scripts read as "closed". When a test puts two windows on one room, it calls this before it
// creates the second, so the match is the window opened from the hall.
TfrmRoom* OpenRoom(int32_t id)
{
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* r = dynamic_cast<TfrmRoom*>(Screen->Forms(i)); r && r->RoomID() == id)
            return r;
    return nullptr;
}

// Accepts a null room and then answers false, so a condition can call it straight after OpenRoom,
// while the window may not exist yet.
bool Lists(TfrmRoom* r, int32_t user) { return r && r->Users().FindUser(user) != nullptr; }
// A window that is showing with its reconnect timer off counts as entered; a lost connection turns
// the timer on and makes this false again. It says nothing about the member list, so steps that
// need a member ask Lists as well. Null gives false.
bool Entered(TfrmRoom* r) { return r && r->Showing() && !r->tmrReConnect->GetEnabled(); }
// The reconnect notice is looked for in this view; chat lines and gift announcements are looked
// for in PublicText.
std::string PrivateText(TfrmRoom* r) { return BodyText(r->frameChatView->hcvPrivate->wb); }
std::string PublicText(TfrmRoom* r) { return BodyText(r->frameChatView->hcvPublic->wb); }

// gtest builds a new fixture for each test, so the folder, the service, the recorded boxes and the
// typed password start afresh each time.
class RoomEntryTest : public FormTest {
protected:
    // The order matters. The service must be running before its ports can go into the program's
    // settings file, and the catalogue folder must be set before the service starts.
    // QUENLO_BIN_DIR and QUENLO_SOURCE_DIR must both be set in the environment, since the getenv
    // results go straight into strings.
    void SetUp() override
    {
        FormTest::SetUp();
        win::SetClock(nullptr); // replies come over real sockets
        for (const char* f : {"libLinkHost.so", "Filter.txt"})
            dir.CopyShipped(f);
        // The very library this process has loaded, so the program's
        // application object reaches the engines it makes.
        std::filesystem::create_symlink(std::string(std::getenv("QUENLO_BIN_DIR")) + "/libEngineHost.so",
                                        dir.Path() + "libEngineHost.so");
        options.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
        // The service sells by the catalogues the program shows.
        const std::string bin = std::string(std::getenv("QUENLO_BIN_DIR")) + "/";
        options.CatalogueFolder = bin;
        for (const char* f : {"GiftItem", "Seal"})
            std::filesystem::copy(bin + f, dir.Path() + f, std::filesystem::copy_options::recursive);
        options.MinChatIntervalMs = 0;
        std::string err;
        // A fatal failure here ends SetUp; gtest then skips the test body but still runs TearDown.
        ASSERT_TRUE(service.Start(options, &err)) << err;
        // The ports the service really got are written back into the options. A test that stops
        // the service and calls Start(options) again therefore gets the same ports, and the
        // windows, which still hold the old address, can reconnect.
        options.LoginPort = service.LoginPort();
        options.HttpPort = service.HttpPort();
        options.RoomPorts = service.RoomPorts();
        // This setting belongs to the process and not to the fixture, so TearDown sets it back to
        // 0 for the next test.
        EngineHostSetRoomPort(options.RoomPorts.at(0));
        // Points the program's login and its web pages at this service. It can only be written
        // once Start has settled the port numbers.
        dir.Write("loginsl.dat", "[server]\r\nServerCount=1\r\nServerPort=" + std::to_string(service.LoginPort()) +
                                     "\r\nServer1=127.0.0.1\r\n[Other]\r\nPromotionID=0\r\nWebURL=http://127.0.0.1:" +
                                     std::to_string(service.HttpPort()) + "/\r\n");
        // Answers dialogs at once, so none of them holds up a script. A password prompt gets
        // typedPassword and is not recorded; any other box is confirmed with OK and kept as
        // "text|caption", the form in which the tests compare it.
        SetDialogHook([this](TDialogRequest& r) {
            if (r.Kind == "InputBox") {
                r.Value = typedPassword; // the room password the user types
                return mrOk;
            }
            boxes.push_back(r.Text + "|" + r.Caption);
            return mrOk;
        });
        RegisterRoomWindow();
    }
    void TearDown() override
    {
        // The window factory, the program windows and the port are shared by the whole process, so
        // they are cleared before another test sets up its own. The service stops while the folder
        // still exists, and the base class goes last, the reverse of SetUp.
        SetRoomWindowFactory(nullptr);
        SetRoomProgramWindows({});
        EngineHostSetRoomPort(0);
        service.Stop();
        FormTest::TearDown();
    }

    // Returns once the main block has ended. The steps may therefore capture a test's locals by
    // reference, and the checks written after Play see the final values.
    void Play(std::vector<testx::Step> steps) { testx::PlayMainBlock(std::move(steps), boxes, TProgramImports{&SetApplication}); }

    // The room's link as the hall's room list gives it, or "" while the page
    // holds none: the hall reloads its page whenever the room counts or the
    // account change, so a step that follows a link waits for it first.
    static std::string RoomLink(int32_t id)
    {
        const std::string page = frmHall->wbHall->Document().Serialize();
        // The comma closes the number in the search text, so looking for room 100 cannot hit the
        // link of room 1001.
        const size_t at = page.find("href=\"room:" + std::to_string(id) + ",");
        if (at == std::string::npos)
            return {};
        // Skips the six characters of href=" so that the result starts at "room:" and runs up to
        // the closing quote, ready for Navigate.
        const size_t from = at + 6;
        return page.substr(from, page.find('"', from) - from);
    }
    static bool HasRoomLink(int32_t id) { return !RoomLink(id).empty(); }
    static void FollowRoomLink(int32_t id)
    {
        // Reads the link from the page as it is now, not as it was when the condition was tested.
        // A failed assertion leaves this helper only; the step that called it goes on.
        const std::string link = RoomLink(id);
        ASSERT_FALSE(link.empty()) << "no link of room " << id;
        frmHall->wbHall->Navigate(link);
    }

    // Signs demo (or another account) in and follows room 1001's link, then
    // plays the rest.
    std::vector<testx::Step> SignInToRoom1001(std::vector<testx::Step> rest, std::string name = "demo",
                                              std::string password = "demo123")
    {
        // Puts the two sign-in steps ahead of the caller's own. The name and password are captured
        // by value because this function has returned by the time Play runs the step. The wait for
        // an enabled login button keeps the script from clicking before the window takes a login.
        std::vector<testx::Step> steps = {
            {"the login window", [] { return frmLogin && frmLogin->Showing() && frmLogin->btnLogin->GetEnabled(); },
             [this, name, password] {
                 frmLogin->cbbUserID->SetText(name);
                 frmLogin->edtPassword->SetText(password);
                 Click(frmLogin->btnLogin);
             }},
                {"the hall's room list",
             [] { return frmHall && frmHall->Showing() && HasRoomLink(1001); },
             [] { FollowRoomLink(1001); }},
        };
        steps.insert(steps.end(), rest.begin(), rest.end());
        return steps;
    }

    // Declared before the service, so it is destroyed after it: the folder outlives the service
    // that may keep files in it.
    ProgramFolder dir;
    // Kept after SetUp because the restart tests start the service again from it, with the ports
    // filled in.
    server::DemoServerOptions options;
    server::DemoServer service;
    // The message boxes raised so far, oldest first. Tests that expect no complaint check at the
    // end that it is still empty.
    std::vector<std::string> boxes;
    // Read at the moment a prompt appears, so a script must set it before it follows the link of a
    // locked room.
    std::string typedPassword;
};

TEST_F(RoomEntryTest, TwoRoomsLiveSideBySideOneClosesAndTheOtherReconnects)
{
    // Filled in by the conditions as the windows appear. Once room 1001 is closed, the script asks
    // OpenRoom about it and no longer touches this pointer; the remaining steps work with second.
    TfrmRoom* first = nullptr;
    TfrmRoom* second = nullptr;
    std::string firstEngine, secondEngine;
    Play(SignInToRoom1001({
        {"room 1001 entered with its members",
         [&] {
             first = OpenRoom(1001);
             return Entered(first) && Lists(first, 10001) && Lists(first, 20002) && HasRoomLink(1003);
         },
         [&] {
             // The progress window may be gone altogether or merely hidden; both pass.
             EXPECT_FALSE(frmLoginHint && frmLoginHint->Showing()) << "the progress window goes";
             EXPECT_EQ(first->GetText(), "1001房间(演示用户)");
             FollowRoomLink(1003);
         }},
        {"room 1003 entered beside it",
         [&] {
             second = OpenRoom(1003);
             return Entered(second) && Lists(second, 10001);
         },
         [&] {
             EXPECT_NE(first->Session().Me(), second->Session().Me()) << "each room has its own engine";
             EXPECT_TRUE(first->Showing());
             // A member leaves room 1001 and comes back: its window follows.
             for (int i = 0; i < 5; ++i)
                 service.StepBots();
         }},
        {"member 20002 gone from room 1001", [&] { return !Lists(first, 20002); },
         [&] {
             EXPECT_TRUE(Lists(first, 10001));
             // The sixth step of the bots. The five before it took member 20002 out of the room,
             // and this one brings the member back, so a change in either number would leave a
             // later step waiting for the wrong state.
             service.StepBots();
         }},
        {"member 20002 back in room 1001", [&] { return Lists(first, 20002); }, [&] { first->Close(); }},
        {"room 1001 closed", [] { return OpenRoom(1001) == nullptr; }, [] {}},
        // The demo user is a guest: its line may go out 10 s after entering.
        {"room 1003 lets the guest speak",
         [&] { return win::GetTickCount() - second->Session().EntryTick() >= TRoomSession::kGuestWaitMs; },
         [&] {
             // Typed into the chat frame and sent with its button.
             second->frameChatView->hceChat->SetText("still here");
             // Goes through the frame's own sending path, which is why the step before waits out
             // the guest's silence. The text is then looked for in the public view and not in the
             // edit, which proves it came through the room.
             second->frameChatView->SendInput();
         }},
        {"room 1003 still chats", [&] { return PublicText(second).find("still here") != std::string::npos; },
         [&] {
             // The service goes away and comes back on the same ports.
             service.Stop();
         }},
        {"room 1003 lost its connection", [&] { return second->tmrReConnect->GetEnabled(); },
         [&] {
             EXPECT_TRUE(second->Showing()) << "the window stays while it reconnects";
             // The list is emptied when the connection goes. Finding member 10001 in it later
             // therefore shows that a new list arrived after the reconnect, and not that the old
             // one was left standing.
             EXPECT_EQ(second->Users().Count(), 0);
             // Shortens the wait between attempts, so the window finds the restarted service soon.
             // It has to be set while the window is still in its reconnecting state.
             second->SetReconnectInterval(300);
             std::string err;
             ASSERT_TRUE(service.Start(options, &err)) << err;
         }},
        {"room 1003 back in", [&] { return Entered(second) && Lists(second, 10001); },
         [&] {
             // The notice written while the connection was down must still be there after the room
             // is entered again: reconnecting does not wipe the private view.
             EXPECT_NE(PrivateText(second).find("正在重连服务器...."), std::string::npos);
             // Handed to the session directly, unlike the first line, which was typed into the
             // chat frame. The text carries font markup, and the next condition finds the bare
             // words because PublicText drops the tags.
             second->Session().SendUnchecked(0, "", false, false, "<FONT STYLE=\"font:10pt\">back again</FONT>");
         }},
        {"room 1003 chats again", [&] { return PublicText(second).find("back again") != std::string::npos; },
         [] { frmHall->Close(); }},
        {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
         [this] { Click(frmExitMsg->btnOK); }},
    }));
    // Neither the lost connection nor the reconnect may raise a message box; both belong in the
    // room window.
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// After each refusal the script waits for three things before it tries the next room: the refused
// window gone from the screen list, the hall enabled again, and the next link on the page.
// Following a link earlier would act on a hall that is still busy with the refusal.
TEST_F(RoomEntryTest, ARefusedEntrySaysWhyAndClosesOnlyThatRoom)
{
    TfrmRoom* locked = nullptr;
    // The steps are written out in full because SignInToRoom1001 would enter room 1001 first,
    // while this user has to start with the locked room 1002.
    Play({
        {"the login window", [] { return frmLogin && frmLogin->Showing() && frmLogin->btnLogin->GetEnabled(); },
         [this] {
             frmLogin->cbbUserID->SetText("friend");
             frmLogin->edtPassword->SetText("friend123");
             Click(frmLogin->btnLogin);
         }},
        {"the hall's room list",
         [] { return frmHall && frmHall->Showing() && HasRoomLink(1002); },
         [this] {
             typedPassword = "wrong";
             FollowRoomLink(1002);
         }},
        {"the refusal of a wrong room password", [this] { return !boxes.empty(); },
         [this] {
             // Compares the whole list, so a second box for the same refusal would fail here as
             // well.
             EXPECT_EQ(boxes, std::vector<std::string>{"房间密码错误！|登录失败"});
             // Changed now for the third attempt, when room 1002 is tried again and the prompt
             // hands out whatever stands here.
             typedPassword = "1234";
         }},
        {"the refused room gone", [] { return OpenRoom(1002) == nullptr && frmHall->GetEnabled() && HasRoomLink(1003); },
         [] { FollowRoomLink(1003); }},
        {"the refusal of a members' room", [this] { return boxes.size() == 2; },
         [this] { EXPECT_EQ(boxes.back(), "本房间只允许会员进入！|登录失败"); }},
        {"room 1003 gone", [] { return OpenRoom(1003) == nullptr && frmHall->GetEnabled() && HasRoomLink(1002); },
         [] { FollowRoomLink(1002); }},
        {"room 1002 entered with the right password",
         [&] {
             locked = OpenRoom(1002);
             return Entered(locked) && Lists(locked, 10002);
         },
         [] { frmHall->Close(); }},
        {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
         [this] { Click(frmExitMsg->btnOK); }},
    });
}


// The room's master kicks a member through the user menu: the member is told
// and dropped, and is gone from the master's list. The member's own attempt
// to kick the master first is refused by the service.
TEST_F(RoomEntryTest, AKickFromTheUserMenuRemovesTheMemberForEveryone)
{
    TfrmRoom* room = nullptr;
    // An engine client without a window. It can send a kick that no menu would have to offer, and
    // it lets the test read the disconnect message the kicked member receives.
    servertest::EngineClient member;
    Play({
        {"the login window", [] { return frmLogin && frmLogin->Showing() && frmLogin->btnLogin->GetEnabled(); },
         [this] {
             frmLogin->cbbUserID->SetText("host");
             frmLogin->edtPassword->SetText("host123");
             Click(frmLogin->btnLogin);
         }},
        {"the hall's room list",
         [] { return frmHall && frmHall->Showing() && HasRoomLink(1001); },
         [] { FollowRoomLink(1001); }},
        {"room 1001 entered",
         [&] {
             room = OpenRoom(1001);
             return Entered(room) && Lists(room, 10003);
         },
         [&] {
             // This client takes the password as typed, whereas the room windows in the other
             // tests are given its MD5.
             ASSERT_TRUE(member.Enter(options.RoomPorts.at(0), 1001, 10002, "friend123"));
             // The service refuses a plain member's kick.
             ASSERT_TRUE(member.Send(sdk::engine::KickUser{1, 10003}));
             // Waiting for the refusal here means the service has already dealt with the member's
             // kick when the next step checks that user 10003 is still listed.
             EXPECT_TRUE(member.WaitFor<sdk::engine::OnChatMessage>(
                 [](const sdk::engine::OnChatMessage& m) { return m.Html.find("没有权限") != std::string::npos; }));
         }},
        {"the member listed", [&] { return Lists(room, 10002); },
         [&] {
             EXPECT_TRUE(Lists(room, 10003)) << "the refused kick changed nothing";
             // The member must be selected before the popup handler runs, because the handler sets
             // up the menu for the selected user. Calling it by hand stands for opening the menu,
             // and only then are Enabled and Visible worth checking.
             room->UserList->SelectUserByID(10002);
             room->popUserListPopup(nullptr);
             TMenuItem* kick = room->miUser[static_cast<size_t>(TUserMenuItem::DropUser)];
             ASSERT_TRUE(kick->Enabled && kick->Visible);
             kick->Click();
         }},
        {"the member gone from the list", [&] { return !Lists(room, 10002); },
         [&] {
             // The same kick is seen from the other side: the list in the master's window has
             // changed, and now the member's own engine must report the disconnect with its
             // reason. The assertion after it guards the access to the text.
             auto told = member.WaitFor<sdk::engine::OnDisconnect>();
             ASSERT_TRUE(told.has_value());
             EXPECT_NE(told->Text.find("踢出"), std::string::npos);
             room->Close();
         }},
        {"room closed", [] { return OpenRoom(1001) == nullptr; }, [] { frmHall->Close(); }},
        {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
         [this] { Click(frmExitMsg->btnOK); }},
    });
}

// What one room learns of the account, the hall and every other open room
// show: the gold a horn cost, a new nickname. The new password signs in the
// other room when it reconnects, the room opened next and the hall's page.
TEST_F(RoomEntryTest, TheAccountAsOneRoomChangedItShowsInTheHallAndEveryOtherRoom)
{
    // The service keeps the change across its restart, in a data folder of
    // this test's own.
    service.Stop();
    // The account and room files are copied, so the changes this test makes to the host's account
    // never reach the shipped data that the other tests read.
    const std::string data = dir.Path() + "service/";
    std::filesystem::create_directories(data);
    for (const char* f : {"accounts.ini", "rooms.ini"})
        std::filesystem::copy_file(options.DataFolder + f, data + f);
    options.DataFolder = data;
    options.AccountStateFile = dir.Path() + "accounts.state";
    std::string err;
    // The options still hold the ports of the first start, so the settings file written in SetUp
    // stays right for the new run.
    ASSERT_TRUE(service.Start(options, &err)) << err;

    TfrmRoom* first = nullptr;
    TfrmRoom* second = nullptr;
    int32_t goldBefore = 0;
    // Finds the profile dialog whichever room opened it and passes over hidden ones. A null result
    // thus means that no such dialog is on screen, which a later step uses to see that it has
    // closed.
    auto profile = [] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* d = dynamic_cast<TfrmMyInfoSet*>(Screen->Forms(i)); d && d->Showing()) return d;
        // The cast gives this return the same type as the one above. A lambda with a deduced
        // return type would not compile with a bare nullptr here.
        return static_cast<TfrmMyInfoSet*>(nullptr);
    };
    // Empty when the page has no welcome element, as on a page that is not signed in, so the steps
    // can search the result without a null check.
    auto welcome = [] {
        html::Document& doc = frmHall->wbHall->Document();
        const html::Node* n = doc.GetElementById("welcome");
        return n ? doc.InnerText(n) : std::string();
    };
    Play(SignInToRoom1001(
        {
            {"room 1001 entered", [&] { return Entered(first = OpenRoom(1001)) && HasRoomLink(1003); },
             [] { FollowRoomLink(1003); }},
            {"room 1003 entered beside it", [&] { return Entered(second = OpenRoom(1003)); },
             [&] {
                 // Taken before the horn dialog opens; the later step knows the horn was paid when
                 // the balance no longer equals this value.
                 goldBefore = first->Session().Gold();
                 first->ShowLaba();
             }},
            {"the horn dialog in room 1001",
             [&] { return first->LabaDialog() && first->LabaDialog()->Showing() && first->LabaDialog()->frmFont->Font(); },
             [&] {
                 first->LabaDialog()->htmlchtdt->SetText("a horn");
                 first->LabaDialog()->btnOKClick(nullptr);
             }},
            {"the horn paid in room 1001", [&] { return first->Session().Gold() != goldBefore; },
             [&] {
                 // Only room 1001 sent the horn, so the second room and the hall can match it only
                 // if the new balance was passed on to them.
                 EXPECT_EQ(second->lblMoney->GetCaption(), first->lblMoney->GetCaption());
                 EXPECT_EQ(second->Session().Gold(), first->Session().Gold());
                 EXPECT_EQ(frmHall->lbGoldScore->GetCaption(), std::to_string(first->Session().Gold()));
                 first->ShowMyInfoSet();
             }},
            {"the profile dialog", [&] { return profile() != nullptr; },
             [&] {
                 TfrmMyInfoSet* d = profile();
                 d->edtNickName->SetText("阿杰改名");
                 d->ChkModifyPwd->SetChecked(true);
                 d->edtOldPwd->SetText("host123");
                 d->edtNewPwd->SetText("host456");
                 d->edtAffirmPwd->SetText("host456");
                 d->btnOKClick(nullptr);
             }},
            {"the change taken in room 1001", [&] { return first->lbName->GetCaption() == "阿杰改名"; },
             [&] {
                 EXPECT_EQ(first->GetText(), "1001房间(阿杰改名)");
                 EXPECT_EQ(second->GetText(), "1003房间(阿杰改名)");
                 EXPECT_EQ(second->lbName->GetCaption(), "阿杰改名");
                 // The hall's label adds the account number in brackets, while the room labels
                 // show the nickname alone.
                 EXPECT_EQ(frmHall->lbName->GetCaption(), "阿杰改名(10003)");
                 EXPECT_EQ(frmHall->GetText(), "大厅(阿杰改名)");
                 // Loads the hall's page anew after the password has changed, which makes the page
                 // sign in again.
                 frmHall->RefreshRoomTable();
             }},
            {"the hall's page loaded again",
             [&] {
                 // Two outcomes end the wait: the welcome line with the new name, or a page with a
                 // login element, which means the sign-in failed. With the second one the check in
                 // the next action fails at once and says why, instead of the script waiting for a
                 // welcome that cannot come.
                 return welcome().find("阿杰改名") != std::string::npos ||
                        frmHall->wbHall->Document().GetElementById("login");
             },
             [&] {
                 EXPECT_NE(welcome().find("阿杰改名"), std::string::npos) << "signed in with the new password";
                 second->ShowMyInfoSet();
             }},
            {"the profile dialog of room 1003", [&] { return profile() != nullptr; },
             [&] {
                 // The name was changed through room 1001, yet the dialog of room 1003 must start
                 // from it and not from the name the room was entered with.
                 EXPECT_EQ(profile()->edtNickName->GetText(), "阿杰改名");
                 profile()->btnCancelClick(nullptr);
             }},
            {"the dialog closed", [&] { return profile() == nullptr; },
             [&] {
                 // The service goes away and comes back with the change kept.
                 service.Stop();
             }},
            {"both rooms lost their connection",
             [&] { return first->tmrReConnect->GetEnabled() && second->tmrReConnect->GetEnabled(); },
             [&] {
                 // Both windows were opened with host123, but the restarted service has kept the
                 // change to host456. They can get back in only with the password the profile
                 // dialog set, and room 1003 used that dialog only to cancel.
                 first->SetReconnectInterval(300);
                 second->SetReconnectInterval(300);
                 std::string again;
                 ASSERT_TRUE(service.Start(options, &again)) << again;
             }},
            {"both rooms back in", [&] { return Entered(first) && Entered(second); }, [&] { second->Close(); }},
            {"room 1003 closed", [] { return OpenRoom(1003) == nullptr && HasRoomLink(1003); },
             [] { FollowRoomLink(1003); }},
            {"room 1003 opened again from the hall", [&] { return Entered(OpenRoom(1003)); },
             [] { frmHall->Close(); }},
            {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
             [this] { Click(frmExitMsg->btnOK); }},
        },
        "host", "host123"));
    // A room or hall still using the old password would have left its refusal here.
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// Two members in one room, each with its own window and engine: a gift moves
// gold and points between their accounts and shows in both windows, and a
// seal one stamps shows on the other in both lists.
TEST_F(RoomEntryTest, AGiftAndASealReachTheOtherMember)
{
    TfrmRoom* demo = nullptr;
    TfrmRoom* mate = nullptr;
    // A gift record made by hand, with no price in it. What the rose costs is decided by the
    // service, and that charge is what the balances show.
    TGiftInfo rose;
    rose.GiftID = 101;
    rose.Category = 1;
    rose.GiftName.Set("玫瑰");
    TStringList shelf;
    // The list holds the address of the local record, so both must live until Play has returned.
    shelf.AddObject("101", &rose);
    Play(SignInToRoom1001({
        {"room 1001 entered",
         [&] {
             demo = OpenRoom(1001);
             return Entered(demo) && demo->Session().Gold() == 5000;
         },
         [&] {
             // A second member of the same room, in a window of its own.
             mate = new TfrmRoom(Application);
             mate->AddRoomServer(0x0100007F);
             mate->EnterRoom(1001, 10002, "", MD5Hex("friend123"), 31001, false);
         }},
        {"both see each other", [&] { return Entered(mate) && Lists(demo, 10002) && Lists(mate, 10001); },
         [&] {
             EXPECT_EQ(mate->GiftPanel->lbPoints->GetCaption(), "50");
             // Fills the shelf from the list above, so it has to come before GiveItem: the first
             // item of the first tab is then the rose.
             demo->GiftPanel->LoadGifts(1, "", "", &shelf, nullptr);
             demo->GiftPanel->SelectRecipient(10002, "friend");
             demo->GiftPanel->cbCount->SetText("3");
             demo->GiftPanel->GiveItem(demo->GiftPanel->lvGifts[0]->Item(0), ssLeft);
         }},
        {"the gift moved the money",
         [&] { return demo->Session().Gold() == 4970 && mate->Session().Points() == 65 && mate->Session().GiftStatistic().GetCount(true) == 1; },
         [&] {
             // Three roses at 10 gold cost 30, so 5000 becomes 4970. The receiver gains half of
             // that as points, so 50 becomes 65.
             EXPECT_EQ(demo->GiftPanel->lbGold->GetCaption(), "4970");
             EXPECT_EQ(mate->GiftPanel->lbPoints->GetCaption(), "65");
             // The flag picks the side of the statistic: false reads what demo gave, while the
             // condition above reads with true what the other member received. Three roses make
             // one entry with a count of 3.
             EXPECT_EQ(demo->Session().GiftStatistic().GetItem(0, false)->Count, 3);
             EXPECT_NE(PublicText(mate).find("玫瑰"), std::string::npos);
             demo->ShowSealDialog(10002, "friend");
             TfrmSeal* seal = demo->SealDialog();
             // Makes sure the page has a first seal before Item(0) is used.
             ASSERT_GT(seal->ListViews[1]->ItemCount(), 0);
             seal->StampItem(seal->ListViews[1]->Item(0), ssLeft);
         }},
        {"the seal shows on the member in both windows",
         [&] {
             // Each window keeps its own record of the member, so both are looked up. A negative
             // SealIndex means that no seal is shown.
             const TRoomMember* inMate = mate->Users().FindUser(10002);
             const TRoomMember* inDemo = demo->Users().FindUser(10002);
             return inMate && inDemo && inMate->SealIndex >= 0 && inDemo->SealIndex >= 0;
         },
         [&] { mate->Close(); }},
        {"the second window closed", [&] { return !Lists(demo, 10002); }, [] { frmHall->Close(); }},
        {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
         [this] { Click(frmExitMsg->btnOK); }},
    }));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

} // namespace

// The owner's horn, room settings and profile reach another member's room
// window.
TEST_F(RoomEntryTest, TheOwnersHornSettingsAndProfileReachAnotherMember)
{
    TfrmRoom* owner = nullptr;
    TfrmRoom* member = nullptr;
    // Returns the room settings dialog only while it is showing, so the same call serves to wait
    // for it and, after OK, to check that it has closed.
    auto settings = [] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* d = dynamic_cast<TfrmRoomInfo*>(Screen->Forms(i)); d && d->Showing()) return d;
        return static_cast<TfrmRoomInfo*>(nullptr);
    };
    auto profile = [] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* d = dynamic_cast<TfrmMyInfoSet*>(Screen->Forms(i)); d && d->Showing()) return d;
        return static_cast<TfrmMyInfoSet*>(nullptr);
    };
    Play({
        {"the login window", [] { return frmLogin && frmLogin->Showing() && frmLogin->btnLogin->GetEnabled(); },
         [this] {
             frmLogin->cbbUserID->SetText("host");
             frmLogin->edtPassword->SetText("host123");
             Click(frmLogin->btnLogin);
         }},
        {"the hall's room list",
         [] { return frmHall && frmHall->Showing() && HasRoomLink(1001); },
         [] { FollowRoomLink(1001); }},
        {"the owner in room 1001", [&] { return Entered(owner = OpenRoom(1001)); },
         [&] {
             // Another member's own room window on the same room.
             member = new TfrmRoom(frmHall);
             member->AddRoomServer(0x0100007F); // 127.0.0.1
             // The port is taken from the owner's session so that this window reaches the same
             // service. The password goes in as its MD5, not as typed.
             member->EnterRoom(1001, 10002, "", MD5Hex("friend123"), owner->Session().LoginInfo().RoomPort, false);
         }},
        {"the member in beside the owner", [&] { return Entered(member) && Lists(owner, 10002); },
         [&] { owner->ShowLaba(); }},
        {"the horn dialog ready",
         [&] { return owner->LabaDialog() && owner->LabaDialog()->Showing() && owner->LabaDialog()->frmFont->Font(); },
         [&] {
             owner->LabaDialog()->htmlchtdt->SetText("horn for all");
             owner->LabaDialog()->btnOKClick(nullptr);
         }},
        {"the horn at the member", [&] { return BodyText(member->ChatHorn->wb).find("horn for all") != std::string::npos; },
         [&] { owner->ShowRoomInfo(); }},
        {"the room settings dialog", [&] { return settings() != nullptr; },
         [&] {
             TfrmRoomInfo* d = settings();
             EXPECT_EQ(d->edtRoomID->GetText(), "1001");
             d->editRoomName->SetText("新的房间名");
             d->MemoNotify1->SetText("first notice");
             d->btnOKClick(nullptr);
         }},
        {"the settings at the member",
         [&] { return member->lblRoomName->GetCaption().find("新的房间名") != std::string::npos; },
         [&] {
             // Text typed into MemoNotify1 must arrive in slot 1 of the notices. Reading it from
             // the member's session shows that it travelled through the service and not merely
             // through the owner's dialog.
             EXPECT_STREQ(member->Session().RoomNotices()->Texts[1], "first notice");
             EXPECT_EQ(member->Session().RoomInfo()->RoomName.Get(), "新的房间名");
             EXPECT_EQ(settings(), nullptr) << "the dialog closed";
             owner->ShowMyInfoSet();
         }},
        {"the profile dialog", [&] { return profile() != nullptr; },
         [&] {
             TfrmMyInfoSet* d = profile();
             d->edtNickName->SetText("阿杰新名");
             // Set on the dialog directly, without going through a choice of faces; OK sends it
             // together with the nickname.
             d->FaceIndex = 9;
             d->btnOKClick(nullptr);
         }},
        {"the new nickname at the member",
         [&] {
             // The owner, user 10003, as the other window lists him. The null check covers a
             // moment in which he is not in the list.
             const TRoomMember* m = member->Users().FindUser(10003);
             return m && m->NickName == "阿杰新名";
         },
         [&] {
             // The face travels with the nickname, so once the name has arrived no separate wait
             // is needed.
             EXPECT_EQ(member->Users().FindUser(10003)->FaceIndex, 9);
             frmHall->Close();
         }},
        {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
         [this] { Click(frmExitMsg->btnOK); }},
    });
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

namespace {

// The number a price text names after "价格:" (a hint) or after "扣除" (the
// horn's prompt); -1 when there is none.
int64_t PriceNamedIn(const std::string& text)
{
    // The marks are tried in this order, and one that is found without digits right behind it lets
    // the search go on to the next. For "猪头,价格:10币" the first mark matches, the digits end before
    // 币, and the result is 10.
    for (const char* mark : {"价格:", "扣除"}) {
        const size_t at = text.find(mark);
        if (at == std::string::npos) continue;
        // strlen counts bytes, as find does, so the whole multi-byte mark is skipped.
        const size_t from = at + std::strlen(mark);
        size_t end = from;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end > from) return std::stoll(text.substr(from, end - from));
    }
    return -1;
}

// Searches all tabs, since the caller knows the gift's number but not its tab. Rows without a
// record are passed over, and nullptr means that the gift is not on the shelf.
TListItem* ShelfItem(TGiftPanel* panel, int16_t giftID)
{
    for (TbsSkinListView* lv : panel->lvGifts)
        for (int i = 0; i < lv->ItemCount(); ++i)
            if (auto* g = static_cast<PGiftInfo>(lv->Item(i)->Data); g && g->GiftID == giftID) return lv->Item(i);
    return nullptr;
}

// The tab sheets and the lists run in parallel: the caption at index t belongs to the list at
// index t. The names keep their shelf order, so a caller can compare them exactly.
std::vector<std::string> TabNames(TGiftPanel* panel, const std::string& caption)
{
    std::vector<std::string> names;
    for (size_t t = 0; t < panel->lvGifts.size(); ++t)
        if (panel->tsGifts[t]->GetCaption() == caption)
            for (int i = 0; i < panel->lvGifts[t]->ItemCount(); ++i)
                names.push_back(static_cast<PGiftInfo>(panel->lvGifts[t]->Item(i)->Data)->GiftName.Get());
    return names;
}

} // namespace

// The shop as a member meets it, against the service: every gift on the
// shelf, clicked with a member chosen, costs the giver the price its hint
// names and brings the receiver half of it (gold for the money gifts, points
// for the others); the cheque and the gift-with-message dialogs go through;
// the horn costs what its dialog says and a seal what its hint says. The tabs
// hold their kinds. The host pays: he has the gold for all of it.
TEST_F(RoomEntryTest, EveryGiftSealAndHornCostsWhatTheWindowSays)
{
    const TGiftCatalogue shipped = TGiftInfoManager::ReadCatalogue(dir.Path() + "GiftItem\\");
    // Keeps the loop over the gifts from passing with little or nothing to check.
    ASSERT_GE(shipped.gifts.size(), 20u);
    TfrmRoom* host = nullptr;
    TfrmRoom* mate = nullptr;
    // The balances that should stand once the last action has been paid. Each action changes them
    // by the price it read from the window, and the next step waits until the sessions agree.
    struct Money {
        int64_t hostGold = 0, mateGold = 0, matePoints = 0;
    } expect;
    // Compares all three balances exactly. A wrong charge therefore shows as a step that waits in
    // vain, and its name tells which gift was given last.
    auto settled = [&] {
        return host->Session().Gold() == expect.hostGold && mate->Session().Gold() == expect.mateGold &&
               mate->Session().Points() == expect.matePoints;
    };
    // Serves twice. While the script is being built it supplies the step names; while the script
    // plays it holds the gift whose announcement should be in the friend's chat.
    std::string lastGift;
    std::vector<testx::Step> steps = SignInToRoom1001({
        {"the host in room 1001", [&] { return Entered(host = OpenRoom(1001)) && host->Session().Gold() > 0; },
         [&] {
             mate = new TfrmRoom(frmHall);
             mate->AddRoomServer(0x0100007F);
             mate->EnterRoom(1001, 10002, "", MD5Hex("friend123"), host->Session().LoginInfo().RoomPort, false);
         }},
        {"the friend beside him", [&] { return Entered(mate) && Lists(host, 10002) && mate->Session().Gold() > 0; },
         [&] {
             using Names = std::vector<std::string>;
             EXPECT_EQ(TabNames(host->GiftPanel, "货币"), (Names{"金币", "元宝", "支票"}));
             const Names luxury = TabNames(host->GiftPanel, "豪华");
             EXPECT_NE(std::find(luxury.begin(), luxury.end(), "跑车"), luxury.end());
             // The choice made here holds for the shelf gifts that follow; none of them selects
             // the friend again.
             host->GiftPanel->SelectRecipient(10002, std::string("好友小明"));
             // The starting balances may be taken only now, after both windows have received
             // theirs, as the conditions of these two steps made sure.
             expect = {host->Session().Gold(), mate->Session().Gold(), mate->Session().Points()};
         }},
    }, "host", "host123");
    // Each gift in turn, two at a time; the next waits for both balances.
    for (const TGiftCatalogue::Gift& g : shipped.gifts) {
        // A cheque has no fixed price and goes through a dialog of its own, so it gets separate
        // steps below.
        if (g.info.GiftType == kChequeGiftType) continue;
        // Copied into the step, because the step runs long after this loop has ended.
        const TGiftInfo gift = g.info;
        // The condition belongs to the gift before: this step starts once that one is paid, then
        // checks its announcement and gives the next.
        steps.push_back({"the money after " + lastGift, settled, [&, gift] {
                             if (!lastGift.empty()) {
                                 EXPECT_NE(PublicText(mate).find(lastGift), std::string::npos) << lastGift;
                             }
                             TListItem* item = ShelfItem(host->GiftPanel, gift.GiftID);
                             ASSERT_NE(item, nullptr) << gift.GiftID << " not on the shelf";
                             const int64_t price =
                                 PriceNamedIn(GiftHintText(*static_cast<PGiftInfo>(item->Data)));
                             ASSERT_GT(price, 0) << gift.GiftID;
                             // Two pieces are given. With a price of 10 the host pays 20 and the
                             // friend gains half of it, 10, so his side grows by the price itself,
                             // as gold or as points according to the gift's type.
                             expect.hostGold -= 2 * price;
                             (GiftPaysGold(gift.GiftType) ? expect.mateGold : expect.matePoints) += price;
                             lastGift = gift.GiftName.Get();
                             // Set anew for each gift, since the box falls back to 1 after one has
                             // been given.
                             host->GiftPanel->cbCount->SetText("2");
                             host->GiftPanel->GiveItem(item, ssLeft);
                         }});
        lastGift = g.info.GiftName.Get();
    }
    // The loop left the last gift's name here. It must be empty when the script starts, or the
    // first gift step would look for an announcement of a gift not given yet.
    lastGift.clear();
    steps.insert(steps.end(), {
        {"the money after the last gift", settled,
         [&] {
             TListItem* cheque = nullptr;
             for (const TGiftCatalogue::Gift& g : shipped.gifts)
                 if (g.info.GiftType == kChequeGiftType) cheque = ShelfItem(host->GiftPanel, g.info.GiftID);
             ASSERT_NE(cheque, nullptr);
             // Giving the cheque from the shelf opens its dialog instead of paying at once, so the
             // expected balances stay as they are in this step.
             host->GiftPanel->GiveItem(cheque, ssLeft);
         }},
        {"the cheque dialog", [&] { return host->GiveChequeDialog() && host->GiveChequeDialog()->Showing(); },
         [&] {
             TfrmGiveCheque* d = host->GiveChequeDialog();
             d->edtGiveValue->SetText("50"); // 万
             d->edtUserID->SetText("10002");
             d->btnOKClick(nullptr);
             // The 50 typed means 50 times 10000, so 500000 gold moves. A cheque arrives in full,
             // not halved as gifts are.
             expect.hostGold -= 500000;
             expect.mateGold += 500000;
         }},
        {"the cheque paid", settled,
         [&] {
             EXPECT_NE(PublicText(mate).find("500000"), std::string::npos);
             host->ShowGiftMessageDialog(10002, std::string("好友小明"));
         }},
        {"the gift-with-message dialog",
         [&] { return host->GiftMessageDialog() && host->GiftMessageDialog()->Showing(); },
         [&] {
             TfrmGiftAttachMessage* d = host->GiftMessageDialog();
             // The dialog has to come up with a gift already selected; the test takes that one and
             // reads its price from the record.
             ASSERT_NE(d->lvGift->Selected(), nullptr);
             const PGiftInfo gift = static_cast<PGiftInfo>(d->lvGift->Selected()->Data);
             d->cmbNum->SetText("2");
             d->edtMessage->SetText("恭喜发财");
             d->btnOKClick(nullptr);
             // Widened before the sum is built, so a dear gift cannot overflow on the way. The
             // friend again gains half of two pieces, which is the value of one.
             expect.hostGold -= 2 * int64_t(gift->Value);
             (GiftPaysGold(gift->GiftType) ? expect.mateGold : expect.matePoints) += gift->Value;
         }},
        {"the gift with its message paid", settled,
         [&] {
             EXPECT_NE(PublicText(mate).find("恭喜发财"), std::string::npos);
             host->ShowLaba();
         }},
        {"the horn dialog",
         [&] { return host->LabaDialog() && host->LabaDialog()->Showing() && host->LabaDialog()->frmFont->Font(); },
         [&] {
             TfrmLaba* d = host->LabaDialog();
             const int64_t price = PriceNamedIn(d->Label1->GetCaption());
             // Rebuilding the caption from the number found in it checks the wording around the
             // price too, while the price itself stays free.
             EXPECT_EQ(d->Label1->GetCaption(), "发送小喇叭，每条将扣除" + std::to_string(price) + "金币");
             EXPECT_GT(price, 0);
             d->htmlchtdt->SetText("horn for all");
             d->btnOKClick(nullptr);
             expect.hostGold -= price;
         }},
        {"the horn paid", [&] { return settled() && BodyText(mate->ChatHorn->wb).find("horn for all") != std::string::npos; },
         [&] {
             host->ShowSealDialog(10002, std::string("好友小明"));
             TfrmSeal* seal = host->SealDialog();
             ASSERT_GT(seal->ListViews[0]->ItemCount(), 0);
             TListItem* smile = seal->ListViews[0]->Item(0);
             const std::string hint = SealHintText(*static_cast<PSealRec>(smile->Data));
             // Searching backwards from position 0 can match only there, so this asks whether the
             // hint begins with the seal's name.
             EXPECT_EQ(hint.rfind("笑脸", 0), 0u) << hint;
             // Only the host's gold changes: a seal brings the receiver nothing.
             expect.hostGold -= PriceNamedIn(hint);
             seal->StampItem(smile, ssLeft);
         }},
        {"the seal paid and shown",
         [&] {
             const TRoomMember* m = mate->Users().FindUser(10002);
             return settled() && m && m->SealIndex >= 0;
         },
         [] { frmHall->Close(); }},
        {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
         [this] { Click(frmExitMsg->btnOK); }},
    });
    Play(std::move(steps));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// The gift count as the user types it into the shelf's count box, key by
// key, and a click on 猪头 on 趣味: exactly the typed count is given and paid
// for, though each typed text begins a listed count ("5" of 5151, "3" of
// 3344, "13" of 1314, then selected whole with Ctrl+A).
TEST_F(RoomEntryTest, TheGiftCountGivenIsTheCountTyped)
{
    using namespace std::chrono_literals;
    TfrmRoom* host = nullptr;
    TfrmRoom* mate = nullptr;
    TListItem* pig = nullptr;
    int64_t price = 0, hostGold = 0, matePoints = 0;
    // The time of the last key pressed, shared by the steps below.
    auto since = std::chrono::steady_clock::now();
    // Keys a user types apart: each waits past the box's 200 ms between
    // completions, so a box that completes would complete every one.
    auto apart = [&] { return std::chrono::steady_clock::now() - since > 400ms; };
    // Wraps a key press in a step that waits until the last one is more than 400 ms old. The press
    // is copied into the step, while the time is shared by reference; it is set after the press,
    // so the gap counts from the end of one key to the start of the next.
    auto key = [&](std::function<void()> press) {
        return testx::Step{"the next key", apart, [&since, press] {
                               press();
                               since = std::chrono::steady_clock::now();
                           }};
    };
    std::vector<testx::Step> steps = SignInToRoom1001(
        {
            {"the host in room 1001", [&] { return Entered(host = OpenRoom(1001)) && host->Session().Gold() > 0; },
             [&] {
                 mate = new TfrmRoom(frmHall);
                 mate->AddRoomServer(0x0100007F);
                 mate->EnterRoom(1001, 10002, "", MD5Hex("friend123"), host->Session().LoginInfo().RoomPort,
                                 false);
             }},
            {"the friend beside him",
             [&] { return Entered(mate) && Lists(host, 10002) && mate->Session().Points() > 0; },
             [&] {
                 TGiftPanel* panel = host->GiftPanel;
                 for (size_t t = 0; t < panel->lvGifts.size(); ++t)
                     if (panel->tsGifts[t]->GetCaption() == "趣味") {
                         // The tab must be in front, because the gift is clicked later at its
                         // place on screen and not through GiveItem.
                         panel->pcGift->SetActivePageIndex(int(t));
                         for (int i = 0; i < panel->lvGifts[t]->ItemCount(); ++i)
                             if (static_cast<PGiftInfo>(panel->lvGifts[t]->Item(i)->Data)->GiftName.Get() == "猪头")
                                 pig = panel->lvGifts[t]->Item(i);
                     }
                 ASSERT_NE(pig, nullptr);
                 const std::string hint = GiftHintText(*static_cast<PGiftInfo>(pig->Data));
                 EXPECT_EQ(hint, "猪头,价格:10币");
                 price = PriceNamedIn(hint);
                 panel->SelectRecipient(10002, std::string("好友小明"));
                 // The friend's window was opened last; typed keys need the host's window in the
                 // foreground to reach its count box.
                 win::SetForegroundWindow(host->Handle());
             }},
        },
        "host", "host123");
    struct Case {
        const char* typed;
        std::vector<std::function<void()>> keys;
        int32_t count;
    };
    auto typing = [](const std::string& digits) {
        std::vector<std::function<void()>> keys;
        // For the digits the virtual key code equals the character code, '5' being 0x35, so the
        // character can be sent as it is. Letters in lower case would not work this way.
        for (char d : digits) keys.push_back([d] { win::headless::Key(win::UINT(d)); });
        return keys;
    };
    std::vector<Case> cases = {
        {"5", typing("5"), 5},
        {"3", typing("3"), 3},
        {"13, Ctrl+A", typing("13"), 13},
    };
    // One step, not three: Ctrl has to be held down while A is pressed and released afterwards.
    // Selecting the text must not change the 13 that was typed.
    cases[2].keys.push_back([] {
        win::headless::KeyDown(win::VK_CONTROL);
        win::headless::Key('A');
        win::headless::KeyUp(win::VK_CONTROL);
    });
    for (const Case& c : cases) {
        // Into the box, at the end of its "1", which goes.
        steps.push_back(key([&] {
            // The balances are noted afresh for each case, so the check after the click measures
            // this one gift.
            hostGold = host->Session().Gold();
            matePoints = mate->Session().Points();
            TbsSkinComboBox* box = host->GiftPanel->cbCount;
            // Clicks close to the right edge, then End makes sure the caret stands behind the
            // digit that Backspace removes.
            Click(box->Editor, {box->Editor->GetWidth() - 4, box->Editor->GetHeight() / 2});
            win::headless::Key(win::VK_END);
            win::headless::Key(win::VK_BACK);
        }));
        for (const auto& k : c.keys) steps.push_back(key(k));
        // Copies for the steps to hold, since they run after this loop is over.
        const std::string typed = c.typed;
        const int32_t count = c.count;
        steps.push_back(key([&, typed, count] {
            TbsSkinComboBox* box = host->GiftPanel->cbCount;
            // Checked before the click: a box that completed the text would show 5151 here in
            // place of 5.
            EXPECT_EQ(box->Editor->GetText(), std::to_string(count)) << typed << ": what the box shows";
            // The middle of the item's bounds as they are now, in the coordinates of the list that
            // receives the click.
            const win::RECT r = pig->DisplayRect(win::LVIR_BOUNDS);
            Click(pig->ListView(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }));
        steps.push_back({std::string("the money after ") + typed,
                         [&] { return host->Session().Gold() != hostGold && mate->Session().Points() != matePoints; },
                         [&, typed, count] {
                             // At a price of 10, a count of 13 costs the host 130 gold and brings
                             // the friend 65 points.
                             EXPECT_EQ(hostGold - host->Session().Gold(), count * price) << typed;
                             EXPECT_EQ(mate->Session().Points() - matePoints, count * price / 2) << typed;
                             // After giving, the box is back at 1, the state from which the next
                             // case starts when it deletes that digit.
                             EXPECT_EQ(host->GiftPanel->cbCount->GetText(), "1");
                         }});
    }
    // Nothing is left to wait for, as the step before has checked the last gift, so the hall can
    // close at once.
    steps.push_back({"the gifts given", [] { return true; }, [] { frmHall->Close(); }});
    steps.push_back({"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
                     [this] { Click(frmExitMsg->btnOK); }});
    Play(std::move(steps));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// The exchange dialog, opened from the gift panel's link, names the rate;
// the service pays gold at that rate for the points typed, rounded down
// (1001 points: 900.9 gold, so 900), and the last points, all there are,
// go the same way. Both balances reach the window.
TEST_F(RoomEntryTest, PointsExchangeAtTheRateTheDialogNames)
{
    TfrmRoom* host = nullptr;
    int64_t gold = 0, points = 0;
    // The return type is spelled out so that a pointer and nullptr can both be returned. A null
    // result means that no such dialog is showing.
    auto dialog = []() -> TfrmExchangeMoney* {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TfrmExchangeMoney*>(Screen->Forms(i)); f && f->Showing())
                return f;
        return nullptr;
    };
    // Compares the session and the two labels on the gift panel, so a step goes on only when the
    // window shows the new balances too.
    auto settled = [&] {
        return host->Session().Gold() == gold && host->Session().Points() == points &&
               host->GiftPanel->lbGold->GetCaption() == std::to_string(gold) &&
               host->GiftPanel->lbPoints->GetCaption() == std::to_string(points);
    };
    // Types the amount into the open dialog and confirms; the gold expected
    // follows the rate its label names.
    auto exchange = [&](int64_t amount) {
        TfrmExchangeMoney* d = dialog();
        EXPECT_EQ(d->Label1->GetCaption(), "兑换率为90%");
        EXPECT_EQ(d->lbl4->GetCaption(), "注意：积分不少于1000才能兑换。");
        // The dialog's limit must be all the points left, 3000 at first and 1999 the second time.
        EXPECT_EQ(d->Limit, points);
        const std::string rate = d->Label1->GetCaption();
        const size_t digits = rate.find_first_of("0123456789");
        ASSERT_NE(digits, std::string::npos) << rate;
        // stoll reads the digits and stops at the percent sign, so "90%" gives 90.
        const int64_t percent = std::stoll(rate.substr(digits));
        d->edtGiftExchange->SetText(std::to_string(amount));
        Click(d->btnOK);
        points -= amount;
        // Multiplies before dividing, and the integer division drops the fraction: 1001 * 90 / 100
        // is 900, and 1999 * 90 / 100 is 1799.
        gold += amount * percent / 100;
    };
    Play(SignInToRoom1001({
        {"the host in room 1001", [&] { return Entered(host = OpenRoom(1001)) && host->Session().Points() > 0; },
         [&] {
             gold = host->Session().Gold();
             points = host->Session().Points();
             // The two amounts below, 1001 and 1999, add up to exactly this, and each is above the
             // minimum of 1000 that the dialog names.
             ASSERT_EQ(points, 3000);
             Click(host->GiftPanel->lnkExchange);
         }},
        {"the exchange dialog", [&] { return dialog() != nullptr; }, [&] { exchange(1001); }},
        {"1001 points exchanged", [&] { return !dialog() && settled(); },
         [&] {
             EXPECT_EQ(gold, host->Session().Gold());
             Click(host->GiftPanel->lnkExchange);
         }},
        {"the dialog again", [&] { return dialog() != nullptr; }, [&] { exchange(1999); }},
        {"the rest exchanged", [&] { return !dialog() && settled(); }, [] { frmHall->Close(); }},
        {"the exit question", [] { return frmExitMsg && frmExitMsg->Showing(); },
         [this] { Click(frmExitMsg->btnOK); }},
    }, "host", "host123"));
    EXPECT_EQ(points, 0);
    // Each exchange is rounded down by itself, so the total gain is 2699, one less than the 2700
    // that 3000 points would bring in a single exchange.
    EXPECT_EQ(gold, 20000000 + 900 + 1799);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}
