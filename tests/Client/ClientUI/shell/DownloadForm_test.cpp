// The update download window on the headless display, against a stand-in of
// the engine library whose download service notes the tasks it is given:
// the progress messages, the speed timer, the close question, the task
// record and running the installer when the download is complete.
#include "Client/ClientUI/shell/DownloadForm.h"

#include "Client/ClientUI/core/LoginHall.h"
#include "support/ProgramFolder.h"
#include "Client/ClientUI/core/ResModule.h"
#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/DownLoadService.h"
#include "libs/sdk/HostApplication.h"
#include "platform/components/Button.h"
#include "support/FormTestKit.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"
#include "platform/win/Shell.h"
#include "platform/win/Synchronize.h"
#include "server/DemoServer.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinGauge.h"

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The main window as the hall: it knows the service's web address.
class TFakeHall : public TForm, public ILoginHall {
public:
    using TForm::TForm;
    // The login parts of the interface are empty answers; the tests here use the hall for its web
    // address.
    void ConnectLoginServer(uint16_t) override {}
    bool CheckSingleLogin(std::string_view) override { return true; }
    void ReleaseLoginMutex() override {}
    std::string WebURL() override { return url; }
    // Ends in a slash because the form's download address is this text followed by
    // "download/update.exe". A test may replace it before the form is shown.
    std::string url = "http://updates.test/";
};

class DownloadFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Set before a form exists, since creating one already loads the library and writes the
        // first log lines.
        setenv("QUENLO_FAKE_ENGINE_LOG", (folder.Path() + "calls.log").c_str(), 1);
        unsetenv("QUENLO_FAKE_ENGINE_NIL");
        // Copied under the name the program loads, so a test can take the library away by deleting
        // this copy. copy_file throws if the target exists, so the folder has to start without
        // one.
        std::filesystem::copy_file(std::string(QUENLO_FAKE_ENGINE_DIR) + "libFakeEngineHost.so",
                                   folder.Path() + "libEngineHost.so");
        gAppPath = folder.Path();
        Application->MainForm = new TFakeHall(Application);
        // Notes the target instead of starting it. Returning true reports a successful start; a
        // test that needs the other outcome installs its own recorder returning false.
        win::SetShellOpenRecorder([this](std::string_view target) {
            opened.emplace_back(target);
            return true;
        });
        // Stands in for the user at each dialog. The request is copied first, then Value in the
        // copy is overwritten with the caption of the default button, if there is one. Replies are
        // taken from answers in order, and once the queue is empty every dialog gets mrOk, so a
        // test that expects a question must queue its reply beforehand.
        SetDialogHook([this](TDialogRequest& r) {
            asked.push_back(r);
            for (int i = 0; i < r.Form->ComponentCount(); ++i)
                if (auto* b = dynamic_cast<TButton*>(r.Form->Components(i)); b && b->GetDefault())
                    asked.back().Value = b->GetCaption();
            if (answers.empty()) return mrOk;
            const TModalResult a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        // The recorder holds this fixture's address, so it must be gone before the fixture is.
        win::SetShellOpenRecorder(nullptr);
        FormTest::TearDown();
        gAppPath.clear();
        unsetenv("QUENLO_FAKE_ENGINE_LOG");
    }

    // What the stand-in noted since the last call.
    std::string Calls()
    {
        // Reading empties the log, so every call returns just the lines written since the one
        // before. An extra or dropped Calls() therefore changes what the next comparison sees.
        const std::string out = ReadWholeFile(folder.Path() + "calls.log");
        std::ofstream(folder.Path() + "calls.log", std::ios::trunc);
        return out;
    }
    // Sends rather than queues: the handler has run when this returns, so labels and gauge can be
    // checked without Pump(). The value travels in lParam, wParam stays 0.
    static void Post(TfrmDownload* f, win::UINT msg, win::LPARAM lParam) { win::SendMessage(f->Handle(), msg, 0, lParam); }

    ProgramFolder folder;
    std::vector<std::string> opened;
    std::vector<TDialogRequest> asked; // Value: the caption of the default button
    std::deque<TModalResult> answers;
};

const std::string kQuestion = "正在下载更新程序，您确定要退出？";

} // namespace

