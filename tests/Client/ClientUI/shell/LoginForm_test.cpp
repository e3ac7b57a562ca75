// The login window on the headless display, against a hall double: keys and
// boxes, the remembered accounts and passwords on disk, the login outcomes
// and the registration window's hand-over.

#include "Client/ClientUI/core/AES.h"
#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/shell/DownloadForm.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/shell/WbRegistForm.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Image.h"
#include "platform/components/IniFiles.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Registry.h"
#include "server/DemoServer.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinExCtrls.h"

#include "support/ProgramFolder.h"
#include "support/TempDir.h"
#include "support/FormTestKit.h"
#include "support/NoRoomOnDisk.h"

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

// Records what the login window asks of the hall instead of opening a connection. A test reads the
// connects list to see that a login was started, and sets allow to false to play an account that
// is logged in on this machine already.
struct FakeHall : ILoginHall {
    void ConnectLoginServer(uint16_t ALogin) override { connects.push_back(ALogin); }
    bool CheckSingleLogin(std::string_view AAccount) override
    {
        // The view is turned into a string of its own here, so the list stays valid after the
        // caller's text is gone.
        checked.emplace_back(AAccount);
        return allow;
    }
    void ReleaseLoginMutex() override { ++releases; }
    std::string WebURL() override { return web; }

    std::vector<uint16_t> connects;
    std::vector<std::string> checked;
    int releases = 0;
    bool allow = true;
    // Ends with a slash, since page names such as "Pwd_Set.jsp" are appended to it directly.
    std::string web;
};

// One message box as the dialog hook saw it. The defaulted comparison lets a test compare the
// whole list at once, so a missing, extra or reordered box fails as well as a wrong text.
struct Box {
    std::string caption, text;
    bool operator==(const Box&) const = default;
};
// GoogleTest finds this overload by the argument's namespace and uses it in failure messages,
// which then show caption and text.
void PrintTo(const Box& b, std::ostream* os) { *os << "[" << b.caption << "] " << b.text; }

// Gives a password in the form the account files hold it. Tests use it both to plant a file and to
// compare what was written, which works because the same password gives the same text each time.
std::string Encrypted(const std::string& APassword) { return EncryptString(APassword, "wqk", kb128); }

// Each test gets its own program folder, hall double and list of boxes. The window pointer is a
// plain one that Make overwrites, so a test that needs several windows one after the other deletes
// the old one first.
class LoginFormTest : public FormTest {
protected:
    // The demo service over the shipped data, as the hall's web server.
    void ServeTheHall(server::DemoServer& srv, const std::function<void(server::DemoServerOptions&)>& tune = {})
    {
        server::DemoServerOptions o;
        // QUENLO_SOURCE_DIR has to be set in the environment, because a std::string cannot be
        // built from the null pointer that getenv returns for an unset variable.
        o.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
        // Runs after the defaults and before Start, so a test can change any option, the data
        // folder included.
        if (tune)
            tune(o);
        std::string err;
        // A failed ASSERT leaves only this helper, not the test that called it. That is why the
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(srv.Start(o, &err)) << err;
        // The port is asked for after Start. The window builds its links from this address when it
        // is made, so the service has to be up before Make or Shown is called.
        hall.web = "http://127.0.0.1:" + std::to_string(srv.HttpPort()) + "/";
    }
    void SetUp() override
    {
        FormTest::SetUp();
        // Points the registry at a file in the test's own folder before a window exists, so that
        // the server choice is read from there and written back there.
        win::RegistryStore::SetFileForTests(pf.Path() + "registry.ini");
        gAppPath = pf.Path();
        // These are globals that outlive a test. Emptied here, a font or account left by an
        // earlier test cannot pass for one that the window under test has set.
        gRoomFont = gNotifyFont = gLabaFont = gLoginAccount = "";
        // Pages come straight from disk by default: what a test writes to "web/LoginBar.html" is
        // the banner page the window loads.
        hall.web = "file://" + pf.Path() + "web/";
        // Answers in the user's place so that no box blocks the test. A box with more than one
        // button gets Yes, one with a single button gets OK, and both are noted in the order they
        // came.
        SetDialogHook([this](TDialogRequest& r) {
            boxes.push_back({r.Caption, r.Text});
            return r.Buttons.size() > 1 ? mrYes : mrOk;
        });
    }
    void TearDown() override
    {
        FormTest::TearDown();
        win::RegistryStore::SetFileForTests("");
        gAppPath.clear();
    }

