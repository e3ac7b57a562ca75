// skingallery --page tabs: skinned page controls in both default skins. On
// the left skin 1's "tab" element (tabs on top as the user list has them,
// tabs on the bottom with close buttons, tabs on the left); on the right
// skin 2, which has no tab element, so the plain look. The second tab of
// each top strip is shown under the mouse.

#include "tools/skingallery_pages.h"

#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/win/Window.h"
#include "skin/boxes/bsSkinPageControl.h"


namespace {

const char* const kCaptions[] = {"用户", "礼物", "表情", "管理", "Seals", "About"};

TbsSkinPageControl* AddPages(TForm* f, TbsSkinData* skin, int x, int y, int w, int h, TTabPosition pos,
                             int tabWidth, bool close)
{
    auto* pc = new TbsSkinPageControl(f);
    pc->SetParent(f);
    pc->SetBounds(x, y, w, h);
    pc->SetTabPosition(pos);
    if (pos == tpLeft) pc->SetMultiLine(true);
    pc->SetTabWidth(tabWidth);
    pc->SetShowCloseButtons(close);
    for (int i = 0; i < (pos == tpLeft ? 3 : 4); ++i) {
        auto* s = new TbsSkinTabSheet(pc);
        s->SetPageControl(pc);
        s->SetCaption(kCaptions[i]);
        auto* l = new TLabel(s);
        l->SetParent(s);
        l->SetBounds(12, 12, 200, 16);
        l->SetCaption(std::string("Page ") + kCaptions[i]);
        l->SetTransparent(true);
    }
    pc->SetSkinData(skin);
    pc->ChangeSkinData(); // skin 2 has no tab element: the plain look's item size
    pc->SetActivePageIndex(0);
    return pc;
}

void Title(TForm* f, int x, int y, const char* text)
{
    auto* l = new TLabel(f);
    l->SetParent(f);
    l->SetBounds(x, y, 380, 16);
    l->SetCaption(text);
}

int RunTabsPage(const std::string& skins, const std::string& png, int exitAfter)
{
    auto skin1 = skingallery::LoadSkin(skins + "/skin1.skn");
    auto skin2 = skingallery::LoadSkin(skins + "/skin2.skn");
    if (!skin1 || !skin2) return 1;
    TForm* f = skingallery::NewPageForm(png);
    Title(f, 16, 8, "skin1: tab element, tabs on top (TabWidth 70)");
    TbsSkinPageControl* top1 = AddPages(f, &skin1->data, 16, 28, 372, 150, tpTop, 70, false);
    Title(f, 412, 8, "skin2: no tab element, the plain look");
    TbsSkinPageControl* top2 = AddPages(f, &skin2->data, 412, 28, 372, 150, tpTop, 70, false);
    Title(f, 16, 196, "skin1: tabs on the bottom with close buttons");
    AddPages(f, &skin1->data, 16, 216, 372, 150, tpBottom, 90, true);
    Title(f, 412, 196, "skin2: tabs on the bottom with close buttons");
    AddPages(f, &skin2->data, 412, 216, 372, 150, tpBottom, 90, true);
    Title(f, 16, 384, "skin1: tabs on the left");
    AddPages(f, &skin1->data, 16, 404, 372, 180, tpLeft, 54, false);
    Title(f, 412, 384, "overflowing tabs scroll: skin1, skin2");
    AddPages(f, &skin1->data, 412, 404, 220, 85, tpTop, 70, false);
    AddPages(f, &skin2->data, 412, 499, 220, 85, tpTop, 70, false);
    f->Show();
    // The second tab of each top strip under the mouse.
    for (TbsSkinPageControl* pc : {top1, top2}) {
        const win::RECT r = pc->GetItemRect(1);
        pc->Perform(win::WM_MOUSEMOVE, 0, win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    return skingallery::ShowPageForm(f, png, exitAfter);
}

const bool registered = skingallery::RegisterPage("tabs", RunTabsPage);

} // namespace
