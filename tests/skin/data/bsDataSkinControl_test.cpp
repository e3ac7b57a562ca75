/*
 * Tests the descriptors that read a skin's controls, objects, colours and fixed windows from ini
 * sections. A type word goes to a factory, which gives a descriptor or null, and LoadFromIni fills
 * the descriptor from the section bearing its name; the tests then compare fields. Control and
 * Object do these steps for one expected class. Much of what is fixed here is how ini text is
 * understood: key spellings, defaults for absent keys and keys a type leaves unread, so changing
 * one makes the same skin load differently.
 */
#include "platform/components/IniFiles.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsDataSkinObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TMemIniFile> Ini(const std::string& text)
{
    auto ini = std::make_unique<TMemIniFile>("");
    TStringList lines;
    lines.SetText(text);
    ini->SetStrings(lines);
    return ini;
}

// The section read is the one called like the descriptor, [e] by default, so a text without it
// yields the defaults. A factory that makes another class than T fails the cast.
template <class T>
std::unique_ptr<T> Control(const std::string& word, const std::string& ini, const std::string& name = "e")
{
    auto c = CreateSkinControl(word, name);
    EXPECT_NE(c, nullptr) << word;
    auto doc = Ini(ini);
    c->LoadFromIni(*doc);
    auto* typed = dynamic_cast<T*>(c.get());
    EXPECT_NE(typed, nullptr) << word;
    // The cast pointer and c refer to one object; releasing c hands it over, otherwise it would be
    // deleted twice.
    c.release();
    return std::unique_ptr<T>(typed);
}

// Same steps as Control for the object factory, with [o] as the default section.
template <class T>
std::unique_ptr<T> Object(const std::string& word, const std::string& ini, const std::string& name = "o")
{
    auto o = CreateSkinObject(word, name);
    EXPECT_NE(o, nullptr) << word;
    auto doc = Ini(ini);
    o->LoadFromIni(*doc);
    auto* typed = dynamic_cast<T*>(o.get());
    EXPECT_NE(typed, nullptr) << word;
    o.release();
    return std::unique_ptr<T>(typed);
}

} // namespace

TEST(SkinControlDescriptors, TypeWordsMakeTheirClassesAndNothingElse)
{
    const char* words[] = {"panel", "expanel", "menubutton", "button", "checkradio", "gauge", "splitter",
                           "trackbar", "label", "stdlabel", "updown", "grid", "tab", "mainmenubar",
                           "controlbar", "appmenu", "memo", "edit", "checklistbox", "listbox", "combobox",
                           "scrollbar", "spinedit", "scrollbox", "treeview", "bevel", "slider", "listview",
                           "richedit"};
    for (const char* w : words) {
        auto c = CreateSkinControl(w, "x");
        ASSERT_NE(c, nullptr) << w;
        // The word is asked back from the instance, so a derived class must report its own: a
        // menubutton is also a button control but may not answer "button".
        EXPECT_EQ(SkinControlTypeWord(*c), w);
        EXPECT_EQ(c->SectionName, "x");
    }
    // Matching is exact: a capital, an empty word or a trailing space gives null, and so do
    // stdbutton and userobject, which belong to the object factory.
    for (const char* w : {"Button", "", "button ", "stdbutton", "userobject"})
        EXPECT_EQ(CreateSkinControl(w, "x"), nullptr) << w;
    EXPECT_NE(dynamic_cast<TbsDataSkinButtonControl*>(CreateSkinControl("menubutton", "m").get()), nullptr);
    EXPECT_NE(dynamic_cast<TbsDataSkinEditControl*>(CreateSkinControl("memo", "m").get()), nullptr);
    EXPECT_NE(dynamic_cast<TbsDataSkinListBox*>(CreateSkinControl("checklistbox", "m").get()), nullptr);
    // stdlabel stands outside the common control base, so a cast to TbsDataSkinCustomControl gives
    // null for it.
    EXPECT_EQ(dynamic_cast<TbsDataSkinCustomControl*>(CreateSkinControl("stdlabel", "m").get()), nullptr);
}

