/*
 * Lists capture devices and shows live pictures from one of them through a replaceable set of
 * callbacks, by default backed by functions looked up in libAVEngine.so. For a preview, the graph
 * is made active, RenderPreview is given a device moniker and a window, and Play starts the timer.
 * Each tick then pulls one picture at the window's size from the source and hands it to the
 * window, which keeps it for painting. Device controls use a handle of their own and need no
 * graph. The backend is shared by the whole process.
 */
#include "Client/ClientUI/av/VideoCapture.h"

#include "Client/ClientUI/av/AVEngine.h"
#include "libs/sdk/AVEngine.h"
#include "platform/components/Timer.h"
#include "platform/win/DynLib.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A pointer stays null when the library or that one function is not found, so the backend's
// callbacks test what they need before calling.
struct Library {
    sdk::TEnumCaptureDevices enumerate = nullptr;
    sdk::TOpenCapturePreview open = nullptr;
    sdk::TReadCapturePreview read = nullptr;
    sdk::TCloseCapturePreview close = nullptr;
    sdk::TOpenCaptureControls openControls = nullptr;
    sdk::TListCaptureControls listControls = nullptr;
    sdk::TGetCaptureControl getControl = nullptr;
    sdk::TSetCaptureControl setControl = nullptr;
    sdk::TCloseCaptureControls closeControls = nullptr;
};

// Loaded once and kept, as the AV control's library is.
const Library& AVLibrary()
{
    // The initializer runs once, even with several threads arriving together. A failed load is
    // kept as well: the pointers then stay null and no later call tries again.
    static const Library lib = [] {
        Library l;
        if (win::HMODULE h = win::LoadLibrary("libAVEngine.so")) {
            l.enumerate = reinterpret_cast<sdk::TEnumCaptureDevices>(win::GetProcAddress(h, "EnumCaptureDevices"));
            l.open = reinterpret_cast<sdk::TOpenCapturePreview>(win::GetProcAddress(h, "OpenCapturePreview"));
            l.read = reinterpret_cast<sdk::TReadCapturePreview>(win::GetProcAddress(h, "ReadCapturePreview"));
            l.close = reinterpret_cast<sdk::TCloseCapturePreview>(win::GetProcAddress(h, "CloseCapturePreview"));
            l.openControls = reinterpret_cast<sdk::TOpenCaptureControls>(win::GetProcAddress(h, "OpenCaptureControls"));
            l.listControls = reinterpret_cast<sdk::TListCaptureControls>(win::GetProcAddress(h, "ListCaptureControls"));
            l.getControl = reinterpret_cast<sdk::TGetCaptureControl>(win::GetProcAddress(h, "GetCaptureControl"));
            l.setControl = reinterpret_cast<sdk::TSetCaptureControl>(win::GetProcAddress(h, "SetCaptureControl"));
            l.closeControls =
                reinterpret_cast<sdk::TCloseCaptureControls>(win::GetProcAddress(h, "CloseCaptureControls"));
        }
        return l;
    }();
    return lib;
}

class LibraryPreview : public IPreviewSource {
public:
    explicit LibraryPreview(void* p) : p_(p) {}
    // No null check is needed: Open creates this object only after finding open, read and close,
    // and only for a non-null handle.
    ~LibraryPreview() override { AVLibrary().close(p_); }
    bool Take(uint32_t* px, int w, int h) override { return AVLibrary().read(p_, px, w, h) == 1; }

private:
    void* p_;
};

class LibraryControls : public ICaptureControls {
public:
    explicit LibraryControls(void* c) : c_(c) {}
    ~LibraryControls() override { AVLibrary().closeControls(c_); }
    int List(std::vector<TCaptureControl>& out) override
    {
        out.clear();
        const Library& lib = AVLibrary();
        // The count may grow between the two calls: the second is believed
        // only up to the room given.
        int32_t n = lib.listControls(c_, nullptr, 0);
        // Zero controls is a success with an empty list; a negative answer is an error returned
        // with its sign turned, so -5 becomes 5.
        if (n <= 0)
            return -n;
        std::vector<sdk::TCaptureControl> raw(static_cast<size_t>(n));
        n = lib.listControls(c_, raw.data(), n);
        if (n < 0)
            return -n;
        // With room for 8, an answer of 10 keeps 8 entries, and an answer of 6 drops the two
        // unused ones at the end.
        raw.resize(std::min(raw.size(), size_t(n)));
        // strnlen stops at the array's end, so a name that fills it without a terminator is still
        // read within bounds.
        for (const sdk::TCaptureControl& r : raw)
            out.push_back({r.Id, std::string(r.Name, strnlen(r.Name, sizeof r.Name)), r.Min, r.Max, r.Step,
                           r.Default, r.Value});
        return 0;
    }
    int Get(uint32_t id, int32_t& value) override { return AVLibrary().getControl(c_, id, &value); }
    int Set(uint32_t id, int32_t value) override { return AVLibrary().setControl(c_, id, value); }

private:
    void* c_;
};

