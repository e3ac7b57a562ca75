/*
 * Shows a gift tally as two tables, one for gifts received and one for gifts given. Both are
 * rebuilt from the same statistic, which is either borrowed from the caller or a private copy, and
 * each fill clears its table first, so it can be repeated. Showing the window only picks the tab;
 * the tables must have been filled before that.
 */
#include "Client/ClientUI/room/MyGiftForm.h"

#include "Client/ClientUI/room/GiftStatistic.h"
#include "platform/components/ListView.h"
#include "platform/components/Strings.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinListView.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

void BuildMyGiftLayout(TfrmMyGift& F);

namespace {

std::string Party(const TGiftStatRec& r) { return r.NickName + "(" + std::to_string(r.UserID) + ")"; }

void AddRow(TListView* AView, const std::string& ACaption, std::initializer_list<std::string> ACells)
{
    TListItem* item = AView->AddItem();
    item->SetCaption(ACaption);
    for (const auto& c : ACells) item->SubItems()->Add(c);
}

} // namespace

TfrmMyGift::TfrmMyGift(TComponent* AOwner) : TForm(AOwner)
{
    {
        TLayoutScope scope(this);
        BuildMyGiftLayout(*this);
    }
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    pcMyGift->SetActivePageIndex(0);
}

TfrmMyGift::~TfrmMyGift() = default;

void TfrmMyGift::ShowStatisticCopy(const TGiftStatistic& AStatistic)
{
    // The new copy is complete before the previous one is freed, and Statistic is moved to it at
    // once by the call below.
    owned_ = std::make_unique<TGiftStatistic>(AStatistic);
    ShowStatistic(owned_.get());
}

void TfrmMyGift::ShowStatistic(TGiftStatistic* AStatistic)
{
    // A borrowed statistic must outlive its use here, since later fills and FormShow read it
    // again.
    Statistic = AStatistic;
    FillReceived();
    FillGiven();
}

void TfrmMyGift::FillReceived()
{
    lvReceiveGift->ClearItems();
    if (!Statistic) return;
    // Sums are 64-bit so that many large 32-bit gains cannot overflow the total.
    int64_t gold = 0, points = 0;
    for (int i = 0; i < Statistic->GetCount(true); ++i) {
        const TGiftStatRec& r = *Statistic->GetItem(i, true);
        const std::string gain = std::to_string(r.Gain);
        const bool isGold = GiftPaysGold(r.GiftType);
        (isGold ? gold : points) += r.Gain;
        // A gain fills one of two columns: 30 in gold gives "30", "0", and 30 in points gives "0",
        // "30".
        AddRow(lvReceiveGift, r.GiftName,
               {Party(r), std::to_string(r.Count), isGold ? gain : "0", isGold ? "0" : gain});
    }
    if (gold > 0 || points > 0)
        AddRow(lvReceiveGift, "总计", {"", "", std::to_string(gold), std::to_string(points)});
}

void TfrmMyGift::FillGiven()
{
    lvGiveGift->ClearItems();
    if (!Statistic) return;
    int64_t total = 0;
    for (int i = 0; i < Statistic->GetCount(false); ++i) {
        TGiftStatRec& r = *Statistic->GetItem(i, false);
        // The absolute value is written back into the shared record, so -30 becomes 30 there too
        // and a refill changes nothing. INT32_MIN has no positive 32-bit counterpart and is capped
        // at INT32_MAX.
        r.Cost = r.Cost == INT32_MIN ? INT32_MAX : std::abs(r.Cost);
        total += r.Cost;
        AddRow(lvGiveGift, r.GiftName, {Party(r), std::to_string(r.Count), std::to_string(r.Cost)});
    }
    if (total > 0)
        AddRow(lvGiveGift, "总计", {"", "", std::to_string(total)});
}

void TfrmMyGift::FormShow(TObject*)
{
    // Opens on the given table only when the received one would be empty; otherwise the current
    // tab stays.
    if (Statistic && Statistic->GetCount(false) > 0 && Statistic->GetCount(true) == 0)
        pcMyGift->SetActivePageIndex(1);
}

void TfrmMyGift::FormClose(TObject*, TCloseAction& Action)
{
    const TComponent* owner = Owner();
    if (!owner || std::string(owner->ClassName()) != "TfrmRoom")
        Action = TCloseAction::caFree;
    else
        Action = TCloseAction::caHide;
}
