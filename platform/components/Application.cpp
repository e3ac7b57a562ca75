/*
 * Puts each queued message through one filter before it is dispatched, and brings exceptions from
 * handlers to one place. The loop entries call HookMessages first, which hands Filter to the
 * window layer. A message then passes the hooks, OnMessage, the hint engine, the tracking of the
 * control under the pointer and last the key steps, and a step that claims it ends the walk. Run,
 * HandleMessage and Terminate share terminated_, and ModalStarted and ModalFinished must be called
 * in pairs to keep modalLevel_ right.
 */
#include "platform/components/Application.h"
#include "platform/win/Encoding.h"

#include "platform/components/Dialogs.h"
#include "platform/components/WinControl.h"
#include "platform/win/Screen.h"

#include <algorithm>

using namespace win;

// Made during static initialization, so static initializers in other files cannot count on it
// being set.
TApplication* Application = new TApplication();

namespace {

// A speech bubble, white on a round blue plate: the program has no picture
// file of its own to load, and a tray icon must show something.
win::Image ProgramIcon()
{
    constexpr int kSide = 48;
    win::Image img(kSide, kSide, 0);
    img.hasAlpha = true;
    auto inEllipse = [](double x, double y, double cx, double cy, double rx, double ry) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Sampled at pixel centres, which keeps the plate symmetric about 24: columns 0 and 47
            // give 0.5 and 47.5, both 23.5 from the centre and so outside the radius of 23.
            const double px = x + 0.5, py = y + 0.5;
            if (!inEllipse(px, py, 24, 24, 23, 23)) continue;
            uint32_t c = 0xFF1E78D2u;
            const bool bubble = inEllipse(px, py, 24, 21, 15, 11);
            // The tail, a triangle below the bubble's lower left.
            const bool tail = py >= 28 && py <= 38 && px >= 14 && px <= 24 && (px - 14) >= (py - 28) * 0.6 &&
                              (24 - px) >= (py - 28);
            if (bubble || tail) c = 0xFFFFFFFFu;
            img.At(x, y) = c;
        }
    return img;
}

} // namespace

TApplication::TApplication() : TComponent(nullptr), Icon(ProgramIcon())
{
    // The sink has to be called while the exception is still being handled, because
    // HandleException finds it through std::current_exception.
    SetDispatchExceptionSink([this](TObject* sender) { HandleException(sender); });
}

void TApplication::HookMessages()
{
    SetMessageFilter([this](MSG& m) { return Filter(m); });
}

void TApplication::ResetForTests()
{
    // nextHookId_ is left counting, so an id kept from before the reset cannot match a hook added
    // after it.
    terminated_ = false;
    hooks_.clear();
    ShowHint = true;
    HintPause = 500;
    HintShortPause = 50;
    HintHidePause = 2500;
    OnShowHint = nullptr;
    HintWindowClass = nullptr;
    modalLevel_ = 0;
    MainForm = nullptr;
}

int TApplication::AddMessageHook(TMessageHook hook)
{
    hooks_.push_back(Hook{nextHookId_, std::move(hook)});
    return nextHookId_++;
}

void TApplication::RemoveMessageHook(int id)
{
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

bool TApplication::RunHooks(MSG& msg)
{
    // A hook may add or remove hooks (its own loop ending): ids taken now,
    // each looked up again before it runs.
    std::vector<int> ids;
    ids.reserve(hooks_.size());
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) ids.push_back(it->id);
    // A hook added during this walk is not in ids and first sees the next message; one removed by
    // an earlier hook is skipped.
    for (int id : ids) {
        auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; });
        if (it == hooks_.end()) continue;
        const TMessageHook hook = it->hook; // alive while it runs, even if removed
        if (hook(msg)) return true;
    }
    return false;
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // With hints_ cleared the getters answer nullptr, and the next mouse message makes a new
    // engine.
    if (operation == TOperation::opRemove && component == hints_) hints_ = nullptr;
}

void TApplication::CancelHint()
{
    if (hints_) hints_->CancelHint();
}

THintWindow* TApplication::ShownHint() { return hints_ ? hints_->ShownHint() : nullptr; }

TControl* TApplication::HintControl() const { return hints_ ? hints_->HintControl() : nullptr; }