TEST(SkinControlDescriptors, DefaultsOfAMissingSection)
{
    auto b = Control<TbsDataSkinButtonControl>("button", "[other]\nx=1\n");
    EXPECT_EQ(b->PictureIndex, -1);
    EXPECT_EQ(b->MaskPictureIndex, -1);
    EXPECT_EQ(b->FontName, "Arial");
    EXPECT_EQ(b->FontHeight, 14);
    EXPECT_EQ(b->AnimateInterval, 25);
    EXPECT_EQ(b->GlowLayerAlphaBlendValue, 255);
    EXPECT_EQ(b->GlowLayerPictureIndex, -1);
    EXPECT_EQ(b->StretchType, stFull);

    auto l = Control<TbsDataSkinStdLabelControl>("stdlabel", "");
    EXPECT_EQ(l->FontColor, 0);
    EXPECT_EQ(l->ActiveFontColor, 16711680);

    auto a = Control<TbsDataSkinAppMenu>("appmenu", "");
    EXPECT_EQ(a->ItemOffset1, 3);
    EXPECT_EQ(a->ItemOffset2, 3);
    EXPECT_EQ(a->PageItemOffset1, 10);
    EXPECT_EQ(a->PageItemOffset2, 10);
    EXPECT_EQ(a->FontPageHeight, 16);

    auto lb = Control<TbsDataSkinListBox>("listbox", "");
    EXPECT_EQ(lb->VScrollBarName, "vscrollbar");
    EXPECT_EQ(lb->HScrollBarName, "hscrollbar");
    EXPECT_EQ(lb->BothScrollBarName, "bothhscrollbar");
    EXPECT_EQ(Control<TbsDataSkinControlBar>("controlbar", "")->ItemOffset1, 3);
    EXPECT_EQ(Control<TbsDataSkinPanelControl>("panel", "")->BGPictureIndex, -1);
}

TEST(SkinControlDescriptors, KeysAreReadInAnyLetterCaseWithTheirOwnSpelling)
{
    // Section [E] and mixed-case keys still match, but spelling counts: bothscrollbarname, without
    // the second h, is ignored, and BothHScrollBarName supplies the value.
    auto lb = Control<TbsDataSkinCheckListBox>("checklistbox",
                                               "[E]\nbothscrollbarname=no\nBothHScrollBarName=both\n"
                                               "PictureIndex=4\nitemrect=1,2,3,4\nitemcheckrect=5,6,7,8\n"
                                               "lefttoppoint=2,3\nstretchtype=stvert\nfontstyle=fsbold\n");
    EXPECT_EQ(lb->BothScrollBarName, "both");
    EXPECT_EQ(lb->PictureIndex, 4);
    EXPECT_EQ(lb->ItemRect, (win::RECT{1, 2, 3, 4}));
    EXPECT_EQ(lb->ItemCheckRect, (win::RECT{5, 6, 7, 8}));
    EXPECT_EQ(lb->LeftTopPoint, (win::POINT{2, 3}));
    EXPECT_EQ(lb->StretchType, stVert);
    EXPECT_TRUE((lb->FontStyle & fsBold) != 0);

    // A top byte of $FF marks a system colour with its index in the low byte, so $FF00000F gives
    // SystemColor(15). Without the $ a value is decimal, and 255 stays 255.
    auto memo = Control<TbsDataSkinMemoControl>("memo", "[e]\nfontheight=11\nbgcolor=$FF00000F\nactivebgcolor=255\n");
    EXPECT_EQ(memo->FontHeight, 11);
    EXPECT_EQ(memo->BGColor, SystemColor(15));
    EXPECT_EQ(memo->ActiveBGColor, 255);

    auto mb = Control<TbsDataSkinMenuButtonControl>("menubutton", "[e]\ntrackbuttonrect=1,1,9,9\nmorphkind=mkpush\n");
    EXPECT_EQ(mb->TrackButtonRect, (win::RECT{1, 1, 9, 9}));
    EXPECT_EQ(mb->MorphKind, mkPush);
}

