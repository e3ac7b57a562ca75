/*
 * Paints the rows and column header of a native list view from skin elements and keeps two
 * separate scroll bars in step with it. ChangeSkinData sets colours and fonts; Dispatch then
 * routes custom-draw notifications to CustomDraw, which looks up the elements once a paint and
 * draws each item through DrawSkinItem. The header is a window of its own, so its window procedure
 * is replaced while the list's window exists. Scrolling runs both ways: SyncScrollBars copies the
 * list's state to the bars, and the bar handlers send the difference back, with flags that stop
 * the two from calling each other in circles.
 */
#include "skin/controls/bsSkinListView.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ScrollInfo.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/controls/bsSkinGeometry.h"
#include "platform/components/ImageList.h"

#include <map>

namespace {

constexpr TColor kPressedFill = 0xB59285; // red 133, green 146, blue 181

// Header windows hooked by a list view, and their list views.
std::map<win::HWND, TbsSkinCustomListView*>& HookedHeaders()
{
    // A window procedure gets only a handle, so HeaderProc finds its list here. An entry lives
    // exactly as long as the hook, from HookHeader to UnhookHeader.
    static std::map<win::HWND, TbsSkinCustomListView*> m;
    return m;
}

TColor SkinColor(TbsSkinColor c) { return TColor(c); }

bool BarShows(const TbsSkinScrollBar* bar, int min, int max, int page, int position)
{
    // All four values must match before a bar counts as up to date; one difference is enough to
    // set the range again.
    return bar->GetMin() == min && bar->GetMax() == max && bar->GetPageSize() == page && bar->GetPosition() == position;
}

} // namespace

TbsSkinCustomListView::TbsSkinCustomListView(TComponent* owner)
    : TListView(owner), defaultFont_(std::make_unique<TFont>())
{
    defaultFont_->SetName("Arial");
    defaultFont_->SetHeight(14);
    Font()->Assign(*defaultFont_);
}

TbsSkinCustomListView::~TbsSkinCustomListView()
{
    // The header must stop calling into this object, and its map entry must go, before the members
    // are destroyed.
    UnhookHeader();
    DestroyOwned();
}

// ---------------------------------------------------------------- writers

void TbsSkinCustomListView::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    // Clearing the skin, giving an empty one or working in the designer leaves the present colours
    // and fonts as they are.
    if (value && !value->Empty && !(ComponentState() & csDesigning)) ChangeSkinData();
}

void TbsSkinCustomListView::SetDrawSkin(bool value)
{
    drawSkin_ = value;
    Invalidate();
}

void TbsSkinCustomListView::SetDrawSkinLines(bool value)
{
    drawSkinLines_ = value;
    // In the designer the native grid is switched off when the skin's own lines are asked for.
    if (value && (ComponentState() & csDesigning)) SetGridLines(false);
    Invalidate();
}

void TbsSkinCustomListView::SetDefaultFont(const TFont& value)
{
    defaultFont_->Assign(value);
    // The default font is the live font only while no skin element is in use; otherwise it waits
    // in defaultFont_ until ChangeSkinData needs it. SetDefaultColor follows the same rule.
    if (skinIndex_ == -1) Font()->Assign(value);
}

void TbsSkinCustomListView::SetDefaultColor(TColor value)
{
    defaultColor_ = value;
    if (skinIndex_ == -1) {
        SetColor(value);
        ApplyColors();
    }
}

void TbsSkinCustomListView::SetVScrollBar(TbsSkinScrollBar* value)
{
    // The notification is released from the old bar before the pointer is replaced, then requested
    // from the new one, so that Notification hears when the bar is freed.
    if (vBar_) vBar_->RemoveFreeNotification(this);
    vBar_ = value;
    if (value) {
        value->FreeNotification(this);
        value->SetEnabled(true);
        // Starts hidden; SyncScrollBars shows it if the list needs scrolling. Without a window the
        // sync returns at once and the bar stays hidden until a later one.
        value->SetVisible(false);
        value->OnChange = [this](TObject*) { VScrollBarChange(); };
    }
    SyncScrollBars();
}

void TbsSkinCustomListView::SetHScrollBar(TbsSkinScrollBar* value)
{
    if (hBar_) hBar_->RemoveFreeNotification(this);
    hBar_ = value;
    if (value) {
        value->FreeNotification(this);
        value->SetEnabled(true);
        value->SetVisible(false);
        value->OnChange = [this](TObject*) { HScrollBarChange(); };
    }
    SyncScrollBars();
}

void TbsSkinCustomListView::Notification(TComponent* component, TOperation operation)
{
    TListView::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // A freed bar must be forgotten here, because every later sync would otherwise call through a
    // dead pointer.
    if (component == vBar_) vBar_ = nullptr;
    if (component == hBar_) hBar_ = nullptr;
}

// ---------------------------------------------------------------- skin

void TbsSkinCustomListView::ApplyColors()
{
    // Without a window there is nothing to colour yet; CreateWnd calls this again once the handle
    // exists.
    if (!HandleAllocated()) return;
    win::SendMessage(Handle(), win::LVM_SETBKCOLOR, 0, win::LPARAM(ColorToRGB(GetColor())));
    win::SendMessage(Handle(), win::LVM_SETTEXTCOLOR, 0, win::LPARAM(ColorToRGB(Font()->GetColor())));
}

