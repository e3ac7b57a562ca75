// The room window against a stand-in engine that writes down every call:
// each engine event's effect on what the window shows, chat routing, the
// entry, loss and reconnect sequence, closing, placing and shaking. The tests
// play the engine by calling the window's sink; string literals are GBK.

#include "Client/ClientUI/room/frmRoom.h"

#include "Client/ClientUI/room/AboutForm.h"
#include "Client/ClientUI/room/ExchangeMoneyForm.h"
#include "Client/ClientUI/room/IcoInfoForm.h"
#include "Client/ClientUI/room/LabaForm.h"
#include "Client/ClientUI/room/NotifyForm.h"
#include "Client/ClientUI/room/ReplyEditForm.h"
#include "Client/ClientUI/room/ReplyInputForm.h"
#include "Client/ClientUI/room/RoomInfoForm.h"
#include "Client/ClientUI/room/SelectFace.h"
#include "Client/ClientUI/room/SendSystemForm.h"
#include "Client/ClientUI/room/UserInfoForm.h"
#include "Client/ClientUI/room/WeekStarForm.h"
#include "libs/sdk/EntryRules.h"

#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "Client/ClientUI/shell/LoginHintForm.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/ControlFrame.h"
#include "Client/ClientUI/av/PersonMicForm.h"
#include "Client/ClientUI/av/PriMicMngClass.h"
#include "Client/ClientUI/av/frameAVShow.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/FontFrame.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/GiftStatistic.h"
#include "Client/ClientUI/room/MyInfoSetForm.h"
#include "Client/ClientUI/core/MD5.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "Client/ClientUI/room/GiveChequeForm.h"
#include "Client/ClientUI/room/MyGiftForm.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/SealForm.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/ListView.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinListView.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/HTMLRoomNote.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "Client/ClientUI/room/RoomPlainParts.h"
#include "Client/ClientUI/room/UserListPanel.h"
#include "Client/ClientUI/room/UserMenu.h"
#include "platform/components/MenuItem.h"
#include "support/ProgramFolder.h"
#include "support/FormTestKit.h"
#include "support/HtmlViewKit.h"
#include "support/InertMarkup.h"
#include "platform/win/Png.h"
#include "platform/win/Shell.h"
#include "platform/win/Synchronize.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinStdButtonObject.h"
#include "platform/components/Label.h"
#include "platform/components/ListBox.h"
#include "platform/components/ListView.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"

#include "support/AVTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string BodyText(THtmlView* v) { return v->Document().InnerText(v->Document().Body()); }
std::string BodyHtml(THtmlView* v) { return v->Document().InnerHtml(v->Document().Body()); }
// A chat view's line as its body holds it: one block, without the closing break.
std::string ViewLine(const std::string& AHtml) { return "<div class=\"" + std::string(html::kLineClass) + "\">" + AHtml + "</div>"; }
bool Has(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }
// Whether `upper` lies above `lower` among the top-level windows.
bool IsAbove(win::HWND upper, win::HWND lower)
{
    for (win::HWND h = win::GetWindow(upper, win::GW_HWNDNEXT); h; h = win::GetWindow(h, win::GW_HWNDNEXT))
        if (h == lower)
            return true;
    return false;
}

class RoomTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(QUENLO_ROOM_FAKE_ENGINE));
        dir.Write("libEngineHost.so", ReadWholeFile(QUENLO_ROOM_FAKE_ENGINE));
        setenv("QUENLO_ROOM_ENGINE_LOG", (dir.Path() + "calls.log").c_str(), 1);
        setenv("QUENLO_ROOM_ENGINE_NICK", "alice", 1);
        unsetenv("QUENLO_ROOM_ENGINE_ROLE");
        unsetenv("QUENLO_ROOM_ENGINE_NIL");
        SetDialogHook([this](TDialogRequest& r) {
            boxes.push_back(r.Text + "|" + r.Caption);
            return mrOk;
        });
        gNetLine = 0;
        // A modal window is written down and answered OK at once.
        Application->OnModalBegin = [this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i)
                // Message boxes are plain forms; the dialog hook has them.
                if (TCustomForm* f = Screen->Forms(i); f->Modal() && std::string(f->ClassName()) != "TForm") {
                    modals.push_back(f->ClassName());
                    f->ModalResult = mrOk;
                }
        };
        // The video frames' controls record their calls here.
        TAVEngine::ControlFactory = [this](sdk::IAVEngineSite*, sdk::IInterface** out) {
            *out = &av;
            return sdk::S_OK;
        };
    }
    void TearDown() override
    {
        FormTest::TearDown();
        TAVEngine::ControlFactory = nullptr;
        unsetenv("QUENLO_ROOM_ENGINE_LOG");
        unsetenv("QUENLO_ROOM_ENGINE_NICK");
        unsetenv("QUENLO_ROOM_ENGINE_ROLE");
        unsetenv("QUENLO_ROOM_ENGINE_NIL");
        unsetenv("QUENLO_ROOM_ENGINE_LEVEL");
        unsetenv("QUENLO_ROOM_ENGINE_BANNED");
        win::SetShellOpenRecorder(nullptr);
        gNetLine = 0;
    }
public:
    // Everything the engine was asked since the last call.
    std::string Calls()
    {
        std::string out = ReadWholeFile(dir.Path() + "calls.log");
        std::ofstream(dir.Path() + "calls.log", std::ios::trunc);
        return out;
    }
    TfrmRoom* NewRoom(const std::string& role = "1")
    {
        setenv("QUENLO_ROOM_ENGINE_ROLE", role.c_str(), 1);
        auto* room = new TfrmRoom(Application);
        room->AddRoomServer(0x0100007F);
        room->AddRoomServer(0x0200007F);
        room->EnterRoom(1001, 10001, "", "md5hex", 31001, false);
        return room;
    }
    static TframeChatView& ChatOf(TfrmRoom& r) { return *r.frameChatView; }
    // The shipped skins copied into the program folder; false when the build
    // has not made them.
    bool CopyShippedSkins()
    {
        return dir.CopyShipped("SkinRes/Default/skin1.skn") && dir.CopyShipped("SkinRes/Default/skin2.skn");
    }
    // A room entered and shown on the screen.
    TfrmRoom* NewShownRoom()
    {
        TfrmRoom* room = NewRoom();
        Enter(*room);
        room->Show();
        Pump();
        return room;
    }
    static void Mute(TfrmRoom& r, TChatMute what, bool on)
    {
        TframeChatView& f = *r.frameChatView;
        TMenuItem* items[] = {f.miDispChatPub, f.miDispInOut, f.miDispGift, f.miDispChatPri};
        items[static_cast<int>(what)]->SetChecked(on);
    }
    static std::vector<std::string> Members(TfrmRoom& r)
    {
        const TUserListRows& rows = r.UserList->Rows;
        std::vector<std::string> out;
        for (int i = 0; i < rows.RowCount(); ++i)
            out.push_back(std::string(rows.Row(i)->NickName) + "(" + std::to_string(rows.Row(i)->UserID) + ")");
        return out;
    }
    static bool IsOpen(TfrmRoom* r)
    {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == r)
                return true;
        return false;
    }
    static void Enter(TfrmRoom& r) { r.Sink().OnEnterRoom("欢乐聊天室", 0, 1001, 500, 70, 1, 0); }
    static void AddBob(TfrmRoom& r, uint8_t hidden = 0)
    {
        r.Sink().OnUserEnter(20002, "bob", 3, 1, 100, 0, 0, 1, hidden, 0, 0);
    }

    std::vector<std::string> boxes;
    std::vector<std::string> modals; // class names of the modal windows shown
    FakeControl av;

protected:
    ProgramFolder dir;
};

