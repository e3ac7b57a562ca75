// The standard controls on one form, as the layer draws them.
//
//   gallery [--exit-after MS] [--png PATH]
//
// Prints "ready <driver> <cx> <cy> <wx> <wy>" on stdout once the form is on
// the display: the screen positions of the form's client area and of its
// window, so a screenshot can be checked at known places. --png saves the
// form's window as the headless driver draws it, then ends.

#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/ListBox.h"
#include "platform/components/ListView.h"
#include "platform/components/Memo.h"
#include "platform/components/PageControl.h"
#include "platform/components/Panel.h"
#include "platform/components/RadioButton.h"
#include "platform/components/ScrollBar.h"
#include "platform/components/Timer.h"
#include "platform/components/UpDown.h"
#include "platform/win/Driver.h"
#include "platform/win/drivers/headless/Headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The new control gets the same parent twice, as constructor argument and through SetParent. The
// position counts from that parent, so the check box placed at 10, 36 on the "General" sheet moves
// with the sheet and not with the form. The control is returned for the caller to set the rest.
template <class T>
T* Place(TWinControl* parent, int x, int y, int w, int h)
{
    auto* c = new T(parent);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
}

// Sets only the left and top edges. Width and height are left to the label itself, unlike in
// Place, where the caller must give all four.
TLabel* Caption(TWinControl* parent, int x, int y, const std::string& text)
{
    auto* l = new TLabel(parent);
    l->SetParent(parent);
    l->SetLeft(x);
    l->SetTop(y);
    l->SetCaption(text);
    return l;
}

