/*
 * Fills the seal picker and the dialog for clearing a seal, and handles their events. The picker's
 * layout must be built first, because the event hooks and FormCreate both walk ListViews.
 * FormCreate gives each item its position in gSealList as image index and the record pointer as
 * Data. Drawing goes by the index, while the hint and the stamp go by the pointer. The items don't
 * own the records, so gSealList must outlive them.
 */
#include "Client/ClientUI/room/SealForm.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"
#include "platform/components/Canvas.h"
#include "Client/ClientUI/room/DravikHintWindow.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/win/Screen.h"
#include "platform/win/controls/Controls.h"
#include "skin/controls/bsSkinListView.h"

using namespace win;

void BuildSealLayout(TfrmSeal& F);
void BuildClearSealLayout(TfrmClearSeal& F);

std::string SealHintText(const TSealRec& ASeal)
{
    return ASeal.Name.Get() + "(全区),价格:" + std::to_string(ASeal.Price) + "金币,时效: " +
           std::to_string(ASeal.Minutes) + "分钟";
}

TfrmSeal::TfrmSeal(TComponent* AOwner) : TForm(AOwner)
{
    {
        TLayoutScope scope(this);
        BuildSealLayout(*this);
    }
    for (auto* lv : ListViews) {
        lv->OnMouseMove = [this, lv](TObject*, TShiftState, int x, int y) { SealMouseMove(lv, x, y); };
        lv->OnMouseLeave = [this](TObject*) { HideHint(); };
        lv->OnMouseDown = [this, lv](TObject*, TMouseButton, TShiftState s, int x, int y) {
            StampItem(lv->GetItemAt(x, y), s);
        };
    }
    FormCreate();
}

// Defined here because the header only forward-declares TImageList, and the unique_ptr needs the
// complete type to delete it.
TfrmSeal::~TfrmSeal() = default;

void TfrmSeal::FormCreate()
{
    UserID = 0;
    NickName.clear();
    HintWindow = new TDravik_HintWindow(this);
    imgCells = std::make_unique<TImageList>(nullptr);
    imgCells->SetWidth(71);
    imgCells->SetHeight(21);
    for (auto* lv : ListViews) {
        lv->SetLargeImages(imgCells.get());
        lv->SetIconSpacing(71, 42);
        lv->OnCustomDrawItem = [this](TListView* s, TListItem* it, TCustomDrawState st, bool& d) {
            bsSkinListViewCustomDrawItem(s, it, st, d);
        };
    }
    for (int i = 0; gSealList && i < gSealList->Count(); ++i) {
        auto* seal = static_cast<PSealRec>(gSealList->Objects(i));
        // Type 1 goes to ListViews[0] and type 5 to ListViews[4]. A skipped record still advances
        // i, so the image index stays the position in gSealList.
        if (!seal || seal->SealType < 1 || seal->SealType > kSealTabs)
            continue;
        TListItem* item = ListViews[static_cast<size_t>(seal->SealType - 1)]->AddItem();
        item->SetImageIndex(i);
        item->Data = seal;
    }
}

void TfrmSeal::bsSkinListViewCustomDrawItem(TListView* Sender, TListItem* Item, TCustomDrawState, bool&)
{
    if (!gResModule || !gResModule->imgSeal || !Item) return;
    const RECT r = Item->DisplayRect(win::LVIR_BOUNDS);
    const int image = Item->GetImageIndex();
    if (image >= 0 && image < gResModule->imgSeal->Count())
        gResModule->imgSeal->Draw(Sender->Canvas(), r.left + 2, r.top + 3, image, true);
}

void TfrmSeal::StampItem(TListItem* AItem, TShiftState AShift)
{
    // The state must equal ssLeft exactly: a left press with Shift or Ctrl held stamps nothing.
    if (AShift != ssLeft || !OnSeal || !AItem || !AItem->Data)
        return;
    OnSeal(UserID, static_cast<PSealRec>(AItem->Data)->Key, NickName);
}

void TfrmSeal::SealMouseMove(TbsSkinListView* AView, int X, int Y)
{
    TListItem* item = AView->GetItemAt(X, Y);
    if (!item || !item->Data) {
        HideHint();
        return;
    }
    POINT p{};
    // X and Y are relative to the list view, while the hint is placed in screen coordinates.
    GetCursorPos(&p);
    HintWindow->ShowAt(p.x, p.y, SealHintText(*static_cast<PSealRec>(item->Data)));
}

void TfrmSeal::HideHint() { HintWindow->HideHint(); }

TfrmClearSeal::TfrmClearSeal(TComponent* AOwner) : TForm(AOwner)
{
    TLayoutScope scope(this);
    BuildClearSealLayout(*this);
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TfrmClearSeal::FormShow(TObject*)
{
    // The form's canvas takes the label's font first, or the width would be measured in another
    // font. A 200 pixel text in a 300 pixel window starts at 50.
    Canvas()->Font()->Assign(*lbClear->Font());
    const int width = Canvas()->TextWidth(lbClear->GetCaption());
    lbClear->SetLeft((ClientWidth() - width) / 2);
}
