#pragma once
// The ribbon: a skinned tab bar for the top of a form (TbsRibbon) with an
// application button at the left, one tab per item of Tabs, each showing a
// page of controls (TbsRibbonPage) under the strip, small image buttons at
// the right and, while an MDI child is maximised, that child's close,
// restore and minimise buttons. Its element is "officetab" (a tab
// descriptor); without a skin it draws a fixed system-colour look.
//
// The application button opens the ribbon's application menu (TbsAppMenu):
// a panel laid over the form's client area with a column of entries at the
// left and, for an entry that has one, a page (TbsAppMenuPage) at the right.
// Without a menu the button drops down AppButtonPopupMenu, a skinned popup.
//
// Pages whose children reach past their end show two 12-pixel scroll
// buttons in their non-client area (TbsRibbonCustomPage horizontally,
// TbsAppMenuCustomPage vertically); pressing, holding or, with HotScroll,
// hovering a button moves the children by ScrollOffset (0: one client
// extent).
//
// Decisions of this implementation:
// - The Escape key closes the shown application menu through one of the
//   application's chained message hooks, which takes Escape only; the
//   application's own OnMessage keeps running while the menu is shown.
// - The skinned form names its ribbon with its SetSkinRibbon, which sets the
//   ribbon's SkinForm; without it Escape does not close the menu and the
//   menu has no size grip.
// - The menu's height over the form is ClientHeight - its top, so the menu
//   ends at the form's client bottom (the formula it stands for overran the
//   bottom by twice the button's top).
// - A skin whose tab descriptor has no MDI button faces gets the default
//   look's MDI buttons (22 x 22 glyphs): with the skin's empty rectangles
//   they would have no size and could not be seen or clicked.
// - A page freed while its tab or menu entry lives is dropped from it (free
//   notification), so a tab never refers to a freed page.
// - The framework moves children without a re-layout, so each scroll step
//   recalculates the scroll state itself.
// - No form designer exists here: the design-time branches (page made and
//   named for a new tab, pending page, parking) are offered as explicit
//   calls (AddPageForTab, MakeUniquePageName) and otherwise left out.
// - MDI child buttons act on the main form's maximised MDI child, looked up
//   at each click.
// - Image lists are held as IbsImageList references that must outlive the
//   ribbon or be cleared first (they are not components).

#include "platform/components/Collection.h"
#include "platform/components/CustomControl.h"
#include "platform/components/Form.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/controls/bsSkinMenuButton.h"
#include "skin/windows/bsSkinForm.h"

#include <array>
#include <functional>
#include <string>

class IbsImageList;
class TbsAppMenu;
class TbsAppMenuItem;
class TbsBitmap;
class TbsDataSkinAppMenu;
class TbsDataSkinTabControl;
class TbsRibbon;
class TbsRibbonTab;
class TbsRibbonTabs;
class TbsRibbonPage;
class TbsSkinForm;
class TbsSkinHint;
class TbsSkinPicture;
class TbsSkinScrollBar;

// ---------------------------------------------------------------- scrolling pages

// Non-client hit codes of the two scroll buttons.
constexpr int HitScrollStart = 119;
constexpr int HitScrollEnd = 120;
constexpr int kbsScrollButtonSize = 12;

struct TbsScrollButton {
    win::RECT Area{}; // window coordinates
    bool Hot = false;
    bool Pressed = false;
    bool Shown = false;
};

// What both scrolling pages share; vertical pages run along the height.
class TbsScrollingPage : public TCustomControl {
public:
    TbsScrollingPage(TComponent* owner, bool vertical);
    ~TbsScrollingPage() override;
    const char* ClassName() const override { return "TbsScrollingPage"; }

    bool CanScroll = true;
    bool HotScroll = false;
    int GetScrollOffset() const { return scrollOffset_; }
    void SetScrollOffset(int value);
    int GetScrollTimerInterval() const { return scrollTimerInterval_; }
    void SetScrollTimerInterval(int value);

    void SetBounds(int left, int top, int width, int height) override;
    void UpdateScroll();
    bool ScrollActive() const { return CanScroll && buttons_[0].Shown; }

