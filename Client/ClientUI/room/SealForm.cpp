#include "Client/ClientUI/room/SealForm.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"
#include "platform/components/Canvas.h"
#include "platform/components/HintWindow.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/win/Screen.h"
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

TfrmSeal::~TfrmSeal() = default;

void TfrmSeal::FormCreate()
{
    UserID = 0;
    NickName.clear();
    HintWindow = new THintWindow(this);
    HintWindow->Font()->SetName("宋体");
    HintWindow->Font()->SetSize(9);
    for (int i = 0; gSealList && i < gSealList->Count(); ++i) {
        auto* seal = static_cast<PSealRec>(gSealList->Objects(i));
        if (!seal || seal->SealType < 1 || seal->SealType > kSealTabs)
            continue;
        TListItem* item = ListViews[static_cast<size_t>(seal->SealType - 1)]->AddItem();
        item->SetCaption(seal->Name.Get());
        item->SetImageIndex(i);
        item->Data = seal;
    }
    if (gResModule)
        for (auto* lv : ListViews) lv->SetSmallImages(gResModule->imgSeal);
}

void TfrmSeal::StampItem(TListItem* AItem, TShiftState AShift)
{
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
    const std::string text = SealHintText(*static_cast<PSealRec>(item->Data));
    POINT p{};
    GetCursorPos(&p);
    RECT rc = HintWindow->CalcHintRect(GetSystemMetrics(SM_CXSCREEN), text);
    OffsetRect(&rc, p.x, p.y + GetCursorHeight());
    HintWindow->ActivateHint(rc, text);
}

void TfrmSeal::HideHint()
{
    if (HintWindow->HandleAllocated())
        HintWindow->ReleaseHandle();
}

TfrmClearSeal::TfrmClearSeal(TComponent* AOwner) : TForm(AOwner)
{
    TLayoutScope scope(this);
    BuildClearSealLayout(*this);
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TfrmClearSeal::FormShow(TObject*)
{
    Canvas()->Font()->Assign(*lbClear->Font());
    const int width = Canvas()->TextWidth(lbClear->GetCaption());
    lbClear->SetLeft((ClientWidth() - width) / 2);
}
