#pragma once
// Fixtures for the skinned controls: the headless desktop of the framework
// tests, a colour-coded skin built in memory (every face of an element a
// solid colour with a differently coloured 4-pixel frame, so one pixel tells
// which face was cut and whether the frame fell in the right place), the
// program's default skin, and reading a control's pixels from its form.

#include "PixelColor.h"
#include "FormTestKit.h"

#include "platform/components/Form.h"
#include "platform/win/Window.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/menus/bsSkinMenus.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace skinctl {

// Face k of the coded picture: 0 normal, 1 active, 2 down, 3 focused, 4 disabled.
inline uint32_t Frame(int k) { return 0x100000u * uint32_t(k + 1); } // red channel
inline uint32_t Client(int k) { return 0x001000u * uint32_t(k + 1); } // green channel
constexpr int kFaceW = 40;
constexpr int kFaceH = 24;
constexpr int kBorder = 4;

// The coded picture of five faces; client, when not 0, colours the client
// part of every face instead of Client(k).
inline win::Image CodedFaces(uint32_t client = 0)
{
    win::Image img(kFaceW * 5, kFaceH);
    for (int k = 0; k < 5; ++k)
        for (int y = 0; y < kFaceH; ++y)
            for (int x = 0; x < kFaceW; ++x) {
                const bool frame = x < kBorder || y < kBorder || x >= kFaceW - kBorder || y >= kFaceH - kBorder;
                img.At(k * kFaceW + x, y) = 0xFF000000u | (frame ? Frame(k) : client ? client : Client(k));
            }
    return img;
}

// A skin model filled by hand.
class CodedSkin : public TbsSkinData {
public:
    CodedSkin()
    {
        ActivePictures.emplace_back();
        ActivePictures.back().Assign(CodedFaces());
        Empty = false;
    }

    // A nine-part element of class D named name cut from face 0.
    template <class D>
    D& AddNinePart(const std::string& name)
    {
        auto d = std::make_unique<D>(name);
        d->PictureIndex = 0;
        d->SkinRect = {0, 0, kFaceW, kFaceH};
        d->LeftTopPoint = {kBorder, kBorder};
        d->RightTopPoint = {kFaceW - kBorder, kBorder};
        d->LeftBottomPoint = {kBorder, kFaceH - kBorder};
        d->RightBottomPoint = {kFaceW - kBorder, kFaceH - kBorder};
        d->ClientRect = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
        return Add(std::move(d));
    }

    // The list view on white with black text ("listview") and its rows
    // ("listbox"): the selection from face 1, the focus from face 2.
    void AddListViewRows()
    {
        auto view = std::make_unique<TbsDataSkinListView>("listview");
        view->BGColor = 0x00FFFFFF;
        view->FontColor = 0;
        Add(std::move(view));
        auto item = std::make_unique<TbsDataSkinListBox>("listbox");
        item->PictureIndex = 0;
        item->ActiveItemRect = {kFaceW, 0, 2 * kFaceW, kFaceH};
        item->FocusItemRect = {2 * kFaceW, 0, 3 * kFaceW, kFaceH};
        item->ItemTextRect = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
        Add(std::move(item));
    }

    // A nine-part button element named name with the five faces.
    TbsDataSkinButtonControl& AddButton(const std::string& name)
    {
        auto& d = AddNinePart<TbsDataSkinButtonControl>(name);
        d.ActiveSkinRect = {kFaceW, 0, 2 * kFaceW, kFaceH};
        d.DownSkinRect = {2 * kFaceW, 0, 3 * kFaceW, kFaceH};
        d.FocusedSkinRect = {3 * kFaceW, 0, 4 * kFaceW, kFaceH};
        d.DisabledSkinRect = {4 * kFaceW, 0, 5 * kFaceW, kFaceH};
        return d;
    }

    template <class D>
    D& Add(std::unique_ptr<D> d)
    {
        auto& ref = *d;
        ControlList.push_back(std::move(d));
        RebuildIndexes();
        return ref;
    }
};

inline std::string ProgramSkin(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

// The program's default skin loaded as the data module loads it.
struct DefaultSkin {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
    DefaultSkin()
    {
        stored.LoadFromCompressedFile(ProgramSkin("skin1.skn"));
        EXPECT_TRUE(data.LoadStoredSkin(stored)) << data.LastError;
    }
};

// What a skinned frame gives a form's popup menus: the menu engine, with
// the default look (no skin data).
class MenuHost : public TComponent, public IbsSkinMenuHost {
public:
    explicit MenuHost(TCustomForm* form) : TComponent(form) { engine = new TbsSkinMenu(this, form); }
    TbsSkinMenu* GetSkinMenu() override { return engine; }
    TbsSkinData* GetMenuSkinData() override { return nullptr; }
    void SkinMenuOpen() override {}
    void SkinMenuClose() override {}
    TbsSkinMenu* engine;
};


inline bool HasColour(const win::Image& img, win::RECT r, uint32_t rgb)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((img.At(x, y) & 0xFFFFFFu) == rgb) return true;
    return false;
}

// The longest run of non-white pixels along a row of r.
inline int LongestInkRun(const win::Image& img, win::RECT r)
{
    int best = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        int run = 0;
        for (int x = r.left; x < r.right; ++x) {
            run = (img.At(x, y) & 0xFFFFFFu) != 0xFFFFFFu ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

class SkinControlTest : public FormTest {
protected:
    TForm* NewForm(int w = 300, int h = 200)
    {
        auto* f = new TForm(Application);
        f->SetBorderStyle(TFormBorderStyle::bsNone);
        f->SetBounds(0, 0, w, h);
        f->SetColor(clWhite);
        return f;
    }
    // The form as presented after every pending paint.
    win::Image Shot(TForm* f)
    {
        Pump();
        win::PaintAllNow();
        return win::headless::WindowImage(f->Handle());
    }
    static uint32_t Px(const win::Image& img, int x, int y) { return img.At(x, y) & 0xFFFFFFu; }
};

} // namespace skinctl
