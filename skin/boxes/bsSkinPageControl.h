#pragma once
// TbsSkinPageControl: the page control whose tab strip, page frame and
// background come from the skin element "tab" (a TbsDataSkinTabControl), or
// a plain grey look without one. It adds close buttons on the tabs with a
// veto, centred or offset strips, wheel paging, glyphs from an image list,
// vertical tabs with turned pictures, and a skinned up-down in place of the
// native tab scroller. TbsSkinTabSheet pages paint their own background.
//
// Scroller: the native control makes its own up-down whenever a single row
// of tabs overflows at a layout (a resize, a new tab, a new tab size); the
// control removes it after each and shows its skinned one, so tabs added
// while the control is shown scroll too.
//
// Geometry. The native tab control places the tabs and the page area
// (platform/win/controls/TabControl.cpp keeps 2 px between the control's
// edges and its first tab and row); this control corrects both by fixed
// amounts after the native answer (WndProc: TCM_ADJUSTRECT, TCM_GETITEMRECT),
// and in centred or offset mode moves the tabs right by GetTabStripOffset
// while the native control hit-tests them unshifted.
//
// Room on the tabs. The native control leaves room for one image of its
// image list on every tab; SpaceImageList is that list, sized to the glyph
// width (height for tabs on the left or right) plus the close button.
//
// Painting (bsSkinPageControlPaint.cpp): every tab is composed off screen
// and copied once; the unselected tabs of a skinned control share one strip
// bitmap; the selected tab is drawn last over the frame.
//
// The skin model is not a framework component: the control holds it by its
// life token (TbsSkinBinding), so a freed model reads as nil.

#include "platform/components/PageControl.h"
#include "platform/components/TabSheet.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinIni.h"
#include "skin/data/bsUtils.h"

#include <functional>
#include <memory>
#include <string>

class TBitmap;
class TCanvas;
class TImageList;
class TbsBitmap;
class TbsSkinPageControl;
class TbsSkinUpDown;
class TbsSkinPicture;

using TbsCloseEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TbsDrawSkinTabEvent =
    std::function<void(int TabIndex, const win::RECT& Rct, bool Active, bool MouseIn, TCanvas* Cnvs)>;

class TbsSkinCustomTabSheet : public TTabSheet {
public:
    explicit TbsSkinCustomTabSheet(TComponent* owner);
    ~TbsSkinCustomTabSheet() override;
    const char* ClassName() const override { return "TbsSkinCustomTabSheet"; }

    TBitmap* WallPaper() { return wallPaper_.get(); }
    void SetWallPaper(const TBitmap& value);

    // Where the page control last drew this page's close button, relative
    // to the tab's item rectangle (turned for vertical tabs).
    win::RECT CloseButtonRect{};
    bool CloseButtonMouseIn = false;
    bool CloseButtonDown = false;

    // BSM_PARENTBACKGROUNDCHANGED to every windowed child.
    void BroadcastBackgroundChanged();
    void PaintSheetBackground(win::HDC dc);

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TbsSkinPageControl* SkinPageControl() const;
    std::unique_ptr<TBitmap> wallPaper_;
};

class TbsSkinTabSheet : public TbsSkinCustomTabSheet {
public:
    explicit TbsSkinTabSheet(TComponent* owner) : TbsSkinCustomTabSheet(owner) {}
    const char* ClassName() const override { return "TbsSkinTabSheet"; }
};

class TbsSkinPageControl : public TPageControl, public IbsSkinReapplicable {
public:
    explicit TbsSkinPageControl(TComponent* owner);
    ~TbsSkinPageControl() override;
    const char* ClassName() const override { return "TbsSkinPageControl"; }

    // ---- properties ----
    bool MouseWheelSupport = false;
    bool GetTabExtededDraw() const { return tabExtededDraw_; }
    void SetTabExtededDraw(bool value);
    int GetTabMargin() const { return tabMargin_; }
    void SetTabMargin(int value);
    int GetTabSpacing() const { return tabSpacing_; }
    void SetTabSpacing(int value);
    TbsButtonLayout GetTabLayout() const { return tabLayout_; }
    void SetTabLayout(TbsButtonLayout value);
    bool GetTextInHorizontal() const { return textInHorizontal_; }
    void SetTextInHorizontal(bool value);
    bool GetTabsInCenter() const { return tabsInCenter_; }
    void SetTabsInCenter(bool value);
    int GetTabsOffset() const { return tabsOffset_; }
    void SetTabsOffset(int value);
    bool FreeOnClose = false;
    bool GetShowCloseButtons() const { return showCloseButtons_; }
    void SetShowCloseButtons(bool value);
    bool GetTabsBGTransparent() const { return tabsBGTransparent_; }
    void SetTabsBGTransparent(bool value);
    TImageList* GetImages() const { return images_; }
    void SetImages(TImageList* value);
    std::string ButtonTabSkinDataName = "resizetoolbutton";
    TbsSkinData* SkinData() const override { return binding_.Data(); }
    void SetSkinData(TbsSkinData* value);
    std::string SkinDataName = "tab";
    TFont* DefaultFont() { return defaultFont_.get(); }
    void SetDefaultFont(const TFont& value);
    bool UseSkinFont = true;
    int GetDefaultItemHeight() const { return defaultItemHeight_; }
    void SetDefaultItemHeight(int value);

