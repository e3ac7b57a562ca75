// The gallery's edits page: for skin 1, skin 2 and the default look (no
// skin) one skinned form each with every edit control of the library:
// skinned edits (plain, disabled, with a push button), password boxes,
// a track edit, up-down pairs and memos, enabled and disabled. One control
// per run has the focus, in the first form: --focus edit | password | track |
// memo (default password); --focus slider opens the track edit's slider too.

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/win/Driver.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/boxes/bsSkinTrackEdit.h"
#include "skin/boxes/bsSkinUpDown.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"
#include "tools/skingallery_pages.h"

#include <cstdio>
#include <string>

namespace {

// Builds three forms of edit controls with one filler, puts the focus on one control of the first
// form and passes the desktop to ShowDesktopPage. A Page pairs the stored skin with the data
// loaded from it, and both stay on the stack of RunEditsPage while the page is shown. Fill returns
// the controls that can take the focus; the set from the first form is kept until all forms are
// visible. A null skin means the default look, and SetSkinData is then left out.
struct Page {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
};

// Creates a control owned by the form and gives it bounds, parent and skin in that order.
// Properties that must be in place before the skin is applied can't go through here, so some
// controls in Fill are built by hand.
template <class T>
T* Put(TForm* form, TbsSkinData* skin, int left, int top, int width, int height)
{
    T* c = new T(form);
    c->SetBounds(left, top, width, height);
    c->SetParent(form);
    if (skin) c->SetSkinData(skin);
    return c;
}

// The pointers don't own anything: the controls belong to their form.
struct Column {
    TbsSkinEdit* edit = nullptr;
    TbsSkinPasswordEdit* password = nullptr;
    TbsSkinTrackEdit* track = nullptr;
    TbsSkinMemo* memo = nullptr;
};

Column Fill(TForm* f, TbsSkinData* skin)
{
    Column c;
    c.edit = Put<TbsSkinEdit>(f, skin, 16, 16, 220, 20);
    c.edit->SetText("可编辑的文字 abc");
    auto* off = Put<TbsSkinEdit>(f, skin, 16, 46, 220, 20);
    off->SetText("禁用的编辑框");
    off->SetEnabled(false);
    // Built without Put so that the element name and button mode are set before the skin data
    // arrives.
    auto* button = new TbsSkinEdit(f);
    button->SetBounds(16, 76, 220, 20);
    button->SetSkinDataName("buttonedit");
    button->SetButtonMode(true);
    button->SetParent(f);
    if (skin) button->SetSkinData(skin);
    button->SetText("带按钮");
    c.password = Put<TbsSkinPasswordEdit>(f, skin, 16, 106, 220, 21);
    c.password->SetText("secret密码");
    auto* pwOff = Put<TbsSkinPasswordEdit>(f, skin, 16, 136, 220, 21);
    pwOff->SetPasswordKind(TbsPasswordKind::pkTriangle);
    pwOff->SetText("abc");
    pwOff->SetEnabled(false);
    auto* pwRect = Put<TbsSkinPasswordEdit>(f, skin, 246, 106, 120, 21);
    pwRect->SetPasswordKind(TbsPasswordKind::pkRect);
    pwRect->SetText("abcd");
    c.track = Put<TbsSkinTrackEdit>(f, skin, 16, 166, 120, 20);
    c.track->SetValue(42);
    // At the element's size, then drawn from "resizebutton" at any size.
    Put<TbsSkinUpDown>(f, skin, 16, 196, 50, 25);
    auto* v = new TbsSkinUpDown(f);
    v->SetBounds(126, 196, 25, 50);
    v->SetOrientation(TUDOrientation::udVertical);
    v->SetSkinDataName("vupdown");
    // Turned off before the skin is applied, so the 25 x 50 bounds aren't tied to the element's
    // size.
    v->UseSkinSize = false;
    v->SetParent(f);
    if (skin) v->SetSkinData(skin);
    auto* hr = new TbsSkinUpDown(f);
    hr->SetBounds(161, 196, 50, 25);
    hr->UseSkinSize = false;
    hr->SetParent(f);
    if (skin) hr->SetSkinData(skin);
    auto* udOff = Put<TbsSkinUpDown>(f, skin, 221, 196, 50, 25);
    udOff->UseSkinSize = false;
    udOff->SetEnabled(false);
    c.memo = Put<TbsSkinMemo>(f, skin, 16, 256, 200, 90);
    c.memo->SetText("第一行 first line\r\n第二行 second\r\nthird\r\nfourth\r\nfifth\r\nsixth\r\nseventh");
    auto* bar = new TbsSkinScrollBar(f);
    bar->SetParent(f);
    bar->SetKind(TScrollBarKind::sbVertical);
    bar->SetSkinDataName("vscrollbar");
    bar->SetBounds(218, 256, 16, 90);
    if (skin) bar->SetSkinData(skin);
    c.memo->SetVScrollBar(bar);
    // The text went in before the bar was attached, so the bar is brought up to date here.
    c.memo->UpdateScrollBars();
    auto* memoOff = Put<TbsSkinMemo>(f, skin, 246, 256, 120, 90);
    memoOff->SetText("禁用的多行\r\ndisabled memo");
    memoOff->SetEnabled(false);
    return c;
}

} // namespace

namespace {

int RunEditsPage(const std::string& skins, const std::string& png, int exitAfter)
{
    const std::string& focus = skingallery::FocusArg();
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
        // A skin without this element is still used; the page only reports it and goes on.
        if (pages[i].data.IndexOfControl("edit") < 0)
            std::printf("skin %d has no edit element: its edits take the default look\n", i + 1);
    }
    Column first;
    for (int i = 0; i < 3; ++i) {
        auto* form = new TForm(Application);
        if (!Application->MainForm) Application->MainForm = form;
        form->SetCaption(i < 2 ? (i == 0 ? "Skin 1" : "Skin 2") : "Default look");
        // Steps of 420 put the forms at x 10, 430 and 850, with 20 pixels between them.
        form->SetBounds(10 + i * 420, 10, 400, 400);
        auto* skf = new TbsSkinForm(form);
        TbsSkinData* skin = i < 2 ? &pages[i].data : nullptr;
        if (skin) skf->SetSkinData(skin);
        const Column c = Fill(form, skin);
        // Only the first form's controls are kept, as the focus choice below applies to that form
        // alone.
        if (i == 0) first = c;
        form->Show();
    }
    // Handles the messages left from showing three forms before the focus is moved.
    Application->ProcessMessages();
    // An empty or unknown word ends in the last branch, the password box. "slider" shares the
    // branch of "track", because the slider is opened from the focused track edit afterwards.
    if (focus == "edit")
        first.edit->SetFocus();
    else if (focus == "track" || focus == "slider")
        first.track->SetFocus();
    else if (focus == "memo")
        first.memo->SetFocus();
    else
        first.password->SetFocus();
    if (focus == "slider") first.track->ShowTrackBar();
    return skingallery::ShowDesktopPage(png, exitAfter);
}

const bool registered = skingallery::RegisterPage("edits", RunEditsPage);

} // namespace
