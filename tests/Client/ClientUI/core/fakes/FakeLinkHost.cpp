// A stand-in of the socket library for the bridge's tests. It appends one
// line per event to the file named by FAKE_LINKHOST_LOG: "load" and "unload"
// of the library, "create" and "release" of a socket. FAKE_LINKHOST_NIL=1
// makes the factory return nil. Built without the factory export as well.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libs/sdk/ClientSocket.h"

namespace {

void Note(const char* what)
{
    const char* path = std::getenv("FAKE_LINKHOST_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

__attribute__((constructor)) void Loaded() { Note("load"); }
__attribute__((destructor)) void Unloaded() { Note("unload"); }

class FakeSocket final : public sdk::IClientSocket {
public:
    sdk::HRESULT QueryInterface(const sdk::GUID&, void** obj) override
    {
        *obj = nullptr;
        return sdk::E_NOINTERFACE;
    }
    int32_t AddRef() override { return ++refs_; }
    int32_t Release() override
    {
        const int32_t left = --refs_;
        if (left == 0) {
            Note("release");
            delete this;
        }
        return left;
    }
    void SetSink(sdk::IInterface*) override {}
    void Unused2() override {}
    void Unused3() override {}
    void Unused4() override {}
    void Unused5() override {}
    void Unused6() override {}
    void Connect(const char*, uint16_t) override {}
    void Unused8() override {}
    void Send(const void*, int32_t) override {}
    void Close(int32_t) override {}

private:
    ~FakeSocket() = default;
    int32_t refs_ = 0;
};

} // namespace

#ifndef FAKE_WITHOUT_FACTORY
extern "C" sdk::IClientSocket* CreateClientSocket()
{
    const char* nil = std::getenv("FAKE_LINKHOST_NIL");
    if (nil && std::strcmp(nil, "1") == 0)
        return nullptr;
    Note("create");
    return new FakeSocket;
}
#endif
