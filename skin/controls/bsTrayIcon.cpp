#include "skin/controls/bsTrayIcon.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Form.h"
#include "platform/components/WinControl.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>
#include <memory>

namespace {

constexpr win::UINT kIconId = 1;
constexpr const char* kHiddenClass = "TbsTrayIconWindow";
// Session messages this layer never sends; kept so that the answer is complete.
constexpr win::UINT kQueryEndSession = 0x0011;
constexpr win::UINT kUserChanged = 0x0054;

// Messages the hidden window answers itself so that nothing closes or ends it.
bool KeepsAlive(win::UINT msg)
{
    return msg == win::WM_DESTROY || msg == win::WM_CLOSE || msg == kQueryEndSession ||
           msg == win::WM_QUIT || msg == kUserChanged || msg == win::WM_NCDESTROY;
}

// The pixels of one image-list cell with its transparency: the cell drawn
// over black and over white differs exactly where it lets the ground through.
win::Image CellImage(TImageList* list, int index)
{
    const int w = list->GetWidth(), h = list->GetHeight();
    TBitmap black, white;
    for (TBitmap* b : {&black, &white}) {
        b->SetPixelFormat(TPixelFormat::pf32bit);
        b->SetSize(w, h);
        b->Canvas()->Brush()->SetColor(b == &black ? clBlack : clWhite);
        b->Canvas()->FillRect(win::RECT{0, 0, w, h});
        list->Draw(b->Canvas(), 0, 0, index);
    }
    win::Image out = black.ToImage(), over = white.ToImage();
    out.hasAlpha = true;
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = (out.pixels[i] & 0xFFFFFFu) == (over.pixels[i] & 0xFFFFFFu) ? (out.pixels[i] | 0xFF000000u) : 0u;
    return out;
}

// True when the icon a handler ran for was freed by it.
bool Gone(const std::weak_ptr<TbsTrayIcon*>& alive)
{
    auto p = alive.lock();
    return !p || !*p;
}

} // namespace

TbsTrayIcon::TbsTrayIcon(TComponent* AOwner) : TComponent(AOwner), FAlive(std::make_shared<TbsTrayIcon*>(this))
{
    win::WNDCLASS wc;
    wc.lpfnWndProc = HiddenWndProc;
    wc.lpszClassName = kHiddenClass;
    win::RegisterClass(wc); // fails harmlessly when another icon registered it
    FHandle = win::CreateWindowEx(win::WS_EX_TOOLWINDOW, kHiddenClass, "", win::WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
    win::SetWindowLongPtr(FHandle, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));

    FAnimateTimer = new TTimer(this);
    FAnimateTimer->SetEnabled(false);
    FAnimateTimer->SetInterval(FAnimateTimerInterval);
    FAnimateTimer->SetOnTimer([this](TObject* Sender) { AnimateTick(Sender); });
    FClickTimer = new TTimer(this);
    FClickTimer->SetEnabled(false);
    FClickTimer->SetInterval(win::GetDoubleClickTime());
    FClickTimer->SetOnTimer([this](TObject* Sender) { ClickTimerTick(Sender); });

    HookParent();
}

TbsTrayIcon::~TbsTrayIcon()
{
    *FAlive = nullptr;
    SetIconVisible(false);
    UnhookParent();
    if (FHandle) {
        win::SetWindowLongPtr(FHandle, win::GWLP_USERDATA, 0);
        win::DestroyWindow(FHandle);
    }
    DestroyOwned(); // the timers, while their handlers' object is whole
}

// ---- Properties ----

void TbsTrayIcon::SetIcon(const win::Image& AValue)
{
    FIcon = AValue;
    UpdateTrayIcon();
}

void TbsTrayIcon::SetIconVisible(bool AValue)
{
    if (AValue)
        AddTrayIcon();
    else
        RemoveTrayIcon();
}

int TbsTrayIcon::ListCount() const { return FIconList ? FIconList->Count() : 0; }

void TbsTrayIcon::TakeListIcon(int Index) { FIcon = CellImage(FIconList, Index); }

void TbsTrayIcon::SetIconList(TImageList* AValue)
{
    if (FIconList) RemoveFreeNotification(FIconList);
    FIconList = AValue;
    if (FIconList) FreeNotification(FIconList);
    SetIconIndex(0);
}

void TbsTrayIcon::SetIconIndex(int AValue)
{
    // An empty list counts as none; the index stays within the list.
    const int count = ListCount();
    if (count > 0) {
        FIconIndex = std::clamp(AValue, 0, count - 1);
        TakeListIcon(FIconIndex);
    } else {
        FIconIndex = 0;
    }
    UpdateTrayIcon();
}

void TbsTrayIcon::SetCycleIcons(bool AValue)
{
    FCycleIcons = AValue;
    if (AValue) SetIconIndex(0);
    FAnimateTimer->SetEnabled(AValue);
}

void TbsTrayIcon::SetAnimateTimerInterval(uint32_t AValue)
{
    FAnimateTimerInterval = AValue;
    FAnimateTimer->SetInterval(AValue);
}

