#include "skin/controls/bsSkinOfficeListBox.h"

#include "skin/menus/bsSkinImagesMenu.h"

#include "platform/components/Canvas.h"
#include "platform/components/Screen.h"
#include "platform/win/Gdi.h"
#include "platform/win/Shell.h"
#include "platform/win/Text.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

namespace {

using ImageListRef = TbsImageListRef;

// The caption word-wrapped in r, vertically centred but never above r's top.
void WrappedCaption(HDC dc, const std::string& text, RECT r, TColor color)
{
    const UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    RECT calc{0, 0, RectWidth(r), 0};
    DrawText(dc, text, -1, &calc, flags | DT_CALCRECT);
    r.top = std::max(r.top, r.top + (RectHeight(r) - RectHeight(calc)) / 2);
    DrawTextIn(dc, text, r, flags, color);
}

} // namespace

// ====================================================================== items

TbsSkinOfficeItem::TbsSkinOfficeItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

void TbsSkinOfficeItem::Changed()
{
    if (auto* items = dynamic_cast<TbsSkinOfficeItems*>(GetCollection())) items->ListBox()->ItemsChanged();
}

void TbsSkinOfficeItem::SetImageIndex(int AValue) { FImageIndex = AValue; Changed(); }
void TbsSkinOfficeItem::SetTitle(const std::string& AValue) { FTitle = AValue; Changed(); }
void TbsSkinOfficeItem::SetCaption(const std::string& AValue) { FCaption = AValue; Changed(); }
void TbsSkinOfficeItem::SetEnabled(bool AValue) { FEnabled = AValue; Changed(); }
void TbsSkinOfficeItem::SetHeader(bool AValue) { FHeader = AValue; Changed(); }
void TbsSkinOfficeItem::SetChecked(bool AValue) { FChecked = AValue; Changed(); }

void TbsSkinOfficeItem::Assign(const TbsSkinOfficeItem& ASource)
{
    FImageIndex = ASource.FImageIndex;
    FCaption = ASource.FCaption;
    FTitle = ASource.FTitle;
    FEnabled = ASource.FEnabled;
    FChecked = ASource.FChecked;
    FHeader = ASource.FHeader;
    Changed();
}

TbsSkinOfficeItems::TbsSkinOfficeItems(TbsSkinOfficeListBox* AListBox)
    : TCollection(ItemClassOf<TbsSkinOfficeItem>()), FListBox(AListBox)
{
}

TbsSkinOfficeItem* TbsSkinOfficeItems::GetItem(int AIndex) const
{
    return static_cast<TbsSkinOfficeItem*>(Items(AIndex));
}

TbsSkinOfficeItem* TbsSkinOfficeItems::Add()
{
    auto* item = static_cast<TbsSkinOfficeItem*>(TCollection::Add());
    item->Active = item->Index() == FListBox->GetItemIndex();
    return item;
}

void TbsSkinOfficeItems::Delete(int AIndex)
{
    (void)Items(AIndex); // a bad index raises before anything moves
    FListBox->ItemDeleting(AIndex);
    TCollection::Delete(AIndex);
}

void TbsSkinOfficeItems::Update(TCollectionItem*) { FListBox->ItemsChanged(); }

// ====================================================================== list box

TbsSkinOfficeListBox::TbsSkinOfficeListBox(TComponent* AOwner)
    : TbsSkinCustomControl(AOwner), FItems(std::make_unique<TbsSkinOfficeItems>(this))
{
    SetSkinDataName("listbox");
    SetBounds(GetLeft(), GetTop(), 150, 150);
}

TbsSkinOfficeListBox::~TbsSkinOfficeListBox()
{
    *FAlive = false;
    DestroyOwned();
    FScrollBar = nullptr;
    FItems.reset();
}

