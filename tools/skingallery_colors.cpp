// skingallery --page colors: the font and colour combo boxes and the colour
// grids in both default skins (skin 1 on the left, skin 2, which has no
// control elements, on the right). With SKINGALLERY_DROP set the left font
// box opens its list.

#include "tools/skingallery_pages.h"

#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "skin/boxes/bsSkinColorComboBox.h"
#include "skin/boxes/bsSkinColorGrid.h"
#include "skin/boxes/bsSkinFontComboBox.h"

#include <cstdlib>

namespace {

// Fills one form with two columns of font and colour controls, one per skin, through the same
// Column function. Place does the common set-up of the skinned controls, and Column returns its
// font box so that the page can open that list. Both skins are loaded before the form is made, and
// a failure ends the page with 1.
void Title(TForm* f, int x, int y, const char* text)
{
    auto* l = new TLabel(f);
    l->SetParent(f);
    l->SetBounds(x, y, 380, 16);
    l->SetCaption(text);
}

// T needs a constructor that takes the owner, and SetSkinData; TbsColorViewer is therefore set up
// by hand in Column.
template <class T>
T* Place(TForm* f, TbsSkinData* skin, int x, int y, int w, int h)
{
    auto* c = new T(f);
    c->SetParent(f);
    c->SetBounds(x, y, w, h);
    c->SetSkinData(skin);
    return c;
}

TbsSkinFontComboBox* Column(TForm* f, TbsSkinData* skin, int x, const char* name)
{
    Title(f, x, 8, name);
    auto* font = Place<TbsSkinFontComboBox>(f, skin, x, 28, 200, 22);
    font->SetSkinDataName("combobox");
    font->SetDropDownCount(12);
    font->SetFontName("宋体");
    auto* color = Place<TbsSkinColorComboBox>(f, skin, x, 60, 200, 22);
    color->SetSkinDataName("combobox");
    color->SetExStyle(bscbStandardColors | bscbExtendedColors | bscbPrettyNames);
    // TColor keeps red in the low byte, so this is pure blue, and 0x0000FF below is pure red.
    color->SetSelected(0xFF0000);
    auto* basic = Place<TbsSkinColorGrid>(f, skin, x, 100, 280, 115);
    basic->SetColorValue(0x0000FF);
    auto* custom = Place<TbsSkinCustomColorGrid>(f, skin, x, 225, 167, 68);
    for (TColor c : {0x3366CC, 0x33AA55, 0xCC8833}) custom->AddColor(c);
    auto* view = new TbsColorViewer(f);
    view->SetParent(f);
    view->SetBounds(x + 180, 230, 60, 60);
    // The same value as the first custom colour added above.
    view->SetColorValue(0x3366CC);
    return font;
}

int RunColorsPage(const std::string& skins, const std::string& png, int exitAfter)
{
    auto skin1 = skingallery::LoadSkin(skins + "/skin1.skn");
    auto skin2 = skingallery::LoadSkin(skins + "/skin2.skn");
    if (!skin1 || !skin2) return 1;
    TForm* f = skingallery::NewPageForm(png);
    // Titles are 380 wide, so this column ends at 396, before the next starts at 412; that one
    // ends at 792 of 800.
    TbsSkinFontComboBox* font = Column(f, &skin1->data, 16, "skin1: font and colour boxes, colour grids");
    Column(f, &skin2->data, 412, "skin2: the plain look");
    // The form has to be on screen before the list can drop from it, so it is shown here ahead of
    // ShowPageForm.
    if (std::getenv("SKINGALLERY_DROP")) {
        f->Show();
        font->DropDown();
    }
    return skingallery::ShowPageForm(f, png, exitAfter);
}

const bool registered = skingallery::RegisterPage("colors", RunColorsPage);

} // namespace
