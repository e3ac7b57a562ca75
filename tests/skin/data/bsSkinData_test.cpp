/*
 * Feeds hand-made skins to the skin data model and checks what it reads, what it tells the forms
 * and what is left after a bad load. Store packs a payload into a compressed stored skin, which
 * the model unpacks and reads. Recording forms write the messages they get into one shared log, so
 * the log shows both content and order. A load sends three messages, before, change and after;
 * handlers look at the model, load again or even destroy it from inside them.
 */
#include "support/SkinTestData.h"

#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"

#include <gtest/gtest.h>

using namespace skintest;

namespace {

// Several tests count on these values: the name "one", edit at index 1 and a font height of 11.
// There is no SKINCOLORS section, so the colours have to come from the system.
const std::string kControlsIni = "[VERSION]\r\nskinname=one\r\n"
                                 "[SKINCONTROLS]\r\ncount=2\r\n0=button:button\r\n1=edit:edit\r\n"
                                 "[button]\r\nfontheight=11\r\n";

// Collects log lines instead of printing them.
struct QuietLog {
    std::vector<std::string> lines;
    // The handler is shared by all models and holds this, so the destructor has to take it away
    // again.
    QuietLog() { TbsSkinData::LogHandler = [this](const std::string& l) { lines.push_back(l); }; }
    ~QuietLog() { TbsSkinData::LogHandler = nullptr; }
};

std::vector<win::UINT> Messages(const std::vector<Received>& log)
{
    std::vector<win::UINT> out;
    for (const Received& r : log)
        out.push_back(r.msg);
    return out;
}

// Members are built in this order and destroyed in reverse: quiet comes first, so log lines are
// caught for the whole life of data.
class SkinDataTest : public ::testing::Test {
protected:
    QuietLog quiet;
    std::vector<Received> log;
    TbsSkinData data;
    TbsCompressedStoredSkin stored;

    // The setter both stores the pointer and loads. It hands back no result here, so tests that
    // need one call LoadStoredSkin.
    void Load(const std::string& payload)
    {
        Store(stored, payload);
        data.SetCompressedStoredSkin(&stored);
    }
};

} // namespace

TEST_F(SkinDataTest, ConstructionState)
{
    EXPECT_TRUE(data.Empty);
    EXPECT_FALSE(data.Loading);
    EXPECT_EQ(data.BGPictureIndex, -1);
    EXPECT_EQ(data.MDIBGPictureIndex, -1);
    // Colours are 0 until a skin is loaded or cleared; after either, system colours fill in what
    // is not given.
    EXPECT_EQ(data.SkinColors.CBtnFace, 0);
    EXPECT_EQ(data.LayerFrame.PictureIndex, -1);
    EXPECT_EQ(data.DlgListViewItemSkinDataName, "listbox");
    EXPECT_TRUE(data.GetSkinnableForm());
    EXPECT_EQ(data.IndexOfControl("button"), -1);
    EXPECT_EQ(data.GetActivePicture(0), nullptr);
}

