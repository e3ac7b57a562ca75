/*
 * Takes over a form's window procedure and shortcut handler and gives the form a frame made of
 * objects (buttons, captions, animations) built from skin data. ChangeSkinData is the hub: it
 * drops the old state, rebuilds the objects, fits the form to its minimum size and brings the
 * layered border into line. Mouse input on the frame is routed through two indices into objects_,
 * one for the hovered and one for the pressed object, so ClearObjects resets them together with
 * the list. Hover tracking, morphing and animation each run on their own timer, which switches
 * itself off when it has nothing to do.
 */
#include "skin/windows/bsSkinForm.h"
#include "skin/controls/bsSkinStatusBar.h"
#include "skin/controls/bsTrayIcon.h"
#include "skin/windows/bsClientInActivePanel.h"
#include "skin/windows/bsSkinMDITabsBar.h"
#include "skin/windows/bsSkinMainMenuBar.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinAnimateObject.h"
#include "skin/menus/bsSkinHint.h"

#include "platform/components/Application.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/windows/bsSkinStdButtonObject.h"
#include "skin/windows/bsUserObject.h"

namespace {

// The style bits StripSystemIcons takes off the window, so that the system does not supply its own
// icon and buttons beside the ones drawn by the frame objects.
constexpr win::DWORD kSystemIcons = win::WS_SYSMENU | win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX;

// One row of the hint table: key is looked up in the skin's string resources, and text is the
// fallback when the skin data has none.
struct HintText {
    TbsStdCommand command;
    const char* key;
    const char* text;
};
constexpr HintText kHints[] = {
    {cmClose, "CLOSEBUTTON_HINT", "Close"},       {cmMaximize, "MAXBUTTON_HINT", "Maximize"},
    {cmMinimize, "MINBUTTON_HINT", "Minimize"},   {cmSysMenu, "MENUBUTTON_HINT", "System menu"},
    {cmRollUp, "ROLLUPBUTTON_HINT", "Roll up"},   {cmMinimizeToTray, "TRAYBUTTON_HINT", "Minimize to tray"},
};

} // namespace

// Looks only at the component's direct children and returns the first match, or nullptr for a null
// component or when there is none. Passing a form works because the constructor accepts nothing
// but a form as owner.
TbsSkinForm* GetSkinForm(TComponent* component)
{
    if (!component) return nullptr;
    for (int i = 0; i < component->ComponentCount(); ++i)
        if (auto* f = dynamic_cast<TbsSkinForm*>(component->Components(i))) return f;
    return nullptr;
}

TbsSkinForm::TbsSkinForm(TComponent* owner) : TComponent(owner)
{
    form_ = dynamic_cast<TCustomForm*>(owner);
    // Thrown before any hook is installed or timer created, so a failed construction leaves
    // nothing to undo on the owner.
    if (!form_) throw EbsSkinFormError("TbsSkinForm must be owned by a form");
    defCaptionFont_.SetName("Arial");
    defCaptionFont_.SetHeight(14);
    defCaptionFont_.SetStyle(fsBold);
    defCaptionFont_.SetColor(clBtnText);
    defInActiveCaptionFont_.Assign(defCaptionFont_);
    defInActiveCaptionFont_.SetColor(clBtnShadow);
    hoverTimer_ = new TTimer(this);
    morphTimer_ = new TTimer(this);
    frameAnimationTimer_ = new TTimer(this);
    // The 25 ms of frameAnimationTimer_ is tied to FrameAnimationTimerTick, which adds 25 to a
    // caption's tick count per tick. Changing one without the other alters the animation speed.
    const std::pair<TTimer*, win::UINT> timers[] = {{hoverTimer_, 50}, {morphTimer_, 25}, {frameAnimationTimer_, 25}};
    for (const auto& [t, ms] : timers) {
        t->SetEnabled(false);
        t->SetInterval(ms);
    }
    for (auto& strip : maskStrips_) strip = std::make_unique<TbsBitmap>();
    hoverTimer_->SetOnTimer([this](TObject*) { HoverTimerTick(); });
    morphTimer_->SetOnTimer([this](TObject*) { MorphTimerTick(); });
    frameAnimationTimer_->SetOnTimer([this](TObject*) { FrameAnimationTimerTick(); });
    layerBorder_ = std::make_unique<TbsFormLayerBorder>(this);
    skinMenu_ = new TbsSkinMenu(this, form_);
    defaultSystemMenu_ = new TPopupMenu(this);
    trayMenu_ = new TbsSkinPopupMenu(this);
    trayMenu_->HostForm = form_;
    BuildTrayMenu();
    if (!Designing()) {
        // Both previous handlers are kept because the destructor puts them back.
        oldShortCut_ = form_->OnShortCut;
        form_->OnShortCut = [this](TWMKey& msg, bool& handled) { FormShortCut(msg, handled); };
        oldWindowProc_ = form_->WindowProc;
        form_->WindowProc = [this](TMessage& m) { FormWndProc(m); };
        // A window that already exists was created under the old procedure. Creating it anew sends
        // its creation and frame messages through FormWndProc.
        if (form_->HandleAllocated()) form_->RecreateWnd();
    }
    // Registration comes last, so a skin message can only reach an object whose members and hooks
    // are all in place.
    TbsSkinReceivers::Register(this);
    registered_ = true;
}