TEST(DownloadTask, RecordFieldsZeroPaddedAndOverlongTextsRefused)
{
    sdk::TDownloadTaskRec rec;
    // Fills the record with non-zero bytes, so that the padding checks below fail if
    // FillDownloadTask leaves any of them untouched.
    std::memset(&rec, 0xAB, sizeof rec);
    ASSERT_TRUE(FillDownloadTask(rec, 0x01020304, "update.exe", "C:\\Quenlo\\", "http://h/download/update.exe"));
    // Looks at the raw bytes because the record's layout is fixed: a 4-byte handle, then texts
    // starting at 4, 260 and 516, the first two taking 256 bytes each. The pointer stays valid
    // while rec is filled again.
    const auto* b = reinterpret_cast<const unsigned char*>(&rec);
    EXPECT_EQ(b[0], 0x04); // Handle, little-endian, at 0
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4)), "update.exe");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 260)), "C:\\Quenlo\\");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 516)), "http://h/download/update.exe");
    // "update.exe" has 10 characters, so the first byte checked, 14, is its closing zero. The
    // address below has 28, so its check starts at 544.
    for (size_t i = 4 + 10; i < 260; ++i) ASSERT_EQ(b[i], 0) << "FileName padding at " << i;
    for (size_t i = 516 + 28; i < sizeof rec; ++i) ASSERT_EQ(b[i], 0) << "URL padding at " << i;

    // 255 bytes and the zero fit; 256 do not, and nothing half-written stays.
    EXPECT_TRUE(FillDownloadTask(rec, 1, "update.exe", std::string(255, 'd'), "u"));
    EXPECT_FALSE(FillDownloadTask(rec, 1, "update.exe", std::string(256, 'd'), "u"));
    EXPECT_FALSE(FillDownloadTask(rec, 1, "update.exe", "d", std::string(300, 'u')));
    // A refusal clears the whole record, handle included, and not just the text that was too long.
    EXPECT_TRUE(std::all_of(b, b + sizeof rec, [](unsigned char c) { return c == 0; }));
}