    TbsCloseEvent OnClose;
    TNotifyEvent OnAfterClose;
    TbsDrawSkinTabEvent OnDrawSkinTab;

    // ---- state ----
    int CloseSize = 14;
    int HotPageIndex = -1;
    int OldHotPageIndex = -1;
    int HotTabIndex = -1;
    int OldHotTabIndex = -1;
    int SkinEntryIndex = -1;
    // The tab scroller, nil while the tabs fit.
    TbsSkinUpDown* UpDown = nullptr;
    win::HIMAGELIST SpaceImageList() const { return spaceImageList_; }

    // ---- copies of the bound "tab" element ----
    win::RECT CloseButtonRect{}, CloseButtonActiveRect{}, CloseButtonDownRect{};
    bool ButtonTransparent = false;
    TbsSkinColor ButtonTransparentColor = 0;
    const TbsSkinPicture* Picture = nullptr;
    win::RECT SkinRect{}, SkinClientRect{}, TabRect{}, ActiveTabRect{}, FocusTabRect{}, MouseInTabRect{},
        TabsBGRect{};
    win::POINT LeftTopPoint{}, RightTopPoint{}, LeftBottomPoint{}, RightBottomPoint{};
    int TabLeftOffset = 0, TabRightOffset = 0;
    std::string FontName = "Arial";
    TFontStyles FontStyle = 0;
    int FontHeight = 14;
    TbsSkinColor FontColor = 0, ActiveFontColor = 0, FocusFontColor = 0, MouseInFontColor = 0;
    std::string UpDownSkinDataName;
    int BGPictureIndex = -1;
    bool TabStretchEffect = false, ShowFocus = false;
    int FocusOffsetX = 0, FocusOffsetY = 0;
    bool StretchEffect = false, LeftStretch = false, TopStretch = false, RightStretch = false,
         BottomStretch = false;
    TbsStretchType StretchType = kbsStretchFull;

    // ---- operations ----
    void ChangeSkinData() override;
    void GetSkinData();
    bool Skinned() const { return SkinEntryIndex != -1; }
    win::RECT GetItemRect(int tabIndex);
    void SetItemSize(int w, int h);
    int GetCloseSize();
    int GetTabStripOffset();
    bool HasVisibleTabs() const;
    void CloseActivePage();
    void TrackHotTab(int x, int y);
    void SelectNextVisiblePage();
    void SelectPriorVisiblePage();
    void CheckScroll();
    void CreateUpDown();
    void FreeUpDown();
    void UpdateScrollPosition();
    int GetScrollPosition();
    int GetScrollMax();
    void UpDownChange(TObject* sender);

    // ---- painting (bsSkinPageControlPaint.cpp) ----
    void DrawTabs(TCanvas* canvas);
    void DrawSkinTab(int pageIndex, const win::RECT& r, bool active, bool mouseIn, TCanvas* canvas);
    void DrawButtonTab(TbsBitmap& b, bool active, bool mouseIn, win::COLORREF& fontColor);
    void PaintCloseButton(win::HDC dc, const win::RECT& r, int pageIndex, int w, int h);
    win::RECT GetActiveTabRect();
    void PaintDefaultFrame(TCanvas* canvas);
    void PaintSkinFrame(TCanvas* canvas);
    void PaintSkinBackground(win::HDC dc);
    // The frame rectangle: the display area grown by the skin's borders.
    win::RECT FrameRect();
    // The display area (TCM_ADJUSTRECT of the client area).
    win::RECT DisplayRect();

    void Loaded() override;
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void PaintWindow(win::HDC dc) override;
    void Change() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void CreateWnd() override;

private:
    friend class TbsSkinCustomTabSheet;
    void ReserveRoom(int amount);
    void RedrawTabs();
    void CloseButtonClick(TMouseButton button, int x, int y, bool down);
    void DestroyNativeUpDown();
    void PlaceUpDown();
    int NativeTabCount();
    bool checkingScroll_ = false;
    void WMPaint(TMessage& m);
    TbsSkinCustomTabSheet* SkinPage(int pageIndex) const;
    bool Focused_();

    TbsSkinBinding binding_;
    bool tabExtededDraw_ = false;
    int tabMargin_ = -1;
    int tabSpacing_ = 1;
    TbsButtonLayout tabLayout_ = blGlyphLeft;
    bool textInHorizontal_ = false;
    bool tabsInCenter_ = false;
    int tabsOffset_ = 0;
    bool showCloseButtons_ = false;
    bool tabsBGTransparent_ = false;
    TImageList* images_ = nullptr;
    std::unique_ptr<TFont> defaultFont_;
    int defaultItemHeight_ = 20;
    win::HIMAGELIST spaceImageList_ = 0;
    TCanvas* canvas_ = nullptr;
    std::unique_ptr<TCanvas> ownCanvas_;
    // The frame and tab strip kept between paints: dropped by every message
    // that may change them (see KeepsTabPicture) and by Invalidate.
    struct TabPicture {
        TbsBitmap picture;
        const TbsSkinData* data = nullptr;
        uint32_t generation = 0;
    };
    std::unique_ptr<TabPicture> tabPicture_;
    uint32_t tabPictureDrops_ = 0;
    void DropTabPicture();
    void PaintLook(win::HDC dc);

public:
    void Invalidate() override;
};