void TbsSkinCustomListView::ChangeSkinData()
{
    // The index is only a candidate: an element of another kind fails the cast below and is
    // treated like a missing one.
    skinIndex_ = binding_.IndexOf(SkinDataName);
    const TbsSkinData* data = binding_.Data();
    const auto* d = skinIndex_ != -1 ? dynamic_cast<const TbsDataSkinListView*>(data->ControlList[skinIndex_].get())
                                     : nullptr;
    if (!d) {
        // Reset even when an element of the wrong kind was found, since the default font and
        // colour writers test for -1 to know that the defaults are showing.
        skinIndex_ = -1;
        SetColor(defaultColor_);
        Font()->Assign(*defaultFont_);
        gridColor_ = clBtnFace;
    } else {
        if (UseSkinFont) {
            Font()->SetName(d->FontName);
            Font()->SetStyle(d->FontStyle);
            Font()->SetHeight(d->FontHeight);
        } else {
            Font()->Assign(*defaultFont_);
        }
        Font()->SetColor(SkinColor(d->FontColor));
        SetColor(SkinColor(d->BGColor));
        // About one eighth of the font colour over the background.
        const win::COLORREF bg = ColorToRGB(SkinColor(d->BGColor));
        // Each step halves the distance to the background: for one channel with text 0 and
        // background 240 the values run 120, 180, 210.
        win::COLORREF c = MiddleColor(ColorToRGB(SkinColor(d->FontColor)), bg);
        c = MiddleColor(c, bg);
        c = MiddleColor(c, bg);
        gridColor_ = TColor(c);
    }
    // Set after the font was chosen, because both branches may assign a whole font, which would
    // replace the character set.
    Font()->SetCharset(data && data->GetResourceStrData() ? data->GetResourceStrData()->CharSet
                                                          : defaultFont_->GetCharset());
    ApplyColors();
    SyncScrollBars();
    if (vBar_) vBar_->SetAlign(vBar_->GetAlign());
    if (hBar_) hBar_->SetAlign(hBar_->GetAlign());
    if (header_) win::InvalidateRect(header_, nullptr, win::TRUE);
    Invalidate();
}

// ---------------------------------------------------------------- window

void TbsSkinCustomListView::CreateParams(TCreateParams& params)
{
    TListView::CreateParams(params);
    // No native border or bars: the skinned bars stand beside the list.
    params.Style &= ~(win::WS_HSCROLL | win::WS_VSCROLL | win::WS_BORDER);
}

void TbsSkinCustomListView::CreateWnd()
{
    // The base class creates the window first; both calls after it need its handle.
    TListView::CreateWnd();
    ApplyColors();
    HookHeader();
}

void TbsSkinCustomListView::DestroyWnd()
{
    // The old procedure has to be put back while the header still exists, so this comes before the
    // base class destroys the window.
    UnhookHeader();
    TListView::DestroyWnd();
}

void TbsSkinCustomListView::HookHeader()
{
    // Unhooking first makes a repeated call harmless. Hooking twice would store HeaderProc as its
    // own predecessor, and passing a message on would then never end.
    UnhookHeader();
    if (!GetShowColumnHeaders()) return;
    const win::HWND h = HeaderHandle();
    if (!h) return;
    header_ = h;
    HookedHeaders()[h] = this;
    oldHeaderProc_ = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtr(h, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&HeaderProc)));
}

void TbsSkinCustomListView::UnhookHeader()
{
    if (!header_) return;
    // The header may already be gone, in which case only the map entry and the fields are cleared.
    // Its handle could be given to another window later, so the entry must not stay behind.
    if (win::IsWindow(header_))
        win::SetWindowLongPtr(header_, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(oldHeaderProc_));
    HookedHeaders().erase(header_);
    header_ = 0;
    oldHeaderProc_ = nullptr;
}