    // The configuration is raw INI text, so a test can plant odd spellings and broken values. It
    // has to be written before the window is made, since the account list is read then.
    void Account(const std::string& AName, const std::string& AConfig) const
    {
        pf.WriteUser("Users/" + AName + "/Config.dat", AConfig);
    }
    // Makes the window without showing it, which is enough for tests that only look at what is
    // read from and saved to disk.
    TfrmLogin* Make()
    {
        login = new TfrmLogin(Application, hall);
        return login;
    }
    // For tests that need focus, keys or page loading: the pump lets the events of showing the
    // window run before the test goes on.
    TfrmLogin* Shown()
    {
        Make()->Show();
        Pump();
        return login;
    }
    // Waits (real time) for what arrives from other threads.
    bool PumpUntil(const std::function<bool()>& APred)
    {
        // A steady clock keeps the ten second limit right even if the system time is changed. The
        // condition is tested before the limit, so one that came true in the last round still
        // counts, and one that holds at the start returns without pumping.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!APred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string Ini(const std::string& AFile, const char* ASection, const char* AKey) const
    {
        return TMemIniFile(pf.UserPath() + AFile).ReadString(ASection, AKey, "<none>");
    }
    bool InputsEnabled() const
    {
        // True only if all seven are enabled. When it is false at least one is disabled, which
        // does not mean that they all are; tests that care about a particular control ask it
        // directly.
        return login->cbbUserID->GetEnabled() && login->edtPassword->GetEnabled() && login->btnLogin->GetEnabled() &&
               login->btnRegist->GetEnabled() && login->btnVisitorLogin->GetEnabled() &&
               login->ckNotepwd->GetEnabled() && login->lbFindPwd->GetEnabled();
    }

    ProgramFolder pf;
    FakeHall hall;
    std::vector<Box> boxes;
    TfrmLogin* login = nullptr;
};

// ---------------------------------------------------------------- layout

TEST_F(LoginFormTest, LayoutAndStartState)
{
    // Written before the window is made, so that the server box starts on its second entry, index
    // 1, and not on the index 0 an untouched box might show as well.
    pf.Write("registry.ini", "[Software\\ZaruZode]\nNetType=1\n");
    ASSERT_TRUE(pf.CopyShipped("ResPack.dll"));
    gResDLL = std::make_unique<TResDLL>(pf.Path() + "ResPack.dll");
    Make();
    // The resource module goes before the picture is looked at, so the size checks hold only if
    // the window took the picture over while it was being made.
    gResDLL.reset();
    EXPECT_EQ(login->imgLoginbar->Picture()->GetWidth(), 412);
    EXPECT_EQ(login->imgLoginbar->Picture()->GetHeight(), 65);
    EXPECT_EQ(login->GetCaption(), "用户登录");
    EXPECT_EQ(login->ClientWidth(), 412);
    EXPECT_EQ(login->ClientHeight(), 283);
    EXPECT_EQ(login->imgLoginbar->GetWidth(), 412);
    EXPECT_EQ(login->imgLoginbar->GetHeight(), 65);
    EXPECT_EQ(login->imgLoginbar->GetTop(), 0);
    // The browser starts hidden and one pixel wide, and the picture fills the banner until the
    // page has proved to be the right one.
    EXPECT_FALSE(login->wbLoginBar->GetVisible());
    EXPECT_EQ(login->wbLoginBar->GetWidth(), 1);
    ASSERT_EQ(login->cbbServers->Items()->Count(), 2);
    EXPECT_EQ(login->cbbServers->Items()->Strings(0), "Quenlo视频-电信登录点");
    EXPECT_EQ(login->cbbServers->Items()->Strings(1), "Quenlo视频-网通登录点");
    EXPECT_EQ(login->cbbServers->GetItemIndex(), 1);
    EXPECT_EQ(login->lbServers->GetCaption(), "：选择区域");
    EXPECT_EQ(login->lbUserID->GetCaption(), "：用户名");
    EXPECT_EQ(login->lbPassword->GetCaption(), "：登录密码");
    EXPECT_EQ(login->lbFindPwd->GetCaption(), "密码找回");
    EXPECT_EQ(login->lbFindPwd->URL, hall.web + "Pwd_Set.jsp");
    EXPECT_EQ(login->ckAutoLogin->GetCaption(), "自动登录");
    EXPECT_EQ(login->ckNotepwd->GetCaption(), "记住密码");
    EXPECT_FALSE(login->ckAutoLogin->GetFlat() || login->ckNotepwd->GetFlat()) << "framed look";
    EXPECT_EQ(login->btnVisitorLogin->GetCaption(), "游客登录");
    EXPECT_EQ(login->btnLogin->GetCaption(), "登      录");
    EXPECT_EQ(login->btnRegist->GetCaption(), "注册新帐号");
    EXPECT_EQ(login->edtPassword->GetPasswordKind(), TbsPasswordKind::pkRoundRect);
    EXPECT_TRUE(win::DirectoryExists(pf.UserPath() + "Users"));

    // The flag goes in by reference. Starting from false, the close button leaves it so and the
    // minimize button turns it to true, so the second check cannot pass on a value left from the
    // first.
    bool visible = false;
    login->SKFActivateCustomObject("closebutton", visible);
    EXPECT_FALSE(visible);
    login->SKFActivateCustomObject("minimizebutton", visible);
    EXPECT_TRUE(visible);

    // The chosen line goes back to the registry.
    login->cbbServers->SetItemIndex(0);
    // The handler is called by hand, so the test does not depend on whether setting the index from
    // code raises the change event.
    login->cbbServersChange(login->cbbServers);
    EXPECT_EQ(win::RegistryStore::ReadInteger("Software\\ZaruZode", "NetType"), 0);
}

// The banner page replaces the picture only when it is the right page.
TEST_F(LoginFormTest, BannerPageShowsOnlyWhenItIsTheRightOne)
{
    // The right page carries an element with the id "successed"; the other one loads just as well
    // but lacks it, as an error page of a web server would.
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        pf.Write("web/LoginBar.html", right ? "<a id=\"successed\">hi</a>" : "<p>not found</p>");
        Shown();
        ASSERT_TRUE(PumpUntil([&] { return login->wbLoginBar->LocationURL().find("LoginBar") != std::string::npos; }));
        // Reaching the address does not mean that the window has judged the page yet. The wrong
        // page changes nothing that could be waited for, so a few more rounds give a mistaken
        // switch the time to show up.
        for (int i = 0; i < 5; ++i) Pump();
        EXPECT_EQ(login->wbLoginBar->GetVisible(), right);
        EXPECT_EQ(login->imgLoginbar->GetVisible(), !right);
        if (right) {
            EXPECT_EQ(login->wbLoginBar->GetWidth(), 412);
            EXPECT_EQ(login->wbLoginBar->GetHeight(), 65);
            EXPECT_EQ(login->wbLoginBar->GetTop(), 0);
        }
        delete login;
    }
}

// ---------------------------------------------------------------- keys and boxes

