// A skinned form with the room's control kinds in the shipped skin: repainted
// in full again and again (each control drawing from what it kept: its own
// picture, its parent's, a splitter's strip) it shows the pixels of its first
// paint, and those of the same form made afresh.

#include "platform/components/Form.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinListBox.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSplitter.h"
#include "skin/controls/bsSkinStdLabel.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/windows/bsSkinForm.h"
#include "support/FormTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class SkinnedRepaint : public FormTest {
protected:
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;
    TbsSkinComboBox* combo = nullptr;
    TbsSkinListBox* list = nullptr;

    bool LoadShippedSkin()
    {
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        const std::string file = std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/skin1.skn";
        if (!std::filesystem::exists(file)) return false;
        stored.LoadFromCompressedFile(file);
        return skin.LoadStoredSkin(stored);
    }

    // Everything painted again at once, frames too.
    static void FullRepaint(TForm* form)
    {
        win::RedrawWindow(form->Handle(), nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
    }
    // How many pixels differ (-1: the sizes do).
    static int Differing(const win::Image& a, const win::Image& b)
    {
        if (a.width != b.width || a.height != b.height) return -1;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    }

    // beforeShow changes the form before its first paint.
    TForm* MakeForm(const std::function<void()>& beforeShow = nullptr)
    {
        auto* form = new TForm(Application);
        form->SetBounds(0, 0, 520, 300);
        (new TbsSkinForm(form))->SetSkinData(&skin);
        // A group box of transparent boxes (they draw from the group's kept
        // picture) and a panel whose label makes its boxes replay it.
        auto* group = new TbsSkinPanel(form);
        group->SetParent(form);
        group->SetBounds(8, 8, 240, 120);
        group->SetSkinDataName("groupbox");
        group->SetCaptionMode(true);
        group->SetCaption("Group");
        auto* panel = new TbsSkinPanel(form);
        panel->SetParent(form);
        panel->SetBounds(256, 8, 240, 240);
        auto* label = new TbsSkinStdLabel(form);
        label->SetParent(panel);
        label->SetBounds(8, 8, 100, 16);
        label->SetCaption("Label");
        label->SetSkinData(&skin);
        for (int i = 0; i < 3; ++i) {
            for (TbsSkinPanel* parent : {group, panel}) {
                auto* b = new TbsSkinCheckRadioBox(form);
                b->SetParent(parent);
                b->SetBounds(10, 28 + i * 26, 150, 22);
                b->SetCaption("Box " + std::to_string(i + 1));
                b->SetChecked(i == 0);
                b->SetSkinData(&skin);
            }
        }
        auto* edit = new TbsSkinEdit(form);
        edit->SetParent(panel);
        edit->SetBounds(10, 110, 150, 22);
        edit->SetText("An edit");
        edit->SetSkinData(&skin);
        combo = new TbsSkinComboBox(form);
        combo->SetParent(panel);
        combo->SetBounds(10, 140, 150, 22);
        combo->Items()->Add("Everyone");
        combo->SetItemIndex(0);
        combo->SetSkinData(&skin);
        auto* memo = new TbsSkinMemo(form);
        memo->SetParent(form);
        memo->SetBounds(8, 136, 240, 60);
        memo->Lines()->Add("A memo line");
        memo->SetSkinData(&skin);
        list = new TbsSkinListBox(form);
        list->SetParent(panel);
        list->SetBounds(10, 170, 150, 60);
        for (const char* t : {"One", "Two", "Three", "Four"}) list->Items()->Add(t);
        list->SetSkinData(&skin);
        auto* splitter = new TbsSkinSplitter(form);
        splitter->SetParent(form);
        splitter->SetSkinDataName("hsplitter");
        splitter->SetAlign(TAlign::alBottom);
        splitter->SetSkinData(&skin);
        if (beforeShow) beforeShow();
        form->Show();
        Pump();
        win::PaintAllNow();
        return form;
    }
};

TEST_F(SkinnedRepaint, RepaintsShowTheFirstPaintsPixels)
{
    if (!LoadShippedSkin()) GTEST_SKIP() << "the shipped skins are not built";
    TForm* form = MakeForm();
    const win::Image first = win::headless::WindowImage(form->Handle());
    for (int i = 0; i < 3; ++i) FullRepaint(form);
    const win::Image again = win::headless::WindowImage(form->Handle());
    delete form;
    TForm* fresh = MakeForm();
    const win::Image afresh = win::headless::WindowImage(fresh->Handle());
    delete fresh;
    EXPECT_EQ(Differing(first, again), 0) << "pixels changed by the repaints";
    EXPECT_EQ(Differing(first, afresh), 0) << "pixels unlike a form made afresh";
}

// What a repaint that changed nothing left alone (the frame, the
// background, the panels' pictures) is painted again once it changes: a
// form repainted in full, then given a new caption and size, shows what the
// same form shows when changed so without the repaints.
TEST_F(SkinnedRepaint, ChangesAfterRepaintsShowAsWithout)
{
    if (!LoadShippedSkin()) GTEST_SKIP() << "the shipped skins are not built";
    auto change = [&](TForm* f) {
        f->SetCaption("Another caption");
        f->SetBounds(0, 0, 560, 320);
        Pump();
        win::PaintAllNow();
        return win::headless::WindowImage(f->Handle());
    };
    TForm* form = MakeForm();
    for (int i = 0; i < 2; ++i) FullRepaint(form);
    const win::Image repainted = change(form);
    delete form;
    TForm* fresh = MakeForm();
    const win::Image plain = change(fresh);
    delete fresh;
    EXPECT_EQ(Differing(repainted, plain), 0);
}

// The looks the list and combo boxes keep between paints (their cut skin
// frames) follow every change: after full repaints and a change, the form
// shows what a form given the change before its first paint shows.
TEST_F(SkinnedRepaint, KeptLooksFollowEachChangeAsAFirstPaintShowsIt)
{
    if (!LoadShippedSkin()) GTEST_SKIP() << "the shipped skins are not built";
    TbsCompressedStoredSkin stored2;
    TbsSkinData skin2;
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    stored2.LoadFromCompressedFile(std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/skin2.skn");
    ASSERT_TRUE(skin2.LoadStoredSkin(stored2));
    auto image = [this](TForm* f) {
        Pump();
        win::PaintAllNow();
        return win::headless::WindowImage(f->Handle());
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"size", [&] { list->SetBounds(10, 166, 120, 70); combo->SetWidth(110); }},
        {"enabled", [&] { list->SetEnabled(false); combo->SetEnabled(false); }},
        {"another skin", [&] { list->SetSkinData(&skin2); combo->SetSkinData(&skin2); }},
        {"the skin's pictures edited", [&] {
             for (TbsSkinPicture& p : skin.ActivePictures) {
                 win::Image img = p.ToImage();
                 for (uint32_t& px : img.pixels) px ^= 0x00FFFFFFu;
                 p.Assign(std::move(img));
             }
             skin.Touch();
         }},
    };
    for (const auto& [what, change] : changes) {
        TForm* form = MakeForm();
        for (int i = 0; i < 2; ++i) FullRepaint(form);
        change();
        FullRepaint(form);
        const win::Image changed = image(form);
        delete form;
        // The edit of the skin's pictures is made once, on the model both share.
        TForm* fresh = MakeForm(std::string(what) == "the skin's pictures edited" ? std::function<void()>() : change);
        const win::Image first = image(fresh);
        delete fresh;
        EXPECT_EQ(Differing(changed, first), 0) << what;
    }
}

} // namespace
