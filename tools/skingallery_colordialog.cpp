// skingallery --page colordialog: the colour dialog in skin 1 (frame and
// controls), opened on a blue; --png writes the dialog window and ends.

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/win/Driver.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinColorDialog.h"

#include <cstdio>

namespace {

// Shows the colour dialog modally and ends it from a timer, because Execute holds the caller until
// the dialog closes. With a png path the timer ticks after 100 ms, saves the dialog's window and
// cancels it; otherwise it cancels after exitAfter ms, or stays off when that is 0 or less. The
// result is 1 if the skin doesn't load or the picture can't be saved.
int RunColorDialogPage(const std::string& skins, const std::string& png, int exitAfter)
{
    auto skin1 = skingallery::LoadSkin(skins + "/skin1.skn");
    if (!skin1) return 1;
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    TbsSkinColorDialog dialog(nullptr);
    dialog.SkinData = dialog.CtrlSkinData = &skin1->data;
    dialog.Color = 0xCC6633;
    int rc = 0;
    TTimer close(nullptr);
    close.SetInterval(png.empty() ? static_cast<win::UINT>(exitAfter > 0 ? exitAfter : 1000) : 100);
    close.SetEnabled(!png.empty() || exitAfter > 0);
    close.SetOnTimer([&](TObject*) {
        // A tick that comes before the dialog has its form does nothing, and the next tick tries
        // again.
        if (!dialog.Form) return;
        if (!png.empty()) {
            win::PaintAllNow();
            rc = win::headless::SaveWindowShot(dialog.Form->Handle(), png) ? 0 : 1;
            std::printf("ready headless\n");
        }
        dialog.Form->ModalResult = mrCancel;
    });
    if (png.empty()) {
        std::printf("ready %s\n", win::CurrentDriverName().c_str());
        std::fflush(stdout);
    }
    dialog.Execute();
    return rc;
}

const bool registered = skingallery::RegisterPage("colordialog", RunColorDialogPage);

} // namespace