TEST_F(LoginFormTest, AccountBoxLetsOnlyAccountCharactersThrough)
{
    // The only account on disk, so the window chooses it and fills in its password, which the
    // typing below must first leave alone and then clear.
    Account("alice", "[user]\nisp=1\npath=" + Encrypted("pw") + "\n");
    Shown();
    ASSERT_EQ(login->PasswordText(), "pw");
    login->cbbUserID->SetText("");
    login->cbbUserID->Editor->SetFocus();

    // Dropped characters leave the text and the remembered password alone.
    win::headless::Type("!@#/\\:中");
    Pump();
    EXPECT_EQ(login->AccountText(), "");
    EXPECT_EQ(login->PasswordText(), "pw");
    EXPECT_TRUE(login->ckNotepwd->GetChecked());

    // One of each accepted kind: small and capital letters, a blank, digits and the three signs.
    // The first character that gets through makes it another account, so the remembered password
    // and its tick have to go.
    const std::string accepted = "az AZ09-._";
    win::headless::Type(accepted);
    Pump();
    EXPECT_EQ(login->AccountText(), accepted);
    EXPECT_EQ(login->PasswordText(), "");
    EXPECT_FALSE(login->ckNotepwd->GetChecked());

    // Put back from code so that Backspace has something to clear. Deleting counts as a change of
    // the account like typing: "az AZ09-._" becomes "az AZ09-." and the password goes.
    login->edtPassword->SetText("x");
    login->ckNotepwd->SetChecked(true);
    Key(win::VK_BACK);
    EXPECT_EQ(login->AccountText(), "az AZ09-.");
    EXPECT_EQ(login->PasswordText(), "");
    EXPECT_FALSE(login->ckNotepwd->GetChecked());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoginFormTest, EnterAndLoginButtonMessages)
{
    // One press of Enter, described by what is in the two boxes, which of them has the focus, and
    // what must follow.
    struct Case {
        const char* name;
        std::string account, password;
        bool inPassword; // Enter in the password box, else in the account box
        std::vector<Box> boxes;
        bool connects;
        bool passwordFocused;
    };
    const Box noAccount{"LoginError", "请输入帐号或用户号！"};
    const Box noPassword{"LoginError", "请输入用户密码！"};
    const Box bothNeeded{"登录错误", "帐号和密码不能为空！"};
    // Enter in the account box never logs in: with an account there it moves on to the password
    // box, and complains first if that is empty. Only Enter in the password box with both texts
    // present starts a login, and there the focus goes because the box is disabled while the login
    // runs.
    const Case cases[] = {
        {"account box, empty", "", "", false, {noAccount}, false, false},
        {"account box, no password", "bob", "", false, {bothNeeded}, false, true},
        {"account box, password there", "bob", "pw", false, {}, false, true},
        {"password box, no account", "", "pw", true, {noAccount}, false, true},
        {"password box, empty", "bob", "", true, {noPassword}, false, true},
        {"password box, both there", "bob", "pw", true, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown();
        // Cleared after the window is shown, so that only what the key press causes is compared.
        boxes.clear();
        hall.connects.clear();
        login->cbbUserID->SetText(c.account);
        login->edtPassword->SetText(c.password);
        if (c.inPassword)
            login->edtPassword->SetFocus();
        else
            login->cbbUserID->Editor->SetFocus();
        Key(win::VK_RETURN);
        EXPECT_EQ(boxes, c.boxes);
        // The braces give a list with the single element 1, the login number passed to the hall,
        // and not a list of one zero.
        EXPECT_EQ(hall.connects, c.connects ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
        EXPECT_EQ(login->edtPassword->Focused(), c.passwordFocused);
        // Enter is no typing: the password stays.
        EXPECT_EQ(login->PasswordText(), c.password);
        delete login;
    }
}

TEST_F(LoginFormTest, LoginButtonStartsTheLoginOnceAndGoesBusy)
{
    Shown();
    login->cbbUserID->SetText("bob");
    login->edtPassword->SetText("pw");
    // One click must give exactly one connection; a second entry in the list would fail the
    // comparison that follows.
    Click(login->btnLogin, {10, 10});
    EXPECT_EQ(hall.connects, std::vector<uint16_t>{1});
    EXPECT_FALSE(login->cbbUserID->GetEnabled());
    EXPECT_FALSE(login->edtPassword->GetEnabled());
    EXPECT_FALSE(login->btnLogin->GetEnabled());
    // Being busy with a login blocks only the account, the password and the login button.
    // Registering stays possible.
    EXPECT_TRUE(login->btnRegist->GetEnabled());

    // A refused login: the server's text, the password gone, ready again.
    login->ShowLoginError("密码错误");
    EXPECT_EQ(boxes, (std::vector<Box>{{"登录失败", "密码错误"}}));
    EXPECT_EQ(login->LoginMode, 3);
    EXPECT_EQ(login->PasswordText(), "");
    EXPECT_TRUE(InputsEnabled());
    EXPECT_TRUE(login->edtPassword->Focused());

    // Any key on the focused login button logs in, once.
    for (const win::UINT key : {win::UINT('A'), win::VK_RETURN, win::VK_SPACE}) {
        SCOPED_TRACE(key);
        // Each round starts from an empty list, so a key that logs in twice shows up as two
        // entries. The account "bob" is still in its box from the start of the test.
        hall.connects.clear();
        // The login of the round before left the button disabled, and a disabled control cannot
        // take the focus.
        login->SetBusy(false);
        login->edtPassword->SetText("pw");
        login->btnLogin->SetFocus();
        Pump();
        Key(key);
        EXPECT_EQ(hall.connects, std::vector<uint16_t>{1});
    }
}

// ---------------------------------------------------------------- accounts on disk

TEST_F(LoginFormTest, LoadsRememberedAccountsAndTheirSettings)
{
    // The accounts cover the cases one by one: alice has a password with blanks at its ends, bob
    // has "isp" 0 beside a stale password, and the sections are spelled both "[Font]" and
    // "[font]", which must read the same.
    Account("alice", "[user]\nisp=1\npath=" + Encrypted("  pw1 \t") + "\n[Font]\nroomfont=黑体,12,255,1,0,0\n");
    Account("bob", "[user]\nisp=0\npath=" + Encrypted("stale") + "\n[font]\nroomfont=  \nnotifyfont=Arial,9,0,0,0,0\n");
    // A guest account that is neither the last user nor marked as holding anything. It is left out
    // of the list, but its settings are still read when its name is entered.
    Account("visitor1", "[user]\ntype=guest\nisp=1\npath=" + Encrypted("v") + "\n");
    Account("carl", "[user]\nisp=1\npath=\n");
    // A stored password that cannot be decoded counts as none, and the account itself stays in the
    // list.
    Account("dora", "[user]\nisp=1\npath=not-hex\n");
    // A folder without a settings file and a plain file among the folders are passed over, which
    // leaves four accounts out of seven entries.
    std::filesystem::create_directories(pf.UserPath() + "Users/nofile");
    pf.WriteUser("Users/plainfile", "x");
    pf.WriteUser("lastlogin.dat", "[lastuser]\nuserid=bob\n");
    // bob's room font is only blanks, so the default has to replace this value. Had the window
    // skipped the blank entry, "keep" would still stand here.
    gRoomFont = "keep";

    Make();
    TStrings* items = login->cbbUserID->Items();
    ASSERT_EQ(items->Count(), 4);
    EXPECT_EQ(items->Strings(0), "alice");
    EXPECT_EQ(items->Strings(1), "bob");
    EXPECT_EQ(items->Strings(2), "carl");
    EXPECT_EQ(items->Strings(3), "dora");
    EXPECT_FALSE(login->ckAutoLogin->GetChecked());

    // The last user is chosen; "isp" 0 remembers no password.
    EXPECT_EQ(login->AccountText(), "bob");
    EXPECT_EQ(login->PasswordText(), "");
    EXPECT_FALSE(login->ckNotepwd->GetChecked());
    EXPECT_EQ(gRoomFont, kDefaultFontText);
    EXPECT_EQ(gNotifyFont, "Arial,9,0,0,0,0");
    EXPECT_EQ(gLabaFont, kDefaultFontText);

    struct Case {
        const char* account;
        const char* password;
        bool checked;
    };
    // The order matters for the check after the loop: alice sets a room font of her own, and the
    // accounts after her have none, so each must bring the default back instead of keeping hers.
    for (const Case& c : {Case{"alice", "  pw1 \t", true}, Case{"carl", "", false}, Case{"dora", "", false},
                          Case{"visitor1", "v", true}}) {
        SCOPED_TRACE(c.account);
        // Setting the text does what a choice from the list would do, and the handler called next
        // loads the settings that belong to that name.
        login->cbbUserID->SetText(c.account);
        login->cbbUserIDChange(login->cbbUserID);
        EXPECT_EQ(login->PasswordText(), c.password);
        EXPECT_EQ(login->ckNotepwd->GetChecked(), c.checked);
    }
    EXPECT_EQ(gRoomFont, kDefaultFontText);

    // An account without settings changes nothing.
    login->cbbUserID->SetText("alice");
    login->cbbUserIDChange(login->cbbUserID);
    EXPECT_EQ(gRoomFont, "黑体,12,255,1,0,0");
    login->cbbUserID->SetText("nobody");
    login->cbbUserIDChange(login->cbbUserID);
    EXPECT_EQ(login->PasswordText(), "  pw1 \t");
    EXPECT_EQ(gRoomFont, "黑体,12,255,1,0,0");
}

// Another member at the same machine types his own account over the one the
// window remembers, whether the box had the focus at the start or got it back
// by Shift+Tab: the remembered name goes, it is not kept after his text.
// A password with blanks, at its ends and inside, is what the next login
// sends, whichever way it reached the login window: remembered at a login,
// changed in the profile, handed over by the registration or visitor page.
TEST_F(LoginFormTest, APasswordWithBlanksIsSignedInWithAsTyped)
{
    // The first has a single blank at each end and inside, the second two blanks inside. HTML
    // collapses runs of blanks and trims easily, so the pages below are the likeliest places to
    // lose them.
    for (const std::string& pw : {std::string(" a b "), std::string("a  b ")}) {
        // The registration page and the visitor page name their fields differently; both forms
        // have to give the same account and password.
        const std::string span = "<span id=\"Account\">carol</span><span id=\"LogonPassword\">" + pw + "</span>";
        const std::string visitor = "<span id=\"Label1\">carol</span><span id=\"Label2\">" + pw + "</span>";
        // Takes the path of a real registration without a network: the page is loaded from text,
        // its fields are read into the registration window and then handed to LoginWith. The login
        // window stays open for the checks.
        auto fromPage = [&](const std::string& APage) {
            Shown();
            auto* regist = new TfrmWbRegist(login);
            regist->wbRgst->LoadFromString(APage);
            regist->ReadAccountFields();
            login->LoginWith(regist->AccountText, regist->PasswordText);
            delete regist;
        };
        const struct {
            const char* place;
            std::function<void()> give;
        } cases[] = {
            {"remembered at a login",
             [&] {
                 // Saved by one window and read by another, so the password has to survive the way
                 // through the file and not just stay in the box.
                 Make();
                 login->cbbUserID->SetText("carol");
                 login->edtPassword->SetText(pw);
                 login->ckNotepwd->SetChecked(true);
                 login->SaveSettings();
                 delete login;
                 Make();
             }},
            {"changed in the profile",
             [&] {
                 // An account that already remembers another password; the new one must replace
                 // it, blanks included, before the next window reads the file.
                 Account("carol", "[user]\nisp=1\npath=" + Encrypted("old") + "\n");
                 RememberChangedPassword("carol", "", pw);
                 Make();
             }},
            {"the registration page", [&] { fromPage(span); }},
            {"the visitor page", [&] { fromPage(visitor); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.place) + " [" + pw + "]");
            // Without this, the password kept by the case before could pass for the one this case
            // was meant to deliver. Removing a folder that is not there is no error.
            std::filesystem::remove_all(pf.UserPath() + "Users");
            c.give();
            EXPECT_EQ(login->AccountText(), "carol");
            EXPECT_EQ(login->PasswordText(), pw);
            delete login;
        }
    }
}

TEST_F(LoginFormTest, WhatTheUserTypesReplacesTheRememberedAccount)
{
    Account("demo", "[user]\nisp=0\n");
    pf.WriteUser("lastlogin.dat", "[lastuser]\nuserid=demo\n");
    Shown();
    ASSERT_EQ(login->AccountText(), "demo");
    ASSERT_TRUE(login->cbbUserID->Editor->Focused());
    // The typing must replace the whole name. If it were only added, the box would read
    // "demo10002".
    win::headless::Type("10002");
    Pump();
    EXPECT_EQ(login->AccountText(), "10002");

    Key(win::VK_TAB);
    ASSERT_TRUE(login->edtPassword->Focused());
    win::headless::Type("pw");
    // Coming back has to select the old text again, or the result would be "10002friend".
    ShiftTab();
    ASSERT_TRUE(login->cbbUserID->Editor->Focused());
    win::headless::Type("friend");
    Pump();
    EXPECT_EQ(login->AccountText(), "friend");
    delete login;
}

// A save cut short by a kill leaves its temporary beside the file, with
// what it was writing (a password among it); the next start removes it, and
// only it.
TEST_F(LoginFormTest, TheNextStartRemovesTheTemporariesOfACutShortSave)
{
    Account("carol", "[user]\nisp=0\n");
    // A temporary is named after its target with a dot and six characters added. This one says
    // "isp" 1 while the real file says 0, so the last check of the test would notice if it had
    // been moved into place.
    pf.WriteUser("Users/carol/Config.dat.a1B2c3", "[user]\nisp=1\npath=" + Encrypted("s3cret") + "\n");
    pf.WriteUser("Users/dan/Config.dat.Zz9Yy8", "[user]\n"); // its file never got there
    // This ending has six characters too, so the length alone must not decide. The file below has
    // a matching ending but the name of another file. Both belong to the user and have to stay.
    pf.WriteUser("Users/carol/Config.dat.backup", "mine");
    pf.WriteUser("Users/carol/notes.a1B2c3", "mine");
    pf.WriteUser("lastlogin.dat", "[lastuser]\nuserid=carol\n");
    pf.WriteUser("lastlogin.dat.q7Rt2k", "[lastuser]\nuserid=dan\n"); // cut short at a sign-in
    // All of them are made an hour old, those to be kept as well, so that these are spared for
    // their names and not for being new. The one written after this loop has a fitting name and is
    // spared for its age.
    for (const char* f : {"Users/carol/Config.dat.a1B2c3", "Users/dan/Config.dat.Zz9Yy8", "Users/carol/Config.dat.backup",
                          "Users/carol/notes.a1B2c3", "lastlogin.dat.q7Rt2k"})
        std::filesystem::last_write_time(pf.UserPath() + f,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    pf.WriteUser("Users/carol/Config.dat.n0w123", "[user]\n"); // another program's save under way
    Make();
    EXPECT_FALSE(std::filesystem::exists(pf.UserPath() + "lastlogin.dat.q7Rt2k"));
    // The temporary beside the last login names dan; the choice must come from the real file.
    EXPECT_EQ(login->AccountText(), "carol");
    EXPECT_FALSE(std::filesystem::exists(pf.UserPath() + "Users/carol/Config.dat.a1B2c3"));
    EXPECT_FALSE(std::filesystem::exists(pf.UserPath() + "Users/dan/Config.dat.Zz9Yy8"));
    EXPECT_TRUE(std::filesystem::exists(pf.UserPath() + "Users/carol/Config.dat.backup"));
    EXPECT_TRUE(std::filesystem::exists(pf.UserPath() + "Users/carol/notes.a1B2c3"));
    EXPECT_TRUE(std::filesystem::exists(pf.UserPath() + "Users/carol/Config.dat.n0w123"));
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "isp"), "0");
    delete login;
}

TEST_F(LoginFormTest, FirstAccountWhenTheLastUserIsNotListed)
{
    Account("alice", "[user]\n");
    Account("bob", "[user]\n");
    // The last user has no folder any more, so the window falls back to the first entry of the
    // list.
    pf.WriteUser("lastlogin.dat", "[lastuser]\nuserid=gone\n");
    Make();
    EXPECT_EQ(login->AccountText(), "alice");
}

TEST_F(LoginFormTest, SavedSettingsComeBackAtTheNextStart)
{
    Make();
    // The blanks around the name are dropped for the folder and for the last user, both of which
    // are looked for as "carol" below.
    login->cbbUserID->SetText(" carol ");
    login->edtPassword->SetText("s3cret");
    login->ckNotepwd->SetChecked(true);
    login->SaveSettings();

    const std::string config = ReadWholeFile(pf.UserPath() + "Users/carol/Config.dat");
    // Looks for the section as it is spelled in the file. The reads that follow ask for "Font" and
    // still find it, as the lookup ignores case.
    EXPECT_NE(config.find("[font]"), std::string::npos) << config;
    EXPECT_EQ(Ini("Users/carol/Config.dat", "Font", "roomfont"), kDefaultFontText);
    EXPECT_EQ(Ini("Users/carol/Config.dat", "Font", "notifyfont"), kDefaultFontText);
    EXPECT_EQ(Ini("Users/carol/Config.dat", "Font", "labafont"), kDefaultFontText);
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "path"), Encrypted("s3cret"));
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "isp"), "1");
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "type"), "<none>");
    EXPECT_EQ(Ini("lastlogin.dat", "lastuser", "userid"), "carol");
    // The remembered password is the user's alone, in a folder of the user's alone.
    struct stat st{};
    ASSERT_EQ(::stat((pf.UserPath() + "Users/carol/Config.dat").c_str(), &st), 0);
    // The mask drops the file type from the mode and leaves the permission bits: 0600 is read and
    // write for the owner, and 0700 on the folder lets only the owner enter it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((pf.UserPath() + "Users/carol").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    delete login;

    Make();
    EXPECT_EQ(login->AccountText(), "carol");
    EXPECT_EQ(login->PasswordText(), "s3cret");
    EXPECT_TRUE(login->ckNotepwd->GetChecked());

    // Not remembered any more; the fonts the room wrote stay.
    TIniFile(pf.UserPath() + "Users/carol/Config.dat").WriteString("Font", "roomfont", "Arial,10,0,0,0,0");
    login->ckNotepwd->SetChecked(false);
    login->SaveSettings();
    // The key stays with an empty value, so the old password is gone from the file and not merely
    // ignored because "isp" is 0.
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "path"), "");
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "isp"), "0");
    EXPECT_EQ(Ini("Users/carol/Config.dat", "Font", "roomfont"), "Arial,10,0,0,0,0");

    // A visitor's account is marked; it is listed while it is the last one
    // signed in or once it holds something, and only then.
    login->LoginMode = 2;
    login->ckNotepwd->SetChecked(true); // as a visitor's login does
    // From here on the account is a guest's with a remembered password, which the cases below rely
    // on after this window is gone.
    login->SaveSettings();
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "type"), "guest");
    delete login;
    struct Case {
        const char* name;
        const char* last;
        bool holds;
        bool listed;
    };
    // The order counts: the mark that the last case sets stays in the file, so a case without it
    // could not follow.
    for (const Case& c : {Case{"last signed in", "carol", false, true}, Case{"another signed in last", "dan", false, false},
                          Case{"holds gold", "dan", true, true}}) {
        SCOPED_TRACE(c.name);
        // Written anew each round, since it decides whether the guest account is still the last
        // one signed in.
        pf.WriteUser("lastlogin.dat", std::string("[lastuser]\nuserid=") + c.last + "\n");
        if (c.holds)
            RememberVisitorHolds(" carol ");
        Make();
        ASSERT_EQ(login->cbbUserID->Items()->Count(), c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(login->AccountText(), "carol");
            EXPECT_EQ(login->PasswordText(), "s3cret") << "signed in again from the list";
        }
        delete login;
    }
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "path"), Encrypted("s3cret")) << "marking keeps the rest";

    // An account of a member is never marked.
    Account("erin", "[user]\nisp=0\n");
    // Without "type=guest" in the file the call must leave it as it is, so the key is absent and
    // not merely empty.
    RememberVisitorHolds("erin");
    EXPECT_EQ(Ini("Users/erin/Config.dat", "user", "holds"), "<none>");
}