TEST_F(SkinDataTest, MessageProtocolOfALoad)
{
    RecordingForm form("f", log);
    // With watched set, the form notes the model's Empty and Loading along with each message.
    form.watched = &data;
    // An old skin with other controls is loaded first, so the handler can tell old from new. Its
    // messages are then cleared from the log.
    Store(stored, IniPayload("[SKINCONTROLS]\r\ncount=1\r\n0=old:panel\r\n"));
    data.LoadStoredSkin(stored);
    log.clear();
    int loadData = 0;
    // Starts at -1, so a change message that never came is not taken for an empty skin.
    int controlsSeenAtChange = -1;
    data.OnLoadData = [&](TObject* sender) {
        EXPECT_EQ(sender, &data);
        ++loadData;
    };
    form.onMessage = [&](win::UINT msg) {
        if (msg == BSM_BEFORECHANGESKINDATA) {
            EXPECT_EQ(data.IndexOfControl("old"), 0); // the old skin is still there
        }
        if (msg == BSM_CHANGESKINDATA) {
            controlsSeenAtChange = int(data.ControlList.size());
            // OnLoadData has already run when the change message goes out.
            EXPECT_EQ(loadData, 1);
        }
    };

    Load(IniPayload(kControlsIni));
    ASSERT_EQ(log.size(), 3u);
    // Plain numbers instead of the BSM_ names, so that a change of the constants' values fails
    // here.
    EXPECT_EQ(Messages(log), (std::vector<win::UINT>{1225, 1226, 1227}));
    for (const Received& r : log) {
        EXPECT_EQ(r.wParam, data.MessageParam());
        EXPECT_EQ(r.lParam, 1000);
    }
    // Empty is already true in the first message, although the old controls can still be found. It
    // turns false for the second, and Loading ends before the third.
    EXPECT_TRUE(log[0].empty && log[0].loading);
    EXPECT_TRUE(!log[1].empty && log[1].loading);
    EXPECT_TRUE(!log[2].empty && !log[2].loading);
    EXPECT_EQ(controlsSeenAtChange, 2);
    EXPECT_EQ(data.SkinName, "one");
    EXPECT_EQ(data.IndexOfControl("old"), -1);
    EXPECT_EQ(data.IndexOfControl("edit"), 1);
    EXPECT_EQ(dynamic_cast<TbsDataSkinButtonControl&>(*data.ControlList[0]).FontHeight, 11);
    EXPECT_EQ(data.SkinColors.CBtnFace, SystemColor(15)); // no SKINCOLORS: system colours

    // An empty stored skin changes nothing and sends nothing.
    log.clear();
    TbsCompressedStoredSkin empty;
    data.SetCompressedStoredSkin(&empty);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(data.Empty);
    EXPECT_EQ(data.IndexOfControl("edit"), 1);
}

TEST_F(SkinDataTest, FailedLoadsKeepThePreviousSkinAndFinishTheProtocol)
{
    RecordingForm form("f", log);
    form.watched = &data;
    Load(IniPayload(kControlsIni));
    ASSERT_FALSE(data.Empty);

    // Versions up to 3 are read, so 4 has to be refused.
    PayloadSpec v4;
    v4.version = 4;
    v4.ini = "[SKINCONTROLS]\r\ncount=1\r\n0=x:panel\r\n";
    PayloadSpec badPicture;
    badPicture.picture = "BM\x10\0\0\0garbage";
    PayloadSpec hugeCount;
    hugeCount.listCount = 0x7FFFFFFF;
    std::string truncatedZlib = DeflateSkinData(IniPayload(kControlsIni));
    // Cut to half its length, so unpacking runs out of input.
    truncatedZlib.resize(truncatedZlib.size() / 2);

    // In the fourth case elements a and b read well and c then fails on a rectangle of three
    // numbers; nothing of a or b may remain. The last case is two bytes long, too short for a
    // version number, and needs the explicit length because it holds a zero byte.
    const std::string cases[] = {
        Payload(v4),
        Payload(badPicture),
        Payload(hugeCount),
        IniPayload("[SKINCONTROLS]\r\ncount=3\r\n0=a:panel\r\n1=b:panel\r\n2=c:button\r\n[c]\r\nskinrect=1,2,3\r\n"),
        IniPayload("[FORMINFO]\r\nclientrect=1\r\n"),
        std::string("\x03\0", 2),
    };
    for (const std::string& payload : cases) {
        log.clear();
        quiet.lines.clear();
        // The comma expression fills stored first and then passes it on, so one line does both.
        EXPECT_FALSE(data.LoadStoredSkin((Store(stored, payload), stored)));
        EXPECT_EQ(Messages(log), (std::vector<win::UINT>{1225, 1226, 1227}));
        EXPECT_FALSE(data.Empty);
        EXPECT_FALSE(data.Loading);
        EXPECT_EQ(data.SkinName, "one");
        EXPECT_EQ(data.IndexOfControl("edit"), 1);
        EXPECT_FALSE(data.LastError.empty());
        // One log line for each failed load.
        EXPECT_EQ(quiet.lines.size(), 1u);
    }

    // Damaged compressed data, and a first load that fails: Empty stays set.
    TbsSkinData fresh;
    // The bytes are written straight to the stream because Store would pack them again into sound
    // compressed data.
    stored.CompressedStream.Clear();
    stored.CompressedStream.WriteBuffer(truncatedZlib.data(), int64_t(truncatedZlib.size()));
    EXPECT_FALSE(fresh.LoadStoredSkin(stored));
    EXPECT_TRUE(fresh.Empty);
    EXPECT_FALSE(fresh.Loading);
    EXPECT_NE(fresh.LastError.find("damaged"), std::string::npos);

    // The conversion error names the element.
    Store(stored, IniPayload("[SKINCONTROLS]\r\ncount=1\r\n0=c:button\r\n[c]\r\nskinrect=1,2,3\r\n"));
    fresh.LoadStoredSkin(stored);
    EXPECT_NE(fresh.LastError.find("[c]"), std::string::npos);
    EXPECT_NE(fresh.LastError.find("is not a valid integer value"), std::string::npos);
}