int TbsSkinCustomListView::RowHeight()
{
    // Never less than 1, so callers can use the result as a scroll step or factor even for an
    // empty list or before the window exists. The first item stands for all of them.
    if (!HandleAllocated() || ItemCount() == 0) return 1;
    win::RECT r{};
    // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites the rectangle,
    // so the code has to be set anew for each request.
    r.left = win::LVIR_BOUNDS;
    win::SendMessage(Handle(), win::LVM_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    return std::max<int>(1, r.bottom - r.top);
}

void TbsSkinCustomListView::SyncScrollBars()
{
    // Left alone while a bar is scrolling the list, since writing the position back would disturb
    // the bar in use, and while a sync already runs, since showing bars and realigning can send
    // messages that lead here again. Tiny sizes are skipped too.
    if (!HandleAllocated() || scrolling_ || syncing_ || GetWidth() <= 5 || GetHeight() <= 5) return;
    syncing_ = true;
    bool changed = false;
    const TViewStyle style = GetViewStyle();
    // Notes whether a bar appeared or vanished, because only then does the parent have to lay out
    // its controls again.
    auto setShown = [&](TbsSkinScrollBar* bar, bool show) {
        if (bar->GetVisible() == show) return;
        bar->SetVisible(show);
        changed = true;
    };
    // Icon and list views are finished in this branch, which returns by itself; the report view is
    // handled below, as it counts in rows.
    if (style != TViewStyle::vsReport) {
        const bool list = style == TViewStyle::vsList;
        // Icon views: pixels, a small step half a cell. List: whole columns.
        const int step = std::max(1, RowHeight() / 2);
        if (vBar_) {
            win::SCROLLINFO si{};
            si.fMask = win::SIF_ALL;
            win::GetScrollInfo(Handle(), win::SB_VERT, &si);
            // The list view flows into columns and scrolls sideways only, so the vertical bar is
            // kept hidden for it. Icon views need it when the content is taller than the control.
            const bool show = !list && GetHeight() < si.nMax && GetVisible();
            if (show && !BarShows(vBar_, si.nMin, si.nMax, GetHeight(), si.nPos)) {
                vBar_->SetRange(si.nMin, si.nMax, TbsScrollPageSize{GetHeight()}, TbsScrollPosition{si.nPos});
                vBar_->SmallChange = step;
            }
            // Remembers the position that the list and bar agree on; VScrollBarChange measures its
            // next movement from here. A hidden bar starts again from 0.
            vLast_ = show ? vBar_->GetPosition() : 0;
            setShown(vBar_, show);
        }
        if (hBar_) {
            win::SCROLLINFO si{};
            si.fMask = win::SIF_ALL;
            win::GetScrollInfo(Handle(), win::SB_HORZ, &si);
            bool show;
            int page;
            if (list) {
                win::RECT first{};
                first.left = win::LVIR_BOUNDS;
                // The message returns zero on failure, so a width is trusted only when there is an
                // item and the request succeeded; otherwise the page falls back to one column.
                const bool any = ItemCount() > 0 &&
                                 win::SendMessage(Handle(), win::LVM_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&first));
                const int w = first.right - first.left;
                // Whole columns that fit across: a control 500 wide with columns of 200 gives a
                // page of 2, and one narrower than a column still gives 1.
                page = any && w > 0 ? std::max(1, GetWidth() / w) : 1;
                show = win::SendMessage(Handle(), win::LVM_GETCOUNTPERPAGE, 0, 0) <
                           win::SendMessage(Handle(), win::LVM_GETITEMCOUNT, 0, 0) &&
                       GetVisible();
            } else {
                page = GetWidth();
                show = GetWidth() < si.nMax && GetVisible();
            }
            if (show && !BarShows(hBar_, si.nMin, si.nMax, page, si.nPos)) {
                hBar_->SetRange(si.nMin, si.nMax, TbsScrollPageSize{page}, TbsScrollPosition{si.nPos});
                hBar_->SmallChange = list ? 1 : step;
                if (list) hBar_->LargeChange = 1;
            }
            hLast_ = show ? hBar_->GetPosition() : 0;
            setShown(hBar_, show);
            // The horizontal bar is told whether the vertical one shows, so this follows the
            // decision about the vertical bar.
            if (vBar_) hBar_->SetBoth(vBar_->GetVisible());
        }
        // Done while syncing_ is still set, so size messages caused by the new layout do not start
        // a second sync.
        if (changed && GetAlign() != TAlign::alNone && Parent()) Parent()->Realign();
        syncing_ = false;
        return;
    }
    if (vBar_) {
        win::SCROLLINFO si{};
        si.fMask = win::SIF_ALL;
        win::GetScrollInfo(Handle(), win::SB_VERT, &si);
        const int perPage = int(win::SendMessage(Handle(), win::LVM_GETCOUNTPERPAGE, 0, 0));
        // In the report view nMax is the index of the last row, hence the added 1. With room for
        // 10 rows, 10 items (nMax 9) need no bar and 11 items (nMax 10) do.
        const bool show = perPage < si.nMax + 1 && GetVisible();
        // A bar that already shows the list is not drawn again (every paint syncs).
        if (show && !BarShows(vBar_, si.nMin, si.nMax, perPage, si.nPos)) {
            vBar_->SetRange(si.nMin, si.nMax, TbsScrollPageSize{perPage}, TbsScrollPosition{si.nPos});
            vBar_->SmallChange = 1;
            vBar_->LargeChange = std::max(1, perPage);
        }
        vLast_ = show ? vBar_->GetPosition() : 0;
        if (vBar_->GetVisible() != show) {
            vBar_->SetVisible(show);
            changed = true;
        }
    }
    if (hBar_) {
        win::SCROLLINFO si{};
        si.fMask = win::SIF_ALL;
        win::GetScrollInfo(Handle(), win::SB_HORZ, &si);
        // Across, the report view is measured in pixels: the bar shows when the columns together
        // are wider than the control.
        const bool show = GetWidth() < si.nMax && GetVisible();
        if (show && !BarShows(hBar_, si.nMin, si.nMax, GetWidth(), si.nPos)) {
            hBar_->SetRange(si.nMin, si.nMax, TbsScrollPageSize{GetWidth()}, TbsScrollPosition{si.nPos});
            hBar_->SmallChange = 1;
            hBar_->LargeChange = 1;
        }
        hLast_ = show ? hBar_->GetPosition() : 0;
        if (hBar_->GetVisible() != show) {
            hBar_->SetVisible(show);
            changed = true;
        }
        if (vBar_) hBar_->SetBoth(vBar_->GetVisible());
    }
    if (changed && GetAlign() != TAlign::alNone && Parent()) Parent()->Realign();
    syncing_ = false;
}

void TbsSkinCustomListView::VScrollBarChange()
{
    if (!vBar_ || !HandleAllocated()) return;
    // Rows in the report and list views, pixels in the icon views.
    const bool rows = GetViewStyle() == TViewStyle::vsReport || GetViewStyle() == TViewStyle::vsList;
    // LVM_SCROLL takes pixels, so row steps are multiplied by the row height: moving from 4 to 7
    // with rows of 18 pixels scrolls by 54.
    const int delta = (vBar_->GetPosition() - vLast_) * (rows ? RowHeight() : 1);
    vLast_ = vBar_->GetPosition();
    // While this is set, messages sent during the scroll cannot make SyncScrollBars write to the
    // bar that started it.
    scrolling_ = true;
    win::SendMessage(Handle(), win::LVM_SCROLL, 0, delta);
    scrolling_ = false;
}

void TbsSkinCustomListView::HScrollBarChange()
{
    if (!hBar_ || !HandleAllocated()) return;
    const int delta = hBar_->GetPosition() - hLast_;
    hLast_ = hBar_->GetPosition();
    scrolling_ = true;
    // A position of the bar is one column here, so a delta of -2 sends two line-left messages. The
    // other views take the delta as pixels in a single message.
    if (GetViewStyle() == TViewStyle::vsList) {
        // The list moves a column a step.
        for (int i = 0; i < std::abs(delta); ++i)
            win::SendMessage(Handle(), win::WM_HSCROLL, delta > 0 ? win::SB_LINERIGHT : win::SB_LINELEFT, 0);
    } else {
        win::SendMessage(Handle(), win::LVM_SCROLL, win::WPARAM(delta), 0);
    }
    scrolling_ = false;
}

