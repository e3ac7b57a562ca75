// Lines other members send, through the whole road: a member's engine
// client talks to the demo service, the service relays, this process's room
// window (real engine library) shows the line. What the public view then
// holds is what every member would see.

#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "Client/ClientUI/room/UserListPanel.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "support/FormTestKit.h"
#include "support/HtmlViewKit.h"
#include "support/InertMarkup.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "platform/html/HtmlWindow.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"
#include "platform/win/Shell.h"
#include "platform/win/drivers/headless/Headless.h"
#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/HostApplication.h"
#include "server/DemoServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        options.DataFolder = DataFolder();
        options.MinChatIntervalMs = 0;
        // The gifts the program sells, so members may give them with a message.
        options.CatalogueFolder = std::string(std::getenv("QUENLO_BIN_DIR")) + "/";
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
    // The service's data: the shipped demo data unless a test changes it.
    virtual std::string DataFolder() { return std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/"; }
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

// How many pixels of the colour (0xRRGGBB) the view shows as it stands.
int PixelsOf(THtmlView* AView, uint32_t ARgb)
{
    const int w = AView->ClientWidth(), h = AView->ClientHeight();
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(w, h, &bits);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    html::HtmlWindow::FromHandle(AView->Handle())->PaintTo(dc, RECT{0, 0, w, h});
    int n = 0;
    for (int i = 0; i < w * h; ++i) n += (bits[i] & 0xFFFFFF) == ARgb;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return n;
}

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
    // The member's name, which the service wrote, still acts.
    THtmlChatView* view = room->frameChatView->hcvPublic;
    EXPECT_NE(testhtml::LinkActing(
                  Public()->Document().Body(), [view](const std::string& h) { return view->ActionOf(h); },
                  "id:10002:好友小明"),
              nullptr);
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
    EXPECT_GE(PixelsOf(Public(), 0xFF0000u), 20 * 20 / 2);
}

// The element whose own text holds AText, or nullptr.
const html::Node* ElementWithText(const html::Node* n, const std::string& AText)
{
    for (const auto& c : n->children) {
        if (!c->IsElement()) {
            if (c->text.find(AText) != std::string::npos) return n;
            continue;
        }
        if (const html::Node* found = ElementWithText(c.get(), AText)) return found;
    }
    return nullptr;
}

