// The gallery's basic-controls page: for each default skin (and the default
// look) a skinned form with speed buttons (plain, flat, a down radio group),
// a menu speed button, a menu button with its track strip, expandable
// panels (open and rolled up) and a list view with its header, a selected
// row and its skinned bar, and sliders.

#include "tools/skingallery_pages.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/MenuItem.h"
#include "platform/components/Timer.h"
#include "platform/win/Driver.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/controls/bsSkinExPanel.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinMenuButton.h"
#include "skin/controls/bsSkinMenuSpeedButton.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/controls/bsSkinSlider.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include "tools/skingallery_pages.h"

#include <cstdio>
#include <string>

namespace {

// Registers a page named "basic" that loads two skins, builds three forms with the same filler and
// leaves painting, saving or running them to ShowDesktopPage. A skin is a pair: the compressed
// file is read into stored, then data is loaded from stored. FillPage gets a pointer to data, or
// null for the third form, and hands it on to the controls it makes. The pairs live on the stack
// of RunBasicPage, which returns only after the page has been shown.
struct Skin {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
};

// Lays everything out at fixed positions for a 500 x 390 form. Each object is created with the
// form as its owner, so no pointer is kept or deleted here.
void FillPage(TForm* form, TbsSkinData* skin)
{
    auto* menu = new TbsSkinPopupMenu(form);
    for (const char* c : {"First", "Second", "Third"}) {
        auto* item = new TMenuItem(form);
        item->Caption = c;
        menu->Items()->Add(item);
    }
    const char* captions[] = {"Plain", "Flat", "Left", "Mid", "Right"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new TbsSkinSpeedButton(form);
        b->SetParent(form);
        // A step of 62 and a width of 58 leave 4 pixels between buttons: they start at 10, 72,
        // 134, 196 and 258, and the last ends at 316.
        b->SetBounds(10 + i * 62, 10, 58, 25);
        b->SetCaption(captions[i]);
        b->SkinDataName = "resizetoolbutton";
        if (i == 1) b->SetFlat(true);
        if (i >= 2) b->SetGroupIndex(1);
        b->SetSkinData(skin);
        // Comes after the group index, so Mid already belongs to group 1 with Left and Right when
        // it goes down.
        if (i == 3) b->SetDown(true);
    }
    auto* msb = new TbsSkinMenuSpeedButton(form);
    msb->SetParent(form);
    msb->SetBounds(10, 42, 90, 25);
    msb->SetCaption("Menu");
    msb->SkinDataName = "resizetoolbutton";
    msb->TrackButtonMode = true;
    // The same menu object also serves the menu button below.
    msb->SetSkinPopupMenu(menu);
    msb->SetSkinData(skin);
    auto* mb = new TbsSkinMenuButton(form);
    mb->SetParent(form);
    mb->SetBounds(110, 42, 110, 25);
    mb->SetCaption("Button");
    mb->SetTrackButtonMode(true);
    mb->SetSkinPopupMenu(menu);
    mb->SetSkinData(skin);

    auto* open = new TbsSkinExPanel(form);
    open->SetParent(form);
    open->SetBounds(10, 76, 150, 90);
    open->SetCaption("Expanded");
    open->SetSkinData(skin);
    auto* rolled = new TbsSkinExPanel(form);
    rolled->SetParent(form);
    rolled->SetBounds(170, 76, 150, 90);
    rolled->SetCaption("Rolled up");
    rolled->SetSkinData(skin);
    rolled->SetRollState(true);
    auto* side = new TbsSkinExPanel(form);
    side->SetParent(form);
    side->SetBounds(330, 10, 150, 156);
    side->SetCaption("Sideways");
    // Set before the roll state, so the panel already folds horizontally when it is rolled up.
    side->SetRollKind(rkRollHorizontal);
    side->SetSkinData(skin);
    side->SetRollState(true);

    auto* lv = new TbsSkinListView(form);
    lv->SetParent(form);
    lv->SetBounds(10, 176, 330, 170);
    lv->SetRowSelect(true);
    lv->SetDrawSkin(true);
    lv->SetCheckboxes(true);
    const char* heads[] = {"Name", "Id", "Level"};
    // Together 310 of the list's 330 pixels.
    const int widths[] = {140, 90, 80};
    for (int c = 0; c < 3; ++c) {
        TListColumn* col = lv->AddColumn();
        col->SetCaption(heads[c]);
        col->SetWidth(widths[c]);
    }
    for (int i = 0; i < 40; ++i) {
        TListItem* it = lv->AddItem();
        it->SetCaption("user " + std::to_string(i + 1));
        it->SubItems()->Add(std::to_string(10000 + i));
        // A remainder of 0 gives "member", so rows 0, 3, 6 and so on are members. Row 0 is "user
        // 1", 10000, member, checked; row 1 is "user 2", 10001, guest, unchecked.
        it->SubItems()->Add(i % 3 ? "guest" : "member");
        it->SetChecked(i % 4 == 0);
    }
    auto* bar = new TbsSkinScrollBar(form);
    bar->SetParent(form);
    bar->SetKind(TScrollBarKind::sbVertical);
    bar->SetSkinDataName("vscrollbar");
    // The list ends at 10 + 330 = 340, so the bar touches its right edge and shares its top and
    // height.
    bar->SetBounds(340, 176, 19, 170);
    bar->SetSkinData(skin);
    lv->SetSkinData(skin);
    lv->SetVScrollBar(bar);
    lv->Item(2)->SetSelected(true);

    auto* h = new TbsSkinSlider(form);
    h->SetParent(form);
    h->SetBounds(370, 180, 120, 40);
    h->SetSkinData(skin);
    h->SetValue(40);
    auto* v = new TbsSkinSlider(form);
    v->SetParent(form);
    v->SetOrientation(soVertical);
    v->SetBounds(400, 226, 40, 120);
    v->SetSkinData(skin);
    v->SetValue(70);
}

} // namespace

namespace {

int RunBasicPage(const std::string& skins, const std::string& png, int exitAfter)
{
    // The headless driver is picked before Initialize, so the application starts on it when a
    // picture is wanted.
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    Skin pages[2];
    const char* files[2] = {"/skin1.skn", "/skin2.skn"};
    for (int i = 0; i < 2; ++i) {
        pages[i].stored.LoadFromCompressedFile(skins + files[i]);
        if (!pages[i].data.LoadStoredSkin(pages[i].stored)) {
            std::fprintf(stderr, "skingallery: %s\n", pages[i].data.LastError.c_str());
            return 1;
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto* form = new TForm(Application);
        if (!Application->MainForm) Application->MainForm = form;
        form->SetCaption(i < 2 ? (i == 0 ? "Skin 1" : "Skin 2") : "Default look");
        // Forms 0 and 1 land at x 10 and 520 in the top row; form 2 gets 2 % 2 = 0 and 2 / 2 = 1,
        // so it sits at 10, 410. The gaps are 10 pixels.
        form->SetBounds(10 + (i % 2) * 510, 10 + (i / 2) * 400, 500, 390);
        auto* skf = new TbsSkinForm(form);
        TbsSkinData* skin = i < 2 ? &pages[i].data : nullptr;
        if (skin) skf->SetSkinData(skin);
        FillPage(form, skin);
        form->Show();
    }
    return skingallery::ShowDesktopPage(png, exitAfter);
}

const bool registered = skingallery::RegisterPage("basic", RunBasicPage);

} // namespace
