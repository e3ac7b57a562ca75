#pragma once
// TbsTrayIcon: one icon in the desktop's notification area.
//
// FIXME: only the programming surface is here so far; the notification
// area itself, clicks and animation follow.

#include "platform/components/Component.h"
#include "platform/components/PopupMenu.h"

#include <functional>
#include <string>

class TbsTrayIcon : public TComponent {
public:
    explicit TbsTrayIcon(TComponent* AOwner);
    ~TbsTrayIcon() override;
    const char* ClassName() const override { return "TbsTrayIcon"; }

    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool AValue);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& AValue) { FHint = AValue; }
    TPopupMenu* PopupMenu = nullptr;
    bool MinimizeToTray = true;

    void ShowMainForm();
    void HideMainForm();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    virtual void DoMinimizeToTray();

private:
    bool FIconVisible = true;
    std::string FHint;
};
