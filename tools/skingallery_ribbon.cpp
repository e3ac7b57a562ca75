// skingallery --page ribbon: skinned forms carrying a ribbon, in skin 1 (the
// program's skin) on the left and the default look (no skin) on the right.
// The top row shows the ribbon with its first page (more buttons than fit,
// so the page's scroll buttons show), caption buttons and the third tab under the mouse; the
// bottom row shows the same ribbon with its application menu open on a page
// entry. With a PNG path the whole headless desktop is saved. The page
// "ribbonmdi" shows a ribbon on an MDI parent whose child is maximised.

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsUtils.h"
#include "skin/ribbon/bsRibbon.h"
#include "skin/windows/bsSkinForm.h"

#include <cstdio>

namespace {

// Coloured 16 x 16 squares with a light centre: images for the buttons.
class SquareImages : public IbsImageList {
public:
    int GetWidth() const override { return 16; }
    int GetHeight() const override { return 16; }
    int GetCount() const override { return 4; }
    void Draw(win::HDC dc, int x, int y, int index, bool enabled) const override
    {
        static const win::COLORREF colours[] = {0x3050D0, 0x30A040, 0xC07020, 0x9030A0};
        const win::COLORREF c = enabled ? colours[index & 3] : 0x909090;
        win::HBRUSH b = win::CreateSolidBrush(c);
        win::RECT r{x + 1, y + 1, x + 15, y + 15};
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
        win::HBRUSH w = win::CreateSolidBrush(0xF0F0F0);
        r = win::RECT{x + 5, y + 5, x + 11, y + 11};
        win::FillRect(dc, &r, w);
        win::DeleteObject(w);
    }
};

SquareImages gImages;

const char* const kTabCaptions[] = {"开始", "房间", "视图", "帮助"};

TbsRibbon* AddRibbon(TForm* f, TbsSkinData* skin, TbsSkinForm* sf)
{
    auto* ribbon = new TbsRibbon(f);
    ribbon->SetParent(f);
    sf->SetSkinRibbon(ribbon);
    for (const char* caption : kTabCaptions) {
        auto* page = new TbsRibbonPage(f);
        page->SetCaption(caption);
        ribbon->Tabs()->Add()->SetPage(page);
        page->SetRibbon(ribbon);
        page->SetParent(ribbon);
        page->SetVisible(false);
    }
    ribbon->SetTabIndex(0);
    TbsRibbonPage* first = ribbon->GetActivePage();
    static const char* const kButtons[] = {"新建房间", "进入房间", "礼物", "表情", "设置", "公告", "管理", "退出"};
    int x = 6;
    for (const char* caption : kButtons) {
        auto* b = new TbsSkinSpeedButton(f);
        b->SetParent(first);
        b->SetBounds(x, 8, 80, 60);
        b->SetCaption(caption);
        b->ImageList = &gImages;
        b->SetImageIndex((x / 86) % 4);
        b->SetLayout(blGlyphTop);
        b->SetSkinData(skin);
        x += 86;
    }
    ribbon->SetAppButtonImageList(&gImages);
    ribbon->SetAppButtonImageIndex(3);
    ribbon->SetButtonsImageList(&gImages);
    for (int i = 0; i < 3; ++i) {
        TbsRibbonButtonItem* item = ribbon->Buttons()->Add();
        item->SetImageIndex(i);
        item->SetHint(i == 0 ? "帮助" : "选项");
    }
    ribbon->SetSkinData(skin);
    first->UpdateScroll();
    return ribbon;
}

TbsAppMenu* AddAppMenu(TForm* f, TbsRibbon* ribbon, TbsSkinData* skin)
{
    auto* menu = new TbsAppMenu(f);
    menu->SetParent(f);
    menu->SetSkinData(skin);
    menu->SetItemImageList(&gImages);
    menu->SetItemPageImageList(&gImages);
    ribbon->SetAppMenu(menu);
    menu->SetRibbon(ribbon);
    const char* const commands[] = {"新建", "打开"};
    for (const char* c : commands) {
        TbsAppMenuItem* it = menu->Items()->Add();
        it->SetCaption(c);
        it->SetImageIndex(menu->Items()->Count() - 1);
    }
    const char* const pages[] = {"最近的房间", "设置"};
    for (const char* c : pages) {
        auto* page = new TbsAppMenuPage(f);
        page->SetOwnerMenu(menu);
        TbsAppMenuItem* it = menu->Items()->Add();
        it->SetCaption(c);
        it->SetPage(page);
        page->SetVisible(false);
        for (int i = 0; i < 4; ++i) {
            auto* l = new TLabel(f);
            l->SetParent(page);
            l->SetBounds(12, 12 + i * 24, 260, 18);
            char text[64];
            std::snprintf(text, sizeof text, "%s %d", c, i + 1);
            l->SetCaption(text);
            l->SetTransparent(true);
        }
    }
    menu->Items()->Add()->SetCaption("退出");
    menu->SetActivePage(menu->Items()->Items(2)->GetPage());
    return menu;
}

TForm* NewRibbonForm(TbsSkinData* skin, int x, int y, const char* caption, bool openMenu)
{
    auto* f = Application->CreateForm<TForm>();
    f->SetBounds(x, y, 630, 480);
    f->SetCaption(caption);
    f->SetColor(clBtnFace);
    auto* sf = new TbsSkinForm(f);
    sf->SetSkinData(skin);
    TbsRibbon* ribbon = AddRibbon(f, skin, sf);
    TbsAppMenu* menu = AddAppMenu(f, ribbon, skin);
    auto* note = new TLabel(f);
    note->SetParent(f);
    note->SetBounds(16, 140, 560, 18);
    note->SetCaption(skin ? "skin1: officetab, appmenu, resizetoolbutton" : "no skin: the default look");
    f->Show();
    Application->ProcessMessages();
    (void)menu;
    if (openMenu) {
        ribbon->AppButton()->DropDown();
    } else {
        // The third tab under the mouse.
        const win::RECT t = ribbon->Tabs()->Items(2)->FTabRect;
        ribbon->Perform(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(t.left + 5, t.top + 5));
    }
    return f;
}

int RunRibbonPage(const std::string& skins, const std::string& png, int exitAfter)
{
    auto skin1 = skingallery::LoadSkin(skins + "/skin1.skn");
    if (!skin1) return 1;
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    NewRibbonForm(&skin1->data, 5, 5, "Ribbon skin1", false);
    NewRibbonForm(nullptr, 645, 5, "Ribbon default look", false);
    NewRibbonForm(&skin1->data, 5, 500, "Application menu skin1", true);
    NewRibbonForm(nullptr, 645, 500, "Application menu default look", true);
    return skingallery::ShowDesktopPage(png, exitAfter);
}

// An MDI parent carrying a ribbon, with its second child maximised: the
// child's close, restore and minimise buttons sit at the ribbon's right end
// and the caption names the child.
int RunRibbonMDIPage(const std::string& skins, const std::string& png, int exitAfter)
{
    auto skin1 = skingallery::LoadSkin(skins + "/skin1.skn");
    if (!skin1) return 1;
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    auto* main = Application->CreateForm<TForm>();
    main->SetCaption("Rooms");
    main->SetFormStyle(TFormStyle::fsMDIForm);
    main->SetBorderStyle(TFormBorderStyle::bsSizeable);
    main->SetBounds(40, 30, 760, 540);
    auto* sf = new TbsSkinForm(main);
    sf->SetSkinData(&skin1->data);
    AddRibbon(main, &skin1->data, sf);
    main->Show();
    Application->ProcessMessages();
    const char* const rooms[] = {"Room 1", "Room 2"};
    TForm* last = nullptr;
    int at = 10;
    for (const char* caption : rooms) {
        auto* child = new TForm(Application);
        child->SetCaption(caption);
        child->SetFormStyle(TFormStyle::fsMDIChild);
        child->SetBounds(at, at, 320, 220);
        auto* csf = new TbsSkinForm(child);
        csf->SetSkinData(&skin1->data);
        auto* l = new TLabel(child);
        l->SetParent(child);
        l->SetBounds(12, 12, 280, 18);
        l->SetCaption(caption);
        l->SetTransparent(true);
        child->Show();
        Application->ProcessMessages();
        last = child;
        at += 40;
    }
    GetSkinForm(last)->SetWindowState(TWindowState::wsMaximized);
    return skingallery::ShowDesktopPage(png, exitAfter);
}

const bool registered = skingallery::RegisterPage("ribbon", RunRibbonPage);
const bool registeredMDI = skingallery::RegisterPage("ribbonmdi", RunRibbonMDIPage);

} // namespace
