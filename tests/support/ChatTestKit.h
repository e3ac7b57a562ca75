#pragma once
// A fixture for the chat components: the headless display with the virtual
// clock, a temporary program folder as gAppPath, a borderless form of the
// size a test asks for, and every dialog answered OK and recorded.

#include "ProgramFolder.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"
#include "FormTestKit.h"

#include <string>
#include <vector>

class ChatFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        gAppPath = dir.Path();
        SetDialogHook([this](TDialogRequest& r) {
            dialogs.push_back(r.Caption + ":" + r.Text);
            return mrOk;
        });
    }
    void TearDown() override
    {
        FormTest::TearDown();
        gAppPath.clear();
        gFilterWords.reset();
    }
    TForm* NewForm(int width, int height, bool border = false)
    {
        auto* f = new TForm(Application);
        if (!border) f->SetBorderStyle(TFormBorderStyle::bsNone);
        f->SetBoundsRect(win::RECT{0, 0, width, height});
        return f;
    }

    ProgramFolder dir;
    std::vector<std::string> dialogs; // "caption:text"
};
