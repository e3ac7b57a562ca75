// The application context and the main block on the headless display: the
// data module's steps against a temporary program folder (skins present,
// missing or damaged, no "Filter.txt", no resource pack), its release, the
// exception handler's daily log, and the stop order of the main block.

#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "Client/ClientUI/shell/MainBlock.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/shell/LoginForm.h"

#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/SealList.h"
#include "support/ProgramFolder.h"
#include "libs/ResPack/ResPack.h"
#include "libs/sdk/HostApplication.h"
#include "Client/ClientUI/core/LayoutPictures.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Button.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "support/FormTestKit.h"
#include "platform/win/Bmp.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A 16 x 16-cell strip of four pictures.
std::string UserOrderPack()
{
    // The width decides the expected counts further down: 64 / 16 gives four pictures, the "+ 4"
    // that the user-level list gains when this pack lies in the program folder.
    return respack::BuildPack({{"BMP", "UserOrder", win::EncodeBmp(win::Image(64, 16, 0xFF336699u))}});
}

// Each test makes the data module itself, on the stack, on the heap or through RunMainBlock. The
// fixture only supplies the room windows beforehand and afterwards clears the globals that outlive
// a module, so no test sees the state of the one before it.
class ResModuleTest : public FormTest {
protected:
    // The room library's windows, as the program registers them at start.
    void SetUp() override
    {
        FormTest::SetUp();
        RegisterRoomWindow();
    }
    void TearDown() override
    {
        SetRoomWindowFactory(nullptr);
        SetRoomProgramWindows({});
        // Normally null by now, because destroying the module resets the pointer, and then the
        // delete does nothing. It matters when a failed ASSERT left a test before its own delete.
        delete gResModule;
        FinalizeResModule();
        // The module's release leaves these two alone, so without the resets the next test would
        // start with this one's colour words and filter words.
        gColorWordManager.reset();
        gFilterWords.reset();
        FormTest::TearDown();
    }
};

} // namespace

TEST_F(ResModuleTest, UserLevelIconsFollowTheLayoutsWhetherOrNotThePackAndFilterAreThere)
{
    // Taking the pack away costs exactly its four pictures (51 down to 47), while taking
    // "Filter.txt" away changes nothing (still 51).
    struct Case {
        bool pack, filter;
        int userLevels;
    } cases[] = {{true, true, 47 + 4}, {false, true, 47}, {true, false, 47 + 4}};
    for (const Case& c : cases) {
        // The folder comes before the module for two reasons: the module reads the files while it
        // is constructed, and reverse destruction releases it while the folder still exists.
        ProgramFolder dir;
        if (c.pack) dir.Write(kResPackFileName, UserOrderPack());
        if (c.filter) dir.Write("Filter.txt", "x\r\n");
        TgResModule module(nullptr);
        EXPECT_EQ(module.imgLstUserLevel->Count(), c.userLevels) << c.pack << c.filter;
        EXPECT_EQ(gResDLL->Loaded(), c.pack);
    }
}

// The faces come from the build's strip beside the program; without a strip
// of the right size they are drawn.
TEST_F(ResModuleTest, FacesComeFromTheStripBesideTheProgramOrAreDrawn)
{
    // Row 20, column 20 of a 40-pixel-wide face is index 820, its centre. The mask drops the alpha
    // byte, so that only the colour is compared with the drawn list picture.
    const uint32_t drawn = layoutpic::Face(1).pixels[20 * 40 + 20] & 0xFFFFFF;
    struct Case {
        const char* name;
        int stripWidth; // 0: no strip
        uint32_t centre;
    } cases[] = {{"strip", 40 * kLayoutFaceImages, 0x336699}, {"no strip", 0, drawn},
                 {"strip one face short", 40 * (kLayoutFaceImages - 1), drawn}};
    // The strip that is one face short is a readable bitmap, yet the drawn centre is expected: a
    // wrong width counts the same as no strip at all.
    for (const Case& c : cases) {
        ProgramFolder dir;
        if (c.stripWidth)
            dir.Write(layoutpic::kFaceStripFileName, win::EncodeBmp(win::Image(c.stripWidth, 40, 0xFF336699u)));
        TgResModule module(nullptr);
        ASSERT_EQ(module.FaceList->Count(), kLayoutFaceImages) << c.name;
        TBitmap out;
        out.SetSize(40, 40);
        // The last argument is the picture index; it must stay 1 to match the face sampled for the
        // drawn colour above.
        module.FaceList->Draw(out.Canvas(), 0, 0, 1);
        EXPECT_EQ(out.ScanLine(20)[20] & 0xFFFFFF, c.centre) << c.name;
    }
}