void TbsTrayIcon::SetHint(const std::string& AValue)
{
    FHint = AValue;
    UpdateTrayIcon();
}

void TbsTrayIcon::SetShowHint(bool AValue)
{
    FShowHint = AValue;
    UpdateTrayIcon();
}

void TbsTrayIcon::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (AComponent == PopupMenu) PopupMenu = nullptr;
    if (AComponent == FIconList) {
        FIconList = nullptr;
        FIconIndex = 0;
    }
}

// ---- The icon in the tray ----

win::NOTIFYICONDATA TbsTrayIcon::InitIcon() const
{
    win::NOTIFYICONDATA d;
    d.hWnd = FHandle;
    d.uID = kIconId;
    d.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
    d.uCallbackMessage = BSM_TRAYICONCALLBACK;
    d.hIcon = FIcon;
    if (!FHint.empty() && FShowHint) d.szTip = win::CutTrayTip(FHint);
    return d;
}

bool TbsTrayIcon::AddTrayIcon()
{
    FIconVisible = true;
    return win::Shell_NotifyIcon(win::NIM_ADD, InitIcon()) != 0;
}

bool TbsTrayIcon::RemoveTrayIcon()
{
    FIconVisible = false;
    return win::Shell_NotifyIcon(win::NIM_DELETE, InitIcon()) != 0;
}

bool TbsTrayIcon::UpdateTrayIcon() { return win::Shell_NotifyIcon(win::NIM_MODIFY, InitIcon()) != 0; }

void TbsTrayIcon::Loaded()
{
    TComponent::Loaded();
    if (WindowedOwner() && MinimizedOnStart) {
        FIconVisible = true;
        MinimizeToTray = true;
        if (Application) Application->ShowMainForm = false;
    }
    UpdateTrayIcon();
    SetIconVisible(FIconVisible);
}

// ---- Events ----

void TbsTrayIcon::Click()
{
    if (OnClick) OnClick(this);
}

void TbsTrayIcon::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TbsTrayIcon::Cycle()
{
    const int count = ListCount();
    const int next = count > 0 && FIconIndex < count - 1 ? FIconIndex + 1 : 0;
    if (OnCycle) OnCycle(this, next);
}

void TbsTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TbsTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TbsTrayIcon::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TbsTrayIcon::DoMinimizeToTray()
{
    // The icon is the only way back to a hidden main form: where the desktop
    // shows no tray the form stays minimised instead of vanishing.
    if (!UpdateTrayIcon() && !AddTrayIcon()) return;
    HideMainForm();
    SetIconVisible(true);
}

// ---- The main form ----

void TbsTrayIcon::ShowMainForm()
{
    TCustomForm* main = Application ? Application->MainForm : nullptr;
    if (!WindowedOwner() || !main) return;
    // A form shown while still minimised reports that minimise again: not a
    // new request to go to the tray.
    const bool wasMinimizing = FMinimizing;
    FMinimizing = true;
    main->SetVisible(true);
    FMinimizing = wasMinimizing;
    if (main->GetWindowState() == TWindowState::wsMinimized) main->SetWindowState(TWindowState::wsNormal);
    main->Tag = RestoreFromTrayTag;
    win::PostMessage(main->Handle(), BSM_RESTOREFROMTRAY, 0, 0);
}

void TbsTrayIcon::HideMainForm()
{
    TCustomForm* main = Application ? Application->MainForm : nullptr;
    if (!WindowedOwner() || !main) return;
    main->SetVisible(false);
    main->Tag = RestoreFromTrayTag;
}

// ---- The hidden window ----

win::LRESULT TbsTrayIcon::HiddenWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam)
{
    auto* self = reinterpret_cast<TbsTrayIcon*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
    if (!self) return KeepsAlive(msg) ? 1 : win::DefWindowProc(hwnd, msg, wParam, lParam);
    return self->HandleIconMessage(msg, wParam, lParam);
}

win::LRESULT TbsTrayIcon::HandleIconMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam)
{
    if (Msg == BSM_TRAYICONCALLBACK) {
        if (Enabled) HandleCallback(LParam);
        return 0;
    }
    // The tray came (back): its icons are gone.
    if (Msg == win::TaskbarCreatedMessage()) {
        if (FIconVisible) AddTrayIcon();
        return 0;
    }
    if (KeepsAlive(Msg)) return 1;
    return win::DefWindowProc(FHandle, Msg, WParam, LParam);
}