TForm* BuildGallery()
{
    auto* f = Application->CreateForm<TForm>();
    f->SetBorderStyle(TFormBorderStyle::bsSingle);
    f->SetCaption("Gallery");
    f->SetBounds(0, 0, 620, 440);
    f->SetColor(clBtnFace);

    // The ampersand marks the next letter as the access key and is not drawn as itself, so N is
    // underlined here and O on the "&OK" button below.
    Caption(f, 12, 12, "&Name:");
    auto* edit = Place<TEdit>(f, 80, 8, 160, 22);
    edit->SetText("Quenlo 聊天室");
    Caption(f, 12, 40, "Password:");
    auto* pass = Place<TEdit>(f, 80, 36, 160, 22);
    pass->SetPasswordChar('*');
    pass->SetText("secret");

    auto* memo = Place<TMemo>(f, 12, 68, 228, 80);
    memo->Lines()->Add("A memo with word wrap and");
    memo->Lines()->Add("第二行 the second line");
    memo->SetScrollBars(TScrollStyle::ssVertical);

    auto* ok = Place<TButton>(f, 12, 158, 75, 25);
    ok->SetCaption("&OK");
    ok->SetDefault(true);
    auto* cancel = Place<TButton>(f, 95, 158, 75, 25);
    cancel->SetCaption("Cancel");

    auto* check = Place<TCheckBox>(f, 12, 192, 110, 17);
    check->SetCaption("Check box");
    check->SetChecked(true);
    // Both radio buttons have the form as parent, which makes them one group: checking "One" is
    // enough, and checking "Two" later would clear it.
    auto* r1 = Place<TRadioButton>(f, 130, 192, 60, 17);
    r1->SetCaption("One");
    r1->SetChecked(true);
    auto* r2 = Place<TRadioButton>(f, 190, 192, 60, 17);
    r2->SetCaption("Two");

    auto* list = Place<TListBox>(f, 12, 218, 110, 90);
    for (const char* s : {"Lobby", "Music", "Chat", "Games", "大厅"}) list->Items()->Add(s);
    // Indexes count from 0, so this selects "Music", and the index has to be set after the items
    // exist.
    list->SetItemIndex(1);

    auto* combo = Place<TComboBox>(f, 130, 218, 110, 21);
    for (const char* s : {"Online", "Away", "Busy"}) combo->Items()->Add(s);
    combo->SetItemIndex(0);
    auto* combo2 = Place<TComboBox>(f, 130, 246, 110, 21);
    // In this style the user can only pick from the list, not type. The combo box above keeps its
    // default style, so both kinds are on the form.
    combo2->SetStyle(TComboBoxStyle::csDropDownList);
    for (const char* s : {"Small", "Large"}) combo2->Items()->Add(s);
    combo2->SetItemIndex(1);

    auto* number = Place<TEdit>(f, 130, 274, 60, 22);
    // The position 0, 0 is only provisional, since SetAssociate attaches the arrows to the side of
    // the edit. The maximum is set before the position, so that 42 is within the range when it is
    // applied.
    auto* ud = Place<TUpDown>(f, 0, 0, 17, 22);
    ud->SetMax(100);
    ud->SetAssociate(number);
    ud->SetPosition(42);

    auto* bar = Place<TScrollBar>(f, 12, 318, 228, 17);
    bar->SetParams(30, 0, 100);
    bar->SetPageSize(20);

    auto* panel = Place<TPanel>(f, 12, 345, 228, 50);
    panel->SetCaption("Panel");
    panel->SetColor(clTeal);
    panel->Font()->SetColor(clWhite);

    auto* pages = Place<TPageControl>(f, 256, 8, 348, 180);
    // Tab sheets don't go through Place: they join by SetPageControl and get their bounds from the
    // page control.
    auto* general = new TTabSheet(f);
    general->SetPageControl(pages);
    general->SetCaption("General");
    auto* audio = new TTabSheet(f);
    audio->SetPageControl(pages);
    audio->SetCaption("音频");
    Caption(general, 10, 12, "A page of the page control.");
    auto* onPage = Place<TCheckBox>(general, 10, 36, 160, 17);
    onPage->SetCaption("Show my camera");
    pages->SetActivePage(general);

    auto* view = Place<TListView>(f, 256, 200, 348, 195);
    view->SetRowSelect(true);
    view->SetHideSelection(false); // the gallery shows the selected row whatever has the focus
    const char* heads[] = {"Name", "Room", "State"};
    const int widths[] = {120, 120, 90};
    // heads and widths run in parallel, one entry per column. The widths add up to 330 of the
    // view's 348, so all the columns fit without sideways scrolling.
    for (int i = 0; i < 3; ++i) {
        TListColumn* c = view->AddColumn();
        c->SetCaption(heads[i]);
        c->SetWidth(widths[i]);
    }
    const char* rows[][3] = {{"alice", "Lobby", "online"}, {"bob", "Music", "away"}, {"张三", "大厅", "busy"}};
    // The item's caption fills the first column and the sub-items fill the next ones in the order
    // added, so "Lobby" lands under "Room" and "online" under "State".
    for (auto& r : rows) {
        TListItem* item = view->AddItem();
        item->SetCaption(r[0]);
        item->SubItems()->Add(r[1]);
        item->SubItems()->Add(r[2]);
    }
    // Selects the second row, "bob".
    view->Item(1)->SetSelected(true);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    int exitAfter = 0;
    const char* png = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option that is last on the line, without its value, is ignored like an unknown one.
        // Text that is no number gives 0, which means no automatic exit.
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) exitAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) png = argv[++i];
    }
    // The driver has to be chosen before Initialize, so that the form is created on the headless
    // one.
    if (png) win::headless::Use();
    Application->Initialize();
    TForm* form = BuildGallery();
    form->Show();
    // Paints at once instead of waiting for the message loop, so the form is drawn before "ready"
    // is printed.
    win::PaintAllNow();
    const win::POINT origin = form->ClientOrigin();
    win::RECT frame;
    win::GetWindowRect(form->Handle(), &frame);
    if (png) {
        Application->ProcessMessages();
        win::PaintAllNow();
        // A failed save ends with code 1 before the line is printed, so with --png "ready" also
        // means that the picture was written.
        if (!win::headless::SaveWindowShot(form->Handle(), png)) return 1;
        std::printf("ready headless %d %d %d %d\n", origin.x, origin.y, frame.left, frame.top);
        return 0;
    }
    // Has no owner and lives on main's stack until Run returns. Without --exit-after it stays
    // disabled, and the 1000 is then just a valid interval that never fires.
    TTimer quit(nullptr);
    quit.SetEnabled(exitAfter > 0);
    quit.SetInterval(exitAfter > 0 ? static_cast<win::UINT>(exitAfter) : 1000);
    quit.SetOnTimer([](TObject*) { Application->Terminate(); });
    std::printf("ready %s %d %d %d %d\n", win::CurrentDriverName().c_str(), origin.x, origin.y, frame.left, frame.top);
    // Output to a pipe is buffered, and Run doesn't return until the program ends, so without the
    // flush a waiting script would not see the line in time.
    std::fflush(stdout);
    Application->Run();
    return 0;
}