TEST(DownloadTask, PercentWithoutZeroDivisorOrGarbage)
{
    const struct {
        int64_t received, total;
        // Totals from 1000 bytes up are divided in whole kilobytes: 1999 of 2000 becomes 1 of 2,
        // hence 50 and not 99. Smaller totals are divided in bytes, and a total of zero or less
        // gives -1 for unknown.
        int32_t percent;
    } cases[] = {
        {1250000, 2500000, 50}, {0, 2500000, 0},   {2500000, 2500000, 100}, {1999, 2000, 50}, // kilobytes
        {250, 500, 50},         {999, 999, 100},   {5, 0, -1},              {5, -1, -1},      // bytes, unknown
        {9000000, 2500000, 100}, {-5, 2500000, 0}, {2147483647, 2147483647, 100},             // clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadPercent(c.received, c.total), c.percent) << c.received << " of " << c.total;
}

TEST_F(DownloadFormTest, LayoutStateAndTheTaskGivenToTheService)
{
    auto* f = new TfrmDownload(Application);
    EXPECT_EQ(f->GetCaption(), "软件更新");
    EXPECT_EQ(f->ClientWidth(), 418);
    EXPECT_EQ(f->ClientHeight(), 150);
    const std::pair<TLabel*, const char*> labels[] = {
        {f->lbl1, "任务名"}, {f->lbl2, "大小(KB)"}, {f->lbl3, "进度"}, {f->lbl4, "速度(KB/S)"}, {f->lbl5, "聊天室"}};
    for (auto [l, text] : labels) {
        EXPECT_EQ(l->GetCaption(), text);
        // Laid out while loading, when a label does not size itself to its text.
        EXPECT_GT(l->GetWidth(), 0) << text;
        EXPECT_GT(l->GetHeight(), 0) << text;
        EXPECT_LE(l->GetLeft() + l->GetWidth(), 418) << text;
    }
    EXPECT_EQ(f->btn1->GetCaption(), "取消更新");
    EXPECT_EQ(f->btn2->GetCaption(), "全部取消");
    EXPECT_EQ(f->Gauge->GetMaxValue(), 100);
    EXPECT_FALSE(f->Gauge->GetShowPercent());
    EXPECT_EQ(f->tmr->GetInterval(), 1000u);
    EXPECT_FALSE(f->tmr->GetEnabled());
    EXPECT_EQ(Calls(), "load\nservice 1\n") << "the library is loaded at creation";

    f->Show();
    Pump();
    // The task starts when the window is shown, not when it is created. It carries the window
    // handle to which progress is reported, the file name, the user folder and the address built
    // from the hall's WebURL().
    EXPECT_EQ(Calls(), "AddTask " + std::to_string(f->Handle()) + " update.exe " + folder.UserPath() +
                           " http://updates.test/download/update.exe\n");
    EXPECT_EQ(f->TaskID(), 101);
    EXPECT_EQ(f->UpdateFile(), folder.UserPath() + "update.exe");
    EXPECT_FALSE(f->Finished());
    f->Hide();
    f->Show();
    Pump();
    EXPECT_EQ(Calls(), "") << "shown again, the running task is not started twice";
    delete f;
    // The service is released before the library is unloaded, because its code lives in that
    // library. Deleting the form without closing it removes no task.
    EXPECT_EQ(Calls(), "Release 1\nunload\n");
}

TEST_F(DownloadFormTest, ProgressMessagesAndSpeed)
{
    auto* f = new TfrmDownload(Application);
    f->Show();
    Pump();
    // Progress before the size is known: no division by zero, gauge stays.
    Post(f, sdk::WM_DOWNLOAD_PROGRESS, 4000);
    EXPECT_EQ(f->Gauge->GetValue(), 0);
    EXPECT_EQ(f->lblProgress->GetCaption(), "0% 正在下载");

    Post(f, sdk::WM_DOWNLOAD_BEGIN, 2500000);
    EXPECT_EQ(f->lblSize->GetCaption(), "2500");
    // The 4000 bytes reported before the size was known count as the first step, 4 kB. That
    // becomes the base for the next one.
    EXPECT_EQ(f->lblSpeed->GetCaption(), "4") << "one speed step at once";
    EXPECT_TRUE(f->tmr->GetEnabled());

    const struct {
        win::LPARAM received;
        int gauge;
        const char* progress;
        // Speed is the difference in whole kilobytes since the last timer tick: 1250 - 4 = 1246,
        // 1750 - 1250 = 500, then 0 without progress, and 9999 - 1750 = 8249.
        const char* speed; // after the next second
    } steps[] = {
        {1250000, 50, "50% 正在下载", "1246"},
        {1750000, 70, "70% 正在下载", "500"},
        {1750000, 70, "70% 正在下载", "0"},
        {9999999, 100, "100% 正在下载", "8249"},
    };
    for (const auto& s : steps) {
        Post(f, sdk::WM_DOWNLOAD_PROGRESS, s.received);
        EXPECT_EQ(f->Gauge->GetValue(), s.gauge) << s.received;
        EXPECT_EQ(f->lblProgress->GetCaption(), s.progress);
        // Gauge and percent follow the message at once, but the speed changes only on the timer,
        // which needs the test clock moved one interval and the messages pumped.
        clock->Advance(1000);
        Pump();
        EXPECT_EQ(f->lblSpeed->GetCaption(), s.speed) << s.received;
    }
    // A second task's smaller count never shows a negative or wrapped speed.
    Post(f, sdk::WM_DOWNLOAD_PROGRESS, 1000);
    clock->Advance(1000);
    Pump();
    // The count fell from 9999 kB to 1 kB, so the plain difference would be -9998.
    EXPECT_EQ(f->lblSpeed->GetCaption(), "0");

    // A size below one kilobyte is reckoned in bytes.
    Post(f, sdk::WM_DOWNLOAD_BEGIN, 800);
    EXPECT_EQ(f->lblSize->GetCaption(), "0");
    Post(f, sdk::WM_DOWNLOAD_PROGRESS, 200);
    EXPECT_EQ(f->lblProgress->GetCaption(), "25% 正在下载");
    EXPECT_TRUE(asked.empty());
}

TEST_F(DownloadFormTest, ErrorBoxOnlyForFailureAndTheWindowStays)
{
    auto* f = new TfrmDownload(Application);
    f->Show();
    Pump();
    // The value in lParam decides: 1 shows nothing, 0 is the failure that brings up the box.
    Post(f, sdk::WM_DOWNLOAD_ERROR, 1);
    EXPECT_TRUE(asked.empty());
    Post(f, sdk::WM_DOWNLOAD_ERROR, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, "下载错误，请稍后再试！");
    EXPECT_EQ(asked[0].Caption, "Error");
    EXPECT_TRUE(f->GetVisible());
    EXPECT_TRUE(opened.empty());
}

TEST_F(DownloadFormTest, ClosingAsksFirstNoKeepsYesRemovesTheTask)
{
    auto* f = new TfrmDownload(Application);
    // Drops the lines logged by loading the library, so that later comparisons start with the
    // task.
    Calls();
    answers = {mrNo, mrYes};
    // The steps are handed over before ShowModal() because that call does not return until the
    // window ends. The first click is answered with No, the second with Yes, and both cancel
    // buttons lead to the same question.
    Script({[&] { Click(f->btn1); },
            [&] {
                EXPECT_TRUE(f->GetVisible()) << "No keeps the window";
                // This read also takes the AddTask line out of the log, which is why the
                // comparison after ShowModal() expects RemoveTask alone.
                EXPECT_EQ(Calls().find("RemoveTask"), std::string::npos);
                Click(f->btn2);
            }});
    EXPECT_EQ(f->ShowModal(), mrCancel);
    ASSERT_EQ(asked.size(), 2u);
    for (const TDialogRequest& r : asked) {
        EXPECT_EQ(r.Text, kQuestion);
        EXPECT_EQ(r.Caption, "提示");
        EXPECT_EQ(r.Buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
        EXPECT_EQ(r.Value, "否(&N)") << "No is the default button";
    }
    EXPECT_EQ(Calls(), "RemoveTask 101\n");
    EXPECT_TRUE(opened.empty());
}

TEST_F(DownloadFormTest, CompleteRunsTheInstallerOnceAndEndsWithOkWithoutAsking)
{
    auto* f = new TfrmDownload(Application);
    Calls();
    // The test puts the installer in place itself. Its 3000 bytes must match both the announced
    // length and the received count below, or the form would treat the download as broken.
    folder.WriteUser("update.exe", std::string(3000, 'x'));
    Script({[&] {
        Post(f, sdk::WM_DOWNLOAD_BEGIN, 3000);
        Post(f, sdk::WM_DOWNLOAD_PROGRESS, 3000);
        Post(f, sdk::WM_DOWNLOAD_COMPLETE, 0);
        // A repeated completion message must not start the installer a second time; opened is
        // compared as a whole list for that reason.
        Post(f, sdk::WM_DOWNLOAD_COMPLETE, 0);
    }});
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_TRUE(f->Finished());
    EXPECT_FALSE(f->tmr->GetEnabled());
    EXPECT_EQ(opened, (std::vector<std::string>{folder.UserPath() + "update.exe"}));
    EXPECT_TRUE(asked.empty()) << "no question after a complete download";
    const std::string calls = Calls();
    EXPECT_EQ(calls.substr(0, 8), "AddTask ");
    EXPECT_NE(calls.find("\nRemoveTask 101\n"), std::string::npos) << "removed after completion too";
}

// A whole download whose installer nothing here can start: the user is told
// where it lies, the file stays, and the window ends saying so.
TEST_F(DownloadFormTest, AnInstallerThatCannotBeStartedIsNamedWhereItLiesAndKept)
{
    // Replaces the recorder from SetUp() with one that still notes the target but reports that it
    // could not be started.
    win::SetShellOpenRecorder([this](std::string_view target) {
        opened.emplace_back(target);
        return false;
    });
    auto* f = new TfrmDownload(Application);
    folder.WriteUser("update.exe", std::string(3000, 'x'));
    Script({[&] {
        Post(f, sdk::WM_DOWNLOAD_BEGIN, 3000);
        Post(f, sdk::WM_DOWNLOAD_PROGRESS, 3000);
        Post(f, sdk::WM_DOWNLOAD_COMPLETE, 0);
    }});
    // A result of its own, distinct from mrOk and mrCancel, so that the caller of the dialog can
    // tell this ending from a cancelled download.
    EXPECT_EQ(f->ShowModal(), kInstallerNotStarted);
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].Text.find(folder.UserPath() + "update.exe"), std::string::npos) << asked[0].Text;
    EXPECT_TRUE(std::filesystem::exists(folder.UserPath() + "update.exe"));
    delete f;
}

