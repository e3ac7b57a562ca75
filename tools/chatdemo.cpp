// chatdemo: the room's chat frame in a window of its own, filled with public
// lines (emoticons, coloured text, user links), notices, a tip and some typed
// input; the emoticon picker opens beside it. Lines sent from the input are
// echoed as the room would show them.
//   chatdemo [--exit-after ms] [--shot file.png] [--picker]
// --shot saves the window (headless display) after the first paint;
// --picker also opens the emoticon picker (and shoots it to <file>-picker.png).

#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Files.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/controls/bsSkinSpeedButton.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string shot;
    bool picker = false;
    int exitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) exitAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
        else if (std::strcmp(argv[i], "--picker") == 0) picker = true;
    }

    Application->Initialize();
    new TgResModule(Application); // the program folder, skins, catalogues
    auto* form = Application->CreateForm<TForm>();
    form->SetCaption("聊天");
    form->SetBounds(40, 40, 600, 560);
    auto* chat = new TframeChatView(form);
    chat->SetParent(form);
    chat->SetAlign(TAlign::alClient);
    chat->hcvPublic->InitBrowser("", true);
    chat->LoadFont("宋体,10,0,0,0,0");

    const TChatTextContext ctx{gAppPath, gFilterWords.get()};
    auto say = [&](const std::string& from, int id, const std::string& to, int toId, const std::string& body) {
        chat->hcvPublic->AppendHtml(
            FormatChatLine(ctx, from, to, ExpandEmotionCodes(ctx, body), id, toId, 0, 1030, 0, 0, -1, -1) + "<BR>");
    };
    say("小明", 1001, "", 0, "<FONT STYLE=\"font:10pt 宋体; color:#000000\">大家好！\\e101\\e102</FONT>");
    say("阿红", 1002, "小明", 1001,
        "<FONT STYLE=\"font:bold 12pt 宋体; color:#ff0000\">欢迎欢迎 \\e105 今天唱什么？</FONT>");
    say("Tom", 1003, "", 0,
        "<FONT STYLE=\"font:italic 10pt Arial; color:#0000ff; text-decoration:underline\">hello "
        "&lt;b&gt;not bold&lt;/b&gt; \\e110\\e111\\e112</FONT>");
    say("路人", 1004, "", 0, "<FONT STYLE=\"font:10pt 宋体; color:#008000\">绿色的字 \\e120</FONT>");
    chat->AddSystemMessage("欢迎进入房间，请文明聊天。");
    chat->SelectChatTarget(1002, "阿红");
    chat->pnlTop->SetTipHtml("<MARQUEE scrollamount=2 scrolldelay=90>本房间今晚八点有精彩演出，欢迎大家捧场！"
                             "</MARQUEE>");
    // No room behind the demo: every line goes out.
    chat->OnSendChat = [&](const TChatLine& line) {
        std::printf("send to %s: %s\n", line.NickNameTo.c_str(), line.Html.c_str());
        std::fflush(stdout);
        return TSendResult{};
    };
    chat->btnSelectEmotion->OnClick = [&](TObject*) {
        TfrmEmotion* p = EnsureEmotionPicker();
        p->OnSelectEmotion = [&](const std::string& file, const std::string&) {
            chat->hceChat->InsertImage(gAppPath + "emotions\\", file);
        };
        p->ShowAt(chat->btnSelectEmotion->ClientToScreen(win::POINT{0, 0}));
    };
    chat->hceChat->SetText("我想说：");
    chat->hceChat->InsertImage(gAppPath + "emotions\\", "103.gif");

    if (exitAfter > 0) {
        auto* quit = new TTimer(form);
        quit->SetInterval(static_cast<win::UINT>(exitAfter));
        quit->SetOnTimer([](TObject*) { Application->Terminate(); });
        quit->SetEnabled(true);
    }
    form->Show();
    chat->hceChat->FocusEditor();
    if (picker) {
        TfrmEmotion* p = EnsureEmotionPicker();
        p->ShowAt(form->ClientToScreen(win::POINT{20, 200}));
    }
    if (!shot.empty() && win::headless::Active()) {
        Application->ProcessMessages();
        win::PaintAllNow();
        win::headless::SaveWindowShot(form->Handle(), shot);
        if (picker && frmEmotion) win::headless::SaveWindowShot(frmEmotion->Handle(), shot + "-picker.png");
        return 0;
    }
    Application->Run();
    return 0;
}
