#include "platform/components/Application.h"

#include "platform/components/Dialogs.h"
#include "platform/components/WinControl.h"
#include "platform/win/Screen.h"

using namespace win;

TApplication* Application = new TApplication();

TApplication::TApplication() : TComponent(nullptr)
{
    SetDispatchExceptionSink([this](TObject* sender) { HandleException(sender); });
}

void TApplication::HookMessages()
{
    SetMessageFilter([this](MSG& m) { return Filter(m); });
}

void TApplication::ResetForTests()
{
    terminated_ = false;
    modalLevel_ = 0;
    MainForm = nullptr;
}

bool TApplication::Filter(MSG& msg)
{
    try {
        bool handled = false;
        if (OnMessage) OnMessage(msg, handled);
        if (handled) return true;
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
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
            const bool trail = afterLead_;
            const unsigned ch = static_cast<unsigned char>(msg.wParam);
            afterLead_ = !trail && ch >= 0x81 && ch <= 0xFE;
            if (!trail && !afterLead_) notify = msg.message == WM_CHAR ? CN_CHAR : CN_SYSCHAR;
            break;
        }
        default: break;
        }
        if (notify) {
            HWND h = msg.hwnd;
            TWinControl* c = nullptr;
            while (h && !(c = FindControl(h))) h = GetParent(h);
            if (c && c->Perform(notify, msg.wParam, msg.lParam)) return true;
        }
    } catch (...) {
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
    if (!std::current_exception()) return;
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        if (OnException) OnException(sender, e);
        else ShowException(e);
    } catch (const std::exception& e) {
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
    if (modalLevel_++ == 0 && OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished()
{
    if (modalLevel_ > 0 && --modalLevel_ == 0 && OnModalEnd) OnModalEnd(this);
}