void TbsSkinOfficeListBox::SetItems(const TbsSkinOfficeItems& AValue)
{
    FItems->BeginUpdate();
    FItems->Clear();
    for (int i = 0; i < AValue.Count(); ++i) FItems->Add()->Assign(*AValue.GetItem(i));
    FItems->EndUpdate();
}

void TbsSkinOfficeListBox::SetImages(TImageList* AValue)
{
    if (Images == AValue) return;
    if (Images) RemoveFreeNotification(Images);
    Images = AValue;
    if (Images) FreeNotification(Images);
    Invalidate();
}

void TbsSkinOfficeListBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TbsSkinCustomControl::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == Images) Images = nullptr;
    if (Operation == TOperation::opRemove && AComponent == FScrollBar) FScrollBar = nullptr;
}

void TbsSkinOfficeListBox::SetItemHeight(int AValue)
{
    if (AValue == ItemHeight) return;
    ItemHeight = AValue;
    if (FScrollBar) FScrollBar->SmallChange = AValue;
    UpdateScrollBar();
    Invalidate();
}

void TbsSkinOfficeListBox::SetHeaderHeight(int AValue)
{
    if (AValue == HeaderHeight) return;
    HeaderHeight = AValue;
    UpdateScrollBar();
    Invalidate();
}

#define BS_REPAINT_SETTER(Name, Field)                  \
    void TbsSkinOfficeListBox::Set##Name(bool AValue)   \
    {                                                   \
        if (AValue == Field) return;                    \
        Field = AValue;                                 \
        Invalidate();                                   \
    }
BS_REPAINT_SETTER(ShowItemTitles, FShowItemTitles)
BS_REPAINT_SETTER(ShowCheckBoxes, FShowCheckBoxes)
BS_REPAINT_SETTER(ShowLines, FShowLines)
BS_REPAINT_SETTER(HeaderLeftAlignment, FHeaderLeftAlignment)
#undef BS_REPAINT_SETTER

void TbsSkinOfficeListBox::ItemsChanged()
{
    if (!*FAlive || !FItems) return;
    // Items cleared behind the list's back leave no selection past the end.
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    UpdateScrollBar();
    Invalidate();
}

void TbsSkinOfficeListBox::ItemDeleting(int AIndex)
{
    if (AIndex == FItemIndex)
        FItemIndex = -1;
    else if (AIndex < FItemIndex)
        --FItemIndex;
    if (AIndex == FLastIndex) FLastIndex = -1;
    else if (AIndex < FLastIndex) --FLastIndex;
}

// ---------------------------------------------------------------- layout

RECT TbsSkinOfficeListBox::BaseViewRect()
{
    GetSkinData();
    if (!Skinned()) return RECT{2, 2, GetWidth() - 2, GetHeight() - 2};
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    if (ResizeMode < 0 || IsNullRect(NewClientRect)) return RECT{0, 0, GetWidth(), GetHeight()};
    return NewClientRect;
}

void TbsSkinOfficeListBox::CalcItemRects()
{
    FViewRect = BaseViewRect();
    if (FScrollBar) FViewRect.right -= FScrollBar->GetWidth();

    FCheckAreaWidth = 0;
    if (FShowCheckBoxes) {
        FCheckAreaWidth = 14;
        if (Skinned())
            if (const auto* ck = FindSkinElement<TbsDataSkinCheckListBox>(SkinData(), "checklistbox"))
                FCheckAreaWidth = RectWidth(ck->CheckImageRect) + 5;
    }

    int y = FViewRect.top;
    FLastInViewBottom = FViewRect.top;
    for (int i = 0; i < FItems->Count(); ++i) {
        auto* item = FItems->GetItem(i);
        const int h = item->Header() ? HeaderHeight : ItemHeight;
        item->ItemRect = RECT{FViewRect.left, y - FTopOffset, FViewRect.right, y + h - FTopOffset};
        const RECT& r = item->ItemRect;
        item->InView = RectOverlapsVert(r, FViewRect) || (r.top <= FViewRect.top && r.bottom >= FViewRect.bottom);
        if (item->InView) FLastInViewBottom = r.bottom;
        y += h;
    }
    FContentBottom = y;
}