// "Complete" with a file that is not the whole download (short of the
// announced length, longer than it, or past any installer's size): it is
// deleted and reported, never run.
TEST_F(DownloadFormTest, AFileThatIsNotTheWholeDownloadIsDeletedNotOpened)
{
    const int64_t cap = sdk::kMaxDownloadBytes;
    const struct {
        // The values can disagree in different ways: the count against the announcement, or the
        // file on disk against the count. With 0 announced there is no length to compare, so the
        // size limit alone rejects the last row.
        int64_t announced, received, size;
        const char* what;
    } cases[] = {
        {3000, 1000, 1000, "short of the announced length"},
        {3000, 3000, 1000, "the file is not what was counted"},
        {1000, 3000, 3000, "past the announced length"},
        {0, cap + 1, cap + 1, "past any installer, no length announced"},
    };
    for (const auto& c : cases) {
        // Both lists grow across the rows, and the checks below expect one dialog and no opened
        // file for each.
        opened.clear();
        asked.clear();
        auto* f = new TfrmDownload(Application);
        {
            std::ofstream out(folder.UserPath() + "update.exe", std::ios::binary | std::ios::trunc);
            // Writing one byte at the last position gives the file its full length without writing
            // the rest, which matters for the row just above the limit. The surrounding block
            // closes the stream, so the size is on disk before the form looks.
            out.seekp(c.size - 1);
            out.put('x');
        }
        Script({[&] {
            Post(f, sdk::WM_DOWNLOAD_BEGIN, c.announced);
            Post(f, sdk::WM_DOWNLOAD_PROGRESS, c.received);
            Post(f, sdk::WM_DOWNLOAD_COMPLETE, 0);
        }});
        EXPECT_EQ(f->ShowModal(), mrCancel) << c.what;
        EXPECT_TRUE(opened.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder.UserPath() + "update.exe")) << c.what;
        ASSERT_EQ(asked.size(), 1u) << c.what;
        EXPECT_EQ(asked[0].Text, "下载错误，请稍后再试！");
        delete f;
    }
}