TEST(SkinControlDescriptors, UpDownHasNoFrame)
{
    // The frame points and client rectangle are present in the ini and still stay zero, because
    // this type does not read them; leftstretch, though it sounds like frame data, is read.
    auto u = Control<TbsDataSkinUpDownControl>("updown", "[e]\nlefttoppoint=3,3\nrightbottompoint=4,4\n"
                                                         "clientrect=1,1,5,5\nupbuttonrect=0,0,8,8\nleftstretch=1\n");
    EXPECT_EQ(u->LeftTopPoint, (win::POINT{0, 0}));
    EXPECT_EQ(u->RightBottomPoint, (win::POINT{0, 0}));
    EXPECT_EQ(u->ClientRect, (win::RECT{}));
    EXPECT_EQ(u->UpButtonRect, (win::RECT{0, 0, 8, 8}));
    EXPECT_TRUE(u->LeftStretch);
}

TEST(SkinControlDescriptors, ABadRectangleStopsAfterTheKeysBeforeIt)
{
    // Made through the factory directly: inside the Control helper the exception would destroy the
    // descriptor, and its half-loaded fields are what the test looks at.
    auto c = CreateSkinControl("button", "b");
    auto doc = Ini("[b]\npictureindex=2\nskinrect=1,2\nfontheight=9\n");
    EXPECT_THROW(c->LoadFromIni(*doc), EConvertError);
    auto* b = dynamic_cast<TbsDataSkinButtonControl*>(c.get());
    // pictureindex is read before skinrect and is kept; fontheight comes after it, so 9 does not
    // arrive and the default 14 stays. Loading does not roll back, so moving a key in the read
    // order changes what survives a bad value.
    EXPECT_EQ(b->PictureIndex, 2);
    EXPECT_EQ(b->FontHeight, 14);
}

TEST(SkinControlDescriptors, SaveToIniWritesWhatLoadReads)
{
    auto t = Control<TbsDataSkinTabControl>("tab", "[e]\ntabrect=1,2,3,4\nupdown=hupdown\nfontstyle=fsitalic\n"
                                                   "stretchtype=sthorz\nshowfocus=1\nfontheight=-12\n");
    TMemIniFile out("");
    // Stands for a key left by an earlier save: SaveToIni must clear the section first, or entries
    // no longer written would stay in it.
    out.WriteString("e", "stale", "1");
    t->SaveToIni(out);
    EXPECT_FALSE(out.ValueExists("e", "stale"));
    EXPECT_EQ(out.ReadString("e", "tabrect", ""), "1,2,3,4");
    auto again = CreateSkinControl("tab", "e");
    again->LoadFromIni(out);
    auto* t2 = dynamic_cast<TbsDataSkinTabControl*>(again.get());
    EXPECT_EQ(t2->TabRect, t->TabRect);
    EXPECT_EQ(t2->UpDown, "hupdown");
    EXPECT_EQ(t2->FontStyle, t->FontStyle);
    EXPECT_EQ(t2->StretchType, stHorz);
    EXPECT_TRUE(t2->ShowFocus);
    EXPECT_EQ(t2->FontHeight, -12);
    EXPECT_EQ(t2->BGPictureIndex, -1);
}