// On a disk that takes no byte more, a login still succeeds; a password the
// user unticked 记住密码 for, or changed in the profile, that its file cannot
// drop is said to lie there still (the file and its other settings stay), and
// a password to be remembered is said not to be.
TEST_F(LoginFormTest, OnAFullDiskThePasswordFileStaysAndTheUserIsToldWhatItHolds)
{
    const std::string config = pf.UserPath() + "Users/carol/Config.dat";
    // The message names the whole path, so that the user can find the file and delete it.
    const Box stillThere{"提示", "无法清除记住的密码，它仍保存在文件 " + config + " 中。"};
    struct Case {
        const char* name;
        bool remember;
        std::vector<Box> boxes;
    };
    // In both cases the old password stays in the file; what differs is what the user has to be
    // told. Unticked, it is that the password is still there; ticked, that the new one was not
    // kept.
    const Case cases[] = {
        {"unticked", false, {stillThere}},
        {"ticked", true, {{"提示", "无法保存设置，密码没有被记住。"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(pf.UserPath() + "Users");
        // The guest marks and the font are there to show that the failed save left the whole file
        // standing, and did not cut it short or write part of it.
        Account("carol", "[user]\nisp=1\npath=" + Encrypted("s3cret") +
                             "\ntype=guest\nholds=1\n[Font]\nroomfont=Arial,10,0,0,0,0\n");
        pf.WriteUser("lastlogin.dat", "[lastuser]\nuserid=carol\n");
        boxes.clear();
        Shown();
        ASSERT_EQ(login->PasswordText(), "s3cret");
        login->edtPassword->SetText("n3w");
        login->ckNotepwd->SetChecked(c.remember);
        login->btnLoginClick(login->btnLogin);
        {
            // The disk is full only while this object lives. The block ends before the checks, so
            // that the windows and files used there behave normally again.
            testx::NoRoomOnDisk full;
            EXPECT_TRUE(login->LoginFinished(0));
        }
        EXPECT_EQ(login->ModalResult, mrOk) << "the login stands";
        EXPECT_EQ(boxes, c.boxes);
        delete login;

        EXPECT_EQ(Ini("Users/carol/Config.dat", "Font", "roomfont"), "Arial,10,0,0,0,0");
        EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "type"), "guest");
        EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "holds"), "1");
        // A new window reads the file again. It must find "s3cret", the old password, and not the
        // "n3w" that could not be written.
        Make();
        login->cbbUserID->SetText("carol");
        login->cbbUserIDChange(login->cbbUserID);
        EXPECT_EQ(login->PasswordText(), "s3cret") << "what the file still holds";
        delete login;
    }

    // Back on a disk with room, the account is remembered as before.
    Make();
    login->cbbUserID->SetText("carol");
    login->edtPassword->SetText("n3w");
    login->ckNotepwd->SetChecked(true);
    login->SaveSettings();
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "path"), Encrypted("n3w"));
    EXPECT_EQ(Ini("Users/carol/Config.dat", "Font", "roomfont"), "Arial,10,0,0,0,0") << "kept where nothing was forgotten";
    delete login;

    // A password changed in the profile that cannot be written over the old.
    boxes.clear();
    {
        // Two things fail here, so two boxes are expected in this order: the new password could
        // not be remembered, and the old one could not be removed either.
        testx::NoRoomOnDisk full;
        RememberChangedPassword("carol", "", "n3wer");
    }
    EXPECT_EQ(boxes, (std::vector<Box>{{"提示", "无法记住新密码，下次登录时请输入新密码。"}, stillThere}));
    EXPECT_EQ(Ini("Users/carol/Config.dat", "Font", "roomfont"), "Arial,10,0,0,0,0");
}

