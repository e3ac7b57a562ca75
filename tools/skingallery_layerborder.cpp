// The gallery's layered-border page: a skinned form for each default skin
// with the skin's soft border around it, and a third form whose border is
// its whole frame (the hall skin's layer made a full border: caption and
// buttons on the layer, the buttons with rounded translucent faces, sizing
// and moving from it), on a plain grey backdrop so that
// the shadow can be judged (with a compositing manager under X; without
// one the border is left out). The caption buttons show their hints. With a
// PNG path the whole headless desktop is written.

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/win/Image.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/menus/bsSkinHint.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The hall skin's layer picture as a whole frame: a 30-pixel caption band
// and 6-pixel sides inside its 10-pixel shadow.
void MakeFullBorder(TbsDataSkinLayerFrame& lf)
{
    lf.FullBorder = true;
    lf.ClientRect = {16, 40, 324, 164};
    lf.LeftTopPoint = {20, 40};
    lf.RightTopPoint = {320, 40};
    lf.LeftBottomPoint = {20, 164};
    lf.RightBottomPoint = {320, 164};
    lf.BorderRect = {10, 10, 330, 170};
    lf.HitTestSize = 5;
    lf.CaptionRect = {16, 12, 250, 38};
    lf.ButtonsRect = {250, 14, 322, 34};
    lf.SysMenuButtonRect = {}; // the system-menu button goes first in the caption
    lf.HitTestLeftTopPoint = {20, 20};
    lf.HitTestRightTopPoint = {320, 20};
    lf.HitTestLeftBottomPoint = {20, 160};
    lf.HitTestRightBottomPoint = {320, 160};
    lf.RollUpFormHeight = 10;
}

// Gives the caption buttons of a skin rounded, slightly translucent faces on
// the full border: a mask picture the size of a face (the hall skin's
// buttons are 26 x 20), clear in the corners, soft at the edge.
void MaskCaptionButtons(TbsSkinData& data)
{
    constexpr int w = 26, h = 20, radius = 5;
    win::Image mask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle, in pixels (0 inside).
            const double dx = std::max({radius - x - 0.5, x + 0.5 - (w - radius), 0.0});
            const double dy = std::max({radius - y - 0.5, y + 0.5 - (h - radius), 0.0});
            const double edge = std::sqrt(dx * dx + dy * dy) - (radius - 1);
            const double a = 210.0 * std::clamp(1.0 - edge, 0.0, 1.0);
            const auto g = static_cast<uint32_t>(std::lround(a));
            mask.At(x, y) = 0xFF000000u | g << 16 | g << 8 | g;
        }
    data.ActivePictures.emplace_back();
    data.ActivePictures.back().Assign(mask);
    const int index = static_cast<int>(data.ActivePictures.size()) - 1;
    for (auto& d : data.ObjectList)
        if (auto* b = dynamic_cast<TbsDataSkinStdButton*>(d.get()))
            b->AlphaMaskPictureIndex = b->AlphaMaskActivePictureIndex = b->AlphaMaskInActivePictureIndex = index;
}

int RunLayerBorderPage(const std::string& skins, const std::string& png, int exitAfter)
{
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    std::unique_ptr<skingallery::Skin> loaded[3] = {skingallery::LoadSkin(skins + "/skin1.skn"),
                                                    skingallery::LoadSkin(skins + "/skin2.skn"),
                                                    skingallery::LoadSkin(skins + "/skin1.skn")};
    if (!loaded[0] || !loaded[1] || !loaded[2]) return 1;
    MakeFullBorder(loaded[2]->data.LayerFrame);
    MaskCaptionButtons(loaded[2]->data);
    // The backdrop: a plain grey form under the two skinned ones.
    auto* backdrop = Application->CreateForm<TForm>();
    backdrop->SetBorderStyle(TFormBorderStyle::bsNone);
    backdrop->SetBounds(0, 0, 1270, 520);
    backdrop->SetColor(TColor(0xC8C8C8));
    backdrop->Show();
    // The application's hint lives on its main form.
    auto* hint = new TbsSkinHint(backdrop);
    hint->SkinData = &loaded[0]->data;
    static const char* const captions[3] = {"Hall (skin 1)", "Room (skin 2)", "Full border (skin 1)"};
    for (int i = 0; i < 3; ++i) {
        auto* form = new TForm(Application);
        form->SetCaption(captions[i]);
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(20 + i * 415, 60, 400, 380);
        auto* skf = new TbsSkinForm(form);
        skf->SetSkinData(&loaded[i]->data);
        // The caption buttons tell what they do when the pointer rests on them.
        skf->SetSkinHint(hint);
        skf->ShowObjectHint = true;
        auto* label = new TLabel(form);
        label->SetParent(form);
        label->SetBounds(20, 20, 340, 20);
        label->SetCaption(win::CanBlendTranslucentWindows() ? "The display blends: soft border shown"
                                                            : "No blending on this display: border left out");
        form->Show();
    }
    return skingallery::ShowDesktopPage(png, exitAfter);
}

const bool registered = skingallery::RegisterPage("layerborder", RunLayerBorderPage);

} // namespace
