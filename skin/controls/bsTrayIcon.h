#pragma once
// TbsTrayIcon: one icon in the desktop's notification area. It animates the
// icon from an image list, reports moves, presses, clicks (a double-click
// time after the press, unless a double click came) and double clicks on
// it, pops its menu up at the pointer, and hides the main form to the tray
// when its owner form is minimised (this layer has no separate application
// window to watch).
//
// Input arrives at a hidden window of its own as BSM_TRAYICONCALLBACK. When
// the desktop shows no tray the icon is simply absent; when a tray appears
// later a visible icon is added again.
//
// The icon goes into the tray when its layout is loaded (Loaded, at the end
// of a TLayoutScope) or when SetIconVisible(true) is called; one created in
// code outside a layout shows only after that call.

#include "platform/components/Component.h"
#include "platform/components/Control.h"
#include "platform/components/ImageList.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Timer.h"
#include "platform/win/Image.h"
#include "platform/win/TrayIcon.h"
#include "skin/data/bsSkinMessages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// BSM_TRAYICONCALLBACK: skin/data/bsSkinMessages.h.

using TbsCycleEvent = std::function<void(TObject* Sender, int NextIndex)>;

class TbsTrayIcon : public TComponent {
public:
    explicit TbsTrayIcon(TComponent* AOwner);
    ~TbsTrayIcon() override;
    const char* ClassName() const override { return "TbsTrayIcon"; }

    const win::Image& Icon() const { return icon_; }
    void SetIcon(const win::Image& AValue);
    bool IconVisible() const { return iconVisible_; }
    void SetIconVisible(bool AValue);
    TImageList* IconList() const { return iconList_; }
    void SetIconList(TImageList* AValue);
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int AValue);
    bool CycleIcons() const { return cycleIcons_; }
    void SetCycleIcons(bool AValue);
    uint32_t AnimateTimerInterval() const { return animateTimerInterval_; }
    void SetAnimateTimerInterval(uint32_t AValue);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& AValue);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool AValue);

    bool Enabled = true;
    TPopupMenu* PopupMenu = nullptr;
    bool PopupByLeftButton = false;
    bool MinimizeToTray = true;
    bool MinimizedOnStart = false;

    // The hidden window that receives the tray's messages.
    win::HWND Handle() const { return handle_; }

    void ShowMainForm();
    void HideMainForm();
    void Loaded() override;

    // Shell results, passed on.
    virtual bool AddTrayIcon();
    virtual bool RemoveTrayIcon();
    virtual bool UpdateTrayIcon();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnBalloonHintClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TbsCycleEvent OnCycle;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void Click();
    virtual void DblClick();
    virtual void Cycle();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void DoMinimizeToTray();

private:
    static win::LRESULT HiddenWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT HandleIconMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);
    void HandleCallback(win::LPARAM What);
    win::NOTIFYICONDATA InitIcon() const;
    int ListCount() const;
    void TakeListIcon(int Index);
    void ClickTimerTick(TObject* Sender);
    void AnimateTick(TObject* Sender);
    void PopupAtCursor();
    void HookParent();
    void UnhookParent();
    void HookParentProc(TMessage& Message);
    TWinControl* WindowedOwner() const;

    // Cleared when the icon goes, so that code after a handler (or the
    // owner's hook) can tell.
    std::shared_ptr<TbsTrayIcon*> alive_;
    win::Image icon_;
    bool iconVisible_ = true;
    TImageList* iconList_ = nullptr;
    int iconIndex_ = 0;
    bool cycleIcons_ = false;
    uint32_t animateTimerInterval_ = 1000;
    std::string hint_;
    bool showHint_ = true;

    win::HWND handle_ = 0;
    TTimer* animateTimer_ = nullptr;
    TTimer* clickTimer_ = nullptr;
    bool clickStart_ = false;
    bool clickReady_ = false;
    bool isDblClick_ = false;
    bool minimizing_ = false;
    TWinControl* hookedOwner_ = nullptr;
    TWndMethod oldOwnerProc_;
};