TEST_F(SkinDataTest, PayloadVersionsAndPictures)
{
    const std::string form = SolidBmp(6, 4, 0xFF112233);
    const std::string list0 = SolidBmp(3, 2, 0xFF445566);
    const std::string list1 = SolidBmp(1, 1, 0x80FFFFFF);
    // The same result is expected for each of these versions. Version 2 has two more picture
    // places, here a 9 x 9 picture and an absent one; unless they are stepped over, the list after
    // them is read from the wrong place.
    for (int32_t version : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE(version);
        PayloadSpec spec;
        spec.version = version;
        spec.picture = form;
        spec.mask = SolidBmp(6, 4, 0xFF000000);
        if (version == 2)
            spec.extra = {SolidBmp(9, 9, 0xFFFFFFFF), std::nullopt};
        spec.list = {list0, list1};
        spec.ini = "[VERSION]\r\nskinname=v\r\n[PICTURES]\r\nactivepicturescount=2\r\n0=l0.bmp\r\n1=l1.bmp\r\n";
        ASSERT_TRUE(data.LoadStoredSkin((Store(stored, Payload(spec)), stored))) << data.LastError;
        EXPECT_EQ(data.Picture.Width(), 6);
        EXPECT_TRUE(data.InactivePicture.Empty());
        EXPECT_EQ(data.MaskPicture.Height(), 4);
        ASSERT_EQ(data.ActivePictures.size(), 2u);
        EXPECT_EQ(data.ActivePictures[0].Width(), 3);
        // The last pixel of the second row, so a wrong row length or order would show.
        EXPECT_EQ(data.ActivePictures[0].ScanLine(1)[2], 0xFF445566u);
        EXPECT_NE(data.ActivePictures[0].Handle(), 0u);
        EXPECT_EQ(data.GetActivePicture(1)->Width(), 1);
        // An index out of range gives nullptr at either end and does not throw.
        EXPECT_EQ(data.GetActivePicture(2), nullptr);
        EXPECT_EQ(data.GetActivePicture(-1), nullptr);
        EXPECT_EQ(data.ActivePictureNames.Count(), 2);
        EXPECT_EQ(data.SkinName, "v");
    }
}

// A picture's bfSize is its only length: one that cannot be right (0, short
// of its rows, past the data) is replaced by the rows' end so the items after
// it are still found; one that is plausible but too long takes bytes of the
// next item, and the load then fails whole.
TEST_F(SkinDataTest, PictureLengthsInThePayload)
{
    const std::string list0 = SolidBmp(3, 2, 0xFF445566);
    // Writes the length into bytes 2 to 5, just after "BM", lowest byte first.
    auto withSize = [](std::string bmp, uint32_t size) {
        for (int i = 0; i < 4; ++i) bmp[size_t(2 + i)] = char(size >> (8 * i));
        return bmp;
    };
    const std::string form = SolidBmp(6, 4, 0xFF112233);
    const uint32_t real = uint32_t(form.size());
    // No length at all, 8 bytes less than the rows need, and far past the end of the data.
    for (uint32_t size : {0u, real - 8, 0x7FFFFFFFu}) {
        SCOPED_TRACE(size);
        PayloadSpec spec;
        spec.picture = withSize(form, size);
        spec.list = {list0};
        spec.ini = "[VERSION]\r\nskinname=sized\r\n";
        ASSERT_TRUE(data.LoadStoredSkin((Store(stored, Payload(spec)), stored))) << data.LastError;
        EXPECT_EQ(data.Picture.Width(), 6);
        // Finding the list picture intact proves that the end of the form picture was worked out
        // correctly.
        ASSERT_NE(data.GetActivePicture(0), nullptr);
        EXPECT_EQ(data.GetActivePicture(0)->ScanLine(1)[2], 0xFF445566u);
        EXPECT_EQ(data.SkinName, "sized");
    }
    PayloadSpec tooLong;
    // 4 bytes too many can still be true, so it is believed and swallows the start of what
    // follows.
    tooLong.picture = withSize(form, real + 4);
    tooLong.list = {list0};
    tooLong.ini = "[VERSION]\r\nskinname=long\r\n";
    EXPECT_FALSE(data.LoadStoredSkin((Store(stored, Payload(tooLong)), stored)));
    // The skin from the last round of the loop is still in place.
    EXPECT_EQ(data.SkinName, "sized");
}

