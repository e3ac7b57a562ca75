#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/shell/ExitMsgForm.h"
#include "Client/ClientUI/shell/NavigateManager.h"
#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/shell/HideLogonForm.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "Client/ClientUI/shell/LoginHintForm.h"
#include "Client/ClientUI/shell/WbRegistForm.h"
#include "support/ProgramFolder.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Button.h"
#include "platform/components/Edit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/controls/bsSkinOfficeListBox.h"
#include "platform/win/Shell.h"
#include "platform/components/IniFiles.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"
#include "support/FormTestKit.h"
#include "support/PendingCalls.h"
#include "platform/html/HtmlView.h"
#include "platform/html/HtmlWindow.h"
#include "platform/html/UrlFetch.h"
#include <unistd.h>
#include "skin/menus/bsSkinMenus.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/windows/bsActiveSkinObject.h"
#include "skin/windows/bsSkinForm.h"
#include "platform/win/drivers/headless/Headless.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Png.h"
#include "platform/win/Window.h"

#include <fstream>
#include <functional>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A room window that only records what the hall hands it.
class TFakeRoom : public TForm, public IRoomWindow {
public:
    explicit TFakeRoom(TComponent* AOwner) : TForm(AOwner)
    {
        OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
    }
    TCustomForm* RoomForm() override { return this; }
    int32_t RoomID() const override { return roomID; }
    int32_t UserID() const override { return userID; }
    void SetOnMyGift(TMyGiftEvent AEvent) override { hasGiftEvent = static_cast<bool>(AEvent); }
    void SetOnMoneyChanged(TMoneyEvent AEvent) override { onMoney = std::move(AEvent); }
    void SetOnAccountChanged(TAccountEvent AEvent) override { onAccount = std::move(AEvent); }
    void TakeAccount(const TOwnAccount& AAccount) override { takenAccount = AAccount.NickName + "/" + AAccount.PasswordMD5; }
    void AddRoomServer(uint32_t AIP) override { servers.push_back(AIP); }
    void SetReconnectInterval(uint32_t AMs) override { reconnectMs = AMs; }
    void EnterRoom(int32_t ARoomID, int32_t AUserID, const std::string& ARoomPassword, const std::string&,
                   uint16_t APort, bool AHidden) override
    {
        roomID = ARoomID;
        userID = AUserID;
        password = ARoomPassword;
        port = APort;
        hidden = AHidden;
    }

    int32_t roomID = 0;
    int32_t userID = 0;
    std::string password;
    uint16_t port = 0;
    bool hidden = false;
    bool hasGiftEvent = false;
    TMoneyEvent onMoney;
    TAccountEvent onAccount;
    std::string takenAccount; // what the hall handed on from other rooms
    std::vector<uint32_t> servers;
    uint32_t reconnectMs = 0;
};

// The shipped skins and the data module as the program has them, for the
// length of a test; not Ready when the skins are not built.
class ShippedSkins {
public:
    explicit ShippedSkins(ProgramFolder& AFolder)
    {
        if (AFolder.CopyShipped("SkinRes/Default/skin1.skn") && AFolder.CopyShipped("SkinRes/Default/skin2.skn"))
            module_ = new TgResModule(nullptr);
    }
    ~ShippedSkins()
    {
        if (module_) {
            delete module_;
            FinalizeResModule();
        }
    }
    bool Ready() const { return module_ != nullptr; }

private:
    TgResModule* module_ = nullptr;
};

class HallTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        WriteFile("loginsl.dat", "[server]\r\nServerCount=1\r\nServer1=127.0.0.1\r\nServerPort=7400\r\n"
                                 "[Other]\r\nWebURL=http://127.0.0.1:9/\r\n");
        SetRoomWindowFactory([](TComponent* owner) -> IRoomWindow* { return new TFakeRoom(owner); });
        SetDialogHook([this](TDialogRequest& r) {
            dialogs.push_back(r.Kind + ":" + r.Caption + ":" + r.Text);
            if (r.Kind == "InputBox") {
                r.Value = inputAnswer;
                return inputAnswer.empty() ? mrCancel : mrOk;
            }
            return mrOk;
        });
    }
    void TearDown() override
    {
        SetRoomWindowFactory(nullptr);
        FormTest::TearDown();
        // As the program before it ends: a page load's worker may still be
        // starting the HTTP library, whose exit handler the end of the test
        // program would otherwise run under it.
        html::Fetch::StopAll();
    }

    void WriteFile(const std::string& name, const std::string& text)
    {
        std::ofstream(folder.Path() + name, std::ios::binary) << text;
    }

    TfrmHall* MakeHall(uint16_t role = 1, uint16_t level = 1000)
    {
        auto* hall = new TfrmHall(Application, folder.Path(), folder.Path() + "no-socket-library.so");
        hall->UserID = 10001;
        hall->Role = role;
        hall->Level = level;
        return hall;
    }

    // Follows a link the way a click on the page does; true when the view
    // was left to navigate.
    bool FollowLink(TfrmHall* hall, const std::string& url)
    {
        bool cancel = false;
        hall->wbHallBeforeNavigate2(hall->wbHall, url, cancel);
        return !cancel;
    }

    static std::vector<TFakeRoom*> Rooms(TfrmHall* hall)
    {
        std::vector<TFakeRoom*> rooms;
        for (IRoomWindow* r : hall->OpenRooms())
            rooms.push_back(static_cast<TFakeRoom*>(r));
        return rooms;
    }

    // Answers the hidden-entry question when it shows.
    void AnswerHidden(TModalResult result, bool remember)
    {
        Script({[=, this] {
            hiddenAsked = true;
            frmHideLogon->CheckBox1->SetChecked(remember);
            frmHideLogon->ModalResult = result;
        }});
    }

    ProgramFolder folder;
    std::vector<std::string> dialogs;
    std::string inputAnswer;
    bool hiddenAsked = false;
};

TEST(HallRules, RoomLimitByLevelThenRole)
{
    struct Case {
        int role, level, limit;
    };
    const Case cases[] = {
        {1, 1000, 1},  {1, 1010, 2},  {1, 1020, 2},  {1, 2012, 2},  {1, 1030, 3},  {1, 1040, 3},
        {1, 2013, 3},  {1, 2023, 3},  {1, 2024, 1},  {1, 2025, -1}, {1, 1050, -1}, {1, 1060, -1},
        {1, 1061, 1},  {60, 1000, -1}, {70, 0, -1},  {100, 1000, -1}, {200, 2024, -1}, {235, 0, -1},
        {255, 0, -1},  {10, 1000, 1}, {0x164, 1000, -1}, // 0x164: low byte 100
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoomLimit(c.role, c.level), c.limit) << "role " << c.role << " level " << c.level;
}

TEST(HallRules, PrivilegedUsers)
{
    struct Case {
        int role, level;
        bool privileged;
    };
    const Case cases[] = {{70, 0, true},     {235, 0, true},   {255, 0, true},   {10, 1050, true},
                          {10, 2025, true},  {10, 1040, false}, {100, 2025, false}, {1, 1050, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPrivilegedUser(c.role, c.level), c.privileged) << "role " << c.role << " level " << c.level;
}

TEST(HallRules, RoomLinkFields)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(RoomLinkFields("room:1002,0,0,1"), (V{"1002", "0", "0", "1"}));
    EXPECT_EQ(RoomLinkFields("room:1002, 0,0,1"), (V{"1002", "0", "0", "1"}));
    EXPECT_EQ(RoomLinkFields("room:1002 0 0 1"), (V{"1002", "0", "0", "1"}));
    EXPECT_EQ(RoomLinkFields("room:1002,,0,1"), (V{"1002", "", "0", "1"}));
    EXPECT_EQ(RoomLinkFields("room:"), V{});
    EXPECT_EQ(RoomLinkFields("Room:1002,0,0,0"), std::nullopt);
    EXPECT_EQ(RoomLinkFields("http://host/room:1"), std::nullopt);
    EXPECT_EQ(RoomLinkFields("room1002"), std::nullopt);
}

