// The room window's gift side: the gift panel in its place, the visit's
// tally and the dialogs the panel opens (cheque, points exchange, tally).

#include "Client/ClientUI/room/frmRoom.h"

#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/ExchangeMoneyForm.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/SealForm.h"
#include "Client/ClientUI/room/GiftStatistic.h"
#include "Client/ClientUI/room/GiveChequeForm.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/MyGiftForm.h"
#include "skin/controls/bsSkinPanel.h"

namespace {

// The room owns the dialog's window: whatever lifts or activates the room
// (the press on the gift panel that opened it, its release) keeps the dialog
// above it.
void ShowOverRoom(TForm* ADialog, win::HWND ARoom)
{
    // GWLP_HWNDPARENT sets a top-level window's owner. It is compared first, so reopening over the
    // same room window writes nothing, while a room whose handle has changed since gets the dialog
    // attached to its new window.
    if (win::GetWindowLongPtr(ADialog->Handle(), win::GWLP_HWNDPARENT) != static_cast<win::LONG_PTR>(ARoom))
        win::SetWindowLongPtr(ADialog->Handle(), win::GWLP_HWNDPARENT, static_cast<win::LONG_PTR>(ARoom));
    ADialog->Show();
}

} // namespace

// Builds the panel inside pnlGift and wires its events to the session. pnlGift and session_ must
// exist before this runs, because the last step reads the gold and points from the session.
void TfrmRoom::SetupGifts()
{
    GiftPanel = new TGiftPanel(this);
    GiftPanel->SetName("GiftPanel");
    GiftPanel->SetParent(pnlGift);
    GiftPanel->SetAlign(TAlign::alClient);
    GiftPanel->SetSkinDataName("panel_gift");
    GiftPanel->SetDefaultCaptionHeight(21);
    GiftPanel->SetSkinData(ModuleSkin1());
    // Without the gift manager the panel stays unfilled but is still wired. With it, the panel is
    // given raw pointers to the manager's list and images, which remain the manager's.
    if (gGiftInfoManager)
        GiftPanel->LoadGifts(1, "", gAppPath + "GiftItem\\", &gGiftInfoManager->GiftList,
                             gGiftInfoManager->GiftImages.get());
    GiftPanel->OnGiveGift = [this](int32_t to, int32_t gift, int32_t count) { session_->SendGift(to, gift, count); };
    GiftPanel->OnGiveEventSpecial = [this](int32_t to, const std::string& nick, PGiftInfo gift) {
        if (gift)
            GiftPanelSpecial(to, nick, gift->GiftType, gift->GiftID);
    };
    GiftPanel->OnMyGift = [this] { GiftPanelMyGift(); };
    // Rolled up, the shelf keeps its caption strip only and gives the rest of
    // its place to the member list above it; rolled down, it takes it back.
    GiftPanel->OnChangeRollState = [this](TObject*) {
        if (GiftPanel->GetRollState()) {
            // The full height is saved before the shelf shrinks, or there would be nothing to
            // return to. Height less client height is the shelf's own border: 200 high with 196
            // inside and a 21 pixel caption rolls up to 25. Rolling down with no saved height
            // changes nothing.
            giftShelfHeight_ = pnlGift->GetHeight();
            pnlGift->SetHeight(pnlGift->GetHeight() - pnlGift->ClientHeight() + GiftPanel->GetRollHeight());
        } else if (giftShelfHeight_ > 0) {
            pnlGift->SetHeight(giftShelfHeight_);
        }
    };
    GiftPanel->OnExchange = [this] { GiftPanelExchange(); };
    GiftPanel->SetMoney(session_->Gold(), session_->Points());
}

// Only the cheque type opens a dialog here; other types are ignored. The dialog is made on first
// use, owned by the room and kept, so the target must be set again at each opening.
void TfrmRoom::GiftPanelSpecial(int32_t AUserIDTo, const std::string& ANickName, int16_t AGiftType, int16_t AGiftID)
{
    if (AGiftType != kChequeGiftType)
        return;
    if (!giveCheque_)
        giveCheque_ = new TfrmGiveCheque(this);
    giveCheque_->SetTarget(AUserIDTo, AGiftID, ANickName);
    // The session's result is returned to the dialog, unlike the plain gift callback in
    // SetupGifts, which returns nothing.
    giveCheque_->OnGiveCheque = [this](int32_t to, int32_t gift, int32_t amount, const std::string& nick) {
        return session_->GiveCheque(to, gift, amount, nick);
    };
    ShowOverRoom(giveCheque_, Handle());
}

void TfrmRoom::GiftPanelExchange()
{
    if (!session_->Rights().Vip) {
        VipNotice();
        return;
    }
    // A new form is made for each opening and no member keeps it, since it frees itself. Its
    // callback is therefore set before Execute, and f must not be touched afterwards.
    auto* f = new TfrmExchangeMoney(this);
    f->OnExchangeMoney = [this](int32_t amount) { return session_->ExchangePoints(amount); };
    f->Execute(session_->Points()); // frees itself on closing
}

void TfrmRoom::GiftPanelMyGift()
{
    // The dialog is handed a pointer to the session's own tally. When both directions count zero,
    // a chat line is written instead and no dialog is made.
    TGiftStatistic& tally = session_->GiftStatistic();
    if (tally.GetCount(true) == 0 && tally.GetCount(false) == 0) {
        chat_->AppendPrivate(FormatSystemMessage("您没有发送过礼物，也没有收到过礼物。") + "<BR>", TLineLinks::Program);
        return;
    }
    if (!myGift_)
        myGift_ = new TfrmMyGift(this);
    myGift_->ShowStatistic(&tally);
    ShowOverRoom(myGift_, Handle());
}

void TfrmRoom::ShowSealDialog(int32_t AUserID, const std::string& ANickName)
{
    if (!seal_)
        seal_ = new TfrmSeal(this);
    seal_->UserID = AUserID;
    // The nickname is limited to 31 bytes.
    seal_->NickName = ANickName.substr(0, sdk::AnsiCutLength(ANickName, 31)); // on a character boundary
    seal_->OnSeal = [this](int32_t to, int32_t key, const std::string& nick) { session_->PutSeal(to, key, nick); };
    ShowOverRoom(seal_, Handle());
}

void TfrmRoom::ShowGiftMessageDialog(int32_t AUserID, const std::string& ANickName)
{
    if (!giftMessage_)
        giftMessage_ = new TfrmGiftAttachMessage(this);
    giftMessage_->SetUser(AUserID, ANickName);
    // The session's answer goes back to the dialog, and the message travels as SendGift's fourth
    // argument, which the panel's plain gifts leave out.
    giftMessage_->OnSendGift = [this](int32_t to, int32_t gift, int32_t count, const std::string& message) {
        return session_->SendGift(to, gift, count, message);
    };
    ShowOverRoom(giftMessage_, Handle());
}

// Blocks until the dialog is answered. Any result other than mrOk, such as closing the window,
// counts as a refusal.
bool TfrmRoom::ConfirmClearSeal()
{
    TfrmClearSeal dlg(this);
    return dlg.ShowModal() == mrOk;
}

void TfrmRoom::ShowSimpleGift(int AScreenX, int AScreenY)
{
    // The new object is not stored here: the lines below rely on its constructor setting
    // frmSimpleGift. It has no owner, so the room does not free it.
    if (!frmSimpleGift)
        new TfrmSimpleGift(nullptr);
    frmSimpleGift->SetLeft(AScreenX);
    frmSimpleGift->SetTop(AScreenY);
    frmSimpleGift->Show();
}
