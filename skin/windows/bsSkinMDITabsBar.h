#pragma once
// TbsSkinMDITabsBar: one tab per child of an MDI parent. A press on a tab
// brings its child to the front (restoring it when minimised); tabs may be
// dragged to a new order, an optional close button on each tab closes its
// child, a right click opens the child's skinned system menu, and a list
// button at the left lists every child (a second one at the right lists
// the children whose tabs do not fit). The children's skin forms add and
// remove their tabs themselves on the main form's bar.
//
// The tabs are drawn from the skin's "tab" control (tabs over a page-frame
// strip, or, in the button kind, as "resizebutton" faces), or in a plain
// look without a skin.

#include "platform/components/Form.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/data/bsSkinData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TbsSkinForm;
class TbsSkinMDITabsBar;
class TbsSkinMenuSpeedButton;
class TbsSkinPicture;
class TbsSkinPopupMenu;
class TbsDataSkinTabControl;

enum class TbsSkinMDITabKind { bstkTab, bstkButton };

class TbsMDITab {
public:
    TbsMDITab(TbsSkinMDITabsBar* bar, TCustomForm* child) : OwnerTabsBar(bar), Child(child) {}

    TbsSkinMDITabsBar* OwnerTabsBar;
    bool Active = false;
    bool MouseIn = false;
    win::RECT ObjectRect{};
    TCustomForm* Child;
    bool Visible = false;
    // The close button, relative to the tab's top-left corner.
    win::RECT ButtonRect{};
    bool ButtonMouseIn = false;
    bool ButtonDown = false;
};

using TbsMDITabEvent = std::function<void(TbsMDITab* MDITab)>;
using TbsMDITabMouseEvent = std::function<void(TMouseButton Button, TShiftState Shift, TbsMDITab* MDITab)>;
using TbsMDITabDrawParamsEvent = std::function<void(TbsMDITab* MDITab, TCanvas* Cnvs)>;

class TbsSkinMDITabsBar : public TbsSkinControl {
public:
    explicit TbsSkinMDITabsBar(TComponent* owner);
    ~TbsSkinMDITabsBar() override;
    const char* ClassName() const override { return "TbsSkinMDITabsBar"; }

    bool ShowCloseButtons = false;
    int MinTabWidth = 0;
    TbsSkinMDITabKind GetTabKind() const { return tabKind_; }
    void SetTabKind(TbsSkinMDITabKind value);
    bool SupportChildMenus = true;
    TbsMDITabEvent OnTabMouseEnter;
    TbsMDITabEvent OnTabMouseLeave;
    TbsMDITabMouseEvent OnTabMouseUp;
    TbsMDITabMouseEvent OnTabMouseDown;
    int DefaultTabWidth = 100;
    int GetDefaultHeight() const { return defaultHeight_; }
    void SetDefaultHeight(int value);
    TFont* DefaultFont() { return &defaultFont_; }
    void SetDefaultFont(const TFont& font);
    bool MoveTabs = true;
    bool UseSkinSize = true;
    bool UseSkinFont = true;
    TbsSkinForm* GetSkinForm() const { return skinForm_; }
    void SetSkinForm(TbsSkinForm* value);
    TbsMDITabDrawParamsEvent OnTabGetDrawParamsEvent;

    // ---- operations of the skin forms ----
    void AddTab(TCustomForm* child);
    void RemoveTab(TCustomForm* child);
    void UpdateActiveTab();
    void PaintTab(TbsMDITab* tab, TCanvas* canvas);

    // ---- state ----
    std::vector<std::unique_ptr<TbsMDITab>>& Tabs() { return tabs_; }
    int BottomStripHeight = 0;
    bool Moving = false;
    int DragStartX = 0;
    int DragOffset = 0;
    bool Pressed = false;
    int DragIndex = -1;
    int ActiveIndex = -1;
    int OldActiveIndex = -1;
    int HiddenCount = 0;
    int CloseButtonSize = 14;
    TbsSkinMenuSpeedButton* ListButton() const { return listButton_; }
    TbsSkinMenuSpeedButton* HiddenListButton() const { return hiddenListButton_; }
    TbsSkinPopupMenu* ListMenu() const { return listMenu_; }
    TbsSkinPopupMenu* HiddenListMenu() const { return hiddenListMenu_; }

    void CalcTabs();
    int IndexAt(int x, int y) const;
    int DropIndex() const;
    void TestActive(int x, int y);
    // The drop target's insertion line while a tab is dragged (-1: none).
    int InsertionX() const;
    void BuildListMenu();
    void BuildHiddenListMenu();

    void GetSkinData() override;
    void ChangeSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void AdjustClientRect(win::RECT& r) override;
    void Dispatch(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

private:
    const TbsDataSkinTabControl* Descriptor() const;
    void DrawTabs(TbsBitmap& b, bool skinned);
    void DrawTabFace(TbsMDITab* tab, TCanvas* c, int w, int h, win::RECT& textRect, TColor& textColor);
    void DrawButtonTabFace(TbsMDITab* tab, TCanvas* c, int w, int h, win::RECT& textRect, TColor& textColor);
    void PaintCloseButton(TbsMDITab* tab, TCanvas* c, const win::RECT& area);
    void DrawTab(TbsMDITab* tab, TCanvas* canvas, const win::RECT& at);
    void RedrawTab(int index);
    void SelectChild(const std::string& itemName, const std::string& suffix);
    TbsSkinMenuSpeedButton* NewListButton(TAlign align, TbsSkinPopupMenu* menu, int arrowKind);

    std::vector<std::unique_ptr<TbsMDITab>> tabs_;
    TbsSkinMDITabKind tabKind_ = TbsSkinMDITabKind::bstkTab;
    int defaultHeight_ = 21;
    TFont defaultFont_;
    TbsSkinForm* skinForm_ = nullptr;
    TbsSkinMenuSpeedButton* listButton_ = nullptr;
    TbsSkinMenuSpeedButton* hiddenListButton_ = nullptr;
    TbsSkinPopupMenu* listMenu_ = nullptr;
    TbsSkinPopupMenu* hiddenListMenu_ = nullptr;
    // From the "tab" descriptor.
    const TbsSkinPicture* picture_ = nullptr;
};