TEST(HallRules, SearchAddressEncodesTheText)
{
    EXPECT_EQ(RoomSearchURL("http://h/", "a&b #1", 7, "md5"),
              "http://h/roomListNew.jsp?roomFind=a%26b%20%231&UserID=7&UserPass=md5");
    EXPECT_EQ(RoomSearchURL("http://h/", "\xB4\xF3", 7, "m"), "http://h/roomListNew.jsp?roomFind=%B4%F3&UserID=7&UserPass=m");
}

TEST_F(HallTest, RoomLinksByUserKind)
{
    struct Case {
        const char* link;
        uint16_t role, level;
        std::string input;      // the password typed ("" cancels)
        bool answerHidden;      // the hidden question is answered "是"
        bool asksPassword, asksHidden, enters;
        std::string password;
        bool hidden;
    };
    const Case cases[] = {
        {"room:1002,0,0,0", 1, 1000, "", false, false, false, true, "", false},
        {"room:1002,0,0,1", 1, 1000, "secret", false, true, false, true, "secret", false},
        {"room:1002,0,0,1", 1, 1000, " a b ", false, true, false, true, " a b ", false}, // as typed
        {"room:1002,0,0,1", 1, 1000, "", false, true, false, false, "", false},
        {"room:1002,0,0,0,1", 1, 1000, "", false, false, false, true, "", true},
        {"room:1002,0,0,1,0", 1, 1000, "pw", false, true, false, true, "pw", false},
        {"room:1002,0,0,1", 255, 0, "", true, false, true, true, "", true},
        {"room:1002,0,0,0", 10, 1050, "", false, false, true, true, "", false},
        {"room:1002,0,0,1,0", 70, 0, "", true, false, false, true, "", false},
        {"room:1002,0,0,0,1", 235, 0, "", false, false, false, true, "", true},
        {"room:0,0,0,0", 255, 0, "", true, false, false, false, "", false},
        {"room:x,0,0,0", 255, 0, "", true, false, false, false, "", false},
        {"room:-5,0,0,0", 1, 1000, "", true, false, false, false, "", false},
        {"room:1002", 255, 0, "", true, false, false, false, "", false},
        {"room:1002,0,0", 1, 1000, "", true, false, false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " role " + std::to_string(c.role));
        TfrmHall* hall = MakeHall(c.role, c.level);
        dialogs.clear();
        inputAnswer = c.input;
        hiddenAsked = false;
        AnswerHidden(c.answerHidden ? mrOk : mrNo, false);
        EXPECT_FALSE(FollowLink(hall, c.link));
        win::SetIdleHook(nullptr);
        Pump();
        EXPECT_EQ(hiddenAsked, c.asksHidden);
        const bool askedPassword = !dialogs.empty() && dialogs[0] == "InputBox:请输入房间密码:密码";
        EXPECT_EQ(askedPassword, c.asksPassword);
        const auto rooms = Rooms(hall);
        ASSERT_EQ(rooms.size(), c.enters ? 1u : 0u);
        if (c.enters) {
            EXPECT_EQ(rooms[0]->roomID, 1002);
            EXPECT_EQ(rooms[0]->userID, 10001);
            EXPECT_EQ(rooms[0]->port, 31002);
            EXPECT_EQ(rooms[0]->password, c.password);
            EXPECT_EQ(rooms[0]->hidden, c.hidden);
            EXPECT_TRUE(rooms[0]->hasGiftEvent);
            EXPECT_EQ(frmLoginHint->WatchedRoom(), rooms[0]);
            EXPECT_FALSE(hall->GetEnabled());
        }
        delete hall;
    }
}

TEST_F(HallTest, TheHallsViewHandsRoomLinksToTheHall)
{
    TfrmHall* hall = MakeHall();
    hall->wbHall->Navigate("room:1002,0,0,0");
    Pump();
    ASSERT_EQ(Rooms(hall).size(), 1u);
    EXPECT_EQ(Rooms(hall)[0]->roomID, 1002);
}

// The keyboard alone enters a room: Tab from the search box reaches the
// first room link of the hall's page, and Enter opens that room.
TEST_F(HallTest, TabFromTheSearchBoxReachesARoomLinkAndEnterOpensIt)
{
    TfrmHall* hall = MakeHall();
    hall->Show();
    Pump();
    hall->wbHall->LoadFromString("<html><body><table id=\"rooms\"><tr><th>房间号</th><th>房间名称</th></tr>"
                                 "<tr><td>1002</td><td><a href=\"room:1002,0,0,0\">一号房</a></td></tr>"
                                 "<tr><td>1003</td><td><a href=\"room:1003,0,0,0\">二号房</a></td></tr></table>"
                                 "</body></html>");
    hall->edtSearch->SetFocus();
    Pump();
    for (int i = 0; i < 30 && win::GetFocus() != hall->wbHall->Handle(); ++i) Key(win::VK_TAB);
    ASSERT_EQ(win::GetFocus(), hall->wbHall->Handle());
    Key(win::VK_RETURN);
    ASSERT_EQ(Rooms(hall).size(), 1u);
    EXPECT_EQ(Rooms(hall)[0]->roomID, 1002);
}

TEST_F(HallTest, OtherSchemesNavigateAndClearThePassword)
{
    TfrmHall* hall = MakeHall();
    hall->RoomPassword = "old";
    EXPECT_TRUE(FollowLink(hall, "http://127.0.0.1:9/right.jsp"));
    EXPECT_TRUE(hall->RoomPassword.empty());
    EXPECT_TRUE(dialogs.empty());
}

// The hall page is the service's own: its pictures and forms stay, but no
// script on it runs, however it comes (a script element, an event, a
// script address in a link, a form's action or a frame).
TEST_F(HallTest, TheHallPageKeepsPicturesAndFormsButRunsNoScript)
{
    TfrmHall* hall = MakeHall();
    const std::string go = "location.href='room:1002,0,0,0'";
    WriteFile("hall.htm",
              "<html><head><script>" + go + ";document.write('SCRIPT RAN')</script></head>"
              "<body onload=\"" + go + "\">HALL PAGE<img id=pic src=\"missing.png\" onerror=\"" + go + "\">"
              "<form id=f action=\"javascript:" + go + "\"><input name=q value=x><input type=submit id=go></form>"
              "<a id=js href=\"javascript:" + go + "\" onclick=\"" + go + "\">js</a>"
              "<iframe src=\"javascript:" + go + "\"></iframe></body></html>");
    const std::string page = "file://" + folder.Path() + "hall.htm";
    hall->NavigateHall(page);
    html::Document& doc = hall->wbHall->Document();
    for (int i = 0; i < 500 && doc.InnerText(doc.Body()).find("HALL PAGE") == std::string::npos; ++i) {
        Pump();
        usleep(2000);
    }
    ASSERT_NE(doc.InnerText(doc.Body()).find("HALL PAGE"), std::string::npos);
    // What a reader clicks: the script link and the form's button.
    hall->wbHall->Navigate(doc.GetAttribute(doc.GetElementById("js"), "href"));
    auto* view = html::HtmlWindow::FromHandle(hall->wbHall->Handle());
    ASSERT_NE(view, nullptr);
    view->Submit(doc.GetElementById("go"));
    Pump();

    EXPECT_TRUE(Rooms(hall).empty());
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    EXPECT_EQ(doc.InnerText(doc.Body()).find("SCRIPT RAN"), std::string::npos);
    EXPECT_EQ(hall->wbHall->LocationURL(), page);
    // The service's own page keeps its picture and its form.
    EXPECT_NE(doc.GetElementById("pic"), nullptr);
    EXPECT_NE(doc.GetElementById("go"), nullptr);
    EXPECT_NE(doc.GetElementByName("q"), nullptr);
}