// An account's folder, or its settings file, that is a link (to a folder
// outside with a settings file of its own) is neither read nor written: the
// remembered password never goes through it, and the user is told once.
TEST_F(LoginFormTest, ALinkedAccountFolderOrFileIsNeitherReadNorWritten)
{
    // The notice is given once and then held back. Forgetting an earlier one keeps the count at
    // the end at one, whatever ran before this test.
    ForgetUnsafeFolderNoticeForTests();
    testutil::TempDir outside;
    // Written in binary with its own line ends, so that it can be compared byte for byte
    // afterwards.
    const std::string planted = "[user]\r\nisp=1\r\npath=" + Encrypted("planted") + "\r\n";
    std::ofstream(outside / "Config.dat", std::ios::binary) << planted;
    std::ofstream(outside / "File.dat", std::ios::binary) << planted;
    std::filesystem::create_directories(pf.UserPath() + "Users/dave");
    // The two ways in: carol's whole folder is a link, while dave has a real folder in which only
    // the settings file is one.
    std::filesystem::create_directory_symlink(outside.Path(), pf.UserPath() + "Users/carol");
    std::filesystem::create_symlink(outside / "File.dat", pf.UserPath() + "Users/dave/Config.dat");

    Make();
    EXPECT_EQ(login->cbbUserID->Items()->Count(), 0) << "nothing read through a link";
    for (const char* account : {"carol", "dave"}) {
        login->cbbUserID->SetText(account);
        login->edtPassword->SetText("s3cret");
        login->ckNotepwd->SetChecked(true);
        login->SaveSettings();
        // Saved twice for each of the two accounts, four attempts in all, and still only one box
        // may come.
        login->SaveSettings();
    }
    // Collects everything in the outside folder, so a new file beside the two, such as a
    // temporary, fails the comparison as surely as a changed one.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(outside.Path()))
        files[e.path().filename().string()] = ReadWholeFile(e.path());
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"Config.dat", planted}, {"File.dat", planted}}));
    // The link itself has to be there still; replacing it with a real file would count as writing
    // too.
    EXPECT_TRUE(std::filesystem::is_symlink(pf.UserPath() + "Users/dave/Config.dat"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("链接"), std::string::npos) << boxes[0].text;
    delete login;
}