// Each engine event, played on a fresh room, and what the user then sees.
TEST_F(RoomTest, EveryEngineEventChangesWhatTheWindowShows)
{
    using Check = std::function<void(RoomTest&, TfrmRoom&)>;
    struct Case {
        const char* event;
        const char* ownRole;
        std::function<void(TfrmRoom&)> act;
        Check check;
    };
    const std::vector<Case> cases = {
        {"OnEnterRoom", "1", [](TfrmRoom& r) { Enter(r); },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_TRUE(r.Showing());
             EXPECT_EQ(r.GetText(), "1001房间(alice)");
             EXPECT_EQ(r.lblRoomName->GetCaption(), "(1001)欢乐聊天室");
             EXPECT_EQ(r.lbID->GetCaption(), "10001");
             EXPECT_EQ(r.lbName->GetCaption(), "alice");
             EXPECT_EQ(r.lblMoney->GetCaption(), "金币：500  积分：70");
             EXPECT_FALSE(r.Session().RoomManagerButton()) << "role 1 manages nothing";
             EXPECT_EQ(r.Session().EntryTick(), win::GetTickCount());
         }},
        {"OnEnterRoom as a room owner", "49", [](TfrmRoom& r) { r.Sink().OnEnterRoom("x", 0, 1001, 0, 0, 49, 0); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_TRUE(r.Session().RoomManagerButton()); }},
        {"OnMoneyChanged", "1", [](TfrmRoom& r) { r.Sink().OnMoneyChanged(12, 34); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(r.lblMoney->GetCaption(), "金币：12  积分：34"); }},
        {"OnMoneyChanged with a negative gold", "1", [](TfrmRoom& r) { r.Sink().OnMoneyChanged(-1, 34); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(r.lblMoney->GetCaption(), "金币：0  积分：34"); }},
        {"OnRollingTip", "1", [](TfrmRoom& r) { r.Sink().OnRollingTip("<b>tip</b>"); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(BodyText(ChatOf(r).pnlTop->wb), "tip"); }},
        {"OnRoomNote keeps the note's background", "1", [](TfrmRoom& r) { r.Sink().OnRoomNote("note <i>one</i>"); },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_EQ(BodyText(r.HTMLRoomNote), "note one");
             EXPECT_TRUE(Has(r.HTMLRoomNote->Document().Serialize(), "#FEE9BC"));
         }},
        {"OnHornMessage", "1", [](TfrmRoom& r) { r.Sink().OnHornMessage("horn!"); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(BodyHtml(r.ChatHorn->wb), ViewLine("horn!")); }},
        {"OnUserEnter", "1", [](TfrmRoom& r) { AddBob(r); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(Members(r), std::vector<std::string>{"bob(20002)"}); }},
        {"OnUserEnter hidden, own role 1", "1", [](TfrmRoom& r) { AddBob(r, 1); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_TRUE(Members(r).empty()); }},
        {"OnUserEnter hidden, own role 235", "235", [](TfrmRoom& r) { AddBob(r, 1); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(Members(r).size(), 1u); }},
        {"OnUserEnter hidden, own role 255", "255", [](TfrmRoom& r) { AddBob(r, 1); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(Members(r).size(), 1u); }},
        {"OnUserLeave stops the member's frame", "1",
         [](TfrmRoom& r) {
             AddBob(r);
             r.Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 0x0100007F, 0, 9000);
             r.Sink().OnUserLeave(20002);
         },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_TRUE(Members(r).empty());
             EXPECT_FALSE(r.Session().Frames()[1].Playing);
             EXPECT_EQ(r.frameAV[1]->UserID(), 0);
             EXPECT_EQ(r.frameAV[1]->lbName->GetCaption(), "");
         }},
        {"OnUserMicState of the own user", "1", [](TfrmRoom& r) { r.Sink().OnUserMicState(10001, 0, 0, 0, 3); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_TRUE(r.Session().PersonMicButton()); }},
        {"OnUserMicState -1 of the own user", "1",
         [](TfrmRoom& r) {
             r.Sink().OnUserMicState(10001, 0, 0, 0, 3);
             r.Sink().OnUserMicState(10001, 0, 0, 0, 1);
             r.Sink().OnUserMicState(20002, 0, 0, 0, -1);
         },
         [](RoomTest&, TfrmRoom& r) { EXPECT_TRUE(r.Session().PersonMicButton()) << "1 and another's -1 leave it"; }},
        {"OnUserRoleChanged", "1", [](TfrmRoom& r) { AddBob(r); r.Sink().OnUserRoleChanged(20002, 30); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(r.Users().FindUser(20002)->Role, 30); }},
        {"OnUserRenamed of the own user and a frame", "1",
         [](TfrmRoom& r) {
             r.Sink().OnUserEnter(10001, "alice", 0, 1, 100, 0, 0, 0, 0, 0, 0);
             r.Sink().OnOpenVideo(1, 10001, "alice", 1, 0, 0x0100007F, 0, 9000);
             r.Sink().OnUserRenamed(10001, "alicia", 4);
         },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_EQ(r.lbName->GetCaption(), "alicia");
             EXPECT_EQ(Members(r), std::vector<std::string>{"alicia(10001)"});
             EXPECT_EQ(r.frameAV[0]->lbName->GetCaption(), "alicia");
             EXPECT_EQ(r.frameAV[0]->NickName(), "alicia");
         }},
        {"OnRoomNameChanged", "1", [](TfrmRoom& r) { r.Sink().OnRoomNameChanged(1001, "新名字"); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(r.lblRoomName->GetCaption(), "(1001)新名字"); }},
        {"OnOpenVideo public mic in frame 3", "1", [](TfrmRoom& r) { r.Sink().OnOpenVideo(0, 20002, "bob", 1, 2, 0x0100007F, 0x0200007F, 9000, 77); },
         [](RoomTest& t, TfrmRoom& r) {
             EXPECT_EQ(r.frameAV[2]->lbName->GetCaption(), "bob");
             EXPECT_EQ(r.frameAV[2]->UserID(), 20002);
             EXPECT_TRUE(r.frameAV[2]->AudioOn()) << "another's sound plays";
             EXPECT_EQ(t.av.calls, (std::vector<std::string>{"SetParamA(2500)", "SetParamB(2500)",
                                                             "Start(127.0.0.1,9000,77,0)", "EnableAudio(1)"}))
                 << "the relay's token goes to the control";
             EXPECT_EQ(r.Session().Frames()[2].Address, "127.0.0.1") << "line 0 takes the first address";
             EXPECT_EQ(r.Session().Frames()[2].Port, 9000);
             EXPECT_EQ(r.Session().OwnVideoFrame(), -1);
         }},
        {"OnOpenVideo of the own stream", "1", [](TfrmRoom& r) { r.Sink().OnOpenVideo(1, 10001, "alice", 1, 0, 1, 0, 1, 5); },
         [](RoomTest& t, TfrmRoom& r) {
             EXPECT_EQ(r.Session().OwnVideoFrame(), 0);
             EXPECT_FALSE(r.frameAV[0]->AudioOn()) << "the own sound is not played back";
             EXPECT_EQ(t.av.calls.at(2), "Start(1.0.0.0,1,5,1)");
         }},
        {"OnOpenVideo private mics fill the grid", "1",
         [](TfrmRoom& r) {
             r.Sink().OnOpenVideo(0, 20002, "bob", 2, 0, 0x0100007F, 0, 9000);
             r.Sink().OnOpenVideo(0, 20003, "carol", 3, 0, 0x0100007F, 0, 9001);
         },
         [](RoomTest&, TfrmRoom& r) {
             TframeAVShow* bob = r.PriMics().Find(20002);
             TframeAVShow* carol = r.PriMics().Find(20003);
             ASSERT_TRUE(bob && carol);
             EXPECT_EQ(bob->GetName(), "f20002");
             EXPECT_EQ(bob->Parent(), &r);
             EXPECT_TRUE(bob->GetVisible());
             EXPECT_EQ(bob->btnCloseVideo->GetVisible(), true);
             EXPECT_EQ(std::pair(bob->GetLeft(), bob->GetTop()), std::pair(200, 110));
             EXPECT_EQ(std::pair(carol->GetLeft(), carol->GetTop()), std::pair(200 + 185, 110));
             EXPECT_EQ(std::pair(carol->GetWidth(), carol->GetHeight()), std::pair(185, 195));
             EXPECT_EQ(carol->lbName->GetCaption(), "carol");
         }},
        {"OnOpenVideo an eleventh private mic", "1",
         [](TfrmRoom& r) {
             for (int32_t id = 20000; id <= 20010; ++id)
                 r.Sink().OnOpenVideo(0, id, "m", 2, 0, 1, 0, 1);
         },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_EQ(r.Session().FloatingFrames().count(20010), 0u);
             EXPECT_EQ(r.PriMics().Find(20010), nullptr);
             EXPECT_EQ(r.FindComponent("f20010"), nullptr) << "the refused frame is not kept";
         }},
        {"OnOpenVideo outside the three frames", "1", [](TfrmRoom& r) { r.Sink().OnOpenVideo(0, 20002, "bob", 1, 3, 1, 0, 1); },
         [](RoomTest&, TfrmRoom& r) {
             for (const TRoomVideo& v : r.Session().Frames())
                 EXPECT_FALSE(v.Playing);
         }},
        {"OnOpenVideo private mic of a negative id", "1",
         [](TfrmRoom& r) { r.Sink().OnOpenVideo(0, -1761597677, "m", 2, 0, 1, 0, 1); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(r.Session().FloatingFrames().count(-1761597677), 1u); }},
        {"OnOpenVideo private mic twice for one member", "1",
         [](TfrmRoom& r) {
             r.Sink().OnOpenVideo(0, 20002, "bob", 2, 0, 1, 0, 1);
             r.Sink().OnOpenVideo(0, 20002, "bob2", 3, 0, 1, 0, 1);
         },
         [](RoomTest&, TfrmRoom& r) {
             ASSERT_EQ(r.Session().FloatingFrames().size(), 1u);
             EXPECT_EQ(r.Session().FloatingFrames().at(20002).NickName, "bob");
         }},
        {"OnCloseVideo with bit 15 leaves the fixed frames", "1",
         [](TfrmRoom& r) {
             r.Sink().OnOpenVideo(0, 20002, "bob", 1, 0, 1, 0, 1);
             r.Sink().OnOpenVideo(0, 20002, "bob", 2, 0, 1, 0, 1);
             r.Sink().OnCloseVideo(20002, sdk::kFloatingFrameBit);
         },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_TRUE(r.Session().FloatingFrames().empty());
             EXPECT_EQ(r.PriMics().Slot(0), nullptr);
             EXPECT_EQ(r.FindComponent("f20002"), nullptr);
             EXPECT_TRUE(r.Session().Frames()[0].Playing);
             EXPECT_EQ(r.frameAV[0]->UserID(), 20002);
         }},
        {"OnCloseVideo of a fixed frame", "1",
         [](TfrmRoom& r) {
             r.Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 1, 0, 1);
             r.Sink().OnCloseVideo(20002, 1);
         },
         [](RoomTest&, TfrmRoom& r) { EXPECT_FALSE(r.Session().Frames()[1].Playing); }},
        {"OnPrivateMicCut", "1",
         [](TfrmRoom& r) {
             r.Sink().OnOpenVideo(0, 20002, "bob", 2, 0, 1, 0, 1);
             r.Sink().OnPrivateMicCut(20002, "bob");
         },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_TRUE(r.Session().FloatingFrames().empty());
             EXPECT_TRUE(Has(BodyText(ChatOf(r).hcvPrivate->wb), "bob(20002) 主动断开了您的私麦连接。"));
         }},
        {"OnAutoReply while auto reply is off", "1", [](TfrmRoom& r) { r.Sink().OnAutoReply(20002, "bob", 0); },
         [](RoomTest& t, TfrmRoom&) { EXPECT_FALSE(Has(t.Calls(), "SendChat")); }},
        {"OnAutoReply while it is on", "1",
         [](TfrmRoom& r) {
             ChatOf(r).AutoReply = true;
             ChatOf(r).AutoReplyText = "busy";
             r.Sink().OnAutoReply(20002, "bob", 0);
         },
         [](RoomTest& t, TfrmRoom& r) {
             EXPECT_TRUE(Has(t.Calls(), "SendChat 20002 bob 0 1 <FONT STYLE=\"" + ChatOf(r).hceChat->FontStyle +
                                            "\">busy</FONT>"));
         }},
        {"OnAutoReply on with no reply text", "1",
         [](TfrmRoom& r) {
             ChatOf(r).AutoReply = true;
             r.Sink().OnAutoReply(20002, "bob", 0);
         },
         [](RoomTest& t, TfrmRoom&) { EXPECT_FALSE(Has(t.Calls(), "SendChat")); }},
        {"OnColorWordMessage with an unknown word", "1",
         [](TfrmRoom& r) { r.Sink().OnColorWordMessage("bob", "", "\\ColorWord99", 20002, 0, 1, 100, 0, 0, 0, 0); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(BodyText(ChatOf(r).hcvPublic->wb), ""); }},
        {"OnUserChatBanned", "1", [](TfrmRoom& r) { AddBob(r); r.Sink().OnUserChatBanned(20002, 0, 1); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(r.Users().FindUser(20002)->ChatBanned, 1); }},
        {"OnGiftRecord given and received", "1",
         [](TfrmRoom& r) {
             r.Sink().OnGiftRecord(10001, 20002, "alice", std::string(40, 'n').c_str(), 101, 1, 3,
                            std::string(40, 'g').c_str(), 30, 0);
             r.Sink().OnGiftRecord(20002, 10001, "bob", "alice", 102, 1, 1, "香吻", 50, 5);
         },
         [](RoomTest&, TfrmRoom& r) {
             ASSERT_EQ(r.Session().GiftTally().size(), 2u);
             const TRoomGiftRecord& given = r.Session().GiftTally()[0];
             EXPECT_FALSE(given.Received);
             EXPECT_EQ(given.OtherID, 20002);
             EXPECT_EQ(given.OtherNick.size(), 31u);
             EXPECT_EQ(given.GiftName.size(), 30u);
             const TRoomGiftRecord& got = r.Session().GiftTally()[1];
             EXPECT_TRUE(got.Received);
             EXPECT_EQ(got.OtherID, 20002);
             EXPECT_EQ(got.OtherNick, "bob");
         }},
        {"OnPersonMicChanged add, unknown operation, remove", "1",
         [](TfrmRoom& r) {
             r.Sink().OnPersonMicChanged(20002, "bob", 1, 2, 1);
             r.Sink().OnPersonMicChanged(20003, "carl", 1, 2, 1);
             r.Sink().OnPersonMicChanged(20003, "carl2", 5, 6, 1); // listed already: the first record stays
             r.Sink().OnPersonMicChanged(20003, "carl", 1, 2, 7);
             r.Sink().OnPersonMicChanged(20002, "bob", 0, 0, 0);
         },
         [](RoomTest&, TfrmRoom& r) {
             ASSERT_EQ(r.Session().PersonMics().Count(), 1);
             EXPECT_EQ(r.Session().PersonMics().GetItem(0)->UserID, 20003);
             EXPECT_EQ(r.Session().PersonMics().GetItem(0)->NickName, "carl");
             EXPECT_EQ(r.Session().PersonMics().GetItem(1), nullptr);
         }},
        {"OnUserSealChanged with no seal", "1", [](TfrmRoom& r) { AddBob(r); r.Sink().OnUserSealChanged(20002, 0); },
         [](RoomTest&, TfrmRoom& r) { EXPECT_EQ(r.Users().FindUser(20002)->SealIndex, -1); }},
        {"GetGiftUnit with no catalogue", "1", [](TfrmRoom&) {},
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_STREQ(r.Sink().GetGiftUnit(101), "个");
             EXPECT_EQ(r.Sink().IsTopGift(101), 0);
         }},
        {"OnHideStealthRoles", "1",
         [](TfrmRoom& r) {
             r.Sink().OnUserEnter(20005, "staff", 0, 200, 1500, 0, 0, 0, 0, 0, 0);
             r.Sink().OnUserEnter(20006, "guest", 0, 1, 1500, 0, 0, 0, 0, 0, 0);
             r.Sink().OnHideStealthRoles();
         },
         [](RoomTest&, TfrmRoom& r) {
             EXPECT_EQ(r.Users().FindUser(20005)->Role, 15);
             EXPECT_EQ(r.Users().FindUser(20006)->Role, 1);
         }},
        {"OnUserDetail after the user asked",
         "1",
         [](TfrmRoom& r) {
             TUserListRec bob{};
             bob.UserID = 20002;
             r.Session().RunUserMenu(TUserMenuItem::UserInfo, bob, TUserMenuHooks{});
             r.Sink().OnUserDetail(20002, 1, 2, 0x0100007F);
         },
         [](RoomTest& t, TfrmRoom& r) {
             EXPECT_TRUE(IsOpen(&r));
             EXPECT_TRUE(t.boxes.empty());
             EXPECT_EQ(t.modals, std::vector<std::string>{"TfrmUserInfo"}) << "the member's details";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        TfrmRoom* room = NewRoom(c.ownRole);
        Calls();
        av.calls.clear();
        c.act(*room);
        c.check(*this, *room);
        delete room;
    }
}

// A stream names two addresses of its relay; the user's network line picks
// one, and a stream with no second address is met at the first on any line.
TEST_F(RoomTest, AVideoFrameConnectsToTheAddressOfTheUsersNetworkLine)
{
    struct Case {
        int16_t line;
        uint32_t second;
        const char* address;
    };
    const Case cases[] = {
        {0, 0x0200007F, "127.0.0.1"},
        {0, 0, "127.0.0.1"},
        {1, 0x0200007F, "127.0.0.2"},
        {1, 0, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + (c.second ? " with" : " without") + " a second address");
        gNetLine = c.line;
        TfrmRoom* room = NewRoom();
        Enter(*room);
        av.calls.clear();
        room->Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 0x0100007F, c.second, 9000);
        EXPECT_EQ(room->Session().Frames()[1].Address, c.address);
        const std::string start = std::string("Start(") + c.address + ",9000,";
        EXPECT_TRUE(std::any_of(av.calls.begin(), av.calls.end(),
                                [&](const std::string& call) { return call.rfind(start, 0) == 0; }));
        delete room;
    }
}

TEST_F(RoomTest, ChatLinesGoToTheirViewUnlessTheirKindIsSwitchedOff)
{
    struct Case {
        bool pub;
        int32_t type;
        TChatMute mute;
        bool shown;
    };
    const Case cases[] = {
        {true, 1, TChatMute::PublicChat, false}, {true, 1, TChatMute::PrivateChat, true},
        {true, 3, TChatMute::InOut, false},      {true, 3, TChatMute::Gift, true},
        {true, 4, TChatMute::Gift, false},       {true, 2, TChatMute::PrivateChat, true},
        {true, 0, TChatMute::PublicChat, true},  {false, 2, TChatMute::PrivateChat, false},
        {false, 1, TChatMute::PublicChat, true}, {false, 0, TChatMute::PrivateChat, true},
        {false, 3, TChatMute::InOut, true},
    };
    gFilterWords = std::make_unique<TStringList>();
    gFilterWords->Add("bad");
    TfrmRoom* room = NewRoom();
    TframeChatView& chat = ChatOf(*room);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pub) + " type " + std::to_string(c.type));
        chat.hcvPublic->Clear();
        chat.hcvPrivate->Clear();
        for (TChatMute m : {TChatMute::PublicChat, TChatMute::InOut, TChatMute::Gift, TChatMute::PrivateChat})
            Mute(*room, m, m == c.mute);
        room->Sink().OnChatMessage("a bad word", c.pub, c.type);
        THtmlView* into = c.pub ? chat.hcvPublic->wb : chat.hcvPrivate->wb;
        THtmlView* other = c.pub ? chat.hcvPrivate->wb : chat.hcvPublic->wb;
        // Notices pass unfiltered; every other kind loses its filter words.
        const std::string expected = ViewLine(c.type == 0 ? "a bad word" : "a *** word");
        EXPECT_EQ(BodyHtml(into), c.shown ? expected : "");
        EXPECT_EQ(BodyHtml(other), "");
    }
    delete room;
    gFilterWords.reset();
}

// Every view the window fills with others' markup (lines, notices, the
// rolling tip, the room note, the horn) holds it inert: form controls,
// scripts, embedded objects, event attributes and script addresses are gone,
// their text stays.
TEST_F(RoomTest, OthersMarkupIsInertInEveryViewItReaches)
{
    const struct {
        const char* view;
        std::function<void(TfrmRoom&, const char*)> feed;
        std::function<THtmlView*(TfrmRoom&)> shows;
    } views[] = {
        {"public chat", [](TfrmRoom& r, const char* h) { r.Sink().OnChatMessage(h, 1, sdk::cmtPublic); },
         [](TfrmRoom& r) { return ChatOf(r).hcvPublic->wb; }},
        {"private chat", [](TfrmRoom& r, const char* h) { r.Sink().OnChatMessage(h, 0, sdk::cmtPrivate); },
         [](TfrmRoom& r) { return ChatOf(r).hcvPrivate->wb; }},
        {"notice", [](TfrmRoom& r, const char* h) { r.Sink().OnChatMessage(h, 1, sdk::cmtNotice); },
         [](TfrmRoom& r) { return ChatOf(r).hcvPublic->wb; }},
        {"rolling tip", [](TfrmRoom& r, const char* h) { r.Sink().OnRollingTip(h); },
         [](TfrmRoom& r) { return ChatOf(r).pnlTop->wb; }},
        {"room note", [](TfrmRoom& r, const char* h) { r.Sink().OnRoomNote(h); },
         [](TfrmRoom& r) -> THtmlView* { return r.HTMLRoomNote; }},
        {"horn", [](TfrmRoom& r, const char* h) { r.Sink().OnHornMessage(h); },
         [](TfrmRoom& r) { return r.ChatHorn->wb; }},
    };
    for (const auto& v : views) {
        TfrmRoom* room = NewRoom();
        Enter(*room);
        for (const testx::HostileMarkup& c : testx::HostileMarkupCases()) {
            SCOPED_TRACE(std::string(v.view) + ": " + c.markup);
            v.feed(*room, c.markup.c_str());
            THtmlView* shown = v.shows(*room);
            EXPECT_TRUE(Has(BodyText(shown), c.shows)) << BodyText(shown);
            EXPECT_EQ(testx::LiveMarkup(shown->Document().Body()), std::vector<std::string>{});
        }
        delete room;
    }
}

// A line of the service holds the links it wrote (the sender's name) and
// the sender's text after the first "："; only the service's act, in every
// chat view the line reaches, the horn too. A notice is someone's text: in
// the chat nothing of it acts, and the note bar shows it as plain text.
TEST_F(RoomTest, OnlyTheServicesOwnLinksActInEveryViewALineReaches)
{
    const char* line = "<a href=\"id:20002:bob\">bob</a>：<a href=\"id:20003:carol\">carol</a> "
                       "<a href=\"rm:agree_20002\">ok</a> <a href=\"http://example.invalid/\">web</a>";
    const struct {
        const char* view;
        std::function<void(TfrmRoom&, const char*)> feed;
        std::function<THtmlChatView*(TfrmRoom&)> shows;
        bool nameActs;
    } views[] = {
        {"public chat", [](TfrmRoom& r, const char* h) { r.Sink().OnChatMessage(h, 1, sdk::cmtPublic); },
         [](TfrmRoom& r) { return ChatOf(r).hcvPublic; }, true},
        {"private chat", [](TfrmRoom& r, const char* h) { r.Sink().OnChatMessage(h, 0, sdk::cmtPrivate); },
         [](TfrmRoom& r) { return ChatOf(r).hcvPrivate; }, true},
        {"notice", [](TfrmRoom& r, const char* h) { r.Sink().OnChatMessage(h, 1, sdk::cmtNotice); },
         [](TfrmRoom& r) { return ChatOf(r).hcvPublic; }, false},
        {"horn", [](TfrmRoom& r, const char* h) { r.Sink().OnHornMessage(h); },
         [](TfrmRoom& r) { return r.ChatHorn; }, true},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        TfrmRoom* room = NewRoom();
        Enter(*room);
        v.feed(*room, line);
        THtmlChatView* shown = v.shows(*room);
        auto acting = [shown](const std::string& address) {
            return testhtml::LinkActing(
                       shown->wb->Document().Body(), [shown](const std::string& h) { return shown->ActionOf(h); },
                       address) != nullptr;
        };
        EXPECT_EQ(acting("id:20002:bob"), v.nameActs) << BodyHtml(shown->wb);
        for (const char* others : {"id:20003:carol", "rm:agree_20002", "http://example.invalid/"})
            EXPECT_FALSE(acting(others)) << others << ": " << BodyHtml(shown->wb);
        delete room;
    }
    TfrmRoom* room = NewRoom();
    Enter(*room);
    room->Sink().OnRoomNote(line);
    EXPECT_EQ(BodyText(room->HTMLRoomNote), "bob：carol ok web");
    EXPECT_EQ(BodyHtml(room->HTMLRoomNote).find("<a"), std::string::npos) << BodyHtml(room->HTMLRoomNote);
    delete room;
}

