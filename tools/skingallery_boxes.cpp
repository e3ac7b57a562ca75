// skingallery --page boxes: the skinned combo boxes and list boxes in both
// default skins, side by side (skin 1 left, skin 2 right): a fixed combo
// box, an editable one, a disabled one, a focused one, a list box with a
// caption and its buttons, and at the bottom a combo box with its list
// open. Prints "ready <driver>" once the window shows. With --png FILE a
// second picture, FILE-focus2.png, has the focus in skin 2's column.

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/win/Driver.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinListBox.h"

#include <cstdio>
#include <string>

namespace {

const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "南京", "成都", "武汉", "西安", "重庆"};

TbsSkinComboBox* Combo(TForm* f, TbsSkinData* skin, int x, int y, int selected)
{
    auto* c = new TbsSkinComboBox(f);
    c->SetParent(f);
    c->SetBounds(x, y, 170, 21);
    c->SetSkinData(skin);
    for (const char* s : kCities) c->Items()->Add(s);
    c->SetItemIndex(selected);
    return c;
}

void Label(TForm* f, int x, int y, const char* text)
{
    auto* l = new TLabel(f);
    l->SetParent(f);
    l->SetLeft(x);
    l->SetTop(y);
    l->SetTransparent(true);
    l->SetCaption(text);
}

struct Column {
    TbsSkinComboBox* focused = nullptr;
    TbsSkinComboBox* open = nullptr;
};

Column BuildColumn(TForm* f, TbsSkinData* skin, int x, const char* title)
{
    Column col;
    Label(f, x, 8, title);
    Label(f, x, 32, "enabled");
    Combo(f, skin, x + 80, 30, 0);
    Label(f, x, 62, "editable");
    TbsSkinComboBox* edit = Combo(f, skin, x + 80, 60, -1);
    edit->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    edit->SetText("张");
    Label(f, x, 92, "disabled");
    Combo(f, skin, x + 80, 90, 2)->SetEnabled(false);
    Label(f, x, 122, "focused");
    col.focused = Combo(f, skin, x + 80, 120, 3);
    Label(f, x, 152, "list box");
    auto* list = new TbsSkinListBox(f);
    list->SetParent(f);
    list->SetBounds(x + 80, 150, 170, 130);
    list->SetCaption("城市");
    list->SetCaptionMode(true);
    list->SetSkinData(skin);
    for (const char* s : kCities) list->Items()->Add(s);
    list->SetItemIndex(1);
    Label(f, x, 292, "open");
    col.open = Combo(f, skin, x + 80, 290, 4);
    return col;
}

int RunBoxesPage(const std::string& skins, const std::string& png, int exitAfter)
{
    TForm* f = skingallery::NewPageForm(png);
    auto skin1 = skingallery::LoadSkin(skins + "/skin1.skn");
    auto skin2 = skingallery::LoadSkin(skins + "/skin2.skn");
    if (!skin1 || !skin2) return 1;
    const Column left = BuildColumn(f, &skin1->data, 16, "skin 1");
    const Column right = BuildColumn(f, &skin2->data, 416, "skin 2");
    f->Show();
    left.focused->SetFocus();
    Application->ProcessMessages();
    left.open->DropDown();
    right.open->DropDown();
    Application->ProcessMessages();
    win::PaintAllNow();
    if (!png.empty()) {
        // The whole screen, as the open lists are windows of their own; a
        // second picture has the focus in skin 2's column.
        if (!win::headless::SaveScreenshot(png)) return 1;
        right.focused->SetFocus();
        Application->ProcessMessages();
        win::PaintAllNow();
        if (!win::headless::SaveScreenshot(png.substr(0, png.rfind('.')) + "-focus2.png")) return 1;
        std::printf("ready headless\n");
        return 0;
    }
    return skingallery::ShowPageForm(f, png, exitAfter);
}

const bool registered = skingallery::RegisterPage("boxes", RunBoxesPage);

} // namespace
