#pragma once
// The skinned popup menus: one entry (TbsSkinMenuItem), one open level
// (TbsSkinPopupWindow), the menu engine of a skinned form (TbsSkinMenu) and
// the popup menu component placed on forms (TbsSkinPopupMenu).
//
// A level is a top-most tool window that never activates: it polls the
// cursor every 50 ms instead of capturing the mouse, takes key presses
// from the form's menu mode (the host routes them to the deepest level)
// and paints itself from an off-screen picture. Entries draw into that
// picture and invalidate their own rectangle.
//
// The engine belongs to whatever hosts the menus of a form (the skinned
// form component): the host is found among the form's components through
// IbsSkinMenuHost, so this library does not depend on the form's.
//
// Choices made here:
// - Every opening that had an opener control ends with exactly one
//   BSM_SKINMENUCLOSED to that control, also when a new popup replaces the
//   menu (the replaced opener is told before it is forgotten).
// - The chosen item's command runs from the message loop after the menu
//   closed and the message that chose it returned (a command may run a
//   modal loop, which frees closed levels), and only when the item still
//   exists then (OnMenuClose or the notifications may free it).
// - Scrolling's last top index keeps the arrow strip clear of the entries
//   also when the skin's items rectangle does not start at the top.
// - Redundant separators (leading, trailing, doubled) are left out of the
//   level without changing the items.
// - A popup that has nothing to show leaves the form's menu mode at once,
//   so the next key press is not taken by a menu that is not there.

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/Component.h"
#include "platform/components/CustomControl.h"
#include "platform/components/Form.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Timer.h"
#include "platform/win/Types.h"
#include "skin/data/bsDataSkinObject.h"
#include "skin/data/bsSkinData.h"

#include <functional>
#include <memory>
#include <vector>

class TbsSkinMenu;
class TbsSkinPopupWindow;
class TImageList;

// BSM_SKINMENUCLOSED and BSM_SKINMENUCOMMANDDONE: bsSkinData.h.

// The form component that shows a form's skinned menus.
class IbsSkinMenuHost {
public:
    virtual ~IbsSkinMenuHost() = default;
    virtual TbsSkinMenu* GetSkinMenu() = 0;
    // MenusSkinData when set, else the host's skin data (may be nullptr).
    virtual TbsSkinData* GetMenuSkinData() = 0;
    // Enters and leaves the form's menu mode (keys routed to the menu).
    virtual void SkinMenuOpen() = 0;
    virtual void SkinMenuClose() = 0;
};

// The first component of form (in Components order) that hosts menus.
IbsSkinMenuHost* FindSkinForm(TComponent* form);

// Window messages that close an open menu when the host form receives them.
bool IsPopupClosingMessage(win::UINT msg);

// Runs a menu's command from the message loop, after the message that chose
// it returned (a command may run a modal loop, which frees closed drop-downs
// under any handler still running), unless the menu went first (alive false
// or gone). An exception goes where handlers' exceptions go.
void PostMenuCommand(const std::shared_ptr<bool>& alive, TObject* sender, std::function<void()> command);

// Glyphs of the entries (pen and brush in color).
void DrawMenuCheckMark(TCanvas* c, int x, int y, TColor color);
void DrawMenuArrow(TCanvas* c, int x, int y, TColor color);
void DrawRadioMark(TCanvas* c, int x, int y, TColor color);

// ---- one entry ---------------------------------------------------------------

class TbsSkinMenuItem {
public:
    TbsSkinMenuItem(TbsSkinPopupWindow* popupWindow, TbsDataSkinMenuItem* descriptor, TMenuItem* item);
    virtual ~TbsSkinMenuItem() = default;

    TbsSkinPopupWindow* PopupWindow;
    TbsDataSkinMenuItem* Descriptor;
    const TbsSkinPicture* Picture = nullptr;
    double MorphFactor = 0;
    TMenuItem* Item;
    win::RECT EntryRect{};
    bool Hot = false;
    bool SubmenuShown = false;
    bool Shown = true;
    bool Preselected = false;
    int FrameIndex = 0;