TEST_F(HallTest, RememberedHiddenEntryAsksNoMore)
{
    TfrmHall* hall = MakeHall(255, 0);
    AnswerHidden(mrOk, true);
    FollowLink(hall, "room:1002,0,0,0");
    win::SetIdleHook(nullptr);
    EXPECT_TRUE(hall->RememberHidden);
    hiddenAsked = false;
    FollowLink(hall, "room:1003,0,0,0");
    EXPECT_FALSE(hiddenAsked);
    ASSERT_EQ(Rooms(hall).size(), 2u);
    EXPECT_TRUE(Rooms(hall)[1]->hidden);
}

TEST_F(HallTest, TheHiddenEntryQuestionKeepsItsBoxBetweenShowings)
{
    TfrmHall* hall = MakeHall(255, 0);
    AnswerHidden(mrNo, true); // ticked, then "否"
    FollowLink(hall, "room:1002,0,0,0");
    win::SetIdleHook(nullptr);
    EXPECT_FALSE(hall->RememberHidden) << "only 是 remembers";
    bool shownTicked = false;
    Script({[&] {
        shownTicked = frmHideLogon->CheckBox1->GetChecked();
        frmHideLogon->ModalResult = mrNo;
    }});
    FollowLink(hall, "room:1003,0,0,0");
    win::SetIdleHook(nullptr);
    EXPECT_TRUE(shownTicked) << "the box shows as the user left it";
}

TEST_F(HallTest, OpenRoomLimitMessagesAndRoleOverride)
{
    TfrmHall* hall = MakeHall(1, 1000);
    FollowLink(hall, "room:1002,0,0,0");
    ASSERT_EQ(Rooms(hall).size(), 1u);
    dialogs.clear();
    FollowLink(hall, "room:1003,0,0,0");
    EXPECT_EQ(Rooms(hall).size(), 1u);
    EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:提示:不能进入更多的房间了！\n\r如需进入更多房间，请购买会员."});

    dialogs.clear();
    hall->Role = 2;
    FollowLink(hall, "room:1003,0,0,0");
    EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:提示:不能进入更多的房间了！请提升您的用户等级."});

    // A VIP member at his raised limit is not offered membership.
    dialogs.clear();
    hall->Role = 1;
    hall->Level = 1010;
    FollowLink(hall, "room:1004,0,0,0");
    ASSERT_EQ(Rooms(hall).size(), 2u);
    FollowLink(hall, "room:1005,0,0,0");
    EXPECT_EQ(Rooms(hall).size(), 2u);
    EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:提示:不能进入更多的房间了！请提升您的用户等级."});
    hall->Level = 1000;

    dialogs.clear();
    hall->Role = 100;
    FollowLink(hall, "room:1003,0,0,0");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Rooms(hall).size(), 3u);
}

TEST_F(HallTest, LinkToAnOpenRoomBringsItForward)
{
    TfrmHall* hall = MakeHall(1, 1000);
    FollowLink(hall, "room:1002,0,0,0");
    TFakeRoom* room = Rooms(hall).at(0);
    room->SetWindowState(TWindowState::wsMinimized);
    room->Show();
    dialogs.clear();
    inputAnswer = "never";
    FollowLink(hall, "room:1002,0,0,1");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Rooms(hall).size(), 1u);
    EXPECT_EQ(room->GetWindowState(), TWindowState::wsNormal);
    EXPECT_TRUE(room->GetVisible());
}

TEST_F(HallTest, RoomServersAndReconnectIntervalGoToTheRoom)
{
    WriteFile(kDirectEntryFile, "[Room]\r\nIP=10.1.2.3\r\n");
    TfrmHall* hall = MakeHall();
    EXPECT_TRUE(hall->edtRoomID->GetVisible());
    EXPECT_TRUE(hall->btnInRoom->GetVisible());
    EXPECT_TRUE(hall->btnDebug->GetVisible());
    EXPECT_EQ(hall->DebugRoomIP, "10.1.2.3");
    EXPECT_EQ(hall->edtRoomID->GetText(), "1002");
    // The direct entry ignores the limit and the progress window.
    hall->btnInRoomClick(nullptr);
    hall->btnInRoomClick(nullptr);
    const auto rooms = Rooms(hall);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[1]->servers, std::vector<uint32_t>{HostToIP("10.1.2.3")});
    EXPECT_EQ(rooms[1]->reconnectMs, 8000u);
    EXPECT_EQ(rooms[1]->port, 31002);
    EXPECT_TRUE(hall->GetEnabled());
}

// A host name for the direct entry is looked up on a worker: the room opens
// once its answer reaches the UI thread; a name without an address says so
// and opens nothing.
TEST_F(HallTest, TheDirectEntryLooksItsHostUpOffTheWindowsThread)
{
    WriteFile(kDirectEntryFile, "[Room]\r\nIP=localhost\r\n");
    TfrmHall* hall = MakeHall();
    ASSERT_EQ(hall->DebugRoomIP, "localhost");
    hall->btnInRoomClick(nullptr);
    EXPECT_TRUE(Rooms(hall).empty()) << "the click waited for the look-up";
    ASSERT_TRUE(testutil::WaitForPendingCalls(1, std::chrono::seconds(10)));
    Pump();
    ASSERT_EQ(Rooms(hall).size(), 1u);
    EXPECT_EQ(Rooms(hall)[0]->servers, std::vector<uint32_t>{HostToIP("127.0.0.1")});

    SetHostResolverForTests([](std::string_view) { return 0u; });
    hall->DebugRoomIP = "no.such.host";
    dialogs.clear();
    hall->btnInRoomClick(nullptr);
    Pump();
    SetHostResolverForTests(nullptr);
    EXPECT_EQ(Rooms(hall).size(), 1u);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("找不到房间服务器的地址"), std::string::npos) << dialogs[0];
}

