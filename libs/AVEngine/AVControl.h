#pragma once
// The AV control: IAVEngine over a MediaSession. Calls come on the UI thread;
// the session's threads reach it only through the host's PostCall, and a
// call posted before a Stop (or the control's end) is dropped on arrival.

#include <atomic>
#include <memory>
#include <vector>

#include "libs/AVEngine/MediaSession.h"
#include "libs/sdk/AVEngine.h"

namespace av {

class TAVControl : public sdk::IAVEngine, public sdk::RefCounted<TAVControl> {
public:
    TAVControl(const sdk::THostApplication& app, sdk::IAVEngineSite* site);
    ~TAVControl() override;

    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override;
    int32_t AddRef() override { return AddRefImpl(); }
    int32_t Release() override { return ReleaseImpl(); }

    sdk::HRESULT GetTypeInfoCount(uint32_t* ACount) override;
    sdk::HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override;
    sdk::HRESULT GetIDsOfNames(const sdk::GUID&, const char16_t**, uint32_t, uint32_t, int32_t*) override;
    sdk::HRESULT Invoke(int32_t, const sdk::GUID&, uint32_t, uint16_t, void*, void*, void*, uint32_t*) override;

    sdk::HRESULT Start(const char16_t* AServerIP, uint16_t APort, uint64_t AParam, uint8_t ALocal) override;
    sdk::HRESULT Stop() override;
    sdk::HRESULT SetParamA(int32_t AValue) override;
    sdk::HRESULT SetParamB(int32_t AValue) override;
    sdk::HRESULT Unused5() override;
    sdk::HRESULT Unused6() override;
    sdk::HRESULT Unused7() override;
    sdk::HRESULT EnableVideo(int32_t AOn) override;
    sdk::HRESULT EnableAudio(int32_t AOn) override;
    sdk::HRESULT Zoom() override;
    sdk::HRESULT SaveSnapshot(const char16_t* APath, uint8_t* AOk) override;

    MediaSession& Session() { return session_; }

private:
    // What a posted call needs to find its control, or learn it is gone.
    struct Link {
        TAVControl* self = nullptr; // nulled by the destructor (UI thread)
        std::atomic<uint32_t> generation{0};
    };
    enum class Post { Picture, Level };
    void PostToUi(Post what, uint32_t level);
    void OnUi(Post what, uint32_t level);

    sdk::THostApplication app_{};
    sdk::IAVEngineSite* site_;
    std::shared_ptr<Link> link_;
    MediaSession session_;
    std::vector<uint32_t> shown_; // the picture last presented; its storage goes back to the session
    std::atomic<bool> presentPending_{false};
    bool firstShown_ = false;
    int32_t paramA_ = 0, paramB_ = 0;
};

} // namespace av
