// The real start-up against the demo service, in this process: the main
// block runs on the headless display with a program folder whose server
// list points at an in-process service on ephemeral ports; a script plays
// the user (typing, clicking, answering boxes) whenever the program waits.
// Network replies arrive in real time, so the clock is the real one.

#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/shell/LoginExchange.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/shell/MainBlock.h"
#include "Client/ClientUI/core/LibCrypto.h"
#include "Client/ClientUI/core/ResModule.h"

#include "Client/ClientUI/shell/ExitMsgForm.h"
#include "support/ProgramFolder.h"
#include "support/FormTestKit.h"
#include "support/MainBlockScript.h"
#include "server/DemoServer.h"
#include "platform/components/Button.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Label.h"
#include "platform/html/HtmlView.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinExCtrls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A login window and hall that only exist to hold the one-login mutex, as a
// second copy of the program would.
struct OtherCopy : ILoginWindow, IHallWindow {
    std::string AccountText() override { return {}; }
    std::string PasswordText() override { return {}; }
    void ShowLoginError(const std::string&) override {}
    bool LoginFinished(int) override { return true; }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void HideLoginWindow() override {}
    bool OpenUpdate() override { return true; }
    void ShowError(const std::string&, const std::string&) override {}
    void NavigateHall(const std::string&) override {}
    void ShowLoggedIn(const THallLoginView&) override {}
    void CloseHall() override {}
};


class SignInTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Replies come over real sockets: timers must not be skipped ahead
        // while the script waits for them.
        win::SetClock(nullptr);
        for (const char* f : {"libLinkHost.so", "Filter.txt"}) dir.CopyShipped(f);
        server::DemoServerOptions o;
        o.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
        std::string err;
        ASSERT_TRUE(service.Start(o, &err)) << err;
        webURL = "http://127.0.0.1:" + std::to_string(service.HttpPort()) + "/";
        dir.Write("loginsl.dat", "[server]\r\nServerCount=1\r\nServerPort=" + std::to_string(service.LoginPort()) +
                                     "\r\nServer1=127.0.0.1\r\n[Other]\r\nPromotionID=0\r\nWebURL=" + webURL + "\r\n");
        SetDialogHook([this](TDialogRequest& r) {
            boxes.push_back(r.Text + "|" + r.Caption);
            return mrOk;
        });
    }
    void TearDown() override
    {
        service.Stop();
        FormTest::TearDown();
    }

    // Plays the steps, one whenever the program waits and the next one is
    // ready; fails and ends the program when one is not ready in time.
    void Play(std::vector<testx::Step> steps) { testx::PlayMainBlock(std::move(steps), boxes, TProgramImports{}); }

    testx::Step TypeAndLogin(std::string what, std::string account, std::string password)
    {
        return {std::move(what), [] { return frmLogin && frmLogin->Showing() && frmLogin->btnLogin->GetEnabled(); },
                [account, password, this] {
                    frmLogin->cbbUserID->SetText(account);
                    frmLogin->edtPassword->SetText(password);
                    Click(frmLogin->btnLogin);
                }};
    }
    testx::Step WaitBox(std::string what, size_t count)
    {
        return {std::move(what), [this, count] { return boxes.size() >= count; }, [] {}};
    }
    testx::Step HallFilled()
    {
        return {"the hall with its room list and navigation list",
                [] {
                    return frmHall && frmHall->Showing() && frmHall->lstNavigate->Items()->Count() > 0 &&
                           frmHall->lbCount->GetText() != "0" &&
                           frmHall->wbHall->Document().GetElementById("welcome") &&
                           frmHall->wbHall->Document().GetElementById("rooms");
                },
                [] {}};
    }
    testx::Step CloseAndConfirm()
    {
        return {"the exit question",
                [] { return frmExitMsg && frmExitMsg->Showing(); },
                [this] { Click(frmExitMsg->btnOK); }};
    }

    ProgramFolder dir;
    server::DemoServer service;
    std::string webURL;
    std::vector<std::string> boxes;
};

TEST_F(SignInTest, AWrongPasswordIsRefusedThenTheIdSignsInAndTheHallIsFilled)
{
    Play({
        TypeAndLogin("the login window", "10001", "wrong"),
        WaitBox("the refusal", 1),
        TypeAndLogin("the login window again", "10001", "demo123"),
        HallFilled(),
        {"closing the hall", [] { return true; }, [] { frmHall->Close(); }},
        CloseAndConfirm(),
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("|登录失败"), std::string::npos) << boxes[0];
    EXPECT_EQ(gLoginAccount, "") << "cleared at the stop";
    EXPECT_TRUE(std::filesystem::exists(dir.UserPath() + "Users/10001/Config.dat"));
    EXPECT_EQ(ReadWholeFile(dir.UserPath() + "lastlogin.dat").find("10001") != std::string::npos, true);
}

// Without the crypto library no password can be sent: the sign-in box names
// the library instead of calling the password wrong, and once it is there
// the same account signs in.
TEST_F(SignInTest, WithoutTheCryptoLibraryTheBoxNamesIt)
{
    SetCryptoMissingForTests(true);
    Play({
        TypeAndLogin("the login window", "10001", "demo123"),
        {"the refusal", [this] { return !boxes.empty(); }, [] { SetCryptoMissingForTests(false); }},
        TypeAndLogin("the login window again", "10001", "demo123"),
        HallFilled(),
        {"closing the hall", [] { return true; }, [] { frmHall->Close(); }},
        CloseAndConfirm(),
    });
    SetCryptoMissingForTests(false);
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), kCryptoMissingText);
    EXPECT_EQ(boxes[0].substr(boxes[0].find('|') + 1), "登录失败");
}

TEST_F(SignInTest, ASecondCopyOfTheSameAccountIsRefusedByNameUntilTheFirstLetsGo)
{
    OtherCopy other;
    TLoginExchange first(other, other, dir.Path(), dir.Path() + "libMissing.so");
    ASSERT_TRUE(first.ReadServerList());
    ASSERT_TRUE(first.CheckSingleLogin("demo"));
    std::string hallCaption;
    Play({
        TypeAndLogin("the login window", "demo", "demo123"),
        WaitBox("the refusal of a second login", 1),
        {"the first copy lets go", [] { return frmLogin->btnLogin->GetEnabled(); }, [&] { first.ReleaseLoginMutex(); }},
        TypeAndLogin("the login window again", "demo", "demo123"),
        HallFilled(),
        {"closing the hall", [] { return true; },
         [&] {
             hallCaption = frmHall->GetText();
             frmHall->Close();
         }},
        CloseAndConfirm(),
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("该用户号已经在本机上登"), std::string::npos) << boxes[0];
    EXPECT_EQ(hallCaption, "大厅(演示用户)");
}

} // namespace
