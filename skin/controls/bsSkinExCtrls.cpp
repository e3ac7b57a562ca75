/*
 * Opens a link label's URL on a click, and holds the items of a skinned list box with their layout
 * and hit test. The list box owns its item collection, and the collection keeps a pointer back to
 * the box so that an update can repaint it. ItemAtPos lays the rows out anew before testing, so
 * its answer fits the items and the width of that moment.
 */
#include "skin/controls/bsSkinExCtrls.h"

#include "platform/win/Shell.h"

TbsSkinLinkLabel::TbsSkinLinkLabel(TComponent* AOwner) : TLabel(AOwner) {}

void TbsSkinLinkLabel::Click()
{
    TLabel::Click();
    // The inherited click has run by now, so a URL changed during it is the one opened.
    if (!URL.empty()) win::ShellOpen(URL);
}

TbsSkinOfficeItem::TbsSkinOfficeItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
void TbsSkinOfficeItem::Changed()
{
    if (auto* items = dynamic_cast<TbsSkinOfficeItems*>(GetCollection())) (void)items;
}
void TbsSkinOfficeItem::SetImageIndex(int AValue) { FImageIndex = AValue; Changed(); }
void TbsSkinOfficeItem::SetTitle(const std::string& AValue) { FTitle = AValue; Changed(); }
void TbsSkinOfficeItem::SetCaption(const std::string& AValue) { FCaption = AValue; Changed(); }
void TbsSkinOfficeItem::SetEnabled(bool AValue) { FEnabled = AValue; Changed(); }
void TbsSkinOfficeItem::SetHeader(bool AValue) { FHeader = AValue; Changed(); }

TbsSkinOfficeItems::TbsSkinOfficeItems(TbsSkinOfficeListBox* AListBox)
    : TCollection(ItemClassOf<TbsSkinOfficeItem>()), FListBox(AListBox)
{
}
TbsSkinOfficeItem* TbsSkinOfficeItems::GetItem(int AIndex) const { return static_cast<TbsSkinOfficeItem*>(Items(AIndex)); }
TbsSkinOfficeItem* TbsSkinOfficeItems::Add() { return static_cast<TbsSkinOfficeItem*>(TCollection::Add()); }
void TbsSkinOfficeItems::Delete(int AIndex) { TCollection::Delete(AIndex); }
void TbsSkinOfficeItems::Update(TCollectionItem*) { FListBox->Invalidate(); }

TbsSkinOfficeListBox::TbsSkinOfficeListBox(TComponent* AOwner)
    : TbsSkinCustomControl(AOwner), FItems(std::make_unique<TbsSkinOfficeItems>(this))
{
    SetSkinDataName("listbox");
}
TbsSkinOfficeListBox::~TbsSkinOfficeListBox() = default;

void TbsSkinOfficeListBox::CalcItemRects()
{
    // Rows are stacked without gaps from 2 down. With a HeaderHeight of 24 and an ItemHeight of
    // 20, a header and an item get the tops 2 and 26.
    int y = 2;
    for (int i = 0; i < FItems->Count(); ++i) {
        auto* item = FItems->GetItem(i);
        int h = item->Header() ? HeaderHeight : ItemHeight;
        item->ItemRect = win::RECT{2, y, GetWidth() - 2, y + h};
        y += h;
    }
}

int TbsSkinOfficeListBox::ItemAtPos(int AX, int AY)
{
    CalcItemRects();
    for (int i = 0; i < FItems->Count(); ++i) {
        auto* item = FItems->GetItem(i);
        const auto& r = item->ItemRect;
        // Right and bottom edges are outside, so a point where two rows meet belongs to the lower
        // one.
        if (item->Enabled() && AX >= r.left && AX < r.right && AY >= r.top && AY < r.bottom) return i;
    }
    return -1;
}