TEST_F(RoomTest, EntryLossAndReconnectAskTheEngineInOrder)
{
    new TfrmLoginHint(Application);
    TfrmRoom* room = NewRoom();
    room->SetReconnectInterval(3 * 8000);
    EXPECT_EQ(Calls(), "Create\nSetViewSink window\nClearServers\nAddServer 16777343\nAddServer 33554559\n"
                       "EnterRoom 1001 10001  md5hex 31001 0\n");
    Enter(*room);
    AddBob(*room);
    room->Sink().OnOpenVideo(0, 20002, "bob", 1, 0, 1, 0, 1);
    room->Sink().OnOpenVideo(0, 20002, "bob", 2, 0, 1, 0, 1);

    // A loss of kind 1: everything emptied, a new engine, the timer runs.
    room->Sink().OnDisconnect("connection lost", 1);
    EXPECT_EQ(Calls(), "CloseEngine\nCreate\nSetViewSink window\n");
    EXPECT_TRUE(Members(*room).empty());
    EXPECT_FALSE(room->Session().Frames()[0].Playing);
    EXPECT_TRUE(room->Session().FloatingFrames().empty());
    EXPECT_TRUE(Has(BodyText(ChatOf(*room).hcvPrivate->wb), "connection lost"));
    EXPECT_TRUE(room->tmrReConnect->GetEnabled());
    EXPECT_TRUE(room->Showing()) << "the window stays";

    EXPECT_EQ(room->tmrReConnect->GetInterval(), 24000u);
    EXPECT_EQ(frmLoginHint->Label1->GetCaption(), "连接成功,正在加载数据...");
    // Ticks every 24 s (three servers) and tries again; refusals meanwhile
    // show nothing.
    clock->Advance(24000 - 100);
    Pump();
    EXPECT_EQ(Calls(), "");
    clock->Advance(200);
    Pump();
    // Each try says so on the progress window, as the entry did.
    EXPECT_EQ(Calls(), "ClearServers\nAddServer 16777343\nAddServer 33554559\nEnterRoom 1001 10001  md5hex 31001 0\n");
    EXPECT_TRUE(Has(BodyText(ChatOf(*room).hcvPrivate->wb), "正在重连服务器...."));
    EXPECT_EQ(frmLoginHint->Label1->GetCaption(), "正在连接房间服务器...");
    room->Sink().OnEnterRoomFailed("still down");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(IsOpen(room));

    // Back in: the timer stops and only members reported again are listed.
    room->Sink().OnUserEnter(20003, "carl", 0, 1, 100, 0, 0, 0, 0, 0, 0);
    Enter(*room);
    EXPECT_FALSE(room->tmrReConnect->GetEnabled());
    EXPECT_EQ(Members(*room), std::vector<std::string>{"carl(20003)"});

    // Any other kind only empties the room.
    room->Sink().OnDisconnect("odd", 2);
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(Members(*room).empty());
    EXPECT_FALSE(room->tmrReConnect->GetEnabled());

    // Kind 0: leave, say so in the room's box, close.
    room->Sink().OnDisconnect("kicked", 0);
    EXPECT_EQ(Calls(), "LeaveRoom\n");
    EXPECT_EQ(boxes, std::vector<std::string>{"kicked|提示"});
    Pump();
    EXPECT_FALSE(IsOpen(room));
    EXPECT_EQ(Calls(), "CloseEngine\n");
}

TEST_F(RoomTest, ARefusedEntryShowsTheReasonAndClosesTheRoom)
{
    new TfrmLoginHint(Application);
    frmLoginHint->Show();
    TfrmRoom* room = NewRoom();
    room->Sink().OnEnterRoomFailed("房间已满");
    EXPECT_FALSE(frmLoginHint->Showing());
    EXPECT_EQ(boxes, std::vector<std::string>{"房间已满|登录失败"});
    Pump();
    EXPECT_FALSE(IsOpen(room));
}

// The room closed from outside (a kick, or its owner closing it) while one
// of its modal dialogs runs: the dialog ends, the room goes once the loops
// beneath are left, and the hall the dialog disabled works again.
TEST_F(RoomTest, ARoomClosedFromOutsideEndsItsDialogsAndLeavesTheHallWorking)
{
    struct Case {
        const char* dialog;
        std::function<void(TfrmRoom&)> open;
    };
    const std::vector<Case> dialogs = {
        {"个人设置", [](TfrmRoom& r) { r.ShowMyInfoSet(); }},
        {"积分兑换", [](TfrmRoom& r) { r.GiftPanel->OnExchange(); }},
        {"the room's own box", [](TfrmRoom& r) { r.ShowRoomInfo(); }},
    };
    struct Closer {
        const char* how;
        std::function<void(TfrmRoom&)> close;
    };
    const std::vector<Closer> closers = {
        {"kick", [](TfrmRoom& r) { r.Sink().OnDisconnect("您被 房主阿杰 踢出了房间。", 0); }},
        {"owner", [](TfrmRoom& r) { r.Close(); }},
    };
    setenv("QUENLO_ROOM_ENGINE_LEVEL", "1010", 1);
    for (const Closer& closer : closers)
        for (const Case& c : dialogs) {
            SCOPED_TRACE(std::string(c.dialog) + " / " + closer.how);
            auto* hall = new TForm(Application);
            hall->SetBounds(0, 0, 300, 200);
            hall->Show();
            TfrmRoom* room = NewShownRoom();
            // The first box is the room's own and waits for the user; the kick's is answered.
            bool firstBox = true;
            SetDialogHook([&](TDialogRequest& r) {
                boxes.push_back(r.Text + "|" + r.Caption);
                const bool wait = firstBox && std::string(c.dialog) == "the room's own box";
                firstBox = false;
                return wait ? mrNone : mrOk;
            });
            boxes.clear();
            Application->OnModalBegin = [&](TObject*) {
                win::PostCall([&] { closer.close(*room); });
            };
            c.open(*room);
            Application->OnModalBegin = nullptr;
            Pump();
            EXPECT_FALSE(IsOpen(room));
            EXPECT_EQ(Application->ModalLevel(), 0);
            for (int i = 0; i < Screen->FormCount(); ++i)
                EXPECT_FALSE(Screen->Forms(i)->Modal()) << Screen->Forms(i)->ClassName();
            EXPECT_TRUE(win::IsWindowEnabled(hall->Handle())) << "the hall takes clicks and keys again";
            if (std::string(closer.how) == "kick") {
                EXPECT_NE(std::find(boxes.begin(), boxes.end(), "您被 房主阿杰 踢出了房间。|提示"), boxes.end());
            }
            delete hall;
            Calls();
        }
}

// Every window the room makes on demand may be made while one of its kind
// is still open under the same owner; a room closes whatever a step of its
// close throws, and each room closed hands its tally to a window of its own.
TEST_F(RoomTest, EveryWindowMadeOnDemandCanBeMadeTwiceAndEveryRoomCloses)
{
    const std::vector<std::pair<const char*, std::function<TForm*(TComponent*)>>> windows = {
        {"我的礼物", [](TComponent* o) { return new TfrmMyGift(o); }},
        {"赠言", [](TComponent* o) { return new TfrmGiftAttachMessage(o); }},
        {"批量", [](TComponent* o) { return new TfrmSimpleGift(o); }},
        {"支票", [](TComponent* o) { return new TfrmGiveCheque(o); }},
        {"积分兑换", [](TComponent* o) { return new TfrmExchangeMoney(o); }},
        {"盖章", [](TComponent* o) { return new TfrmSeal(o); }},
        {"清除印章", [](TComponent* o) { return new TfrmClearSeal(o); }},
        {"小喇叭", [](TComponent* o) { return new TfrmLaba(o); }},
        {"公告", [](TComponent* o) { return new TfrmNotify(o); }},
        {"系统公告", [](TComponent* o) { return new TfrmSendSystemMsg(o); }},
        {"个人设置", [](TComponent* o) { return new TfrmMyInfoSet(o); }},
        {"选择头像", [](TComponent* o) { return new TfrmSelectFace(o); }},
        {"查看好友信息", [](TComponent* o) { return new TfrmUserInfo(o); }},
        {"图标说明", [](TComponent* o) { return new TfrmIcoInfo(o); }},
        {"周星", [](TComponent* o) { return new TfrmWeekStar(o); }},
        {"关于", [](TComponent* o) { return new TfrmAbout(o); }},
        {"自动回复", [](TComponent* o) { return new TfrmReplyEdit(o); }},
        {"回复输入", [](TComponent* o) { return new TfrmReplyInput(o); }},
        {"房间设置", [](TComponent* o) { return new TfrmRoomInfo(o); }},
        {"私麦", [](TComponent* o) { return new TfrmPersonMic(o); }},
    };
    for (const auto& [what, make] : windows) {
        SCOPED_TRACE(what);
        TForm* first = nullptr;
        TForm* second = nullptr;
        EXPECT_NO_THROW(first = make(Application));
        EXPECT_NO_THROW(second = make(Application));
        if (first && second && !first->GetName().empty()) {
            EXPECT_NE(first->GetName(), second->GetName());
        }
        delete second;
        delete first;
    }

    // Rooms closed one after the other, each with gifts: each opens its tally
    // beside the others still open, and each goes.
    std::vector<TfrmMyGift*> tallies;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TfrmRoom* room = NewRoom();
        room->SetOnMyGift([&](TGiftStatistic* s) {
            auto* f = new TfrmMyGift(Application);
            f->ShowStatisticCopy(*s);
            tallies.push_back(f);
        });
        Enter(*room);
        room->Sink().OnGiftRecord(20002, 10001, "bob", "alice", 102, 1, 1, "香吻", 50, 5);
        room->Close();
        Pump();
        EXPECT_FALSE(IsOpen(room));
    }
    EXPECT_EQ(tallies.size(), 3u);
    // A step of the close that throws: the room still goes, and only once.
    TfrmRoom* room = NewRoom();
    int handed = 0;
    room->SetOnMyGift([&](TGiftStatistic*) {
        ++handed;
        throw Exception("the tally could not be shown");
    });
    Enter(*room);
    room->Close();
    room->Close();
    Pump();
    EXPECT_FALSE(IsOpen(room));
    EXPECT_EQ(handed, 1);
    for (TfrmMyGift* f : tallies) delete f;
    Calls();
}

// A reconnect ends at a refusal no retry changes (saying why), after a few
// refusals in a row of a kind that may pass, and never for a lost connection.
TEST_F(RoomTest, AReconnectEndsAtARefusalNoRetryChangesAndSaysWhy)
{
    struct Case {
        std::string reason;
        int triesBeforeTheEnd; // 0: never ends
    };
    const std::vector<Case> cases = {
        {std::string(sdk::kEntryBadUserText), 1},      {std::string(sdk::kEntryBadPasswordText), 1},
        {std::string(sdk::kEntryBlacklistText), 1},    {std::string(sdk::kEntryAddressBanText), 1},
        {std::string(sdk::kEntryMembersOnlyText), 1},  {std::string(sdk::kEntryNoRoomText), 1},
        {std::string(sdk::kEntryFullText), sdk::kMaxPassingRefusals},
        {std::string(sdk::kEntryTooOftenText), sdk::kMaxPassingRefusals},
        {"无法连接房间服务器，请稍后再试！", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TfrmRoom* room = NewRoom();
        Enter(*room);
        room->Sink().OnDisconnect("connection lost", 1);
        boxes.clear();
        const int tries = c.triesBeforeTheEnd ? c.triesBeforeTheEnd : 3 * sdk::kMaxPassingRefusals;
        for (int i = 1; i <= tries; ++i) {
            room->Sink().OnEnterRoomFailed(c.reason.c_str());
            const bool ends = i == c.triesBeforeTheEnd;
            EXPECT_EQ(room->Session().State() == TRoomState::Closed, ends) << "try " << i;
            if (!ends) {
                EXPECT_TRUE(Has(BodyText(ChatOf(*room).hcvPrivate->wb), c.reason)) << "the room says why";
            }
        }
        Pump();
        if (c.triesBeforeTheEnd) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.reason + "|登录失败"});
            EXPECT_FALSE(IsOpen(room));
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(IsOpen(room));
            delete room;
        }
        Calls();
    }
}

TEST_F(RoomTest, ClosingRunsOnceLeavesTheRoomAndHandsBackTheTally)
{
    TfrmRoom* room = NewRoom();
    int handed = 0, handedGifts = -1;
    room->SetOnMyGift([&](TGiftStatistic* s) {
        ++handed;
        if (s) handedGifts = s->GetCount(true);
    });
    Enter(*room);
    room->Sink().OnGiftRecord(20002, 10001, "bob", "alice", 102, 1, 1, "香吻", 50, 5);
    room->Sink().OnOpenVideo(1, 10001, "alice", 1, 0, 1, 0, 1);
    room->Sink().OnDisconnect("lost", 1);
    Calls();
    room->Close();
    room->Close();
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(handedGifts, 1);
    EXPECT_EQ(Calls(), "LeaveRoom\n");
    EXPECT_FALSE(room->Session().Frames()[0].Playing);
    EXPECT_FALSE(room->tmrReConnect->GetEnabled()) << "a room that was left does not reconnect";
    Pump();
    EXPECT_FALSE(IsOpen(room));
    EXPECT_EQ(Calls(), "CloseEngine\n") << "the engine is shut down when the window goes";
}