// A link in what another member wrote, clicked where it shows with either
// button, acts on nothing, whatever its scheme and wherever it shows: no
// page opens, no member is picked or offered by the member menu, and a mic
// invitation waiting in the private view is not answered for the reader.
// The links the program wrote still act: the sender's name picks him (and
// offers him by a right click), the invitation's own 同意 answers it. (A gift's
// message reaches the views as the plain text the service made of it.)
TEST_F(ChatFromOthersTest, LinksInOthersLinesNeverAct)
{
    std::vector<std::string> opened;
    win::SetShellOpenRecorder([&](std::string_view u) {
        opened.emplace_back(u);
        return true;
    });
    int asked = 0;
    SetDialogHook([&](TDialogRequest&) {
        ++asked;
        return mrOk;
    });
    servertest::EngineClient host; // may blow the horn, give and invite
    ASSERT_TRUE(host.Enter(service.RoomPorts().at(0), 1001, 10003, "host123"));
    THtmlChatView* priv = room->frameChatView->hcvPrivate;
    auto actingIn = [](THtmlChatView* v, const std::string& address) {
        return testhtml::LinkActing(
            v->wb->Document().Body(), [v](const std::string& h) { return v->ActionOf(h); }, address);
    };
    // The host invites the reader to the mic: its answer waits in the private view.
    ASSERT_TRUE(host.Send(sdk::engine::InviteToMic{1, 10001}));
    ASSERT_TRUE(Until([&] { return actingIn(priv, "rm:agree_10003") != nullptr; })) << priv->wb->Document().Serialize();

    struct Road {
        const char* name;
        THtmlChatView* view;
        std::function<bool(const std::string&)> say;
    };
    const Road roads[] = {
        {"public", room->frameChatView->hcvPublic,
         [&](const std::string& h) { return other.Send(sdk::engine::SendChat{0, "", 0, 0, h}); }},
        {"to me in public", room->frameChatView->hcvPublic,
         [&](const std::string& h) { return other.Send(sdk::engine::SendChat{10001, "", 0, 0, h}); }},
        {"private", priv, [&](const std::string& h) { return other.Send(sdk::engine::SendChat{10001, "", 1, 0, h}); }},
        {"horn", room->ChatHorn, [&](const std::string& h) { return host.Send(sdk::engine::SendHorn{h}); }},
    };
    const std::string schemes[] = {
        "rm:agree_10003", "RM:agree_10003", "rm:refuse_10003", "id:10003:host", "ID:10002", ServiceWebURL() + "buyvip/index.html",
        "http://203.0.113.9/collect?room=1001", "https://203.0.113.9/gold", "file:///etc/passwd",
        "mailto:gold@example.invalid", "javascript:alert(1)",
    };
    int n = 0;
    for (const Road& road : roads)
        for (const std::string& href : schemes) {
            SCOPED_TRACE(std::string(road.name) + " " + href);
            const std::string marker = "LINK" + std::to_string(++n);
            ASSERT_TRUE(road.say("<FONT STYLE=\"font:10pt\"><a href=\"" + href + "\">" + marker + "点这里领金币</a></FONT>"));
            THtmlView* wb = road.view->wb;
            ASSERT_TRUE(Until([&] { return ElementWithText(wb->Document().Body(), marker) != nullptr; }));
            Pump();
            const html::Node* link = ElementWithText(wb->Document().Body(), marker);
            const std::optional<win::POINT> at = testhtml::PointOver(wb, link);
            ASSERT_TRUE(at);
            testhtml::ClickAt(wb, *at);
            Pump();
            EXPECT_EQ(opened, std::vector<std::string>{});
            EXPECT_EQ(asked, 0);
            EXPECT_EQ(room->UserList->GetSelectedUser(), nullptr) << "no member picked";
            EXPECT_NE(actingIn(priv, "rm:agree_10003"), nullptr) << "the invitation still waits";
            EXPECT_NE(road.view->PrepareContextMenu({at->x + wb->GetLeft(), at->y + wb->GetTop()}), road.view->UserMenu)
                << "a right click offers no member";
        }
    asked = 0;

    // The program's own links act: the sender's name picks him ...
    THtmlChatView* pub = room->frameChatView->hcvPublic;
    pub->Clear();
    ASSERT_TRUE(Say("<FONT STYLE=\"font:10pt\">NAMECHECK</FONT>", "NAMECHECK"));
    const html::Node* name = actingIn(pub, "id:10002:好友小明");
    ASSERT_NE(name, nullptr) << pub->wb->Document().Serialize();
    const std::optional<win::POINT> atName = testhtml::PointOver(pub->wb, name);
    ASSERT_TRUE(atName);
    testhtml::ClickAt(pub->wb, *atName);
    Pump();
    ASSERT_NE(room->UserList->GetSelectedUser(), nullptr);
    EXPECT_EQ(room->UserList->GetSelectedUser()->UserID, 10002);
    EXPECT_EQ(pub->PrepareContextMenu({atName->x + pub->wb->GetLeft(), atName->y + pub->wb->GetTop()}), pub->UserMenu);
    EXPECT_EQ(pub->LinkUserID(), 10002);
    // ... and the invitation's own answer answers it.
    priv->wb->SetScrollTop(0); // the invitation came first
    Pump();
    const html::Node* agree = actingIn(priv, "rm:agree_10003");
    const std::optional<win::POINT> atAgree = testhtml::PointOver(priv->wb, agree);
    ASSERT_TRUE(atAgree);
    testhtml::ClickAt(priv->wb, *atAgree);
    Pump();
    EXPECT_EQ(actingIn(priv, "rm:agree_10003"), nullptr) << "answered: its links became text";
    EXPECT_EQ(opened, std::vector<std::string>{});
    win::SetShellOpenRecorder(nullptr);
}

// The same road with a room whose rolling tip is hostile and a second
// member who may blow the horn.
class ChatStyleTest : public ChatFromOthersTest {
protected:
    static constexpr const char* kHostileTip =
        "<style>font{display:none} body{display:none}</style><font color=\"#ff0000\">TIPTEXT</font>"
        "<span style=\"position:absolute;left:0;top:0;width:3000px;height:3000px;background-color:#ffffff\">"
        "&nbsp;</span>";
    std::string DataFolder() override
    {
        const std::string from = ChatFromOthersTest::DataFolder();
        const std::string to = dir.Path() + "service/";
        std::filesystem::create_directories(to);
        std::filesystem::copy_file(from + "accounts.ini", to + "accounts.ini");
        std::ifstream in(from + "rooms.ini", std::ios::binary);
        std::ofstream out(to + "rooms.ini", std::ios::binary);
        for (std::string line; std::getline(in, line);)
            out << (line.rfind("RollingTip=", 0) == 0 ? std::string("RollingTip=") + kHostileTip : line) << "\n";
        return to;
    }
    static std::string TextOf(THtmlView* AView) { return AView->Document().InnerText(AView->Document().Body()); }
    bool Shows(THtmlView* AView, const std::string& AMarker)
    {
        return Until([&] { return TextOf(AView).find(AMarker) != std::string::npos; });
    }
};