// Tears down from the outside in: first the sources of outside calls (receivers, hooks), then the
// timers, whose ticks walk objects_, and only then the objects. The window procedure is given back
// last.
TbsSkinForm::~TbsSkinForm()
{
    if (registered_) TbsSkinReceivers::Unregister(this);
    UnhookAppMessage();
    UnhookMDIClient();
    // A child going with its window still up: the parent forgets it (a
    // maximised child's buttons leave the menu bar).
    TCustomForm* main = Application->MainForm;
    if (!Designing() && form_->GetFormStyle() == TFormStyle::fsMDIChild && main && main != form_ &&
        main->HandleAllocated() && !(main->ComponentState() & csDestroying)) {
        // SendMessage returns only after the parent has handled the message, so the state must
        // read as normal beforehand. Otherwise IsMaximizedMDIChild would still answer true while
        // the parent updates itself.
        windowState_ = emulatedState_ = TWindowState::wsNormal;
        win::SendMessage(main->Handle(), BSM_MDICHILDRESTORED, 0, 0);
        UpdateMainMDITabs();
    }
    if (!Designing()) form_->OnShortCut = oldShortCut_;
    SetSkinRibbon(nullptr);
    hoverTimer_->SetEnabled(false);
    morphTimer_->SetEnabled(false);
    frameAnimationTimer_->SetEnabled(false);
    glowLayer_.Hide();
    menuGlowLayer_.Hide();
    layerBorder_.reset();
    objects_.clear();
    if (!Designing() && oldWindowProc_) {
        form_->WindowProc = oldWindowProc_;
        // The form gets its own frame back.
        if (form_->HandleAllocated() && !(form_->ComponentState() & csDestroying)) {
            // The region is removed because the window would otherwise stay clipped to the skin's
            // shape. The window is recreated after the old procedure is back, so its new frame
            // comes from that procedure.
            win::SetWindowRgn(form_->Handle(), 0, win::TRUE);
            form_->RecreateWnd();
        }
    }
    formRegion_ = 0;
}

// While loading, SetWindowState only stores its value. The stored state is applied here if it
// differs from emulatedState_, the state in effect.
void TbsSkinForm::Loaded()
{
    TComponent::Loaded();
    if (!Designing() && windowState_ != emulatedState_) SetWindowState(windowState_);
}

// The pointers tested here refer to components that can be freed elsewhere. Each is set to null
// when its component goes, since later code takes a non-null pointer as usable. A new pointer of
// this kind needs a line here and a FreeNotification call where it is set.
void TbsSkinForm::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (SkinHint && component == static_cast<TComponent*>(SkinHint)) SkinHint = nullptr;
    if (mainMenuBar_ && component == static_cast<TComponent*>(mainMenuBar_)) mainMenuBar_ = nullptr;
    if (mdiTabsBar_ && component == static_cast<TComponent*>(mdiTabsBar_)) mdiTabsBar_ = nullptr;
    if (hookedMDIClient_ && component == static_cast<TComponent*>(hookedMDIClient_)) hookedMDIClient_ = nullptr;
    if (skinRibbonComponent_ && component == skinRibbonComponent_) {
        skinRibbon_ = nullptr;
        skinRibbonComponent_ = nullptr;
    }
    if (trayIcon_ && component == static_cast<TComponent*>(trayIcon_)) trayIcon_ = nullptr;
    if (statusBar_ && component == static_cast<TComponent*>(statusBar_)) statusBar_ = nullptr;
    if (inActivePanel_ && component == static_cast<TComponent*>(inActivePanel_)) inActivePanel_ = nullptr;
}

std::string TbsSkinForm::ReceiverClassName() const { return form_->ClassName(); }
win::HWND TbsSkinForm::ReceiverHandle() { return form_->Handle(); }
// Perform calls the form's window procedure directly, without the message queue, so the message
// has been handled when this returns.
void TbsSkinForm::ReceiveSkinMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam)
{
    form_->Perform(msg, wParam, lParam);
}

// ---- writers ----

void TbsSkinForm::SetWindowState(TWindowState value)
{
    // Stored before the early return so that Loaded can apply it later.
    windowState_ = value;
    if (LoadingOrDesigning()) return;
    ChangeWindowState(value);
    // Follows what ChangeWindowState left in emulatedState_, so the property reads as the state in
    // effect and not merely the one asked for.
    windowState_ = emulatedState_;
    // A minimised MDI child reads as minimised: the parent lines such
    // children up and a tab or Window-menu click restores them.
    if (value == TWindowState::wsMinimized && IsMDIChildForm() && form_->HandleAllocated() &&
        win::IsIconic(form_->Handle()))
        windowState_ = TWindowState::wsMinimized;
}

