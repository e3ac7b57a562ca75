// The font and colour combo boxes: the font list from a fixed catalogue
// filtered by options, choosing a family by name, the installed families as
// a Chinese desktop names them, and the colour list by style with its
// custom entry and selection by value.

#include "skin/boxes/bsSkinColorComboBox.h"
#include "skin/boxes/bsSkinFontComboBox.h"

#include "support/BoxesKit.h"
#include "platform/components/Form.h"
#include "skin/boxes/bsSkinColorGrid.h"
#include "platform/win/Encoding.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace boxes;
using namespace win;

namespace {

// The pitch defaults to VARIABLE_PITCH, so an entry counts as fixed only where the catalogue says
// so; Courier New and Terminal do.
FontFamilyEntry Family(const char* name, DWORD type, BYTE charset, BYTE pitch = VARIABLE_PITCH)
{
    FontFamilyEntry e;
    SetLogFontFace(&e.lf, name);
    e.type = type;
    e.lf.lfCharSet = charset;
    e.lf.lfPitchAndFamily = pitch;
    return e;
}

std::vector<std::string> ItemsOf(TbsSkinCustomComboBox* c)
{
    std::vector<std::string> v;
    for (int i = 0; i < c->Items()->Count(); ++i) v.push_back(c->Items()->Strings(i));
    return v;
}

class FontComboTest : public BoxesTest {
protected:
    void SetUp() override
    {
        BoxesTest::SetUp();
        // The entries are out of order and Tahoma occurs twice, so the expected lists below also
        // show that the combo box sorts the families and merges equal names. Each filter has at
        // least one entry to drop and one to keep.
        catalogue = {
            Family("Tahoma", TRUETYPE_FONTTYPE, ANSI_CHARSET),
            Family("宋体", TRUETYPE_FONTTYPE, GB2312_CHARSET),
            Family("Courier New", TRUETYPE_FONTTYPE, ANSI_CHARSET, FIXED_PITCH),
            Family("Symbol", TRUETYPE_FONTTYPE, SYMBOL_CHARSET),
            Family("Terminal", RASTER_FONTTYPE, OEM_CHARSET, FIXED_PITCH),
            Family("Tahoma", TRUETYPE_FONTTYPE, ANSI_CHARSET), // screen and printer both report it
        };
        // The address of a fixture member is handed over, so TearDown has to put null in its place
        // before the fixture and its vector are destroyed.
        SetFontFamiliesForTests(&catalogue);
    }
    void TearDown() override
    {
        SetFontFamiliesForTests(nullptr);
        BoxesTest::TearDown();
    }
    std::vector<FontFamilyEntry> catalogue;
};

TEST_F(FontComboTest, OptionsFilterTheFamilies)
{
    auto* c = Add<TbsSkinFontComboBox>(10, 10, 160, 20);
    Show();
    struct Row {
        TbsFontListOptions options;
        std::vector<std::string> names;
    };
    // Options combine by narrowing: with foAnsiOnly | foFixedPitchOnly, Tahoma falls out for its
    // variable pitch and Terminal for its OEM charset, which leaves Courier New.
    const std::vector<Row> rows = {
        {0, {"Courier New", "Symbol", "Tahoma", "Terminal", "宋体"}},
        {foAnsiOnly, {"Courier New", "Tahoma"}},
        {foTrueTypeOnly, {"Courier New", "Symbol", "Tahoma", "宋体"}},
        {foFixedPitchOnly, {"Courier New", "Terminal"}},
        {foOEMFontsOnly, {"Terminal"}},
        {foNoOEMFonts, {"Courier New", "Symbol", "Tahoma", "宋体"}},
        {foScalableOnly, {"Courier New", "Symbol", "Tahoma", "宋体"}},
        {foNoSymbolFonts, {"Courier New", "Tahoma", "Terminal", "宋体"}},
        {foAnsiOnly | foFixedPitchOnly, {"Courier New"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.options);
        c->SetOptions(r.options);
        EXPECT_EQ(ItemsOf(c), r.names);
    }
    c->SetOptions(0);
    c->SetTrueTypeOnly(true);
    EXPECT_EQ(c->GetOptions(), unsigned(foTrueTypeOnly));
    const int symbol = c->Items()->IndexOf("Symbol");
    const int song = c->Items()->IndexOf("宋体");
    // The object slot of an item carries a number, not a pointer, hence the cast back to an
    // integer. Symbol holds the bare TRUETYPE_FONTTYPE, which is 4; 宋体 holds the same 4 with 0x100
    // added.
    EXPECT_EQ(reinterpret_cast<intptr_t>(c->Items()->Objects(symbol)), 4) << "a symbol font has no 0x100";
    EXPECT_EQ(reinterpret_cast<intptr_t>(c->Items()->Objects(song)), 0x104);
}

TEST_F(FontComboTest, FontNameChoosesAFamilyByName)
{
    auto* c = Add<TbsSkinFontComboBox>(10, 10, 160, 20);
    int changes = 0;
    c->OnChange = [&](TObject*) { ++changes; };
    c->SetFontName("Tahoma");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c->GetFontName(), "Tahoma");
    Show();
    EXPECT_EQ(c->GetItemIndex(), c->Items()->IndexOf("Tahoma")) << "kept through the window's making";
    c->SetFontName("courier new");
    EXPECT_EQ(c->GetFontName(), "Courier New") << "the list's spelling";
    EXPECT_EQ(changes, 2);
    c->SetFontName("Courier New");
    EXPECT_EQ(changes, 2) << "the same name: nothing";
    c->SetFontName("宋体");
    EXPECT_EQ(c->GetItemIndex(), c->Items()->IndexOf("宋体"));
    c->SetFontName("No Such Face");
    EXPECT_EQ(c->GetItemIndex(), -1);
    EXPECT_EQ(changes, 4);
    // A rebuild keeps the family by name and tells nobody.
    c->SetFontName("Tahoma");
    changes = 0;
    // Tahoma is an ANSI family and survives this filter, so although the items are rebuilt the
    // handler must stay silent. The next filter removes it, and losing the selection is reported
    // once.
    c->SetOptions(foAnsiOnly);
    EXPECT_EQ(c->GetFontName(), "Tahoma");
    EXPECT_EQ(changes, 0);
    c->SetOptions(foFixedPitchOnly); // Tahoma is gone
    EXPECT_EQ(changes, 1);

    auto* e = Add<TbsSkinFontComboBox>(10, 40, 160, 20);
    e->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    e->SetFontName("No Such Face");
    EXPECT_EQ(e->GetFontName(), "No Such Face") << "an edit box keeps the typed name";
}

TEST(FontFamilies, InstalledFamiliesOnceWithTheirChineseNames)
{
    std::vector<std::string> names;
    // With no family name given, the enumeration calls back for each family. The lambda captures
    // nothing, since it has to convert to a plain callback pointer, so the vector travels through
    // the LPARAM; returning 1 keeps the enumeration going.
    EnumFontFamilies(
        0, nullptr,
        [](const LOGFONTA* lf, const void*, DWORD, LPARAM p) {
            reinterpret_cast<std::vector<std::string>*>(p)->push_back(lf->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&names));
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each family once";
    EXPECT_NE(std::find(names.begin(), names.end(), "宋体"), names.end()) << "the platform's face names";
    EXPECT_NE(std::find(names.begin(), names.end(), "Arial"), names.end());
    // A font with a Chinese name is listed by it (the CJK fonts the build installs have one).
    const bool chinese = std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return n != "宋体" && n.size() > 1 && IsDBCSLeadByte(static_cast<unsigned char>(n[0]));
    });
    EXPECT_TRUE(chinese);
}