// A UTF-8 byte-order mark hides the first section header (its bytes are not
// blanks): the VERSION texts are lost, the rest of the skin reads.
TEST_F(SkinDataTest, ByteOrderMarkHidesTheFirstSection)
{
    Load(IniPayload("\xEF\xBB\xBF" + kControlsIni));
    EXPECT_FALSE(data.Empty);
    EXPECT_EQ(data.SkinName, "");
    EXPECT_EQ(data.IndexOfControl("edit"), 1);
}

TEST_F(SkinDataTest, ElementListEntries)
{
    // Entry 0 has no ":", 1 has a type in the wrong case, 6 has two colons and 7 is missing; these
    // are passed over and do not end the list. Kept are 2, 3, 4, 5 and 8, which get the indexes 0
    // to 4.
    Load(IniPayload("[SKINCONTROLS]\r\ncount=9\r\n0=panel1\r\n1=panel1:Panel\r\n2=btnOK:button\r\n"
                    "3=:button\r\n4=btnOK:label\r\n5=x :panel\r\n6=a:b:panel\r\n8=last:gauge\r\n"
                    "[BTNOK]\r\nfontheight=9\r\n"
                    "[SKINOBJECTS]\r\ncount=2147483647\r\n0=close:stdbutton\r\n1=close:caption\r\n"
                    "7=far:userobject\r\n[close]\r\ncommand=cmclose\r\n"));
    ASSERT_EQ(data.ControlList.size(), 5u);
    // The name is there twice, as button and as label; the search gives the first.
    EXPECT_EQ(data.IndexOfControl("btnOK"), 0);
    // Looking up an element minds the case, while its section does not: [BTNOK] supplies the font
    // height of btnOK.
    EXPECT_EQ(data.IndexOfControl("btnok"), -1);
    EXPECT_EQ(dynamic_cast<TbsDataSkinButtonControl&>(*data.ControlList[0]).FontHeight, 9);
    EXPECT_EQ(data.IndexOfControl(""), 1);
    EXPECT_NE(dynamic_cast<TbsDataSkinLabelControl*>(data.ControlList[2].get()), nullptr);
    EXPECT_EQ(data.IndexOfControl("x "), 3); // no trimming around ":"
    EXPECT_EQ(data.IndexOfControl("x"), -1);
    EXPECT_EQ(data.IndexOfControl("last"), 4);
    EXPECT_EQ(data.IndexOfControl("a"), -1);
    // The count claims 2147483647 entries but three lines exist, so three objects are made, and
    // the gap before 7 does no harm.
    ASSERT_EQ(data.ObjectList.size(), 3u);
    EXPECT_EQ(data.IndexOfObject("close"), 0);
    EXPECT_EQ(dynamic_cast<TbsDataSkinStdButton&>(*data.ObjectList[0]).Command, cmClose);
    EXPECT_EQ(data.IndexOfObject("far"), 2);

    // A count of 0 wins over the line that is there; the skin still counts as loaded.
    Load(IniPayload("[SKINCONTROLS]\r\ncount=0\r\n0=a:panel\r\n"));
    EXPECT_TRUE(data.ControlList.empty());
    EXPECT_FALSE(data.Empty);
}

