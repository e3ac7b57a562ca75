// Every skinned window keeps the client area its layout gives it, whatever
// the borders of the skin it is drawn with: checked with the shipped skins,
// since a window without a skin keeps its size trivially.

#include "Client/ClientUI/shell/DownloadForm.h"
#include "Client/ClientUI/shell/ExitMsgForm.h"
#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/shell/HideLogonForm.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/shell/WbRegistForm.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Image.h"
#include "platform/components/Picture.h"
#include "support/FormTestKit.h"
#include "support/ProgramFolder.h"
#include "platform/win/Registry.h"

#include <algorithm>
#include <functional>

namespace {

// Builds the client's skinned windows and measures what their skins leave of them: the first test
// compares each client rectangle with fixed sizes, the second scans the pixels of the hall's face
// picture. The fixture gives both a program folder, a registry file inside it and a dialog hook
// that answers at once. Each test makes the resource module before its first form, and the
// teardown deletes it through gResModule.
struct NoHall : ILoginHall {
    void ConnectLoginServer(uint16_t) override {}
    bool CheckSingleLogin(std::string_view) override { return true; }
    void ReleaseLoginMutex() override {}
    std::string WebURL() override { return ""; }
};

class SkinnedClientSizes : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        win::RegistryStore::SetFileForTests(dir.Path() + "registry.ini");
        // The hall finds no socket library here and says so: that is not what is tested.
        SetDialogHook([](TDialogRequest&) { return mrOk; });
    }
    void TearDown() override
    {
        // The tests keep no pointer to the module they make, so it is freed here through the
        // global. A skipped test comes here too, without having made one.
        delete gResModule;
        FinalizeResModule();
        FormTest::TearDown();
        win::RegistryStore::SetFileForTests("");
    }
    ProgramFolder dir;
    NoHall hall;
};

} // namespace

TEST_F(SkinnedClientSizes, WindowsKeepTheirClientAreaInTheShippedSkins)
{
    // The skip returns from the test body before the module or any window is made.
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    new TgResModule(nullptr);
    struct Case {
        const char* what;
        // A factory rather than a form, so that each window is built only when its turn comes in
        // the loop, after the one before it is deleted.
        std::function<TForm*()> make;
        int width, height;
    } cases[] = {
        {"login", [&] { return new TfrmLogin(Application, hall); }, 412, 283},
        {"registration", [] { return new TfrmWbRegist(Application); }, 562, 449},
        {"hall", [&] { return new TfrmHall(Application, dir.Path(), dir.Path() + "no-socket-library.so"); }, 997, 632},
        {"download", [] { return new TfrmDownload(Application); }, 418, 150},
        {"exit question", [] { return new TfrmExitMsg(Application); }, 299, 98},
        {"hidden entry question", [] { return new TfrmHideLogon(Application); }, 386, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm* form = c.make();
        win::RECT client{};
        win::GetClientRect(form->Handle(), &client);
        // EXPECT, not ASSERT: after a wrong size the form is still deleted and the remaining
        // windows are still measured.
        EXPECT_EQ(client.right - client.left, c.width);
        EXPECT_EQ(client.bottom - client.top, c.height);
        delete form;
    }
}

TEST_F(SkinnedClientSizes, TheHallsFaceSitsInTheMiddleOfItsWhiteSquare)
{
    new TgResModule(nullptr);
    auto* hall = new TfrmHall(Application, dir.Path(), dir.Path() + "no-socket-library.so");
    THallLoginView view;
    view.FaceIndex = 0;
    hall->ShowLoggedIn(view);
    auto* head = dynamic_cast<TBitmap*>(hall->imgHead->Picture()->Graphic());
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->GetWidth(), 59);
    // The face's box: every pixel that is not the square's white.
    int left = 59, right = -1, top = 59, bottom = -1;
    // The bounds start inside out, so the first coloured pixel sets all four, and an all-white
    // square leaves right at -1, below left at 59.
    for (int y = 0; y < 59; ++y)
        for (int x = 0; x < 59; ++x)
            if (ColorToRGB(head->Canvas()->GetPixel(x, y)) != ColorToRGB(clWhite)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "a face is drawn";
    // Column 58 is the last, so 58 - right counts the white columns on the right. A face 40 wide
    // leaves 19: left 9 and right 48 give 9 against 10, which the tolerance of 1 allows.
    EXPECT_NEAR(left, 58 - right, 1) << "as much white left and right";
    EXPECT_NEAR(top, 58 - bottom, 1) << "as much white above and below";
    delete hall;
}