// What the file says is checked before anything is looked up or entered:
// a room without a port and a host that is no host text open nothing and
// say why, and the name never reaches the resolver.
TEST_F(HallTest, TheDirectEntryRefusesARoomWithoutAPortAndAHostThatIsNoHostText)
{
    std::vector<std::string> asked;
    SetHostResolverForTests([&](std::string_view AHost) {
        asked.emplace_back(AHost);
        return HostToIP("127.0.0.1");
    });
    struct ResolverBack {
        ~ResolverBack() { SetHostResolverForTests(nullptr); }
    } resolverBack;
    const struct {
        const char* file;
        const char* say;
    } cases[] = {
        {"[Room]\r\nIP=rooms.example\r\nRoomID=35536\r\n", "请输入正确的房间号"},
        {"[Room]\r\nIP=rooms.example\r\nRoomID=0\r\n", "请输入正确的房间号"},
        {"[Room]\r\nIP=rooms example;x\r\n", "找不到房间服务器的地址"},
        {"[Room]\r\nIP=-rooms.example\r\n", "找不到房间服务器的地址"},
    };
    for (const auto& c : cases) {
        WriteFile(kDirectEntryFile, c.file);
        TfrmHall* hall = MakeHall();
        dialogs.clear();
        hall->btnInRoomClick(nullptr);
        Pump();
        EXPECT_TRUE(Rooms(hall).empty()) << c.file;
        ASSERT_EQ(dialogs.size(), 1u) << c.file;
        EXPECT_NE(dialogs[0].find(c.say), std::string::npos) << dialogs[0];
        delete hall;
    }
    EXPECT_TRUE(asked.empty()) << asked.front();
    // A good name is asked for, and its room entered at its port.
    WriteFile(kDirectEntryFile, "[Room]\r\nIP=rooms.example\r\nRoomID=35537\r\n");
    TfrmHall* hall = MakeHall();
    hall->btnInRoomClick(nullptr);
    Pump();
    EXPECT_EQ(asked, std::vector<std::string>{"rooms.example"});
    ASSERT_EQ(Rooms(hall).size(), 1u);
    EXPECT_EQ(Rooms(hall)[0]->port, 1);
    EXPECT_EQ(Rooms(hall)[0]->servers, std::vector<uint32_t>{HostToIP("127.0.0.1")});
}

// The hall's two questions stand on the skinned dialog's own face: their
// texts show what lies behind them, not grey boxes of their own.
TEST_F(HallTest, TheQuestionsHaveNoGreyBoxesBehindTheirTexts)
{
    ShippedSkins skins(folder);
    if (!skins.Ready())
        GTEST_SKIP() << "the shipped skins are not built";
    auto* exitMsg = new TfrmExitMsg(Application);
    auto* hidden = new TfrmHideLogon(Application);
    const std::pair<TForm*, std::vector<TControl*>> cases[] = {
        {exitMsg, {exitMsg->lbExit}}, {hidden, {hidden->Label1}}};
    for (const auto& [form, texts] : cases) {
        form->Show();
        Pump();
        const win::Image shot = win::headless::WindowImage(form->Handle());
        if (const char* keep = std::getenv("QUENLO_KEEP_QUESTION_SHOTS"); keep && *keep)
            win::SavePng(shot, std::string(keep) + "/" + form->GetName() + ".png");
        auto at = [&](int x, int y) {
            const win::POINT p = form->ClientToScreen({x, y});
            return shot.At(p.x - form->GetLeft(), p.y - form->GetTop()) & 0xFFFFFFu;
        };
        for (TControl* text : texts) {
            SCOPED_TRACE(text->GetName());
            // The last column of the text's box against the face just right
            // of it (the face is a soft gradient).
            const int x = text->GetLeft() + text->GetWidth() - 1, y = text->GetTop() + 1;
            const uint32_t inside = at(x, y), beside = at(x + 3, y);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((inside >> shift) & 0xFF), int((beside >> shift) & 0xFF), 6)
                    << std::hex << inside << " beside " << beside;
        }
        form->Hide();
    }
    delete hidden;
    delete exitMsg;
}

// A question is answered or closed, and the registration dialog too: its
// frame has the close button and no minimise, maximise, roll-up or tray
// button.
TEST_F(HallTest, TheQuestionsAndTheRegistrationShowOnlyTheCloseButton)
{
    ShippedSkins skins(folder);
    if (!skins.Ready())
        GTEST_SKIP() << "the shipped skins are not built";
    auto* exitMsg = new TfrmExitMsg(Application);
    auto* hidden = new TfrmHideLogon(Application);
    auto* regist = new TfrmWbRegist(Application);
    regist->WebURL = "http://127.0.0.1:1/"; // no page: only the frame counts
    const std::pair<TForm*, TbsSkinForm*> cases[] = {
        {exitMsg, exitMsg->SKF}, {hidden, hidden->SKF}, {regist, regist->SKF}};
    for (const auto& [form, frame] : cases) {
        SCOPED_TRACE(form->GetName());
        form->Show();
        Pump();
        for (const char* id : {"maxbutton", "minbutton", "rollupbutton", "traybutton", "minimizebutton"}) {
            const TbsActiveSkinObject* o = frame->FindObject(id);
            EXPECT_TRUE(!o || !(o->Visible && o->Enabled)) << id; // drawn and live
        }
        const TbsActiveSkinObject* close = frame->FindObject("closebutton");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->Visible && close->Enabled);
        form->Hide();
    }
    delete regist;
    delete hidden;
    delete exitMsg;
}

TEST_F(HallTest, NoDirectEntryWithoutItsFile)
{
    TfrmHall* hall = MakeHall();
    EXPECT_FALSE(hall->edtRoomID->GetVisible());
    EXPECT_FALSE(hall->btnInRoom->GetVisible());
}

TEST_F(HallTest, ProgressWindowTimesOutAfter15Seconds)
{
    TfrmHall* hall = MakeHall();
    hall->Show();
    FollowLink(hall, "room:1002,0,0,0");
    ASSERT_EQ(Rooms(hall).size(), 1u);
    ASSERT_TRUE(frmLoginHint->GetVisible());
    EXPECT_EQ(frmLoginHint->Label1->GetCaption(), "正在创建房间...");
    dialogs.clear();
    clock->Advance(kRoomEntryTimeoutMs - 100);
    Pump();
    EXPECT_EQ(dialogs, std::vector<std::string>{});
    clock->Advance(200);
    Pump();
    Pump();
    EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:提示:与服务器连接失败！"});
    EXPECT_TRUE(Rooms(hall).empty());
    EXPECT_FALSE(frmLoginHint->GetVisible());
    EXPECT_TRUE(hall->GetEnabled());
}

TEST_F(HallTest, EnteredRoomStopsTheTimeOut)
{
    TfrmHall* hall = MakeHall();
    FollowLink(hall, "room:1002,0,0,0");
    frmLoginHint->Hide(); // what the room does once entered
    EXPECT_TRUE(hall->GetEnabled());
    EXPECT_EQ(frmLoginHint->WatchedRoom(), nullptr);
    dialogs.clear();
    clock->Advance(2 * kRoomEntryTimeoutMs);
    Pump();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Rooms(hall).size(), 1u);
}