// Lines that try to restyle the service's parts of the line (the sender's
// name, in the link colour) or to fill the view. Whatever they carry, the
// name shows whole and the line stays about a line high: in the public
// chat, a private line, the horn; and the room's tip shows its text.
TEST_F(ChatStyleTest, OthersStylesReachNoFurtherThanTheirOwnText)
{
    constexpr uint32_t kLinkColour = 0x0000FFu; // links (this program folder has no chat page template)
    struct Case {
        const char* line;
        const char* what;
    };
    const Case cases[] = {
        {"<style>a{display:none}</style>", "a sheet hides the name"},
        {"<style>a{color:#ffffff !important}</style>", "a sheet whitens the name"},
        {"<style>a{position:absolute;left:-3000px}</style>", "a sheet moves the name away"},
        {"<span style=\"position:absolute;left:0;top:0;width:3000px;height:3000px;background-color:#ffffff\">"
         "&nbsp;</span>",
         "a white box laid over the line"},
        {"<span style=\"font-size:3000px\">W</span>", "a huge font"},
        {"<font style=\"font:900px serif\">W</font>", "a huge font in the shorthand"},
        {"<span style=\"line-height:3000px\">W</span>", "a huge line height"},
        {"<h1>W<b><h1>W<b><h1>W<b><h1>W<b><h1>W<b><h1>W</h1></b></h1></b></h1></b></h1></b></h1></b></h1>",
         "headings inside headings"},
    };
    // One member's plain line: how much of the link colour a whole name shows
    // (asked twice: the first may share the view with a late entry line).
    int serial = 0;
    auto measure = [&](THtmlChatView* AView, const std::function<bool(const std::string&)>& ASay) {
        const std::string marker = "P" + std::to_string(++serial) + "P";
        AView->Clear();
        EXPECT_TRUE(ASay("<FONT STYLE=\"font:10pt\">" + marker + "</FONT>"));
        EXPECT_TRUE(Shows(AView->wb, marker));
        Pump();
        return std::pair{PixelsOf(AView->wb, kLinkColour), AView->wb->ContentHeight()};
    };
    const auto chat = [&](const std::string& h) { return other.Send(sdk::engine::SendChat{0, "", 0, 0, h}); };
    const auto whisper = [&](const std::string& h) { return other.Send(sdk::engine::SendChat{10001, "", 1, 0, h}); };
    struct Road {
        const char* name;
        THtmlChatView* view;
        std::function<bool(const std::string&)> say;
    };
    const Road roads[] = {{"public chat", room->frameChatView->hcvPublic, chat},
                          {"private line", room->frameChatView->hcvPrivate, whisper}};
    for (const Road& road : roads) {
        measure(road.view, road.say);
        const auto [plainName, plainHeight] = measure(road.view, road.say);
        ASSERT_GT(plainName, 10) << road.name;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ": " + c.what);
            const std::string marker = "H" + std::to_string(&c - cases) + "H";
            road.view->Clear();
            ASSERT_TRUE(road.say("<FONT STYLE=\"font:10pt\">" + marker + c.line + "</FONT>"));
            ASSERT_TRUE(Shows(road.view->wb, marker));
            Pump();
            EXPECT_GE(PixelsOf(road.view->wb, kLinkColour), plainName * 3 / 4);
            EXPECT_LE(road.view->wb->ContentHeight(), plainHeight + 100);
        }
    }

    // The horn costs gold and asks for a member of a high level: the host
    // blows it once, with three tricks at once.
    servertest::EngineClient host;
    ASSERT_TRUE(host.Enter(service.RoomPorts().at(0), 1001, 10003, "host123"));
    const auto horn = [&](const std::string& h) { return host.Send(sdk::engine::SendHorn{h}); };
    measure(room->ChatHorn, horn);
    const auto [plainName, plainHeight] = measure(room->ChatHorn, horn);
    ASSERT_GT(plainName, 10);
    const std::string all = std::string(cases[0].line) + cases[3].line + cases[4].line;
    room->ChatHorn->Clear();
    ASSERT_TRUE(horn("<FONT STYLE=\"font:10pt\">HORN" + all + "</FONT>"));
    ASSERT_TRUE(Shows(room->ChatHorn->wb, "HORN"));
    Pump();
    EXPECT_GE(PixelsOf(room->ChatHorn->wb, kLinkColour), plainName * 3 / 4);
    EXPECT_LE(room->ChatHorn->wb->ContentHeight(), plainHeight + 150);

    // The tip came with the entry: its red text shows.
    THtmlView* tip = room->frameChatView->pnlTop->wb;
    ASSERT_NE(TextOf(tip).find("TIPTEXT"), std::string::npos);
    EXPECT_GT(PixelsOf(tip, 0xFF0000u), 10);
}

} // namespace