// The gift panel in its place: money, recipients and giving through the
// engine; the tally and the windows the panel opens.
TEST_F(RoomTest, GiftPanelGivesThroughTheEngineAndKeepsTheTally)
{
    TfrmRoom* room = NewRoom();
    ASSERT_NE(room->GiftPanel, nullptr);
    TGiftInfo rose, cheque;
    rose.GiftID = 7;
    rose.Category = 1;
    rose.GiftName.Set("玫瑰");
    cheque.GiftID = 8;
    cheque.Category = 4;
    cheque.GiftType = kChequeGiftType;
    TStringList gifts;
    gifts.AddObject("7", &rose);
    gifts.AddObject("8", &cheque);
    TGiftPanel& panel = *room->GiftPanel;
    panel.LoadGifts(1, "", "", &gifts, nullptr);
    std::vector<std::pair<int32_t, int32_t>> toHall; // what the hall's top strip is given
    room->SetOnMoneyChanged([&](int32_t g, int32_t p) { toHall.emplace_back(g, p); });
    Enter(*room);
    EXPECT_EQ(panel.lbGold->GetCaption(), "500");
    EXPECT_EQ(panel.lbPoints->GetCaption(), "70");
    room->Sink().OnMoneyChanged(12, 34);
    EXPECT_EQ(panel.lbGold->GetCaption(), "12");
    EXPECT_EQ(toHall, (std::vector<std::pair<int32_t, int32_t>>{{500, 70}, {12, 34}}));

    AddBob(*room);
    ChatOf(*room).hcvPublic->OnSelectToGift(20002, "bob"); // "选中赠送用户" on a chat link
    ChatOf(*room).hcvPublic->OnSelectToGift(10001, "alice"); // never the own user
    EXPECT_EQ(panel.cbRecipient->Items()->Count(), 1);
    room->Sink().OnUserRenamed(20002, "bobby", 3);
    EXPECT_EQ(panel.cbRecipient->Items()->Strings(0), "bobby");
    Calls();
    panel.cbCount->SetText("3");
    panel.GiveItem(panel.lvGifts[0]->Item(0), ssLeft);
    EXPECT_EQ(Calls(), "SendGift 20002 7 3 \n");

    panel.GiveItem(panel.lvGifts[3]->Item(0), ssLeft); // the cheque opens its dialog
    TfrmGiveCheque* dlg = room->GiveChequeDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->GetVisible());
    // The room owns it: activating the room (the release of the press that
    // opened it) leaves the dialog above the room.
    EXPECT_EQ(win::GetWindow(dlg->Handle(), win::GW_OWNER), room->Handle());
    win::SetActiveWindow(room->Handle());
    room->BringToFront();
    EXPECT_TRUE(IsAbove(dlg->Handle(), room->Handle()));
    EXPECT_EQ(dlg->lbUser->GetCaption(), "(20002)bobby");
    dlg->edtUserID->SetText("20002");
    dlg->btnOKClick(nullptr);
    EXPECT_EQ(Calls(), "GiveCheque\n");

    room->Sink().OnUserLeave(20002);
    EXPECT_EQ(panel.cbRecipient->Items()->Count(), 0);

    // No gifts yet: the private view says so; then the tally window opens.
    panel.OnMyGift();
    EXPECT_TRUE(Has(BodyText(ChatOf(*room).hcvPrivate->wb), "您没有发送过礼物，也没有收到过礼物。"));
    EXPECT_EQ(room->MyGiftWindow(), nullptr);
    room->Sink().OnGiftRecord(10001, 20002, "alice", "bob", 7, 1, 2, "玫瑰", -20, 0);
    room->Sink().OnGiftRecord(10001, 20002, "alice", "bob", 7, 1, 1, "玫瑰", -10, 0);
    EXPECT_EQ((&room->Session().GiftStatistic())->GetCount(false), 1);
    EXPECT_EQ((&room->Session().GiftStatistic())->GetItem(0, false)->Count, 3);
    panel.OnMyGift();
    ASSERT_NE(room->MyGiftWindow(), nullptr);
    EXPECT_TRUE(room->MyGiftWindow()->GetVisible());
    EXPECT_EQ(room->MyGiftWindow()->pcMyGift->GetActivePageIndex(), 1);
    room->Sink().OnGiftRecord(20002, 10001, "bob", "alice", 9, 3, 1, "金", -5, 5); // refreshed while shown
    EXPECT_EQ(room->MyGiftWindow()->lvReceiveGift->ItemCount(), 2);
    room->Close();
    Pump();
}

// With the room's connection lost, the cheque dialog's 确认 and a gift from
// the shelf reach nothing: the dialog stays open with its hint, and a box
// says what was not sent. Back in the room, the same press sends it.
TEST_F(RoomTest, WhileTheRoomIsAwayAChequeAndAGiftSayTheyWereNotSent)
{
    TfrmRoom* room = NewRoom();
    TGiftInfo rose{}, cheque{};
    rose.GiftID = 7;
    rose.Category = 1;
    rose.GiftName.Set("玫瑰");
    cheque.GiftID = 8;
    cheque.Category = 4;
    cheque.GiftType = kChequeGiftType;
    TStringList gifts;
    gifts.AddObject("7", &rose);
    gifts.AddObject("8", &cheque);
    TGiftPanel& panel = *room->GiftPanel;
    panel.LoadGifts(1, "", "", &gifts, nullptr);
    Enter(*room);
    AddBob(*room);
    ChatOf(*room).hcvPublic->OnSelectToGift(20002, "bob");
    panel.GiveItem(panel.lvGifts[3]->Item(0), ssLeft);
    TfrmGiveCheque* dlg = room->GiveChequeDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->edtUserID->SetText("20002");
    Calls();

    room->Sink().OnDisconnect("与房间服务器的连接已断开，正在重新连接...", 1);
    Calls(); // the engine made again
    boxes.clear();
    dlg->btnOKClick(nullptr);
    EXPECT_TRUE(dlg->GetVisible()) << "closed as if sent";
    EXPECT_EQ(dlg->lbHint->GetCaption(), "提示：支票没有送出");
    panel.cbCount->SetText("5");
    panel.GiveItem(panel.lvGifts[0]->Item(0), ssLeft);
    EXPECT_EQ(Calls(), "");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("支票没有送出"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("5个"), std::string::npos) << boxes[1]; // named as the catalogue names it
    EXPECT_NE(boxes[1].find("没有送出"), std::string::npos) << boxes[1];

    Enter(*room);
    AddBob(*room);
    dlg->btnOKClick(nullptr);
    EXPECT_FALSE(dlg->GetVisible());
    EXPECT_EQ(Calls(), "GiveCheque\n");
    room->Close();
    Pump();
}

// A gift given by a click on the shelf leaves the keys with the shelf: the
// arrow keys go on moving its selection.
TEST_F(RoomTest, AfterAGiftByClickTheArrowKeysStillMoveTheShelfsSelection)
{
    TfrmRoom* room = NewShownRoom();
    std::array<TGiftInfo, 3> info;
    TStringList gifts;
    for (size_t i = 0; i < info.size(); ++i) {
        info[i].GiftID = static_cast<int16_t>(7 + i);
        info[i].Category = 1;
        info[i].GiftName.Set("g" + std::to_string(i));
        gifts.AddObject(std::to_string(7 + i), &info[i]);
    }
    TGiftPanel& panel = *room->GiftPanel;
    panel.LoadGifts(1, "", "", &gifts, nullptr);
    AddBob(*room);
    room->SelectGiftRecipient(20002, "bob");
    win::SetForegroundWindow(room->Handle());
    Pump();
    TListView* shelf = panel.lvGifts[0];
    const win::RECT r = shelf->Item(0)->DisplayRect(win::LVIR_ICON);
    Calls();
    Click(shelf, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    room->Sink().OnMoneyChanged(490, 70); // the service's answer
    room->Sink().OnChatMessage("alice送给bob 1个g0", 1, sdk::cmtGift);
    Pump();
    ASSERT_EQ(Calls(), "SendGift 20002 7 1 \n");
    ASSERT_NE(shelf->Selected(), nullptr);
    EXPECT_EQ(shelf->Selected()->Index(), 0);
    Key(win::VK_RIGHT);
    ASSERT_NE(shelf->Selected(), nullptr);
    EXPECT_EQ(shelf->Selected()->Index(), 1);
    delete room;
}

// The boxes naming whom the next line and the next gift go to show a
// member's new name after a rename, and a member who left is no longer the
// chat target: the box shows everyone again and the next line goes to all.
TEST_F(RoomTest, TargetAndRecipientBoxesFollowARenameAndALeave)
{
    TfrmRoom* room = NewRoom("2"); // a member who may speak at once
    ASSERT_NE(room->GiftPanel, nullptr);
    Enter(*room);
    AddBob(*room);
    TframeChatView& chat = ChatOf(*room);
    TGiftPanel& gift = *room->GiftPanel;
    const std::string everyone = chat.cbbNickNameTo->GetText();
    chat.hcvPublic->OnSelectToChat(20002, "bob");
    chat.hcvPublic->OnSelectToGift(20002, "bob");
    ASSERT_EQ(chat.cbbNickNameTo->GetText(), "bob");
    ASSERT_EQ(gift.cbRecipient->GetText(), "bob");
    room->Sink().OnUserRenamed(20002, "bobby", 3);
    EXPECT_EQ(chat.cbbNickNameTo->GetText(), "bobby");
    EXPECT_EQ(gift.cbRecipient->GetText(), "bobby");

    room->Sink().OnUserLeave(20002);
    EXPECT_EQ(chat.cbbNickNameTo->GetText(), everyone);
    EXPECT_EQ(gift.cbRecipient->GetText(), "");
    Calls();
    chat.hceChat->SetText("hello");
    chat.btnSendMsg->ButtonClick();
    EXPECT_EQ(Calls().rfind("SendChat 0 ", 0), 0u) << "the line goes to everyone";
    delete room;
}

TEST_F(RoomTest, MicRequestsTakeOrDropTheMicAndStopTheOwnFrame)
{
    TfrmRoom* room = NewRoom();
    Enter(*room);
    Calls();
    room->Session().RequestMic(2);
    EXPECT_EQ(Calls(), "TakeMic 2\n");
    room->Sink().OnOpenVideo(1, 10001, "alice", 2, 0, 1, 0, 1);
    room->Session().RequestMic(0);
    EXPECT_EQ(Calls(), "DropMic\n");
    EXPECT_TRUE(room->Session().FloatingFrames().empty());
    EXPECT_EQ(room->Session().OwnVideoFrame(), -1);
    room->Session().SendUnchecked(0, "", false, false, "  ");
    EXPECT_EQ(Calls(), "") << "a blank line is not sent";

    // The control frame's request menu asks through the same routine; the
    // own private mic's button follows the own mic state.
    TframeControl& ctl = *room->frameUserCtr;
    struct Case {
        TMenuItem* item;
        const char* call;
    } cases[] = {{ctl.N1, "TakeMic 1\n"}, {ctl.N2, "TakeMic 2\n"}, {ctl.VIP1, "TakeMic 3\n"},
                 {ctl.N3, "TakeMic 4\n"}, {ctl.N4, "DropMic\n"}};
    for (const Case& c : cases) {
        c.item->Click();
        EXPECT_EQ(Calls(), c.call) << c.item->Caption;
    }
    room->Sink().OnUserMicState(10001, 0, 0, 0, 3);
    EXPECT_TRUE(ctl.btnPersonMicmanager->GetEnabled());
    room->Sink().OnUserMicState(10001, 0, 0, 0, -1);
    EXPECT_FALSE(ctl.btnPersonMicmanager->GetEnabled());
    delete room;
}

// "私麦管理": without an own private mic the chat says why; with one the
// viewer window lists the engine's viewers, follows its reports and asks
// the engine to cut the ticked ones off.
TEST_F(RoomTest, PrivateMicManagerListsTheViewersOfTheOwnPrivateMic)
{
    TfrmRoom* room = NewRoom();
    Enter(*room);
    room->btnPersonMicmanagerClick();
    EXPECT_EQ(room->PersonMicForm(), nullptr);
    const_cast<sdk::TMyUserRec*>(room->Session().Me())->MicKind = 2; // as the engine would
    room->Sink().OnPersonMicChanged(20002, "bob", 0, 0, 1);
    room->btnPersonMicmanagerClick();
    TfrmPersonMic* form = room->PersonMicForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->GetVisible());
    room->Sink().OnPersonMicChanged(20003, "carol", 0, 0, 1);
    ASSERT_EQ(form->lvPersonMic->ItemCount(), 2);
    EXPECT_EQ(form->lvPersonMic->Item(1)->SubItems()->Strings(0), "carol");
    Calls();
    form->lvPersonMic->Item(0)->SetChecked(true);
    form->btnCutPersonMicClick();
    EXPECT_EQ(Calls(), "CutPersonMic\n");
    room->Sink().OnPersonMicChanged(20002, "", 0, 0, 0);
    ASSERT_EQ(form->lvPersonMic->ItemCount(), 1);
    EXPECT_EQ(form->lvPersonMic->Item(0)->GetCaption(), "20003");
    delete room;
}

TEST_F(RoomTest, ARoomWithoutAnEngineIsNotMade)
{
    RegisterRoomWindow();
    setenv("QUENLO_ROOM_ENGINE_NIL", "1", 1);
    EXPECT_EQ(CreateRoomWindow(Application), nullptr);
    unsetenv("QUENLO_ROOM_ENGINE_NIL");
    // Rooms share their owner: each still gets made, with its own engine.
    IRoomWindow* made = CreateRoomWindow(Application);
    IRoomWindow* other = CreateRoomWindow(Application);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(made->RoomForm()->GetText(), "房间");
    EXPECT_NE(dynamic_cast<TfrmRoom*>(made)->Session().Me(), dynamic_cast<TfrmRoom*>(other)->Session().Me());
    EXPECT_EQ(Calls(), "Create\nSetViewSink window\nCreate\nSetViewSink window\n");
    delete made->RoomForm();
    EXPECT_EQ(Calls(), "CloseEngine\n") << "only the closed room's engine goes";
    delete other->RoomForm();
    SetRoomWindowFactory(nullptr);
    SetRoomProgramWindows({});
}

TEST_F(RoomTest, TheLayoutGivesEachPartItsSizeAndPlace)
{
    TfrmRoom* room = NewRoom();
    struct Case {
        TControl* c;
        int width, height; // 0: whatever is left
    };
    const Case cases[] = {
        {room->pnlTop, 0, 49},       {room->pnlLeft, 187, 0},     {room->pnlRight, 250, 0},
        {room->frameAV[0], 185, 195}, {room->frameAV[1], 185, 195}, {room->frameAV[2], 185, 195},
        {room->frameUserCtr, 0, 85},  {room->pnlGift, 0, 192},    {room->pnlHorn, 0, 180},
        {room->btnModifyInfo, 105, 24}, {room->btnAddCards, 105, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c->GetName());
        if (c.width) {
            EXPECT_EQ(c.c->GetWidth(), c.width);
        }
        if (c.height) {
            EXPECT_EQ(c.c->GetHeight(), c.height);
        }
    }
    // The three frames stack from the top of the left column.
    EXPECT_EQ(room->frameAV[1]->GetTop(), room->frameAV[0]->GetTop() + 195);
    EXPECT_EQ(room->frameAV[2]->GetTop(), room->frameAV[1]->GetTop() + 195);
    // The control frame lies below them, whole and clear of the last one:
    // the 720-high client leaves the column 671 rows for 670 of parts.
    EXPECT_GE(room->frameUserCtr->GetTop(), room->frameAV[2]->GetTop() + 195);
    EXPECT_EQ(room->frameUserCtr->GetTop() + 85, room->pnlLeft->GetHeight());
    // Right column from the top: members, gifts, horn.
    EXPECT_EQ(room->pnlGift->GetTop(), room->pnlUserList->GetTop() + room->pnlUserList->GetHeight());
    EXPECT_EQ(room->pnlHorn->GetTop(), room->pnlGift->GetTop() + 192);
    // The column parts fill their column; the chat takes the centre.
    EXPECT_EQ(room->frameUserCtr->GetWidth(), 185);
    EXPECT_EQ(room->pnlGift->GetWidth(), room->pnlUserList->GetWidth());
    EXPECT_EQ(room->pnlHorn->GetWidth(), room->pnlUserList->GetWidth());
    EXPECT_EQ(room->frameChatView->GetLeft(), room->pnlLeft->GetLeft() + 187);
    EXPECT_EQ(room->frameChatView->GetLeft() + room->frameChatView->GetWidth(), room->pnlRight->GetLeft());
    EXPECT_EQ(room->pnlRoom->ClientWidth(), room->ClientWidth());
    EXPECT_EQ(room->pnlRoom->GetHeight(), room->ClientHeight() - 49);
    delete room;
}

TEST_F(RoomTest, ThePlaceDependsOnTheScreenWidth)
{
    struct Case {
        win::SIZE screen;
        win::RECT work;
        win::RECT expected;
    };
    TfrmRoom* room = NewRoom();
    const int w = room->GetWidth(), h = room->GetHeight();
    const Case cases[] = {
        {{1024, 768}, {0, 0, 1024, 738}, {0, 0, 1024, 738}},
        {{1280, 1024}, {0, 0, 1280, 994}, {(1280 - w) / 2, (994 - h) / 2, (1280 - w) / 2 + w, (994 - h) / 2 + h}},
        {{1600, 900}, {100, 0, 1600, 900}, {100 + (1500 - w) / 2, (900 - h) / 2, 100 + (1500 - w) / 2 + w, (900 - h) / 2 + h}},
    };
    for (const Case& c : cases) {
        win::SetScreenGeometryForTests(c.screen, c.work);
        room->SetBounds(5, 5, w, h);
        room->PlaceWindow();
        EXPECT_EQ(room->BoundsRect(), c.expected);
    }
    delete room;
}