TEST(SkinObjectDescriptors, TypeWords)
{
    for (const char* w : {"menuitem", "mainmenubaritem", "stdbutton", "mainmenubarbutton", "button", "caption",
                          "animate", "userobject"}) {
        auto o = CreateSkinObject(w, "x");
        ASSERT_NE(o, nullptr) << w;
        EXPECT_EQ(SkinObjectTypeWord(*o), w);
    }
    // mainmenuitem resembles a class name but is no type word, and panel belongs to the control
    // factory; button, by contrast, is known to both.
    EXPECT_EQ(CreateSkinObject("mainmenuitem", "x"), nullptr);
    EXPECT_EQ(CreateSkinObject("panel", "x"), nullptr);
    EXPECT_NE(dynamic_cast<TbsDataSkinStdButton*>(CreateSkinObject("mainmenubarbutton", "x").get()), nullptr);
    EXPECT_NE(dynamic_cast<TbsDataSkinMainMenuItem*>(CreateSkinObject("mainmenubaritem", "x").get()), nullptr);
}

TEST(SkinObjectDescriptors, UserObjectReadsOnlyItsRectangle)
{
    // The keys other than skinrect are present but left unread, so the glow value stays 255
    // although the ini says 5.
    auto u = Object<TbsDataUserObject>("userobject", "[o]\nhint=h\nactivepictureindex=3\nskinrect=1,2,3,4\n"
                                                     "glowlayeralphablendvalue=5\n");
    EXPECT_EQ(u->Hint, "");
    EXPECT_EQ(u->ActivePictureIndex, -1);
    EXPECT_EQ(u->SkinRect, (win::RECT{1, 2, 3, 4}));
    EXPECT_EQ(u->GlowLayerAlphaBlendValue, 255);
}

TEST(SkinObjectDescriptors, RestoreHintOfToggleButtons)
{
    struct Case {
        const char* word;
        const char* keys;
        const char* restoreHint;
        TbsStdCommand command;
    };
    // "Restore" is filled in when hint and command fit together and the hint has the exact text:
    // "maximize" in lower case, or "Minimize" with cmclose, gives nothing. For cmrollup, stdbutton
    // is shown with "Roll Up" and animate with "RollUp". An explicit restorehint wins, here
    // "Back". Without a command key the command is cmDefault.
    const Case cases[] = {
        {"stdbutton", "hint=Maximize\ncommand=cmmaximize\n", "Restore", cmMaximize},
        {"stdbutton", "hint=maximize\ncommand=cmmaximize\n", "", cmMaximize},
        {"stdbutton", "hint=Minimize\ncommand=cmminimize\n", "Restore", cmMinimize},
        {"stdbutton", "hint=Minimize\ncommand=cmclose\n", "", cmClose},
        {"stdbutton", "hint=Roll Up\ncommand=cmrollup\n", "Restore", cmRollUp},
        {"animate", "hint=RollUp\ncommand=cmrollup\n", "Restore", cmRollUp},
        {"stdbutton", "hint=Maximize\ncommand=cmmaximize\nrestorehint=Back\n", "Back", cmMaximize},
        {"stdbutton", "hint=x\n", "", cmDefault},
        {"mainmenubarbutton", "command=cmminimizetotray\n", "", cmMinimizeToTray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.keys);
        auto o = CreateSkinObject(c.word, "o");
        auto doc = Ini(std::string("[o]\n") + c.keys);
        o->LoadFromIni(*doc);
        // mainmenubarbutton makes a class derived from the standard button, so it takes this
        // branch too; the animate case needs the other cast.
        if (auto* s = dynamic_cast<TbsDataSkinStdButton*>(o.get())) {
            EXPECT_EQ(s->RestoreHint, c.restoreHint);
            EXPECT_EQ(s->Command, c.command);
        } else {
            auto* a = dynamic_cast<TbsDataSkinAnimate*>(o.get());
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->RestoreHint, c.restoreHint);
            EXPECT_EQ(a->Command, c.command);
        }
    }
}