int TbsSkinOfficeListBox::ItemAtPos(int AX, int AY)
{
    CalcItemRects();
    const POINT p{AX, AY};
    for (int i = 0; i < FItems->Count(); ++i) {
        auto* item = FItems->GetItem(i);
        if (item->Enabled() && PtInRect(&item->ItemRect, p)) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- scrolling

void TbsSkinOfficeListBox::GetScrollInfo(int& AMin, int& AMax, int& APage, int& APosition)
{
    CalcItemRects();
    AMin = 0;
    AMax = FContentBottom - FViewRect.top;
    APage = RectHeight(FViewRect);
    APosition = FTopOffset;
    if (APage >= AMax) AMax = APage = 0;
}

void TbsSkinOfficeListBox::ClampTopOffset()
{
    // Never past the last row, so that nothing stays out of reach when the
    // rows shrink or the bar goes.
    const int limit = std::max(0, FContentBottom - FViewRect.top - RectHeight(FViewRect));
    FTopOffset = std::clamp(FTopOffset, 0, limit);
}

void TbsSkinOfficeListBox::UpdateScrollBar()
{
    int mn, mx, page, pos;
    GetScrollInfo(mn, mx, page, pos);
    if (mx == 0) {
        FreeScrollBar();
        CalcItemRects();
        ClampTopOffset();
        CalcItemRects();
        return;
    }
    if (!FScrollBar) {
        CreateScrollBar();
        GetScrollInfo(mn, mx, page, pos);
        if (mx == 0) return; // cannot happen: the view only narrowed
    }
    const int before = FTopOffset;
    ClampTopOffset();
    if (before != FTopOffset) {
        CalcItemRects();
        Invalidate();
    }
    FScrollBar->SetRange(mn, mx, TbsScrollPageSize{page}, TbsScrollPosition{FTopOffset});
    FScrollBar->LargeChange = page;
}

void TbsSkinOfficeListBox::CreateScrollBar()
{
    FScrollBar = new TbsSkinScrollBar(this);
    FScrollBar->SetKind(TScrollBarKind::sbVertical);
    FScrollBar->SetSkinDataName("vscrollbar");
    FScrollBar->SetDefaultWidth(19);
    FScrollBar->SetDefaultHeight(0);
    FScrollBar->SetWidth(19);
    FScrollBar->SmallChange = ItemHeight;
    FScrollBar->LargeChange = ItemHeight;
    FScrollBar->OnChange = [this](TObject*) { SetTopOffset(FScrollBar->GetPosition()); };
    FScrollBar->SetParent(this);
    FScrollBar->SetSkinData(SkinData());
    AdjustScrollBar();
    FScrollBar->SetVisible(true);
}

void TbsSkinOfficeListBox::FreeScrollBar()
{
    if (!FScrollBar) return;
    TbsSkinScrollBar* bar = FScrollBar;
    FScrollBar = nullptr;
    delete bar;
}

void TbsSkinOfficeListBox::AdjustScrollBar()
{
    if (!FScrollBar) return;
    const RECT v = BaseViewRect();
    const int w = FScrollBar->GetWidth() > 0 ? FScrollBar->GetWidth() : 19;
    FScrollBar->SetBounds(v.right - w, v.top, w, RectHeight(v));
}

void TbsSkinOfficeListBox::SetTopOffset(int AValue)
{
    FTopOffset = AValue;
    CalcItemRects();
    ClampTopOffset();
    CalcItemRects();
    Invalidate();
    UpdateScrollBar();
}

void TbsSkinOfficeListBox::ScrollIntoView(int I)
{
    CalcItemRects();
    if (I >= 0 && I < FItems->Count()) {
        const RECT r = FItems->GetItem(I)->ItemRect;
        const int top = r.top + FTopOffset; // unshifted
        const int bottom = r.bottom + FTopOffset;
        bool moved = false;
        if (r.top <= FViewRect.top) {
            FTopOffset = (I == 1 && FItems->GetItem(0)->Header()) ? 0 : top - FViewRect.top;
            moved = true;
        } else if (r.bottom >= FViewRect.bottom) {
            // The item's bottom on the view's bottom, whatever the margins.
            FTopOffset = bottom - FViewRect.bottom;
            moved = true;
        }
        if (moved) {
            ClampTopOffset();
            CalcItemRects();
            Invalidate();
        }
    }
    UpdateScrollBar();
}

void TbsSkinOfficeListBox::Resize()
{
    TbsSkinCustomControl::Resize();
    if (!FItems) return;
    if (GetHeight() != FLastHeight) {
        CalcItemRects();
        if (FViewRect.bottom >= FLastInViewBottom && FTopOffset > 0) {
            FTopOffset = std::max(0, FTopOffset + FLastInViewBottom - FViewRect.bottom);
            CalcItemRects();
            Invalidate();
        }
    }
    AdjustScrollBar();
    UpdateScrollBar();
    FLastHeight = GetHeight();
}

// ---------------------------------------------------------------- selection

bool TbsSkinOfficeListBox::Selectable(int I) const
{
    const auto* item = FItems->GetItem(I);
    return !item->Header() && item->Enabled();
}

void TbsSkinOfficeListBox::MarkActive(int I)
{
    for (int i = 0; i < FItems->Count(); ++i) FItems->GetItem(i)->Active = i == I;
}

void TbsSkinOfficeListBox::SelectIndex(int I)
{
    if (I >= 0) (void)FItems->GetItem(I);
    FItemIndex = I;
    MarkActive(I);
    Invalidate();
    if (I >= 0) ScrollIntoView(I);
}

void TbsSkinOfficeListBox::SetItemIndex(int V)
{
    SelectIndex(V);
    if (V < 0 || Designing()) return;
    std::weak_ptr<bool> alive = FAlive;
    // Copied: the handler may delete the item.
    if (const TNotifyEvent onClick = FItems->GetItem(V)->OnClick) onClick(this);
    if (alive.expired() || !*FAlive) return;
    if (OnItemClick) OnItemClick(this);
}

void TbsSkinOfficeListBox::SelectNext()
{
    for (int j = std::max(0, FItemIndex + 1); j < FItems->Count(); ++j)
        if (Selectable(j)) {
            SetItemIndex(j);
            return;
        }
}

void TbsSkinOfficeListBox::SelectPrevious()
{
    if (FItemIndex < 1) return;
    for (int j = std::min(FItemIndex, FItems->Count()) - 1; j >= 0; --j)
        if (Selectable(j)) {
            SetItemIndex(j);
            return;
        }
}

void TbsSkinOfficeListBox::PageWalk(int Step)
{
    CalcItemRects();
    const int n = std::max(1, RectHeight(FViewRect) / std::max(1, ItemHeight));
    int target = -1;
    bool passedHeader = false;
    int j = Step < 0 ? std::min(FItemIndex, FItems->Count()) - 1 : std::max(0, FItemIndex + 1);
    for (int steps = 0; j >= 0 && j < FItems->Count() && steps < n; j += Step, ++steps) {
        if (FItems->GetItem(j)->Header()) {
            passedHeader = true;
            continue;
        }
        if (!Selectable(j)) continue;
        target = j;
        // Past a header the first item of the next group is the page's end.
        if (passedHeader) break;
    }
    if (target >= 0) SetItemIndex(target);
}

void TbsSkinOfficeListBox::PageUp()
{
    if (FItemIndex >= 1) PageWalk(-1);
}

void TbsSkinOfficeListBox::PageDown() { PageWalk(1); }

void TbsSkinOfficeListBox::ToggleChecked(int I)
{
    auto* item = FItems->GetItem(I);
    item->SetChecked(!item->Checked());
    if (OnItemCheckClick) OnItemCheckClick(this);
}

// ---------------------------------------------------------------- input

void TbsSkinOfficeListBox::KeyDown(WORD& Key, TShiftState Shift)
{
    TbsSkinCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_UP:
    case VK_LEFT: SelectPrevious(); break;
    case VK_DOWN:
    case VK_RIGHT: SelectNext(); break;
    case VK_PRIOR: PageUp(); break;
    case VK_NEXT: PageDown(); break;
    default: break;
    }
}

void TbsSkinOfficeListBox::KeyUp(WORD& Key, TShiftState Shift)
{
    TbsSkinCustomControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE && FShowCheckBoxes && FItemIndex >= 0 && FItemIndex < FItems->Count()) ToggleChecked(FItemIndex);
}

void TbsSkinOfficeListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TbsSkinCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft) return;
    const int i = ItemAtPos(X, Y);
    if (i < 0 || FItems->GetItem(i)->Header()) return;
    SelectIndex(i);
    FMouseDown = true;
    FLastIndex = i;
}

void TbsSkinOfficeListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TbsSkinCustomControl::MouseMove(Shift, X, Y);
    if (!FMouseDown && !MouseMoveChangeIndex) return;
    const int i = ItemAtPos(X, Y);
    if (i < 0 || i == FLastIndex || FItems->GetItem(i)->Header()) return;
    SelectIndex(i);
    FLastIndex = i;
}

void TbsSkinOfficeListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    std::weak_ptr<bool> alive = FAlive;
    if (Button == TMouseButton::mbLeft) {
        FMouseDown = false;
        const int i = ItemAtPos(X, Y);
        if (i >= 0 && !FItems->GetItem(i)->Header()) {
            SetItemIndex(i);
            if (alive.expired()) return;
            // The item may have moved or gone in a handler: look again.
            const int now = ItemAtPos(X, Y);
            if (FShowCheckBoxes && now >= 0 && now == FItemIndex && X < FItems->GetItem(now)->ItemRect.left + FCheckAreaWidth)
                ToggleChecked(now);
            if (alive.expired()) return;
        }
    }
    TbsSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

