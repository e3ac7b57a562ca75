// The room library's windows that the hall and the main block make through
// core (they never name the room library): what the room registers at start,
// on the headless display.

#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/RoomWindow.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/GiftStatistic.h"
#include "Client/ClientUI/room/MyGiftForm.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "platform/components/Screen.h"
#include "skin/controls/bsSkinListView.h"
#include "support/FormTestKit.h"

#include <vector>

namespace {

// Registers the room's windows with core before each test and takes them out again after it, since
// the registration and the emotion manager are globals that would otherwise reach the next test.
class RoomProgramWindowsTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        gEmotionManager = std::make_unique<TEmotionManager>();
        RegisterRoomWindow();
    }
    void TearDown() override
    {
        // Puts back an empty registration, undoing RegisterRoomWindow. The emotion manager goes
        // last, so it is still there while the base class tears down.
        SetRoomWindowFactory(nullptr);
        SetRoomProgramWindows({});
        FormTest::TearDown();
        gEmotionManager.reset();
    }

    // Finds the windows through the screen's list of forms, because ShowMyGift's result is not
    // used here. The pointers are not owned and hold only while the forms live.
    static std::vector<TfrmMyGift*> MyGiftWindows()
    {
        std::vector<TfrmMyGift*> found;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TfrmMyGift*>(Screen->Forms(i))) found.push_back(f);
        return found;
    }
};

TEST_F(RoomProgramWindowsTest, ThePickerAndTheQuickGiftAreMadeOnceForTheProgram)
{
    const TRoomProgramWindows& windows = RoomProgramWindows();
    // An assertion that stops the test, as the calls below need all three entries to be set.
    ASSERT_TRUE(windows.MakeEmotionPicker && windows.MakeSimpleGift && windows.ShowMyGift)
        << "the room registers every window the hall and the main block make";
    windows.MakeEmotionPicker("emotions\\");
    ASSERT_NE(frmEmotion, nullptr);
    EXPECT_EQ(frmEmotion->Owner(), Application) << "kept to the end of the program";
    TfrmEmotion* first = frmEmotion;
    windows.MakeEmotionPicker("emotions\\");
    EXPECT_EQ(frmEmotion, first) << "one picker for the program";

    windows.MakeSimpleGift(Application);
    ASSERT_NE(frmSimpleGift, nullptr);
    EXPECT_EQ(frmSimpleGift->Owner(), Application);
}

TEST_F(RoomProgramWindowsTest, AClosedRoomsTallyShowsInAWindowOfItsOwnUnlessEmpty)
{
    auto* hall = new TForm(Application);
    const auto& show = RoomProgramWindows().ShowMyGift;
    TGiftStatistic empty;
    // An empty tally and a null one must both be accepted and open nothing.
    show(hall, &empty);
    show(hall, nullptr);
    Pump();
    EXPECT_TRUE(MyGiftWindows().empty()) << "nothing to show, no window";

    TGiftStatistic tally;
    // Two different gifts from two users make two rows, and the total row brings the list to 3.
    tally.Add({1, "u1", 10, 3, "g10", 2, -20, 50}, true);
    tally.Add({2, "u2", 11, 1, "g11", 1, -10, 8}, true);
    {
        // This copy is destroyed at the end of the block, before Pump and the checks, so a window
        // that kept the pointer would read a dead object.
        TGiftStatistic gone = tally; // the room goes away after handing it over
        show(hall, &gone);
    }
    Pump();
    std::vector<TfrmMyGift*> shown = MyGiftWindows();
    // Must stop the test on failure, because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Owner(), hall);
    EXPECT_TRUE(shown[0]->Showing());
    EXPECT_EQ(shown[0]->lvReceiveGift->ItemCount(), 3) << "both gifts and the total, from its own copy";
}

} // namespace
