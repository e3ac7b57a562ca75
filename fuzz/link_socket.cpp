// The login socket library's receive side (libLinkHost): a login server on
// the loopback sends the input's bytes in pieces of the size its first byte
// asks for. The program must hear exactly the packets the stream holds,
// each whole and unchanged, in order, however the network cut them; a
// stream that breaks the framing ends the connection after the packets
// before it, and nothing is heard after the close.

#include "fuzz/Loopback.h"
#include "libs/sdk/ClientSocket.h"
#include "libs/sdk/HostApplication.h"
#include "libs/sdk/LoginPackets.h"
#include "platform/win/Synchronize.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" void SetHostApplication(const sdk::THostApplication* AApplication);
extern "C" sdk::IClientSocket* CreateClientSocket();

namespace {

class Sink final : public sdk::IClientSocketSink {
public:
    std::vector<std::string> packets;
    bool connected = false, closed = false;

    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override
    {
        if (iid == sdk::IID_IClientSocketSink || iid == sdk::IID_IInterface) {
            *obj = static_cast<sdk::IClientSocketSink*>(this);
            return sdk::S_OK;
        }
        *obj = nullptr;
        return sdk::E_NOINTERFACE;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t OnConnect(int32_t AError, int32_t, sdk::IInterface*) override
    {
        connected = AError == 0;
        return 0;
    }
    int32_t OnReceive(const void* APacket, int32_t, sdk::IInterface*) override
    {
        if (closed || !APacket) std::abort();
        // A packet's length is told by its id, as the program reads it.
        uint32_t id = 0;
        std::memcpy(&id, static_cast<const char*>(APacket) + 4, sizeof id);
        const size_t n = sdk::LoginPacketSize(id);
        if (n == 0) std::abort();
        packets.emplace_back(static_cast<const char*>(APacket), n);
        return 0;
    }
    int32_t OnClose(sdk::IInterface*, int32_t) override
    {
        closed = true;
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static uint16_t port = 0;
    static const int listener = [] {
        const int fd = fuzzloop::ListenAsTheProgram(&port);
        SetHostApplication(sdk::HostApplication());
        return fd;
    }();

    // The packets the stream holds, framed as a whole.
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> expected;
    for (size_t at = 0;;) {
        const sdk::Frame f = sdk::FrameLoginPacket(data + 1 + at, stream.size() - at);
        if (f.result != sdk::FrameResult::Packet) break;
        expected.push_back(stream.substr(at, f.size));
        at += f.size;
    }

    Sink sink;
    sdk::IClientSocket* socket = CreateClientSocket();
    if (!socket) std::abort();
    socket->AddRef();
    socket->SetSink(&sink);
    socket->Connect("127.0.0.1", port);
    const int peer = fuzzloop::Accept(listener);
    fuzzloop::SendInPieces(peer, stream, 1 + data[0] % 64 * (data[0] & 0x80 ? 37 : 1));
    // However long it takes: a close that never comes is a hang, which the
    // fuzzer's time-out reports.
    win::WaitWhileSynchronizing([&] { return sink.closed; });
    close(peer);
    if (!sink.connected || sink.packets != expected) std::abort();
    socket->Close(0);
    socket->SetSink(nullptr);
    socket->Release();
    while (win::CheckSynchronize()) {
    }
    return 0;
}