// ---------------------------------------------------------------- items

win::LRESULT TbsSkinCustomListView::CustomDraw(win::LPARAM lp)
{
    auto* cd = reinterpret_cast<win::NMLVCUSTOMDRAW*>(lp);
    // The first stage prepares the paint and asks for a notification per item; the item stage
    // draws the whole item and tells the control to skip its own drawing. Other stages are left to
    // the control.
    switch (cd->nmcd.dwDrawStage) {
    case win::CDDS_PREPAINT: {
        // The item element is looked up once a paint, not once a row.
        TbsSkinBinding item(ItemSkinDataName);
        item.Set(binding_.Data());
        item.Resolve();
        itemElement_ = item.Element<TbsDataSkinListBox>();
        itemPicture_ = itemElement_ ? binding_.Data()->GetActivePicture(itemElement_->PictureIndex) : nullptr;
        TbsSkinBinding check(CheckSkinDataName);
        check.Set(binding_.Data());
        check.Resolve();
        checkElement_ = check.Element<TbsDataSkinCheckRadioControl>();
        checkPicture_ = checkElement_ ? binding_.Data()->GetActivePicture(checkElement_->PictureIndex) : nullptr;
        // When the list's background already has the control's colour, unselected items lie on a
        // surface of the right colour and the drawing methods leave out their own fill.
        rowsFilled_ = win::COLORREF(win::SendMessage(Handle(), win::LVM_GETBKCOLOR, 0, 0)) == ColorToRGB(GetColor());
        return win::CDRF_NOTIFYITEMDRAW;
    }
    case win::CDDS_ITEMPREPAINT: {
        const int index = int(cd->nmcd.dwItemSpec);
        // An index outside the items goes to the default drawing, because the methods below fetch
        // the item without checking.
        if (index < 0 || index >= ItemCount()) return win::CDRF_DODEFAULT;
        DrawSkinItem(cd->nmcd.hdc, index);
        return win::CDRF_SKIPDEFAULT;
    }
    default: return win::CDRF_DODEFAULT;
    }
}

// Draws the cells right of the first column. Sub item i belongs to column i + 1, and the loop ends
// with whichever runs out first. From bounds.left 10 with columns of 100, 60 and 80, the cells
// cover 110 to 170 and 170 to 250. The caller sets fill when the cells lie on a background not yet
// painted.
void TbsSkinCustomListView::DrawSubItems(win::HDC dc, int index, const win::RECT& bounds, TColor color, bool fill)
{
    TListItem* item = Item(index);
    int left = bounds.left + (ColumnCount() > 0 ? Column(0)->GetWidth() : 0);
    for (int i = 0; i < item->SubItems()->Count() && i + 1 < ColumnCount(); ++i) {
        TListColumn* col = Column(i + 1);
        win::RECT cell{left, bounds.top, left + col->GetWidth(), bounds.bottom};
        left = cell.right;
        if (fill) {
            const win::HBRUSH br = win::CreateSolidBrush(ColorToRGB(GetColor()));
            win::FillRect(dc, &cell, br);
            win::DeleteObject(br);
        }
        win::RECT t{cell.left + 3, cell.top, cell.right - 3, cell.bottom};
        // A handler takes over the whole content of the cell, image and text; only the fill has
        // been done before it.
        if (OnDrawSkinSubItem) {
            TCanvas canvas;
            canvas.SetHandle(dc);
            canvas.Font()->Assign(*Font());
            canvas.Font()->SetColor(color);
            const TCustomDrawState state = item->GetSelected() ? cdsSelected : 0;
            OnDrawSkinSubItem(this, item, i, state, &canvas, t);
            // The canvas merely borrows the device context, so it is detached before the canvas
            // goes out of scope.
            canvas.SetHandle(0);
            continue;
        }
        TImageList* images = GetSmallImages();
        const int image = item->GetSubItemImage(i);
        // An index outside the image list means no image, and the text then starts at the cell
        // margin. Otherwise the image is centred vertically, 2 pixels down for a height of 16 in a
        // row of 20.
        if (images && image >= 0 && image < images->Count()) {
            TCanvas canvas;
            canvas.SetHandle(dc);
            images->Draw(&canvas, t.left, t.top + (t.bottom - t.top - images->GetHeight()) / 2, image, GetEnabled());
            canvas.SetHandle(0);
            t.left += images->GetWidth() + 3;
        }
        std::string text = item->SubItems()->Strings(i);
        // Fitted only now, because an image may have moved the left edge and reduced the room.
        FitTextToWidth(dc, text, t.right - t.left);
        win::SetTextColor(dc, ColorToRGB(color));
        const win::UINT align = col->GetAlignment() == TAlignment::taRightJustify ? win::DT_RIGHT
                                : col->GetAlignment() == TAlignment::taCenter     ? win::DT_CENTER
                                                                                  : win::DT_LEFT;
        win::DrawText(dc, text, -1, &t, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | align);
    }
}

