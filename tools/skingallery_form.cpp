// What every form page of skingallery shares: its form and how it is shown.

#include "tools/skingallery_pages.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/win/Driver.h"
#include "platform/win/drivers/headless/Headless.h"

#include <cstdio>

// Prepares a borderless 800 x 600 form and carries pages through painting to a picture or a
// message loop. NewPageForm comes first, since it picks the driver and initializes Application.
// ShowPageForm saves just the form's window and ShowDesktopPage the whole screen; both handle
// messages and paint beforehand, and without a png path go on to RunShownPage. A picture that
// can't be saved gives 1.
TForm* skingallery::NewPageForm(const std::string& png)
{
    if (!png.empty()) win::headless::Use();
    Application->Initialize();
    auto* f = Application->CreateForm<TForm>();
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, 800, 600);
    f->SetColor(clBtnFace);
    return f;
}

int skingallery::ShowPageForm(TForm* f, const std::string& png, int exitAfter)
{
    f->Show();
    Application->ProcessMessages();
    win::PaintAllNow();
    if (!png.empty()) {
        if (!win::headless::SaveWindowShot(f->Handle(), png)) return 1;
        std::printf("ready headless\n");
        return 0;
    }
    return RunShownPage(exitAfter);
}

int skingallery::RunShownPage(int exitAfter)
{
    TTimer quit(nullptr);
    // With exitAfter at 0 or less the timer stays off and the page runs until it is closed.
    quit.SetEnabled(exitAfter > 0);
    quit.SetInterval(exitAfter > 0 ? static_cast<win::UINT>(exitAfter) : 1000);
    quit.SetOnTimer([](TObject*) { Application->Terminate(); });
    std::printf("ready %s\n", win::CurrentDriverName().c_str());
    // Flushed so that a program reading the output gets the line before the loop starts.
    std::fflush(stdout);
    if (Application->MainForm)
        Application->Run(); // ends with the main form
    else
        while (!Application->Terminated()) Application->HandleMessage();
    return 0;
}

int skingallery::ShowDesktopPage(const std::string& png, int exitAfter)
{
    Application->ProcessMessages();
    win::PaintAllNow();
    if (png.empty()) return RunShownPage(exitAfter);
    if (!win::headless::SaveScreenshot(png)) return 1;
    std::printf("ready headless\n");
    return 0;
}
