// The emoticon picker: pages, hover and preview, the choice, and closing, on
// the headless display with a catalogue built in the test.

#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/DravikHintWindow.h"

#include "Client/ClientUI/core/EmotionManager.h"
#include "support/ProgramFolder.h"
#include "platform/components/CustomControl.h"
#include "platform/components/HintWindow.h"
#include "support/FormTestKit.h"
#include "platform/components/Label.h"
#include "platform/components/PageControl.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "platform/components/Panel.h"
#include "platform/components/Image.h"
#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "platform/win/Gif.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/controls/bsSkinSpeedButton.h"

using namespace win;

namespace {

class EmotionTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Group 1 holds 91 pictures; group 2 a few odd records.
        AddTab("1", "\xB3\xA3\xD3\xC3");
        AddTab("2", "VIP");
        for (int i = 1; i <= 91; ++i) Add(std::to_string(i) + ".gif", "1", "face" + std::to_string(i), true);
        Add("a.gif", "2", "", true);        // no hint
        Add("missing.gif", "2", "m", false); // its file is missing
        Add("b.gif", "2", "b", true);
        Add("c.gif", "x", "c", true);        // not a number: group 1
        Add("d.gif", "9", "d", true);        // no such group
        manager.Loaded = true;
        picker = new TfrmEmotion(Application, dir.Path(), &manager);
        picker->OnSelectEmotion = [this](const std::string& f, const std::string& g) { picks.push_back(f + "/" + g); };
    }

    void AddTab(const std::string& group, const std::string& name)
    {
        auto t = std::make_unique<TEmotionTabRec>();
        t->Group.Set(group);
        t->TabName.Set(name);
        manager.TabList.AddObject(group, t.get());
        tabs.push_back(std::move(t));
    }
    void Add(const std::string& file, const std::string& group, const std::string& hint, bool withFile)
    {
        auto r = std::make_unique<TEmotionRec>();
        r->FileName.Set(file);
        r->Group.Set(group);
        r->Hint.Set(hint);
        manager.EmotionList.AddObject(file, r.get());
        recs.push_back(std::move(r));
        if (withFile) {
            Image img;
            img.width = img.height = 24;
            img.pixels.assign(24 * 24, 0xFF00FF00u);
            dir.Write(file, EncodeBmp(img));
        }
    }
    TframeEmotion* Frame(int i) { return picker->Frames.at(static_cast<size_t>(i)); }

    ProgramFolder dir;
    TEmotionManager manager;
    std::vector<std::unique_ptr<TEmotionTabRec>> tabs;
    std::vector<std::unique_ptr<TEmotionRec>> recs;
    TfrmEmotion* picker = nullptr;
    std::vector<std::string> picks;
};

TEST_F(EmotionTest, GroupsBecomeTabsAndLargeGroupsPage)
{
    ASSERT_EQ(picker->Frames.size(), 2u);
    EXPECT_TRUE(picker->Loaded);
    EXPECT_EQ(picker->Sheets[0]->GetCaption(), "\xB3\xA3\xD3\xC3");
    TframeEmotion* f = Frame(0);
    EXPECT_EQ(f->Count(), 92); // 91 and the record with a bad group number
    EXPECT_EQ(Frame(1)->Count(), 3);
    EXPECT_EQ(f->PageCount(), 2);
    EXPECT_EQ(f->lblPages->GetCaption(), "1/2");
    EXPECT_FALSE(f->btnPrior->GetEnabled());
    EXPECT_TRUE(f->btnNext->GetEnabled());
    f->btnNextClick(nullptr);
    EXPECT_EQ(f->lblPages->GetCaption(), "2/2");
    EXPECT_TRUE(f->btnPrior->GetEnabled());
    EXPECT_FALSE(f->btnNext->GetEnabled());
    f->btnNextClick(nullptr); // no page past the last
    EXPECT_EQ(f->Page(), 1);
    // Each showing starts on the first page again.
    picker->ShowAt(POINT{100, 100});
    Pump();
    EXPECT_EQ(f->Page(), 0);
    EXPECT_EQ(f->lblPages->GetCaption(), "1/2");
}

