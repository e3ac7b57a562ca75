#pragma once
// TbsSkinCustomListView / TbsSkinListView: the list view with a skinned
// look. Font and colours follow the "listview" element; with DrawSkin the
// rows are painted from the "listbox" element (the selected row in its
// FocusItemRect picture while the list has the focus, ActiveItemRect
// otherwise); DrawSkinLines draws grid lines in a colour mixed from the
// element's font and background; the header sections are painted from a
// button element ("resizetoolbutton"), pressed while the mouse holds one
// (not while it drags a divider).
//
// The list has no scroll bars of its own: two TbsSkinScrollBar controls
// (VScrollBar, HScrollBar) are kept in step with the list's scroll state
// after every change (SyncScrollBars), and scroll the list from their
// OnChange. Every sync records the bars' positions, so a bar moved after
// the wheel or the keys scrolled the list scrolls by the right amount.
//
// The icon, small icon and list views draw their cells the same way: the
// selection picture over the label (the list's label as wide as its text),
// icon captions over two lines with WrapText, the large picture centred in
// the icon place. In the list view style the vertical bar stays hidden and
// the horizontal bar moves by whole columns.
//
// Only the rows in view are painted (the list's own paint asks for them).

#include "platform/components/ListView.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/controls/bsSkinGeometry.h"
#include "skin/data/bsSkinIni.h"
#include "skin/data/bsSkinMessages.h" // BSM_SKINPAINTQUERY

#include <functional>
#include <memory>

class TbsSkinScrollBar;
class TbsSkinData;
class TbsBitmap;

constexpr win::UINT BSM_PAINTHEADERTODC = 0xB1C8;
// What the list view answers to the skin paint query (BSM_SKINPAINTQUERY),
// without painting anything.
constexpr win::LRESULT kbsSkinPaintAnswer = 0x3233;

using TbsDrawHeaderSectionEvent =
    std::function<void(TCanvas* cnvs, TListColumn* column, bool pressed, const win::RECT& r)>;
// A sub-item cell of a skinned row, already filled; ADrawRect is the cell 3
// pixels in on both sides.
using TbsDrawSkinSubItemEvent = std::function<void(TObject* Sender, TListItem* Item, int SubItemIndex,
                                                   TCustomDrawState State, TCanvas* ACanvas,
                                                   const win::RECT& ADrawRect)>;

class TbsSkinCustomListView : public TListView, public IbsSkinReapplicable {
public:
    explicit TbsSkinCustomListView(TComponent* owner);
    ~TbsSkinCustomListView() override;
    const char* ClassName() const override { return "TbsSkinCustomListView"; }

    TbsSkinData* SkinData() const override { return binding_.Data(); }
    void SetSkinData(TbsSkinData* value);
    std::string SkinDataName = "listview";
    std::string ItemSkinDataName = "listbox";
    std::string CheckSkinDataName = "checkbox";
    std::string HeaderSkinDataName = "resizetoolbutton";
    bool GetDrawSkin() const { return drawSkin_; }
    virtual void SetDrawSkin(bool value);
    bool GetDrawSkinLines() const { return drawSkinLines_; }
    void SetDrawSkinLines(bool value);
    TFont* DefaultFont() { return defaultFont_.get(); }
    void SetDefaultFont(const TFont& value);
    TColor GetDefaultColor() const { return defaultColor_; }
    void SetDefaultColor(TColor value);
    bool UseSkinFont = true;
    TbsSkinScrollBar* GetVScrollBar() const { return vBar_; }
    void SetVScrollBar(TbsSkinScrollBar* value);
    TbsSkinScrollBar* GetHScrollBar() const { return hBar_; }
    void SetHScrollBar(TbsSkinScrollBar* value);
    TbsDrawHeaderSectionEvent OnDrawHeaderSection;
    TbsDrawSkinSubItemEvent OnDrawSkinSubItem;

    // -1 while unskinned.
    int32_t SkinIndex() const { return skinIndex_; }
    TColor GridLineColor() const { return gridColor_; }
    void ChangeSkinData() override;
    void SyncScrollBars();
    // Paints the header sections into dc (the header's own when 0).
    void PaintHeader(win::HDC dc);
    // The pressed header section, -1 none.
    int PressedSection() const { return headerPressed_ ? pressedSection_ : -1; }

    void Dispatch(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    static win::LRESULT HeaderProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    win::LRESULT HeaderMessage(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    void HookHeader();
    void UnhookHeader();
    void DrawHeaderSection(win::HDC dc, TListColumn* column, const win::RECT& r, bool pressed);
    win::LRESULT CustomDraw(win::LPARAM lp);
    void DrawSkinItem(win::HDC dc, int index);
    void DrawSkinCellItem(win::HDC dc, int index);
    void DrawSubItems(win::HDC dc, int index, const win::RECT& bounds, TColor color, bool fill);
    void DrawItemImages(win::HDC dc, int index, const win::RECT& bounds);
    void VScrollBarChange();
    void HScrollBarChange();
    void ApplyColors();
    int RowHeight();

    TbsSkinBinding binding_;
    int32_t skinIndex_ = -1;
    bool drawSkin_ = false;
    bool drawSkinLines_ = false;
    std::unique_ptr<TFont> defaultFont_;
    TColor defaultColor_ = clWindow;
    TColor gridColor_ = clBtnFace;
    TbsSkinScrollBar* vBar_ = nullptr;
    TbsSkinScrollBar* hBar_ = nullptr;
    int vLast_ = 0;
    int hLast_ = 0;
    bool scrolling_ = false;
    bool syncing_ = false;
    win::HWND header_ = 0;
    win::WNDPROC oldHeaderProc_ = nullptr;
    int pressedSection_ = -1;
    bool headerPressed_ = false;
    bool dividerDrag_ = false;
    // The item element of the paint in progress.
    const class TbsDataSkinListBox* itemElement_ = nullptr;
    const class TbsSkinPicture* itemPicture_ = nullptr;
    // The check element of the paint in progress (no check boxes without).
    const class TbsDataSkinCheckRadioControl* checkElement_ = nullptr;
    const class TbsSkinPicture* checkPicture_ = nullptr;
    // The list view painted the rows' background in their colour already.
    bool rowsFilled_ = false;
    // The header sections' skin looks, before their text.
    TbsKeptCuts headerCuts_{8};
};

class TbsSkinListView : public TbsSkinCustomListView {
public:
    using TbsSkinCustomListView::TbsSkinCustomListView;
    const char* ClassName() const override { return "TbsSkinListView"; }
};