// A room that opens comes to the front with the keys in its chat editor and
// steps aside from a room in its place; closing the room in use goes back to
// the other room, not to the hall a click on the room list lifted between.
TEST_F(RoomTest, RoomsOpenInFrontAsideOfEachOtherAndClosingOneGoesBackToTheOther)
{
    win::SetScreenGeometryForTests(win::SIZE{1280, 1024}, win::RECT{0, 0, 1280, 994});
    auto* hall = new TForm(Application);
    hall->SetBounds(0, 0, 1280, 994);
    hall->Show();
    auto typed = [this](TfrmRoom* r, const char* text) {
        const int before = ChatOf(*r).hceChat->GetTextLength();
        win::InjectText(text);
        Pump();
        return ChatOf(*r).hceChat->GetTextLength() > before;
    };
    auto opened = [&](TfrmRoom* r) {
        Enter(*r);
        Pump();
        EXPECT_EQ(win::GetActiveWindow(), r->Handle());
        EXPECT_TRUE(IsAbove(r->Handle(), hall->Handle()));
        EXPECT_TRUE(typed(r, "hi")) << "typing right after the room opened reached no editor";
    };
    TfrmRoom* first = NewRoom();
    opened(first);
    win::SetActiveWindow(hall->Handle()); // the click on the hall's room list
    TfrmRoom* second = NewRoom();
    opened(second);
    EXPECT_EQ(second->GetLeft(), first->GetLeft() + 24);
    EXPECT_EQ(second->GetTop(), first->GetTop() + 24);
    EXPECT_TRUE(IsAbove(second->Handle(), first->Handle()));

    win::SetActiveWindow(hall->Handle());
    second->BringToFront();
    win::SetActiveWindow(second->Handle());
    second->Close();
    Pump();
    EXPECT_EQ(win::GetActiveWindow(), first->Handle());
    EXPECT_TRUE(IsAbove(first->Handle(), hall->Handle()));
    EXPECT_TRUE(typed(first, "back")) << "the remaining room takes no keys";
    first->Close();
    Pump();
}

TEST_F(RoomTest, AShakeWalksThirtyStepsAndEndsWhereASecondShakeFoundTheWindow)
{
    TfrmRoom* room = NewRoom();
    Enter(*room);
    const win::RECT start = room->BoundsRect();
    room->Sink().OnShake();
    for (int i = 0; i < 10; ++i) {
        clock->Advance(kShakeStepMs);
        Pump();
    }
    room->SetBounds(start.left + 40, start.top + 7, room->GetWidth(), room->GetHeight());
    const win::RECT moved = room->BoundsRect();
    room->Sink().OnShake(); // restarts the count from the moved place
    for (int i = 0; i < kShakeSteps; ++i) {
        clock->Advance(kShakeStepMs);
        Pump();
        EXPECT_TRUE(room->TimerShake->GetEnabled());
    }
    clock->Advance(kShakeStepMs);
    Pump();
    EXPECT_FALSE(room->TimerShake->GetEnabled());
    EXPECT_EQ(room->BoundsRect(), moved);
    delete room;
}

} // namespace

namespace {

// The room with the shipped skins: its frame drawn with the second skin as
// laid out, and with the first when a skin change hands it that one.
// QUENLO_KEEP_ROOM_SKIN_SHOTS=<folder> keeps both pictures for a person.
TEST_F(RoomTest, TheFrameFollowsItsSkinAndTheContentStays)
{
    if (!CopyShippedSkins()) GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    ASSERT_FALSE(module->skinData1->Empty || module->skinData2->Empty);
    TfrmRoom* room = NewRoom();
    Enter(*room);
    AddBob(*room);
    room->Sink().OnRoomNote("欢迎来到欢乐聊天室！");
    room->Sink().OnChatMessage("<font color=\"red\">大家好</font>", 1, 1);
    Pump();
    const win::Image inSkin2 = win::headless::WindowImage(room->Handle());
    room->SKF->SetSkinData(module->skinData1.get());
    Pump();
    const win::Image inSkin1 = win::headless::WindowImage(room->Handle());
    if (const char* keep = std::getenv("QUENLO_KEEP_ROOM_SKIN_SHOTS"); keep && *keep) {
        win::SavePng(inSkin2, std::string(keep) + "/room-skin2.png");
        win::SavePng(inSkin1, std::string(keep) + "/room-skin1.png");
    }
    ASSERT_EQ(inSkin1.width, inSkin2.width);
    ASSERT_GT(inSkin1.width, kRoomClientWidth);
    auto rgb = [](const win::Image& i, int x, int y) { return i.At(x, y) & 0xFFFFFFu; };
    // The caption bar changes with the skin; the client area does not.
    const int mid = inSkin1.width / 2;
    EXPECT_NE(rgb(inSkin1, mid, 10), rgb(inSkin2, mid, 10));
    const win::POINT note = room->HTMLRoomNote->ClientToScreen({20, 20});
    const int nx = note.x - room->GetLeft(), ny = note.y - room->GetTop();
    for (const win::Image* i : {&inSkin1, &inSkin2})
        EXPECT_EQ(rgb(*i, nx, ny), 0xFEE9BCu) << "the note's background";
    delete room;
    delete module;
    FinalizeResModule();
}


// The room's system menu, with its about item, opens from the caption: a
// right click on it, Alt+Space and its system-menu button; the item shows
// the about box.
TEST_F(RoomTest, TheSystemMenuEndsWithCloseThenItsAboutItemAndOpensFromTheCaption)
{
    if (!CopyShippedSkins()) GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TfrmRoom* room = NewShownRoom();
    win::SetForegroundWindow(room->Handle());
    Pump();
    TbsSkinMenu* engine = room->SKF->SkinMenu();
    auto shown = [&] {
        std::vector<std::string> captions;
        if (engine->MenuOpen)
            for (auto& it : engine->LastLevel()->Items)
                captions.push_back(it->Item->Caption);
        return captions;
    };
    TbsSkinStdButtonObject* button = nullptr;
    for (auto& o : room->SKF->ObjectList())
        if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get()); b && b->Command == cmSysMenu)
            button = b;
    ASSERT_NE(button, nullptr);
    const int bx = room->GetLeft() + (button->ObjectRect.left + button->ObjectRect.right) / 2;
    const int by = room->GetTop() + (button->ObjectRect.top + button->ObjectRect.bottom) / 2;
    const std::string about = "关于 Dravik (&A)  ";
    struct Case {
        const char* how;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"right click on the caption",
         [&] {
             win::SendMessage(room->Handle(), win::WM_NCRBUTTONDOWN, win::HTCAPTION,
                              win::MAKELPARAM(room->GetLeft() + 300, room->GetTop() + 10));
         }},
        {"Alt+Space",
         [&] {
             win::headless::KeyDown(win::VK_MENU);
             win::headless::Key(win::VK_SPACE);
             win::headless::KeyUp(win::VK_MENU);
         }},
        {"the caption's system-menu button",
         [&] {
             win::headless::MoveMouse(bx, by);
             Pump();
             win::headless::MouseDown(bx, by);
             Pump();
             win::headless::MouseUp(bx, by);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.open();
        Pump();
        const std::vector<std::string> captions = shown();
        // The window's own entries end with Close; the separator and the
        // about box are appended after it.
        ASSERT_GE(captions.size(), 3u) << ::testing::PrintToString(captions);
        const auto& items = engine->LastLevel()->Items;
        EXPECT_EQ(items[items.size() - 3]->Item->GetName(), "SKF_CLOSE") << ::testing::PrintToString(captions);
        EXPECT_EQ(captions[captions.size() - 2], "-");
        EXPECT_EQ(captions.back(), about);
        EXPECT_EQ(std::count(captions.begin(), captions.end(), about), 1) << "opened again, one about box";
        EXPECT_EQ(std::count(captions.begin(), captions.end(), "-"), 2) << ::testing::PrintToString(captions);
        Key(win::VK_ESCAPE);
        Pump();
    }
    // The item opens the about box.
    cases[0].open();
    Pump();
    ASSERT_TRUE(engine->MenuOpen);
    TMenuItem* item = nullptr;
    for (auto& it : engine->LastLevel()->Items)
        if (it->Item->Caption == about)
            item = it->Item;
    ASSERT_NE(item, nullptr);
    engine->CloseMenu();
    item->Click();
    Pump();
    bool aboutShown = false;
    for (int i = 0; i < Screen->FormCount(); ++i)
        aboutShown |= std::string(Screen->Forms(i)->ClassName()) == "TfrmAbout" && Screen->Forms(i)->Showing();
    EXPECT_TRUE(aboutShown);
    delete room;
    delete module;
    FinalizeResModule();
}

// The owner's greeting: the notice that is the room's welcome text shows in
// the colour set for it in the room settings; another notice stays as sent,
// and a welcome text without a look is not touched.
TEST_F(RoomTest, TheWelcomeLineShowsInTheColourSetForIt)
{
    TfrmRoom* room = NewShownRoom();
    TframeChatView& chat = ChatOf(*room);
    THtmlView* view = chat.hcvPrivate->wb;
    const auto redInk = [&] {
        Pump();
        const win::Image shot = win::headless::WindowImage(room->Handle());
        int n = 0;
        for (int y = 0; y < view->GetHeight(); ++y)
            for (int x = 0; x < view->GetWidth(); ++x) {
                const win::POINT p = view->ClientToScreen({x, y});
                const uint32_t v = shot.At(p.x - room->GetLeft(), p.y - room->GetTop());
                n += ((v >> 16) & 0xFF) > 180 && ((v >> 8) & 0xFF) < 90 && (v & 0xFF) < 90;
            }
        return n;
    };
    // Written into the engine's record, as the engine would.
    char (&welcome)[501] = const_cast<sdk::TRoomNoticesRec*>(room->Session().RoomNotices())->Texts[0];
    const struct {
        const char* stored;
        const char* line;
        bool red;
    } cases[] = {
        {"欢迎光临本房间{style}font:bold 12pt 宋体;color:#FF0000", "欢迎光临本房间", true},
        {"欢迎光临本房间{style}font:bold 12pt 宋体;color:#FF0000", "别的通知", false},
        {"欢迎光临本房间", "欢迎光临本房间", false},
        {"欢迎\"><b>x{style}font:bold 12pt a\"b;color:#FF0000", "欢迎\"><b>x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        chat.hcvPrivate->Clear();
        std::snprintf(welcome, sizeof welcome, "%s", c.stored);
        room->Sink().OnChatMessage(c.line, 0, sdk::cmtNotice);
        EXPECT_EQ(redInk() > 20, c.red);
    }
    delete room;
}

// The gift panel, with the shipped skins: a dark caption strip 21 pixels
// high across its top with the roll button (a light arrow) at its right end;
// a click on the button rolls the shelf away.
TEST_F(RoomTest, TheGiftPanelHasItsCaptionStripAndRollButton)
{
    if (!CopyShippedSkins())
        GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TfrmRoom* room = NewShownRoom();
    TGiftPanel& panel = *room->GiftPanel;
    ASSERT_GT(panel.GetHeight(), 60);
    const win::Image shot = win::headless::WindowImage(room->Handle());
    auto at = [&](int x, int y) {
        const win::POINT p = panel.ClientToScreen({x, y});
        return shot.At(p.x - room->GetLeft(), p.y - room->GetTop());
    };
    auto sum = [](uint32_t v) { return int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF); };
    for (const int y : {3, 10, 18})
        EXPECT_LT(sum(at(panel.GetWidth() / 2, y)), 3 * 130) << "the strip at row " << y;
    EXPECT_GT(sum(at(panel.GetWidth() / 2, 30)), 3 * 200) << "the panel's light face below the strip";
    // The arrow's light strokes in the strip's last 24 columns.
    int light = 0, lightX = 0, lightY = 0;
    for (int y = 2; y < 19; ++y)
        for (int x = panel.GetWidth() - 24; x < panel.GetWidth(); ++x)
            if (sum(at(x, y)) > 3 * 220) {
                ++light;
                lightX = x;
                lightY = y;
            }
    ASSERT_GT(light, 4) << "no roll button";
    const win::LPARAM pos = win::MAKELPARAM(lightX, lightY);
    win::SendMessage(panel.Handle(), win::WM_MOUSEMOVE, 0, pos);
    win::SendMessage(panel.Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, pos);
    win::SendMessage(panel.Handle(), win::WM_LBUTTONUP, 0, pos);
    Pump();
    EXPECT_TRUE(panel.GetRollState());
    EXPECT_FALSE(panel.pcGift->GetVisible()) << "the shelf is rolled away";
    // Its place goes to the member list: nothing is left unpainted below it.
    EXPECT_EQ(panel.GetHeight(), 21);
    EXPECT_EQ(room->pnlGift->ClientHeight(), 21);
    const int giftTop = room->pnlGift->GetTop();
    win::SendMessage(panel.Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, pos);
    win::SendMessage(panel.Handle(), win::WM_LBUTTONUP, 0, pos);
    Pump();
    EXPECT_FALSE(panel.GetRollState());
    EXPECT_TRUE(panel.pcGift->GetVisible());
    EXPECT_GT(panel.GetHeight(), 60);
    EXPECT_LT(room->pnlGift->GetTop(), giftTop) << "the shelf takes its place back";
    delete room;
    delete module;    FinalizeResModule();
}

// The chat bar in the room, with the shipped skins: its last controls stand
// inside the bar side by side, and the scroll box shows its caption "滚屏"
// right of its box (the bar is narrower than the chat frame's own width).
// The button that finds the own row in the member list is not blank, and
// the font strip has the panels' face.
TEST_F(RoomTest, TheChatBarShowsEveryControlWholeAndSmallControlsTheirCaptions)
{
    if (!CopyShippedSkins()) GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TfrmRoom* room = NewShownRoom();
    TframeChatView& chat = ChatOf(*room);
    const int barWidth = chat.bsknpnlToolBar->ClientWidth();
    EXPECT_LE(chat.ckScroll->GetLeft() + chat.ckScroll->GetWidth(), barWidth);
    EXPECT_LE(chat.btnAutoReply->GetLeft() + chat.btnAutoReply->GetWidth(), chat.ckScroll->GetLeft());
    EXPECT_LE(chat.cbbNickNameTo->GetLeft() + chat.cbbNickNameTo->GetWidth(), chat.btnAutoReply->GetLeft());
    EXPECT_GE(chat.cbbNickNameTo->GetWidth(), 70) << "room for a nickname";
    // A four-character nickname shows whole in the chat target box: its last
    // character adds a whole character's width to the first three.
    const auto targetInkRight = [&](const char* ANick) {
        chat.cbbNickNameTo->Items()->Add(ANick);
        chat.cbbNickNameTo->SetItemIndex(chat.cbbNickNameTo->Items()->Count() - 1);
        chat.cbbNickNameTo->Repaint();
        Pump();
        const win::Image s = win::headless::WindowImage(room->Handle());
        int right = -1;
        for (int y = 3; y < chat.cbbNickNameTo->GetHeight() - 3; ++y)
            for (int x = 0; x < chat.cbbNickNameTo->GetWidth() - 22; ++x) { // left of the drop button
                const win::POINT p = chat.cbbNickNameTo->ClientToScreen({x, y});
                const uint32_t v = s.At(p.x - room->GetLeft(), p.y - room->GetTop());
                if (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 3 * 128) right = std::max(right, x);
            }
        return right;
    };
    const int two = targetInkRight("好友"), three = targetInkRight("好友小"), four = targetInkRight("好友小明");
    EXPECT_GE(four - three, three - two) << "the last character is cut";
    chat.cbbNickNameTo->SetItemIndex(0);

    const win::Image shot = win::headless::WindowImage(room->Handle());
    auto darkIn = [&](TControl* c, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < c->GetHeight(); ++y)
            for (int x = x0; x < x1; ++x) {
                const win::POINT p = c->ClientToScreen({x, y});
                const uint32_t v = shot.At(p.x - room->GetLeft(), p.y - room->GetTop());
                n += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 3 * 110;
            }
        return n;
    };
    // The caption's strokes, right of the 16-pixel box.
    EXPECT_GT(darkIn(chat.ckScroll, 18, chat.ckScroll->GetWidth()), 30) << "no caption beside the box";
    // The small button beside the member tabs stands whole in its column
    // and says what it is for.
    const TControl* tabs = room->UserList->pcUserList;
    EXPECT_LE(room->btnLookMe->GetLeft() + room->btnLookMe->GetWidth(), tabs->GetLeft() + tabs->GetWidth());
    EXPECT_GE(room->btnLookMe->GetLeft(), tabs->GetLeft() + 3 * 70) << "over the tabs";
    EXPECT_GT(darkIn(room->btnLookMe, 4, room->btnLookMe->GetWidth() - 4), 20) << "a blank button";

    // The font strip, once shown, has the skinned panels' light face beside
    // its boxes, not the plain grey of a bare frame.
    chat.btnSelectFontClick(chat.btnSelectFont);
    Pump();
    const win::Image withFont = win::headless::WindowImage(room->Handle());
    TframeFont* strip = chat.frmFont;
    const win::POINT free = strip->ClientToScreen({strip->GetWidth() - 10, strip->GetHeight() / 2});
    const uint32_t face = withFont.At(free.x - room->GetLeft(), free.y - room->GetTop()) & 0xFFFFFFu;
    EXPECT_GT(face & 0xFF, 0xD8u) << std::hex << face;
    EXPECT_GT((face >> 8) & 0xFF, 0xD8u) << std::hex << face;
    EXPECT_GT((face >> 16) & 0xFF, 0xD8u) << std::hex << face;
    delete room;
    delete module;
    FinalizeResModule();
}

