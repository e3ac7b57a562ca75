// dialogdemo: one of the room's dialogs on its own, filled with sample data,
// for looking at by hand (on X11) or as a PNG from the headless display.
//   dialogdemo --dialog roominfo|laba|notify|system|myinfo|face|replyedit|replyinput|icoinfo|about|weekstar|
//                       gift|seal|giftpanel
//              [--page N] [--exit-after ms] [--shot file.png]
// Runs from the program folder.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/SealList.h"
#include "Client/ClientUI/room/AboutForm.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/SealForm.h"
#include "Client/ClientUI/room/IcoInfoForm.h"
#include "Client/ClientUI/room/LabaForm.h"
#include "Client/ClientUI/room/WeekStarForm.h"
#include "Client/ClientUI/room/MyInfoSetForm.h"
#include "Client/ClientUI/room/NotifyForm.h"
#include "Client/ClientUI/room/Reply.h"
#include "Client/ClientUI/room/ReplyEditForm.h"
#include "Client/ClientUI/room/ReplyInputForm.h"
#include "Client/ClientUI/room/RoomInfoForm.h"
#include "Client/ClientUI/room/SelectFace.h"
#include "Client/ClientUI/room/SendSystemForm.h"
#include "platform/components/Application.h"
#include "platform/components/Strings.h"
#include "platform/components/Timer.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/boxes/bsSkinPageControl.h"

namespace {

// The program folder's gift catalogue and seals, read once.
void LoadGiftsAndSeals()
{
    // Safe to repeat: each catalogue is created only while its pointer is null and read only while
    // it is empty. If the folder yields no gifts the count stays 0, so another call reads it
    // again. gResModule is dereferenced for the seal images, so the resource module has to exist
    // before this runs.
    if (!gGiftInfoManager) gGiftInfoManager = std::make_unique<TGiftInfoManager>();
    if (gGiftInfoManager->GiftList.Count() == 0) gGiftInfoManager->LoadFromDir(gAppPath + "GiftItem\\");
    if (!gSealList) gSealList = std::make_unique<TSealList>();
    if (gSealList->Count() == 0) gSealList->LoadFromDir(gAppPath, gResModule->imgSeal);
}

// Builds the dialog named by which and fills it, but leaves showing it to main. Names are compared
// exactly, and an unmatched one falls through to nullptr. Only "seal", "giftpanel" and "roominfo"
// look at page.
TForm* Make(const std::string& which, int page)
{
    // Has to come before the branches below: "giftpanel" dereferences gGiftInfoManager, which may
    // still be null until this call.
    if (which == "gift" || which == "seal" || which == "giftpanel") LoadGiftsAndSeals();
    if (which == "gift") {
        auto* d = new TfrmGiftAttachMessage(Application);
        d->SetUser(10002, "演示用户");
        return d;
    }
    if (which == "seal") {
        auto* d = new TfrmSeal(Application);
        // Page 0 and anything outside the tab range are ignored, which leaves the dialog on the
        // page it opens with.
        if (page > 0 && page < kSealTabs) d->bsSkinPageControl1->SetActivePageIndex(page);
        return d;
    }
    if (which == "giftpanel") {
        // The room's shelf on a form of its own, as the room places it.
        auto* f = new TForm(Application);
        f->SetCaption("礼物");
        f->SetClientSize(300, 230);
        auto* panel = new TGiftPanel(f);
        panel->SetAlign(TAlign::alClient);
        panel->SetSkinDataName("panel_gift");
        panel->SetDefaultCaptionHeight(21);
        panel->SetSkinData(ModuleSkin1());
        // The list and the images are handed over as raw pointers; gGiftInfoManager keeps
        // ownership of both.
        panel->LoadGifts(1, "", gAppPath + "GiftItem\\", &gGiftInfoManager->GiftList,
                         gGiftInfoManager->GiftImages.get());
        panel->SelectRecipient(10002, "演示用户");
        panel->SetMoney(12000, 350);
        if (page > 0 && page < kGiftTabs) panel->pcGift->SetActivePageIndex(page);
        return f;
    }
    if (which == "roominfo") {
        auto* d = new TfrmRoomInfo(Application);
        // The empty braces initialise the whole record, so fields not assigned below hold no
        // leftover stack data.
        sdk::TRoomInfoRec room{};
        room.RoomID = 1001;
        room.RoomName.Set("欢乐大厅");
        room.MasterID = 10003;
        room.Owner1ID = 10004;
        room.Note.Set("每晚八点精彩演出");
        room.HasPassword = 1;
        room.Password.Set("1234");
        room.UserCount = 200;
        room.EntryRight = 1;
        room.GiftSpeed = 66;
        room.PublicChatRight = 1;
        room.PrivateChatRight = 10;
        room.MicRight = 10;
        room.DiceAllowed = 1;
        sdk::TRoomNoticesRec notices{};
        // strcpy checks no length, so each sample, counted in bytes with its closing zero, must
        // fit its Texts slot. In UTF-8 the twelve characters of the second notice take 36 bytes
        // plus one.
        std::strcpy(notices.Texts[0], "欢迎光临本房间！{style}font:bold 12pt 宋体;color:#FF0000");
        std::strcpy(notices.Texts[1], "第一条公告：请文明聊天。");
        std::strcpy(notices.Texts[2], "<b>第二条公告</b>");
        d->Fill(room, notices, 2011, 50);
        // Accepts 1 to 3; the limit is a literal here, so it has to be kept in step with the
        // dialog's pages by hand.
        if (page > 0 && page < 4) d->pcRoomManage->SetActivePageIndex(page);
        return d;
    }
    if (which == "laba") return new TfrmLaba(Application);
    if (which == "notify") return new TfrmNotify(Application);
    if (which == "system") return new TfrmSendSystemMsg(Application);
    if (which == "myinfo") {
        auto* d = new TfrmMyInfoSet(Application);
        // The last argument is the MD5 digest as hex text, not the plain password.
        d->Fill(10001, 3, "演示用户", MD5Hex("demo123"));
        return d;
    }
    if (which == "face") return EnsureSelectFace();
    if (which == "replyedit") {
        auto* list = new TReply(0);
        // The doubled backslash is C++ escaping: the stored phrase ends in the five characters
        // \e105.
        for (const char* p : {"大家好，很高兴见到各位！", "请大家文明聊天。", "欢迎新朋友 \\e105"})
            list->Phrases()->Add(p);
        auto* d = new TfrmReplyEdit(Application);
        d->SetReply(list);
        return d;
    }
    if (which == "icoinfo") return new TfrmIcoInfo(Application);
    if (which == "about") return new TfrmAbout(Application);
    if (which == "weekstar") {
        auto* d = new TfrmWeekStar(Application);
        // The address is on the local machine, so the page appears only if something is serving it
        // there.
        d->SetURL("http://127.0.0.1:7480/CWeekStar.htm");
        return d;
    }
    if (which == "replyinput") {
        auto* d = new TfrmReplyInput(Application);
        d->SetText("欢迎新朋友 \\e105\\e110");
        return d;
    }
    return nullptr;
}

} // namespace

