// avdemo: the own stream (left) sent through an in-process media relay and
// received by a second control (right), both from libAVEngine.so as the
// client loads it. The caption shows the volume each control reports.
//   avdemo [--exit-after ms]

#include "Client/ClientUI/av/AVEngine.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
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
    auto* form = Application->CreateForm<TForm>();
    form->SetCaption("avdemo");
    form->SetBounds(60, 60, 420, 230);
    auto* own = new TAVEngine(form);
    own->SetParent(form);
    own->SetBounds(10, 10, 190, 174);
    own->PatternCaption = "12345\nDemo User";
    auto* other = new TAVEngine(form);
    other->SetParent(form);
    other->SetBounds(215, 10, 185, 173);
    uint32_t ownVolume = 0, otherVolume = 0;
    auto caption = [&] {
        form->SetCaption("avdemo  own " + std::to_string(ownVolume) + "  received " + std::to_string(otherVolume));
    };
    own->OnVolumeOut = [&](TObject*, uint32_t& v) { ownVolume = v; caption(); };
    other->OnVolumeOut = [&](TObject*, uint32_t& v) { otherVolume = v; caption(); };
    other->OnVideoOut = [](TObject*) { std::printf("first picture received\n"); std::fflush(stdout); };
    form->Show();
    try {
        for (TAVEngine* c : {own, other}) {
            c->SetParamA(2500);
            c->SetParamB(2500);
        }
        other->Start(u"127.0.0.1", port, 100, 0);
        own->Start(u"127.0.0.1", port, 100, 1);
        own->EnableAudio(0);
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
