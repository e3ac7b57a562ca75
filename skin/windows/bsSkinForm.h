#pragma once
// TbsSkinForm: the component that turns the form owning it into a skinned
// window. It takes over the form's window procedure, computes and paints
// the non-client frame from the skin of its TbsSkinData (or, with no skin
// loaded, a fixed default look in system colours), lays the frame objects
// (caption buttons, caption, user areas) over it, answers hit tests,
// clips the window to the skin's mask and emulates minimise, maximise,
// restore and roll-up itself.
//
// Frame coordinates: (0, 0) is the top-left corner of the form's window.
//
// A skin change walks the form's control tree so that every skinned control
// bound to that skin re-reads it (bsSkinFormBroadcast.h); the hooks
// OnBroadcastChangeSkinData / OnBroadcastBeforeChangeSkinData hear of it
// after the walk. The form owns the menu engine of its skinned popup menus
// and its skinned system menu; while a menu is open, one of the
// application's chained message hooks routes keys to it (menu mode).
// Pieces of other components are reached through hooks that are empty
// until those exist: the status bar's size grip (OnSizeGripVisible).
// A skin with a LAYERFRAME picture gets a soft border around the form
// (bsFormLayerBorder.h) that follows it through moves, sizes, minimise,
// restore and skin changes.
//
// The framework's forms have no border-icon set of their own: the
// component strips WS_SYSMENU, WS_MINIMIZEBOX and WS_MAXIMIZEBOX from the
// form's window so that the system adds no caption behaviour of its own.
//
// The form's own procedure is put back when the component is destroyed,
// and the form's window is made again with its own frame.
//
// The fade-in on show sleeps a millisecond between its steps rather than
// spinning, so it also ends under a virtual clock.
//
// The skin data is not a component: it must outlive the forms bound to it
// (or be unbound with SetSkinData(nullptr) first).

#include "platform/components/Bitmap.h"
#include "platform/components/Component.h"
#include "platform/components/Form.h"
#include "platform/components/Graphics.h"
#include "platform/components/Timer.h"
#include "platform/win/Types.h"
#include "skin/data/bsLayerManager.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinMessages.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsActiveSkinObject.h"
#include "skin/windows/bsQuickButtonItem.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TbsFormLayerBorder;
class TbsSkinCaptionObject;
class TbsSkinMainMenuBar;
class TbsSkinMDITabsBar;
class TbsSkinStatusBar;
class TbsTrayIcon;
class TbsClientInActivePanel;
class TbsSkinHint;
class TbsSkinStdButtonObject;
class TbsSkinForm;
class TbsAppMenuItem;

// What the form asks of the ribbon it carries. The ribbon's library sits
// above this one and implements it; the form holds it through SkinRibbon.
class IbsSkinFormRibbon {
public:
    virtual ~IbsSkinFormRibbon() = default;
    // The ribbon as a control (free notification, focus).
    virtual TWinControl* RibbonControl() = 0;
    // The form that names the ribbon (nullptr: none any more).
    virtual void SetSkinForm(TbsSkinForm* form) = 0;
    virtual TbsSkinForm* SkinForm() const = 0;
    virtual bool AppMenuShown() const = 0;
    virtual void HideAppMenu(TbsAppMenuItem* item) = 0;
    virtual void MDIChildMaximized() = 0;
    virtual void MDIChildRestored() = 0;
};

enum TbsBorderIcon : uint8_t {
    biSystemMenu = 1,
    biMinimize = 2,
    biMaximize = 4,
    biRollUp = 8,
    biMinimizeToTray = 16,
};
using TbsBorderIcons = uint8_t;

enum class TbsPositionInMonitor { bspDefault, bspScreenCenter, bspDesktopCenter };
enum class TbsClientInActiveEffect { bsieSemiTransparent, bsieBlur };

// The frame protocol's messages and answers: skin/data/bsSkinMessages.h.
// The frame's own parts: the system gives them no behaviour.
constexpr win::LRESULT HTOBJECT = 19;

