/*
 * Adapts a media session to the COM-style engine interface that a host calls. Host calls go
 * straight to the session, while events travel the other way: from the session's callbacks through
 * PostToUi, the host's PostCall and OnUi to the site. Both ends share a Link, whose self pointer
 * and generation decide on arrival whether a posted call still counts. Start runs Stop first, so a
 * new run never receives calls queued by the one before.
 */
#include "libs/AVEngine/AVControl.h"

#include "platform/win/Bmp.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <string>

namespace av {

namespace {

constexpr sdk::HRESULT E_NOTIMPL = static_cast<sdk::HRESULT>(0x80004001u);

std::u16string_view Wide(const char16_t* s)
{
    return s ? std::u16string_view(s) : std::u16string_view();
}

// Splits the site's caption into at most four lines. GetCaption's count is clamped to 0..256, so a
// negative or oversized answer cannot read outside buf. An empty caption still gives one empty
// line, and "a\n" gives "a" and an empty line, because the loop also runs when at equals the size.
std::vector<std::string> CaptionOf(sdk::IAVEngineSite* site)
{
    std::vector<std::string> lines;
    if (!site)
        return lines;
    char buf[256] = {};
    const int32_t n = site->GetCaption(buf, sizeof buf);
    std::string text(buf, size_t(std::clamp<int32_t>(n, 0, int32_t(sizeof buf))));
    size_t at = 0;
    while (at <= text.size() && lines.size() < 4) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Context of one posted call. The shared link keeps the Link readable even after the control is
// destroyed.
struct Posted {
    std::shared_ptr<void> link;
    int what;
    uint32_t level;
    uint32_t generation;
};

} // namespace

TAVControl::TAVControl(const sdk::THostApplication& app, sdk::IAVEngineSite* site)
    : app_(app), site_(site), link_(std::make_shared<Link>())
{
    link_->self = this;
    session_.OnPicture = [this] {
        // exchange returns the old value, so only the first picture after a clear posts; later
        // ones rely on the call already queued.
        if (!presentPending_.exchange(true))
            PostToUi(Post::Picture, 0);
    };
    session_.OnLevel = [this](uint32_t level) { PostToUi(Post::Level, level); };
}

TAVControl::~TAVControl()
{
    // The session is stopped here rather than by its own destructor: presentPending_, which its
    // callback uses, is declared after session_ and so is destroyed before it.
    link_->self = nullptr;
    session_.Stop();
}

void TAVControl::PostToUi(Post what, uint32_t level)
{
    if (!app_.PostCall)
        return;
    // The generation is stamped when posting: a call stamped 3 is dropped if a Stop has made it 4
    // by the time it arrives.
    auto* p = new Posted{link_, int(what), level, link_->generation.load()};
    app_.PostCall(
        [](void* ctx, int32_t run) {
            // Ownership is taken before any check, so a call with run 0 or a stale one still frees
            // its context.
            std::unique_ptr<Posted> p(static_cast<Posted*>(ctx));
            auto* link = static_cast<Link*>(p->link.get());
            if (!run || !link->self || link->generation.load() != p->generation)
                return;
            // The site's handler may release the control; it lives to the end of this call.
            sdk::ComPtr<sdk::IAVEngine> hold(link->self);
            link->self->OnUi(static_cast<Post>(p->what), p->level);
        },
        p);
}

void TAVControl::OnUi(Post what, uint32_t level)
{
    if (!site_)
        return;
    if (what == Post::Level) {
        site_->FireEvent(sdk::DISPID_AV_VOLUMEOUT, &level);
        return;
    }
    // Cleared before the view is taken, so a picture that arrives during this work posts a call of
    // its own.
    presentPending_ = false;
    int32_t w = 0, h = 0;
    site_->GetViewSize(&w, &h);
    if (w > 0 && h > 0)
        session_.SetViewSize(w, h);
    int pw = 0, ph = 0;
    if (session_.TakeView(shown_, pw, ph))
        site_->Present(shown_.data(), pw, ph);
    if (!firstShown_) {
        firstShown_ = true;
        site_->FireEvent(sdk::DISPID_AV_VIDEOOUT, nullptr);
    }
}

sdk::HRESULT TAVControl::QueryInterface(const sdk::GUID& iid, void** obj)
{
    if (!obj)
        return sdk::E_POINTER;
    *obj = nullptr;
    if (iid == sdk::IID_IInterface || iid == sdk::IID_IAVEngine) {
        AddRef();
        *obj = static_cast<sdk::IAVEngine*>(this);
        return sdk::S_OK;
    }
    return sdk::E_NOINTERFACE;
}

sdk::HRESULT TAVControl::GetTypeInfoCount(uint32_t* ACount)
{
    if (!ACount)
        return sdk::E_POINTER;
    *ACount = 0; // no type information: callers use the direct slots
    return sdk::S_OK;
}
sdk::HRESULT TAVControl::GetTypeInfo(uint32_t, uint32_t, void**) { return E_NOTIMPL; }
sdk::HRESULT TAVControl::GetIDsOfNames(const sdk::GUID&, const char16_t**, uint32_t, uint32_t, int32_t*)
{
    return E_NOTIMPL;
}
sdk::HRESULT TAVControl::Invoke(int32_t, const sdk::GUID&, uint32_t, uint16_t, void*, void*, void*, uint32_t*)
{
    return E_NOTIMPL;
}

sdk::HRESULT TAVControl::Start(const char16_t* AServerIP, uint16_t APort, uint64_t AParam, uint8_t ALocal)
{
    Stop();
    SessionConfig cfg;
    cfg.ip = win::WideToUtf8(Wide(AServerIP));
    cfg.port = APort;
    cfg.pass = AParam; // the room's pass for this stream
    cfg.local = ALocal != 0;
    cfg.caption = CaptionOf(site_);
    if (site_) {
        int32_t w = 0, h = 0;
        site_->GetViewSize(&w, &h);
        if (w > 0 && h > 0)
            session_.SetViewSize(w, h);
    }
    firstShown_ = false;
    return session_.Start(cfg) ? sdk::S_OK : sdk::E_INVALIDARG;
}

sdk::HRESULT TAVControl::Stop()
{
    // The session stops before the generation rises, so calls posted while it is stopping still
    // carry the old number.
    session_.Stop();
    // Whatever the stopped session posted is stale now.
    ++link_->generation;
    // A dropped call never reaches OnUi to clear this flag; left set, it would keep the next run
    // from posting pictures.
    presentPending_ = false;
    return sdk::S_OK;
}

sdk::HRESULT TAVControl::SetParamA(int32_t AValue)
{
    paramA_ = AValue;
    return sdk::S_OK;
}
sdk::HRESULT TAVControl::SetParamB(int32_t AValue)
{
    paramB_ = AValue;
    return sdk::S_OK;
}
sdk::HRESULT TAVControl::Unused5() { return E_NOTIMPL; }
sdk::HRESULT TAVControl::Unused6() { return E_NOTIMPL; }
sdk::HRESULT TAVControl::Unused7() { return E_NOTIMPL; }

sdk::HRESULT TAVControl::EnableVideo(int32_t AOn)
{
    session_.EnableVideo(AOn != 0);
    return sdk::S_OK;
}
sdk::HRESULT TAVControl::EnableAudio(int32_t AOn)
{
    session_.EnableAudio(AOn != 0);
    return sdk::S_OK;
}
sdk::HRESULT TAVControl::Zoom()
{
    session_.ToggleZoom();
    return sdk::S_OK;
}

// The HRESULT reports bad arguments only; AOk tells whether the file was written, so a failed
// write returns S_OK with AOk 0.
sdk::HRESULT TAVControl::SaveSnapshot(const char16_t* APath, uint8_t* AOk)
{
    if (!AOk)
        return sdk::E_POINTER;
    *AOk = 0;
    if (!APath || !*APath)
        return sdk::E_INVALIDARG;
    win::Image picture;
    if (!session_.Snapshot(picture))
        return sdk::S_OK; // nothing shown yet: nothing saved
    picture.hasAlpha = false;
    *AOk = win::WriteFileAtomic(win::WideToAnsi(Wide(APath)), win::EncodeBmp(picture)) ? 1 : 0;
    return sdk::S_OK;
}

} // namespace av