void TbsTrayIcon::HandleCallback(win::LPARAM What)
{
    const TShiftState shift = KeyboardShiftState();
    win::POINT p;
    win::GetCursorPos(&p);
    switch (static_cast<win::UINT>(What)) {
    case win::WM_MOUSEMOVE: MouseMove(shift, p.x, p.y); break;
    case win::WM_LBUTTONDOWN: {
        FClickTimer->SetEnabled(false);
        FClickTimer->SetEnabled(true);
        std::weak_ptr<TbsTrayIcon*> alive = FAlive;
        MouseDown(TMouseButton::mbLeft, shift | ssLeft, p.x, p.y);
        if (Gone(alive)) return;
        FClickStart = true;
        if (PopupByLeftButton) PopupAtCursor();
        break;
    }
    case win::WM_LBUTTONUP: {
        std::weak_ptr<TbsTrayIcon*> alive = FAlive;
        if (FClickStart) {
            FClickReady = true;
            // Released after the double-click time: the click is due now.
            if (!FClickTimer->GetEnabled()) {
                FClickStart = false;
                FClickReady = false;
                Click();
                if (Gone(alive)) return;
            }
        }
        FClickStart = false;
        MouseUp(TMouseButton::mbLeft, shift | ssLeft, p.x, p.y);
        break;
    }
    case win::WM_LBUTTONDBLCLK:
        FClickReady = false;
        FIsDblClick = true;
        DblClick();
        break;
    case win::WM_RBUTTONDOWN: {
        std::weak_ptr<TbsTrayIcon*> alive = FAlive;
        MouseDown(TMouseButton::mbRight, shift | ssRight, p.x, p.y);
        if (Gone(alive)) return;
        PopupAtCursor();
        break;
    }
    case win::WM_RBUTTONUP: MouseUp(TMouseButton::mbRight, shift | ssRight, p.x, p.y); break;
    case win::WM_MBUTTONDOWN: MouseDown(TMouseButton::mbMiddle, shift | ssMiddle, p.x, p.y); break;
    case win::WM_MBUTTONUP: MouseUp(TMouseButton::mbMiddle, shift | ssMiddle, p.x, p.y); break;
    case win::NIN_BALLOONUSERCLICK:
        if (OnBalloonHintClick) OnBalloonHintClick(this);
        break;
    default: break;
    }
}

void TbsTrayIcon::ClickTimerTick(TObject*)
{
    FClickTimer->SetEnabled(false);
    const bool fire = !FIsDblClick && FClickReady;
    FIsDblClick = false;
    if (fire) {
        FClickReady = false;
        Click();
    }
}

void TbsTrayIcon::AnimateTick(TObject*)
{
    if (ListCount() == 0) return;
    FIconIndex = std::clamp(FIconIndex, 0, ListCount() - 1);
    TakeListIcon(FIconIndex);
    std::weak_ptr<TbsTrayIcon*> alive = FAlive;
    Cycle();
    if (Gone(alive)) return;
    UpdateTrayIcon();
    const int count = ListCount();
    FIconIndex = count > 0 && FIconIndex < count - 1 ? FIconIndex + 1 : 0;
}

void TbsTrayIcon::PopupAtCursor()
{
    if (!PopupMenu || !PopupMenu->AutoPopup) return;
    win::POINT p;
    if (!win::GetCursorPos(&p)) return;
    win::SetForegroundWindow(FHandle);
    TWinControl* owner = WindowedOwner();
    if (owner) win::SetForegroundWindow(owner->Handle());
    PopupMenu->PopupComponent = this;
    // The menu runs its own loop: the icon or its owner may be gone after it.
    std::weak_ptr<TbsTrayIcon*> alive = FAlive;
    PopupMenu->Popup(p.x, p.y);
    if (Gone(alive)) return;
    if ((owner = WindowedOwner()) != nullptr && owner->HandleAllocated())
        win::PostMessage(owner->Handle(), win::WM_NULL, 0, 0);
}

// ---- The owner's window ----

TWinControl* TbsTrayIcon::WindowedOwner() const { return dynamic_cast<TWinControl*>(Owner()); }

void TbsTrayIcon::HookParent()
{
    TWinControl* owner = WindowedOwner();
    if (!owner) return;
    FHookedOwner = owner;
    FOldOwnerProc = owner->WindowProc;
    // The hook outlives us when the owner goes first: it then only passes on.
    std::weak_ptr<TbsTrayIcon*> alive = FAlive;
    TWndMethod old = FOldOwnerProc;
    owner->WindowProc = [alive, old](TMessage& m) {
        auto self = alive.lock();
        if (self && *self)
            (*self)->HookParentProc(m);
        else if (old)
            old(m);
    };
}

void TbsTrayIcon::UnhookParent()
{
    if (!FHookedOwner) return;
    if (!(FHookedOwner->ComponentState() & csDestroying)) FHookedOwner->WindowProc = FOldOwnerProc;
    FHookedOwner = nullptr;
}

void TbsTrayIcon::HookParentProc(TMessage& Message)
{
    const TWndMethod old = FOldOwnerProc;
    // This layer has no application window: the owner's minimise stands in
    // for it. Going to the tray may minimise the form again (a frame that
    // minimises itself): that second notice is not a new request.
    if (Message.Msg == win::WM_SIZE && Message.WParam == win::SIZE_MINIMIZED && MinimizeToTray && !FMinimizing) {
        FMinimizing = true;
        std::weak_ptr<TbsTrayIcon*> alive = FAlive;
        DoMinimizeToTray();
        if (!Gone(alive)) FMinimizing = false;
    } else if (Message.Msg == win::WM_SHOWWINDOW && Message.WParam == 1 && Message.LParam == 0 && FHookedOwner &&
               FHookedOwner->HandleAllocated()) {
        win::SetForegroundWindow(FHookedOwner->Handle());
    }
    if (old) old(Message);
}