    virtual bool IsMorphing();
    bool MorphApplies() const;
    bool FrameAnimationApplies() const;
    void SetMorphFactor(double value);
    void MorphStep();
    void StartAnimation();
    void Enter(bool fromKeyboard);
    void Leave();
    void Choose();
    // Draws at EntryRect of the canvas.
    void Draw(TCanvas* canvas);
    win::RECT GetFrameRect() const;
    bool IsSeparator() const;
    bool IsHeader() const;

private:
    void DrawDefault(TCanvas* canvas);
    void DrawSkinned(TBitmap& b, bool active, bool animationFrame);
    void DrawHeader(TCanvas* canvas, const win::RECT& r, const std::u16string& text);
    void DrawMarkImage(TCanvas* canvas, const win::RECT& cell, const win::RECT& rect, const win::RECT& activeRect,
                       bool active);
    void DrawGlyphOrMark(TCanvas* c, const win::RECT& t, int anchorX, int anchorY, int markX, int markY,
                         TColor color, bool active);
};

// ---- one open level ------------------------------------------------------------

class TbsSkinPopupWindow : public TCustomControl {
public:
    TbsSkinPopupWindow(TbsSkinMenu* skinMenu, TbsDataSkinPopupWindow* popupDescriptor);
    ~TbsSkinPopupWindow() override;
    const char* ClassName() const override { return "TbsSkinPopupWindow"; }

    TbsDataSkinMenuItem* Descriptor = nullptr;
    int VisibleCount = 0;
    int TopIndex = 0;
    bool ScrollMode = false;
    bool ScrollByMaxItems = false;
    int ScrollState = 0;
    win::POINT NewLeftTop{}, NewRightTop{}, NewLeftBottom{}, NewRightBottom{};
    win::RECT NewItemsRect{};
    win::HRGN Region = 0;
    int PopupX = 0, PopupY = 0;
    int LastCursorX = -1, LastCursorY = -1;
    TImageList* Images = nullptr;
    int ImageColumnWidth = 19;
    const TbsSkinPicture* WindowPicture = nullptr;
    const TbsSkinPicture* MaskPicture = nullptr;
    int PrevSelIndex = -1;
    TTimer* CursorTimer = nullptr;
    TTimer* AnimationTimer = nullptr;
    TbsSkinMenu* SkinMenu;
    TbsSkinData* SkinData = nullptr;
    TbsDataSkinPopupWindow* PopupDescriptor = nullptr;
    std::vector<std::unique_ptr<TbsSkinMenuItem>> Items;
    int SelIndex = -1;
    std::unique_ptr<TBitmap> BackImage;
    std::string Hint;

    void Show(const win::RECT& r, TMenuItem* item, int startIndex, bool besideItem, bool popupUp);
    void ShowMerged(const win::RECT& r, TMenuItem* item1, int startIndex, bool besideItem, bool popupUp,
                    TMenuItem* item2);
    void Build(TMenuItem* item, int startIndex);
    void BuildMerged(TMenuItem* item1, TMenuItem* item2, int startIndex);
    void SetSize(bool merged = false);
    void LayoutItems();
    void Place(const win::RECT& r, bool besideItem, bool popupUp);
    void CreatePopupImage(TBitmap& b, bool drawClient);
    void SetRegion();
    // The whole level on dc at (0, 0).
    void PaintTo(win::HDC dc);
    // The canvas entries draw on between paints: the level's picture.
    TCanvas* Surface();
    // The entry's rectangle of the picture goes to the screen.
    void InvalidateEntry(const win::RECT& r);
    int EntryHeight(const TbsSkinMenuItem& e) const;
    bool Skinned() const { return PopupDescriptor != nullptr; }

    // Navigation.
    void CursorTimerTick();
    void TrackCursor(int x, int y);
    bool EntryAtPoint(int x, int y) const;
    bool CursorOverLevel(win::POINT p);
    using TCustomControl::KeyDown; // the framework's key event stays reachable
    void KeyDown(win::WORD key);
    bool CheckAccelerator(win::WORD key);
    // Down and Up: the next enabled entry, round the ends, scrolled into view.
    void SelectNext();
    void SelectPrev();
    void SelectStep(int step);
    void ScrollIntoView(int index);
    bool CanScroll(int direction) const;
    // One entry, never past either end.
    void ScrollUp();
    void ScrollDown();
    int MaxTopIndex() const;
    void StartScroll();
    void StopScroll();
    void DrawUpStrip(TCanvas* c);
    void DrawDownStrip(TCanvas* c);
    void DrawStripBackground(TCanvas* c, const win::RECT& r);
    void AnimationTimerTick();
    win::RECT UpStripRect() const;
    win::RECT DownStripRect() const;

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    void AddEntries(TMenuItem* item, int from);
    void Repaint();
    std::unique_ptr<TBitmap> surface_;
};

