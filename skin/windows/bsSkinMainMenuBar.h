#pragma once
// TbsSkinMainMenuBar: the top-level items of a TMainMenu as a skinned bar
// under the caption. A press on an item opens its submenu through the
// skinned menu engine of the bar's SkinForm (or runs an item without
// subitems on the press); while a submenu is open, hovering another item
// moves it there. The skin form drives the keyboard: Alt enters menu mode
// (EnterMenuMode), the arrows walk the bar, Enter and Down open, and an
// item's accelerator (Alt+letter, or the letter in menu mode) opens it.
//
// On an MDI parent whose active child is maximised the bar also shows the
// child's system-menu button at its left and its close, restore and
// minimise buttons at its right, and takes the child's own main menu in
// (merged by GroupIndex). Items that do not fit are disabled and left out;
// a small track mark at the right end opens them as a popup.
//
// Everything is drawn from the skin's "mainmenubar" control and the item
// and button objects it names, or in a plain look without them. The bar
// is painted in one off-screen bitmap; an entry that changes is drawn
// again on its own.

#include "platform/components/MainMenu.h"
#include "platform/components/Timer.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/data/bsSkinData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TbsSkinForm;
class TbsSkinMainMenuBar;
class TbsSkinPicture;
class TbsDataSkinObject;

using TbsItemEnterEvent = std::function<void(TMenuItem* MenuItem)>;
using TbsItemLeaveEvent = TbsItemEnterEvent;

// One entry of the bar: an item or a maximised child's button.
class TbsMenuBarObject {
public:
    TbsMenuBarObject(TbsSkinMainMenuBar* bar, const TbsDataSkinObject* descriptor);
    virtual ~TbsMenuBarObject() = default;
    TbsMenuBarObject(const TbsMenuBarObject&) = delete;
    TbsMenuBarObject& operator=(const TbsMenuBarObject&) = delete;

    TbsSkinMainMenuBar* Parent;
    bool MouseIn = false;
    const TbsSkinPicture* Picture = nullptr;
    bool Down = false;
    double MorphFactor = 0.0;
    std::string IDName;
    win::RECT SkinRect{};
    win::RECT ActiveSkinRect{};
    win::RECT DownRect{};
    win::RECT ObjectRect{};
    bool Active = false;
    bool Enabled = true;
    bool Visible = true;
    bool Morphing = false;
    TbsMorphKind MorphKind = mkDefault;

    virtual void ReDraw();
    virtual void Draw(TCanvas* cnvs) { (void)cnvs; }
    virtual void MouseDown(int x, int y, TMouseButton button) { (void)x, (void)y, (void)button; }
    virtual void MouseUp(int x, int y, TMouseButton button) { (void)x, (void)y, (void)button; }
    virtual void DblClick() {}
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual bool IsMorphing();

    bool CanMorph() const;
    void MorphStep();
    void SetMorphFactor(double value);

protected:
    // The normal and active faces of the picture blended at MorphFactor,
    // drawn at ObjectRect of cnvs (from a bitmap holding the normal face).
    void DrawMorph(TCanvas* cnvs, const win::RECT& normal, const win::RECT& active);
    // The plain look: face, hot or pressed frame.
    void DrawDefaultFace(TCanvas* cnvs, bool hot, bool pressed);
};

class TbsSkinMainMenuBarItem : public TbsMenuBarObject {
public:
    TbsSkinMainMenuBarItem(TbsSkinMainMenuBar* bar, const TbsDataSkinObject* descriptor);

    bool SkinSupport = false;
    bool WasEnabled = true;
    bool FitsOnBar = true;
    TMenuItem* MenuItem = nullptr;
    std::string FontName = "Arial";
    int FontHeight = 14;
    TFontStyles FontStyle = 0;
    TColor UnEnabledFontColor = 0;
    TColor FontColor = 0;
    TColor ActiveFontColor = 0;
    TColor DownFontColor = 0;
    win::RECT TextRct{};
    int ItemLeftOffset = 0;
    int ItemRightOffset = 0;
    bool StretchEffect = false;
    win::RECT AnimateSkinRect{};
    int FrameCount = 0;
    int AnimateInterval = 25;
    int FrameIndex = 0;
    bool InActiveAnimation = false;

    void ReDraw() override;
    void Draw(TCanvas* cnvs) override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseEnter() override;
    void MouseLeave() override;

    void SetDown(bool value);
    void PopupSubmenu();
    bool HasAnimation() const;
    bool HasSubItems() const { return MenuItem && MenuItem->Count() > 0; }
    // Places ObjectRect after the previous item and runs the fit test;
    // false when the item does not fit (it is then not drawn).
    bool Layout(TCanvas* cnvs);

private:
    void SelectFont(TCanvas* cnvs) const;
    void DrawText(TCanvas* cnvs, win::RECT r, TColor color, bool selected);
    win::RECT AnimationFrame() const;
};