    // The scroll state, read by tests and painters.
    int ScrollPos() const { return scrollPos_; }
    int ScrollMax() const { return scrollMax_; }
    int ScrollPage() const { return scrollPage_; }
    int ScrollDirection() const { return scrollDirection_; }
    const TbsScrollButton& ScrollButton(int i) const { return buttons_[size_t(i & 1)]; }
    void ScrollStep(int d);

    void WndProc(TMessage& m) override;
    void Dispatch(TMessage& m) override;
    // A page of controls paints its background here when erased (with a
    // DC) and repaints whenever its size changes.
    virtual void PaintBackground(win::HDC) {}

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(win::RECT& rect) override;
    void Resize() override;
    void Paint() override {}
    void Recalc();
    virtual bool RecalcAllowed() const { return true; }
    virtual bool NCPaintOnSize() const { return true; }
    // The skin of the buttons: its data and whether it counts as skinned.
    virtual TbsSkinData* ButtonSkin() const = 0;
    // The page's stretched background must be redrawn after a move.
    virtual bool InvalidateOnMove() const { return false; }
    void DrawScrollButton(win::HDC dc, int i);
    void DrawShownButtons(win::HDC dc);
    void MoveChildren(int delta);
    bool pageOfControls_ = false; // set by the ribbon's and the menu's pages

private:
    int Extent() const; // client width or height
    int ChildrenEnd() const;
    void ShowScrollButtons(bool show);
    void StartScrollTimer();
    void StopScrollTimer();
    void BeginScroll(int d);
    void EndScroll(int d);
    void ArmMouseLeave();
    void MouseLeft();
    void SetButtonAreas();
    void NCPaint();
    int HitOf(win::LPARAM lParam);

    bool vertical_;
    int scrollDirection_ = 0;
    int scrollMax_ = 0;
    int scrollPos_ = 0;
    int scrollPage_ = 0;
    int appliedPos_ = 0;
    int growth_ = 0;
    int scrollOffset_ = 0;
    int scrollTimerInterval_ = 50;
    std::array<TbsScrollButton, 2> buttons_{};
    bool mouseTracking_ = false;
};

class TbsRibbonCustomPage : public TbsScrollingPage {
public:
    explicit TbsRibbonCustomPage(TComponent* owner);
    const char* ClassName() const override { return "TbsRibbonCustomPage"; }
    TbsRibbon* Ribbon() const { return ribbon_; }
    void SetRibbon(TbsRibbon* ribbon);

protected:
    TbsSkinData* ButtonSkin() const override;
    bool InvalidateOnMove() const override;
    void Notification(TComponent* component, TOperation operation) override;

    TbsRibbon* ribbon_ = nullptr;
};

class TbsAppMenuCustomPage : public TbsScrollingPage {
public:
    explicit TbsAppMenuCustomPage(TComponent* owner);
    const char* ClassName() const override { return "TbsAppMenuCustomPage"; }
    TbsAppMenu* OwnerMenu() const { return ownerMenu_; }
    void SetOwnerMenu(TbsAppMenu* menu);
    bool RecalcLocked = true;

protected:
    TbsSkinData* ButtonSkin() const override;
    bool RecalcAllowed() const override { return !RecalcLocked; }
    bool NCPaintOnSize() const override;

    TbsAppMenu* ownerMenu_ = nullptr;
};

// ---------------------------------------------------------------- tabs and pages

class TbsRibbonPage : public TbsRibbonCustomPage {
public:
    explicit TbsRibbonPage(TComponent* owner);
    ~TbsRibbonPage() override;
    const char* ClassName() const override { return "TbsRibbonPage"; }

    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& value);
    void SetBounds(int left, int top, int width, int height) override;
    void PaintBackground(win::HDC dc) override;

private:
    std::string caption_;
};

class TbsRibbonTab : public TCollectionItem {
public:
    explicit TbsRibbonTab(TCollection* collection);
    ~TbsRibbonTab() override;

