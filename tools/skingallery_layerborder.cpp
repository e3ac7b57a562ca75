// The gallery's layered-border page: a skinned form for each default skin
// with the skin's soft border around it, on a plain grey backdrop so that
// the shadow can be judged (with a compositing manager under X; without
// one the border is left out). With a PNG path the whole headless desktop
// is written.

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinForm.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

int RunLayerBorderPage(const std::string& skins, const std::string& png, int exitAfter)
{
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    std::unique_ptr<skingallery::Skin> loaded[2] = {skingallery::LoadSkin(skins + "/skin1.skn"),
                                                    skingallery::LoadSkin(skins + "/skin2.skn")};
    if (!loaded[0] || !loaded[1]) return 1;
    // The backdrop: a plain grey form under the two skinned ones.
    auto* backdrop = Application->CreateForm<TForm>();
    backdrop->SetBorderStyle(TFormBorderStyle::bsNone);
    backdrop->SetBounds(0, 0, 940, 520);
    backdrop->SetColor(TColor(0xC8C8C8));
    backdrop->Show();
    for (int i = 0; i < 2; ++i) {
        auto* form = new TForm(Application);
        form->SetCaption(i == 0 ? "Hall (skin 1)" : "Room (skin 2)");
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(40 + i * 460, 60, 400, 380);
        auto* skf = new TbsSkinForm(form);
        skf->SetSkinData(&loaded[i]->data);
        auto* label = new TLabel(form);
        label->SetParent(form);
        label->SetBounds(20, 20, 340, 20);
        label->SetCaption(win::CanBlendTranslucentWindows() ? "The display blends: soft border shown"
                                                            : "No blending on this display: border left out");
        form->Show();
    }
    Application->ProcessMessages();
    win::PaintAllNow();
    if (!png.empty()) {
        if (!win::headless::SaveScreenshot(png)) return 1;
        std::printf("ready headless\n");
        return 0;
    }
    return skingallery::ShowPageForm(backdrop, "", exitAfter);
}

const bool registered = skingallery::RegisterPage("layerborder", RunLayerBorderPage);

} // namespace