TEST_F(SkinDataTest, FormInfoCompletionAndClamping)
{
    struct Case {
        std::string keys;
        win::RECT maskArea;
        win::POINT hitLeftTop, leftTop, rightBottom;
    };
    // The second case widens the given mask area until it holds the client rectangle: left min(20,
    // 10) = 10, top min(5, 10) = 5, right max(40, 50) = 50, bottom max(60, 50) = 60. Its corners
    // are pulled from 1,1 to 10,10 and from 70,70 to 50,50, while the hit-test point 3,3 has no 0
    // in it and stays.
    const Case cases[] = {
        // A mask without maskrectarea: the area is the client rectangle;
        // a hit-test point with a 0 coordinate takes its corner point.
        {"mask=m.bmp\r\n[FORMINFO]\r\nlefttoppoint=5,6\r\nrightbottompoint=90,80\r\nclientrect=4,4,96,96\r\n"
         "hittestlefttoppoint=0,15\r\n",
         {4, 4, 96, 96}, {5, 6}, {5, 6}, {90, 80}},
        {"mask=m.bmp\r\n[FORMINFO]\r\nclientrect=10,10,50,50\r\nmaskrectarea=20,5,40,60\r\n"
         "lefttoppoint=1,1\r\nrightbottompoint=70,70\r\nhittestlefttoppoint=3,3\r\n",
         {10, 5, 50, 60}, {3, 3}, {10, 10}, {50, 50}},
        // No mask: nothing completed; corners pulled into the client rectangle.
        {"[FORMINFO]\r\nclientrect=10,10,50,50\r\nlefttoppoint=1,1\r\nrightbottompoint=70,70\r\n",
         {0, 0, 0, 0}, {0, 0}, {10, 10}, {50, 50}},
        // Equal X of the two corners: no clamping.
        {"[FORMINFO]\r\nclientrect=10,10,50,50\r\nlefttoppoint=1,1\r\nrightbottompoint=1,70\r\n",
         {0, 0, 0, 0}, {0, 0}, {1, 1}, {1, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The keys start inside [PICTURES], so a leading mask= line belongs to that section; it is
        // what switches the completion on.
        Load(IniPayload("[PICTURES]\r\n" + c.keys));
        ASSERT_TRUE(data.LastError.empty()) << data.LastError;
        EXPECT_EQ(data.MaskRectArea, c.maskArea);
        EXPECT_EQ(data.HitTestLeftTopPoint, c.hitLeftTop);
        EXPECT_EQ(data.LeftTopPoint, c.leftTop);
        EXPECT_EQ(data.RightBottomPoint, c.rightBottom);
    }
    Load(IniPayload("[FORMINFO]\r\ninactiveeffect=none\r\nstretchtype=stvert\r\nformminwidth=120\r\n"
                    "autorenderinginactiveimage=1\r\n"));
    // The text "none" gives the grey scale effect.
    EXPECT_EQ(data.InActiveEffect, ieGrayScale);
    EXPECT_EQ(data.StretchType, stVert);
    EXPECT_EQ(data.FormMinWidth, 120);
    EXPECT_TRUE(data.AutoRenderingInActiveImage);
    EXPECT_EQ(data.BGPictureIndex, -1);
}

TEST_F(SkinDataTest, BroadcastOrder)
{
    RecordingForm a("a", log);
    RecordingForm owner("owner", log);
    // Forms of this class are left out of broadcasts, and no window handle may be made for them
    // just to find that out.
    RecordingForm layer("layer", log, "TbsFormLayerWindow");
    RecordingForm b("b", log);
    // Gives the receivers in order and empties the log, so each check sees what came since the
    // last one.
    auto names = [&] {
        std::string s;
        for (const Received& r : log)
            s += r.form + " ";
        log.clear();
        return s;
    };
    TbsSkinData owned(&owner);
    owned.SendSkinDataMessage(BSM_SKINNABLEFORMCHANGED);
    // A plain broadcast goes through the forms in the order they were made, with no special place
    // for the owner.
    EXPECT_EQ(names(), "a owner b ");
    EXPECT_EQ(layer.handlesMade, 0);

    owned.SetShowLayeredBorders(false); // the owner first, once
    EXPECT_EQ(names(), "owner a b ");
    owned.SetAeroBlurEnabled(false);
    EXPECT_EQ(names(), "owner a b ");
    owned.SetAeroBlurEnabled(false); // no change, no message
    EXPECT_EQ(names(), "");

    // Layered borders in the skin: the forms from last to first, the owner in its place.
    owned.SetShowLayeredBorders(true);
    // Turning the borders on again sends messages of its own, which are not wanted in the next
    // check.
    log.clear();
    Store(stored, IniPayload("[LAYERFRAME]\r\npictureindex=0\r\n"));
    owned.LoadStoredSkin(stored);
    // BEFORE still sees the old skin (no layer frame), CHANGE and AFTER the new one.
    EXPECT_EQ(names(), "a owner b b owner a b owner a ");
    // The loaded skin has a layer frame, so this message goes from last to first too.
    owned.SetResourceStrData(nullptr);
    EXPECT_EQ(names(), "b owner a ");

    TbsResourceStrData strings;
    owned.SetResourceStrData(&strings);
    // Notification tells the model that an object is going away; it must drop its pointer to it.
    owned.Notification(&strings);
    EXPECT_EQ(owned.GetResourceStrData(), nullptr);
}

TEST_F(SkinDataTest, ReentrantLoadsAreRefused)
{
    RecordingForm form("f", log);
    TbsCompressedStoredSkin other;
    Store(other, IniPayload("[VERSION]\r\nskinname=other\r\n"));
    int refused = 0;
    // Tries a load and a clear inside the first two messages. Both must do nothing, or the outer
    // load would go on with its data changed under it.
    form.onMessage = [&](win::UINT msg) {
        if (msg == BSM_BEFORECHANGESKINDATA || msg == BSM_CHANGESKINDATA) {
            refused += data.LoadStoredSkin(other) ? 0 : 1;
            data.ClearSkin();
        }
    };
    Load(IniPayload(kControlsIni));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(data.SkinName, "one");
    EXPECT_EQ(data.IndexOfControl("edit"), 1);
    EXPECT_FALSE(data.Loading);
    // The refused attempts send no messages of their own.
    EXPECT_EQ(Messages(log), (std::vector<win::UINT>{1225, 1226, 1227}));

    // The handler would try its nested loads again during the next one.
    form.onMessage = nullptr;
    log.clear();
    EXPECT_TRUE(data.LoadStoredSkin(other)); // after the broadcast, loads run again
    EXPECT_EQ(data.SkinName, "other");
}

TEST_F(SkinDataTest, AReceiverMayDestroyTheModel)
{
    // Held by pointer, so that a handler can delete it in the middle of its own load.
    auto doomed = std::make_unique<TbsSkinData>();
    RecordingForm a("a", log);
    RecordingForm b("b", log);
    a.onMessage = [&](win::UINT) { doomed.reset(); };
    Store(stored, IniPayload(kControlsIni));
    // After the broadcast the model must find out that it is gone, return false and touch no
    // member.
    EXPECT_FALSE(doomed->LoadStoredSkin(stored));
    EXPECT_EQ(doomed, nullptr);
    // Form b gets nothing: the broadcast stops at the message during which the model died.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SkinDataTest, SkinListSelection)
{
    TbsCompressedSkinList list;
    for (const char* name : {"s0", "s1", "s2"})
        Store(list.Skins().Add().Skin, IniPayload(std::string("[VERSION]\r\nskinname=") + name + "\r\n"));
    data.SetSkinIndex(5); // no list: stored as it is
    EXPECT_EQ(data.GetSkinIndex(), 5);
    // Set before there is a list, the index takes effect when the list arrives, which loads s1 at
    // once.
    data.SetSkinIndex(1);
    data.SetSkinList(&list);
    EXPECT_EQ(data.SkinName, "s1");
    // With a list of three, 5 is out of range: index and skin stay as they were.
    data.SetSkinIndex(5);
    EXPECT_EQ(data.GetSkinIndex(), 1);
    EXPECT_EQ(data.SkinName, "s1");
    data.SetSkinIndex(2);
    EXPECT_EQ(data.SkinName, "s2");
    data.Notification(&list);
    EXPECT_EQ(data.GetSkinList(), nullptr);
}

TEST_F(SkinDataTest, ClearSkin)
{
    // Fills pictures, list, controls and layer frame, so that each has something to lose.
    PayloadSpec spec;
    spec.picture = SolidBmp(2, 2, 0xFF000000);
    spec.list = {SolidBmp(2, 2, 0xFF000000)};
    spec.ini = kControlsIni + "[LAYERFRAME]\r\npictureindex=0\r\nalphablendvalue=100\r\n";
    Load(Payload(spec));
    data.ClearSkin();
    EXPECT_TRUE(data.Empty);
    EXPECT_TRUE(data.ControlList.empty());
    EXPECT_TRUE(data.ActivePictures.empty());
    EXPECT_TRUE(data.Picture.Empty());
    EXPECT_EQ(data.IndexOfControl("button"), -1);
    EXPECT_EQ(data.LayerFrame.PictureIndex, -1);
    // Clearing gives system colours, not the zeros of a newly made model.
    EXPECT_EQ(data.SkinColors.CBtnFace, SystemColor(15));
}
