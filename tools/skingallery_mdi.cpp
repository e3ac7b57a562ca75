// The gallery's MDI pages: a skinned MDI parent with a main menu bar and
// a tabs bar over three skinned children. "mdi" shows the children side
// by side; "mdimax" shows the last one maximised, its buttons in the menu
// bar, with the File menu open. With a PNG path the headless desktop is
// written.

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/MainMenu.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinMDITabsBar.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Builds an MDI parent with a main menu, a menu bar and a tabs bar, then adds three child forms
// drawn with the same skin. Both registered pages run through RunMDI and differ only in the
// maximised flag. The driver is chosen and the skin loaded before any form is made, and the parent
// is shown before its first child is created. Menu entries are owned by the parent form, and
// ShowDesktopPage supplies the result.
TMenuItem* AddItem(TMenuItem* parent, TComponent* owner, const char* caption, const char* name = "")
{
    auto* item = new TMenuItem(owner);
    item->Caption = caption;
    item->SetName(name);
    parent->Add(item);
    return item;
}

int RunMDI(const std::string& skins, const std::string& png, int exitAfter, bool maximised)
{
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    // Static, because the forms and bars are given the address of its data and may outlive this
    // call. It is loaded on the first call only, so a later call with another folder would still
    // get this skin.
    static std::unique_ptr<skingallery::Skin> skin = skingallery::LoadSkin(skins + "/skin1.skn");
    if (!skin) return 1;
    auto* main = Application->CreateForm<TForm>();
    main->SetName("Main");
    main->SetCaption("Rooms");
    main->SetFormStyle(TFormStyle::fsMDIForm);
    main->SetBorderStyle(TFormBorderStyle::bsSizeable);
    main->SetBounds(40, 30, 760, 540);
    auto* skf = new TbsSkinForm(main);
    skf->SetSkinData(&skin->data);

    auto* menu = new TMainMenu(main);
    TMenuItem* file = AddItem(menu->Items(), main, "&File", "mnuFile");
    for (const char* c : {"&New room", "&Open...", "&Save", "-", "E&xit"}) AddItem(file, main, c);
    TMenuItem* edit = AddItem(menu->Items(), main, "&Edit", "mnuEdit");
    for (const char* c : {"Cu&t", "&Copy", "&Paste"}) AddItem(edit, main, c);
    TMenuItem* view = AddItem(menu->Items(), main, "&View", "mnuView");
    for (const char* c : {"&User list", "&Gifts"}) AddItem(view, main, c);
    TMenuItem* window = AddItem(menu->Items(), main, "&Window", "mnuWindow");
    main->SetWindowMenu(window);
    TMenuItem* help = AddItem(menu->Items(), main, "&Help", "mnuHelp");
    AddItem(help, main, "&About");

    // The link runs both ways: the bar is given the skin form, and the skin form the bar. The tabs
    // bar below is joined in the same way.
    auto* bar = new TbsSkinMainMenuBar(main);
    bar->SetParent(main);
    bar->SetSkinForm(skf);
    bar->SetMainMenu(menu);
    bar->SetSkinData(&skin->data);
    skf->SetMainMenuBar(bar);
    auto* tabs = new TbsSkinMDITabsBar(main);
    tabs->SetAlign(TAlign::alTop);
    // Set to the menu bar's height before the parent is assigned, so that the top-aligned tabs
    // start below the bar.
    tabs->SetTop(bar->GetHeight());
    tabs->SetParent(main);
    tabs->SetSkinForm(skf);
    tabs->ShowCloseButtons = true;
    tabs->SetSkinData(&skin->data);
    skf->SetMDITabsBar(tabs);
    main->Show();
    Application->ProcessMessages();

    const char* names[] = {"Lobby", "Music", "Chat"};
    TForm* last = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* child = new TForm(Application);
        child->SetName(std::string("Child") + names[i]);
        child->SetCaption(std::string("Room: ") + names[i]);
        child->SetFormStyle(TFormStyle::fsMDIChild);
        child->SetBorderStyle(TFormBorderStyle::bsSizeable);
        // The lefts are 20, 170 and 320 and the tops 20, 80 and 140; at 320 x 220 each child
        // overlaps the one before.
        child->SetBounds(20 + i * 150, 20 + i * 60, 320, 220);
        auto* cs = new TbsSkinForm(child);
        cs->SetSkinData(&skin->data);
        auto* label = new TLabel(child);
        label->SetParent(child);
        label->SetBounds(16, 16, 260, 20);
        label->SetCaption(std::string("Members of ") + names[i]);
        child->Show();
        Application->ProcessMessages();
        last = child;
    }
    // The last child, Chat, is maximised and painted before F, the accelerator in "&File", opens
    // the menu.
    if (maximised) {
        GetSkinForm(last)->SetWindowState(TWindowState::wsMaximized);
        Application->ProcessMessages();
        win::PaintAllNow();
        bar->HandleAccel('F');
    }
    return skingallery::ShowDesktopPage(png, exitAfter);
}

int RunMDIPage(const std::string& skins, const std::string& png, int exitAfter)
{
    return RunMDI(skins, png, exitAfter, false);
}

int RunMDIMaxPage(const std::string& skins, const std::string& png, int exitAfter)
{
    return RunMDI(skins, png, exitAfter, true);
}

// The && stops at a failure: "mdimax" is registered only if "mdi" was.
const bool registered = skingallery::RegisterPage("mdi", RunMDIPage) && skingallery::RegisterPage("mdimax", RunMDIMaxPage);

} // namespace