class EbsSkinFormError : public Exception {
public:
    using Exception::Exception;
};

using TbsCaptionPaintEvent = std::function<void(TCanvas* Cnvs, win::RECT R, bool AActive)>;
using TbsMouseUpEvent =
    std::function<void(const std::string& IDName, int X, int Y, win::RECT ObjectRect, TMouseButton Button)>;
using TbsMouseDownEvent = TbsMouseUpEvent;
using TbsMouseMoveEvent = std::function<void(const std::string& IDName, int X, int Y, win::RECT ObjectRect)>;
using TbsMouseEnterEvent = std::function<void(const std::string& IDName)>;
using TbsMouseLeaveEvent = TbsMouseEnterEvent;
using TbsPaintEvent = std::function<void(const std::string& IDName, TCanvas* Canvas, win::RECT ObjectRect)>;
using TbsActivateCustomObjectEvent = std::function<void(const std::string& IDName, bool& ObjectVisible)>;
// Re-applies (or drops) the skin of the form's skinned controls bound to
// skinData (nullptr: every skin); installed by the controls' library.
using TbsSkinBroadcastHook = std::function<void(TbsSkinData* skinData, TWinControl* root)>;

class TbsSkinForm : public TComponent, public IbsSkinMessageReceiver, public IbsSkinMenuHost {
public:
    // owner must be a form (EbsSkinFormError otherwise).
    explicit TbsSkinForm(TComponent* owner);
    ~TbsSkinForm() override;
    const char* ClassName() const override { return "TbsSkinForm"; }