TEST_F(DownloadFormTest, OverlongUserFolderStartsNothingAndReportsAnError)
{
    // The path is longer than the 255 bytes a task record can hold, so FillDownloadTask refuses it
    // and nothing reaches the service.
    setenv("XDG_DATA_HOME", ("/" + std::string(300, 'q')).c_str(), 1); // restored by the program folder
    auto* f = new TfrmDownload(Application);
    Calls();
    // The first reply closes the error box, the second confirms the question that Close() asks.
    answers = {mrOk, mrYes};
    Script({[&] {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Text, "下载错误，请稍后再试！");
        f->Close();
    }});
    EXPECT_EQ(f->ShowModal(), mrCancel);
    EXPECT_EQ(Calls(), "") << "no task added, none removed";
}

TEST_F(DownloadFormTest, MissingLibraryStartsNoDownload)
{
    // Has to come before the form is created, as the constructor is what loads the library.
    std::filesystem::remove(folder.Path() + "libEngineHost.so");
    auto* f = new TfrmDownload(Application);
    f->Show();
    Pump();
    EXPECT_EQ(f->TaskID(), 0);
    EXPECT_TRUE(asked.empty());
    answers = {mrYes};
    // Closing still asks the question although no task is running, and Yes hides the window.
    f->Close();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(f->GetVisible());
}

TEST_F(DownloadFormTest, RealServiceFetchesTheInstallerFromTheDemoServiceAndRunsIt)
{
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    // The cast holds because SetUp() made the main form a TFakeHall. The address is set after
    // Start(), when the port is known, and before Show(), which starts the download.
    static_cast<TFakeHall*>(Application->MainForm)->url = "http://127.0.0.1:" + std::to_string(srv.HttpPort()) + "/";
    // The engine library the program is linked with, and its way into this thread.
    win::SetExeFolderForTests(std::getenv("QUENLO_BIN_DIR"));
    SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));

    auto* f = new TfrmDownload(Application);
    f->Show();
    // The loop ends early on success or on the first dialog. Pump() handles window messages, while
    // CheckSynchronize() runs what other threads have queued for this one; the wait needs both to
    // see the download finish.
    for (int i = 0; i < 2000 && !f->Finished() && asked.empty(); ++i) { // 10 s at most
        Pump();
        win::CheckSynchronize();
        usleep(5000);
    }
    EXPECT_TRUE(f->Finished());
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0].Text);
    // 200000 bytes shown in kilobytes, matching the file size checked below.
    EXPECT_EQ(f->lblSize->GetCaption(), "200");
    EXPECT_EQ(f->Gauge->GetValue(), 100);
    EXPECT_EQ(f->ModalResult, mrOk);
    EXPECT_EQ(opened, (std::vector<std::string>{folder.UserPath() + "update.exe"}));
    EXPECT_EQ(std::filesystem::file_size(folder.UserPath() + "update.exe"), 200000u);
    delete f; // removes the finished task and unloads the library
    SetApplication(nullptr);
    srv.Stop();
}