TEST_F(ResModuleTest, LayoutComponentsAreFoundByName)
{
    ProgramFolder dir;
    TgResModule module(nullptr);
    struct Case {
        const char* name;
        int w, h, count;
    } cases[] = {{"imgLstControl", 16, 16, kLayoutControlImages},
                 {"imgLstUserLevel", 16, 16, kLayoutUserLevelImages},
                 {"FaceList", 40, 40, kLayoutFaceImages},
                 {"imgLstMicro", 16, 16, kLayoutMicroImages},
                 {"imgShortCut", 20, 20, kLayoutShortCutImages},
                 {"imgSeal", 65, 32, 0},
                 {"imgLstNavigation", 42, 41, kLayoutNavigationImages}};
    for (const Case& c : cases) {
        // The cast gives null both for a name that is not found and for a component of another
        // type, so the ASSERT covers the two before the list is used.
        auto* list = dynamic_cast<TImageList*>(module.FindComponent(c.name));
        ASSERT_NE(list, nullptr) << c.name;
        EXPECT_EQ(list->GetWidth(), c.w) << c.name;
        EXPECT_EQ(list->GetHeight(), c.h) << c.name;
        // The seal list is expected empty here, since its pictures come only with a later
        // LoadFromDir; its cell size is fixed beforehand.
        EXPECT_EQ(list->Count(), c.count) << c.name;
    }
    EXPECT_EQ(module.FaceList->BkColor, TColor(kFaceListBkColor));
    EXPECT_EQ(module.PngSeal.GetPngWidth(), 45);
    EXPECT_EQ(module.PngSeal.GetPngHeight(), 22);
    EXPECT_EQ(module.PngSeal.PngImages.Count(), 0);
    EXPECT_EQ(module.pngUserList.PngImages.Count(), 1);
}

TEST_F(ResModuleTest, DestroyReleasesItsShareAndLeavesTheRest)
{
    ProgramFolder dir;
    dir.Write("Filter.txt", "a\r\n");
    // The second record has no Name and the test writes no seal pictures, yet both records count
    // and each adds an entry to the image list.
    dir.Write("Seal/seal.ini", "[Count]\r\nCount=2\r\n[1]\r\nID=1\r\nType=1\r\nName=x\r\n[2]\r\nID=2\r\nType=2\r\n");
    // On the heap, so that the test chooses the moment of release and can look at the globals
    // afterwards.
    auto* module = new TgResModule(nullptr);
    ASSERT_EQ(gSealList->LoadFromDir(gAppPath, module->imgSeal), 2); // records freed by the module
    EXPECT_EQ(module->imgSeal->Count(), 2);
    delete module;
    EXPECT_EQ(gResModule, nullptr);
    EXPECT_FALSE(gResDLL);
    EXPECT_FALSE(gSealList);
    EXPECT_FALSE(gEmotionManager);
    EXPECT_FALSE(gGiftInfoManager);
    // These live until the process ends.
    EXPECT_TRUE(gColorWordManager);
    ASSERT_TRUE(gFilterWords);
    EXPECT_EQ(gFilterWords->Count(), 1);

    // The unit's end clears exactly the six texts.
    gAppPath = gConfigFile = gRoomFont = gNotifyFont = gLabaFont = gLoginAccount = "x";
    // The counter-check: a number of the same context, set to a non-zero value, has to survive the
    // clearing of the texts.
    gNetLine = 3;
    FinalizeResModule();
    for (const std::string* s : {&gAppPath, &gConfigFile, &gRoomFont, &gNotifyFont, &gLabaFont, &gLoginAccount})
        EXPECT_EQ(*s, "");
    EXPECT_EQ(gNetLine, 3);
}

TEST_F(ResModuleTest, UnexpectedExceptionsGoToTheDailyLogOnly)
{
    ProgramFolder dir;
    dir.Write("Filter.txt", "");
    TgResModule module(nullptr);
    int boxes = 0;
    // A message box would be counted here and answered at once, so an unwanted one fails the count
    // below instead of waiting for a user.
    SetDialogHook([&](TDialogRequest&) {
        ++boxes;
        return mrOk;
    });
    // Raised in a click on the message loop, as any handler of a window would.
    TForm* form = Application->CreateForm<TForm>();
    auto* b = new TButton(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 80, 25);
    b->OnClick = [](TObject*) { throw EConvertError("'abc' is not a valid integer value"); };
    form->Show();
    Pump();
    Click(b);
    // And one that is no Exception of ours.
    try {
        throw std::runtime_error("测试");
    } catch (...) {
        // No exception is passed along, so the call has to stay inside the catch block, where the
        // current exception can still be fetched.
        Application->HandleException(nullptr);
    }
    EXPECT_EQ(boxes, 0);

    const std::string log = dir.TodaysLog();
    std::istringstream lines(log);
    std::string line;
    std::vector<std::string> texts;
    // getline removes the LF but keeps the CR. The stamp and its blank take 22 characters, so 23
    // is the shortest valid line and the message has size - 23 bytes: the six UTF-8 bytes of "测试"
    // make a line of 29.
    while (std::getline(lines, line)) {
        // "[YYYY-MM-DD HH:MM:SS] message" CR LF
        ASSERT_GE(line.size(), 23u) << line;
        EXPECT_EQ(line[0], '[');
        EXPECT_EQ(line.substr(20, 2), "] ") << line;
        EXPECT_EQ(line.back(), '\r');
        texts.push_back(line.substr(22, line.size() - 23));
    }
    // Comparing the whole list also proves that nothing else was logged, neither by the module's
    // start nor by a second report of the same exception.
    EXPECT_EQ(texts, (std::vector<std::string>{"'abc' is not a valid integer value", "测试"}));
}