TEST_F(EmotionTest, HoverPicksTheCellAndPlacesThePreview)
{
    picker->ShowAt(POINT{100, 100});
    Pump();
    TframeEmotion* f = Frame(0);
    struct Case {
        int x, y, page, index;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0},    {29, 29, 0, 0},   {30, 0, 0, 1},   {449, 179, 0, 89},
        {0, 30, 0, 15},  {450, 0, 0, -1},  {0, 180, 0, -1}, {5, 5, 1, 90},
        {65, 5, 1, 92},  {-1, 5, 0, -1},
    };
    for (const auto& c : cases) {
        while (f->Page() < c.page) f->btnNextClick(nullptr);
        while (f->Page() > c.page) f->btnPriorClick(nullptr);
        f->pbImgsMouseMove(c.x, c.y);
        EXPECT_EQ(f->HoverIndex(), c.index) << c.x << "," << c.y << " page " << c.page;
    }
    f->btnPriorClick(nullptr);

    // Columns 0 to 3 put the preview at the right end, 11 to 14 at the left
    // end; the middle leaves it where it was.
    const int right = f->pbImgs->GetLeft() + f->pbImgs->GetWidth() - f->pnlPreview->GetWidth();
    f->pbImgsMouseMove(2 * 30 + 5, 5);
    EXPECT_TRUE(f->pnlPreview->GetVisible());
    EXPECT_EQ(f->pnlPreview->GetLeft(), right);
    f->pbImgsMouseMove(12 * 30 + 5, 5);
    EXPECT_EQ(f->pnlPreview->GetLeft(), f->pbImgs->GetLeft());
    f->pbImgsMouseMove(7 * 30 + 5, 5);
    EXPECT_EQ(f->pnlPreview->GetLeft(), f->pbImgs->GetLeft());
    EXPECT_EQ(f->PreviewIndex(), 7);
    EXPECT_TRUE(f->HintShowing());

    // Moving inside the same cell changes nothing; an empty cell hides it.
    f->pbImgsMouseMove(7 * 30 + 9, 9);
    EXPECT_EQ(f->PreviewIndex(), 7);
    f->btnNextClick(nullptr);
    f->pbImgsMouseMove(5 * 30 + 5, 5); // index 95, past the last
    EXPECT_FALSE(f->pnlPreview->GetVisible());
    EXPECT_EQ(f->PreviewIndex(), -1);
    EXPECT_FALSE(f->HintShowing());

    // No hint for an emoticon without one.
    TframeEmotion* g = Frame(1);
    g->pbImgsMouseMove(5, 5);
    EXPECT_EQ(g->PreviewIndex(), 0);
    EXPECT_FALSE(g->HintShowing());
}

