// avdemo: the own stream (left frame) sent through an in-process media relay
// and received by a second, floating frame (right), both controls from
// libAVEngine.so as the client loads it.
//   avdemo [--exit-after ms]

#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/frameAVShow.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/win/Files.h"
#include "server/MediaRelay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    int exitAfter = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc)
            exitAfter = std::atoi(argv[++i]);

    server::MediaRelay relay;
    if (!relay.Start()) {
        std::fprintf(stderr, "avdemo: no relay\n");
        return 1;
    }
    const uint16_t port = relay.OpenStream(12345);

    Application->Initialize();
    // The placeholder pictures, from the program folder's resource pack.
    gResDLL = std::make_unique<TResDLL>(win::ExeFolder() + kResPackFileName);
    auto* form = Application->CreateForm<TForm>();
    form->SetCaption("avdemo");
    form->SetBounds(60, 60, 410, 240);
    auto* own = new TframeAVShow(form);
    own->SetParent(form);
    own->SetBounds(10, 10, 185, 195);
    auto* other = new TframeAVShow(form);
    other->SetParent(form);
    other->SetBounds(205, 10, 185, 195);
    other->MakeFloating();
    other->OnCloseVideo = [](int32_t id) { std::printf("close %d\n", id); std::fflush(stdout); };
    form->Show();
    try {
        other->Start(false, 12345, "Demo User", 3, u"127.0.0.1", port, 100, 0);
        if (!std::getenv("AVDEMO_IDLE_OWN"))
            own->Start(true, 12345, "Demo User", 1, u"127.0.0.1", port, 100, 1);
    } catch (const Exception& e) {
        std::fprintf(stderr, "avdemo: %s\n", e.Message.c_str());
        return 1;
    }
    if (exitAfter > 0) {
        auto* quit = new TTimer(form);
        quit->SetInterval(win::UINT(exitAfter));
        quit->SetOnTimer([](TObject*) { Application->Terminate(); });
        quit->SetEnabled(true);
    }
    Application->Run();
    return 0;
}
