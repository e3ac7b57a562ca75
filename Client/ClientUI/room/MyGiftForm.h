#pragma once
// "我的礼物": a visit's gift tally in two tables (received, given), each
// with a "总计" row when its totals are above 0. A room's window is only
// hidden on closing and refilled next time; any other owner's frees itself.

#include "platform/components/Form.h"

#include <memory>

class TbsSkinForm;
class TbsSkinListView;
class TbsSkinPageControl;
class TbsSkinPanel;
class TbsSkinScrollBar;
class TbsSkinTabSheet;
class TGiftStatistic;

class TfrmMyGift : public TForm {
public:
    explicit TfrmMyGift(TComponent* AOwner);
    ~TfrmMyGift() override;
    const char* ClassName() const override { return "TfrmMyGift"; }

    // Keeps the statistic (not owned) and fills both tables.
    void ShowStatistic(TGiftStatistic* AStatistic);
    // The same with a copy the window keeps (for a room that is closing).
    void ShowStatisticCopy(const TGiftStatistic& AStatistic);
    void FillReceived();
    void FillGiven();
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TGiftStatistic* Statistic = nullptr;

    TbsSkinPanel* bsSkinPanel1 = nullptr;
    TbsSkinPageControl* pcMyGift = nullptr;
    TbsSkinTabSheet* tsReceiveGift = nullptr;
    TbsSkinListView* lvReceiveGift = nullptr;
    TbsSkinTabSheet* tsGiveGift = nullptr;
    TbsSkinListView* lvGiveGift = nullptr;
    TbsSkinScrollBar* sbVertical = nullptr;
    TbsSkinScrollBar* bsSkinScrollBar1 = nullptr;
    TbsSkinForm* SKF = nullptr;

private:
    std::unique_ptr<TGiftStatistic> owned_;
};
