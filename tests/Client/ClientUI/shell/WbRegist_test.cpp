// The registration window against the in-process demo service: the page's
// form filled in by mouse and keyboard, sent, and the new account handed
// back when the window closes.

#include "Client/ClientUI/shell/WbRegistForm.h"
#include "platform/html/HtmlView.h"
#include "platform/html/UrlFetch.h"
#include "platform/win/Encoding.h"
#include "server/DemoServer.h"

#include "support/FormTestKit.h"
#include "support/HtmlViewKit.h"

#include <cstdlib>
#include <optional>
#include <thread>

namespace {

class WbRegistTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        server::DemoServerOptions o;
        o.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
        std::string err;
        ASSERT_TRUE(srv.Start(o, &err)) << err;
    }
    void TearDown() override
    {
        FormTest::TearDown();
        html::Fetch::StopAll(); // as the program does before it ends
        srv.Stop();
    }

    // Pumps until done() or a real-time limit (the pages come from a worker).
    bool PumpUntil(const std::function<bool()>& done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Types the three fields of the page's form by keyboard and presses its
    // button by mouse.
    void FillAndSend(TfrmWbRegist* regist, const char* account, const char* password, const char* nick)
    {
        html::Document& doc = regist->wbRgst->Document();
        ASSERT_TRUE(PumpUntil([&] { return doc.GetElementByName("NewAccount") != nullptr; }));
        auto field = testhtml::PointOver(regist->wbRgst, doc.GetElementByName("NewAccount"));
        ASSERT_TRUE(field);
        Click(regist->wbRgst, *field);
        win::headless::Type(account);
        Key(win::VK_TAB);
        win::headless::Type(password);
        Key(win::VK_TAB);
        win::headless::Type(nick);
        Pump();
        EXPECT_EQ(doc.GetAttribute(doc.GetElementByName("NickName"), "value"), nick);

        // The button: its caption is the page's.
        const html::Node* submit = nullptr;
        for (const html::Node* n = doc.GetElementByName("NickName"); n && !submit; n = n->parent)
            for (auto& c : n->children)
                if (c->tag == "input" && doc.GetAttribute(c.get(), "type") == "submit") submit = c.get();
        ASSERT_NE(submit, nullptr);
        EXPECT_EQ(doc.GetAttribute(submit, "value"), "注册");
        auto button = testhtml::PointOver(regist->wbRgst, submit);
        ASSERT_TRUE(button);
        Click(regist->wbRgst, *button);
    }

    server::DemoServer srv;
};

TEST_F(WbRegistTest, ANewAccountIsRegisteredThroughThePageAndHandedBack)
{
    std::string account, password;
    int handed = 0;
    auto* regist = new TfrmWbRegist(nullptr);
    regist->WebURL = "http://127.0.0.1:" + std::to_string(srv.HttpPort()) + "/";
    regist->OnAccount = [&](const std::string& a, const std::string& p) {
        account = a;
        password = p;
        ++handed;
    };
    regist->Show();
    html::Document& doc = regist->wbRgst->Document();
    FillAndSend(regist, "fresh_1", "s3cret pw", "新人");
    ASSERT_TRUE(PumpUntil([&] { return doc.GetElementById("LogonPassword") != nullptr; }));
    EXPECT_NE(regist->wbRgst->LocationURL().find("SoftReg.jsp?RegisterType=0&PromotionID=0&Charset=utf-8&"
                                                 "NewAccount=fresh_1&NewPassword=s3cret+pw&NickName="),
              std::string::npos);
    // The nickname typed in Chinese reaches the service as typed.
    const html::Node* nick = doc.GetElementById("NickName");
    ASSERT_NE(nick, nullptr);
    EXPECT_EQ(doc.InnerText(nick), "新人");

    regist->Close();
    Pump();
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(account, "fresh_1");
    EXPECT_EQ(password, "s3cret pw");
}

// A refused registration says why, and the form comes back holding what
// was typed: only the field named is typed again.
TEST_F(WbRegistTest, ARefusedRegistrationSaysWhyAndKeepsWhatWasTyped)
{
    int handed = 0;
    auto* regist = new TfrmWbRegist(nullptr);
    regist->WebURL = "http://127.0.0.1:" + std::to_string(srv.HttpPort()) + "/";
    regist->OnAccount = [&](const std::string& a, const std::string&) { handed += !a.empty(); };
    regist->Show();
    html::Document& doc = regist->wbRgst->Document();
    // A look-alike of the demo account's nickname 演示用户.
    FillAndSend(regist, "fresh_2", "s3cret pw", "演示用戸");
    ASSERT_TRUE(PumpUntil([&] { return doc.GetElementById("error") != nullptr; }));
    EXPECT_NE(doc.InnerText(doc.GetElementById("error")).find("昵称"), std::string::npos)
        << doc.InnerText(doc.GetElementById("error"));
    EXPECT_EQ(doc.GetAttribute(doc.GetElementByName("NewAccount"), "value"), "fresh_2");
    EXPECT_EQ(doc.GetAttribute(doc.GetElementByName("NewPassword"), "value"), "s3cret pw");
    EXPECT_EQ(doc.GetAttribute(doc.GetElementByName("NickName"), "value"), "演示用戸");
    regist->Close();
    Pump();
    EXPECT_EQ(handed, 0);
}

} // namespace