// The room at 800 x 600 (its least width) and maximised: the chat bar's
// controls neither overlap one another nor leave the bar, the left column's
// control frame stays whole inside the column below the videos, and the
// chat target list keeps a name's width when the room is wide.
TEST_F(RoomTest, AtItsLeastWidthAndMaximisedTheRoomKeepsEveryControlInSight)
{
    if (!CopyShippedSkins()) GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TfrmRoom* room = NewShownRoom();
    TframeChatView& chat = ChatOf(*room);
    const auto screenRect = [](TControl* c) {
        const win::POINT p = c->ClientToScreen({0, 0});
        return win::RECT{p.x, p.y, p.x + c->GetWidth(), p.y + c->GetHeight()};
    };
    for (const win::SIZE size : {win::SIZE{800, 600}, win::SIZE{800, 480}, win::SIZE{1600, 1000}}) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        room->SetBounds(0, 0, size.cx, size.cy);
        Pump();
        TWinControl* bar = chat.bsknpnlToolBar;
        const win::RECT barRect = screenRect(bar);
        std::vector<TControl*> parts;
        for (int i = 0; i < bar->ControlCount(); ++i)
            if (bar->Controls(i)->GetVisible() && bar->Controls(i)->GetWidth() > 0) parts.push_back(bar->Controls(i));
        for (size_t i = 0; i < parts.size(); ++i) {
            const win::RECT a = screenRect(parts[i]);
            EXPECT_TRUE(a.left >= barRect.left && a.right <= barRect.right && a.bottom <= barRect.bottom)
                << parts[i]->GetName() << " leaves the bar";
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const win::RECT b = screenRect(parts[j]);
                win::RECT both;
                EXPECT_FALSE(win::IntersectRect(&both, &a, &b)) << parts[i]->GetName() << " over " << parts[j]->GetName();
            }
        }
        EXPECT_GE(chat.cbbNickNameTo->GetWidth(), 70) << "room for a nickname";
        EXPECT_LE(chat.cbbNickNameTo->GetWidth(), 160);
        const win::RECT input = screenRect(chat.hceChat);
        EXPECT_GE(input.bottom - input.top, 40) << "the input keeps its lines";
        EXPECT_LE(input.bottom, screenRect(room->pnlRoom).bottom);
        const win::RECT control = screenRect(room->frameUserCtr);
        EXPECT_EQ(control.bottom - control.top, 85);
        EXPECT_LE(control.bottom, screenRect(room->pnlLeft).bottom) << "the mic button and volumes below the room";
        EXPECT_GE(control.top, screenRect(room->frameAV[2]).bottom) << "the control frame over the last video";
        // The member list keeps its tabs and rows of members; the horn,
        // shorter if need be, keeps its view and both buttons whole.
        EXPECT_GE(room->pnlUserList->GetHeight(), 130) << "the member list keeps members in sight";
        EXPECT_GE(room->pnlUserList->GetWidth(), 240);
        const win::RECT horn = screenRect(room->pnlHorn);
        EXPECT_GE(room->ChatHorn->GetHeight(), 30);
        for (TControl* b : {static_cast<TControl*>(room->btnModifyInfo), static_cast<TControl*>(room->btnAddCards)}) {
            const win::RECT r = screenRect(b);
            EXPECT_TRUE(r.top >= screenRect(room->ChatHorn).bottom && r.bottom <= horn.bottom) << b->GetName();
        }
        if (size.cy >= 600) {
            EXPECT_EQ(room->pnlHorn->GetHeight(), 180) << "room enough: the horn keeps its height";
        }
    }
    delete room;
    delete module;
    FinalizeResModule();
}

// A skin file cut short: the room keeps its chat (both views, the input and
// the send button, shown in the default look) and the user is told once,
// with the file's name.
TEST_F(RoomTest, ADamagedSkinFileKeepsTheChatAndIsReportedOnce)
{
    if (!CopyShippedSkins()) GTEST_SKIP() << "the shipped skins are not built";
    const std::string skin1 = dir.Path() + "SkinRes/Default/skin1.skn";
    std::filesystem::resize_file(skin1, std::filesystem::file_size(skin1) / 2);
    auto* module = new TgResModule(nullptr);
    TfrmRoom* room = NewShownRoom();
    TframeChatView& chat = ChatOf(*room);
    const std::vector<std::pair<const char*, TControl*>> parts = {
        {"public view", chat.hcvPublic}, {"private view", chat.hcvPrivate},
        {"input", chat.hceChat}, {"send button", chat.btnSendMsg}};
    for (const auto& [what, c] : parts) {
        SCOPED_TRACE(what);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->Showing());
        EXPECT_GT(c->GetWidth(), 20);
        EXPECT_GT(c->GetHeight(), 20);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Has(boxes[0], "skin1.skn")) << boxes[0];
    // A second room says nothing more.
    TfrmRoom* second = NewRoom();
    Pump();
    EXPECT_EQ(boxes.size(), 1u);
    delete second;
    delete room;
    delete module;
    FinalizeResModule();
}

// A right click on a member row, then a user-menu item: what the engine is
// asked, for the member the row shows. A disabled item asks nothing.
TEST_F(RoomTest, UserMenuItemsAskTheEngineForTheSelectedMember)
{
    using I = TUserMenuItem;
    struct Case {
        const char* ownRole;
        I item;
        int16_t role, mic;
        uint8_t banned;
        std::string call; // empty: nothing is asked
    };
    const Case cases[] = {
        {"255", I::AddMic, 1, 0, 0, "InviteToMic 1 20002\n"},
        {"255", I::AddMic, 1, 1, 0, "CancelMic 20002\n"},
        {"255", I::AddRoomManager, 1, 0, 0, "AddRoomManager 20002\n"},
        {"255", I::AddTmpManager, 1, 0, 0, "AddTempManager 20002\n"},
        {"255", I::AddTmpManager, 29, 0, 0, "RemoveTempManager 20002\n"},
        {"255", I::InquiryIP, 1, 0, 0, "QueryUserIP 20002\n"},
        {"255", I::DropUser, 1, 0, 0, "KickUser 1 20002\n"},
        {"255", I::BlackUser, 1, 0, 0, "KickUser 4 20002\n"},
        {"255", I::DropAndBlackUser, 1, 0, 0, "KickUser 2 20002\n"},
        {"255", I::DropAndBlackIP, 1, 0, 0, "KickUser 3 20002\n"},
        {"255", I::CancelPriMic, 1, 2, 0, "CancelMic 20002\n"},
        {"255", I::UserInfo, 1, 0, 0, "QueryUserInfo 20002\n"},
        {"255", I::ReqMic, 1, 2, 0, "RequestPrivateVideo 20002\n"},
        {"255", I::BanChat, 1, 0, 0, "BanChat 20002 2 86400000 1\n"},
        {"255", I::BanChat, 1, 0, 1, "BanChat 20002 2 86400000 0\n"},
        {"255", I::AddVIPMic, 1, 0, 0, "InviteToMic 3 20002\n"},
        {"255", I::AddVIPMic, 1, 3, 0, ""},
        {"29", I::DropUser, 1, 0, 0, "KickUser 1 20002\n"},
        {"29", I::BlackUser, 1, 0, 0, ""},
        {"1", I::DropUser, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownRole << " item " << static_cast<int>(c.item) << " on role " << c.role
                                        << " mic " << c.mic);
        TfrmRoom* room = NewRoom(c.ownRole);
        Enter(*room);
        room->Sink().OnUserEnter(20002, "bob", 3, c.role, 100, 0, c.mic, 0, 0, c.banned, 0);
        room->UserList->SelectUserByID(20002);
        ASSERT_NE(room->UserList->GetSelectedUser(), nullptr);
        room->popUserListPopup(nullptr);
        Calls();
        room->miUser[static_cast<size_t>(c.item)]->Click();
        EXPECT_EQ(Calls(), c.call);
        delete room;
    }
}

// The own row opens no menu action that names the own user to the engine.
TEST_F(RoomTest, OnTheOwnRowOnlyTheSealAndLookUpItemsWork)
{
    TfrmRoom* room = NewRoom("255");
    Enter(*room);
    room->Sink().OnUserEnter(10001, "alice", 3, 255, 100, 0, 0, 0, 0, 0, 0);
    room->UserList->LocateUser(10001);
    ASSERT_NE(room->UserList->GetSelectedUser(), nullptr);
    room->popUserListPopup(nullptr);
    Calls();
    room->miUser[static_cast<size_t>(TUserMenuItem::DropUser)]->Click();
    room->miUser[static_cast<size_t>(TUserMenuItem::UserInfo)]->Click(); // enabled, but not for oneself
    room->miUser[static_cast<size_t>(TUserMenuItem::InquiryIP)]->Click();
    EXPECT_EQ(Calls(), "QueryUserIP 10001\n");
    delete room;
}