TEST_F(HallTest, RoomGoneBeforeEntryIsForgotten)
{
    TfrmHall* hall = MakeHall();
    FollowLink(hall, "room:1002,0,0,0");
    delete Rooms(hall).at(0);
    EXPECT_EQ(frmLoginHint->WatchedRoom(), nullptr);
    EXPECT_FALSE(frmLoginHint->GetVisible());
    EXPECT_TRUE(hall->GetEnabled());
    dialogs.clear();
    clock->Advance(2 * kRoomEntryTimeoutMs);
    Pump();
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(HallTest, RoomWindowThatCannotBeMade)
{
    TfrmHall* hall = MakeHall();
    SetRoomWindowFactory([](TComponent*) -> IRoomWindow* { return nullptr; });
    FollowLink(hall, "room:1002,0,0,0");
    EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:错误:重要组件丢失，创建房间失败，请重新安装软件！"});
    EXPECT_TRUE(hall->GetEnabled());
    EXPECT_FALSE(frmLoginHint->GetVisible());

    // A program that was never given a way to make rooms is just as broken.
    dialogs.clear();
    SetRoomWindowFactory(nullptr);
    FollowLink(hall, "room:1002,0,0,0");
    EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:错误:重要组件丢失，创建房间失败，请重新安装软件！"});
    EXPECT_TRUE(hall->GetEnabled());
}

TEST_F(HallTest, ExitQuestionOnlyAfterLogin)
{
    TfrmHall* hall = MakeHall();
    hall->Show();
    EXPECT_TRUE(hall->CloseQuery());
    EXPECT_EQ(frmExitMsg, nullptr);

    hall->LoggedIn = true;
    std::string question;
    int labelLeft = -1;
    std::string lastSystemEntry;
    Script({[&] {
        TMenuItem* sys = frmExitMsg->SKF->GetSystemMenuItems();
        lastSystemEntry = sys->Items(sys->Count() - 1)->GetName();
        question = frmExitMsg->lbExit->GetCaption();
        labelLeft = frmExitMsg->lbExit->GetLeft();
        frmExitMsg->btnCancel->Click();
    }});
    EXPECT_FALSE(hall->CloseQuery());
    EXPECT_EQ(question, kExitQuestion);
    EXPECT_EQ(lastSystemEntry, "SKF_CLOSE") << "the question has the skinned frame and its system menu";
    frmExitMsg->Canvas()->Font()->Assign(*frmExitMsg->lbExit->Font());
    EXPECT_EQ(labelLeft, (frmExitMsg->ClientWidth() - frmExitMsg->Canvas()->TextWidth(kExitQuestion)) / 2);

    Script({[&] { frmExitMsg->btnOK->Click(); }});
    EXPECT_TRUE(hall->CloseQuery());
}

// Esc as the user presses it where the keys are: typed into the hall or the
// login window it closes neither; the exit question, a dialog, goes on Esc
// as on its cancel button, and the hall stays.
TEST_F(HallTest, EscClosesTheExitQuestionButNeitherTheHallNorTheLoginWindow)
{
    TfrmHall* hall = MakeHall();
    hall->wbHall->OnBeforeNavigate2 = [](TObject*, const std::string&, bool& cancel) { cancel = true; };
    hall->Show();
    Pump();
    struct Case {
        const char* what;
        std::function<TCustomForm*()> type; // shows the window and types into it
    };
    const Case cases[] = {
        {"the hall's search box",
         [&]() -> TCustomForm* {
             hall->edtSearch->SetFocus();
             win::headless::Type("abc");
             return hall;
         }},
        {"the login window's password",
         [&]() -> TCustomForm* {
             auto* login = new TfrmLogin(Application, *hall);
             login->Show();
             Pump();
             login->edtPassword->SetFocus();
             win::headless::Type("abc");
             return login;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomForm* f = c.type();
        Pump();
        ASSERT_TRUE(f->Showing());
        Key(win::VK_ESCAPE);
        Pump();
        EXPECT_TRUE(f->Showing());
        EXPECT_TRUE(hall->Showing());
    }
    hall->LoggedIn = true;
    bool asked = false;
    Script({[&] {
                asked = frmExitMsg && frmExitMsg->Showing();
                win::headless::Key(win::VK_ESCAPE);
            },
            [&] {
                ADD_FAILURE() << "Esc left the question open";
                frmExitMsg->btnCancel->Click();
            }});
    EXPECT_FALSE(hall->CloseQuery()) << "Esc answers the question as its cancel button";
    win::SetIdleHook(nullptr);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(hall->Showing());
}

TEST_F(HallTest, CloseAllRoomsClosesEveryRoom)
{
    TfrmHall* hall = MakeHall(100, 0);
    FollowLink(hall, "room:1002,0,0,0");
    FollowLink(hall, "room:1003,0,0,0");
    ASSERT_EQ(Rooms(hall).size(), 2u);
    hall->CloseAllRooms();
    Pump();
    EXPECT_TRUE(Rooms(hall).empty());
}

TEST_F(HallTest, ShowLoggedInFillsTheTopStrip)
{
    TfrmHall* hall = MakeHall();
    THallLoginView view;
    view.Caption = "大厅(小明)";
    view.FaceIndex = -1;
    view.GoldText = "120";
    view.PointsText = "35";
    view.NameText = "小明(10001)";
    view.LevelText = "会员";
    hall->ShowLoggedIn(view);
    EXPECT_TRUE(hall->LoggedIn);
    EXPECT_EQ(hall->GetCaption(), "大厅(小明)");
    EXPECT_EQ(hall->CoolTrayIconHall->Hint(), "大厅(小明)") << "the tray icon's tip";
    EXPECT_EQ(hall->lbName->GetCaption(), "小明(10001)");
    EXPECT_EQ(hall->lbLevel->GetCaption(), "会员");
    EXPECT_EQ(hall->lbGoldScore->GetCaption(), "120");
    EXPECT_EQ(hall->lbGiftScore->GetCaption(), "35");
    hall->Show();
    EXPECT_EQ(Application->Title, "大厅(小明)");
}

// A gift or an exchange in a room changes the user's money: the hall's top
// strip shows the room's new figures, not those of the login.
TEST_F(HallTest, TheTopStripFollowsTheMoneyOfTheRooms)
{
    TfrmHall* hall = MakeHall();
    THallLoginView view;
    view.GoldText = "5000";
    view.PointsText = "200";
    hall->ShowLoggedIn(view);
    hall->Show();
    FollowLink(hall, "room:1002,0,0,0");
    ASSERT_EQ(Rooms(hall).size(), 1u);
    ASSERT_TRUE(Rooms(hall)[0]->onMoney);
    Rooms(hall)[0]->onMoney(4900, 230);
    EXPECT_EQ(hall->lbGoldScore->GetCaption(), "4900");
    EXPECT_EQ(hall->lbGiftScore->GetCaption(), "230");
}

// A visitor signed in is listed at the login window once the hall sees him
// hold gold or points, whether at the sign-in or paid in a room later.
TEST_F(HallTest, AVisitorSeenHoldingSomethingIsListedAtTheNextStart)
{
    for (const bool atSignIn : {true, false}) {
        SCOPED_TRACE(atSignIn ? "held at the sign-in" : "paid in a room");
        const std::string visitor = atSignIn ? "guest90002" : "guest90003";
        TfrmHall* hall = MakeHall();
        auto* login = new TfrmLogin(Application, *hall);
        login->cbbUserID->SetText(visitor);
        login->edtPassword->SetText("pw");
        login->ckNotepwd->SetChecked(true);
        login->LoginMode = 2;
        ASSERT_TRUE(login->LoginFinished(0));
        hall->ReleaseLoginMutex();
        delete login;
        THallLoginView view;
        view.GoldText = atSignIn ? "500000" : "0";
        view.PointsText = "0";
        hall->ShowLoggedIn(view);
        EXPECT_EQ(TMemIniFile(UserConfigFile(visitor)).ReadString("user", "holds", "0"), atSignIn ? "1" : "0");
        if (!atSignIn) {
            hall->Show();
            FollowLink(hall, "room:1002,0,0,0");
            ASSERT_EQ(Rooms(hall).size(), 1u);
            Rooms(hall)[0]->onMoney(0, 0);
            EXPECT_EQ(TMemIniFile(UserConfigFile(visitor)).ReadString("user", "holds", "0"), "0");
            Rooms(hall)[0]->onMoney(500000, 0);
            EXPECT_EQ(TMemIniFile(UserConfigFile(visitor)).ReadString("user", "holds", "0"), "1");
        }
        delete hall;
        gLoginAccount.clear();
    }
    // Another account was the last: both visitors are still listed.
    TfrmHall* hall = MakeHall();
    win::WriteFileAtomic(UserDataFolder() + "lastlogin.dat", "[lastuser]\nuserid=someone\n");
    auto* login = new TfrmLogin(Application, *hall);
    EXPECT_GE(login->cbbUserID->Items()->IndexOf("guest90002"), 0);
    EXPECT_GE(login->cbbUserID->Items()->IndexOf("guest90003"), 0);
    delete login;
    delete hall;
}

// A password changed in a room is the one the next start signs in with when
// the user remembers his password, whether he signed in with his number or
// his name; when he does not, nothing is written.
TEST_F(HallTest, APasswordChangedInARoomIsTheRememberedOneAtTheNextStart)
{
    for (const char* account : {"10001", "demo"}) {
        for (const bool remember : {true, false}) {
            SCOPED_TRACE(std::string(account) + (remember ? " remembered" : " not remembered"));
            TfrmHall* hall = MakeHall();
            auto* login = new TfrmLogin(Application, *hall);
            login->cbbUserID->SetText(account);
            login->edtPassword->SetText("demo123");
            login->ckNotepwd->SetChecked(remember);
            ASSERT_TRUE(login->LoginFinished(0));
            hall->ReleaseLoginMutex();
            delete login;
            const std::string config = UserConfigFile(account);
            const std::optional<std::string> before = win::ReadFileBytes(config);
            ASSERT_TRUE(before.has_value());
            hall->ShowLoggedIn(THallLoginView{});
            gConfigFile = UserConfigFile("10001"); // as the login's answer names it
            hall->Show();
            FollowLink(hall, "room:1002,0,0,0");
            ASSERT_EQ(Rooms(hall).size(), 1u);
            Rooms(hall)[0]->onAccount(TOwnAccount{"alice", 1, "c0ffee", "demo456"});

            login = new TfrmLogin(Application, *hall);
            login->cbbUserID->SetText(account);
            login->cbbUserIDChange(login->cbbUserID);
            EXPECT_EQ(login->PasswordText(), remember ? "demo456" : "");
            EXPECT_EQ(login->ckNotepwd->GetChecked(), remember);
            if (!remember) {
                EXPECT_EQ(win::ReadFileBytes(config), before);
            }
            delete login;
            delete hall;
            gConfigFile.clear();
            gLoginAccount.clear();
        }
    }
}

// A user who remembers his password under his number and under his name
// and signs in with his name finds the one changed in a room under both at
// the next start.
TEST_F(HallTest, APasswordChangedInARoomIsRememberedUnderTheNameAndTheNumber)
{
    TfrmHall* hall = MakeHall();
    for (const char* account : {"10007", "carol"}) {
        auto* login = new TfrmLogin(Application, *hall);
        login->cbbUserID->SetText(account);
        login->edtPassword->SetText("demo123");
        login->ckNotepwd->SetChecked(true);
        ASSERT_TRUE(login->LoginFinished(0)) << account;
        hall->ReleaseLoginMutex();
        delete login;
    }
    hall->ShowLoggedIn(THallLoginView{});
    // Another account than the test before signs in: the sign-in is single
    // on the machine, and tests run side by side.
    gConfigFile = UserConfigFile("10007"); // as the login's answer names it
    hall->Show();
    FollowLink(hall, "room:1002,0,0,0");
    ASSERT_EQ(Rooms(hall).size(), 1u);
    Rooms(hall)[0]->onAccount(TOwnAccount{"carol", 1, "c0ffee", "carol456"});
    for (const char* account : {"10007", "carol"}) {
        SCOPED_TRACE(account);
        auto* login = new TfrmLogin(Application, *hall);
        login->cbbUserID->SetText(account);
        login->cbbUserIDChange(login->cbbUserID);
        EXPECT_EQ(login->PasswordText(), "carol456");
        delete login;
    }
    delete hall;
    gConfigFile.clear();
    gLoginAccount.clear();
}

// An area of the navigation list loads its rooms whether it was clicked or
// reached with the arrow keys.
TEST_F(HallTest, TheArrowKeysInTheAreaListLoadTheArea)
{
    TfrmHall* hall = MakeHall();
    std::vector<std::string> loaded;
    hall->wbHall->OnBeforeNavigate2 = [&](TObject*, const std::string& url, bool& cancel) {
        loaded.push_back(url);
        cancel = true;
    };
    hall->Show();
    hall->Navigator()->ResultReceived(
        "response({\"total\":\"3\",\"area\":["
        "{\"itemid\":1,\"name\":\"a\",\"kindid\":0,\"imgid\":1,\"count\":1,\"url\":\"one.jsp\"},"
        "{\"itemid\":2,\"name\":\"b\",\"kindid\":0,\"imgid\":1,\"count\":2,\"url\":\"two.jsp\"}]})",
        true);
    Pump();
    TbsSkinOfficeListBox* list = hall->lstNavigate;
    ASSERT_EQ(list->Items()->Count(), 2);
    list->CalcItemRects();
    const win::RECT first = list->Items()->GetItem(0)->ItemRect;
    Click(list, {first.left + 10, (first.top + first.bottom) / 2});
    Pump();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NE(loaded[0].find("one.jsp"), std::string::npos) << loaded[0];
    Key(win::VK_DOWN);
    Pump();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_NE(loaded[1].find("two.jsp"), std::string::npos) << loaded[1];
    EXPECT_NE(loaded[1].find("UserID=10001"), std::string::npos) << loaded[1];
    Key(win::VK_UP);
    Pump();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_NE(loaded[2].find("one.jsp"), std::string::npos) << loaded[2];
    delete hall;
}

// The service's room table shows the online counts of the navigation list:
// a refresh that changes those counts loads the table again, one that
// changes nothing leaves the page alone.
TEST_F(HallTest, TheRoomTableFollowsTheRefreshedCounts)
{
    TfrmHall* hall = MakeHall();
    hall->Show();
    const auto body = [&] { return hall->wbHall->Document().InnerText(hall->wbHall->Document().Body()); };
    const auto waitFor = [&](const std::string& AText) {
        for (int i = 0; i < 400 && body().find(AText) == std::string::npos; ++i) {
            Pump();
            usleep(5000);
        }
        return body().find(AText) != std::string::npos;
    };
    const auto page = [](int ACount) {
        return "response({\"total\":\"" + std::to_string(ACount) + "\",\"area\":[{\"itemid\":1,\"name\":\"a\","
               "\"kindid\":0,\"imgid\":1,\"count\":" + std::to_string(ACount) + ",\"url\":\"roomListNew.jsp\"}]})";
    };
    TNavigateManager& nav = *hall->Navigator();
    WriteFile("right.jsp", "<p>room 1001 online 2</p>");
    hall->wbHall->Navigate("file://" + folder.Path() + "right.jsp");
    ASSERT_TRUE(waitFor("online 2"));
    nav.ResultReceived(page(2), true); // the first list
    WriteFile("right.jsp", "<p>room 1001 online 3</p>");
    nav.ResultReceived(page(2), true); // the same counts
    EXPECT_FALSE(waitFor("online 3")) << "reloaded without a change";
    nav.ResultReceived(page(3), true);
    EXPECT_TRUE(waitFor("online 3"));
    EXPECT_EQ(hall->lbCount->GetCaption(), "3");

    // A rename in a room: the page greets by the name the service has now.
    WriteFile("right.jsp", "<p>welcome, alice2</p>");
    FollowLink(hall, "room:1002,0,0,0");
    ASSERT_FALSE(Rooms(hall).empty());
    Rooms(hall)[0]->onAccount(TOwnAccount{"alice2", 1, "", ""});
    EXPECT_TRUE(waitFor("welcome, alice2"));

    for (const char* url : {"http://h/right.jsp", "http://h/roomListNew.jsp?area=1", "http://h/x/right.jsp#top"})
        EXPECT_TRUE(IsRoomTablePage(url)) << url;
    for (const char* url : {"http://h/help.jsp", "http://h/right.jsp.bak", "about:blank", ""})
        EXPECT_FALSE(IsRoomTablePage(url)) << url;
}

TEST_F(HallTest, NarrowHallKeepsToolButtonsOffTheSearchButton)
{
    TfrmHall* hall = MakeHall();
    hall->Show();
    TbsSkinButton* tools[] = {hall->btnHomePage, hall->btnHT, hall->btnExchange, hall->btnAddGoldScore,
                              hall->btnHelp};
    auto visibleCount = [&] {
        int n = 0;
        const int searchRight = hall->btnSearch->GetLeft() + hall->btnSearch->GetWidth();
        for (TbsSkinButton* b : tools)
            if (b->GetVisible()) {
                EXPECT_GT(b->GetLeft(), searchRight) << b->GetName() << " at width " << hall->ClientWidth();
                ++n;
            }
        return n;
    };
    EXPECT_EQ(visibleCount(), 5);
    const int fullWidth = hall->GetWidth();
    for (int width : {960, 800, 720}) {
        hall->SetWidth(width);
        const int n = visibleCount();
        EXPECT_LT(n, 5) << width;
        EXPECT_TRUE(hall->btnHelp->GetVisible()) << "the rightmost keeps its place at " << width;
    }
    hall->SetWidth(fullWidth);
    EXPECT_EQ(visibleCount(), 5);
}

TEST_F(HallTest, SearchWaitsUntilTheBoxWasEntered)
{
    TfrmHall* hall = MakeHall();
    std::vector<std::string> pages;
    hall->wbHall->OnBeforeNavigate2 = [&](TObject*, const std::string& url, bool& cancel) {
        pages.push_back(url);
        cancel = true;
    };
    hall->Show();
    // The colour the box's text is drawn in.
    auto ink = [&] { return hall->edtSearch->Font()->GetColor(); };
    const TColor grey = static_cast<TColor>(0x999999);
    EXPECT_EQ(hall->edtSearch->GetText(), kSearchHint);
    EXPECT_EQ(ink(), grey) << "the hint in grey";
    hall->btnSearchClick(nullptr);
    char enter = '\r';
    hall->edtSearchKeyPress(hall->edtSearch, enter);
    EXPECT_TRUE(pages.empty());

    hall->edtSearch->SetFocus();
    Pump();
    EXPECT_EQ(hall->edtSearch->GetText(), "");
    hall->edtSearch->SetText("1002");
    EXPECT_EQ(ink(), clBlack) << "typed text in black";
    enter = '\r';
    hall->edtSearchKeyPress(hall->edtSearch, enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(pages, std::vector<std::string>{"http://127.0.0.1:9/roomListNew.jsp?roomFind=1002&UserID=10001&UserPass="});

    hall->edtSearch->SetText("");
    hall->edtSearchExit(hall->edtSearch);
    EXPECT_EQ(hall->edtSearch->GetText(), kSearchHint);
    EXPECT_EQ(ink(), grey) << "the hint in grey again";
    // Enter on the grey hint searches for nothing.
    pages.clear();
    enter = '\r';
    hall->edtSearchKeyPress(hall->edtSearch, enter);
    hall->btnSearchClick(nullptr);
    EXPECT_TRUE(pages.empty());
}

// Relative luminance of a 0xRRGGBB colour, and the contrast of two colours
// (1 = none, 21 = black on white).
double Luminance(uint32_t c)
{
    auto lin = [](uint32_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin((c >> 16) & 0xFF) + 0.7152 * lin((c >> 8) & 0xFF) + 0.0722 * lin(c & 0xFF);
}
double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text in a rectangle of the window's picture: the commonest colour is
// the ground, the pixel furthest from it the ink.
struct Ink {
    uint32_t ground = 0, ink = 0;
    double Contrast() const { return ::Contrast(ground, ink); }
};
Ink InkIn(TCustomForm* form, TControl* c, win::RECT r)
{
    const win::Image shot = win::headless::WindowImage(form->Handle());
    win::RECT window;
    win::GetWindowRect(form->Handle(), &window);
    std::map<uint32_t, int> count;
    std::vector<uint32_t> px;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const win::POINT p = c->ClientToScreen({x, y});
            px.push_back(shot.At(p.x - window.left, p.y - window.top) & 0xFFFFFFu);
            ++count[px.back()];
        }
    Ink ink;
    int most = 0;
    for (const auto& [colour, n] : count)
        if (n > most)
            most = n, ink.ground = colour;
    double best = 1;
    for (uint32_t colour : px)
        if (const double k = Contrast(colour, ink.ground); k > best)
            best = k, ink.ink = colour;
    return ink;
}

// With the shipped skin: the search box's hint is grey, hovered or not, and
// what the user typed stays in the edit's dark ink once the box is left.
TEST_F(HallTest, TheSearchBoxShowsTypedTextInInkAndOnlyItsHintInGrey)
{
    ShippedSkins skins(folder);
    if (!skins.Ready())
        GTEST_SKIP() << "the shipped skins are not built";
    win::ScopedVirtualClock clock(1000);
    TfrmHall* hall = MakeHall();
    hall->wbHall->OnBeforeNavigate2 = [](TObject*, const std::string&, bool& cancel) { cancel = true; };
    hall->Show();
    Pump();
    TbsSkinEdit* box = hall->edtSearch;
    const win::RECT text{2, 2, box->ClientWidth() - 2, box->ClientHeight() - 2};
    auto ink = [&] { return InkIn(hall, box, text).ink; };
    auto grey = [](uint32_t c) { return Luminance(c) > 0.25; };
    auto leave = [&] {
        MoveTo(hall->lbCount);
        for (int i = 0; i < 3; ++i) {
            clock->Advance(100);
            Pump();
        }
    };
    EXPECT_TRUE(grey(ink())) << std::hex << ink() << ": the hint";
    MoveTo(box);
    leave();
    EXPECT_TRUE(grey(ink())) << std::hex << ink() << ": the hint after a hover";

    Click(box);
    for (win::UINT key : {'1', '0', '0', '2'})
        Key(key);
    EXPECT_EQ(box->GetText(), "1002");
    EXPECT_FALSE(grey(ink())) << std::hex << ink() << ": typed, in the box";
    Click(hall->lstNavigate);
    leave();
    EXPECT_FALSE(box->Focused());
    EXPECT_FALSE(grey(ink())) << std::hex << ink() << ": typed, the box left";
    MoveTo(box);
    leave();
    EXPECT_FALSE(grey(ink())) << std::hex << ink() << ": typed, after a hover";

    // Emptied and left: the grey hint again.
    Click(box);
    box->SetText("");
    Click(hall->lstNavigate);
    leave();
    EXPECT_EQ(box->GetText(), kSearchHint);
    EXPECT_TRUE(grey(ink())) << std::hex << ink() << ": the hint again";
    delete hall;
}

// With the shipped skin: the current row of the area list, focused or not,
// keeps its grey online count about as readable as the other rows do (on
// the dark focused face it had little more than half their contrast).
TEST_F(HallTest, TheCurrentAreaRowKeepsItsOnlineCountReadable)
{
    ShippedSkins skins(folder);
    if (!skins.Ready())
        GTEST_SKIP() << "the shipped skins are not built";
    TfrmHall* hall = MakeHall();
    hall->wbHall->OnBeforeNavigate2 = [](TObject*, const std::string&, bool& cancel) { cancel = true; };
    hall->Show();
    Pump();
    TbsSkinOfficeListBox* list = hall->lstNavigate;
    for (const char* title : {"聊天大厅", "音乐天地"}) {
        TbsSkinOfficeItem* item = list->Items()->Add();
        item->SetTitle(title);
        item->SetCaption("当前在线人数:2");
        item->SetImageIndex(0);
    }
    Pump();
    // The caption line, under the title (12 pixels below the row's top, one
    // line high), right of the picture.
    auto caption = [&](int index) {
        const win::RECT row = list->Items()->GetItem(index)->ItemRect;
        return InkIn(hall, list, win::RECT{row.left + 60, row.top + 29, row.right - 4, row.bottom - 1});
    };
    const double plain = caption(1).Contrast();
    EXPECT_GT(plain, 2.0);
    Click(list, {80, list->Items()->GetItem(0)->ItemRect.top + 10});
    ASSERT_EQ(list->GetItemIndex(), 0);
    ASSERT_TRUE(list->Focused());
    const Ink focused = caption(0);
    EXPECT_GT(focused.Contrast(), plain * 0.7) << std::hex << focused.ink << " on " << focused.ground;
    Click(hall->edtSearch);
    const Ink current = caption(0);
    EXPECT_GT(current.Contrast(), plain * 0.7) << std::hex << current.ink << " on " << current.ground;
    delete hall;
}

TEST_F(HallTest, TrayIconAndItsMenu)
{
    TfrmHall* hall = MakeHall();
    Application->MainForm = hall;
    EXPECT_EQ(hall->CoolTrayIconHall->PopupMenu, hall->bsSkinPopupMenu1);
    hall->Show();
    // Minimising goes to the tray: the hall hides behind its icon.
    hall->CoolTrayIconHall->OnMinimizeToTray(hall->CoolTrayIconHall);
    EXPECT_FALSE(hall->GetVisible());
    EXPECT_TRUE(hall->CoolTrayIconHall->IconVisible());

    hall->NOpen->Click();
    EXPECT_TRUE(hall->GetVisible());
    EXPECT_NE(hall->GetWindowState(), TWindowState::wsMinimized);
    hall->CoolTrayIconHall->HideMainForm();
    hall->CoolTrayIconHall->OnClick(hall->CoolTrayIconHall);
    EXPECT_TRUE(hall->GetVisible());

    // The tray menu is the hall's skinned menu, opened at the press.
    hall->bsSkinPopupMenu1->Popup(600, 500);
    TbsSkinMenu* engine = hall->SKF->SkinMenu();
    ASSERT_TRUE(engine->MenuOpen);
    EXPECT_EQ(engine->LastLevel()->Items.size(), 2u);
    EXPECT_EQ(engine->LastLevel()->GetLeft(), 600);
    engine->CloseMenu();

    hall->NExit->Click();
    EXPECT_TRUE(Application->Terminated());
}

// The login window only hears from the exchange once it is set.
TEST_F(HallTest, ExchangeReachesTheLoginWindowOnceSet)
{
    struct Login : ILoginWindow {
        std::string AccountText() override { return "10001"; }
        std::string PasswordText() override { return "pw"; }
        void ShowLoginError(const std::string& AText) override { errors.push_back(AText); }
        bool LoginFinished(int) override { return true; }
        bool AskYesNo(const std::string&, const std::string&) override { return false; }
        void HideLoginWindow() override {}
        bool OpenUpdate() override { return true; }
        std::vector<std::string> errors;
    } login;
    TfrmHall* hall = MakeHall();
    EXPECT_EQ(hall->WebURL(), "http://127.0.0.1:9/");
    hall->ConnectLoginServer(0); // no socket library: nobody to tell yet
    hall->SetLoginWindow(&login);
    hall->ConnectLoginServer(0);
    EXPECT_EQ(login.errors, std::vector<std::string>{"连接服务器失败！"});
    EXPECT_TRUE(hall->CheckSingleLogin("hall-test-account"));
    hall->ReleaseLoginMutex();
    hall->SetLoginWindow(nullptr);

    // A login window that is a component is forgotten when it is freed.
    struct LoginForm : TForm, Login {
        using TForm::TForm;
    };
    auto* form = new LoginForm(nullptr);
    hall->SetLoginWindow(form);
    delete form;
    hall->ConnectLoginServer(0);
}

TEST_F(HallTest, DamagedInstallIsReportedAtCreation)
{
    WriteFile("loginsl.dat", "[server]\r\nServerCount=0\r\n");
    MakeHall();
    EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:错误:安装文件被损坏，请重新下载安装！"});
}

TEST_F(HallTest, WithoutAUsableSkinThePictureButtonsShowTheirCaptions)
{
    // No skin at all here (as after a refused skin file): each picture
    // button draws its default face with its word on it, not a blank square.
    TfrmHall* hall = MakeHall();
    hall->Show();
    Pump();
    win::PaintAllNow();
    const win::Image img = win::headless::WindowImage(hall->Handle());
    win::RECT frame{};
    win::GetWindowRect(hall->Handle(), &frame);
    ASSERT_EQ(img.width, frame.right - frame.left);
    for (TbsSkinButton* b : {hall->btnVIP, hall->btnSearch, hall->btnHomePage, hall->btnHelp}) {
        SCOPED_TRACE(b->GetCaption());
        EXPECT_FALSE(b->GetCaption().empty());
        EXPECT_EQ(b->SkinElementIndex, -1);
        const win::POINT at = b->ClientToScreen(win::POINT{0, 0});
        const int x0 = at.x - frame.left, y0 = at.y - frame.top;
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x0 + b->GetWidth() <= img.width && y0 + b->GetHeight() <= img.height);
        const uint32_t face = img.At(x0 + b->GetWidth() / 2, y0 + 2) & 0xFFFFFF;
        int ink = 0;
        for (int y = y0 + 2; y < y0 + b->GetHeight() - 2; ++y)
            for (int x = x0 + 2; x < x0 + b->GetWidth() - 2; ++x)
                if ((img.At(x, y) & 0xFFFFFF) != face) ++ink;
        EXPECT_GT(ink, 20) << "the caption is drawn";
    }
}

// The web buttons open their pages in the desktop's browser; when none can be
// started the user is told so, with the address, instead of nothing at all.
TEST_F(HallTest, WebButtonsSayWhenNoBrowserCanBeStarted)
{
    TfrmHall* hall = MakeHall();
    hall->Show();
    Pump();
    bool started = false;
    std::vector<std::string> opened;
    win::SetShellOpenRecorder([&](std::string_view u) {
        opened.emplace_back(u);
        return started;
    });
    for (const bool ok : {false, true}) {
        started = ok;
        for (TbsSkinButton* b : {hall->btnHomePage, hall->btnHelp}) {
            SCOPED_TRACE(b->GetCaption() + (ok ? " started" : " no browser"));
            dialogs.clear();
            opened.clear();
            Click(b, win::POINT{b->GetWidth() / 2, b->GetHeight() / 2});
            ASSERT_EQ(opened.size(), 1u);
            if (ok)
                EXPECT_TRUE(dialogs.empty());
            else
                EXPECT_EQ(dialogs, std::vector<std::string>{"MessageBox:提示:无法打开浏览器，请手动访问：\n" + opened[0]});
        }
    }
    win::SetShellOpenRecorder(nullptr);
}

} // namespace