void TbsSkinOfficeListBox::WndProc(TMessage& M)
{
    if (FocusOnClick(*this, Designing(), FFocusing, M)) return;
    TbsSkinCustomControl::WndProc(M);
}

void TbsSkinOfficeListBox::Dispatch(TMessage& M)
{
    switch (M.Msg) {
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TbsSkinCustomControl::Dispatch(M);
        Invalidate();
        return;
    case WM_MOUSEWHEEL:
        if (FScrollBar) {
            const int16_t delta = int16_t((M.WParam >> 16) & 0xFFFF);
            const int step = FScrollBar->SmallChange;
            FScrollBar->SetPosition(FScrollBar->GetPosition() + (delta < 0 ? step : -step));
            return;
        }
        TbsSkinCustomControl::Dispatch(M);
        return;
    default: TbsSkinCustomControl::Dispatch(M);
    }
}

// ---------------------------------------------------------------- skin

void TbsSkinOfficeListBox::ChangeSkinData()
{
    TbsSkinCustomControl::ChangeSkinData();
    if (TbsSkinData* data = UsableSkin(SkinData())) {
        const auto* edit = FindSkinElement<TbsDataSkinEditControl>(data, "edit");
        FDisabledFontColor = edit ? TColor(edit->DisabledFontColor) : TColor(data->SkinColors.CBtnShadow);
    }
    if (FScrollBar) {
        FScrollBar->SetSkinData(SkinData());
        AdjustScrollBar();
    }
    UpdateScrollBar();
    Invalidate();
}

// ---------------------------------------------------------------- painting

