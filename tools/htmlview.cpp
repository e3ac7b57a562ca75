// htmlview: opens a page (a file path, file:, http: or https: address) in a
// window through the HTML view, for trying pages by hand. Every navigation
// is printed; links to other schemes ("room:…") are printed and cancelled.
//   htmlview <page> [--exit-after ms] [--shot file.png]
// --shot saves the window (headless display) once the page is complete.
// The page sits on a form as THtmlView, as the client's windows place it.

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Gdi.h"
#include "platform/win/drivers/headless/Headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Followable(const std::string& url)
{
    auto starts = [&](const char* p) { return url.compare(0, std::strlen(p), p) == 0; };
    if (starts("http://") || starts("https://") || starts("file:") || starts("about:")) return true;
    size_t colon = url.find(':');
    // No scheme (or a drive letter): a path.
    return colon == std::string::npos || colon == 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string page = "about:blank";
    std::string shot;
    int exitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) exitAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
        else page = argv[i];
    }

    Application->Initialize();
    auto* form = Application->CreateForm<TForm>();
    form->SetCaption("htmlview");
    form->SetBounds(80, 60, 800, 600);
    auto* view = new THtmlView(form);
    view->SetParent(form);
    view->SetAlign(TAlign::alClient);
    view->OnBeforeNavigate2 = [](TObject*, const std::string& url, bool& cancel) {
        std::printf("navigate %s\n", url.c_str());
        std::fflush(stdout);
        cancel = !Followable(url);
    };
    view->OnDocumentComplete = [&](TObject*, const std::string& url) {
        std::printf("complete %s\n", url.c_str());
        std::fflush(stdout);
        form->SetCaption("htmlview - " + url);
        if (!shot.empty()) {
            win::PaintAllNow();
            if (win::headless::Active()) win::headless::SaveWindowShot(form->Handle(), shot);
        }
    };
    if (exitAfter > 0) {
        auto* quit = new TTimer(form);
        quit->SetInterval(static_cast<win::UINT>(exitAfter));
        quit->SetOnTimer([](TObject*) { Application->Terminate(); });
        quit->SetEnabled(true);
    }
    form->Show();
    view->SetFocus();
    view->Navigate(page);
    Application->Run();
    return 0;
}
