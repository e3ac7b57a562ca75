#pragma once
// TCustomForm / TForm: top-level windows.
//
// A form's window is made when it is first needed (its client size is
// asked, a child is added, it shows), never shown until Show / Visible.
// OnCreate runs once, when the form's layout is loaded (TLayoutScope) or
// when TApplication::CreateForm made it; OnDestroy runs once, in
// BeforeDestruction when the form is freed by Free, its owner or Release
// (the whole form still there), else first thing in the destructor.
//
// Closing: Close asks OnCloseQuery, then OnClose with the default action
// (caHide; for the main form ending the application), and hides, frees
// (Release) or minimises the form. A modal form's Close only sets
// ModalResult to mrCancel; ShowModal runs a nested message loop until
// ModalResult is set, then asks the same questions (OnCloseQuery, OnClose;
// caNone keeps the form open) and hides it. Release frees the form after
// the message being handled: it is safe inside the form's own events.
//
// Keys: Tab and Shift+Tab move the focus in tab order, the arrows to the
// next control of the same parent; Enter and Esc go to the controls
// (CM_DIALOGKEY broadcast), where the default and cancel buttons take them.
// Before any of that a key press is offered as a shortcut: OnShortCut first,
// then the items of the form's Menu (their ShortCut runs their OnClick);
// a shortcut taken goes no further.
//
// BorderIcons picks the caption's buttons within what the border style
// allows: minimise and maximise need the system menu and a single or
// sizeable border; help shows on a dialog, or when neither minimise nor
// maximise is there.

#include "platform/components/ControlCanvas.h"
#include "platform/components/ScrollingWinControl.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                       poMainFormCenter, poOwnerFormCenter };
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

// Scoped: skins name their own caption buttons alike.
enum class TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
class TBorderIcons {
public:
    constexpr TBorderIcons() = default;
    constexpr TBorderIcons(std::initializer_list<TBorderIcon> icons)
    {
        for (TBorderIcon i : icons) bits_ |= Bit(i);
    }
    constexpr bool Contains(TBorderIcon icon) const { return (bits_ & Bit(icon)) != 0; }
    constexpr bool operator==(const TBorderIcons&) const = default;

private:
    static constexpr uint8_t Bit(TBorderIcon i) { return static_cast<uint8_t>(1u << static_cast<unsigned>(i)); }
    uint8_t bits_ = 0;
};

class TMainMenu;
class TMenuItem;

using TShortCutEvent = std::function<void(TWMKey& Msg, bool& Handled)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    const char* ClassName() const override { return "TCustomForm"; }

    TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TPosition Position = TPosition::poDesigned;
    TBorderIcons GetBorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle GetFormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TWindowState GetWindowState();
    void SetWindowState(TWindowState state);

    TModalResult ModalResult = mrNone;
    bool Modal() const { return modal_; }
    TModalResult ShowModal();
    void Close();
    bool CloseQuery();
    void Release();
    void SetVisible(bool visible) override;
    bool Showing() const override;
    bool Active() const { return active_; }

    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Called when a control of the form takes the focus.
    void SetFocusedControl(TWinControl* control);
    void FocusControl(TWinControl* control);
    // CM_CANCELMODE to the focused control, naming the control that took the mouse.
    void SendCancelMode(TControl* sender);
    void ControlDestroyed(TControl* control);

    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    // The item under which an MDI parent would list its children; only kept.
    TMenuItem* GetWindowMenu() const { return windowMenu_; }
    void SetWindowMenu(TMenuItem* item);
    // OnShortCut, then the Menu's items; true when the key was taken.
    virtual bool IsShortCut(TWMKey& message);

    // MDI: a parent (fsMDIForm) holds its children in a client window that
    // fills what its aligned controls leave of its client area. A form with
    // fsMDIChild made while the main form is such a parent lives in that
    // client window, as a child window with a frame of its own; the child
    // shown or clicked last is the active one (in front, told by
    // WM_NCACTIVATE), while the parent stays the active window. Children
    // are listed in the order their windows were made.
    TWinControl* MDIClient() const { return mdiClient_; }
    int MDIChildCount() const { return static_cast<int>(mdiChildren_.size()); }
    TCustomForm* MDIChildren(int index) const { return mdiChildren_.at(static_cast<size_t>(index)); }
    TCustomForm* ActiveMDIChild() const { return activeMDIChild_; }
    // The parent whose client window holds this child, or nullptr.
    TCustomForm* MDIParent() const { return mdiParent_; }
    // Brings child (one of this parent's) to the front as the active child;
    // nullptr leaves no child active.
    void ActivateMDIChild(TCustomForm* child);

    win::RECT GetClientRect() override;
    // Set while the form's layout is read, the client size waits for the end
    // of the layout, as reading a form from a stream does: the window is then
    // made once, after every component that hooks it exists.
    void SetClientSize(int width, int height) override;
    TCanvas* Canvas() { return &canvas_; }
    void DoCreate();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;

    void Dispatch(TMessage& message) override;
    void Loaded() override;
    void BeforeDestruction() override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void PaintWindow(win::HDC dc) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();
    virtual void DoClose(TCloseAction& action);

private:
    void CMDialogKey(TMessage& m);
    void WMActivate(TMessage& m);
    void PlaceOnShow();
    void CloseModal();

    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
    TFormStyle formStyle_ = TFormStyle::fsNormal;
    TMainMenu* menu_ = nullptr;
    TMenuItem* windowMenu_ = nullptr;
    TWinControl* mdiClient_ = nullptr;
    std::vector<TCustomForm*> mdiChildren_;
    TCustomForm* activeMDIChild_ = nullptr;
    TCustomForm* mdiParent_ = nullptr;
    void MDIChildParams(TCreateParams& params);
    void AttachMDI();
    void DetachMDI();
    void MDIChildHidden();
    TWindowState pendingState_ = TWindowState::wsNormal;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    TControlCanvas canvas_{this};
    bool modal_ = false;
    bool active_ = false;
    bool created_ = false;
    int loadedClientWidth_ = -1; // the client size a loading layout set
    int loadedClientHeight_ = -1;
    bool releasing_ = false;
    bool destroyFired_ = false;
    void DoDestroy();
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    const char* ClassName() const override { return "TForm"; }
};

// A reusable group of controls, placed on forms like a panel.
class TFrame : public TScrollingWinControl {
public:
    explicit TFrame(TComponent* owner);
    const char* ClassName() const override { return "TFrame"; }
};
