// The gallery's menus page: a skinned form for each default skin with its
// popup menu open and a submenu shown, so both looks can be judged side by
// side (and a third form without a skin for the default look).

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/win/Driver.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "tools/skingallery_pages.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Loads two skins, builds three forms with the same popup menu, then opens each menu and drives it
// by key presses until its submenu shows. Each form has its own TbsSkinForm, whose menu engine
// gives access to the open popup levels. All forms are shown and their messages processed before
// the first menu opens. The skins live in RunMenusPage's local array, which has to last while the
// forms use them.
TMenuItem* Add(TComponent* owner, TMenuItem* parent, const char* caption, TShortCut shortCut = 0)
{
    auto* item = new TMenuItem(owner);
    item->Caption = caption;
    item->ShortCut = shortCut;
    parent->Add(item);
    return item;
}

// The order matters: RunMenusPage reaches "More" with a fixed number of Down presses, so entries
// added or removed above it change where those presses end.
void FillMenu(TComponent* owner, TMenuItem* root)
{
    Add(owner, root, "&Open", ShortCut('O', ssCtrl));
    Add(owner, root, "&Save", ShortCut('S', ssCtrl));
    Add(owner, root, "-");
    TMenuItem* more = Add(owner, root, "&More");
    Add(owner, more, "First entry");
    Add(owner, more, "Second entry")->SetChecked(true);
    auto* radio = Add(owner, more, "Radio entry");
    radio->RadioItem = true;
    radio->SetChecked(true);
    Add(owner, root, "Checked")->SetChecked(true);
    Add(owner, root, "Disabled")->Enabled = false;
    Add(owner, root, "-");
    Add(owner, root, "E&xit", ShortCut(win::VK_F4, ssAlt));
}

// Members are destroyed in reverse order, so data goes before the stored skin it was loaded from.
struct Page {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
};

} // namespace

namespace {

// Menus are popups of their own: the page runs under X only and writes no PNG.
int RunMenusPage(const std::string& skins, const std::string& png, int exitAfter)
{
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    Page pages[2];
    const char* files[2] = {"/skin1.skn", "/skin2.skn"};
    for (int i = 0; i < 2; ++i) {
        pages[i].stored.LoadFromCompressedFile(skins + files[i]);
        if (!pages[i].data.LoadStoredSkin(pages[i].stored)) {
            std::fprintf(stderr, "skingallery: %s\n", pages[i].data.LastError.c_str());
            return 1;
        }
        // A negative index is not an error: the page notes it and carries on.
        if (pages[i].data.PopupWindow.WindowPictureIndex < 0)
            std::printf("skin %d has no popup window picture: its menus take the default look\n", i + 1);
    }
    TbsSkinPopupMenu* menus[3] = {};
    TForm* forms[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* form = new TForm(Application);
        // These forms are made with new, so the first becomes the main form here unless one is
        // already set.
        if (!Application->MainForm) Application->MainForm = form;
        form->SetCaption(i < 2 ? (i == 0 ? "Skin 1" : "Skin 2") : "Default look");
        form->SetBounds(10 + i * 420, 10, 400, 420);
        auto* skf = new TbsSkinForm(form);
        // The third form gets no skin; the test also keeps the index inside the two-element pages
        // array.
        if (i < 2) skf->SetSkinData(&pages[i].data);
        menus[i] = new TbsSkinPopupMenu(form);
        FillMenu(form, menus[i]->Items());
        form->Show();
        forms[i] = form;
    }
    Application->ProcessMessages();
    for (int i = 0; i < 3; ++i) {
        // With the forms at lefts 10, 430 and 850 and top 10, the menus open at x 40, 460 and 880,
        // y 70.
        menus[i]->Popup(forms[i]->GetLeft() + 30, forms[i]->GetTop() + 60);
        TbsSkinMenu* engine = FindSkinForm(forms[i])->GetSkinMenu();
        TbsSkinPopupWindow* level = engine->LastLevel();
        // Null means no popup level is open, so this form is left without a submenu.
        if (!level) continue;
        // Down to "More" and open it.
        for (int k = 0; k < 2; ++k) level->KeyDown(win::VK_DOWN);
        level->KeyDown(win::VK_RIGHT);
    }
    return skingallery::ShowDesktopPage(png, exitAfter);
}

const bool registered = skingallery::RegisterPage("menus", RunMenusPage);

} // namespace