// Links of the chat views: a member link selects the member in the list and
// makes it the chat target; a mic-request link answers and turns that
// request's links into text, also when it names the own id.
TEST_F(RoomTest, ChatLinksSelectMembersAndAnswerMicRequests)
{
    struct Case {
        std::string url;
        std::string call;   // what the engine is asked
        bool selectsBob;    // bob becomes the selected row
        bool requestToText; // the links of bob's request become text
    };
    const Case cases[] = {
        {"id:20002:bob", "", true, false},
        {"ID:20002", "", true, false},
        {"id:10001:alice", "", false, false}, // the own id
        {"id:x:bob", "", false, false},
        {"rm:agree_20002", "ReplyMicRequest 20002 1\n", false, true},
        {"rm:REFUSE_20002", "ReplyMicRequest 20002 0\n", false, true},
        {"rm:other_20002", "", false, true},
        {"rm:agree_10001", "", false, false},
        {"rm:", "", false, false},
        {"http://example.invalid/", "", false, false},
        {"i", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        TfrmRoom* room = NewRoom();
        Enter(*room);
        AddBob(*room);
        room->Chat().AppendPrivate(
            "<span id=\"action_20002\"><a href=\"rm:agree_20002\">同意</a> <a href=\"rm:refuse_20002\">拒绝</a></span><BR>",
            TLineLinks::Service);
        Calls();
        room->ChatLinkSelected(c.url);
        EXPECT_EQ(Calls(), c.call);
        const PUserListRec sel = room->UserList->GetSelectedUser();
        EXPECT_EQ(sel && sel->UserID == 20002, c.selectsBob);
        THtmlChatView* view = room->frameChatView->hcvPrivate;
        const html::Node* agree = testhtml::LinkActing(
            view->wb->Document().Body(), [view](const std::string& h) { return view->ActionOf(h); }, "rm:agree_20002");
        EXPECT_EQ(agree == nullptr, c.requestToText) << BodyHtml(view->wb);
        if (c.requestToText) {
            EXPECT_NE(BodyText(room->frameChatView->hcvPrivate->wb).find("同意 拒绝"), std::string::npos);
        }
        delete room;
    }
}


// Members entering show as rows of the list view once the burst is over,
// ranked; the tab captions count them; the cells give their hints.
TEST_F(RoomTest, EnteringMembersShowAsRankedRowsWithCountsAndHints)
{
    TfrmRoom* room = NewRoom();
    Enter(*room);
    room->Sink().OnUserEnter(20002, "bob", 3, 1, 1010, 0, 0, 1, 0, 0, 0);
    room->Sink().OnUserEnter(20003, "carol", 4, 50, 100, 0, 0, 0, 0, 0, 0);
    room->Sink().OnUserEnter(20004, "dave", 5, 30, 100, 0, 2, 0, 0, 0, 0);
    Pump();
    TListView* lv = room->UserList->lvList;
    ASSERT_EQ(lv->ItemCount(), 3);
    std::vector<std::string> shown;
    for (int i = 0; i < lv->ItemCount(); ++i)
        shown.push_back(lv->Item(i)->SubItems()->Strings(2) + "/" + lv->Item(i)->SubItems()->Strings(3));
    EXPECT_EQ(shown, (std::vector<std::string>{"carol/20003", "bob/20002", "dave/20004"}));
    EXPECT_EQ(room->UserList->tsUser->GetCaption(), "全部/3");
    EXPECT_EQ(room->UserList->tsManager->GetCaption(), "管理/2");
    EXPECT_EQ(room->UserList->tsMic->GetCaption(), "麦序/1");
    const win::RECT r = lv->Item(1)->DisplayRect(win::LVIR_BOUNDS);
    const int mid = (r.top + r.bottom) / 2;
    EXPECT_EQ(room->UserList->HintAt(70, mid), "bob\r(20002)");
    EXPECT_EQ(room->UserList->HintAt(30, mid), "摄像头");
    EXPECT_EQ(room->UserList->HintAt(70, r.bottom + 200), "");
    // The managers tab shows only the managers.
    room->UserList->ShowTab(1);
    EXPECT_EQ(lv->ItemCount(), 2);
    EXPECT_EQ(lv->Parent(), static_cast<TWinControl*>(room->UserList->tsManager));
    delete room;
}


// The keyboard alone reaches the user menu: Shift+F10 and the Menu key open
// it on the selected member; F10 alone does not.
TEST_F(RoomTest, ShiftF10AndTheMenuKeyOpenTheUserMenuInTheMemberList)
{
    TfrmRoom* room = NewShownRoom();
    AddBob(*room);
    Pump();
    TListView* lv = room->UserList->lvList;
    ASSERT_EQ(lv->ItemCount(), 1);
    const win::RECT r = lv->Item(0)->DisplayRect(win::LVIR_BOUNDS);
    Click(lv, {r.left + 70, (r.top + r.bottom) / 2});
    Pump();
    ASSERT_TRUE(lv->Focused());
    int opened = 0;
    const TNotifyEvent fill = room->popUserList->OnPopup;
    room->popUserList->OnPopup = [&](TObject* s) {
        fill(s);
        ++opened;
    };
    struct Case {
        const char* keys;
        std::function<void()> press;
        int opens;
    };
    const Case cases[] = {
        {"Shift+F10",
         [] {
             win::headless::KeyDown(win::VK_SHIFT);
             win::headless::Key(win::VK_F10);
             win::headless::KeyUp(win::VK_SHIFT);
         },
         1},
        {"the Menu key", [] { win::headless::Key(win::VK_APPS); }, 1},
        {"F10 alone", [] { win::headless::Key(win::VK_F10); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        opened = 0;
        c.press();
        Pump();
        EXPECT_EQ(opened, c.opens);
        Key(win::VK_ESCAPE);
        Pump();
        EXPECT_TRUE(lv->Focused());
    }
    delete room;
}

// A plain left click on a row makes the member the chat target, a double
// click the gift recipient; the own row, or a click with Shift, does nothing.
TEST_F(RoomTest, ClicksOnRowsPickChatTargetAndGiftRecipientButNeverTheOwnUser)
{
    TfrmRoom* room = NewRoom();
    Enter(*room);
    room->Sink().OnUserEnter(10001, "alice", 3, 1, 1010, 0, 0, 0, 0, 0, 0);
    room->Sink().OnUserEnter(20002, "bob", 3, 1, 100, 0, 0, 0, 0, 0, 0);
    room->Users().SetOwnIDs(10001, 0);
    std::vector<int32_t> gifts;
    room->UserMenuHooks.SelectGiftRecipient = [&](int32_t id, const std::string&) { gifts.push_back(id); };
    TUserListPanel& list = *room->UserList;
    const int own = list.Rows.RowOf(list.FindRec(10001));
    const int bob = list.Rows.RowOf(list.FindRec(20002));
    auto target = [&] { return ChatOf(*room).cbbNickNameTo->GetText(); };
    const std::string everyone = target();
    list.ClickRow(bob, ssLeft | ssShift);
    EXPECT_EQ(target(), everyone);
    list.ClickRow(own, ssLeft);
    EXPECT_EQ(target(), everyone);
    list.ClickRow(bob, ssLeft);
    EXPECT_NE(target().find("bob"), std::string::npos) << target();
    list.DoubleClickRow(own);
    list.DoubleClickRow(bob);
    EXPECT_EQ(gifts, (std::vector<int32_t>{20002}));
    delete room;
}

} // namespace

namespace {

// The close button of a floating frame: another's frame goes and its video is
// closed; the own frame drops the mic. Each frame is freed once.
TEST_F(RoomTest, AFloatingFrameClosedByItsButtonGoesOnce)
{
    TfrmRoom* room = NewRoom();
    room->Sink().OnOpenVideo(0, 20002, "bob", 2, 0, 1, 0, 1);
    room->Sink().OnOpenVideo(1, 10001, "alice", 2, 0, 1, 0, 1);
    Calls();
    struct Case {
        int32_t id;
        const char* call;
    } cases[] = {{20002, "ClosePrivateVideo\n"}, {10001, "DropMic\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TframeAVShow* f = room->PriMics().Find(c.id);
        ASSERT_NE(f, nullptr);
        f->btnCloseVideo->ButtonClick();
        Pump();
        EXPECT_EQ(Calls(), c.call);
        EXPECT_EQ(room->PriMics().Find(c.id), nullptr);
        EXPECT_EQ(room->Session().FloatingFrames().count(c.id), 0u);
    }
    EXPECT_EQ(room->Session().OwnVideoFrame(), -1);
    delete room;
}

// The frames' menus reach the chat frame and the engine.
TEST_F(RoomTest, AFixedFramesMenuSelectsTheChatTargetAndCancelsTheMicForManagers)
{
    for (const char* role : {"1", "30"}) {
        SCOPED_TRACE(role);
        TfrmRoom* room = NewRoom(role);
        room->Sink().OnUserEnter(20002, "bob", 3, 1, 100, 0, 0, 1, 0, 0, 0);
        room->Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 1, 0, 1);
        Calls();
        room->frameAV[1]->miChat->Click();
        EXPECT_EQ(room->frameChatView->TargetID, 20002);
        room->frameAV[1]->miCancelMic->Click();
        EXPECT_EQ(Calls(), std::string(role) == "30" ? "CancelMic 20002\n" : "");
        delete room;
    }
}

// What a member's video frame and a member link of the chat views do with
// the member: the gift panel's recipient, the chat target, the member list's
// selected row. The own user is never made the recipient nor the target.
TEST_F(RoomTest, FrameAndChatLinkMenusPickTheRecipientAndLocateTheMember)
{
    auto menuItem = [](TPopupMenu* menu, const std::string& caption) {
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Items(i)->Caption == caption)
                return menu->Items()->Items(i);
        ADD_FAILURE() << caption;
        return menu->Items()->Items(0);
    };
    // Right click on a member link in the private view, then the item.
    auto viaLink = [&](const std::string& link, const std::string& caption) {
        return [=, this](TfrmRoom& r) {
            THtmlChatView* view = r.frameChatView->hcvPrivate;
            view->Clear();
            view->AppendHtml("<a href=\"" + link + "\">member</a><BR>", TLineLinks::Program);
            Pump();
            // The link's place on the page: the first point down its left edge that offers the member menu.
            TPopupMenu* menu = nullptr;
            for (int y = 0; y < 40 && menu != view->UserMenu; y += 2)
                menu = view->PrepareContextMenu({view->wb->GetLeft() + 12, view->wb->GetTop() + y});
            ASSERT_EQ(menu, view->UserMenu);
            menuItem(menu, caption)->Click();
        };
    };
    auto viaFrame = [](int32_t id, TMenuItem* TframeAVShow::*item) {
        return [=](TfrmRoom& r) {
            for (int i = 0; i < 3; ++i)
                if (r.Session().Frames()[i].Playing && r.Session().Frames()[i].UserID == id)
                    return (r.frameAV[i]->*item)->Click();
            FAIL() << "no frame shows " << id;
        };
    };
    struct Case {
        const char* what;
        std::function<void(TfrmRoom&)> act;
        std::string recipient; // the gift panel's recipient after it
        int32_t located;       // the member list's selected row after it, 0 none
        int32_t target = 0;    // the chat target after it, 0 everyone
    };
    const Case cases[] = {
        {"frame: 选中赠送", viaFrame(20002, &TframeAVShow::miGift), "bob", 0},
        {"frame: 用户定位", viaFrame(20002, &TframeAVShow::miFindUser), "", 20002},
        {"own frame: 选中赠送", viaFrame(10001, &TframeAVShow::miGift), "", 0},
        {"frame: 选中聊天", viaFrame(20002, &TframeAVShow::miChat), "", 0, 20002},
        {"own frame: 选中聊天", viaFrame(10001, &TframeAVShow::miChat), "", 0, 0},
        {"link: 选中赠送用户", viaLink("id:20003:carol", "选中赠送用户"), "carol", 0},
        {"link: 用户定位", viaLink("id:20003:carol", "用户定位"), "", 20003},
        {"own link: 选中赠送用户", viaLink("id:10001:alice", "选中赠送用户"), "", 0},
        {"link: 选中聊天对象", viaLink("id:20003:carol", "选中聊天对象"), "", 0, 20003},
        {"own link: 选中聊天对象", viaLink("id:10001:alice", "选中聊天对象"), "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmRoom* room = NewShownRoom();
        room->Sink().OnUserEnter(10001, "alice", 3, 1, 100, 0, 0, 1, 0, 0, 0);
        AddBob(*room);
        room->Sink().OnUserEnter(20003, "carol", 4, 1, 100, 0, 0, 0, 0, 0, 0);
        room->Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 1, 0, 1);
        room->Sink().OnOpenVideo(1, 10001, "alice", 1, 0, 1, 0, 1);
        Pump();
        c.act(*room);
        EXPECT_EQ(room->GiftPanel->cbRecipient->GetText(), c.recipient);
        const PUserListRec sel = room->UserList->GetSelectedUser();
        EXPECT_EQ(sel ? sel->UserID : 0, c.located);
        EXPECT_EQ(room->frameChatView->TargetID, c.target);
        delete room;
    }
}

// The private pane past its 150-line restart, then the font strip opened
// and closed (the pane shrinks and grows back): the next line still shows
// at the bottom.
TEST_F(RoomTest, ThePrivatePaneFollowsNewLinesAfterItsRestartAndAResize)
{
    TfrmRoom* room = NewShownRoom();
    THtmlChatView* pane = room->frameChatView->hcvPrivate;
    for (int i = 0; i < THtmlChatView::kMaxLines + 10; ++i)
        room->Chat().AppendPrivate("line " + std::to_string(i) + "<BR>", TLineLinks::Service);
    Pump();
    THtmlView* wb = pane->wb;
    const int height = pane->GetHeight();
    for (const char* strip : {"open", "closed"}) {
        SCOPED_TRACE(strip);
        room->frameChatView->btnSelectFont->ButtonClick();
        Pump();
        EXPECT_EQ(pane->GetHeight() == height, std::string(strip) == "closed");
        for (int i = 0; i < 3; ++i) {
            room->Chat().AppendPrivate("a newer line<BR>", TLineLinks::Service);
            Pump();
            EXPECT_EQ(wb->ScrollTop() + wb->ClientHeight(), wb->ContentHeight()) << "the newest line is in sight";
        }
    }
    delete room;
}

// The frame's gift arrow opens the quick-gift window with its top-left
// corner at the arrow's bottom-right corner.
TEST_F(RoomTest, AFramesGiftArrowOpensTheQuickGiftWindowAtTheArrow)
{
    TfrmRoom* room = NewShownRoom();
    AddBob(*room);
    room->Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 1, 0, 1);
    Pump();
    TframeAVShow* frame = nullptr;
    for (int i = 0; i < 3; ++i)
        if (room->Session().Frames()[i].Playing)
            frame = room->frameAV[i];
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->btnGift2->GetEnabled());
    frame->btnGift2->ButtonClick();
    Pump();
    ASSERT_NE(frmSimpleGift, nullptr);
    EXPECT_TRUE(frmSimpleGift->Showing());
    const win::POINT corner = frame->btnGift2->ClientToScreen({frame->btnGift2->GetWidth(), frame->btnGift2->GetHeight()});
    EXPECT_EQ(frmSimpleGift->GetLeft(), corner.x);
    EXPECT_EQ(frmSimpleGift->GetTop(), corner.y);
    delete frmSimpleGift;
    delete room;
}

// Esc as the user presses it where the keys are: typed into the room's chat
// it leaves the room open; the small windows the room opens take the keys
// when they show and go on Esc, and the room stays.
TEST_F(RoomTest, EscClosesTheRoomsSmallWindowsButNeverTheRoom)
{
    struct Case {
        const char* what;
        std::function<TCustomForm*(TfrmRoom&)> open; // the window holding the keys, shown
        bool closes;
    };
    const Case cases[] = {
        {"the room's chat editor",
         [](TfrmRoom& r) -> TCustomForm* {
             r.frameChatView->hceChat->FocusEditor();
             win::headless::Type("hi");
             return &r;
         },
         false},
        {"赠言 from the user menu",
         [](TfrmRoom& r) -> TCustomForm* {
             r.UserMenuHooks.GiftWithMessage(20002, "bob");
             return r.GiftMessageDialog();
         },
         true},
        {"批量 from a video frame's gift arrow",
         [](TfrmRoom& r) -> TCustomForm* {
             for (int i = 0; i < 3; ++i)
                 if (r.Session().Frames()[i].Playing) r.frameAV[i]->btnGift2->ButtonClick();
             return frmSimpleGift;
         },
         true},
        {"选择表情 from 表情",
         [this](TfrmRoom& r) -> TCustomForm* {
             Click(r.frameChatView->btnSelectEmotion);
             return frmEmotion;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmRoom* room = NewShownRoom();
        AddBob(*room);
        room->Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 1, 0, 1);
        win::SetForegroundWindow(room->Handle());
        Pump();
        TCustomForm* f = c.open(*room);
        Pump();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->Showing());
        const win::HWND focus = win::GetFocus();
        EXPECT_TRUE(focus == f->Handle() || win::IsChild(f->Handle(), focus)) << "the keys go elsewhere";
        Key(win::VK_ESCAPE);
        Pump();
        ASSERT_TRUE(IsOpen(room));
        EXPECT_TRUE(room->Showing());
        if (f != room) {
            EXPECT_EQ(f->Showing(), !c.closes);
        }
        delete frmSimpleGift;
        delete frmEmotion;
        delete room;
    }
}