void TbsSkinOfficeListBox::CreateControlDefaultImage(TbsBitmap& B)
{
    CalcItemRects();
    TCanvas* c = B.GetCanvas();
    const RECT all{0, 0, GetWidth(), GetHeight()};
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(all);
    c->Brush()->SetColor(clWindow);
    c->FillRect(RECT{1, 1, all.right - 1, all.bottom - 1});
    const HDC dc = c->GetHandle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, FViewRect.left, FViewRect.top, FViewRect.right, FViewRect.bottom);
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->GetItem(i)->InView) DrawDefaultItem(c, i);
    RestoreDC(dc, saved);
}

void TbsSkinOfficeListBox::CreateControlSkinImage(TbsBitmap& B)
{
    TbsSkinCustomControl::CreateControlSkinImage(B);
    CalcItemRects();
    const HDC dc = B.GetCanvas()->GetHandle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, FViewRect.left, FViewRect.top, FViewRect.right, FViewRect.bottom);
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->GetItem(i)->InView) DrawSkinItem(B, i);
    RestoreDC(dc, saved);
}

void TbsSkinOfficeListBox::DrawDefaultItem(TCanvas* C, int I)
{
    const auto* item = FItems->GetItem(I);
    const RECT ir = item->ItemRect;
    TColor text, back;
    if (item->Header()) {
        text = clBtnHighlight;
        back = clBtnShadow;
    } else if (item->Active) {
        text = clHighlightText;
        back = clHighlight;
    } else {
        text = item->Enabled() ? clWindowText : clGray;
        back = clWindow;
    }
    C->Font()->Assign(*DefaultFont());
    C->Font()->SetColor(text);
    C->Brush()->SetStyle(TBrushStyle::bsSolid);
    C->Brush()->SetColor(back);
    C->FillRect(ir);
    RealizeCanvasFont(C);
    const HDC dc = C->GetHandle();
    RECT r{ir.left + 2, ir.top + 2, ir.right - 2, ir.bottom - 2};
    if (item->Header()) {
        DrawTextIn(dc, item->Caption(), r,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (FHeaderLeftAlignment ? DT_LEFT : DT_CENTER), text);
        return;
    }
    if (OnDrawItem) {
        OnDrawItem(C, I, ir);
    } else {
        if (FShowCheckBoxes) r.left += 14;
        if (!item->Title().empty() && FShowItemTitles) {
            C->Font()->SetStyle(TFontStyles(C->Font()->GetStyle() | fsBold));
            RealizeCanvasFont(C);
            const int th = C->TextHeight("Wg");
            DrawTextIn(dc, item->Title(), RECT{r.left, r.top, r.right, r.top + th}, DT_SINGLELINE | DT_NOPREFIX, text);
            C->Font()->Assign(*DefaultFont());
            C->Font()->SetColor(text);
            RealizeCanvasFont(C);
            r.top += th;
        }
        if (Images && item->ImageIndex() >= 0 && item->ImageIndex() < Images->Count()) {
            const ImageListRef images(Images);
            SetTextColor(dc, ColorToRGB(text));
            DrawImageAndTextLeft(dc, r, 0, 0, false, item->Enabled(), false, &images, item->ImageIndex(),
                                 item->Caption(), blGlyphLeft, 2);
        } else {
            RECT cr = r;
            if (FShowItemTitles) cr.left += 10;
            WrappedCaption(dc, item->Caption(), cr, text);
        }
    }
    if (FShowLines) DrawHLine(dc, ir.left, ir.right, ir.bottom - 1, clBtnFace);
    if (FShowCheckBoxes && item->Checked())
        DrawCheckMark(dc, ir.left + 2 + 2, (ir.top + ir.bottom) / 2 - 5, ColorToRGB(text));
    if (item->Active && Focused()) {
        C->Brush()->SetColor(back);
        C->DrawFocusRect(ir);
    }
}

void TbsSkinOfficeListBox::SelectItemFont(TCanvas* C, const TbsDataSkinListBox* D)
{
    TFont* f = C->Font();
    if (D && UseSkinFont) {
        f->SetName(D->FontName);
        f->SetHeight(D->FontHeight);
        f->SetStyle(D->FontStyle);
    } else {
        f->Assign(*DefaultFont());
    }
    f->SetCharset(SkinCharset(SkinData(), *DefaultFont()));
}

