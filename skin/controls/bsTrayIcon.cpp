#include "skin/controls/bsTrayIcon.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Form.h"
#include "platform/components/WinControl.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsSkinMessages.h" // BSM_RESTOREFROMTRAY, RestoreFromTrayTag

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

TbsTrayIcon::TbsTrayIcon(TComponent* AOwner) : TComponent(AOwner), alive_(std::make_shared<TbsTrayIcon*>(this))
{
    // An icon without a picture of its own shows the program's.
    if (Application && icon_.pixels.empty()) icon_ = Application->Icon;
    win::WNDCLASS wc;
    wc.lpfnWndProc = HiddenWndProc;
    wc.lpszClassName = kHiddenClass;
    win::RegisterClass(wc); // fails harmlessly when another icon registered it
    handle_ = win::CreateWindowEx(win::WS_EX_TOOLWINDOW, kHiddenClass, "", win::WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
    win::SetWindowLongPtr(handle_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));

    animateTimer_ = new TTimer(this);
    animateTimer_->SetEnabled(false);
    animateTimer_->SetInterval(animateTimerInterval_);
    animateTimer_->SetOnTimer([this](TObject* Sender) { AnimateTick(Sender); });
    clickTimer_ = new TTimer(this);
    clickTimer_->SetEnabled(false);
    clickTimer_->SetInterval(win::GetDoubleClickTime());
    clickTimer_->SetOnTimer([this](TObject* Sender) { ClickTimerTick(Sender); });

    HookParent();
}

TbsTrayIcon::~TbsTrayIcon()
{
    *alive_ = nullptr;
    SetIconVisible(false);
    UnhookParent();
    if (handle_) {
        win::SetWindowLongPtr(handle_, win::GWLP_USERDATA, 0);
        win::DestroyWindow(handle_);
    }
    DestroyOwned(); // the timers, while their handlers' object is whole
}

// ---- Properties ----

void TbsTrayIcon::SetIcon(const win::Image& AValue)
{
    icon_ = AValue;
    UpdateTrayIcon();
}

void TbsTrayIcon::SetIconVisible(bool AValue)
{
    if (AValue)
        AddTrayIcon();
    else
        RemoveTrayIcon();
}

int TbsTrayIcon::ListCount() const { return iconList_ ? iconList_->Count() : 0; }

void TbsTrayIcon::TakeListIcon(int Index) { icon_ = CellImage(iconList_, Index); }

void TbsTrayIcon::SetIconList(TImageList* AValue)
{
    if (iconList_) RemoveFreeNotification(iconList_);
    iconList_ = AValue;
    if (iconList_) FreeNotification(iconList_);
    SetIconIndex(0);
}

void TbsTrayIcon::SetIconIndex(int AValue)
{
    // An empty list counts as none; the index stays within the list.
    const int count = ListCount();
    if (count > 0) {
        iconIndex_ = std::clamp(AValue, 0, count - 1);
        TakeListIcon(iconIndex_);
    } else {
        iconIndex_ = 0;
    }
    UpdateTrayIcon();
}

void TbsTrayIcon::SetCycleIcons(bool AValue)
{
    cycleIcons_ = AValue;
    if (AValue) SetIconIndex(0);
    animateTimer_->SetEnabled(AValue);
}

void TbsTrayIcon::SetAnimateTimerInterval(uint32_t AValue)
{
    animateTimerInterval_ = AValue;
    animateTimer_->SetInterval(AValue);
}

void TbsTrayIcon::SetHint(const std::string& AValue)
{
    hint_ = AValue;
    UpdateTrayIcon();
}

void TbsTrayIcon::SetShowHint(bool AValue)
{
    showHint_ = AValue;
    UpdateTrayIcon();
}

void TbsTrayIcon::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (AComponent == PopupMenu) PopupMenu = nullptr;
    if (AComponent == iconList_) {
        iconList_ = nullptr;
        iconIndex_ = 0;
    }
}

// ---- The icon in the tray ----

win::NOTIFYICONDATA TbsTrayIcon::InitIcon() const
{
    win::NOTIFYICONDATA d;
    d.hWnd = handle_;
    d.uID = kIconId;
    d.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
    d.uCallbackMessage = BSM_TRAYICONCALLBACK;
    d.hIcon = icon_;
    if (!hint_.empty() && showHint_) d.szTip = win::CutTrayTip(hint_);
    return d;
}

bool TbsTrayIcon::AddTrayIcon()
{
    iconVisible_ = true;
    return win::Shell_NotifyIcon(win::NIM_ADD, InitIcon()) != 0;
}

bool TbsTrayIcon::RemoveTrayIcon()
{
    iconVisible_ = false;
    return win::Shell_NotifyIcon(win::NIM_DELETE, InitIcon()) != 0;
}

bool TbsTrayIcon::UpdateTrayIcon() { return win::Shell_NotifyIcon(win::NIM_MODIFY, InitIcon()) != 0; }