bool TApplication::Filter(MSG& msg)
{
    try {
        if (RunHooks(msg)) return true;
        bool handled = false;
        if (OnMessage) OnMessage(msg, handled);
        if (handled) return true;
        const bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
        // WM_MOUSELEAVE lies outside the WM_MOUSEFIRST..WM_MOUSELAST range, so it is asked for by
        // itself. It reaches the hints but not the tracking below.
        if (mouse || msg.message == WM_MOUSELEAVE) {
            if (!hints_) {
                hints_ = new TApplicationHints(this);
                hints_->FreeNotification(this);
            }
            hints_->MouseMessage(msg);
        }
        if (mouse) {
            SetMouseControl(FindControlAtScreen(msg.pt));
            if (msg.message == WM_MOUSEMOVE && FindControl(msg.hwnd)) {
                // Hear when the pointer leaves the window for a place with no window of ours.
                TRACKMOUSEEVENT tme;
                tme.dwFlags = TME_LEAVE;
                tme.hwndTrack = msg.hwnd;
                TrackMouseEvent(&tme);
            }
        }
        UINT notify = 0;
        switch (msg.message) {
        case WM_KEYDOWN: notify = CN_KEYDOWN; break;
        case WM_SYSKEYDOWN: notify = CN_SYSKEYDOWN; break;
        case WM_CHAR:
        case WM_SYSCHAR: {
            // Only a whole single-byte character may be an accelerator. Where 0x83 is a lead byte,
            // 0x83 0x41 sends nothing: the first sets afterLead_, the second clears it as the
            // trail. A following 0x41 alone sends CN_CHAR. Testing trail first keeps a trail byte
            // in the lead range from being taken for a new lead.
            const bool trail = afterLead_;
            const unsigned ch = static_cast<unsigned char>(msg.wParam);
            afterLead_ = !trail && IsDBCSLeadByte(static_cast<unsigned char>(ch));
            if (!trail && !afterLead_) notify = msg.message == WM_CHAR ? CN_CHAR : CN_SYSCHAR;
            break;
        }
        default: break;
        }
        if (notify) {
            // The window may have no control of its own, so the nearest parent window with one
            // gets the key.
            HWND h = msg.hwnd;
            TWinControl* c = nullptr;
            while (h && !(c = FindControl(h))) h = GetParent(h);
            if (c && c->Perform(notify, msg.wParam, msg.lParam)) return true;
        }
    } catch (...) {
        // A message whose handling threw counts as taken and is not dispatched.
        HandleException(this);
        return true;
    }
    return false;
}

void TApplication::TrackMouse()
{
    POINT p;
    GetCursorPos(&p);
    SetMouseControl(FindControlAtScreen(p));
}

void TApplication::ProcessMessages()
{
    HookMessages();
    PumpMessages();
    // Handlers may have moved or closed controls under a resting pointer, so the control is looked
    // up again without waiting for a mouse message.
    TrackMouse();
}

void TApplication::HandleMessage()
{
    HookMessages();
    MSG m;
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) terminated_ = true;
        else ProcessQueuedMessage(m);
    } else {
        PaintAllNow();
    }
}

void TApplication::Run()
{
    HookMessages();
    if (!MainForm) return;
    if (ShowMainForm) MainForm->Show();
    RunModalLoop([this] { return terminated_ || !MainForm; });
    // Also set when the loop ended because MainForm went, so Terminated tells the truth and a
    // later Terminate posts no WM_QUIT.
    terminated_ = true;
}

void TApplication::Terminate()
{
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::HandleException(TObject* sender)
{
    // A bare throw with no exception in flight would end the program through std::terminate.
    // Otherwise the rethrow below sorts the exception by its type.
    if (!std::current_exception()) return;
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        if (OnException) OnException(sender, e);
        else ShowException(e);
    } catch (const std::exception& e) {
        // Wrapped, so that OnException and ShowException deal with one type only.
        const Exception wrapped(e.what());
        if (OnException) OnException(sender, wrapped);
        else ShowException(wrapped);
    } catch (...) {
        const Exception wrapped("Unknown exception");
        if (OnException) OnException(sender, wrapped);
        else ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception& e)
{
    std::string msg = e.Message;
    if (!msg.empty() && msg.back() != '.') msg += '.';
    MessageBox(msg, Title, MB_OK | MB_ICONSTOP);
}

void TApplication::ModalStarted()
{
    LoopStarted();
    // Only the outermost modal level raises the events: going 0 to 1 calls OnModalBegin, 1 to 2
    // does not. ModalFinished mirrors this, and OnModalEnd runs before the loop is counted as
    // left.
    if (modalLevel_++ == 0 && OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished()
{
    if (modalLevel_ > 0 && --modalLevel_ == 0 && OnModalEnd) OnModalEnd(this);
    LoopFinished();
}

void TApplication::LoopStarted() { LoopBeneathStarted(); }

void TApplication::LoopFinished() { LoopBeneathFinished(); }
