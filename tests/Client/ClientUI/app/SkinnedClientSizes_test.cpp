// Every skinned window keeps the client area its layout gives it, whatever
// the borders of the skin it is drawn with: checked with the shipped skins,
// since a window without a skin keeps its size trivially.

#include "Client/ClientUI/app/DownloadForm.h"
#include "Client/ClientUI/app/ExitMsgForm.h"
#include "Client/ClientUI/app/HallForm.h"
#include "Client/ClientUI/app/HideLogonForm.h"
#include "Client/ClientUI/app/LoginForm.h"
#include "Client/ClientUI/app/LoginHall.h"
#include "Client/ClientUI/app/ResModule.h"
#include "Client/ClientUI/app/WbRegistForm.h"
#include "platform/components/Dialogs.h"
#include "platform/components/FormTestKit.h"
#include "Client/ClientUI/app/ProgramFolder.h"
#include "platform/win/Registry.h"

#include <functional>

namespace {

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
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    new TgResModule(nullptr);
    struct Case {
        const char* what;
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
        EXPECT_EQ(client.right - client.left, c.width);
        EXPECT_EQ(client.bottom - client.top, c.height);
        delete form;
    }
}