// The item's image (the large one centred, 2 pixels down, in icon view; the
// small one at the icon place's top-left otherwise) and its check box from
// the check element.
void TbsSkinCustomListView::DrawItemImages(win::HDC dc, int index, const win::RECT& bounds)
{
    TListItem* it = Item(index);
    win::RECT icon{};
    icon.left = win::LVIR_ICON;
    // The icon place is asked for even without an image, since the check box is positioned from
    // it.
    win::SendMessage(Handle(), win::LVM_GETITEMRECT, win::WPARAM(index), reinterpret_cast<win::LPARAM>(&icon));
    const bool iconView = GetViewStyle() == TViewStyle::vsIcon;
    TImageList* images = iconView ? GetLargeImages() : GetSmallImages();
    if (images && it->GetImageIndex() >= 0 && it->GetImageIndex() < images->Count()) {
        // A picture 32 wide in a place 64 wide starts 16 pixels in.
        const int x = iconView ? icon.left + (icon.right - icon.left - images->GetWidth()) / 2 : icon.left;
        const int y = iconView ? icon.top + 2 : icon.top;
        TCanvas canvas;
        canvas.SetHandle(dc);
        images->Draw(&canvas, x, y, it->GetImageIndex(), GetEnabled());
        canvas.SetHandle(0);
        if (iconView && GetCheckboxes()) icon.left = x; // the box goes left of the picture
    }
    if (!GetCheckboxes() || !checkElement_ || !checkPicture_) return;
    const win::RECT& src = it->GetChecked() ? checkElement_->CheckImageRect : checkElement_->UncheckImageRect;
    TbsBitmap box;
    CopyPictureArea(box, *checkPicture_, src);
    // Has to come before the colour key is read: an empty bitmap has no bottom row to read it
    // from.
    if (box.Empty()) return;
    // Keyed by its bottom-left pixel, as every skinned check image.
    box.SetTransparentColor(*box.GetPixelPtr(0, box.Height() - 1) & 0xFFFFFFu);
    box.Transparent = true;
    const int x = icon.left - box.Width() - 1;
    // The box is centred on the icon's height but never above the item. With an icon 16 high, a
    // box of 13 lands at the top edge, while one of 20 would start 3 pixels higher and is held at
    // the top.
    const int y = std::max<int>(bounds.top, bounds.top + (icon.bottom - icon.top - box.Height()) / 2 - 1);
    box.DrawToDC(dc, x, y);
}

// An item of the icon, small icon or list view.
void TbsSkinCustomListView::DrawSkinCellItem(win::HDC dc, int index)
{
    const TbsDataSkinListBox* d = itemElement_;
    const TbsSkinPicture* picture = itemPicture_;
    const bool iconView = GetViewStyle() == TViewStyle::vsIcon, listView = GetViewStyle() == TViewStyle::vsList;
    win::RECT bounds{}, label{}, select{};
    bounds.left = win::LVIR_BOUNDS;
    label.left = win::LVIR_LABEL;
    select.left = win::LVIR_SELECTBOUNDS;
    // The three rectangles carry their codes in the left field and are replaced by the answers.
    for (win::RECT* r : {&bounds, &label, &select})
        win::SendMessage(Handle(), win::LVM_GETITEMRECT, win::WPARAM(index), reinterpret_cast<win::LPARAM>(r));
    TListItem* it = Item(index);
    std::string caption = it->GetCaption();
    // Font, text colour and background mode are changed from here on; restoring at the end hands
    // the control's device context back as it came.
    const int saved = win::SaveDC(dc);
    win::SelectObject(dc, Font()->Handle());
    win::SetBkMode(dc, win::TRANSPARENT);
    if (listView) {
        // The list's label ends with its text.
        win::RECT m{};
        win::DrawText(dc, caption, -1, &m, win::DT_CALCRECT | win::DT_SINGLELINE | win::DT_NOPREFIX);
        // The label shrinks to the text: a caption 50 pixels wide gives a label of 52, which
        // leaves room for the 2 pixel indent used when drawing.
        label.right = label.left + (m.right - m.left) + 2;
    }
    if (iconView) win::OffsetRect(&label, 2, 0);
    win::RECT sel = label;
    // An item without a caption still gets some width, so that its selection can be seen.
    if (listView) sel.right += caption.empty() ? 20 : 4;
    else if (!iconView) sel = win::RECT{label.left, select.top, select.right, select.bottom};
    sel.bottom -= 1;
    bounds.bottom -= 1;
    const bool wrap = iconView && GetWrapText();
    // The list label was already widened for the indent; the other views give up those 2 pixels
    // here, so a label of 80 leaves 78 for the text.
    FitTextToWidth(dc, caption, (label.right - label.left) - (listView ? 0 : 2));
    // The caption in r (the label where it is drawn).
    auto drawCaption = [&](win::HDC target, win::RECT r, bool breakLongWords) {
        // Wrapped text takes the full caption and not the fitted copy, as it can continue on
        // further lines.
        if (wrap) {
            r.right -= 4;
            DrawMultiLineText(target, it->GetCaption(), r, breakLongWords);
        } else {
            r.left += 2;
            DrawTextVCentered(target, caption, r);
        }
    };
    // Without an element, a picture or a usable size there is no selection frame to build, and the
    // item is drawn like an unselected one.
    if (it->GetSelected() && d && picture && picture->Handle() && sel.right > sel.left && sel.bottom > sel.top) {
        const bool focused = Focused();
        TbsBitmap b;
        b.SetSize(sel.right - sel.left, sel.bottom - sel.top);
        TbsBitmapDC src(picture->Handle());
        // A list with the keyboard focus uses the focus frame and its font colour, one without it
        // the active pair.
        BuildStretchedFrameImage(b, src, focused ? d->FocusItemRect : d->ActiveItemRect, true, d->ItemTextRect);
        const win::HGDIOBJ oldFont = win::SelectObject(b.DC(), Font()->Handle());
        win::SetBkMode(b.DC(), win::TRANSPARENT);
        win::SetTextColor(b.DC(), ColorToRGB(SkinColor(focused ? d->FocusFontColor : d->ActiveFontColor)));
        win::RECT r = label;
        // Moves the label from list to bitmap coordinates, so the caption lands in the same place
        // once the bitmap is drawn at the selection's corner.
        win::OffsetRect(&r, -sel.left, -sel.top);
        drawCaption(b.DC(), r, true);
        // The font belongs to the control, so it is taken out of the bitmap's device context
        // before the bitmap is destroyed.
        win::SelectObject(b.DC(), oldFont);
        b.DrawToDC(dc, sel.left, sel.top);
    } else {
        if (!rowsFilled_) {
            const win::HBRUSH br = win::CreateSolidBrush(ColorToRGB(GetColor()));
            win::FillRect(dc, &bounds, br);
            win::DeleteObject(br);
        }
        win::SetTextColor(dc, ColorToRGB(Font()->GetColor()));
        drawCaption(dc, label, false);
    }
    DrawItemImages(dc, index, bounds);
    win::RestoreDC(dc, saved);
}