class TbsSkinMainMenuBarButton : public TbsMenuBarObject {
public:
    TbsSkinMainMenuBarButton(TbsSkinMainMenuBar* bar, const TbsDataSkinObject* descriptor);

    bool SkinSupport = false;
    // 0 close, 1 maximise/restore, 2 minimise, 3 system menu.
    int Command = 0;

    void Draw(TCanvas* cnvs) override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseUp(int x, int y, TMouseButton button) override;
    void DblClick() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void DoCommand();
};

class TbsSkinMainMenuBar : public TbsSkinControl {
public:
    explicit TbsSkinMainMenuBar(TComponent* owner);
    ~TbsSkinMainMenuBar() override;
    const char* ClassName() const override { return "TbsSkinMainMenuBar"; }

    TbsItemEnterEvent OnItemMouseEnter;
    TbsItemLeaveEvent OnItemMouseLeave;
    bool ScrollMenu = true;
    TFont* DefItemFont() { return &defItemFont_; }
    void SetDefItemFont(const TFont& font);
    bool UseSkinFont = true;
    bool PopupToUp = false;
    TbsSkinForm* GetSkinForm() const { return skinForm_; }
    void SetSkinForm(TbsSkinForm* value);
    TMainMenu* GetMainMenu() const { return mainMenu_; }
    void SetMainMenu(TMainMenu* value);
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    int GetDefaultWidth() const { return defaultWidth_; }
    void SetDefaultWidth(int value);
    int GetDefaultHeight() const { return defaultHeight_; }
    void SetDefaultHeight(int value);

    // ---- state the entries and the form read ----
    bool HasSkin = false;
    int ButtonCount = 0;
    bool ChildButtonsVisible = false;
    bool MenuActive = false;
    bool ItemsOverflow = false;
    bool TrackMarkActive = false;
    int ActiveIndex = -1;
    int OldActiveIndex = -1;
    int CaptureIndex = -1;
    win::RECT ItemsArea{};
    bool ChildMenuMerged = false;
    // From the "mainmenubar" descriptor.
    win::RECT SkinRect{};
    win::RECT ItemsRect{};
    std::string MenuBarItemName, CloseButtonName, MaxButtonName, MinButtonName, SysMenuButtonName;
    TColor TrackMarkColor = 0;
    TColor TrackMarkActiveColor = 0;
    const TbsSkinPicture* Picture = nullptr;
    bool StretchEffect = false;
    bool ItemTransparent = false;

    std::vector<std::unique_ptr<TbsMenuBarObject>>& BarObjects() { return objects_; }
    TTimer* HoverTimer() { return hoverTimer_; }
    TTimer* MorphTimer() { return morphTimer_; }
    TTimer* FrameAnimationTimer() { return frameAnimationTimer_; }
    // The skin data an entry may draw from now (nullptr: plain look).
    TbsSkinData* UsableSkinData() const;

    // ---- operations of the skin form ----
    void RefreshItems();
    void ShowChildButtons();
    void UpdateChildButtons();
    void EnterMenuMode();
    void SelectNextItem();
    void SelectPrevItem();
    bool OpenActiveItem();
    bool HandleAccel(unsigned key);
    void RestoreDownItem();
    void ResetItems();
    TMainMenu* GetChildMainMenu() const;

    // ---- painting and hover ----
    void RebuildItems();
    void ClearObjects();
    void CalcItemsArea();
    void PaintBar(TCanvas* canvas);
    void DrawObject(TbsMenuBarObject* entry);
    win::RECT TrackMarkRect() const;
    void DrawTrackMark(TCanvas* canvas);
    void PopupHiddenItems();
    void TestActive(int x, int y);
    void HoverTimerTick();
    void MorphTimerTick();
    void FrameAnimationTimerTick();
    // Items that fit on the bar now (the first of the hidden ones is at this index).
    int FittingItemCount() const;

    void GetSkinData() override;
    void ChangeSkinData() override;
    void BeforeChangeSkinData() override;
    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

private:
    void AddChildButtons();
    void RemoveChildButtons();
    void SetButtonsEnabled(uint8_t icons);
    bool UsableItem(int index) const;
    TbsSkinMainMenuBarItem* ItemAt(int index) const;

    TFont defItemFont_;
    TbsSkinForm* skinForm_ = nullptr;
    TMainMenu* mainMenu_ = nullptr;
    int defaultWidth_ = 0;
    int defaultHeight_ = 22;
    TbsMenuBarObject* closedByPress_ = nullptr;
    TMainMenu* mergedMenu_ = nullptr; // the child's menu the items come from in part
    TTimer* hoverTimer_ = nullptr;
    TTimer* morphTimer_ = nullptr;
    TTimer* frameAnimationTimer_ = nullptr;
    std::vector<std::unique_ptr<TbsMenuBarObject>> objects_;
};
