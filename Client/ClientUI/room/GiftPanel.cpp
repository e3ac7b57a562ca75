/*
 * Lets the user give gifts from tabbed shelves, and supplies the count, caption and hint helpers
 * that the gift dialogs share. LoadGifts spreads the catalogue over one list per category; a mouse
 * press on an item runs through GiftMouseDown to GiveItem, which joins gift, recipient and count
 * and hands them to the owner's callbacks. The panel itself sends nothing. RecipientIDs and the
 * items of cbRecipient run in parallel, entry i of both being the same person, so they have to be
 * added to and deleted from together.
 */
#include "Client/ClientUI/room/GiftPanel.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "libs/sdk/CountRules.h"
#include "libs/sdk/ShortString.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Canvas.h"
#include "Client/ClientUI/room/DravikHintWindow.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Screen.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinLinkLabel.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinScrollBar.h"

#include <algorithm>

using namespace win;

namespace {

constexpr TColor kRed = 0x0000FF;
// The order is fixed by the catalogue: the tab at index i shows the gifts of category i + 1.
const char* const kTabCaptions[kGiftTabs] = {"浪漫", "祝福", "趣味", "货币", "豪华", "幸运"};
// Suggestions only; a typed count is accepted as well if GiftCountOf lets it through.
const char* const kCounts[] = {"1",    "11",   "38",   "99",   "438",   "520",    "999",   "1314",
                               "3344", "5151", "6666", "8888", "9999", "99999", "999999"};

// Takes owner and parent apart: the panel owns the label, while the strip it is placed on shows
// it.
TLabel* AddLabel(TComponent* AOwner, TWinControl* AParent, int ALeft, int ATop, const std::string& AText,
                 bool ARed)
{
    auto* l = new TLabel(AOwner);
    l->SetParent(AParent);
    l->SetLeft(ALeft);
    l->SetTop(ATop);
    l->SetTransparent(true);
    if (ARed) l->Font()->SetColor(kRed);
    l->SetCaption(AText);
    return l;
}

} // namespace