namespace {

struct StopRecord {
    std::vector<std::string> events;
};
// RecordSetApplication is a free function without a context argument and reaches the running
// test's record through this pointer. It must be set before RunMainBlock and cleared before the
// record goes out of scope.
StopRecord* gStop = nullptr;

// The hall reads its server list at creation; without one it says the
// installation is damaged.
constexpr const char* kServerList = "[server]\r\nServerCount=1\r\nServer1=127.0.0.1\r\n";

// A snapshot of how far start or stop has come, taken at each event. The tests compare the text
// literally, so its wording is part of the expectation.
std::string State()
{
    return std::string(gResModule ? "module" : "no module") + ", " + std::to_string(Screen->FormCount()) + " forms, " +
           (gAppPath.empty() ? "no path" : "path");
}

void RecordSetApplication(void* AApplication)
{
    gStop->events.push_back(std::string(AApplication == sdk::HostApplication() ? "SetApplication(app)" : "SetApplication(nil)") +
                            ": " + State());
}

} // namespace

TEST_F(ResModuleTest, ACancelledLoginEndsTheProgramWithoutShowingTheHall)
{
    ProgramFolder dir;
    dir.Write("loginsl.dat", kServerList);
    StopRecord record;
    gStop = &record;
    // Queued before the main block starts, because RunMainBlock returns only after the program has
    // ended; the step runs while the login window waits.
    Script({[&] {
        ASSERT_NE(frmHall, nullptr);
        ASSERT_NE(frmLogin, nullptr);
        EXPECT_EQ(Application->MainForm, frmHall) << "the first window created is the main one";
        EXPECT_TRUE(frmLogin->Showing());
        EXPECT_FALSE(frmHall->Showing());
        EXPECT_NE(frmSimpleGift, nullptr) << "the quick gift is made at start-up";
        record.events.push_back("login shown: " + State());
        // Hooked from inside the script, as the hall does not exist earlier. The handler runs
        // during the stop, while the record is still alive.
        frmHall->OnDestroy = [&](TObject*) { record.events.push_back("hall freed: " + State()); };
        frmLogin->ModalResult = mrCancel;
    }});
    TProgramImports imports;
    imports.SetApplication = &RecordSetApplication;
    EXPECT_EQ(RunMainBlock(imports), 0);
    gStop = nullptr;
    // The stop order to keep: the engine lets go of the application while all windows and the path
    // still exist, then the path is cleared, and the hall is freed as the last window. It still
    // counts itself, hence "1 forms", and the module is there until after it.
    EXPECT_EQ(record.events, (std::vector<std::string>{
                                 "SetApplication(app): no module, 0 forms, no path",
                                 // hall, login, the hall's emoticon picker and the quick gift
                                 "login shown: module, 4 forms, path",
                                 "SetApplication(nil): module, 4 forms, path",
                                 "hall freed: module, 1 forms, no path",
                             }));
    // The data module went last, with its share of the context.
    EXPECT_EQ(gResModule, nullptr);
    EXPECT_FALSE(gSealList);
    EXPECT_EQ(frmHall, nullptr);
    EXPECT_EQ(frmLogin, nullptr);
    EXPECT_EQ(Screen->FormCount(), 0);
    EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(ResModuleTest, MainBlockRunsWithoutTheEngineLibrary)
{
    ProgramFolder dir;
    dir.Write("loginsl.dat", kServerList);
    Script({[&] { frmLogin->ModalResult = mrCancel; }});
    // Nothing is assigned to SetApplication here, and start and stop must still run through to
    // exit code 0 and release the module.
    EXPECT_EQ(RunMainBlock(TProgramImports{}), 0);
    EXPECT_EQ(gResModule, nullptr);
}
