// Lines other members send, through the whole road: a member's engine
// client talks to the demo service, the service relays, this process's room
// window (real engine library) shows the line. What the public view then
// holds is what every member would see.

#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "support/FormTestKit.h"
#include "support/InertMarkup.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "platform/html/HtmlWindow.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"
#include "platform/win/drivers/headless/Headless.h"
#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/HostApplication.h"
#include "server/DemoServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

extern "C" void EngineHostSetRoomPort(uint16_t APort);

using namespace win;

namespace {

class ChatFromOthersTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        win::SetClock(nullptr); // replies come over real sockets
        gAppPath = dir.Path();
        std::filesystem::create_symlink(std::string(std::getenv("QUENLO_BIN_DIR")) + "/libEngineHost.so",
                                        dir.Path() + "libEngineHost.so");
        SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
        options.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
        options.MinChatIntervalMs = 0;
        std::string err;
        ASSERT_TRUE(service.Start(options, &err)) << err;
        EngineHostSetRoomPort(service.RoomPorts().at(0));
        SetDialogHook([](TDialogRequest&) { return mrOk; });
        room = new TfrmRoom(Application);
        room->AddRoomServer(0x0100007F);
        room->EnterRoom(1001, 10001, "", MD5Hex("demo123"), 31001, false);
        ASSERT_TRUE(Until([&] { return room->Showing() && !room->tmrReConnect->GetEnabled(); }));
        ASSERT_TRUE(other.Enter(service.RoomPorts().at(0), 1001, 10002, "friend123"));
    }
    void TearDown() override
    {
        delete room;
        Pump();
        EngineHostSetRoomPort(0);
        service.Stop();
        gAppPath.clear();
        FormTest::TearDown();
    }
    bool Until(const std::function<bool()>& done, int ms = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    THtmlView* Public() { return room->frameChatView->hcvPublic->wb; }
    std::string PublicText() { return Public()->Document().InnerText(Public()->Document().Body()); }
    // The other member says AHtml to everyone; true once its end marker shows.
    bool Say(const std::string& AHtml, const std::string& AMarker)
    {
        if (!other.Send(sdk::engine::SendChat{0, "", 0, 0, AHtml})) return false;
        return Until([&] { return PublicText().find(AMarker) != std::string::npos; });
    }

    ProgramFolder dir;
    server::DemoServerOptions options;
    server::DemoServer service;
    servertest::EngineClient other;
    TfrmRoom* room = nullptr;
};

// Every element and attribute under n, as "tag" and "tag@attr=value".
void Collect(const html::Node* n, std::vector<std::string>& out)
{
    for (const auto& c : n->children) {
        if (!c->IsElement()) continue;
        out.push_back(c->tag);
        for (const auto& [k, v] : c->attrs) out.push_back(c->tag + "@" + k + "=" + v);
        Collect(c.get(), out);
    }
}

TEST_F(ChatFromOthersTest, HostileLinesArriveInert)
{
    const std::vector<testx::HostileMarkup>& cases = testx::HostileMarkupCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string marker = "M" + std::to_string(i) + "M";
        ASSERT_TRUE(Say("<FONT STYLE=\"font:10pt\">" + marker + cases[i].markup + "</FONT>", marker)) << cases[i].markup;
        EXPECT_NE(PublicText().find(cases[i].shows), std::string::npos) << cases[i].markup;
    }
    EXPECT_EQ(testx::LiveMarkup(Public()->Document().Body()), std::vector<std::string>{});
    std::vector<std::string> seen;
    Collect(Public()->Document().Body(), seen);
    // The member's own link still works as a link.
    auto starts = [&](const std::string& head) {
        return std::find_if(seen.begin(), seen.end(), [&](const std::string& s) { return s.rfind(head, 0) == 0; });
    };
    EXPECT_NE(starts("a@href=id:10002:"), seen.end());
}

TEST_F(ChatFromOthersTest, AnEmoticonFromAnotherMemberShowsAsItsPicture)
{
    // Emoticon 1 of the program's own folder: a red picture.
    Image img(20, 20, 0xFFFF0000u);
    dir.Write("Emotions/1.gif", EncodeBmp(img));
    ASSERT_TRUE(Say("<FONT STYLE=\"font:10pt\">\\e101 smile</FONT>", "smile"));
    EXPECT_EQ(PublicText().find("\\e101"), std::string::npos) << PublicText();
    std::vector<std::string> seen;
    Collect(Public()->Document().Body(), seen);
    const auto pic = std::find_if(seen.begin(), seen.end(),
                                  [](const std::string& s) { return s.rfind("img@src=", 0) == 0; });
    ASSERT_NE(pic, seen.end()) << PublicText();
    EXPECT_EQ(html::ResolveUrl(pic->substr(8), ""), html::ResolveUrl(dir.Path(), "") + "Emotions/1.gif");
    // And the picture is what the reader sees: the view painted as it stands.
    const int w = Public()->ClientWidth(), h = Public()->ClientHeight();
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(w, h, &bits);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    html::HtmlWindow::FromHandle(Public()->Handle())->PaintTo(dc, RECT{0, 0, w, h});
    int red = 0;
    for (int i = 0; i < w * h; ++i) red += (bits[i] & 0xFFFFFF) == 0xFF0000u;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    EXPECT_GE(red, 20 * 20 / 2);
}

} // namespace
