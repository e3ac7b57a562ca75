// Enter and Esc in the room's dialogs, as the user presses them: Esc closes
// every dialog that has a cancel or close button (its own or its frame's),
// Enter in the phrase input confirms it.
#include "Client/ClientUI/av/CameraSettings.h"
#include "Client/ClientUI/av/PersonMicForm.h"
#include "Client/ClientUI/av/VideoCapture.h"
#include "Client/ClientUI/room/ExchangeMoneyForm.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/IcoInfoForm.h"
#include "Client/ClientUI/room/MyGiftForm.h"
#include "Client/ClientUI/room/MyInfoSetForm.h"
#include "Client/ClientUI/room/ReplyInputForm.h"
#include "Client/ClientUI/room/SealForm.h"
#include "support/ChatTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class DialogKeysTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        owner = NewForm(300, 200);
        owner->Show();
    }
    TForm* owner = nullptr;
};

TEST_F(DialogKeysTest, EscClosesEveryDialogWithACancelOrCloseButton)
{
    struct Case {
        const char* caption;
        std::function<TForm*(TForm*)> make;
        bool modal;
        std::function<void(TForm*)> focus; // where the user's keys are, when not the dialog's first control
    };
    const Case cases[] = {
        {"个人设置", [](TForm* o) -> TForm* { return new TfrmMyInfoSet(o); }, true, nullptr},
        {"输入", [](TForm* o) -> TForm* { return new TfrmReplyInput(o); }, true,
         [](TForm* f) { static_cast<TfrmReplyInput*>(f)->hceInput->FocusEditor(); }},
        {"盖章", [](TForm* o) -> TForm* { return new TfrmSeal(o); }, false, nullptr},
        {"图标说明", [](TForm* o) -> TForm* { return new TfrmIcoInfo(o); }, true, nullptr},
        {"我的礼物", [](TForm* o) -> TForm* { return new TfrmMyGift(o); }, false, nullptr},
        {"我的私麦", [](TForm* o) -> TForm* { return new TfrmPersonMic(o); }, false, nullptr},
        {"画面调节", [](TForm* o) -> TForm* { return new TCameraSettingsForm(o, nullptr, nullptr, 2); }, true, nullptr},
        {"赠言", [](TForm* o) -> TForm* { return new TfrmGiftAttachMessage(o); }, false, nullptr},
        {"清除印章", [](TForm* o) -> TForm* { return new TfrmClearSeal(o); }, true, nullptr},
        {"积分兑换", [](TForm* o) -> TForm* { return new TfrmExchangeMoney(o); }, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TForm* f = c.make(owner);
        auto escape = [&] {
            if (c.focus) c.focus(f);
            win::headless::Key(win::VK_ESCAPE);
        };
        if (c.modal) {
            // Esc pressed while the dialog waits; a dialog that stays open
            // is closed by the next step, which fails the case.
            Script({escape, [&] {
                ADD_FAILURE() << "Esc left the dialog open";
                f->ModalResult = mrCancel;
            }});
            f->ShowModal();
            win::SetIdleHook(nullptr);
        } else {
            f->Show();
            Pump();
            escape();
            Pump();
        }
        Pump(); // a dialog that frees itself on closing goes now
        bool open = false;
        for (int i = 0; i < Screen->FormCount(); ++i)
            open |= Screen->Forms(i) == f;
        if (open) {
            EXPECT_FALSE(f->GetVisible());
            delete f;
        }
    }
}

// Enter in the phrase input's editor confirms it, as its 确定 button does.
TEST_F(DialogKeysTest, EnterInThePhraseInputConfirmsIt)
{
    auto* dlg = new TfrmReplyInput(owner);
    Script({[&] {
        dlg->hceInput->FocusEditor();
        dlg->hceInput->SetText("hello");
        win::headless::Key(win::VK_RETURN);
    }});
    std::string text;
    dlg->Execute(text);
    win::SetIdleHook(nullptr);
    EXPECT_EQ(dlg->ModalResult, mrOk);
    EXPECT_EQ(text, "hello");
    delete dlg;
}

} // namespace