    // ---- properties ----
    TWindowState GetWindowState() const { return windowState_; }
    void SetWindowState(TWindowState value);
    TbsSkinData* GetSkinData() const { return skinData_; }
    void SetSkinData(TbsSkinData* value);
    TbsSkinData* MenusSkinData = nullptr;
    TbsBorderIcons GetBorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TbsBorderIcons value);
    bool GetShowIcon() const { return showIcon_; }
    void SetShowIcon(bool value);
    TFont* DefCaptionFont() { return &defCaptionFont_; }
    TFont* DefInActiveCaptionFont() { return &defInActiveCaptionFont_; }
    void SetDefCaptionFont(const TFont& font);
    void SetDefInActiveCaptionFont(const TFont& font);
    bool GetAlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool value);
    uint8_t GetAlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(uint8_t value);

    bool DisableSystemMenu = false;
    // A dialog's frame: Esc that no control of the form takes (no Cancel
    // button) closes the form, as the frame's close button does.
    bool EscapeCloses = false;
    bool AlwaysResize = false;
    TbsPositionInMonitor PositionInMonitor = TbsPositionInMonitor::bspDefault;
    bool UseFormCursorInNCArea = false;
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool HideCaptionButtons = false;
    bool AlwaysMinimizeToTray = false;
    bool MaximizeOnFullScreen = false;
    bool AlphaBlendAnimation = false;
    bool UseDefaultObjectHint = true;
    // The frame objects' hints show through SkinHint.
    bool ShowObjectHint = false;
    // While the form is inactive its client shows a washed-out (or
    // blurred) picture of itself.
    bool ClientInActiveEffect = false;
    TbsClientInActiveEffect ClientInActiveEffectType = TbsClientInActiveEffect::bsieSemiTransparent;
    void ShowClientInActivePanel();
    void HideClientInActivePanel();
    TbsClientInActivePanel* InActivePanel() const { return inActivePanel_; }
    int MinHeight = 0;
    int MinWidth = 0;
    int MaxHeight = 0;
    int MaxWidth = 0;
    bool Magnetic = false;
    uint8_t MagneticSize = 5;
    // Drawn centred on the client background (at 0, 0 when larger).
    TBitmap* LogoBitMap() { return &logo_; }
    void SetLogoBitMap(const TBitmap& value) { logo_.Assign(value); }
    bool LogoBitMapTransparent = false;
    // Quick buttons drawn at the caption's left, with images from
    // QuickImageList; they exist only with both. A change repaints the frame
    // through QuickButtonsChanged.
    std::vector<TbsQuickButtonItem> QuickButtons;
    IbsImageList* QuickImageList = nullptr;
    bool QuickButtonsShowDivider = true;
    bool QuickButtonsShowHint = false;
    // The hint component that shows the frame's own hints (quick buttons);
    // set it with SetSkinHint so that its removal is heard.
    TbsSkinHint* SkinHint = nullptr;
    void SetSkinHint(TbsSkinHint* value);
    void QuickButtonsChanged();
    bool HasQuickButtons() const { return !QuickButtons.empty() && QuickImageList; }
    // Width the quick buttons take at the caption's left (invisible ones too).
    int QuickButtonsWidth() const;

    // ---- events ----
    TbsCaptionPaintEvent OnCaptionPaint;
    TNotifyEvent OnChangeSkinData;
    TNotifyEvent OnBeforeChangeSkinData;
    TNotifyEvent OnAfterChangeSkinData;
    TbsMouseUpEvent OnMouseUpEvent;
    TbsMouseDownEvent OnMouseDownEvent;
    TbsMouseMoveEvent OnMouseMoveEvent;
    TbsMouseEnterEvent OnMouseEnterEvent;
    TbsMouseLeaveEvent OnMouseLeaveEvent;
    TbsPaintEvent OnPaintEvent;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeActivate;
    TNotifyEvent OnChangeRollUpState;
    TbsActivateCustomObjectEvent OnActivateCustomObject;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TNotifyEvent OnMaximize;
    TNotifyEvent OnMinimizeToTray;
    // Hooks to neighbouring components (see the header comment).
    TbsSkinBroadcastHook OnBroadcastBeforeChangeSkinData;
    TbsSkinBroadcastHook OnBroadcastChangeSkinData;
    std::function<void(bool visible)> OnSizeGripVisible;
    // The system-menu button was pressed: the menu opens below rect (screen).
    std::function<void(win::RECT rect)> OnSystemMenu;

    // ---- skinned menus ----
    // The form's menu engine; every skinned popup of the form opens through it.
    TbsSkinMenu* SkinMenu() const { return skinMenu_; }
    bool SkinMenuIsOpen() const { return skinMenuIsOpen_; }
    bool MainMenuMode() const { return mainMenuMode_; }
    bool AppMessageHooked() const { return menuHook_ != 0; }
    bool GetUseSkinFontInMenu() const { return skinMenu_->UseSkinFontInMenu; }
    void SetUseSkinFontInMenu(bool on) { skinMenu_->UseSkinFontInMenu = on; }
    int GetDefMenuItemHeight() const { return skinMenu_->DefMenuItemHeight; }
    void SetDefMenuItemHeight(int value)
    {
        if (value > 0) skinMenu_->DefMenuItemHeight = value;
    }
    TFont* DefMenuItemFont() { return &skinMenu_->DefMenuItemFont; }
    bool GetMenusAlphaBlend() const { return skinMenu_->MenusAlphaBlend; }
    void SetMenusAlphaBlend(bool on) { skinMenu_->MenusAlphaBlend = on; }
    uint8_t GetMenusAlphaBlendValue() const { return skinMenu_->MenusAlphaBlendValue; }
    void SetMenusAlphaBlendValue(uint8_t value) { skinMenu_->MenusAlphaBlendValue = value; }
    bool GetMenusAlphaBlendAnimation() const { return skinMenu_->MenusAlphaBlendAnimation; }
    void SetMenusAlphaBlendAnimation(bool on) { skinMenu_->MenusAlphaBlendAnimation = on; }
    int GetMaxMenuItemsInWindow() const { return skinMenu_->MaxMenuItemsInWindow; }
    void SetMaxMenuItemsInWindow(int value)
    {
        if (value >= 0) skinMenu_->MaxMenuItemsInWindow = value;
    }
    TNotifyEvent OnSkinMenuOpen;
    TNotifyEvent OnSkinMenuClose;
    TNotifyEvent OnMainMenuEnter;
    TNotifyEvent OnMainMenuExit;
    // Keyboard menu mode (a menu bar drives it): the hook routes keys while
    // no popup is open; leaving closes an open menu.
    void EnterMenuMode();
    void LeaveMainMenuMode();
    // A popup of the menu bar closed by Escape: the bar keeps the keyboard.
    void CloseMainMenuPopup();
    // The menu bar opened one of its items with the mouse.
    void SetMainMenuMode(bool on) { mainMenuMode_ = on; }
    // An item without subitems ran from the bar: no popup is open.
    void ClearSkinMenuOpen() { skinMenuIsOpen_ = false; }
    // The bar under the caption that shows the form's main menu (the
    // form's own Menu is then taken off when it shows).
    TbsSkinMainMenuBar* GetMainMenuBar() const { return mainMenuBar_; }
    void SetMainMenuBar(TbsSkinMainMenuBar* value);
    // An MDI parent's bar of tabs, one per child.
    TbsSkinMDITabsBar* GetMDITabsBar() const { return mdiTabsBar_; }
    void SetMDITabsBar(TbsSkinMDITabsBar* value);
    // The ribbon of the form: it learns the form, hears of maximised and
    // restored MDI children, and Alt or F10 closes its application menu.
    IbsSkinFormRibbon* GetSkinRibbon() const { return skinRibbon_; }
    void SetSkinRibbon(IbsSkinFormRibbon* value);

    // ---- MDI (the parent is always the application's main form) ----
    // A child's say on whether it gets a tab on the parent's tabs bar.
    std::function<void(bool& Accept)> OnAcceptToMDITabsBar;
    // The child's entry in the main form's WindowMenu (named after the
    // child with "_SKFCHILDITEM", owned by the child's component).
    void AddChildMenuItem(TCustomForm* child);
    void RemoveChildMenuItem(TCustomForm* child);
    void UpdateChildMenuItemCaption(TCustomForm* child);
    void CheckActiveChildMenuItem();
    void ChildMenuItemClick(TObject* sender);
    void AddChildToTabsBar(TCustomForm* child);
    void RemoveChildFromTabsBar(TCustomForm* child);
    void RepaintChildTab(TCustomForm* child);
    // The maximised child (the active one first), or nullptr.
    TCustomForm* GetMaximizedMDIChildForm();
    bool MDIChildMaximized() const { return mdiChildMaximized_; }
    // Maximised children fill the client area again, minimised ones line up.
    void RefitMDIChildren();
    // What the main form's aligned controls leave of its client area (the
    // main form's client coordinates); r unchanged without a main form.
    void GetMDIClientArea(win::RECT& r);
    void ArrangeMinimizedMDIChildren();
    // Where this minimised child goes: the first free slot along the
    // bottom of the client area, rows upwards.
    void GetMinimizedPosition(win::POINT& p);
    void UpdateMainMenuBarMDIButtons();
    void UpdateMainMDITabs();
    // The MDI parent's client window: its background and refits.
    void MDIClientWndProc(TMessage& message);
    bool IsMDIChildForm() const;
    // The caption the frame shows: an MDI parent with a maximised child
    // adds the child's caption in brackets.
    std::string FrameCaptionText();
    TShortCutEvent OnShortCut;
    // IbsSkinMenuHost
    TbsSkinMenu* GetSkinMenu() override { return skinMenu_; }
    TbsSkinData* GetMenuSkinData() override { return MenusSkinData ? MenusSkinData : skinData_; }
    void SkinMenuOpen() override;
    void SkinMenuClose() override;
    void HookAppMessage();
    void UnhookAppMessage();
    // Keys while a menu is open go to its deepest level.
    void MenuKeyDown(win::WORD key);
    // The form's OnShortCut while the component lives (Alt+Space: system menu).
    void FormShortCut(TWMKey& msg, bool& handled);

    // ---- system and tray menu ----
    // The application's own system menu; with UseDefaultSysMenu the
    // standard entries are added to it at each opening.
    TPopupMenu* SystemMenu = nullptr;
    bool UseDefaultSysMenu = true;
    TPopupMenu* DefaultSystemMenu() const { return defaultSystemMenu_; }
    TbsSkinPopupMenu* TrayMenu() const { return trayMenu_; }
    // The entries the system menu shows now (rebuilt on each call).
    TMenuItem* GetSystemMenuItems();
    void BuildDefaultSystemMenu();
    void RebuildSystemMenu();
    void PopupSystemMenuAtRect(win::RECT r);
    void PopupSystemMenuAtPoint(int x, int y);
    void ShowSystemMenuAtButton();
    // The system-menu button or a right click on the caption: OnSystemMenu
    // hears of it, then the system menu opens at r (screen).
    void SystemMenuRequested(win::RECT r);
    void RestoreFromTray();
    // Brings the form back from the tray (without it: shown and restored).
    TNotifyEvent OnRestoreFromTray;
    // The icon the form goes to the tray by: minimising to the tray sends
    // the form there, its double click and the tray menu bring it back.
    // The icon shows only while the form is in the tray unless
    // AlwaysShowInTray.
    TbsTrayIcon* GetTrayIcon() const { return trayIcon_; }
    void SetTrayIcon(TbsTrayIcon* value);
    bool AlwaysShowInTray = false;
    // Its size grip is hidden while the form is maximised.
    TbsSkinStatusBar* GetStatusBar() const { return statusBar_; }
    void SetStatusBar(TbsSkinStatusBar* value);

    // ---- the form and its frame ----
    TCustomForm* Form() const { return form_; }
    std::vector<std::unique_ptr<TbsActiveSkinObject>>& ObjectList() { return objects_; }
    TbsActiveSkinObject* FindObject(const std::string& idName) const;
    bool SkinFrameOn() const { return skinFrameOn_; }
    // Forgets the borders and client tile kept between paints: the next
    // paint cuts them from the skin again.
    void DropPaintPictures() { paintPictures_.reset(); }
    bool SkinnableForm() const { return skinnableForm_; }
    bool FormActive() const { return formActive_; }
    bool RolledUp() const { return rolledUp_; }
    bool RolledUpMaximized() const { return rolledUpMaximized_; }
    bool InSizeMove() const { return inSizeMove_; }
    bool IsMaximizedMDIChild() const;
    // Where the full layered border's top piece lies on the screen (the
    // frame objects are drawn there); false while it is not shown.
    bool LayerTopOrigin(win::POINT& origin) const;
    // A move or resize dragged from the layered border runs.
    bool SizingFromLayer = false;
    // The bounds kept across a change of the layered border: kind -1 none,
    // 0 the form's own bounds, 1 the outer bounds with the full layered
    // border's margins.
    struct OuterBounds {
        int kind = -1;
        win::RECT bounds{};
    };
    OuterBounds SavedOuterBounds() const { return savedOuterBounds_; }
    void TakeOuterBounds();
    void RestoreOuterBounds();
    TWindowState EmulatedState() const { return emulatedState_; }
    int HoverIndex() const { return hoverIndex_; }
    int CapturedIndex() const { return capturedIndex_; }
    win::RECT GetRestoreBounds() const { return restoreBounds_; }
    TTimer* HoverTimer() { return hoverTimer_; }
    TTimer* MorphTimer() { return morphTimer_; }
    TTimer* FrameAnimationTimer() { return frameAnimationTimer_; }
    TbsLayerManager* GlowLayer() { return &glowLayer_; }
    TbsLayerManager* MenuGlowLayer() { return &menuGlowLayer_; }

    // Frame geometry at the current size.
    int FrameWidth = 0;
    int FrameHeight = 0;
    std::array<win::POINT, 4> FramePoints{}; // LT, RT, LB, RB
    win::RECT FrameClientRect{};
    win::RECT CaptionRowRect{};
    win::RECT ButtonsRowRect{};
    int ButtonsOffset = 0;
    bool ButtonsInLeft = false;
    win::RECT MaskRect{};
    std::array<win::POINT, 4> HitTestPoints{};
    win::RECT DefaultCaptionRect{};
    win::HRGN FormRegion() const { return formRegion_; }

    void CalcFrameMetrics();
    void UpdateFrame(bool relayout);
    void LayoutObjects();
    win::RECT CalcObjectRect(win::RECT r) const;
    void LayoutDefaultButtons();
    win::RECT GetDefaultCaptionRect();
    void ScreenToFrame(win::POINT& p);
    win::LRESULT DefaultHitTest(win::POINT p);
    win::LRESULT SkinHitTest(win::POINT p);
    bool InCaptionDragArea(win::POINT p);
    bool NearFrameEdge(win::POINT p);
    bool PtInMask(win::POINT p);
    void UpdateFormRegion(bool rebuild);
    int GetMinWidth();
    int GetMinHeight();
    int GetMaxWidth();
    int GetMaxHeight();
    bool CanResizeForm() const;
    int DefaultCaptionHeight() const;
    int DefaultButtonSize() const;
    // The proposed window rectangle becomes the client rectangle (WM_NCCALCSIZE).
    win::LRESULT CalcNonClient(win::RECT& r);

    // Skin change.
    void ChangeSkinData();
    void CreateSkinObjects();
    void CreateDefaultButtons();
    void ClearObjects();
    void UpdateObjectsVisibility();
    void UpdateObjectHints();

    // Window state.
    void ChangeWindowState(TWindowState value);
    void MinimizeForm();
    void MaximizeForm();
    void RestoreForm();
    void SetRollUpState(bool value);
    void RollUp();
    void RollDown();
    void NudgeSize();
    void MagneticDock(int& left, int& top, int width, int height);
    void MinimizeToTray();
    // A caption button's window command (close, maximise or restore,
    // minimise or restore, roll-up, minimise to tray); beforeStateChange
    // runs just before a maximise or minimise. Other commands do nothing.
    void RunFrameCommand(TbsStdCommand command, const std::function<void()>& beforeStateChange = {});
    // The command's state is in effect (its button shows the restore hint).
    bool CommandInRestoreState(TbsStdCommand command) const;

    // Painting.
    void PaintSkinFrame(win::HDC dc, bool useDC);
    void PaintDefaultFrame(win::HDC dc, bool useDC);
    void PaintDefaultClient(win::HDC dc);
    void PaintClientFromFrame(win::HDC dc);
    void PaintBGPicture(win::HDC dc);
    void RepaintFrame();
    void RepaintObject(TbsActiveSkinObject* object);
    void UpdateCaptionActive(bool animate);
    bool AutoRenderInactive() const;

    // Placement and icon.
    void PlaceInMonitor();
    void GetMonitorPosition(int& left, int& top, int width, int height);
    win::SIZE GetSmallIconSize() const;
    void DrawSmallIcon(TCanvas* canvas, int x, int y);
    // Whether the small icon carries alpha of its own (drawn into a clear
    // picture, some pixel is not clear). The layered border keeps the answer
    // (RefreshIconAlpha) for drawing the icon on its picture.
    bool IconHasAlpha();
    void RefreshIconAlpha() { iconAlpha_ = IconHasAlpha(); }
    bool IconAlpha() const { return iconAlpha_; }
    bool LayeredBorderApplies() const;
    bool LayeredBorderFullBorder() const;
    TbsFormLayerBorder* LayerBorder() const { return layerBorder_.get(); }
    // Shows, hides, moves or rebuilds the layered border to match the form;
    // formShowing: the form is (about to be) visible; restack: put the
    // pieces right behind the form again; resumed: a border coming back from
    // a suspension shows in the active look and fades in.
    void SyncLayeredBorder(bool formShowing, bool restack = true, bool resumed = false);

    // Hover tracking and the mouse on the frame.
    void UpdateHoverObject(int x, int y, bool inFrame);
    void HoverTimerTick();
    // The pointer left old and entered now (either may be nullptr): their
    // looks change and, with ShowObjectHint, the hint follows.
    void ObjectHoverChanged(TbsActiveSkinObject* old, TbsActiveSkinObject* now);
    void ObjectsMouseMove(int x, int y);
    void ObjectsMouseDown(TMouseButton button, int x, int y);
    void ObjectsMouseUp(TMouseButton button, int x, int y);
    void ObjectsDblClick();
    void ResetObjectStates();
    void MorphTimerTick();
    void FrameAnimationTimerTick();

    // The object event firers.
    void DoPaintEvent(const std::string& idName, TCanvas* canvas, const win::RECT& r);
    void DoMouseUpEvent(const std::string& idName, int x, int y, const win::RECT& r, TMouseButton b);
    void DoMouseDownEvent(const std::string& idName, int x, int y, const win::RECT& r, TMouseButton b);
    void DoMouseMoveEvent(const std::string& idName, int x, int y, const win::RECT& r);
    void DoMouseEnterEvent(const std::string& idName);
    void DoMouseLeaveEvent(const std::string& idName);

    // The form's window procedure while the component lives.
    void FormWndProc(TMessage& message);
    // A press, a move or a change of activation: hints, menus and
    // dropped-down lists of the form (and of an MDI parent's active child)
    // close.
    void CheckPopupClosing(const TMessage& message);
    // A visible MDI parent cancels the mode of its combo boxes, edits and frames.
    void CancelModeInMDIForm();

    // IbsSkinMessageReceiver
    std::string ReceiverClassName() const override;
    win::HWND ReceiverHandle() override;
    void ReceiveSkinMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool FirstDispatch(TMessage& m);
    bool LifeMessage(TMessage& m);
    bool FrameMessage(TMessage& m);
    bool SkinMessage(TMessage& m);
    void SecondDispatch(TMessage& m);
    void WMSize(TMessage& m);
    void WMNCActivate(TMessage& m);
    void WMNCPaint();
    void WMShowWindow(TMessage& m);
    bool AlphaEffectOn() const;
    void FadeIn();
    void EraseBackground(win::HDC dc);
    void SpreadClientPicture(win::HDC dc, win::HDC picture, int w, int h, bool stretch, int stretchType);
    void DrawLogo(win::HDC dc);
    void SetRegion(win::HRGN region);
    void StripSystemIcons();
    bool Designing() const { return ComponentState() & csDesigning; }
    bool LoadingOrDesigning() const { return ComponentState() & (csDesigning | csLoading); }
    win::POINT MessagePoint(win::LPARAM lParam);
    void SetFormBounds(int left, int top, int width, int height);
    bool FormIsMainForm() const;

    TCustomForm* form_ = nullptr;
    TWndMethod oldWindowProc_;
    // Expires with this object, so that the form's procedure can tell when a
    // message it passed on freed the form (and this component with it).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    TbsSkinData* skinData_ = nullptr;
    TWindowState windowState_ = TWindowState::wsNormal;
    TWindowState emulatedState_ = TWindowState::wsNormal;
    TbsBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize | biRollUp;
    bool showIcon_ = false;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 200;
    TFont defCaptionFont_;
    TFont defInActiveCaptionFont_;
    TBitmap logo_;

    bool skinnableForm_ = true;
    bool skinFrameOn_ = false;
    bool skinLoading_ = false;
    bool formActive_ = false;
    bool placementPending_ = true;
    bool rolledUp_ = false;
    bool rolledUpMaximized_ = false;
    bool rollUpBeforeMaximize_ = false;
    int rollDownHeight_ = 0;
    bool inSizeMove_ = false;
    bool sizedInLoop_ = false;
    bool fullDrag_ = true;
    std::array<bool, 4> docked_{}; // left, top, right, bottom
    win::POINT dockCursor_{};
    win::POINT lastWindowOrigin_{};
    win::POINT restingPos_{};
    win::RECT restoreBounds_{};
    win::HRGN formRegion_ = 0;
    std::array<std::unique_ptr<TbsBitmap>, 4> maskStrips_; // top, bottom, left, right
    // What the frame and client paints keep between paints (bsSkinFormPaint.cpp).
    struct PaintPictures;
    std::shared_ptr<PaintPictures> paintPictures_;
    int hoverIndex_ = -1;
    int prevHoverIndex_ = -1;
    int capturedIndex_ = -1;
    std::vector<std::unique_ptr<TbsActiveSkinObject>> objects_;
    TTimer* hoverTimer_ = nullptr;
    TTimer* morphTimer_ = nullptr;
    TTimer* frameAnimationTimer_ = nullptr;
    TbsLayerManager glowLayer_;
    TbsLayerManager menuGlowLayer_;
    bool registered_ = false;
    bool layeredBorderSuspended_ = false;
    bool iconAlpha_ = false;
    std::unique_ptr<TbsFormLayerBorder> layerBorder_;
    win::SIZE layerBorderFormSize_{};
    OuterBounds savedOuterBounds_;
    TbsSkinMenu* skinMenu_ = nullptr;
    bool skinMenuIsOpen_ = false;
    bool mainMenuMode_ = false;
    bool shortCutHandled_ = false;
    int menuHook_ = 0;
    TShortCutEvent oldShortCut_;
    TPopupMenu* defaultSystemMenu_ = nullptr;
    TbsSkinPopupMenu* trayMenu_ = nullptr;
    TbsSkinMainMenuBar* mainMenuBar_ = nullptr;
    TbsSkinMDITabsBar* mdiTabsBar_ = nullptr;
    IbsSkinFormRibbon* skinRibbon_ = nullptr;
    // The ribbon as a component: its removal is heard by identity, when the
    // ribbon is no longer whole.
    TComponent* skinRibbonComponent_ = nullptr;
    TbsTrayIcon* trayIcon_ = nullptr;
    TbsClientInActivePanel* inActivePanel_ = nullptr;
    bool takingSnapshot_ = false;
    TbsSkinStatusBar* statusBar_ = nullptr;
    void SetSizeGripVisible(bool visible);
    bool mdiChildMaximized_ = false;
    TWinControl* hookedMDIClient_ = nullptr;
    TWndMethod oldMDIClientProc_;
    void HookMDIClient();
    void UnhookMDIClient();
    void PaintMDIClient(win::HDC dc);
    void MinimizeMDIChild();
    bool MenuBarAccelerator(unsigned key);
    bool AppMessage(win::MSG& msg);
    TMenuItem* NewSysEntry(const char* name, const char* key, const char* text, TNotifyEvent onClick);
    TMenuItem* NewStandardEntry(const char* name, const char* key, const char* text);
    bool HasSysEntry(const char* name) const;
    void BuildTrayMenu();
    void FreeStandardEntries();
};

// The first TbsSkinForm among component's components (nullptr when none).
TbsSkinForm* GetSkinForm(TComponent* component);
// The component of the main form's first MDI child recorded as maximised.
TbsSkinForm* GetMaximizedMDIChildSkinForm();
// The component of the main form's active MDI child (nullptr when none).
TbsSkinForm* GetActiveMDIChildSkinForm();