void TbsSkinForm::SetSkinData(TbsSkinData* value)
{
    // Must come before skinData_ changes: the outer bounds depend on the margins of the border
    // still showing. RestoreOuterBounds uses them at the end of ChangeSkinData.
    if (!Designing() && form_->HandleAllocated()) TakeOuterBounds();
    skinData_ = value;
    // An MDI child, or a change to null, leaves skinnableForm_ as it was.
    if (value && form_->GetFormStyle() != TFormStyle::fsMDIChild) skinnableForm_ = value->GetSkinnableForm();
    if (!Designing()) ChangeSkinData();
}

void TbsSkinForm::SetBorderIcons(TbsBorderIcons value)
{
    borderIcons_ = value;
    if (LoadingOrDesigning()) return;
    UpdateObjectsVisibility();
    RepaintFrame();
}

void TbsSkinForm::SetShowIcon(bool value)
{
    showIcon_ = value;
    if (!LoadingOrDesigning()) RepaintFrame();
}

// The default fonts matter only without a skin frame, so under a skin the new font is stored and
// nothing is repainted.
void TbsSkinForm::SetDefCaptionFont(const TFont& font)
{
    defCaptionFont_.Assign(font);
    if (!LoadingOrDesigning() && !skinFrameOn_) RepaintFrame();
}

void TbsSkinForm::SetDefInActiveCaptionFont(const TFont& font)
{
    defInActiveCaptionFont_.Assign(font);
    if (!LoadingOrDesigning() && !skinFrameOn_) RepaintFrame();
}

void TbsSkinForm::SetAlphaBlend(bool value)
{
    if (value == alphaBlend_) return;
    alphaBlend_ = value;
    // With no window yet, or in any special component state, the value is only stored.
    if (ComponentState() != 0 || !IsWin2000OrLater() || !form_->HandleAllocated()) return;
    const win::HWND h = form_->Handle();
    const win::LONG ex = win::GetWindowLong(h, win::GWL_EXSTYLE);
    if (value) {
        // The layered style has to be on before the alpha is set, because the system refuses
        // layered attributes for a window without it.
        if (!(ex & win::WS_EX_LAYERED)) win::SetWindowLong(h, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED);
        SetLayeredWindowAlpha(h, alphaBlendValue_);
    } else if (ex & win::WS_EX_LAYERED) {
        win::SetWindowLong(h, win::GWL_EXSTYLE, ex & ~win::WS_EX_LAYERED);
    }
}

void TbsSkinForm::SetAlphaBlendValue(uint8_t value)
{
    if (value == alphaBlendValue_) return;
    alphaBlendValue_ = value;
    if (alphaBlend_ && ComponentState() == 0 && IsWin2000OrLater() && form_->HandleAllocated())
        SetLayeredWindowAlpha(form_->Handle(), value);
}

// ---- helpers ----

bool TbsSkinForm::IsMaximizedMDIChild() const
{
    return form_->GetFormStyle() == TFormStyle::fsMDIChild && windowState_ == TWindowState::wsMaximized;
}

bool TbsSkinForm::FormIsMainForm() const { return Application->MainForm == form_; }

// Tells whether skin, form and system permit a layered border, not whether one is on screen.
// SyncLayeredBorder adds the conditions that change at run time, such as a minimised form or a
// suspended border.
bool TbsSkinForm::LayeredBorderApplies() const
{
    return layerBorder_ && layerBorder_->LayerFrame() && skinnableForm_ && skinFrameOn_ && skinData_ &&
           skinData_->GetShowLayeredBorders() && !Designing() &&
           form_->GetBorderStyle() != TFormBorderStyle::bsNone && form_->GetFormStyle() != TFormStyle::fsMDIChild &&
           win::CanBlendTranslucentWindows();
}

bool TbsSkinForm::LayeredBorderFullBorder() const { return LayeredBorderApplies() && layerBorder_->FullBorder(); }

// On false, origin is left untouched, so callers must test the result before using it.
bool TbsSkinForm::LayerTopOrigin(win::POINT& origin) const
{
    const TbsFormLayerWindow* top = layerBorder_ ? layerBorder_->Window(TbsLayerWindowKind::Top) : nullptr;
    if (!top || !layerBorder_->Showing()) return false;
    origin = top->Pos();
    return true;
}

// Records the outer edge the user sees. Kind 1 includes the margins of a showing full border, kind
// 0 is the plain window. A form at (108, 130, 508, 430) with margins of 8, 30, 8 and 8 is saved as
// (100, 100, 516, 438).
void TbsSkinForm::TakeOuterBounds()
{
    const win::RECT f = form_->BoundsRect();
    if (layerBorder_ && layerBorder_->FullBorder() && layerBorder_->Showing()) {
        const win::RECT m = layerBorder_->Margins();
        savedOuterBounds_ = {1, win::RECT{f.left - m.left, f.top - m.top, f.right + m.right, f.bottom + m.bottom}};
    } else {
        savedOuterBounds_ = {0, f};
    }
}