void TbsSkinOfficeListBox::DrawHeaderItem(TbsBitmap& B, int I)
{
    TbsSkinData* data = SkinData();
    const auto* d = FindSkinElement<TbsDataSkinLabelControl>(data, HeaderSkinDataName);
    if (!d) d = FindSkinElement<TbsDataSkinLabelControl>(data, "label");
    if (!d) return;
    const TbsSkinPicture* pic = data->GetActivePicture(d->PictureIndex);
    const auto* item = FItems->GetItem(I);
    const RECT ir = item->ItemRect;
    const int w = RectWidth(ir), h = RectHeight(ir);
    if (w <= 0 || h <= 0) return;
    TbsBitmap cell;
    cell.SetSize(w, h);
    if (pic && pic->Handle()) {
        TbsBitmapDC src(pic->Handle());
        BuildStretchedFrameImage(cell, src, d->SkinRect, true, d->ClientRect);
    }
    TCanvas* c = cell.GetCanvas();
    c->Font()->SetName(d->FontName);
    c->Font()->SetHeight(d->FontHeight);
    c->Font()->SetStyle(d->FontStyle);
    c->Font()->SetCharset(SkinCharset(data, *DefaultFont()));
    RealizeCanvasFont(c);
    RECT tr{1, 1, w - 1, h - 1};
    if (FHeaderLeftAlignment) tr.left = d->ClientRect.left;
    DrawTextIn(c->GetHandle(), item->Caption(), tr,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (FHeaderLeftAlignment ? DT_LEFT : DT_CENTER), d->FontColor);
    cell.DrawToDC(B.GetCanvas()->GetHandle(), ir.left, ir.top);
}

void TbsSkinOfficeListBox::DrawSkinItem(TbsBitmap& B, int I)
{
    const auto* item = FItems->GetItem(I);
    if (item->Header()) {
        DrawHeaderItem(B, I);
        return;
    }
    TbsSkinData* data = SkinData();
    const auto* d = FindSkinElement<TbsDataSkinListBox>(data, ItemSkinDataName);
    if (!d) return;
    const TbsDataSkinCheckListBox* check =
        FShowCheckBoxes ? FindSkinElement<TbsDataSkinCheckListBox>(data, "checklistbox") : nullptr;
    if (check) d = check;
    if (d->FontColor == 0 && FDisabledFontColor == 0) FDisabledFontColor = clGray;
    const TbsSkinPicture* pic = data->GetActivePicture(d->PictureIndex);
    const RECT ir = item->ItemRect;
    const int w = RectWidth(ir), h = RectHeight(ir);
    if (w <= 0 || h <= 0) return;
    const HDC dc = B.GetCanvas()->GetHandle();

    if (item->Active && item->Enabled()) {
        const bool focused = Focused();
        TbsBitmap cell;
        cell.SetSize(w, h);
        if (pic && pic->Handle()) {
            TbsBitmapDC src(pic->Handle());
            BuildStretchedFrameImage(cell, src, focused ? d->FocusItemRect : d->ActiveItemRect, true, d->ItemTextRect);
        }
        const RECT cr{0, 0, w, h};
        if (OnDrawItem) {
            SelectItemFont(cell.GetCanvas(), d);
            cell.GetCanvas()->Font()->SetColor(focused ? TColor(d->FocusFontColor) : TColor(d->ActiveFontColor));
            OnDrawItem(cell.GetCanvas(), I, cr);
        } else {
            DrawSkinContent(cell, I, cr, focused ? TColor(d->FocusFontColor) : TColor(d->ActiveFontColor), *d, check);
        }
        cell.DrawToDC(dc, ir.left, ir.top);
        return;
    }

    const int saved = SaveDC(dc);
    IntersectClipRect(dc, ir.left, ir.top, ir.right, ir.bottom);
    if (OnDrawItem) {
        SelectItemFont(B.GetCanvas(), d);
        B.GetCanvas()->Font()->SetColor(item->Enabled() ? TColor(d->FontColor) : FDisabledFontColor);
        OnDrawItem(B.GetCanvas(), I, RECT{ir.left + 2, ir.top + 2, ir.right - 2, ir.bottom - 2});
    } else {
        if (pic && pic->Handle()) {
            TbsBitmap cell;
            cell.SetSize(w, h);
            TbsBitmapDC src(pic->Handle());
            BuildStretchedFrameImage(cell, src, d->ItemRect, true, d->ItemTextRect);
            cell.DrawToDC(dc, ir.left, ir.top);
        }
        DrawSkinContent(B, I, ir, item->Enabled() ? TColor(d->FontColor) : FDisabledFontColor, *d, check);
    }
    if (FShowLines) DrawHLine(dc, ir.left, ir.right, ir.bottom - 1, data->SkinColors.CBtnShadow);
    RestoreDC(dc, saved);
}