    TbsRibbonPage* GetPage() const { return page_; }
    void SetPage(TbsRibbonPage* value);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool value);
    void Assign(const TbsRibbonTab& source);

    bool FHot = false;
    win::RECT FTabRect{};
    int FLayoutWidth = 0;

private:
    friend class TbsRibbon;
    friend class TbsRibbonTabs;
    friend TbsRibbonPage* AddPageForTab(TbsRibbonTabs* tabs, TbsRibbonTab* tab);
    TbsRibbon* Ribbon() const;
    TbsRibbonPage* page_ = nullptr;
    bool visible_ = true;
};

class TbsRibbonTabs : public TCollection {
public:
    explicit TbsRibbonTabs(TbsRibbon* ribbon);
    TbsRibbon* GetOwner() const { return ribbon_; }
    TbsRibbonTab* Items(int index) const { return static_cast<TbsRibbonTab*>(TCollection::Items(index)); }
    TbsRibbonTab* Add() { return static_cast<TbsRibbonTab*>(TCollection::Add()); }
    // Frees the tab's page (outside a designer) and deletes the tab.
    void DeleteTab(int index);
    // Each new tab takes the Page of the corresponding source tab.
    void Assign(const TbsRibbonTabs& source);

protected:
    void Update(TCollectionItem* item) override;

private:
    TbsRibbon* ribbon_;
};

// "bsRibbonPage%d" filled with the first number from 1 no component of form
// is named; 1 without a form.
std::string MakeUniquePageName(const std::string& format, TComponent* form);
// What a designer does when a tab is added: a page owned by the ribbon's
// form, placed at the page rectangle, named, captioned and selected.
TbsRibbonPage* AddPageForTab(TbsRibbonTabs* tabs, TbsRibbonTab* tab);

// ---------------------------------------------------------------- caption buttons

class TbsRibbonButtonItem : public TCollectionItem {
public:
    explicit TbsRibbonButtonItem(TCollection* collection) : TCollectionItem(collection) {}
    virtual void SetImageIndex(int value);
    virtual void SetEnabled(bool value);
    virtual void SetVisible(bool value);
    int GetImageIndex() const { return imageIndex_; }
    bool GetEnabled() const { return enabled_; }
    bool GetVisible() const { return visible_; }
    void SetHint(const std::string& value);
    const std::string& GetHint() const { return hint_; }
    // Copies ImageIndex, Hint, Enabled and Visible (not OnClick).
    void Assign(const TbsRibbonButtonItem& source);

    TNotifyEvent OnClick; // Sender: the ribbon
    win::RECT FButtonRect{};
    bool FHot = false;
    bool FPressed = false;
    int FMDIKind = 0; // 1 close, 2 restore, 3 minimise

private:
    void Changed();
    int imageIndex_ = -1;
    std::string hint_;
    bool enabled_ = true;
    bool visible_ = true;
};

class TbsRibbonButtonItems : public TCollection {
public:
    explicit TbsRibbonButtonItems(TbsRibbon* ribbon);
    TbsRibbon* GetOwner() const { return ribbon_; }
    TbsRibbonButtonItem* Items(int index) const
    {
        return static_cast<TbsRibbonButtonItem*>(TCollection::Items(index));
    }
    TbsRibbonButtonItem* Add() { return static_cast<TbsRibbonButtonItem*>(TCollection::Add()); }
    void Assign(const TbsRibbonButtonItems& source);

protected:
    void Update(TCollectionItem* item) override;

private:
    TbsRibbon* ribbon_;
};

// ---------------------------------------------------------------- application button

class TbsAppButton : public TbsSkinMenuButton {
public:
    explicit TbsAppButton(TComponent* owner);
    const char* ClassName() const override { return "TbsAppButton"; }
    bool CanMenuTrack(int x, int y) override;
    void TrackMenu() override;
    void Dispatch(TMessage& m) override;
    TbsRibbon* FRibbon = nullptr;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
};

// ---------------------------------------------------------------- the ribbon