void TbsSkinCustomListView::DrawSkinItem(win::HDC dc, int index)
{
    // Only the report view has columns and grid lines; the cell method does its own saving and
    // restoring of the device context.
    if (GetViewStyle() != TViewStyle::vsReport) {
        DrawSkinCellItem(dc, index);
        return;
    }
    const TbsDataSkinListBox* d = itemElement_;
    const TbsSkinPicture* picture = itemPicture_;
    win::RECT bounds{}, label{};
    bounds.left = win::LVIR_BOUNDS;
    label.left = win::LVIR_LABEL;
    win::SendMessage(Handle(), win::LVM_GETITEMRECT, win::WPARAM(index), reinterpret_cast<win::LPARAM>(&bounds));
    win::SendMessage(Handle(), win::LVM_GETITEMRECT, win::WPARAM(index), reinterpret_cast<win::LPARAM>(&label));
    // The last pixel line of each row is left free for the horizontal grid line, and the selection
    // gives up the same line below.
    bounds.bottom -= 1;
    TListItem* it = Item(index);
    const bool focused = HandleAllocated() && Focused();
    win::RECT sel = label;
    // With row select the frame runs from the label to the end of the row; otherwise it covers
    // just the first column's label.
    if (GetRowSelect()) sel.right = bounds.right;
    sel.bottom -= 1;
    const int saved = win::SaveDC(dc);
    win::SetBkMode(dc, win::TRANSPARENT);
    std::string caption = it->GetCaption();
    if (it->GetSelected() && d && picture && picture->Handle() && sel.right > sel.left) {
        // The selection as one picture, its text drawn into it.
        TbsBitmap b;
        b.SetSize(sel.right - sel.left, sel.bottom - sel.top);
        TbsBitmapDC src(picture->Handle());
        BuildStretchedFrameImage(b, src, focused ? d->FocusItemRect : d->ActiveItemRect, true, d->ItemTextRect);
        const win::HGDIOBJ oldFont = win::SelectObject(b.DC(), Font()->Handle());
        win::SetBkMode(b.DC(), win::TRANSPARENT);
        const TColor color = SkinColor(focused ? d->FocusFontColor : d->ActiveFontColor);
        win::SetTextColor(b.DC(), ColorToRGB(color));
        const int labelW = label.right - label.left;
        FitTextToWidth(b.DC(), caption, labelW - 3);
        DrawTextVCentered(b.DC(), caption, win::RECT{label.left - sel.left + 3, 0, label.right - sel.left, b.Height()});
        if (GetRowSelect()) {
            // The row starts left of the selection, so its left edge is negative inside the
            // bitmap. With the row at 0, the label at 20 and a first column of 100, the cells
            // begin at 80 in the bitmap, which is 100 again on the list.
            win::RECT inner{bounds.left - sel.left, 0, bounds.right - sel.left, b.Height()};
            DrawSubItems(b.DC(), index, inner, color, false);
        }
        win::SelectObject(b.DC(), oldFont);
        b.DrawToDC(dc, sel.left, sel.top);
        // The bitmap covers only the label here, so the other cells are drawn straight to the list
        // in the normal colour, each filling its own background.
        if (!GetRowSelect()) DrawSubItems(dc, index, bounds, Font()->GetColor(), true);
    } else {
        if (!rowsFilled_) {
            const win::HBRUSH br = win::CreateSolidBrush(ColorToRGB(GetColor()));
            win::FillRect(dc, &bounds, br);
            win::DeleteObject(br);
        }
        win::SelectObject(dc, Font()->Handle());
        win::SetTextColor(dc, ColorToRGB(Font()->GetColor()));
        FitTextToWidth(dc, caption, label.right - label.left - 3);
        DrawTextVCentered(dc, caption, win::RECT{label.left + 3, bounds.top, label.right, bounds.bottom});
        // The cells lie on the row just filled.
        DrawSubItems(dc, index, bounds, Font()->GetColor(), false);
    }
    // Drawn after the background and the selection, which would otherwise cover the image and
    // check box.
    DrawItemImages(dc, index, bounds);
    if (drawSkinLines_) {
        const win::HBRUSH grid = win::CreateSolidBrush(ColorToRGB(gridColor_));
        int x = bounds.left;
        for (int c = 0; c < ColumnCount(); ++c) {
            // Each line takes the last pixel of its column: widths of 100 and 60 from 0 give lines
            // at 99 and 159. They reach one pixel further down than the row, to meet the
            // horizontal line.
            x += Column(c)->GetWidth();
            win::RECT v{x - 1, bounds.top, x, bounds.bottom + 1};
            win::FillRect(dc, &v, grid);
        }
        win::RECT h{bounds.left, bounds.bottom, GetWidth(), bounds.bottom + 1};
        win::FillRect(dc, &h, grid);
        // Every row draws the line below itself, so only the first one needs a line above.
        if (index == 0) {
            win::RECT top{bounds.left, bounds.top - 1, GetWidth(), bounds.top};
            win::FillRect(dc, &top, grid);
        }
        win::DeleteObject(grid);
    }
    win::RestoreDC(dc, saved);
}

// ---------------------------------------------------------------- header

win::LRESULT TbsSkinCustomListView::HeaderProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp)
{
    auto it = HookedHeaders().find(h);
    // A header without an entry gets the system's default handling, as there is no list to ask for
    // the former procedure.
    if (it == HookedHeaders().end()) return win::DefWindowProc(h, msg, wp, lp);
    return it->second->HeaderMessage(msg, wp, lp);
}