// Every file below a folder with its bytes, to see that nothing changed;
// not the fixture's stand-in of the registry, which it keeps there.
std::map<std::string, std::string> FilesBelow(const std::string& AFolder)
{
    std::map<std::string, std::string> out;
    // Folders are listed too, so a new empty one is noticed. Searching backwards from position 0
    // is a test for the beginning of the name, so files whose names merely start with
    // "registry.ini" are left out as well.
    for (const auto& e : std::filesystem::recursive_directory_iterator(AFolder))
        if (e.path().filename().string().rfind("registry.ini", 0) != 0)
            out[e.path().string()] = e.is_regular_file() ? ReadWholeFile(e.path()) : "<folder>";
    return out;
}

TEST_F(LoginFormTest, TwoUsersOfOneProgramFolderSeeOnlyTheirOwnRememberedAccount)
{
    // Copied into a string at once, because the pointer from getenv may become invalid when setenv
    // changes the variable further down.
    const std::string firstHome = std::getenv("XDG_DATA_HOME");
    testutil::TempDir secondHome;
    // Taken before the first window is made, so the comparison at the end covers all the starts
    // and saves of both users.
    const auto programBefore = FilesBelow(pf.Path());
    const auto signIn = [&](const char* AAccount, const char* APassword) {
        Make();
        login->cbbUserID->SetText(AAccount);
        login->edtPassword->SetText(APassword);
        login->ckNotepwd->SetChecked(true);
        login->SaveSettings();
        delete login;
    };

    signIn("alice", "alice-pw");
    // A second person on the same machine starts the same program.
    setenv("XDG_DATA_HOME", secondHome.Path().c_str(), 1);
    // With another data folder the window must start empty, although the program folder is the
    // same and alice has just signed in from it.
    Make();
    EXPECT_EQ(login->cbbUserID->Items()->Count(), 0);
    EXPECT_EQ(login->AccountText(), "");
    EXPECT_EQ(login->PasswordText(), "");
    delete login;
    signIn("bob", "bob-pw");
    Make();
    ASSERT_EQ(login->cbbUserID->Items()->Count(), 1);
    EXPECT_EQ(login->AccountText(), "bob");
    EXPECT_EQ(login->PasswordText(), "bob-pw");
    delete login;

    // The first person's start is as they left it.
    setenv("XDG_DATA_HOME", firstHome.c_str(), 1);
    Make();
    ASSERT_EQ(login->cbbUserID->Items()->Count(), 1);
    EXPECT_EQ(login->AccountText(), "alice");
    EXPECT_EQ(login->PasswordText(), "alice-pw");
    // Shows where the accounts lie: in a "quenlo" folder below the user's data folder, not in the
    // shared program folder.
    EXPECT_TRUE(std::filesystem::exists(secondHome.Path() + "quenlo/Users/bob/Config.dat"));
    EXPECT_EQ(FilesBelow(pf.Path()), programBefore) << "the program folder is only read";
}