// Exits with 2 for an unknown dialog name, otherwise with 0 after the picture is saved or the
// message loop ends.
int main(int argc, char** argv)
{
    std::string shot, which = "roominfo";
    int exitAfter = 0, page = 0;
    for (int i = 1; i < argc; ++i) {
        // The value is taken with ++i, so "--page 2" uses up both arguments. An option that comes
        // last without its value matches nothing and is skipped, as is an unknown one. atoi turns
        // text that is no number into 0, which means no timer or the default page.
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) exitAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
        else if (std::strcmp(argv[i], "--dialog") == 0 && i + 1 < argc) which = argv[++i];
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) page = std::atoi(argv[++i]);
    }
    Application->Initialize();
    // Must precede Make, whose branches use gAppPath, gResModule and the skin.
    new TgResModule(Application);
    TForm* form = Make(which, page);
    if (!form) {
        std::fprintf(stderr, "unknown dialog %s\n", which.c_str());
        return 2;
    }
    // The test also keeps negative values from the unsigned cast below, where they would become
    // huge intervals.
    if (exitAfter > 0) {
        auto* quit = new TTimer(Application);
        quit->SetInterval(static_cast<win::UINT>(exitAfter));
        quit->SetOnTimer([](TObject*) { Application->Terminate(); });
        quit->SetEnabled(true);
    }
    Application->MainForm = form; // closing it ends the demo
    // Moves the window only; the width and height the dialog chose are passed back unchanged.
    form->SetBounds(40, 40, form->GetWidth(), form->GetHeight());
    form->Show();
    // Both conditions are needed: on a real display --shot is ignored and the dialog runs
    // interactively.
    if (!shot.empty() && win::headless::Active()) {
        // Handling one message can queue others, so several passes run before painting. The
        // picture is taken last, once the window has been painted.
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        win::PaintAllNow();
        win::headless::SaveWindowShot(form->Handle(), shot);
    } else {
        Application->Run();
    }
    // Before the catalogues go with the program: lists that show their pictures.
    delete form;
    return 0;
}