void TbsSkinOfficeListBox::DrawSkinContent(TbsBitmap& Dest, int I, const RECT& R, TColor FontColor,
                                           const TbsDataSkinListBox& D, const TbsDataSkinCheckListBox* Check)
{
    const auto* item = FItems->GetItem(I);
    TCanvas* c = Dest.GetCanvas();
    const HDC dc = c->GetHandle();
    int left = R.left;
    if (FShowCheckBoxes) {
        const TbsSkinPicture* cp = Check ? SkinData()->GetActivePicture(Check->PictureIndex) : nullptr;
        if (Check && cp) {
            const RECT src = item->Checked() ? Check->CheckImageRect : Check->UncheckImageRect;
            DrawPictureAreaKeyed(Dest, R.left, (R.top + R.bottom - RectHeight(src)) / 2, *cp, src);
            left += RectWidth(Check->CheckImageRect) + 5;
        } else {
            if (item->Checked())
                DrawCheckMark(dc, R.left + 2, (R.top + R.bottom) / 2 - 5,
                              ColorToRGB(item->Active ? TColor(D.ActiveFontColor)
                                                      : TColor(SkinData()->SkinColors.CWindowText)));
            left += 14;
        }
    }
    SelectItemFont(c, &D);
    if (!item->Title().empty() && FShowItemTitles) {
        int x = left + 10;
        if (Images && item->ImageIndex() >= 0 && item->ImageIndex() < Images->Count()) {
            const ImageListRef images(Images);
            DrawImageAndTextLeft(dc, RECT{x, R.top, R.right, R.bottom}, 0, 0, false, item->Enabled(), false, &images,
                                 item->ImageIndex(), "", blGlyphLeft, 10);
            x += Images->GetWidth() + 5;
        }
        c->Font()->SetStyle(TFontStyles(c->Font()->GetStyle() | fsBold));
        RealizeCanvasFont(c);
        const int th = c->TextHeight("Wg");
        const int titleTop = R.top + 12;
        DrawTextIn(dc, item->Title(), RECT{x, titleTop, R.right, titleTop + th}, DT_SINGLELINE | DT_NOPREFIX, FontColor);
        c->Font()->SetStyle(TFontStyles(c->Font()->GetStyle() & ~fsBold));
        RealizeCanvasFont(c);
        const int captionTop = titleTop + th + 4;
        DrawTextIn(dc, item->Caption(), RECT{x, captionTop, R.right, R.bottom}, DT_SINGLELINE | DT_NOPREFIX,
               TColor(0x999999));
        return;
    }
    RealizeCanvasFont(c);
    RECT cr{left, R.top, R.right, R.bottom};
    if (FShowItemTitles) cr.left += 10;
    WrappedCaption(dc, item->Caption(), cr, FontColor);
}
