#pragma once
// The login-server connection of the socket library (libLinkHost.so). The
// library frames received bytes into whole packets and calls the sink on the
// UI thread. Slot order is fixed; unused slots keep their place.

#include <cstdint>

#include "libs/sdk/Interface.h"

namespace sdk {

// {8B0E3918-5139-48DA-BF40-BA95ADCE5964}
inline constexpr GUID IID_IClientSocket{0x8B0E3918, 0x5139, 0x48DA, {0xBF, 0x40, 0xBA, 0x95, 0xAD, 0xCE, 0x59, 0x64}};
// {55FCF8AA-526A-44C2-9AD1-040E07D68A2A}
inline constexpr GUID IID_IClientSocketSink{0x55FCF8AA, 0x526A, 0x44C2, {0x9A, 0xD1, 0x04, 0x0E, 0x07, 0xD6, 0x8A, 0x2A}};

class IClientSocket : public IInterface {
public:
    // The library queries IClientSocketSink from ASink.
    virtual void SetSink(IInterface* ASink) = 0;
    virtual void Unused2() = 0;
    virtual void Unused3() = 0;
    virtual void Unused4() = 0;
    virtual void Unused5() = 0;
    virtual void Unused6() = 0;
    // Asynchronous; closes any previous connection first. AHost: dotted IPv4.
    virtual void Connect(const char* AHost, uint16_t APort) = 0;
    virtual void Unused8() = 0;
    virtual void Send(const void* ABuffer, int32_t ALength) = 0; // one whole packet
    virtual void Close(int32_t AReserved) = 0;                    // no callback after return
};

// Every slot returns -1.
class IClientSocketSink : public IInterface {
public:
    virtual int32_t OnConnect(int32_t AError, int32_t AReserved, IInterface* ASocket) = 0; // 0 = connected
    virtual int32_t OnReceive(const void* APacket, int32_t AReserved, IInterface* ASocket) = 0;
    virtual int32_t OnClose(IInterface* ASocket, int32_t AReserved) = 0;
};

extern "C" {
// Returns a new socket whose reference is not counted yet: the caller takes
// the first one with AddRef (and drops it with Release).
using TCreateClientSocket = IClientSocket* (*)();
}

} // namespace sdk