// Reads a count under the shared gift rules. A refusal is shown to the user here with its reason,
// so a caller given nullopt should just stop and not report it again.
std::optional<int32_t> GiftCountOf(const std::string& AText)
{
    const sdk::TCount count = sdk::ParseCount(AText, sdk::kGiftCounts);
    if (!count.Ok()) {
        MessageBox(sdk::CountRefusal(count, "礼物数量", sdk::kGiftCounts), "提示", MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    // The cast keeps the value only as long as the upper bound of kGiftCounts fits an int32_t.
    return static_cast<int32_t>(count.Value);
}

// Setting the key to 0 swallows it. Backspace is let through so that typing can be corrected;
// other control characters are dropped with the letters.
void GiftCountKeyPress(TObject*, char& AKey)
{
    if (AKey != '\b' && AKey != ' ' && (AKey < '0' || AKey > '9'))
        AKey = 0;
}

void MakeGiftCountBox(TbsSkinComboBox* ABox)
{
    // The edit style allows counts that are not in the drop-down.
    ABox->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    // A count the box completed ("5" to "5151") would be given and paid
    // without the user having typed it.
    ABox->AutoComplete = false;
    ABox->OnKeyPress = GiftCountKeyPress;
}

// Gives the text shown over a gift: its name, the price unless that is 0, and a note for category
// 6. It is empty only when the gift has neither name nor price, and an empty text hides the hint.
std::string GiftHintText(const TGiftInfo& AGift)
{
    const std::string name = AGift.GiftName.Get();
    // A cheque is given in ten thousands, as its dialog and the service count it.
    const bool inWan = AGift.GiftType == kChequeGiftType && AGift.Value % 10000 == 0;
    // A cheque worth 500000 reads "50万"; one worth 505000 leaves a remainder of 5000 and is
    // written out in full, so no part of the price is lost.
    const std::string price = inWan ? std::to_string(AGift.Value / 10000) + "万" : std::to_string(AGift.Value);
    std::string text = AGift.Value != 0 ? name + ",价格:" + price + "币" : name;
    // The test for empty text keeps a nameless, priceless gift from showing a hint made of the
    // note alone.
    if (!text.empty() && AGift.Category == 6)
        text += ",送出有机会获赠最高500倍金币";
    return text;
}

// Shortens the name to fit under an icon; the hint still shows it whole.
std::string GiftCaption(const TGiftInfo& AGift)
{
    const std::string name = AGift.GiftName.Get();
    return name.substr(0, sdk::AnsiCutLength(name, 6));
}

TGiftPanel::TGiftPanel(TComponent* AOwner) : TbsSkinExPanel(AOwner), RecipientIDs(std::make_unique<TStringList>())
{
    // The panel places itself only in an owner that can hold controls. With another owner, the
    // caller has to set the parent.
    if (auto* owner = dynamic_cast<TWinControl*>(AOwner))
        SetParent(owner);
    SetShowRollButton(true);
    SetShowCloseButton(false);

    pnlGiftValue = new TbsSkinPanel(this);
    pnlGiftValue->SetParent(this);
    // The strip keeps its 60 pixels at the bottom and the page control, aligned to the client
    // area, takes the rest.
    pnlGiftValue->SetAlign(TAlign::alBottom);
    pnlGiftValue->SetHeight(60);
    pnlGiftValue->SetSkinDataName("panel_giftvalue");
    AddLabel(this, pnlGiftValue, 6, 5, "赠与", true);
    cbRecipient = new TbsSkinComboBox(this);
    cbRecipient->SetParent(pnlGiftValue);
    cbRecipient->SetBounds(31, 3, 110, 20);
    AddLabel(this, pnlGiftValue, 143, 5, "数量", true);
    cbCount = new TbsSkinComboBox(this);
    cbCount->SetParent(pnlGiftValue);
    MakeGiftCountBox(cbCount);
    cbCount->SetBounds(170, 3, 65, 20);
    cbCount->SetDropDownCount(12);
    for (const char* c : kCounts) cbCount->Items()->Add(c);
    cbCount->SetText("1");
    AddLabel(this, pnlGiftValue, 6, 28, "积分：", false);
    lbPoints = AddLabel(this, pnlGiftValue, 39, 28, "0", false);
    AddLabel(this, pnlGiftValue, 6, 44, "金币：", true);
    lbGold = AddLabel(this, pnlGiftValue, 39, 44, "0", false);
    lnkExchange = new TbsSkinLinkLabel(this);
    lnkExchange->SetParent(pnlGiftValue);
    lnkExchange->SetBounds(170, 28, 60, 14);
    lnkExchange->SetCaption("积分兑换");
    // The callback is looked up at the click, so the owner may set it after construction; until
    // then the link does nothing.
    lnkExchange->OnClick = [this](TObject*) { if (OnExchange) OnExchange(); };
    lnkMyGift = new TbsSkinLinkLabel(this);
    lnkMyGift->SetParent(pnlGiftValue);
    lnkMyGift->SetBounds(170, 44, 60, 14);
    lnkMyGift->SetCaption("消费明细");
    lnkMyGift->OnClick = [this](TObject*) { if (OnMyGift) OnMyGift(); };

    pcGift = new TbsSkinPageControl(this);
    pcGift->SetParent(this);
    pcGift->SetAlign(TAlign::alClient);
    pcGift->SetTabWidth(38);
    for (int i = 0; i < kGiftTabs; ++i) {
        auto* sheet = new TbsSkinTabSheet(this);
        sheet->SetPageControl(pcGift);
        sheet->SetCaption(kTabCaptions[i]);
        tsGifts[static_cast<size_t>(i)] = sheet;
        auto* bar = new TbsSkinScrollBar(this);
        bar->SetParent(sheet);
        bar->SetKind(TScrollBarKind::sbVertical);
        bar->SetWidth(20);
        bar->SetAlign(TAlign::alRight);
        bar->SetSmallChange(10);
        bar->SetLargeChange(50);
        bar->SetSkinDataName("vscrollbar");
        sbGifts[static_cast<size_t>(i)] = bar;
        auto* lv = new TbsSkinListView(this);
        lv->SetParent(sheet);
        lv->SetAlign(TAlign::alClient);
        lv->SetViewStyle(TViewStyle::vsIcon);
        lv->SetShowColumnHeaders(false);
        lv->SetVScrollBar(bar);
        // Each handler keeps the pointer to its own list, so one method can serve all shelves. The
        // button argument is ignored, since GiveItem reads the button from the shift state.
        lv->OnMouseDown = [this, lv](TObject*, TMouseButton, TShiftState s, int x, int y) {
            GiftMouseDown(lv, s, x, y);
        };
        lv->OnMouseMove = [this, lv](TObject*, TShiftState, int x, int y) { GiftMouseMove(lv, x, y); };
        lv->OnMouseLeave = [this](TObject*) { HideHint(); };
        lvGifts[static_cast<size_t>(i)] = lv;
    }
    HintWindow = new TDravik_HintWindow(this);
}

TGiftPanel::~TGiftPanel()
{
    // The shelves outlive this part of the panel: a pointer leaving one while
    // the window goes finds no panel to call.
    for (auto* lv : lvGifts) {
        lv->OnMouseDown = nullptr;
        lv->OnMouseMove = nullptr;
        lv->OnMouseLeave = nullptr;
    }
    RecipientIDs->Clear();
}

// Passes the skin on to the strip, the boxes, the pages and the scroll bars, after the base class
// has taken it.
void TGiftPanel::SetSkinData(TbsSkinData* AValue)
{
    TbsSkinExPanel::SetSkinData(AValue);
    skin_ = AValue;
    if (!cbRecipient) return; // during construction
    cbRecipient->SetSkinData(AValue);
    pcGift->SkinDataName = "tab";
    pcGift->SetSkinData(AValue);
    pnlGiftValue->SetSkinDataName("panel_giftvalue");
    pnlGiftValue->SetSkinData(AValue);
    cbCount->SetSkinData(AValue);
    for (auto* bar : sbGifts) bar->SetSkinData(AValue);
}

// Replaces the contents of all shelves. AGifts may be null, which leaves them empty. The items
// point into its records, so the list must stay alive until the next load.
void TGiftPanel::LoadGifts(int AKind, const std::string& AName, const std::string& AGiftDir, TStrings* AGifts,
                           TImageList* AImages)
{
    kind_ = AKind;
    name_ = AName;
    giftDir_ = AGiftDir;
    pcGift->SetActivePageIndex(0);
    Gifts = AGifts;
    // Old items go first, since their Data points into the former catalogue.
    for (auto* lv : lvGifts) lv->ClearItems();
    for (int i = 0; AGifts && i < AGifts->Count(); ++i) {
        auto* gift = static_cast<PGiftInfo>(AGifts->Objects(i));
        // Categories start at 1 and list indexes at 0. A gift outside 1 to kGiftTabs has no shelf
        // and is passed over, which also keeps the index below within the array.
        if (!gift || gift->Category < 1 || gift->Category > kGiftTabs)
            continue;
        TListItem* item = lvGifts[static_cast<size_t>(gift->Category - 1)]->AddItem();
        item->SetCaption(GiftCaption(*gift));
        // The index is the place in the whole catalogue, not on the shelf, so AImages must hold
        // one picture per catalogue entry in the same order, skipped gifts included.
        item->SetImageIndex(i);
        item->Data = gift;
    }
    for (auto* lv : lvGifts) {
        lv->SetIconSpacing(43, 54);
        lv->SetLargeImages(AImages);
    }
}

// Chooses a person, adding them on first use. Someone already listed keeps the name shown so far;
// RenameRecipient is what changes it.
void TGiftPanel::SelectRecipient(int32_t AUserID, const std::string& ANickName)
{
    const std::string id = std::to_string(AUserID);
    int index = RecipientIDs->IndexOf(id);
    if (index < 0) {
        // Both lists grow at the end, which gives id and name the same index. Sorting the box
        // would break that pairing.
        RecipientIDs->Add(id);
        index = cbRecipient->Items()->Add(ANickName);
    }
    cbRecipient->SetItemIndex(index);
}

// Someone who is not in the list is ignored, so it can be called for any member.
void TGiftPanel::RenameRecipient(int32_t AUserID, const std::string& ANickName)
{
    const int index = RecipientIDs->IndexOf(std::to_string(AUserID));
    if (index < 0) return;
    cbRecipient->Items()->SetStrings(index, ANickName);
    if (cbRecipient->GetItemIndex() == index)
        cbRecipient->SetItemIndex(index); // the shown text follows
    cbRecipient->Invalidate();
}

void TGiftPanel::RemoveRecipient(int32_t AUserID)
{
    const int index = RecipientIDs->IndexOf(std::to_string(AUserID));
    if (index < 0) return;
    // The choice is cleared while the index still names this person; after the deletions it would
    // mean the next one.
    if (cbRecipient->GetItemIndex() == index) {
        cbRecipient->SetItemIndex(-1);
        cbRecipient->SetText(""); // the box keeps its text without a choice: no departed name stays shown
    }
    // Deleting the same index from both keeps them paired: with ids 7, 9 and 12, removing 9 moves
    // 12 to index 1 in both.
    RecipientIDs->Delete(index);
    cbRecipient->Items()->Delete(index);
}

// Updates the two captions only; the amounts are not used when giving.
void TGiftPanel::SetMoney(int32_t AGold, int32_t APoints)
{
    lbGold->SetCaption(std::to_string(AGold));
    lbPoints->SetCaption(std::to_string(APoints));
}

void TGiftPanel::GiveItem(TListItem* AItem, TShiftState AShift)
{
    // An exact comparison: the left button alone counts, and a press with Ctrl or Shift held gives
    // nothing. OnGiveGift has to be set even for cheques, as this check comes first.
    if (AShift != ssLeft || !OnGiveGift || !AItem || !AItem->Data)
        return;
    const int r = cbRecipient->GetItemIndex();
    // No chosen recipient means no gift; an index past the ids is turned away as well.
    if (r < 0 || r >= RecipientIDs->Count())
        return;
    const int32_t to = StrToIntDef(RecipientIDs->Strings(r), 0);
    auto* gift = static_cast<PGiftInfo>(AItem->Data);
    // A cheque takes its own path: the owner gets recipient, name and gift, and the count box is
    // neither read nor reset.
    if (gift->GiftType == kChequeGiftType) {
        if (OnGiveEventSpecial)
            OnGiveEventSpecial(to, cbRecipient->Items()->Strings(r), gift);
        return;
    }
    // A refused count stays in the box as typed, to be put right.
    if (const std::optional<int32_t> count = GiftCountOf(cbCount->GetText())) {
        OnGiveGift(to, gift->GiftID, *count);
        // Goes back to 1 so that a large count is not repeated by the next press.
        cbCount->SetText("1");
    }
}

void TGiftPanel::GiftMouseDown(TbsSkinListView* AView, TShiftState AShift, int X, int Y)
{
    GiveItem(AView->GetItemAt(X, Y), AShift);
}

void TGiftPanel::GiftMouseMove(TbsSkinListView* AView, int X, int Y)
{
    TListItem* item = AView->GetItemAt(X, Y);
    // Empty space and items without a gift yield an empty text, so moving off a gift inside the
    // list hides the hint; leaving the list is handled by HideHint.
    const std::string text = item && item->Data ? GiftHintText(*static_cast<PGiftInfo>(item->Data)) : std::string();
    POINT p{};
    GetCursorPos(&p);
    HintWindow->ShowAt(p.x, p.y, text); // an empty text hides it
}

void TGiftPanel::HideHint() { HintWindow->HideHint(); }
