// The data module against temporary program folders that lack one thing or
// another: every step still runs, the skins load only from good files, and
// what is missing or damaged is in the daily log. (Apart from the other
// module tests: the skin model's header and the framework's graphics header
// cannot meet in one source file yet.)

#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"
#include "support/ProgramFolder.h"
#include "platform/win/Files.h"
#include "skin/data/bsSkinData.h"

#include <gtest/gtest.h>

namespace {

class ResModuleSkins : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete gResModule;
        FinalizeResModule();
        gColorWordManager.reset();
        gFilterWords.reset();
    }
};

} // namespace

TEST_F(ResModuleSkins, EveryStepRunsWhateverTheProgramFolderLacks)
{
    struct Case {
        const char* name;
        bool skin1, skin2, damaged1, truncated2, filter;
        bool empty1, empty2;
        int filterWords;
        const char* logged; // a text the daily log must hold; "" for no log at all
    } cases[] = {
        {"everything", true, true, false, false, true, false, false, 2, ""},
        {"no skin2", true, false, false, false, true, false, true, 2, ""},
        {"no skins", false, false, false, false, true, true, true, 2, ""},
        {"damaged skin1", false, true, true, false, true, true, false, 2, "skin1.skn"},
        {"truncated skin2", true, false, false, true, true, false, true, 2, "skin2.skn"},
        {"no Filter.txt", true, true, false, false, false, false, false, 0, "Filter.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder dir;
        if (c.skin1 && !dir.CopyShipped("SkinRes/Default/skin1.skn")) GTEST_SKIP() << "the shipped skins are not built";
        if (c.skin2 && !dir.CopyShipped("SkinRes/Default/skin2.skn")) GTEST_SKIP() << "the shipped skins are not built";
        if (c.damaged1) {
            // A whole container whose zlib data is garbage.
            std::string bad(8, '\0');
            bad[0] = 3;   // version
            bad[4] = 100; // length of the data that follows
            dir.Write("SkinRes/Default/skin1.skn", bad + std::string(100, 'x'));
        }
        if (c.truncated2) dir.Write("SkinRes/Default/skin2.skn", "\x03");
        if (c.filter) dir.Write("Filter.txt", "badword\r\nworse\r\n");

        auto* module = new TgResModule(nullptr);
        EXPECT_EQ(gResModule, module);
        EXPECT_EQ(gAppPath, dir.Path());
        EXPECT_TRUE(gResDLL);
        ASSERT_TRUE(module->skinData1 && module->skinData2);
        EXPECT_EQ(module->skinData1->Empty, c.empty1);
        EXPECT_EQ(module->skinData2->Empty, c.empty2);
        EXPECT_EQ(module->skinData1->GetCompressedStoredSkin(), &module->storedSkin1);
        EXPECT_EQ(module->skinData2->GetCompressedStoredSkin(), &module->storedSkin2);
        // The steps after the skins and the filter ran too.
        EXPECT_TRUE(gEmotionManager && gGiftInfoManager && gColorWordManager);
        ASSERT_TRUE(gFilterWords);
        EXPECT_EQ(gFilterWords->Count(), c.filterWords);
        ASSERT_TRUE(gSealList);
        EXPECT_EQ(gSealList->Count(), 0);
        EXPECT_EQ(gNetLine, 0);
        const std::string log = dir.TodaysLog();
        if (*c.logged) EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else EXPECT_EQ(log, "");
        delete module;
    }
}

TEST_F(ResModuleSkins, BothSkinObjectsKeepTheirDefaults)
{
    ProgramFolder dir;
    TgResModule module(nullptr);
    for (TbsSkinData* s : {module.skinData1.get(), module.skinData2.get()}) {
        EXPECT_TRUE(s->GetSkinnableForm() && s->EnableSkinEffects && s->ShowButtonGlowFrames &&
                    s->ShowCaptionButtonGlowFrames && s->GetShowLayeredBorders() && s->GetAeroBlurEnabled() &&
                    s->DlgTreeViewDrawSkin && s->DlgListViewDrawSkin);
        EXPECT_FALSE(s->AnimationForAllWindows);
        EXPECT_EQ(s->DlgTreeViewItemSkinDataName, "listbox");
        EXPECT_EQ(s->DlgListViewItemSkinDataName, "listbox");
        EXPECT_EQ(s->GetSkinIndex(), 0);
    }
}

// Start-up reads the skin files ahead on worker threads; a file replaced
// after that loads as it is when its step comes, and one left alone loads
// from what was read ahead.
TEST_F(ResModuleSkins, ASkinFileLoadsAsItIsWhenItsStepComes)
{
    ProgramFolder dir;
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    const auto skinName = [&](const std::string& AFile) {
        TbsCompressedStoredSkin stored;
        TbsSkinData skin;
        skin.SetCompressedStoredSkin(&stored);
        EXPECT_TRUE(LoadSkinFile(dir.Path() + AFile, stored, skin)) << AFile;
        return skin.SkinName;
    };
    const std::string name1 = skinName(kSkin1FileName), name2 = skinName(kSkin2FileName);
    ASSERT_NE(name1, name2);
    const auto skin2 = win::ReadFileBytes(dir.Path() + "SkinRes/Default/skin2.skn");
    ASSERT_TRUE(skin2);

    StartSkinReadAhead({dir.Path() + kSkin1FileName});
    EXPECT_EQ(skinName(kSkin1FileName), name1);
    StartSkinReadAhead({dir.Path() + kSkin1FileName});
    dir.Write("SkinRes/Default/skin1.skn", *skin2);
    EXPECT_EQ(skinName(kSkin1FileName), name2);
}