TEST_F(EmotionTest, AClickReportsTheShownEmoticonOnceAndCloses)
{
    picker->ShowAt(POINT{100, 100});
    Pump();
    ASSERT_TRUE(picker->GetVisible());
    TframeEmotion* g = Frame(1);
    // The record whose picture is missing keeps its cell: the next one
    // stays on its own picture.
    EXPECT_TRUE(g->HasThumbnail(0));
    EXPECT_FALSE(g->HasThumbnail(1));
    EXPECT_TRUE(g->HasThumbnail(2));
    g->pbImgsMouseMove(2 * 30 + 5, 5);
    g->pbImgsClick(nullptr);
    EXPECT_EQ(picks, std::vector<std::string>{"b.gif/2"});
    EXPECT_EQ(g->LastFileName, "b.gif");
    Pump();
    EXPECT_FALSE(picker->GetVisible());
    EXPECT_FALSE(g->pnlPreview->GetVisible());

    // Losing the focus closes it without a choice.
    picker->ShowAt(POINT{100, 100});
    Pump();
    ASSERT_TRUE(picker->GetVisible());
    SendMessage(picker->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    Pump();
    EXPECT_FALSE(picker->GetVisible());
    EXPECT_EQ(picks.size(), 1u);
}

// The hint is as wide as its name drawn in the hint's own font: a two-
// character name shows both characters.
TEST_F(EmotionTest, TheHintShowsTheWholeName)
{
    const std::string name = "\xD5\xA3\xD1\xDB"; // two double-byte characters
    TEmotionRec wink;
    wink.FileName.Set("b.gif");
    wink.Group.Set("2");
    wink.Hint.Set(name);
    picker->ShowAt(POINT{100, 100});
    Pump();
    TframeEmotion* g = Frame(1);
    g->AddEmotion(wink);
    g->BuildPages();
    g->pbImgsMouseMove(3 * 30 + 5, 5);
    ASSERT_TRUE(g->HintShowing());
    THintWindow* hint = g->HintWindow();
    EXPECT_EQ(hint->GetText(), name);
    EXPECT_STREQ(hint->ClassName(), "TDravik_HintWindow");
    EXPECT_EQ(hint->Font()->GetName(), "宋体");
    EXPECT_EQ(hint->Font()->GetSize(), 9);
    const RECT need = hint->CalcHintRect(1000, name);
    EXPECT_EQ(hint->GetWidth(), need.right - need.left);
    EXPECT_EQ(hint->GetHeight(), need.bottom - need.top);

    // Both halves of the name carry ink.
    PaintAllNow();
    const Image shot = headless::WindowImage(hint->Handle());
    const uint32_t paper = shot.At(1, 1) & 0xFFFFFF;
    auto inked = [&](int x0, int x1) {
        int n = 0;
        for (int y = 1; y + 1 < shot.height; ++y) // inside the border
            for (int x = x0; x < x1 && x + 1 < shot.width; ++x) n += (shot.At(x, y) & 0xFFFFFF) != paper;
        return n;
    };
    const int textW = need.right - need.left - 10; // without padding and border
    EXPECT_GT(inked(5, 5 + textW / 2), 0);
    EXPECT_GT(inked(5 + textW / 2, 5 + textW), 0);
}

// The preview of an emoticon shows its GIF's transparent pixels as the
// preview's white ground and its other pixels in their colours.
TEST_F(EmotionTest, ThePreviewShowsTheGroundThroughTheClearPixels)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    const std::string shipped = std::string(bin ? bin : "") + "/emotions/1.gif";
    if (!bin || !FileExists(shipped)) GTEST_SKIP() << "the shipped emoticons are not built";
    const std::string bytes = ReadWholeFile(shipped);
    dir.Write("clear.gif", bytes);
    auto gif = DecodeGif(bytes);
    ASSERT_TRUE(gif.ok());
    const Image& frame = gif->frames[0].image;
    TEmotionRec rec;
    rec.FileName.Set("clear.gif");
    rec.Group.Set("2");
    picker->ShowAt(POINT{100, 100});
    picker->pgTab->SetActivePageIndex(1);
    Pump();
    TframeEmotion* g = Frame(1);
    g->AddEmotion(rec);
    g->BuildPages();
    g->pbImgsMouseMove(3 * 30 + 5, 5);
    ASSERT_TRUE(g->pnlPreview->GetVisible());
    PaintAllNow();
    const Image shot = headless::WindowImage(picker->Handle());
    TImage* img = g->imgPreview;
    const POINT origin = img->ClientToScreen(
        POINT{(img->GetWidth() - frame.width) / 2, (img->GetHeight() - frame.height) / 2});
    int clear = 0, opaque = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t want = frame.At(x, y);
            const uint32_t got = shot.At(origin.x - picker->GetLeft() + x, origin.y - picker->GetTop() + y) & 0xFFFFFF;
            if ((want >> 24) == 0) {
                ++clear;
                ASSERT_EQ(got, 0xFFFFFFu) << "clear pixel " << x << "," << y;
            } else {
                ++opaque;
                ASSERT_EQ(got, want & 0xFFFFFF) << "pixel " << x << "," << y;
            }
        }
    EXPECT_GT(clear, 0);
    EXPECT_GT(opaque, 0);
}

TEST_F(EmotionTest, ThePickerStaysOnTheScreen)
{
    picker->ShowAt(POINT{1270, 790});
    Pump();
    EXPECT_EQ(picker->GetLeft(), 1270 - picker->GetWidth());
    EXPECT_EQ(picker->GetTop(), 790 - picker->GetHeight());
    EXPECT_EQ(picker->ClientWidth(), 460);
    EXPECT_EQ(picker->ClientHeight(), 244);
}

} // namespace