win::LRESULT TbsSkinCustomListView::HeaderMessage(win::UINT msg, win::WPARAM wp, win::LPARAM lp)
{
    // Both are copied because passing the message on can run code that unhooks the header and
    // clears the fields.
    const win::HWND h = header_;
    const win::WNDPROC old = oldHeaderProc_;
    switch (msg) {
    case win::WM_PAINT: PaintHeader(win::HDC(wp)); return 0;
    // Reports the background as erased. PaintHeader covers the sections and the rest of the width,
    // so erasing first would only add flicker.
    case win::WM_ERASEBKGND: return 1;
    default: break;
    }
    const win::LRESULT r = win::CallWindowProc(old, h, msg, wp, lp);
    switch (msg) {
    case win::WM_LBUTTONDOWN: {
        // The 16 bit casts keep the sign: a low word of 0xFFFF is -1, not 65535.
        const win::POINT p{int16_t(lp & 0xFFFF), int16_t((lp >> 16) & 0xFFFF)};
        win::HDHITTESTINFO hi{};
        hi.pt = p;
        win::SendMessage(h, win::HDM_HITTEST, 0, reinterpret_cast<win::LPARAM>(&hi));
        pressedSection_ = -1;
        const int n = int(win::SendMessage(h, win::HDM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            win::RECT sr{};
            win::SendMessage(h, win::HDM_GETITEMRECT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(&sr));
            // Right and bottom edges are left out, so a point on the border of two sections
            // belongs to just one of them.
            if (p.x >= sr.left && p.x < sr.right && p.y >= sr.top && p.y < sr.bottom) pressedSection_ = i;
        }
        // A press on a divider resizes a column, so no section is then painted as pressed even
        // though the point lies inside one.
        dividerDrag_ = (hi.flags & win::HHT_ONDIVIDER) != 0;
        headerPressed_ = !dividerDrag_;
        win::InvalidateRect(h, nullptr, win::TRUE);
        break;
    }
    case win::WM_MOUSEMOVE:
        // Dragging a divider changes the section widths, so the whole header is painted again at
        // each move.
        if (dividerDrag_) win::InvalidateRect(h, nullptr, win::TRUE);
        break;
    case win::WM_LBUTTONUP:
        headerPressed_ = dividerDrag_ = false;
        pressedSection_ = -1;
        win::InvalidateRect(h, nullptr, win::TRUE);
        break;
    default: break;
    }
    return r;
}

void TbsSkinCustomListView::PaintHeader(win::HDC dc)
{
    if (!header_) return;
    win::PAINTSTRUCT ps{};
    // A caller may pass its own device context; only without one does this begin a paint, which
    // the matching EndPaint must close so that the header's area counts as painted.
    const bool own = dc == 0;
    if (own) dc = win::BeginPaint(header_, &ps);
    win::RECT client{};
    win::GetClientRect(header_, &client);
    const int n = int(win::SendMessage(header_, win::HDM_GETITEMCOUNT, 0, 0));
    int right = 0;
    // Stops at the smaller count, because header items and columns can differ in number for a
    // moment.
    for (int i = 0; i < n && i < ColumnCount(); ++i) {
        win::RECT r{};
        win::SendMessage(header_, win::HDM_GETITEMRECT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(&r));
        DrawHeaderSection(dc, Column(i), r, headerPressed_ && i == pressedSection_);
        // The largest right edge is kept and not the last one, since the order on screen need not
        // follow the index.
        right = std::max<int>(right, r.right);
    }
    // The rest of the header beyond the last section.
    const win::RECT rest{right, 0, client.right + 1, client.bottom};
    // The rest reaches one pixel past the client area: sections ending at 250 in a header 300 wide
    // leave a piece from 250 to 301.
    if (rest.right > rest.left) DrawHeaderSection(dc, nullptr, rest, false);
    if (own) win::EndPaint(header_, &ps);
}

// Draws one piece of the header in a bitmap and copies it over in one go. A null column stands for
// the space after the last section, which gets no caption and a frame open at the right. Without a
// usable skin element or picture it falls back to a plain bordered fill.
void TbsSkinCustomListView::DrawHeaderSection(win::HDC dc, TListColumn* column, const win::RECT& r, bool pressed)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A column may have no width, and a bitmap of that size could not be drawn.
    if (w <= 0 || h <= 0) return;
    TbsSkinBinding element(HeaderSkinDataName);
    element.Set(binding_.Data());
    element.Resolve();
    const auto* d = element.Element<TbsDataSkinButtonControl>();
    const TbsSkinPicture* picture = d ? binding_.Data()->GetActivePicture(d->PictureIndex) : nullptr;
    TbsBitmap b;
    b.SetSize(w, h);
    TColor textColor = clBtnText;
    if (!d || !picture || !picture->Handle()) {
        TCanvas* c = b.GetCanvas();
        c->Brush()->SetColor(pressed ? clNavy : clBtnShadow);
        c->FillRect(win::RECT{0, 0, w, h});
        c->Brush()->SetColor(pressed ? kPressedFill : clBtnFace);
        c->FillRect(win::RECT{1, 1, w - 1, h - 1});
        c->Refresh();
    } else {
        // Missing states fall back step by step: the pressed area to the active one, and that to
        // the normal area.
        const win::RECT active = IsNullRect(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
        const win::RECT down = IsNullRect(d->DownSkinRect) ? active : d->DownSkinRect;
        const win::RECT& src = pressed ? down : d->SkinRect;
        textColor = SkinColor(pressed ? d->DownFontColor : d->FontColor);
        TbsSkinGeometry g;
        g.CopyFrame(*d);
        // The mode is worked out from the rectangle and corner points, so the frame has to be
        // copied first.
        g.ResizeMode = g.GetResizeMode();
        // A bottom-left corner point other than (0, 0) marks an element with a full frame; without
        // it the element is a strip with only a left and a right end.
        const bool corners = d->LeftBottomPoint.x != 0 || d->LeftBottomPoint.y != 0;
        // Sections of one width and state look alike until the text.
        std::vector<int64_t> key = g.CutKey(binding_.Data(), picture, src, w, h);
        // These two choose the builder below, so they belong in the key: a section and the rest of
        // the header can have equal size and area but differ at the right edge. The pressed state
        // is already in it through the source area.
        key.insert(key.end(), {column != nullptr, corners});
        if (!headerCuts_.CopyTo(key, b)) {
            TbsBitmapDC pic(picture->Handle());
            if (corners) {
                // A frame to the section's size (the remainder without its right column).
                int fw = w, fh = h;
                // Moves the New* points that NewPoints hands over below, so it must run before the
                // builders. It may also change its arguments, which is why it gets copies of the
                // size.
                g.FitSize(fw, fh);
                if (column)
                    BuildFrameImage(g.OldPoints(), g.NewPoints(), b, pic, src, w, h, true, g.Stretch());
                else
                    BuildFrameImageOpenRight(g.OldPoints(), g.NewPoints(), b, pic, src, w, h, true, g.Stretch());
            } else {
                // A strip at the element's height, stretched over the section.
                TbsBitmap strip;
                // The right end is the distance from its corner point to the edge: an element 40
                // wide with the point at 34 has a right end of 6.
                const int left = d->LeftTopPoint.x, right = RectWidth(d->SkinRect) - d->RightTopPoint.x;
                if (column)
                    BuildHStripImage(left, right, strip, pic, src, w, RectHeight(src), d->StretchEffect);
                else
                    BuildHStripImageOpenRight(left, right, strip, pic, src, w, RectHeight(src), d->StretchEffect);
                if (!strip.Empty())
                    win::StretchBlt(b.DC(), 0, 0, w, h, strip.DC(), 0, 0, strip.Width(), strip.Height(),
                                    win::SRCCOPY);
            }
            // Kept before the caption is drawn, so the same cut serves sections with different
            // texts. The key is moved away and cannot be used afterwards.
            headerCuts_.Keep(std::move(key), b);
        }
    }
    if (column) {
        // A handler draws the caption itself on the finished background; the default text is then
        // left out.
        if (OnDrawHeaderSection) {
            OnDrawHeaderSection(b.GetCanvas(), column, pressed, win::RECT{0, 0, w, h});
            b.GetCanvas()->Refresh();
        } else {
            const win::HGDIOBJ oldFont = win::SelectObject(b.DC(), Font()->Handle());
            win::SetBkMode(b.DC(), win::TRANSPARENT);
            win::SetTextColor(b.DC(), ColorToRGB(textColor));
            std::string text = column->GetCaption();
            // Five pixels stay free on either side, so a section 100 wide fits its caption into
            // 90.
            win::RECT t{5, 0, w - 5, h};
            FitTextToWidth(b.DC(), text, t.right - t.left);
            const win::UINT align = column->GetAlignment() == TAlignment::taRightJustify ? win::DT_RIGHT
                                    : column->GetAlignment() == TAlignment::taCenter     ? win::DT_CENTER
                                                                                         : win::DT_LEFT;
            win::DrawText(b.DC(), text, -1, &t, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | align);
            win::SelectObject(b.DC(), oldFont);
        }
    }
    b.DrawToDC(dc, r.left, r.top);
}

// ---------------------------------------------------------------- messages

void TbsSkinCustomListView::Dispatch(TMessage& m)
{
    // The cases here answer a message in full or need a step around the base call; what falls
    // through goes to the base class first and is followed up below.
    switch (m.Msg) {
    case BSM_SKINPAINTQUERY: m.Result = kbsSkinPaintAnswer; return;
    case BSM_PAINTHEADERTODC:
        if (header_) PaintHeader(win::HDC(m.WParam));
        return;
    case CN_NOTIFY: {
        const auto* nm = reinterpret_cast<const win::NMHDR*>(m.LParam);
        // Items are skinned only at run time, with skin drawing on, a loaded skin and an item
        // element found in it. Otherwise the notification continues to the base class.
        if (nm->code == win::NM_CUSTOMDRAW && drawSkin_ && !(ComponentState() & csDesigning) && binding_.Data() &&
            !binding_.Data()->Empty && binding_.IndexOf(ItemSkinDataName) != -1) {
            m.Result = CustomDraw(m.LParam);
            return;
        }
        TListView::Dispatch(m);
        // Added or changed items can alter the scroll range. While the form loads this is put off,
        // as many changes arrive in a row.
        if (nm->code == win::LVN_ITEMCHANGED && !(ComponentState() & csLoading)) SyncScrollBars();
        return;
    }
    // The whole window counts as client area, so the mouse never meets a native border or scroll
    // bar.
    case win::WM_NCHITTEST: m.Result = win::HTCLIENT; return;
    case CM_VISIBLECHANGED:
        TListView::Dispatch(m);
        SyncScrollBars();
        return;
    default: break;
    }
    TListView::Dispatch(m);
    switch (m.Msg) {
    case win::WM_SIZE:
        if (ItemCount() > 0) SyncScrollBars();
        // The piece after the last section depends on the width, so a new size needs the header
        // painted again.
        if (header_) win::InvalidateRect(header_, nullptr, win::TRUE);
        break;
    case win::WM_PAINT:
    case win::WM_KEYDOWN:
    case win::WM_LBUTTONUP:
    // These can all move the list without the bars, so the bars are read again after the base
    // class has acted. An unchanged range is not set again, which keeps the sync at each paint
    // cheap.
    case win::WM_MOUSEWHEEL: SyncScrollBars(); break;
    default: break;
    }
}
