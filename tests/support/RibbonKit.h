#pragma once
// Fixture for the ribbon tests: a borderless 600 x 300 form with a ribbon on
// the headless desktop, a colour-coded "officetab" and "appmenu" skin (every
// face a solid colour of its own, so one pixel tells which face was drawn),
// fixed-metric captions, and an image list of plain squares.

#include "BoxesKit.h"
#include "SkinControlKit.h"
#include "PixelColor.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsUtils.h"
#include "skin/ribbon/bsRibbon.h"

#include <memory>
#include <string>
#include <vector>

namespace ribbontest {

constexpr TColor kTab = 0x000011, kActive = 0x000022, kFocus = 0x000033, kHot = 0x000044;
constexpr TColor kStrip = 0x005500, kBorder = 0x660000, kClient = 0x770000;
constexpr TColor kItem = 0x008800, kPageItem = 0x009900, kPageItemActive = 0x00AA00;
constexpr TColor kMenuBorder = 0xBB0000, kMenuClient = 0xCC0000;

// The coded ribbon and menu elements on one picture.
struct RibbonSkin : TbsSkinData {
    RibbonSkin()
    {
        win::Image img(300, 200);
        auto fill = [&](win::RECT r, TColor c) {
            const uint32_t v = 0xFF000000u | Rgb(c);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) img.At(x, y) = v;
        };
        fill({0, 0, 300, 200}, 0x808080);
        fill({0, 0, 40, 20}, kTab);
        fill({40, 0, 80, 20}, kActive);
        fill({80, 0, 120, 20}, kFocus);
        fill({120, 0, 160, 20}, kHot);
        fill({200, 0, 220, 20}, kStrip);
        fill({0, 30, 60, 90}, kBorder);
        fill({4, 34, 56, 86}, kClient);
        fill({100, 100, 200, 124}, kItem);
        fill({100, 130, 200, 160}, kPageItem);
        fill({200, 130, 300, 160}, kPageItemActive);
        fill({0, 100, 40, 140}, kMenuBorder);
        fill({4, 104, 36, 136}, kMenuClient);
        ActivePictures.emplace_back();
        ActivePictures.back().Assign(img);

        auto t = std::make_unique<TbsDataSkinTabControl>("officetab");
        t->PictureIndex = 0;
        t->SkinRect = {0, 30, 60, 90};
        t->ClientRect = {4, 4, 56, 56};
        t->LeftTopPoint = {4, 4};
        t->RightTopPoint = {56, 4};
        t->LeftBottomPoint = {4, 56};
        t->RightBottomPoint = {56, 56};
        t->TabRect = {0, 0, 40, 20};
        t->ActiveTabRect = {40, 0, 80, 20};
        t->FocusTabRect = {80, 0, 120, 20};
        t->MouseInTabRect = {120, 0, 160, 20};
        t->TabsBGRect = {200, 0, 220, 20};
        t->TabLeftOffset = t->TabRightOffset = 3;
        t->FontName = win::kTestFontFace;
        t->FontHeight = 20;
        tab = t.get();
        ControlList.push_back(std::move(t));

        auto m = std::make_unique<TbsDataSkinAppMenu>("appmenu");
        m->PictureIndex = 0;
        m->SkinRect = {0, 100, 40, 140};
        m->ClientRect = {4, 4, 36, 36};
        m->LeftTopPoint = {4, 4};
        m->RightTopPoint = {36, 4};
        m->LeftBottomPoint = {4, 36};
        m->RightBottomPoint = {36, 36};
        m->ItemRect = {100, 100, 200, 124};
        m->PageItemRect = {100, 130, 200, 160};
        m->PageItemActiveRect = {200, 130, 300, 160};
        m->FontName = win::kTestFontFace;
        menu = m.get();
        ControlList.push_back(std::move(m));
        RebuildIndexes();
        Empty = false;
    }
    TbsDataSkinTabControl* tab;
    TbsDataSkinAppMenu* menu;
};

// Squares of the list's size, each in a colour of its own.
class Squares : public IbsImageList {
public:
    explicit Squares(int size, int count = 3) : size_(size), count_(count) {}
    int GetWidth() const override { return size_; }
    int GetHeight() const override { return size_; }
    int GetCount() const override { return count_; }
    void Draw(win::HDC dc, int x, int y, int index, bool) const override
    {
        win::HBRUSH b = win::CreateSolidBrush(::ColorToRGB(Colour(index)));
        win::RECT r{x, y, x + size_, y + size_};
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
    }
    static TColor Colour(int index) { return TColor(0x0000F0 + index); }

private:
    int size_;
    int count_;
};

// The boxes' fixture gives the form, the input helpers and the event log.
class RibbonTest : public boxes::BoxesTest {
protected:
    TbsRibbon* ribbon = nullptr;

    void SetUp() override
    {
        BoxesTest::SetUp();
        form->SetBounds(0, 0, 600, 300);
        ribbon = new TbsRibbon(form);
        ribbon->SetParent(form);
        ribbon->Font()->SetName(win::kTestFontFace);
        ribbon->Font()->SetHeight(20);
        ribbon->UseSkinFont = true;
    }
    // Tabs with pages captioned as given, the first one selected.
    void AddTabs(std::initializer_list<const char*> captions)
    {
        for (const char* c : captions) {
            auto* page = new TbsRibbonPage(form);
            page->SetCaption(c);
            page->SetRibbon(ribbon);
            page->SetParent(ribbon);
            page->SetVisible(false);
            ribbon->Tabs()->Add()->SetPage(page);
        }
        ribbon->SetTabIndex(0);
    }
    TbsRibbonPage* Page(int i) { return ribbon->Tabs()->Items(i)->GetPage(); }
    win::RECT TabRect(int i) { return ribbon->Tabs()->Items(i)->FTabRect; }
    // Paints once so that the layout is current.
    win::Image Show()
    {
        form->Show();
        return Shot(form);
    }
};

} // namespace ribbontest