class TbsRibbon : public TbsSkinControl, public IbsSkinFormRibbon {
public:
    explicit TbsRibbon(TComponent* owner);
    ~TbsRibbon() override;
    const char* ClassName() const override { return "TbsRibbon"; }

    TNotifyEvent OnChangePage;
    TNotifyEvent OnMenuClose;

    TbsRibbonTabs* Tabs() { return &tabs_; }
    void SetTabs(const TbsRibbonTabs& value);
    TbsRibbonButtonItems* Buttons() { return &buttons_; }
    void SetButtons(const TbsRibbonButtonItems& value);
    TbsRibbonButtonItems* MDIButtons() { return &mdiButtons_; }
    IbsImageList* GetButtonsImageList() const { return buttonsImageList_; }
    void SetButtonsImageList(IbsImageList* value);
    bool ButtonsShowHint = false;
    TbsSkinHint* GetSkinHint() const { return skinHint_; }
    void SetSkinHint(TbsSkinHint* value);
    bool UseSkinFont = true;

    int GetTabIndex() const { return tabIndex_; }
    void SetTabIndex(int value);
    TbsRibbonPage* GetActivePage() const;
    void SetActivePage(TbsRibbonPage* value);
    int IndexOfPage(const TbsRibbonPage* page) const;
    bool HasVisibleTab() const;
    int TabAtPoint(win::POINT p) const;
    void SelectNextTab();
    void SelectPrevTab(bool focusAppButton);

    int GetAppButtonWidth() const { return appButtonWidth_; }
    void SetAppButtonWidth(int value);
    IbsImageList* GetAppButtonImageList() const { return appButtonImageList_; }
    void SetAppButtonImageList(IbsImageList* value);
    int GetAppButtonImageIndex() const { return appButtonImageIndex_; }
    void SetAppButtonImageIndex(int value);
    TbsSkinPopupMenu* GetAppButtonPopupMenu() const { return appButtonPopupMenu_; }
    void SetAppButtonPopupMenu(TbsSkinPopupMenu* value);
    TbsAppMenu* GetAppMenu() const { return appMenu_; }
    void SetAppMenu(TbsAppMenu* value);
    TbsAppButton* AppButton() const { return appButton_; }

    // IbsSkinFormRibbon: the skinned form's side of the link (its
    // SetSkinRibbon sets SkinForm).
    TWinControl* RibbonControl() override { return this; }
    TbsSkinForm* SkinForm() const override { return skinForm_; }
    void SetSkinForm(TbsSkinForm* form) override { skinForm_ = form; }

    void ShowAppMenu();
    void HideAppMenu(TbsAppMenuItem* item) override;
    bool AppMenuShown() const override;
    void MDIChildMaximized() override;
    void MDIChildRestored() override;

    // Layout (bsRibbonPaint.cpp).
    int TabStripHeight();
    void GetPageRect(int& left, int& top, int& width, int& height);
    void CalcTabRects(TCanvas* canvas);
    bool TabsCompressed() const { return tabsCompressed_; }
    int TabsLeft() const { return tabsLeft_; }
    int RightReserve() const { return rightReserve_; }
    void PaintRibbon(TCanvas* canvas);

    // The skin as last read: nil when unskinned.
    const TbsDataSkinTabControl* TabData() const { return tabData_; }
    const TbsSkinPicture* SkinPicture() const { return skinPicture_; }
    bool Skinned() const { return SkinElementIndex != -1 && tabData_; }

    void GetSkinData() override;
    void SetSkinData(TbsSkinData* value) override;
    void ChangeSkinData() override;
    void Loaded() override;
    void Dispatch(TMessage& m) override;