TEST(SkinObjectDescriptors, MenuItemAnimateCaptionAndMainMenuItem)
{
    // A missing active rectangle falls back to the plain one, 1,1,5,5 for the check image. A given
    // one wins, 3,3,9,9 over 2,2,6,6. With neither present, as for the arrow, it stays empty.
    auto m = Object<TbsDataSkinMenuItem>("menuitem", "[o]\ncheckimagerect=1,1,5,5\nradioimagerect=2,2,6,6\n"
                                                     "activeradioimagerect=3,3,9,9\n");
    EXPECT_EQ(m->ActiveCheckImageRect, (win::RECT{1, 1, 5, 5}));
    EXPECT_EQ(m->ActiveRadioImageRect, (win::RECT{3, 3, 9, 9}));
    EXPECT_EQ(m->ActiveArrowImageRect, (win::RECT{}));

    auto a = Object<TbsDataSkinAnimate>("animate", "[o]\nmorphing=1\n");
    EXPECT_FALSE(a->Morphing);
    EXPECT_EQ(a->CountFrames, 1);
    EXPECT_EQ(a->TimerInterval, 50);

    // The key read is spelled reflactioncolor; the usual spelling beside it is ignored, so 7 wins
    // over 8.
    auto c = Object<TbsDataSkinCaption>("caption", "[o]\nreflactioncolor=7\nreflectioncolor=8\n"
                                                   "disableskinrsect=1,1,1,1\n");
    EXPECT_EQ(c->ReflectionColor, 7);
    EXPECT_EQ(c->GlowSize, 3);

    // Again the odd spelling is the one that counts: 1,2,3,4 is taken and disableskinrect is
    // ignored.
    auto b = Object<TbsDataSkinButton>("button", "[o]\ndisableskinrsect=1,2,3,4\ndisableskinrect=9,9,9,9\n");
    EXPECT_EQ(b->DisableSkinRect, (win::RECT{1, 2, 3, 4}));

    auto mi = Object<TbsDataSkinMainMenuBarItem>("mainmenubaritem", "[o]\nUNENABLEDFONTCOLOR=12\n");
    EXPECT_EQ(mi->UnEnabledFontColor, 12);
}

TEST(SkinFixedDescriptors, ColoursAndWindowDefaults)
{
    // CBtnFace is 0 until the first load. The system colours come from LoadFromIni, which supplies
    // them even when [skincolors] is absent, so loading may not be skipped for a skin without that
    // section.
    TbsSkinColors colors;
    EXPECT_EQ(colors.CBtnFace, 0);
    auto none = Ini("[other]\nx=1\n");
    colors.LoadFromIni(*none);
    EXPECT_EQ(colors.CBtnFace, SystemColor(15));
    EXPECT_EQ(colors.CBtnShadow, SystemColor(16));
    EXPECT_EQ(colors.CHighlightText, SystemColor(14));
    auto some = Ini("[skincolors]\ncbtnface=$00C0C0C0\n");
    // A second load sets absent keys to their defaults again. cbtnface takes $00C0C0C0, a plain
    // colour because its top byte is 0, while CWindow is SystemColor(5).
    colors.LoadFromIni(*some);
    EXPECT_EQ(colors.CBtnFace, 0xC0C0C0);
    EXPECT_EQ(colors.CWindow, SystemColor(5));

    TbsDataSkinLayerFrame frame;
    frame.LoadFromIni(*none);
    EXPECT_EQ(frame.PictureIndex, -1);
    EXPECT_EQ(frame.AlphaBlendValue, 255);
    EXPECT_EQ(frame.InActiveAlphaBlendValue, 255);
    EXPECT_EQ(frame.BlurMaskPictureIndex, -1);
    TbsDataSkinHintWindow hint;
    // Given and absent keys mix within one section: FontHeight falls back to 14 beside the font
    // name that was read.
    auto h = Ini("[HintWindow]\nwindowpictureindex=3\nfontname=Tahoma\n");
    hint.LoadFromIni(*h);
    EXPECT_EQ(hint.WindowPictureIndex, 3);
    EXPECT_EQ(hint.FontName, "Tahoma");
    EXPECT_EQ(hint.FontHeight, 14);
}