// ---- the engine of a form --------------------------------------------------------

class TbsSkinMenu : public TComponent {
public:
    TbsSkinMenu(TComponent* owner, TCustomForm* form);
    ~TbsSkinMenu() override;
    const char* ClassName() const override { return "TbsSkinMenu"; }

    bool UseSkinFontInMenu = true;
    bool OpeningFirstLevel = false;
    int DefMenuItemHeight = 20;
    TFont DefMenuItemFont;
    TControl* OpenerControl = nullptr;
    TControl* CommandControl = nullptr;
    TCustomForm* OwnerForm;
    TTimer* SubmenuTimer = nullptr;
    TbsSkinMenuItem* PendingItem = nullptr;
    win::RECT WorkRect{};
    bool MenuOpen = false;
    TbsSkinData* SkinData = nullptr;
    TNotifyEvent OnMenuClose;
    std::vector<TbsSkinPopupWindow*> Levels;
    bool MenusAlphaBlend = false;
    uint8_t MenusAlphaBlendValue = 150;
    bool MenusAlphaBlendAnimation = false;
    int MaxMenuItemsInWindow = 0;

    void OpenMenu(TControl* opener, TbsSkinData* skinData, int startIndex, const win::RECT& r, TMenuItem* item,
                  bool popupUp);
    void OpenMergedMenu(TControl* opener, TbsSkinData* skinData, int startIndex, const win::RECT& r,
                        TMenuItem* item1, TMenuItem* item2, bool popupUp);
    void CloseMenu();
    void CloseFrom(int n);
    int IndexOfLevel(const TbsSkinPopupWindow* level) const;
    void ItemAction(TbsSkinPopupWindow* level, TbsSkinMenuItem* entry, bool click, bool keyboard);
    void OpenLevel(const win::RECT& r, TMenuItem* item, int startIndex, bool besideItem, bool popupUp);
    void OpenMergedLevel(const win::RECT& r, TMenuItem* item1, int startIndex, bool besideItem, bool popupUp,
                         TMenuItem* item2);
    void UpdateWorkRect();
    void SubmenuTimerTick();
    // The deepest open level, or nullptr.
    TbsSkinPopupWindow* LastLevel() const { return Levels.empty() ? nullptr : Levels.back(); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    static void Tell(TControl* control, win::UINT msg);
    void BeginOpen(TControl* opener, TbsSkinData* skinData);
    void Watch(TComponent* component);
    void RetireLevel(TbsSkinPopupWindow* level);
    void FreeClosedLevels();
    // The chosen item's command, posted by ItemAction.
    void RunChosen();
    TMenuItem* chosen_ = nullptr; // the item whose command waits to run
    TTimer* reaper_ = nullptr;    // frees closed levels once their handlers returned
    std::vector<TbsSkinPopupWindow*> closed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- the component ----------------------------------------------------------------

class TbsSkinPopupMenu : public TPopupMenu {
public:
    explicit TbsSkinPopupMenu(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinPopupMenu"; }

    win::POINT SkinPopupPoint{-1, -1};
    TbsSkinData* SkinData = nullptr;
    TCustomForm* HostForm = nullptr;
    TNotifyEvent OnMenuClose;

    void Popup(int x, int y) override;
    void PopupAtRect(const win::RECT& r, bool popupUp);
    void PopupAtControlRect(TControl* control, const win::RECT& r, bool popupUp);
    void PopupAtControlPoint(TControl* control, int x, int y);
    // The host that shows this menu, or nullptr.
    IbsSkinMenuHost* FindHost() const;

private:
    void DoPopup(TControl* opener, const win::RECT& r, bool popupUp, bool needSkin, bool atPoint);
};