TEST_F(LoginFormTest, AccountTextsThatAreNoFolderNameStayOutOfTheProgramFolder)
{
    // Files that "Users\..\Config.dat" and "Users\.\Config.dat" would name.
    const std::string outside = "[user]\nisp=0\n";
    pf.WriteUser("Config.dat", outside);
    pf.WriteUser("Users/Config.dat", outside);
    Make();
    // A name nobody else keeps in the temporary folder, two levels up.
    for (const char* acc : {"..", ".", "a\\..\\..\\quenlo-escaped", "../quenlo-escaped", "c:x"}) {
        SCOPED_TRACE(acc);
        login->cbbUserID->SetText(acc);
        login->edtPassword->SetText("pw");
        login->ckNotepwd->SetChecked(true);
        login->SaveSettings();
        login->cbbUserIDChange(login->cbbUserID);
        // Only the folder is refused. The name itself is still kept as the last user, letter for
        // letter, since there it is a value and not part of a path.
        EXPECT_EQ(Ini("lastlogin.dat", "lastuser", "userid"), acc);
    }
    EXPECT_EQ(ReadWholeFile(pf.UserPath() + "Config.dat"), outside);
    EXPECT_EQ(ReadWholeFile(pf.UserPath() + "Users/Config.dat"), outside);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(pf.UserPath()).parent_path().parent_path() / "quenlo-escaped"));
    // The single entry is the Config.dat planted above, so none of the five names has made a
    // folder or a file here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pf.UserPath() + "Users"),
                            std::filesystem::directory_iterator{}),
              1);
    EXPECT_EQ(TfrmLogin::ConfigFileOf("乗"), pf.UserPath() + "Users\\乗\\Config.dat"); // trail byte 0x5C
}

// ---------------------------------------------------------------- outcomes

TEST_F(LoginFormTest, LoginOutcomes)
{
    // One answer to a login with what must follow from it: the dialog's result, the boxes, whether
    // the hall's mutex is released, and whether the account is saved.
    struct Case {
        const char* name;
        int result;
        bool allow;
        TModalResult modal;
        bool finished;
        std::vector<Box> boxes;
        int releases;
        bool saved;
    };
    // An accepted login that the hall then refuses gives the mutex back and keeps the window open,
    // so its result stays mrNone. A needed update ends the dialog too, but as cancelled and with
    // nothing saved.
    const Case cases[] = {
        {"accepted", 0, true, mrOk, true, {}, 0, true},
        {"logged in here already", 0, false, mrNone, false, {{"提示", "该用户号已经在本机上登录了！"}}, 1, false},
        {"update needed", 1, true, mrCancel, true, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(pf.UserPath() + "Users");
        std::filesystem::remove(pf.UserPath() + "lastlogin.dat");
        boxes.clear();
        // Empties the lists and counters of the previous case and puts allow back to true, so the
        // case's own value has to be set after it.
        hall = FakeHall{};
        hall.allow = c.allow;
        gLoginAccount.clear();
        Shown();
        // The trailing blank tells the two uses apart: the hall and gLoginAccount get "Demo " as
        // typed, while the folder on disk is "Demo".
        login->cbbUserID->SetText("Demo ");
        login->edtPassword->SetText("pw");
        login->btnLoginClick(login->btnLogin);
        // Makes sure the window is really busy, so that finding the inputs enabled after a refusal
        // shows that LoginFinished released them.
        ASSERT_FALSE(login->btnLogin->GetEnabled());

        EXPECT_EQ(login->LoginFinished(c.result), c.finished);
        EXPECT_EQ(login->ModalResult, c.modal);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(hall.releases, c.releases);
        if (c.result == 0) {
            EXPECT_EQ(hall.checked, std::vector<std::string>{"Demo "}); // letter for letter
        }
        EXPECT_EQ(gLoginAccount, c.saved ? "Demo " : "");
        EXPECT_EQ(win::FileExists(pf.UserPath() + "Users\\Demo\\Config.dat"), c.saved);
        if (!c.allow) {
            EXPECT_TRUE(InputsEnabled());
        }
        delete login;
    }
}

// A visitor login refused on this machine, then an ordinary one: the
// ordinary account is not saved as a visitor's.
TEST_F(LoginFormTest, ARefusedVisitorLoginDoesNotMarkTheNextAccount)
{
    Shown();
    login->LoginMode = 2;
    // The hall turns down a login the server accepted. The visitor's mode has to be dropped at
    // that point, or the guest mark would be written for the next account that gets in.
    hall.allow = false;
    login->cbbUserID->SetText("visitor9");
    EXPECT_FALSE(login->LoginFinished(0));
    EXPECT_EQ(login->LoginMode, 3);
    hall.allow = true;
    login->cbbUserID->SetText("carol");
    login->edtPassword->SetText("pw");
    EXPECT_TRUE(login->LoginFinished(0));
    EXPECT_EQ(Ini("Users/carol/Config.dat", "user", "type"), "<none>");
    delete login;
}

TEST_F(LoginFormTest, UpdateWindowIsMadeOnceAndGoesWithTheLoginWindow)
{
    Shown();
    // True because the hook answers Yes to a box with more than one button.
    EXPECT_TRUE(login->AskYesNo("更新？", "提示"));
    EXPECT_EQ(boxes, (std::vector<Box>{{"提示", "更新？"}}));
    // One step for each time the update window is opened; each sets the result that ends the
    // window's dialog.
    Script({[] { frmDownload->ModalResult = mrOk; }, [] { frmDownload->ModalResult = mrOk; }});
    EXPECT_TRUE(login->OpenUpdate());
    TfrmDownload* first = frmDownload;
    ASSERT_NE(first, nullptr);
    // As the login window owns it, deleting the login window deletes this one too. The last check
    // sees that the global pointer is emptied then and does not point at a freed window.
    EXPECT_EQ(first->Owner(), login);
    EXPECT_TRUE(login->OpenUpdate());
    EXPECT_EQ(frmDownload, first);

    // An installer that could not be started: the login window is back,
    // ready, and its dialog goes on.
    login->ModalResult = mrCancel; // as the version's refusal left it
    login->Hide();
    // Together with the hidden window and the cancelled result this is the state OpenUpdate has to
    // undo if the installer does not start: the result back to mrNone, the window visible, the
    // inputs enabled.
    login->SetBusy(true);
    Script({[] { frmDownload->ModalResult = kInstallerNotStarted; }});
    EXPECT_FALSE(login->OpenUpdate());
    EXPECT_EQ(login->ModalResult, mrNone);
    EXPECT_TRUE(login->GetVisible());
    EXPECT_TRUE(login->btnLogin->GetEnabled());
    delete login;
    EXPECT_EQ(frmDownload, nullptr);
}

// ---------------------------------------------------------------- registration

TEST_F(LoginFormTest, PageFieldsAndLoginWith)
{
    struct Case {
        const char* page;
        const char* account;
        const char* password;
    };
    // "Account" and "LogonPassword" win over "Label1" and "Label2" wherever they stand: the second
    // page gives "b" and "q", not "a" and "r". The third shows that a name serves as well as an
    // id, and that an input without text gives an empty field.
    const Case cases[] = {
        {"<span id=\"Label1\">v100</span><span id=\"Label2\">p1</span>", "v100", "p1"},
        {"<span id=\"Label1\">a</span><span id=\"Account\">b</span>"
         "<span id=\"LogonPassword\">q</span><span id=\"Label2\">r</span>",
         "b", "q"},
        {"<input name=\"Account\"><b name=\"LogonPassword\">n</b>", "", "n"},
        {"<p>nothing</p>", "", ""},
    };
    Shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        auto* regist = new TfrmWbRegist(login);
        regist->wbRgst->LoadFromString(c.page);
        regist->ReadAccountFields();
        EXPECT_EQ(regist->AccountText, c.account);
        EXPECT_EQ(regist->PasswordText, c.password);
        delete regist;

        hall.connects.clear();
        // Everything is disabled first, so that enabled inputs afterwards are the work of
        // LoginWith.
        login->SetInputsEnabled(false);
        login->cbbUserID->SetText("before");
        login->LoginWith(c.account, c.password);
        // Looks at the first character of each, so an empty text counts as missing. On the third
        // page the account is empty: no connection is made, the inputs are enabled and the box
        // still says "before".
        const bool both = *c.account && *c.password;
        // Enabled again; a login started keeps its own three inputs busy.
        EXPECT_EQ(InputsEnabled(), !both);
        EXPECT_TRUE(login->btnRegist->GetEnabled() && login->btnVisitorLogin->GetEnabled());
        EXPECT_EQ(hall.connects.size(), both ? 1u : 0u);
        EXPECT_EQ(login->AccountText(), both ? c.account : "before");
    }
}