    // Hover and press tracking (client coordinates; -1, -1 for none).
    void TrackMouse(int x, int y);
    int MouseInTab() const { return mouseInTab_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class TbsRibbonTab;
    friend class TbsRibbonPage;
    friend TbsRibbonPage* AddPageForTab(TbsRibbonTabs* tabs, TbsRibbonTab* tab);
    void CreateAppButton();
    void AddMDIButtons();
    void RemoveMDIButtons();
    void HookAppMessages();
    void UnhookAppMessages();
    void SelectVisibleFrom(int first, int last, int step, bool& found);
    void GetMDIButtonSize(int& w, int& h);
    bool SkinnedMDIButtons();
    void DrawStripContents(TbsBitmap& strip, const TFont& font, bool skinned);
    void DrawDefaultTab(TCanvas* canvas, int i);
    void DrawSkinTab(TCanvas* canvas, int i);
    void DrawButton(TCanvas* canvas, int i);
    void DrawMDIButton(TCanvas* canvas, int i);
    void PaintPageArea(TCanvas* canvas, const win::RECT& r);
    void DrawTabCaption(win::HDC dc, const std::string& caption, const win::RECT& r, int tabWidth);
    std::string TabCaption(int i) const;
    bool TrackButtons(TbsRibbonButtonItems& items, int& index, int x, int y, bool onlyUsable);

    TbsRibbonTabs tabs_;
    TbsRibbonButtonItems buttons_;
    TbsRibbonButtonItems mdiButtons_;
    IbsImageList* buttonsImageList_ = nullptr;
    TbsSkinHint* skinHint_ = nullptr;
    bool tabsCompressed_ = false;
    int tabIndex_ = -1;
    bool skipPaint_ = false;
    int tabsLeft_ = 60;
    int rightReserve_ = 5;
    int oldMouseInTab_ = -1, mouseInTab_ = -1;
    int mouseInButton_ = -1, oldMouseInButton_ = -1;
    int mouseInMDIButton_ = -1, oldMouseInMDIButton_ = -1;
    int appButtonWidth_ = 54;
    TbsAppButton* appButton_ = nullptr;
    IbsImageList* appButtonImageList_ = nullptr;
    int appButtonImageIndex_ = 0;
    TbsSkinPopupMenu* appButtonPopupMenu_ = nullptr;
    TbsAppMenu* appMenu_ = nullptr;
    bool creatingTab_ = false;
    int hookId_ = 0;
    const TbsDataSkinTabControl* tabData_ = nullptr;
    const TbsSkinPicture* skinPicture_ = nullptr;
    TbsSkinForm* skinForm_ = nullptr;
};

// ---------------------------------------------------------------- application menu

class TbsAppMenuPage : public TbsAppMenuCustomPage {
public:
    explicit TbsAppMenuPage(TComponent* owner);
    ~TbsAppMenuPage() override;
    const char* ClassName() const override { return "TbsAppMenuPage"; }

    int GetDefaultWidth() const { return defaultWidth_; }
    void SetDefaultWidth(int value);
    TWinControl* GetFirstActiveControl() const { return firstActiveControl_; }
    void SetFirstActiveControl(TWinControl* value);
    void SetBounds(int left, int top, int width, int height) override;
    void PaintBackground(win::HDC dc) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    int defaultWidth_ = 0;
    TWinControl* firstActiveControl_ = nullptr;
};

class TbsAppMenuItem : public TCollectionItem {
public:
    explicit TbsAppMenuItem(TCollection* collection);
    ~TbsAppMenuItem() override;

    TNotifyEvent OnClick; // Sender: the ribbon
    TbsAppMenuPage* GetPage() const { return page_; }
    void SetPage(TbsAppMenuPage* value);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool value);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool value);
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& value);
    // Copies Page, Caption, ImageIndex, Visible and Enabled (not OnClick).
    void Assign(const TbsAppMenuItem& source);
    bool Selectable() const { return visible_ && enabled_; }

    bool FHot = false;
    win::RECT FItemRect{};

private:
    friend class TbsAppMenu;
    TbsAppMenu* Menu() const;
    void Changed();
    TbsAppMenuPage* page_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    int imageIndex_ = -1;
    std::string caption_;
};

class TbsAppMenuItems : public TCollection {
public:
    explicit TbsAppMenuItems(TbsAppMenu* menu);
    TbsAppMenu* GetOwner() const { return menu_; }
    TbsAppMenuItem* Items(int index) const { return static_cast<TbsAppMenuItem*>(TCollection::Items(index)); }
    TbsAppMenuItem* Add() { return static_cast<TbsAppMenuItem*>(TCollection::Add()); }
    void Assign(const TbsAppMenuItems& source);

protected:
    void Update(TCollectionItem* item) override;

private:
    TbsAppMenu* menu_;
};