// Fits the form into the bounds saved by TakeOuterBounds; kind -1 means none were taken.
void TbsSkinForm::RestoreOuterBounds()
{
    const OuterBounds saved = savedOuterBounds_;
    // Used once: a later change takes its own.
    savedOuterBounds_ = {};
    const win::RECT& b = saved.bounds;
    if (saved.kind != -1 && LayeredBorderFullBorder() && layerBorder_->Showing()) {
        // The full border's outer edge stays where the old frame's was.
        const win::RECT m = layerBorder_->Margins();
        // With saved bounds (100, 100, 516, 438) and new margins of 4, 20, 4 and 4, the form goes
        // to (104, 120) with width 416 - 8 = 408 and height 338 - 24 = 314, so the outer right
        // edge is again 516.
        form_->SetBounds(b.left + m.left, b.top + m.top, RectWidth(b) - m.left - m.right,
                         RectHeight(b) - m.top - m.bottom);
    } else if (saved.kind == 1) {
        // The old border was full and the new one is not, so the window itself grows to fill the
        // outer rectangle. A rolled-up form keeps its minimum height. Kind 0 needs no step here,
        // as no margins were added to it.
        form_->SetBounds(b.left, b.top, RectWidth(b), rolledUp_ ? GetMinHeight() : RectHeight(b));
    }
}

// Brings the border to one of these outcomes: hidden, faded in after a resume, shown at once,
// rebuilt for a new form size, or merely moved along with the form. Calling it again without a
// change is harmless, as it then only follows the form.
void TbsSkinForm::SyncLayeredBorder(bool formShowing, bool restack, bool resumed)
{
    if (!layerBorder_) return;
    // A maximised form keeps the full border (it is its frame) but not the halo.
    const bool want = formShowing && LayeredBorderApplies() && form_->HandleAllocated() &&
                      !win::IsIconic(form_->Handle()) &&
                      (emulatedState_ != TWindowState::wsMaximized || layerBorder_->FullBorder()) &&
                      !layeredBorderSuspended_;
    if (!want) {
        layerBorder_->Hide();
        return;
    }
    const win::SIZE size{form_->GetWidth(), form_->GetHeight()};
    if (!layerBorder_->Showing() && resumed) {
        layerBorder_->SetActive(true, false);
        // The border may be destroyed while it fades in, and this object with it. The weak pointer
        // is a local, so it can still be asked afterwards, and no member is touched once it has
        // expired.
        const std::weak_ptr<bool> alive = layerBorder_->Alive();
        layerBorder_->ShowFaded();
        if (alive.expired()) return;
    } else if (!layerBorder_->Showing()) {
        layerBorder_->SetActive(formActive_, false);
        layerBorder_->Show();
    } else if (size.cx != layerBorderFormSize_.cx || size.cy != layerBorderFormSize_.cy) {
        layerBorder_->UpdateBorder();
    } else {
        layerBorder_->FollowForm(restack);
    }
    // Remembered for the next call, which rebuilds the border only when the size differs from this
    // one.
    layerBorderFormSize_ = size;
}

// Each dimension falls back on its own to the caption button size when the system reports 0 for
// the small icon.
win::SIZE TbsSkinForm::GetSmallIconSize() const
{
    int w = win::GetSystemMetrics(win::SM_CXSMICON);
    if (w == 0) w = win::GetSystemMetrics(win::SM_CXSIZE);
    int h = win::GetSystemMetrics(win::SM_CYSMICON);
    if (h == 0) h = win::GetSystemMetrics(win::SM_CYSIZE);
    return win::SIZE{w, h};
}

void TbsSkinForm::DrawSmallIcon(TCanvas* canvas, int x, int y)
{
    // The application's icon stands in: a small framed plate in the caption colours.
    const win::SIZE s = GetSmallIconSize();
    const win::HDC dc = canvas->GetHandle();
    win::HBRUSH face = win::CreateSolidBrush(ColorToRGB(clBtnFace));
    const win::RECT r{x, y, x + s.cx, y + s.cy};
    win::FillRect(dc, &r, face);
    win::DeleteObject(face);
    DrawFrame3D(dc, r, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow));
}

// Draws the icon on a bitmap whose alpha is zero throughout, then looks for a pixel with a
// non-zero top byte, which can only come from the drawing.
bool TbsSkinForm::IconHasAlpha()
{
    // Answers false without drawing when a metric is missing, even though GetSmallIconSize would
    // supply a fallback size.
    if (win::GetSystemMetrics(win::SM_CXSMICON) == 0 || win::GetSystemMetrics(win::SM_CYSMICON) == 0) return false;
    const win::SIZE s = GetSmallIconSize();
    TbsBitmap b;
    b.SetSize(s.cx, s.cy);
    b.AlphaBlend = true;
    b.SetAlpha(0);
    DrawSmallIcon(b.GetCanvas(), 0, 0);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetScanLine(y)[x] >> 24) return true;
    return false;
}

void TbsSkinForm::StripSystemIcons()
{
    if (!form_->HandleAllocated()) return;
    const win::HWND h = form_->Handle();
    const win::LONG style = win::GetWindowLong(h, win::GWL_STYLE);
    // Written only when one of the bits is set, since SetWindowLong sends style change messages to
    // the window each time.
    if (skinnableForm_ && (style & kSystemIcons)) win::SetWindowLong(h, win::GWL_STYLE, style & ~kSystemIcons);
}