TEST_F(LoginFormTest, RegistrationWindowHandsTheNewAccountOverAndFreesItself)
{
    Shown();
    // Has to be there before the button is pressed, as the number ends up in the address of the
    // page that the window opens.
    pf.Write("loginsl.dat", "[Other]\nPromotionID=42\n");
    TfrmWbRegist* seen = nullptr;
    // Runs while btnRegistClick is inside the window's dialog. Nothing hands the window out, so it
    // is looked up among the open forms.
    Script({[&] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TfrmWbRegist*>(Screen->Forms(i))) seen = f;
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->GetCaption(), "用户注册");
        EXPECT_EQ(seen->ClientWidth(), 562);
        EXPECT_EQ(seen->ClientHeight(), 449);
        EXPECT_EQ(seen->PageURL(), hall.web + "SoftReg.jsp?RegisterType=0&PromotionID=42");
        EXPECT_EQ(seen->wbRgst->LocationURL(), seen->PageURL());
        // Takes the place of the page a finished registration would show; closing the window then
        // reads the fields and passes them to the login.
        seen->wbRgst->LoadFromString("<span id=\"Account\">newbie</span><span id=\"LogonPassword\">np</span>");
        seen->Close();
    }});
    login->btnRegistClick(login->btnRegist);
    // Lets the closed window be freed. From here on the pointer found above must not be used,
    // which is why the last line searches the open forms instead.
    Pump();
    EXPECT_EQ(login->LoginMode, 0);
    EXPECT_EQ(login->AccountText(), "newbie");
    EXPECT_EQ(login->PasswordText(), "np");
    EXPECT_EQ(hall.connects, std::vector<uint16_t>{1});
    for (int i = 0; i < Screen->FormCount(); ++i) EXPECT_EQ(dynamic_cast<TfrmWbRegist*>(Screen->Forms(i)), nullptr);
}

// The visitor page of the demo service, loaded unseen, logs the visitor in
// and the account is kept as a visitor's with its password.
TEST_F(LoginFormTest, VisitorLoginThroughTheServicePage)
{
    server::DemoServer srv;
    ASSERT_NO_FATAL_FAILURE(ServeTheHall(srv));

    Shown();
    login->btnVisitorLoginClick(login->btnVisitorLogin);
    EXPECT_EQ(login->LoginMode, 2);
    EXPECT_FALSE(login->btnRegist->GetEnabled());
    EXPECT_FALSE(login->cbbUserID->GetEnabled());
    // A connection is the sign that the page has arrived, its fields were read and the login was
    // started with them. The page loads in its own time, so nothing before this may expect an
    // account.
    ASSERT_TRUE(PumpUntil([&] { return !hall.connects.empty(); }));
    EXPECT_TRUE(login->ckNotepwd->GetChecked());
    // The service makes up the account and its password, so they are taken from the boxes and
    // compared with what the file holds after the login.
    const std::string account = login->AccountText();
    const std::string password = login->PasswordText();
    EXPECT_FALSE(account.empty());
    EXPECT_FALSE(password.empty());
    EXPECT_TRUE(login->btnRegist->GetEnabled());

    ASSERT_TRUE(login->LoginFinished(0));
    EXPECT_EQ(Ini("Users/" + account + "/Config.dat", "user", "type"), "guest");
    EXPECT_EQ(Ini("Users/" + account + "/Config.dat", "user", "path"), Encrypted(password));
    EXPECT_EQ(Ini("Users/" + account + "/Config.dat", "user", "isp"), "1");
    delete login;
    srv.Stop();
}

// The service makes visitor accounts at a pace. Once it refuses, the user
// reads the page's reason, the window is usable again and no password is
// marked to be remembered.
TEST_F(LoginFormTest, ARefusedVisitorAccountSaysThePagesReason)
{
    server::DemoServer srv;
    ASSERT_NO_FATAL_FAILURE(ServeTheHall(srv, [](server::DemoServerOptions& o) {
        // Three accounts may be made at once, and after that one every 20 * 60 * 1000 = 1,200,000
        // ms, which is 20 minutes. That is where the number in the expected message comes from.
        o.Registration.AllBurst = 3;
        o.Registration.AllEveryMs = 20 * 60 * 1000;
    }));
    // Tries until a box appears, with ten rounds as a limit so that a service that never refuses
    // fails the checks below instead of running on.
    for (int tries = 0; tries < 10 && boxes.empty(); ++tries) {
        // Does nothing in the first round, when the pointer is still null; later it removes the
        // window whose visitor login went through.
        delete login;
        Shown();
        // The list must tell only of the latest try. Empty at the end, it shows that the refused
        // try started no login, whatever the earlier ones did.
        hall.connects.clear();
        login->btnVisitorLoginClick(login->btnVisitorLogin);
        // Either outcome ends the wait: a connection for an account that was made, or a box for a
        // refusal.
        ASSERT_TRUE(PumpUntil([&] { return !hall.connects.empty() || !boxes.empty(); })) << "nothing happened";
    }
    // The pace's next place, in 20 minutes.
    EXPECT_EQ(boxes, (std::vector<Box>{{"登录失败", "游客登录太频繁，请20分钟后再试。"}}));
    EXPECT_EQ(hall.connects, std::vector<uint16_t>{});
    EXPECT_FALSE(login->ckNotepwd->GetChecked());
    EXPECT_TRUE(InputsEnabled());
    // The visitor's mode must be gone as well, so that an ordinary login made next is not saved as
    // a guest's.
    EXPECT_NE(login->LoginMode, kRegisterVisitor);
    delete login;
    srv.Stop();
}

} // namespace
