#pragma once
// The room's gift shelf: the catalogue's gifts in six category tabs, the
// recipient and count choices, the user's gold and points, and the links to
// the points exchange and the spending details. A left press on a gift gives
// it at once; the panel only raises events, the room sends.
//
// What the panel guards against:
// - A count of 0 or below (a pasted "-5") gives nothing and puts "1" back;
//   a count that is not a number counts as 1.
// - Captions are the first 6 bytes of the name, never splitting a character.
// - Picture index = catalogue index: the catalogue keeps a blank picture for
//   a gift whose file is missing, so later gifts keep their own pictures.

#include "Client/ClientUI/core/GiftInfoManager.h"
#include "skin/controls/bsSkinExPanel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TbsSkinComboBox;
class TbsSkinLinkLabel;
class TbsSkinListView;
class TbsSkinPageControl;
class TbsSkinPanel;
class TbsSkinScrollBar;
class TbsSkinTabSheet;
class TDravik_HintWindow;
class TImageList;
class TLabel;
class TListItem;
class TStringList;

using TGiveEvent = std::function<void(int32_t AUserIDTo, int32_t AGiftID, int32_t AGiftCount)>;
using TGiveEventSpecial = std::function<void(int32_t AUserIDTo, const std::string& ANickName, PGiftInfo AGiftInfo)>;
using TMyGiftEventPanel = std::function<void()>;
using TExchangeEvent = std::function<void()>;

inline constexpr int kGiftTabs = 6;

// "%s,价格:%d币" (the name alone when free; a cheque's price in 万), plus the
// lucky suffix for category 6.
std::string GiftHintText(const TGiftInfo& AGift);
// The first 6 bytes of the name, cut on a character boundary.
std::string GiftCaption(const TGiftInfo& AGift);
// The gift count typed in a count box by the shared count rule, or nothing
// after telling the user why it is refused (a message box): a count is given
// as typed or not at all.
std::optional<int32_t> GiftCountOf(const std::string& AText);
// The key filter of the count boxes: backspace, space and digits pass.
void GiftCountKeyPress(TObject* ASender, char& AKey);
// Makes ABox a count box: typed or picked, never completed (what it shows is
// what is given and paid), digits only.
void MakeGiftCountBox(TbsSkinComboBox* ABox);

class TGiftPanel : public TbsSkinExPanel {
public:
    explicit TGiftPanel(TComponent* AOwner);
    ~TGiftPanel() override;
    const char* ClassName() const override { return "TGiftPanel"; }
    void SetSkinData(TbsSkinData* AValue) override;

    void LoadGifts(int AKind, const std::string& AName, const std::string& AGiftDir, TStrings* AGifts,
                   TImageList* AImages);
    void SelectRecipient(int32_t AUserID, const std::string& ANickName);
    void RenameRecipient(int32_t AUserID, const std::string& ANickName);
    void RemoveRecipient(int32_t AUserID);
    void SetMoney(int32_t AGold, int32_t APoints);

    // A press on a gift item (the list views' mouse down lands here).
    void GiveItem(TListItem* AItem, TShiftState AShift);

    TGiveEvent OnGiveGift;
    TGiveEventSpecial OnGiveEventSpecial;
    TMyGiftEventPanel OnMyGift;
    TExchangeEvent OnExchange;

    TbsSkinPageControl* pcGift = nullptr;
    std::array<TbsSkinTabSheet*, kGiftTabs> tsGifts{};
    std::array<TbsSkinListView*, kGiftTabs> lvGifts{};
    std::array<TbsSkinScrollBar*, kGiftTabs> sbGifts{};
    TbsSkinPanel* pnlGiftValue = nullptr;
    TbsSkinComboBox* cbRecipient = nullptr;
    TbsSkinComboBox* cbCount = nullptr;
    TLabel* lbPoints = nullptr;
    TLabel* lbGold = nullptr;
    TbsSkinLinkLabel* lnkExchange = nullptr;
    TbsSkinLinkLabel* lnkMyGift = nullptr;
    TDravik_HintWindow* HintWindow = nullptr;
    std::unique_ptr<TStringList> RecipientIDs;

private:
    void GiftMouseDown(TbsSkinListView* AView, TShiftState AShift, int X, int Y);
    void GiftMouseMove(TbsSkinListView* AView, int X, int Y);
    void HideHint();

    TbsSkinData* skin_ = nullptr;
    TStrings* Gifts = nullptr;
    int kind_ = 0;
    std::string name_, giftDir_;
};