void TbsTrayIcon::Loaded()
{
    TComponent::Loaded();
    if (WindowedOwner() && MinimizedOnStart) {
        iconVisible_ = true;
        MinimizeToTray = true;
        if (Application) Application->ShowMainForm = false;
    }
    UpdateTrayIcon();
    SetIconVisible(iconVisible_);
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
    const int next = count > 0 && iconIndex_ < count - 1 ? iconIndex_ + 1 : 0;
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
    const bool wasMinimizing = minimizing_;
    minimizing_ = true;
    main->SetVisible(true);
    minimizing_ = wasMinimizing;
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
        if (iconVisible_) AddTrayIcon();
        return 0;
    }
    if (KeepsAlive(Msg)) return 1;
    return win::DefWindowProc(handle_, Msg, WParam, LParam);
}

void TbsTrayIcon::HandleCallback(win::LPARAM What)
{
    const TShiftState shift = KeyboardShiftState();
    win::POINT p;
    win::GetCursorPos(&p);
    switch (static_cast<win::UINT>(What)) {
    case win::WM_MOUSEMOVE: MouseMove(shift, p.x, p.y); break;
    case win::WM_LBUTTONDOWN: {
        clickTimer_->SetEnabled(false);
        clickTimer_->SetEnabled(true);
        std::weak_ptr<TbsTrayIcon*> alive = alive_;
        MouseDown(TMouseButton::mbLeft, shift | ssLeft, p.x, p.y);
        if (Gone(alive)) return;
        clickStart_ = true;
        if (PopupByLeftButton) PopupAtCursor();
        break;
    }
    case win::WM_LBUTTONUP: {
        std::weak_ptr<TbsTrayIcon*> alive = alive_;
        if (clickStart_) {
            clickReady_ = true;
            // Released after the double-click time: the click is due now.
            if (!clickTimer_->GetEnabled()) {
                clickStart_ = false;
                clickReady_ = false;
                Click();
                if (Gone(alive)) return;
            }
        }
        clickStart_ = false;
        MouseUp(TMouseButton::mbLeft, shift | ssLeft, p.x, p.y);
        break;
    }
    case win::WM_LBUTTONDBLCLK:
        clickReady_ = false;
        isDblClick_ = true;
        DblClick();
        break;
    case win::WM_RBUTTONDOWN: {
        std::weak_ptr<TbsTrayIcon*> alive = alive_;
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
    clickTimer_->SetEnabled(false);
    const bool fire = !isDblClick_ && clickReady_;
    isDblClick_ = false;
    if (fire) {
        clickReady_ = false;
        Click();
    }
}

void TbsTrayIcon::AnimateTick(TObject*)
{
    if (ListCount() == 0) return;
    iconIndex_ = std::clamp(iconIndex_, 0, ListCount() - 1);
    TakeListIcon(iconIndex_);
    std::weak_ptr<TbsTrayIcon*> alive = alive_;
    Cycle();
    if (Gone(alive)) return;
    UpdateTrayIcon();
    const int count = ListCount();
    iconIndex_ = count > 0 && iconIndex_ < count - 1 ? iconIndex_ + 1 : 0;
}

void TbsTrayIcon::PopupAtCursor()
{
    if (!PopupMenu || !PopupMenu->AutoPopup) return;
    win::POINT p;
    if (!win::GetCursorPos(&p)) return;
    win::SetForegroundWindow(handle_);
    TWinControl* owner = WindowedOwner();
    if (owner) win::SetForegroundWindow(owner->Handle());
    PopupMenu->PopupComponent = this;
    // The menu runs its own loop: the icon or its owner may be gone after it.
    std::weak_ptr<TbsTrayIcon*> alive = alive_;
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
    hookedOwner_ = owner;
    oldOwnerProc_ = owner->WindowProc;
    // The hook outlives us when the owner goes first: it then only passes on.
    std::weak_ptr<TbsTrayIcon*> alive = alive_;
    TWndMethod old = oldOwnerProc_;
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
    if (!hookedOwner_) return;
    if (!(hookedOwner_->ComponentState() & csDestroying)) hookedOwner_->WindowProc = oldOwnerProc_;
    hookedOwner_ = nullptr;
}

void TbsTrayIcon::HookParentProc(TMessage& Message)
{
    const TWndMethod old = oldOwnerProc_;
    // This layer has no application window: the owner's minimise stands in
    // for it. Going to the tray may minimise the form again (a frame that
    // minimises itself): that second notice is not a new request.
    if (Message.Msg == win::WM_SIZE && Message.WParam == win::SIZE_MINIMIZED && MinimizeToTray && !minimizing_) {
        minimizing_ = true;
        std::weak_ptr<TbsTrayIcon*> alive = alive_;
        DoMinimizeToTray();
        if (!Gone(alive)) minimizing_ = false;
    } else if (Message.Msg == win::WM_SHOWWINDOW && Message.WParam == 1 && Message.LParam == 0 && hookedOwner_ &&
               hookedOwner_->HandleAllocated()) {
        win::SetForegroundWindow(hookedOwner_->Handle());
    }
    if (old) old(Message);
}