win::POINT TbsSkinForm::MessagePoint(win::LPARAM lParam)
{
    // The halves are cast to signed 16 bits because screen coordinates are negative on a monitor
    // left of or above the primary one: 0xFFF6 must become -10, not 65526.
    win::POINT p{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
    ScreenToFrame(p);
    return p;
}

// Returns the first object with this name. objects_ keeps ownership, so the pointer is good only
// until the next ClearObjects.
TbsActiveSkinObject* TbsSkinForm::FindObject(const std::string& idName) const
{
    for (auto& o : objects_)
        if (o->IDName == idName) return o.get();
    return nullptr;
}

// ---- skin change ----

void TbsSkinForm::ClearObjects()
{
    hoverIndex_ = prevHoverIndex_ = capturedIndex_ = -1;
    objects_.clear();
}

// Builds the objects in the order of the skin's list, which matters later: UpdateHoverObject takes
// the first hit when objects overlap. The descriptors still belong to the skin data.
void TbsSkinForm::CreateSkinObjects()
{
    ClearObjects();
    if (!skinData_) return;
    for (const auto& d : skinData_->ObjectList) {
        const TbsDataSkinObject* data = d.get();
        if (dynamic_cast<const TbsDataSkinMainMenuItem*>(data) || dynamic_cast<const TbsDataSkinMenuItem*>(data) ||
            dynamic_cast<const TbsDataSkinMainMenuBarButton*>(data))
            continue;
        // The standard button is tested ahead of the plain button, so the broader kind cannot
        // claim it and lose its command.
        if (dynamic_cast<const TbsDataSkinStdButton*>(data))
            objects_.push_back(std::make_unique<TbsSkinStdButtonObject>(this, data));
        else if (dynamic_cast<const TbsDataSkinButton*>(data))
            objects_.push_back(std::make_unique<TbsSkinButtonObject>(this, data));
        else if (dynamic_cast<const TbsDataSkinCaption*>(data))
            objects_.push_back(std::make_unique<TbsSkinCaptionObject>(this, data));
        else if (dynamic_cast<const TbsDataUserObject*>(data))
            objects_.push_back(std::make_unique<TbsUserObject>(this, data));
        else if (dynamic_cast<const TbsDataSkinAnimate*>(data))
            objects_.push_back(std::make_unique<TbsSkinAnimateObject>(this, data));
    }
}

// Makes the button set without skin descriptors, hence the nullptr and the one-pixel placeholder
// rectangles.
void TbsSkinForm::CreateDefaultButtons()
{
    ClearObjects();
    const std::pair<const char*, TbsStdCommand> kButtons[] = {
        {"closebutton", cmClose},   {"maxbutton", cmMaximize},  {"minbutton", cmMinimize},
        {"rollupbutton", cmRollUp}, {"sysmenubutton", cmSysMenu}, {"traybutton", cmMinimizeToTray},
    };
    for (const auto& [name, command] : kButtons) {
        auto b = std::make_unique<TbsSkinStdButtonObject>(this, nullptr);
        b->IDName = name;
        b->Command = command;
        // Needed for hiding: UpdateObjectsVisibility keeps a button without this flag visible and
        // merely disables it.
        b->SkinRectInAPicture = true;
        b->SkinRect = win::RECT{0, 0, 1, 1};
        b->ObjectRect = b->SkinRect;
        objects_.push_back(std::move(b));
    }
    UpdateObjectsVisibility();
}

void TbsSkinForm::UpdateObjectsVisibility()
{
    if (objects_.empty()) return;
    auto apply = [](TbsActiveSkinObject* o, bool e) {
        o->Enabled = e;
        o->Visible = o->SkinRectInAPicture ? e : true;
    };
    // A frame button with no command of its own is the window's custom
    // object: it shows only where the window asks for it.
    auto askWindow = [this](TbsActiveSkinObject* o) {
        bool visible = false;
        // visible starts as false, so a custom object stays hidden when no handler is set or the
        // handler leaves the value alone.
        if (OnActivateCustomObject) OnActivateCustomObject(o->IDName, visible);
        o->Visible = visible;
    };
    for (auto& o : objects_) {
        // Plain buttons are dealt with before the HideCaptionButtons test, so that option does not
        // affect them; only the window's answer does.
        if (dynamic_cast<TbsSkinButtonObject*>(o.get()) && !dynamic_cast<TbsSkinStdButtonObject*>(o.get())) {
            askWindow(o.get());
            continue;
        }
        auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
        auto* a = dynamic_cast<TbsSkinAnimateObject*>(o.get());
        if (!b && !a) continue;
        TbsActiveSkinObject* obj = o.get();
        if (HideCaptionButtons) {
            apply(obj, false);
            continue;
        }
        switch (b ? b->Command : a->Command) {
        case cmMaximize: apply(obj, borderIcons_ & biMaximize); break;
        case cmMinimize: apply(obj, borderIcons_ & biMinimize); break;
        case cmRollUp: apply(obj, borderIcons_ & biRollUp); break;
        case cmMinimizeToTray: apply(obj, borderIcons_ & biMinimizeToTray); break;
        case cmSysMenu: apply(obj, (borderIcons_ & biSystemMenu) && !DisableSystemMenu); break;
        case cmDefault: askWindow(obj); break;
        case cmClose: break;
        }
    }
    if (!HideCaptionButtons) {
        // A form counts as a dialog when it has no icons or the system menu alone; biSystemMenu
        // with biMinimize does not. If the skin has a dialog close button, a dialog shows that one
        // in place of the ordinary close button.
        const bool dialogIcons = borderIcons_ == 0 || borderIcons_ == biSystemMenu;
        const bool hasDialogClose = FindObject("dialogclosebutton") != nullptr;
        for (auto& o : objects_) {
            auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
            if (!b) continue;
            if (b->IDName == "dialogclosebutton") {
                b->Enabled = b->Visible = dialogIcons && hasDialogClose;
            } else if (b->Command == cmClose && dialogIcons && hasDialogClose) {
                b->Enabled = b->Visible = false;
            }
        }
    }
    UpdateObjectHints();
}

void TbsSkinForm::UpdateObjectHints()
{
    if (!UseDefaultObjectHint || !skinData_) return;
    TbsResourceStrData* strings = skinData_->GetResourceStrData();
    for (auto& o : objects_) {
        auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
        if (!b || b->Command == cmDefault) continue;
        for (const auto& h : kHints)
            if (h.command == b->Command) b->Hint = strings ? strings->LookupString(h.key) : h.text;
        // Hint is the text ObjectHoverChanged shows. The normal wording is kept apart beside the
        // restore wording, so either can be put into Hint.
        b->NormalHint = b->Hint;
        b->RestoreHint = strings ? strings->LookupString("RESTORE_HINT") : "Restore";
    }
}

void TbsSkinForm::ChangeSkinData()
{
    DropPaintPictures();
    // The indices refer to the old object list, and a stale one could pick a wrong object in the
    // new list.
    hoverIndex_ = prevHoverIndex_ = capturedIndex_ = -1;
    // An empty skin counts as no skin.
    skinFrameOn_ = skinData_ && !skinData_->Empty;
    glowLayer_.Hide();
    menuGlowLayer_.Hide();
    layerBorder_->Hide();
    if (skinFrameOn_ && skinnableForm_) {
        CreateSkinObjects();
        UpdateObjectsVisibility();
    } else {
        ClearObjects();
    }
    // After the objects: a full border prepares their layer images.
    layerBorder_->LoadSkin(skinData_, form_);
    if (!(skinFrameOn_ && skinnableForm_)) {
        FrameWidth = form_->GetWidth();
        FrameHeight = form_->GetHeight();
        UpdateFormRegion(true);
    }
    StripSystemIcons();
    // The new skin may need more room than the old one. When both sides are too small they are set
    // in one call, which avoids passing through a size that fits neither.
    const int minW = GetMinWidth(), minH = GetMinHeight();
    if (form_->GetWidth() < minW && form_->GetHeight() < minH)
        form_->SetBounds(form_->GetLeft(), form_->GetTop(), minW, minH);
    else if (form_->GetHeight() < minH)
        form_->SetHeight(minH);
    else if (form_->GetWidth() < minW)
        form_->SetWidth(minW);
    else if (form_->HandleAllocated())
        NudgeSize();
    // The tests above only enlarge. A form rolled up to 30 under the old skin must shrink if the
    // new minimum is 24.
    if (rolledUp_ && form_->GetHeight() != GetMinHeight()) form_->SetHeight(GetMinHeight());
    // Read after all the resizing, because UpdateFrame builds the frame for these sizes.
    FrameWidth = form_->GetWidth();
    FrameHeight = form_->GetHeight();
    if (skinFrameOn_) UpdateFrame(true);
    // The client area depends on the frame: have the system ask for it again.
    if (form_->HandleAllocated())
        win::SetWindowPos(form_->Handle(), 0, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              win::SWP_FRAMECHANGED);
    form_->Invalidate();
    RepaintFrame();
    // A requested client size is applied after the system has recalculated the client area, as the
    // outer size it leads to depends on the new frame.
    if (ClientWidth > 0 && ClientHeight > 0 && !rolledUp_) form_->SetClientSize(ClientWidth, ClientHeight);
    UpdateCaptionActive(!IsMaximizedMDIChild());
    hoverTimer_->SetEnabled(true);
    SyncLayeredBorder(form_->HandleAllocated() && win::IsWindowVisible(form_->Handle()));
    // Has to follow SyncLayeredBorder, because it asks whether the new border is showing and reads
    // its margins.
    RestoreOuterBounds();
    if (OnChangeSkinData) OnChangeSkinData(this);
}

// ---- hover and the mouse on the frame ----

void TbsSkinForm::UpdateHoverObject(int x, int y, bool inFrame)
{
    // Returning here leaves the present hover as it is; it does not clear it.
    if (objects_.empty() || !formActive_ || inSizeMove_ || IsMaximizedMDIChild() ||
        form_->GetBorderStyle() == TFormBorderStyle::bsNone || (LayeredBorderApplies() && LayeredBorderFullBorder()))
        return;
    prevHoverIndex_ = hoverIndex_;
    int hit = -1;
    const win::POINT p{x, y};
    for (size_t i = 0; i < objects_.size(); ++i) {
        TbsActiveSkinObject* o = objects_[i].get();
        // The rectangle is a quick first test that leaves out its right and bottom edges. The mask
        // test then takes coordinates relative to the object, so transparent parts of its shape
        // can be refused.
        if (o->Enabled && o->Visible && win::PtInRect(&o->ObjectRect, p) &&
            o->HitTestMask(x - o->ObjectRect.left, y - o->ObjectRect.top)) {
            hit = int(i);
            break;
        }
    }
    hoverIndex_ = inFrame ? hit : -1;
    // While an object is pressed, no other can be hovered. With object 2 captured, moving onto
    // object 4 gives -1, and moving back gives 2 again.
    if (capturedIndex_ != -1 && hoverIndex_ != capturedIndex_) hoverIndex_ = -1;
    if (hoverIndex_ >= int(objects_.size())) hoverIndex_ = -1;
    if (hoverIndex_ == prevHoverIndex_) return;
    TbsActiveSkinObject* old =
        prevHoverIndex_ >= 0 && prevHoverIndex_ < int(objects_.size()) ? objects_[size_t(prevHoverIndex_)].get() : nullptr;
    TbsActiveSkinObject* now = hoverIndex_ >= 0 ? objects_[size_t(hoverIndex_)].get() : nullptr;
    ObjectHoverChanged(old, now);
}

// The old object is left before the new one is entered, so hiding the old hint cannot cancel the
// one just scheduled.
void TbsSkinForm::ObjectHoverChanged(TbsActiveSkinObject* old, TbsActiveSkinObject* now)
{
    if (old && old->Enabled && old->Visible) {
        old->MouseLeave();
        if (ShowObjectHint && SkinHint && !old->Hint.empty()) SkinHint->HideHint();
    }
    if (now && now->Enabled && now->Visible) {
        now->MouseEnter();
        if (formActive_ && ShowObjectHint && SkinHint && !now->Hint.empty()) SkinHint->ShowDelayedHint(now->Hint);
    }
}

void TbsSkinForm::HoverTimerTick()
{
    if (!formActive_ || !form_->HandleAllocated()) return;
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    // Another window lies under the cursor, so the hover is dropped and polling ends until
    // something enables the timer again.
    if (win::WindowFromPoint(cursor) != form_->Handle()) {
        hoverTimer_->SetEnabled(false);
        UpdateHoverObject(-1, -1, false);
        return;
    }
    if (inSizeMove_) {
        hoverTimer_->SetEnabled(false);
        return;
    }
    ScreenToFrame(cursor);
    // Without a skin the frame is taken as 3 pixels plus the caption. A 300 by 200 form with a
    // caption height of 20 has the client area (3, 23, 297, 197).
    const win::RECT client = skinFrameOn_ ? FrameClientRect
                                          : win::RECT{3, DefaultCaptionHeight() + 3, form_->GetWidth() - 3,
                                                      form_->GetHeight() - 3};
    if (!win::PtInRect(&client, cursor))
        UpdateHoverObject(cursor.x, cursor.y, true);
    else if (hoverIndex_ != -1)
        UpdateHoverObject(-1, -1, true);
}

void TbsSkinForm::ObjectsMouseMove(int x, int y)
{
    // A pressed object goes on receiving moves after the cursor has left it.
    const int i = capturedIndex_ != -1 ? capturedIndex_ : hoverIndex_;
    if (i >= 0 && i < int(objects_.size())) objects_[size_t(i)]->MouseMove(x, y);
}

void TbsSkinForm::ObjectsMouseDown(TMouseButton button, int x, int y)
{
    if (hoverIndex_ < 0 || hoverIndex_ >= int(objects_.size())) return;
    TbsActiveSkinObject* o = objects_[size_t(hoverIndex_)].get();
    // Captions do not take the mouse capture. ObjectsMouseUp makes the same exception, and the two
    // must agree.
    if (!dynamic_cast<TbsSkinCaptionObject*>(o)) win::SetCapture(form_->Handle());
    capturedIndex_ = hoverIndex_;
    o->MouseDown(x, y, button);
}

void TbsSkinForm::ObjectsMouseUp(TMouseButton button, int x, int y)
{
    if (capturedIndex_ < 0 || capturedIndex_ >= int(objects_.size())) return;
    TbsActiveSkinObject* o = objects_[size_t(capturedIndex_)].get();
    if (!dynamic_cast<TbsSkinCaptionObject*>(o) && win::GetCapture() == form_->Handle()) win::ReleaseCapture();
    capturedIndex_ = -1;
    // The object may close (and so free) the form: nothing of it is touched afterwards.
    o->MouseUp(x, y, button);
}

void TbsSkinForm::ObjectsDblClick()
{
    if (hoverIndex_ >= 0 && hoverIndex_ < int(objects_.size())) objects_[size_t(hoverIndex_)]->DblClick();
}

// Captions are skipped because their Active flag stands for the active window, not for hover. The
// values are set directly, without leave events or a repaint.
void TbsSkinForm::ResetObjectStates()
{
    for (auto& o : objects_) {
        if (dynamic_cast<TbsSkinCaptionObject*>(o.get())) continue;
        o->Active = false;
        o->MouseIn = false;
        o->MorphFactor = 0;
        if (auto* a = dynamic_cast<TbsSkinAnimateObject*>(o.get())) a->Frame = 1;
    }
}

void TbsSkinForm::MorphTimerTick()
{
    bool stepped = false;
    for (auto& o : objects_)
        if (o->CanMorph() && o->IsMorphing()) {
            o->MorphStep();
            stepped = true;
        }
    // Stops on the first tick that moves nothing, so whatever starts a morph has to enable the
    // timer again.
    if (!stepped) morphTimer_->SetEnabled(false);
}

void TbsSkinForm::FrameAnimationTimerTick()
{
    bool moved = false;
    for (auto& o : objects_) {
        if (auto* a = dynamic_cast<TbsSkinAnimateObject*>(o.get())) {
            // An animation runs while it is active and not pressed; otherwise it does not keep the
            // timer alive.
            if (a->Active && !a->Down) {
                a->AnimateStep();
                moved = true;
            }
            continue;
        }
        auto* c = dynamic_cast<TbsSkinCaptionObject*>(o.get());
        if (!c || !c->CanAnimate()) continue;
        // Waits until the count reaches the interval. At an interval of 75, the count goes from 25
        // to 50 to 75 and the next tick steps, so a frame lasts three ticks.
        if (c->AnimateTickCount < c->AnimateInterval) {
            c->AnimateTickCount += 25;
            moved = true;
            continue;
        }
        // The frame runs between 0 and FrameCount + 1, and both ends are resting values. With 4
        // frames, activation counts from 0 up to 5 and deactivation back to 0; a reversal midway
        // continues from the current frame.
        if (c->Active && c->AnimateFrame <= c->FrameCount) {
            ++c->AnimateFrame;
        } else if (!c->Active && c->AnimateFrame > 0) {
            --c->AnimateFrame;
        } else {
            continue;
        }
        RepaintObject(c);
        // Starts at 25 and not at 0 because the tick that made the step counts towards the next
        // wait.
        c->AnimateTickCount = 25;
        moved = true;
    }
    if (!moved) frameAnimationTimer_->SetEnabled(false);
}

// ---- event firers ----

void TbsSkinForm::DoPaintEvent(const std::string& idName, TCanvas* canvas, const win::RECT& r)
{
    if (OnPaintEvent) OnPaintEvent(idName, canvas, r);
}
void TbsSkinForm::DoMouseUpEvent(const std::string& idName, int x, int y, const win::RECT& r, TMouseButton b)
{
    if (OnMouseUpEvent) OnMouseUpEvent(idName, x, y, r, b);
}
void TbsSkinForm::DoMouseDownEvent(const std::string& idName, int x, int y, const win::RECT& r, TMouseButton b)
{
    if (OnMouseDownEvent) OnMouseDownEvent(idName, x, y, r, b);
}
void TbsSkinForm::DoMouseMoveEvent(const std::string& idName, int x, int y, const win::RECT& r)
{
    if (OnMouseMoveEvent) OnMouseMoveEvent(idName, x, y, r);
}
void TbsSkinForm::DoMouseEnterEvent(const std::string& idName)
{
    if (OnMouseEnterEvent) OnMouseEnterEvent(idName);
}
void TbsSkinForm::DoMouseLeaveEvent(const std::string& idName)
{
    if (OnMouseLeaveEvent) OnMouseLeaveEvent(idName);
}

// The notification lets the form forget a status bar that is freed first. It is withdrawn from the
// old bar before the pointer is replaced.
void TbsSkinForm::SetStatusBar(TbsSkinStatusBar* value)
{
    if (statusBar_) statusBar_->RemoveFreeNotification(this);
    statusBar_ = value;
    if (value) value->FreeNotification(this);
}

// Any earlier panel is removed first, so there is at most one. takingSnapshot_ is set just for the
// duration of the snapshot, during which the panel calls back into EraseBackground.
void TbsSkinForm::ShowClientInActivePanel()
{
    HideClientInActivePanel();
    inActivePanel_ = new TbsClientInActivePanel(this);
    inActivePanel_->FreeNotification(this);
    takingSnapshot_ = true;
    inActivePanel_->ShowSnapshot(form_, ClientInActiveEffectType, [this](win::HDC dc) { EraseBackground(dc); });
    takingSnapshot_ = false;
}

void TbsSkinForm::HideClientInActivePanel()
{
    if (!inActivePanel_) return;
    TbsClientInActivePanel* panel = inActivePanel_;
    // Cleared before the panel is hidden and deleted, so code that runs during either step finds
    // no panel and cannot delete it a second time.
    inActivePanel_ = nullptr;
    panel->HideSnapshot();
    delete panel;
}
