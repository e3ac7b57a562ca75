// skingallery --page boxes: the skinned combo boxes and list boxes in both
// default skins, side by side (skin 1 left, skin 2 right): a fixed combo
// box, an editable one, a disabled one, a focused one, a list box with a
// caption and its buttons, and at the bottom a combo box with its list
// open. Prints "ready <driver>" once the window shows. With --png FILE a
// second picture, FILE-focus2.png, has the focus in skin 2's column.

#include "tools/skingallery.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"
#include "platform/win/Driver.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinListBox.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Skin {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
};

std::unique_ptr<Skin> Load(const std::string& file)
{
    auto s = std::make_unique<Skin>();
    s->stored.LoadFromCompressedFile(file);
    if (!s->data.LoadStoredSkin(s->stored)) {
        std::fprintf(stderr, "skingallery: %s: %s\n", file.c_str(), s->data.LastError.c_str());
        return nullptr;
    }
    return s;
}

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

int BoxesPage(const std::string& skinsDir, const std::string& png, int exitAfterMs)
{
    if (!png.empty()) win::headless::Use();
    auto skin1 = Load(skinsDir + "/skin1.skn");
    auto skin2 = Load(skinsDir + "/skin2.skn");
    if (!skin1 || !skin2) return 1;
    Application->Initialize();
    auto* f = Application->CreateForm<TForm>();
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, skingallery::kWidth, skingallery::kHeight);
    f->SetColor(clBtnFace);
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
        // A second picture with the focus in skin 2's column.
        if (!win::headless::SaveScreenshot(png)) return 1;
        right.focused->SetFocus();
        Application->ProcessMessages();
        win::PaintAllNow();
        const std::string second = png.substr(0, png.rfind('.')) + "-focus2.png";
        if (!win::headless::SaveScreenshot(second)) return 1;
        std::printf("ready headless\n");
        return 0;
    }
    TTimer quit(nullptr);
    quit.SetEnabled(exitAfterMs > 0);
    quit.SetInterval(exitAfterMs > 0 ? static_cast<win::UINT>(exitAfterMs) : 1000);
    quit.SetOnTimer([](TObject*) { Application->Terminate(); });
    std::printf("ready %s\n", win::CurrentDriverName().c_str());
    std::fflush(stdout);
    Application->Run();
    return 0;
}

const skingallery::PageRegistration kBoxes("boxes", &BoxesPage);

} // namespace