class ColorComboTest : public BoxesTest {};

TEST_F(ColorComboTest, StylesChooseTheListedColours)
{
    auto* c = Add<TbsSkinColorComboBox>(10, 10, 160, 20);
    Show();
    struct Row {
        TbsColorBoxStyle style;
        int count;
        const char* first;
        const char* last;
    };
    // The counts add up by group: 16 standard, 4 extended and 30 system colours make 50 when
    // combined. None and Default bring the system list to 32 without becoming its first or last
    // item. bscbIncludeNone without a colour group lists nothing, and the box is then disabled.
    const Row rows[] = {
        {bscbStandardColors, 16, "clBlack", "clWhite"},
        {bscbExtendedColors, 4, "clMoneyGreen", "clMedGray"},
        {bscbSystemColors, 30, "clActiveBorder", "clWindowText"},
        {bscbSystemColors | bscbIncludeNone | bscbIncludeDefault, 32, "clActiveBorder", "clWindowText"},
        {bscbStandardColors | bscbExtendedColors | bscbSystemColors, 50, "clBlack", "clWindowText"},
        {bscbCustomColor, 1, "Custom...", "Custom..."},
        {bscbExtendedColors | bscbPrettyNames, 4, "Money Green", "Med Gray"},
        {bscbIncludeNone, 0, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        c->SetExStyle(r.style);
        ASSERT_EQ(c->Items()->Count(), r.count);
        EXPECT_EQ(c->GetEnabled(), r.count > 0);
        if (!r.count) continue;
        EXPECT_EQ(c->Items()->Strings(0), r.first);
        EXPECT_EQ(c->Items()->Strings(r.count - 1), r.last);
        EXPECT_EQ(c->GetItemIndex(), 0);
    }
    c->SetExStyle(bscbSystemColors | bscbPrettyNames);
    // Pretty names drop the cl prefix and put a space before each capital after the first
    // character, so cl3DDkShadow reads 3 D Dk Shadow.
    EXPECT_NE(c->Items()->IndexOf("3 D Dk Shadow"), -1);
    EXPECT_EQ(c->Items()->IndexOfObject(reinterpret_cast<void*>(intptr_t(uint32_t(clNone)))), -1);
}

TEST_F(ColorComboTest, SelectedByValueAndTheCustomEntry)
{
    auto* c = Add<TbsSkinColorComboBox>(10, 10, 160, 20);
    c->SetSelected(clRed);
    EXPECT_EQ(c->GetSelected(), clRed) << "kept until the window exists";
    Show();
    EXPECT_EQ(c->Items()->Strings(c->GetItemIndex()), "clRed");
    c->SetSelected(0x123456);
    EXPECT_EQ(c->GetItemIndex(), -1);
    EXPECT_EQ(uint32_t(c->GetSelected()), 0xFF000000u) << "nothing selected";
    c->SetExStyle(bscbStandardColors | bscbCustomColor);
    c->SetSelected(0x123456);
    EXPECT_EQ(c->GetItemIndex(), 0);
    EXPECT_EQ(c->GetSelected(), 0x123456);
    c->SetSelected(clScrollBar);
    EXPECT_EQ(c->GetItemIndex(), -1) << "clScrollBar never lands in the custom entry";
    EXPECT_EQ(c->GetColor(0), 0x123456);
    // A rebuild keeps the custom colour and the selection.
    c->SetSelected(clNavy);
    c->SetExStyle(bscbStandardColors | bscbExtendedColors | bscbCustomColor);
    EXPECT_EQ(c->GetColor(0), 0x123456);
    EXPECT_EQ(c->GetSelected(), clNavy);
    // The swatch and the name are drawn in the box.
    const Image shot = Shot(form);
    // Screenshot pixels are 0xRRGGBB while a TColor has blue in the high byte, so navy, 0x800000
    // as a TColor, is expected as 0x000080. The point lies 6 pixels in and halfway down the
    // 20-pixel box.
    EXPECT_EQ(Px(shot, c->GetLeft() + 6, c->GetTop() + 10), 0x000080u) << "navy swatch";
}

TEST_F(ColorComboTest, TheCustomEntryOpensTheColourDialog)
{
    auto* c = Add<TbsSkinColorComboBox>(10, 10, 160, 20);
    c->SetExStyle(bscbStandardColors | bscbCustomColor);
    Show();
    c->SetSelected(0x123456);
    Record(c);
    // Makes a script step that ends the dialog. It looks up the active window when it runs, not
    // when it is built, because the dialog does not exist until the key is pressed; the result r
    // is copied into the step.
    auto answer = [](TModalResult r) {
        return [r] {
            if (auto* f = dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow()))) f->ModalResult = r;
        };
    };
    c->SetFocus();
    // The steps are queued before the key is sent, since the key opens a modal dialog and control
    // comes back only once it is closed.
    Script({answer(mrCancel)});
    Key(VK_RETURN);
    EXPECT_EQ(c->GetColor(0), 0x123456) << "cancelled: nothing changes";
    EXPECT_TRUE(log.empty());
    // The first step picks green in the dialog's colour grid and the second accepts. ASSERT_NE
    // leaves only this lambda when it fails, not the test.
    Script({[&] {
                auto* f = dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow()));
                ASSERT_NE(f, nullptr);
                for (int i = 0; i < f->ControlCount(); ++i)
                    if (auto* g = dynamic_cast<TbsSkinColorGrid*>(f->Controls(i))) g->SetColorValue(0x00FF00);
            },
            answer(mrOk)});
    Key(VK_RETURN);
    EXPECT_EQ(c->GetColor(0), 0x00FF00);
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change Custom..."}));
}

} // namespace