class TbsAppMenu : public TbsSkinControl {
public:
    explicit TbsAppMenu(TComponent* owner);
    ~TbsAppMenu() override;
    const char* ClassName() const override { return "TbsAppMenu"; }

    bool UseSkinFont = true;
    TbsSkinHint* GetSkinHint() const { return skinHint_; }
    void SetSkinHint(TbsSkinHint* value);
    TbsAppMenuItems* Items() { return &items_; }
    void SetItems(const TbsAppMenuItems& value);
    TbsAppMenuPage* GetActivePage() const { return activePage_; }
    void SetActivePage(TbsAppMenuPage* value);
    int GetItemWidth() const { return itemWidth_; }
    void SetItemWidth(int value);
    IbsImageList* GetItemImageList() const { return itemImageList_; }
    void SetItemImageList(IbsImageList* value);
    IbsImageList* GetItemPageImageList() const { return itemPageImageList_; }
    void SetItemPageImageList(IbsImageList* value);
    TNotifyEvent OnChangePage; // Sender: the menu
    TNotifyEvent OnShowMenu;   // Sender: the ribbon
    TNotifyEvent OnHideMenu;   // Sender: the ribbon
    TbsRibbon* Ribbon() const { return ribbon_; }
    void SetRibbon(TbsRibbon* ribbon) { ribbon_ = ribbon; }

    int SelectedIndex() const { return selectedIndex_; }
    void SelectItem(int index);
    void SelectNextItem();
    void SelectPrevItem();
    void SelectFirstItem();
    void SelectLastItem();
    int IndexOfPage(const TbsAppMenuPage* page) const;
    win::RECT ActivePageRect() const;
    void GetPageArea(int& left, int& top, int& width, int& height);
    void CalcItemRects();
    // Min 0, Max the height the entries need, Page the height shown.
    void GetItemScrollInfo(int& min, int& max, int& page);
    bool SizeGripVisible() const;
    TbsSkinScrollBar* ScrollBar() const { return scrollBar_; }
    int ScrollPos() const { return scrollPos_; }
    void ScrollIntoView(int index);
    void TrackMouse(int x, int y);
    int MouseInItem() const { return mouseInItem_; }

    const TbsDataSkinAppMenu* MenuData() const { return menuData_; }
    bool Skinned() const { return SkinElementIndex != -1 && menuData_; }
    void PaintAppMenu(TCanvas* canvas);

    void GetSkinData() override;
    void ChangeSkinData() override;
    void Loaded() override;
    void Dispatch(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void Resize() override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void RowHeights(int& pageRow, int& commandRow) const;
    void CreateScrollBar();
    void FreeScrollBar();
    void PlaceScrollBar();
    void Resized();
    void DrawSkinItem(TCanvas* canvas, int i);
    void DrawDefaultItem(TCanvas* canvas, int i);
    void DrawItemContent(win::HDC dc, int i, const win::RECT& r, bool plainNoImageInset);

    int scrollPos_ = 0;
    TbsSkinScrollBar* scrollBar_ = nullptr;
    int lastHeight_ = -1;
    int selectedIndex_ = -1;
    TbsSkinHint* skinHint_ = nullptr;
    TbsAppMenuItems items_;
    int oldMouseInItem_ = -1, mouseInItem_ = -1;
    TbsAppMenuPage* activePage_ = nullptr;
    int itemWidth_ = 100;
    IbsImageList* itemImageList_ = nullptr;
    IbsImageList* itemPageImageList_ = nullptr;
    const TbsDataSkinAppMenu* menuData_ = nullptr;
    const TbsSkinPicture* skinPicture_ = nullptr;
    const TbsSkinPicture* bgPicture_ = nullptr;
    TbsRibbon* ribbon_ = nullptr;
};