// The quick gift's close button, with the shipped skins and the data
// module: its plain face carries the red cross of the program's close
// picture, not an empty square.
TEST_F(RoomTest, TheQuickGiftsCloseButtonShowsItsCross)
{
    if (!CopyShippedSkins()) GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TfrmRoom* room = NewShownRoom();
    AddBob(*room);
    room->Sink().OnOpenVideo(0, 20002, "bob", 1, 1, 1, 0, 1);
    Pump();
    for (int i = 0; i < 3; ++i)
        if (room->Session().Frames()[i].Playing) room->frameAV[i]->btnGift2->ButtonClick();
    Pump();
    ASSERT_NE(frmSimpleGift, nullptr);
    ASSERT_TRUE(frmSimpleGift->Showing());
    const win::Image shot = win::headless::WindowImage(frmSimpleGift->Handle());
    TControl* button = frmSimpleGift->bsSkinSpeedButton1;
    int red = 0;
    for (int y = button->GetTop(); y < button->GetTop() + button->GetHeight(); ++y)
        for (int x = button->GetLeft(); x < button->GetLeft() + button->GetWidth(); ++x) {
            const uint32_t c = shot.At(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            red += r > std::max(g, b) + 60;
        }
    EXPECT_GT(red, 12) << "the cross's strokes";
    delete frmSimpleGift;
    delete room;
    delete module;
    FinalizeResModule();
}

// The font strip's colour button opens its palette at the button: below it,
// left edges aligned, or above it where the screen ends below, and moved left
// where the screen ends at its right; a click on a swatch gives the chat font
// that colour.
TEST_F(RoomTest, TheColourPaletteOpensAtItsButtonAndItsSwatchColoursTheFont)
{
    TfrmRoom* room = NewShownRoom();
    TframeChatView& chat = ChatOf(*room);
    chat.btnSelectFontClick(chat.btnSelectFont);
    Pump();
    TbsSkinSpeedButton* button = chat.frmFont->btnColor;
    const win::RECT work = Screen->WorkAreaRect();
    struct Case {
        const char* where;
        int buttonTop;  // the button's top on the screen, the room moved to put it there
        int buttonLeft; // likewise its left; -1: where the room puts it
        bool below;
    };
    const int low = work.bottom - button->GetHeight() - 4;
    const Case cases[] = {{"high", 100, -1, true},
                          {"at the bottom", low, -1, false},
                          {"in the bottom-right corner", low, work.right - button->GetWidth() - 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const win::POINT was = button->ClientToScreen({0, 0});
        room->SetBounds(room->GetLeft() + (c.buttonLeft < 0 ? 0 : c.buttonLeft - was.x),
                        room->GetTop() + c.buttonTop - was.y, room->GetWidth(), room->GetHeight());
        Pump();
        const win::POINT at = button->ClientToScreen({0, 0});
        win::RECT palette{};
        Script({[&] {
            TCustomForm* f = nullptr;
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (Screen->Forms(i)->Modal() && Screen->Forms(i)->GetCaption() == "颜色") f = Screen->Forms(i);
            TControl* red = nullptr;
            for (int i = 0; f && i < f->ControlCount(); ++i)
                if (f->Controls(i)->GetColor() == TColor(0x0000FF)) red = f->Controls(i);
            if (!red) {
                ADD_FAILURE() << "no palette with a red swatch";
                Application->Terminate();
                return;
            }
            win::GetWindowRect(f->Handle(), &palette);
            // The user clicks the red swatch.
            const win::POINT p = red->ClientToScreen({8, 8});
            win::headless::MoveMouse(p.x, p.y);
            win::headless::Click(p.x, p.y);
        }});
        Click(button, {5, 5});
        win::SetIdleHook(nullptr);
        if (c.buttonLeft < 0)
            EXPECT_EQ(palette.left, at.x);
        else
            EXPECT_EQ(palette.right, work.right);
        if (c.below)
            EXPECT_EQ(palette.top, at.y + button->GetHeight());
        else
            EXPECT_EQ(palette.bottom, at.y);
        EXPECT_GE(palette.top, work.top);
        EXPECT_LE(palette.bottom, work.bottom);
        EXPECT_EQ(chat.frmFont->Font()->GetColor(), TColor(0x0000FF));
        chat.frmFont->Font()->SetColor(0);
    }
    delete room;
}

} // namespace


// The send rules, in their order, for the send button: what the user is told
// instead of the line going out, and the input keeping its text then.
TEST_F(RoomTest, SendRulesStopALineWithTheirReason)
{
    struct Case {
        const char* name;
        const char* role;
        bool banned;
        uint32_t entryTick;  // the clock when the room is entered
        uint32_t sinceEntry; // ms after entry of the (last) send
        int32_t gap;         // ms since a first send that went out; -1: no earlier send
        size_t bytes;        // the input's body
        std::string told;    // in the private view; empty: nothing
        std::string box;     // "text|caption"; empty: none
    };
    const std::string guestWait = "游客进房间十秒后才能发言!";
    const std::string tooFast = "对不起，您说话太快了，请坐下来休息会！";
    const Case cases[] = {
        {"banned", "50", true, 5000, 20000, -1, 5, "您在本房间被禁止发言，请联系房主或巡管申请解禁。", ""},
        {"guest at 9999 ms", "1", false, 5000, 9999, -1, 5, guestWait, ""},
        {"guest at 10000 ms", "1", false, 5000, 10000, -1, 5, "", ""},
        {"guest across the tick count's wrap", "1", false, 0xFFFFF000u, 10000, -1, 5, "", ""},
        {"a member speaks at once", "2", false, 5000, 0, -1, 5, "", ""},
        {"a first send before tick 300", "2", false, 100, 0, -1, 5, "", ""},
        {"299 ms after the last line", "2", false, 5000, 20000, 299, 5, tooFast, ""},
        {"300 ms after the last line", "2", false, 5000, 20000, 300, 5, "", ""},
        {"701 bytes", "2", false, 5000, 20000, -1, 701, "", "您输入的字数超过最大字符限制！|错误"},
        {"700 bytes", "2", false, 5000, 20000, -1, 700, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.banned)
            setenv("QUENLO_ROOM_ENGINE_BANNED", "1", 1);
        else
            unsetenv("QUENLO_ROOM_ENGINE_BANNED");
        clock->Set(c.entryTick);
        TfrmRoom* room = NewRoom(c.role);
        Enter(*room);
        THtmlChatEdit* edit = ChatOf(*room).hceChat;
        if (c.gap >= 0) {
            clock->Advance(c.sinceEntry - static_cast<uint32_t>(c.gap));
            edit->SetText("first");
            ChatOf(*room).btnSendMsg->ButtonClick();
            clock->Advance(static_cast<uint32_t>(c.gap));
        } else {
            clock->Advance(c.sinceEntry);
        }
        Calls();
        boxes.clear();
        edit->SetText(std::string(c.bytes, 'a'));
        ChatOf(*room).btnSendMsg->ButtonClick();
        const std::string calls = Calls();
        const bool sent = calls.rfind("SendChat 0 ", 0) == 0;
        EXPECT_EQ(sent, c.told.empty() && c.box.empty()) << calls;
        if (!c.told.empty()) {
            EXPECT_TRUE(Has(BodyText(ChatOf(*room).hcvPrivate->wb), c.told));
        }
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        // A refused line stays in the input.
        EXPECT_EQ(edit->GetTextLength(), sent ? 0 : static_cast<int32_t>(c.bytes));
        delete room;
    }
}

// The chat frame's and control frame's buttons: what each asks of the engine
// or tells the user, by the own role and level.
TEST_F(RoomTest, ButtonsAskTheEngineOrSayWhyNot)
{
    const std::string vip = "注册用户暂时无法使用此功能，请升级成VIP用户！";
    struct Case {
        const char* name;
        const char* role;
        const char* level;
        std::function<void(TfrmRoom&)> press;
        std::string call; // what the engine is asked
        std::string told; // in the private view
        std::string box;
        std::string modal = {}; // the modal window it opens
    };
    const Case cases[] = {
        {"room settings for an owner", "50", "100", [](TfrmRoom& r) { r.frameUserCtr->btnRoomManager->ButtonClick(); },
         "", "", "", "TfrmRoomInfo"},
        {"icon legend", "1", "100", [](TfrmRoom& r) { r.frameChatView->btnIcoInfo->ButtonClick(); }, "", "", "",
         "TfrmIcoInfo"},
        {"dice for VIP", "1", "1010", [](TfrmRoom& r) { r.frameChatView->btnBet->ButtonClick(); }, "RollDice 1\n", "", ""},
        {"dice below VIP", "1", "1009", [](TfrmRoom& r) { r.frameChatView->btnBet->ButtonClick(); }, "", vip, ""},
        {"favourite", "1", "100", [](TfrmRoom& r) { r.frameChatView->btnFavorites->ButtonClick(); }, "AddFavorite\n", "",
         ""},
        {"auto reply below VIP", "1", "1009", [](TfrmRoom& r) { r.frameChatView->btnAutoReply->ButtonClick(); }, "", vip,
         ""},
        {"room settings for a member", "30", "100", [](TfrmRoom& r) { r.frameUserCtr->btnRoomManager->ButtonClick(); },
         "", "", "您不是本房间房主，不能查看房间信息！|提示"},
        {"private-mic viewers without a private mic", "50", "100",
         [](TfrmRoom& r) { r.frameUserCtr->btnPersonMicmanager->ButtonClick(); }, "", "您没有上私麦，不能查看私麦管理。",
         ""},
        {"notice below role 30", "29", "100", [](TfrmRoom& r) { r.frameChatView->miNotify->Click(); }, "",
         "您没有发送公告的权限。", ""},
        {"horn below VIP", "50", "1009", [](TfrmRoom& r) { r.frameChatView->miLaba->Click(); }, "", vip, ""},
        {"VIP emoticon for a plain member", "2", "100",
         [](TfrmRoom& r) { r.EmotionSelected("5.gif", " 2 "); }, "", "您还不能发送会员表情，升级成VIP后才可以使用！",
         ""},
        {"third coloured word", "1", "100",
         [](TfrmRoom& r) {
             // The shipped catalogue, whatever an earlier test left loaded.
             auto words = std::make_unique<TColorWordManager>();
             const char* bin = std::getenv("QUENLO_BIN_DIR");
             words->LoadFromDir(std::string(bin ? bin : ".") + "/ColorWord/");
             std::swap(words, gColorWordManager);
             r.frameChatView->btnVIPEmotion->ButtonClick();
             std::swap(words, gColorWordManager);
             ASSERT_GE(r.frameChatView->popColorWord->Items()->Count(), 3);
             r.frameChatView->popColorWord->Items()->Items(2)->Click();
         },
         "SendChat 0 大家 0 0 \\ColorWord3\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("QUENLO_ROOM_ENGINE_LEVEL", c.level, 1);
        TfrmRoom* room = NewRoom(c.role);
        Enter(*room);
        room->frameChatView->PopupAtCursor = [](TPopupMenu*) {};
        Calls();
        boxes.clear();
        modals.clear();
        c.press(*room);
        EXPECT_EQ(Calls(), c.call);
        EXPECT_EQ(modals, c.modal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.modal});
        if (!c.told.empty()) {
            EXPECT_TRUE(Has(BodyText(ChatOf(*room).hcvPrivate->wb), c.told));
        }
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        delete room;
    }
}

// The buttons and menu items a role may not use are off before they are
// pressed: room settings from role 49, the announcement item from 235.
TEST_F(RoomTest, WhatTheRoleMayNotUseIsOff)
{
    struct Case {
        const char* role;
        bool settings, announcement;
    };
    for (const Case& c : {Case{"1", false, false}, Case{"48", false, false}, Case{"49", true, false},
                          Case{"234", true, false}, Case{"235", true, true}}) {
        SCOPED_TRACE(c.role);
        TfrmRoom* room = NewRoom(c.role);
        room->Sink().OnEnterRoom("r", 0, 1001, 0, 0, static_cast<int16_t>(std::atoi(c.role)), 0);
        EXPECT_EQ(room->frameUserCtr->btnRoomManager->GetEnabled(), c.settings);
        room->frameChatView->popNotify->OnPopup(nullptr);
        EXPECT_EQ(room->frameChatView->miSendSystem->Visible, c.announcement);
        delete room;
    }
}

// Auto reply: a ticked answer goes out for every private line and the button
// turns it off again.
TEST_F(RoomTest, AutoReplyIsTickedAndTurnedOffByTheButton)
{
    setenv("QUENLO_ROOM_ENGINE_LEVEL", "1010", 1);
    dir.WriteUser("Reply.dat", "[Auto]\n1=first answer\n2=second answer\n");
    const std::string appPath = gAppPath;
    gAppPath = dir.Path();
    TfrmRoom* room = NewRoom("1");
    gAppPath = appPath;
    Enter(*room);
    TframeChatView& c = ChatOf(*room);
    int popups = 0;
    c.PopupAtCursor = [&](TPopupMenu* m) { popups += m == c.popAutoReply; };
    c.btnAutoReply->ButtonClick();
    EXPECT_EQ(popups, 1);
    ASSERT_EQ(c.popAutoReply->Items()->Count(), 4); // two answers, a line, the editor
    TMenuItem* second = c.popAutoReply->Items()->Items(1);
    second->Click();
    EXPECT_EQ(c.AutoReplyText, "second answer");
    EXPECT_TRUE(c.AutoReply);
    EXPECT_TRUE(second->GetChecked());
    EXPECT_EQ(c.btnAutoReply->GetCaption(), "取消回复");
    EXPECT_EQ(c.btnAutoReply->Tag, 0);
    Calls();
    room->Sink().OnAutoReply(20002, "bob", 0);
    EXPECT_TRUE(Has(Calls(), "SendChat 20002 bob 0 1 <FONT STYLE=")) << "answered as an automatic reply";
    c.btnAutoReply->ButtonClick();
    EXPECT_EQ(popups, 1) << "no menu while switching off";
    EXPECT_FALSE(c.AutoReply);
    EXPECT_EQ(c.btnAutoReply->GetCaption(), "自动回复");
    EXPECT_EQ(c.btnAutoReply->Tag, 1);
    room->Sink().OnAutoReply(20002, "bob", 0);
    EXPECT_EQ(Calls(), "");
    delete room;
}

// The user menu's dialog items open the seal and gift-message dialogs for
// the selected member.
TEST_F(RoomTest, UserMenuOpensTheMemberDialogs)
{
    TfrmRoom* room = NewRoom("1");
    Enter(*room);
    AddBob(*room);
    room->UserList->SelectUserByID(20002);
    room->popUserListPopup(nullptr);
    room->miUser[static_cast<size_t>(TUserMenuItem::Seal)]->Click();
    ASSERT_NE(room->SealDialog(), nullptr);
    EXPECT_EQ(room->SealDialog()->UserID, 20002);
    EXPECT_EQ(room->SealDialog()->NickName, "bob");
    EXPECT_TRUE(room->SealDialog()->Showing());
    room->miUser[static_cast<size_t>(TUserMenuItem::GiftAttachMessage)]->Click();
    ASSERT_NE(room->GiftMessageDialog(), nullptr);
    EXPECT_TRUE(room->GiftMessageDialog()->Showing());
    delete room;
}

// The VIP notice's link, clicked where it shows, and 充值 open the service's
// VIP page; when no browser can be started a box names the address instead.
TEST_F(RoomTest, TheVipPageOpensFromTheNoticeAndChargeOrTheUserIsToldWhere)
{
    setenv("QUENLO_ROOM_ENGINE_LEVEL", "1009", 1);
    TfrmRoom* room = NewShownRoom();
    room->frameChatView->btnBet->ButtonClick(); // the VIP notice
    Pump();
    const std::string page = ServiceWebURL() + "buyvip/index.html";
    THtmlView* wb = ChatOf(*room).hcvPrivate->wb;
    THtmlChatView* view = ChatOf(*room).hcvPrivate;
    const html::Node* link = testhtml::LinkActing(
        wb->Document().Body(), [view](const std::string& h) { return view->ActionOf(h); }, page);
    ASSERT_NE(link, nullptr) << BodyHtml(wb);
    const std::optional<win::POINT> at = testhtml::PointOver(wb, link);
    ASSERT_TRUE(at);
    for (const bool browser : {true, false}) {
        SCOPED_TRACE(browser ? "a browser" : "no browser");
        std::vector<std::string> opened;
        win::SetShellOpenRecorder([&](std::string_view u) {
            opened.emplace_back(u);
            return browser;
        });
        boxes.clear();
        testhtml::ClickAt(wb, *at);
        Pump();
        room->btnAddCards->ButtonClick();
        Pump();
        EXPECT_EQ(opened, (std::vector<std::string>{page, page}));
        const std::string told = "无法打开浏览器，请手动访问：\n" + page + "|提示";
        EXPECT_EQ(boxes, browser ? std::vector<std::string>{} : (std::vector<std::string>{told, told}));
    }
    win::SetShellOpenRecorder(nullptr);
    unsetenv("QUENLO_ROOM_ENGINE_LEVEL");
    delete room;
}

// A new password counts for reconnecting once the service took the change
// (it renames the own user then); a change it refused keeps the old one.
TEST_F(RoomTest, ANewPasswordIsUsedOnceTheServiceTookTheChange)
{
    TfrmRoom* room = NewRoom("1");
    Enter(*room);
    const std::string old = room->Session().LoginInfo().PasswordMD5;
    Calls();
    room->Session().ModifyMyInfo(old, "toolongname", "refusedhash", 3);
    EXPECT_EQ(Calls(), "ModifyMyInfo\n");
    room->Session().Connect();
    EXPECT_TRUE(Has(Calls(), " " + old + " ")) << "no answer yet: the old password";
    Enter(*room);
    room->Session().ModifyMyInfo(old, "alice2", "newhash", 3);
    room->Sink().OnUserRenamed(20002, "bob", 1); // another member's rename changes nothing
    EXPECT_EQ(room->Session().LoginInfo().PasswordMD5, old);
    room->Sink().OnUserRenamed(10001, "alice2", 3);
    EXPECT_EQ(room->Session().LoginInfo().PasswordMD5, "newhash");
    room->Session().ModifyMyInfo("newhash", "alice3", "", 3); // the password stays
    room->Sink().OnUserRenamed(10001, "alice3", 3);
    EXPECT_EQ(room->Session().LoginInfo().PasswordMD5, "newhash");
    delete room;
}

// A password changed in the profile dialog goes to the hall as typed (the
// remembered password is kept that way) once the service took it, and only
// with that one rename: the room keeps no typed password after.
TEST_F(RoomTest, APasswordChangedInTheProfileIsHandedOnAsTypedOnceTheServiceTookIt)
{
    setenv("QUENLO_ROOM_ENGINE_ROLE", "1", 1);
    auto* room = new TfrmRoom(Application);
    room->AddRoomServer(0x0100007F);
    room->EnterRoom(1001, 10001, "", MD5Hex("demo123"), 31001, false);
    Enter(*room);
    room->Show();
    Pump();
    std::vector<TOwnAccount> told;
    room->SetOnAccountChanged([&](const TOwnAccount& a) { told.push_back(a); });
    auto change = [&](bool password) {
        Application->OnModalBegin = [&, password](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* d = dynamic_cast<TfrmMyInfoSet*>(Screen->Forms(i))) {
                    d->ChkModifyPwd->SetChecked(password);
                    if (password) {
                        d->edtOldPwd->SetText("demo123");
                        d->edtNewPwd->SetText("demo456");
                        d->edtAffirmPwd->SetText("demo456");
                    }
                    win::PostCall([d] { d->btnOK->Click(); });
                }
        };
        room->ShowMyInfoSet();
        Application->OnModalBegin = nullptr;
    };
    change(true);
    EXPECT_TRUE(told.empty()) << "nothing before the service answers";
    room->Sink().OnUserRenamed(10001, "alice", 1);
    room->Sink().OnUserRenamed(10001, "alice", 1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].PasswordMD5, MD5Hex("demo456"));
    EXPECT_EQ(told[0].Password, "demo456");
    EXPECT_EQ(told[1].Password, "") << "handed on once";
    change(false); // a rename alone carries no password
    room->Sink().OnUserRenamed(10001, "alice", 1);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].Password, "");
    delete room;
}