TCaptureBackend LibraryBackend()
{
    TCaptureBackend b;
    b.List = [] {
        std::vector<TCaptureDeviceInfo> out;
        const Library& lib = AVLibrary();
        if (!lib.enumerate)
            return out;
        // The first call only asks for the size. At least one byte is reserved, so an answer of 0
        // or less still gives a buffer holding a terminator.
        std::string text(size_t(std::max(lib.enumerate(nullptr, 0), 1)), '\0');
        lib.enumerate(text.data(), int32_t(text.size()));
        text.resize(text.find('\0'));
        size_t at = 0;
        while (at < text.size()) {
            // The last line needs no newline, since a failed find is cut back to the text's end.
            // Each line splits at its first tab: "a\tb\nc" gives the pair a, b, and c is dropped
            // for having no tab.
            const size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            const size_t tab = line.find('\t');
            if (tab != std::string::npos)
                out.push_back({line.substr(0, tab), line.substr(tab + 1)});
            at = end + 1;
        }
        return out;
    };
    b.Open = [](const std::string& moniker) -> std::unique_ptr<IPreviewSource> {
        const Library& lib = AVLibrary();
        if (!lib.open || !lib.read || !lib.close)
            return nullptr;
        void* p = lib.open(moniker.c_str());
        return p ? std::make_unique<LibraryPreview>(p) : nullptr;
    };
    b.Controls = [](const std::string& moniker, int& error) -> std::unique_ptr<ICaptureControls> {
        const Library& lib = AVLibrary();
        // All five are required up front because LibraryControls calls them unchecked.
        if (!lib.openControls || !lib.listControls || !lib.getControl || !lib.setControl || !lib.closeControls) {
            error = ENOSYS;
            return nullptr;
        }
        int32_t err = 0;
        void* c = lib.openControls(moniker.c_str(), &err);
        // A failed open never reports 0: without a code from the library it becomes ENODEV.
        error = c ? 0 : (err ? int(err) : ENODEV);
        return c ? std::make_unique<LibraryControls>(c) : nullptr;
    };
    return b;
}

TCaptureBackend& Backend()
{
    static TCaptureBackend b = LibraryBackend();
    return b;
}

} // namespace

TCaptureBackend& CaptureBackend() { return Backend(); }
void SetCaptureBackend(TCaptureBackend ABackend) { Backend() = std::move(ABackend); }
void ResetCaptureBackend() { Backend() = LibraryBackend(); }

TSysDevEnum::TSysDevEnum()
{
    // The devices are read once, here; a device plugged in later needs a new TSysDevEnum.
    if (CaptureBackend().List)
        devices_ = CaptureBackend().List();
}

// ---------------------------------------------------------------- window

TVideoWindow::TVideoWindow(TComponent* AOwner) : TCustomControl(AOwner) {}

void TVideoWindow::ShowPicture(std::vector<uint32_t> APixels, int AWidth, int AHeight)
{
    // A picture whose pixel count does not match its size is ignored and the previous one stays.
    // Widening before the multiplication keeps the product from overflowing int.
    if (AWidth <= 0 || AHeight <= 0 || APixels.size() != size_t(AWidth) * size_t(AHeight))
        return;
    picture_ = std::move(APixels);
    pictureW_ = AWidth;
    pictureH_ = AHeight;
    Invalidate();
}

void TVideoWindow::Clear()
{
    picture_.clear();
    Invalidate();
}

void TVideoWindow::Paint() { DrawVideoPicture(Canvas(), picture_, pictureW_, pictureH_, GetWidth(), GetHeight()); }

// ---------------------------------------------------------------- graph

TFilterGraph::TFilterGraph(TComponent* AOwner) : TComponent(AOwner), timer_(new TTimer(this))
{
    timer_->SetEnabled(false);
    timer_->SetInterval(kFrameMs);
    timer_->SetOnTimer([this](TObject*) { NextPicture(); });
}

TFilterGraph::~TFilterGraph() = default;

void TFilterGraph::SetActive(bool AValue)
{
    // Turning off halts the timer but keeps the source open; turning on only permits
    // RenderPreview, and Play is still needed.
    if (!AValue)
        Stop();
    active_ = AValue;
}

bool TFilterGraph::RenderPreview(const std::string& AMoniker, TVideoWindow* AWindow)
{
    // The old source is released before the new one is opened, so the same device can be chosen
    // again; a failed call therefore leaves no preview at all.
    ClearGraph();
    if (!active_ || !AWindow || !CaptureBackend().Open)
        return false;
    source_ = CaptureBackend().Open(AMoniker);
    if (!source_)
        return false;
    window_ = AWindow;
    return true;
}

void TFilterGraph::Play()
{
    if (source_ && window_)
        timer_->SetEnabled(true);
}

void TFilterGraph::Stop() { timer_->SetEnabled(false); }

bool TFilterGraph::Running() const { return timer_->GetEnabled(); }

void TFilterGraph::ClearGraph()
{
    // The timer stops before the source goes. The window is not owned and must outlive its use
    // here, as Clear is called on it.
    Stop();
    source_.reset();
    if (window_)
        window_->Clear();
    window_ = nullptr;
}

void TFilterGraph::NextPicture()
{
    if (!source_ || !window_)
        return;
    // The size is taken anew on each tick, so pictures follow a resized window; the minimum of 1
    // keeps the buffer non-empty.
    const int w = std::max(1, window_->GetWidth()), h = std::max(1, window_->GetHeight());
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    // When no picture is ready the last one stays on screen.
    if (source_->Take(px.data(), w, h))
        window_->ShowPicture(std::move(px), w, h);
}
