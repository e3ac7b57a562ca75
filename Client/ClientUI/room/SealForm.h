#pragma once
// "盖章": the seals of the seal list in five tabs by seal type; a left press
// on one stamps it on the chosen member. The picker stays open.

#include "platform/components/Form.h"
#include "platform/components/ListView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TbsSkinForm;
class TbsSkinListView;
class TbsSkinPageControl;
class TbsSkinTabSheet;
class TDravik_HintWindow;
class TImageList;
class TListItem;
struct TSealRec;

using TSealEvent = std::function<void(int32_t AUserID, int32_t ASealKey, const std::string& ANickName)>;

inline constexpr int kSealTabs = 5;

// "%s(全区),价格:%d金币,时效: %d分钟".
std::string SealHintText(const TSealRec& ASeal);

class TfrmSeal : public TForm {
public:
    explicit TfrmSeal(TComponent* AOwner);
    ~TfrmSeal() override;
    const char* ClassName() const override { return "TfrmSeal"; }

    // Lists every seal of gSealList under its type (image = list index).
    void FormCreate();
    // A press on a seal item (the list views' mouse down lands here).
    void StampItem(TListItem* AItem, TShiftState AShift);
    // Draws the seal's picture from gResModule->imgSeal at its cell's
    // top-left + (2, 3); the list view's own drawing (the name) follows.
    void bsSkinListViewCustomDrawItem(TListView* Sender, TListItem* Item, TCustomDrawState State,
                                      bool& DefaultDraw);

    int32_t UserID = 0;
    std::string NickName;
    TSealEvent OnSeal;

    TbsSkinPageControl* bsSkinPageControl1 = nullptr;
    std::array<TbsSkinTabSheet*, kSealTabs> Sheets{};
    std::array<TbsSkinListView*, kSealTabs> ListViews{};
    TDravik_HintWindow* HintWindow = nullptr;
    // Empty, 71 x 21: the list views' large images, fixing their icon cells.
    std::unique_ptr<TImageList> imgCells;
    TbsSkinForm* SKF = nullptr;

private:
    void SealMouseMove(TbsSkinListView* AView, int X, int Y);
    void HideHint();
};

// "清除印章": confirms, modally, that removing a seal costs 10000 gold.
class TfrmClearSeal : public TForm {
public:
    explicit TfrmClearSeal(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmClearSeal"; }
    // Centres the text across the window.
    void FormShow(TObject* Sender);

    class TLabel* lbClear = nullptr;
    class TbsSkinButton* btnOK = nullptr;
    class TbsSkinButton* btnCancel = nullptr;
    TbsSkinForm* SKF = nullptr;
};
