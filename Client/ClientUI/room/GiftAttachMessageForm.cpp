/*
 * Runs two gift dialogs over the shared catalogue in gGiftInfoManager: one sends a gift with a
 * message to a member, the other picks the default quick gift. The first fills its list once, at
 * construction; SetUser then points it at a member, and OK passes the choice to OnSendGift. The
 * second gathers its gifts when shown and writes the chosen gift and count back into the manager.
 * Both read the count through GiftCountOf, which reports a refusal itself, so their OK handlers
 * just stop when it returns nothing.
 */
#include "Client/ClientUI/room/GiftAttachMessageForm.h"

#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/DravikHintWindow.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Canvas.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "platform/components/Image.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Files.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/data/bsUtils.h"
#include "libs/sdk/ShortString.h"

#include <algorithm>

void BuildGiftAttachMessageLayout(TfrmGiftAttachMessage& F);
void BuildSimpleGiftLayout(TfrmSimpleGift& F);

TfrmSimpleGift* frmSimpleGift = nullptr;

namespace {

// FormCreate lists a gift when both numbers match, not either one.
constexpr int16_t kMessageGiftCategory = 5, kMessageGiftType = 4;
// TColor holds blue in the high byte and red in the low one, so this is a light blue.
constexpr TColor kSelectedGiftFill = 0xF8E1B1;

// Strips blanks, tabs and line ends from both ends and leaves inner ones. For " hi " b is 1 and
// the last kept index 2, so 2 - 1 + 1 = 2 characters are copied.
std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone stops here; substr would throw with npos as its start.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

TfrmGiftAttachMessage::TfrmGiftAttachMessage(TComponent* AOwner)
    : TForm(AOwner), imgLst(std::make_unique<TImageList>(nullptr))
{
    imgLst->SetWidth(30);
    imgLst->SetHeight(30);
    {
        TLayoutScope scope(this);
        // Creates lvGift and the other controls, so it has to run before FormCreate, which uses
        // them at once.
        BuildGiftAttachMessageLayout(*this);
    }
    FormCreate();
}

TfrmGiftAttachMessage::~TfrmGiftAttachMessage() = default;

void TfrmGiftAttachMessage::FormCreate()
{
    HintWindow = new TDravik_HintWindow(this);
    lvGift->OnAdvancedCustomDrawItem = [this](TListView* s, TListItem* it, TCustomDrawState st, TCustomDrawStage sg,
                                              bool& d) { lvGiftAdvancedCustomDrawItem(s, it, st, sg, d); };
    lvGift->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { lvGiftMouseMove(s, sh, x, y); };
    lvGift->OnMouseLeave = [this](TObject* s) { ListViewMouseLeave(s); };
    lvGift->SetLargeImages(imgLst.get());
    // Without a catalogue the list stays empty, but its handlers are already connected.
    if (!gGiftInfoManager)
        return;
    TStringList& gifts = gGiftInfoManager->GiftList;
    for (int i = 0; i < gifts.Count(); ++i) {
        auto* g = static_cast<PGiftInfo>(gifts.Objects(i));
        if (!g || g->Category != kMessageGiftCategory || g->GiftType != kMessageGiftType)
            continue;
        // -1 stands for no picture; the custom drawing checks for it before it draws from imgLst.
        int image = -1;
        const std::string file = gAppPath + "GiftItem\\" + GiftPictureName(g->GiftID);
        if (win::FileExists(file)) {
            TBitmap bmp;
            bmp.LoadFromFile(file);
            image = imgLst->Add(&bmp, nullptr);
        }
        TListItem* item = lvGift->AddItem();
        const std::string name = g->GiftName.Get();
        item->SetCaption(name.substr(0, sdk::AnsiCutLength(name, 6)));
        item->SetImageIndex(image);
        // The item borrows the catalogue's record. The hint and btnOKClick read through this
        // pointer, so the record must outlive the item.
        item->Data = g;
    }
}

void TfrmGiftAttachMessage::lvGiftAdvancedCustomDrawItem(TListView* Sender, TListItem* Item, TCustomDrawState State,
                                                         TCustomDrawStage, bool& DefaultDraw)
{
    // Items that are not selected keep the list view's own drawing, as DefaultDraw is left
    // untouched.
    if (!Item || !(State & cdsSelected))
        return;
    TCanvas* c = Sender->Canvas();
    c->Brush()->SetColor(kSelectedGiftFill);
    c->FillRect(Item->DisplayRect(win::LVIR_BOUNDS));
    const win::RECT icon = Item->DisplayRect(win::LVIR_ICON);
    if (Item->GetImageIndex() >= 0 && Item->GetImageIndex() < imgLst->Count())
        imgLst->Draw(c, icon.left + 8, icon.top + 2, Item->GetImageIndex(), true);
    win::RECT label = Item->DisplayRect(win::LVIR_LABEL);
    win::OffsetRect(&label, 2, 0);
    const win::HDC dc = c->GetHandle();
    // The device context gets its former font back after the text is drawn, so the canvas font is
    // not left selected in it.
    const win::HGDIOBJ oldFont = win::SelectObject(dc, c->Font()->Handle());
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, ColorToRGB(c->Font()->GetColor()));
    // DT_NOPREFIX shows an ampersand in a gift name as it is instead of underlining the next
    // letter.
    win::DrawText(dc, Item->GetCaption(), -1, &label, win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
    win::SelectObject(dc, oldFont);
    c->Refresh();
    DefaultDraw = false; // the list view's own highlight would cover it
}

void TfrmGiftAttachMessage::lvGiftMouseMove(TObject*, TShiftState, int X, int Y)
{
    TListItem* item = lvGift->GetItemAt(X, Y);
    if (!item || !item->Data) {
        HintWindow->HideHint();
        return;
    }
    const auto* g = static_cast<PGiftInfo>(item->Data);
    win::POINT p{};
    // X and Y are relative to the list, while the hint is placed in screen coordinates, hence the
    // cursor position.
    win::GetCursorPos(&p);
    HintWindow->ShowAt(p.x, p.y, GiftHintText(*g));
}

void TfrmGiftAttachMessage::ListViewMouseLeave(TObject*) { HintWindow->HideHint(); }

// Prepares the dialog for one member: the old message is cleared and the first gift selected, or
// none (-1) when the list is empty. UserID set here is what btnOKClick passes on.
void TfrmGiftAttachMessage::SetUser(int32_t AUserID, const std::string& ANickName)
{
    UserID = AUserID;
    lbUserTo->SetCaption(ANickName);
    edtMessage->SetText("");
    lvGift->SetIconSpacing(43, 54);
    lvGift->SetItemIndex(lvGift->ItemCount() > 0 ? 0 : -1);
}

void TfrmGiftAttachMessage::btnOKClick(TObject*)
{
    TListItem* item = lvGift->Selected();
    // Without a handler or a selected gift nothing happens and the dialog stays open.
    if (!OnSendGift || !item || !item->Data)
        return;
    const std::optional<int32_t> count = GiftCountOf(cmbNum->GetText());
    if (!count)
        return;
    if (OnSendGift(UserID, static_cast<PGiftInfo>(item->Data)->GiftID, *count, Trim(edtMessage->GetText())))
        Close();
}

// ---- quick gift ----

TfrmSimpleGift::TfrmSimpleGift(TComponent* AOwner) : TForm(AOwner), GiftIDs(std::make_unique<TStringList>())
{
    {
        TLayoutScope scope(this);
        BuildSimpleGiftLayout(*this);
    }
    OnShow = [this](TObject* s) { FormShow(s); };
    OnDeactivate = [this](TObject*) { Close(); };
    // One box starts checked, so OK has a choice even if the user touches none.
    Radios[0]->SetChecked(true);
    // The first window made takes the global pointer; the destructor clears it only if it still
    // names that same window.
    if (!frmSimpleGift)
        frmSimpleGift = this;
}

TfrmSimpleGift::~TfrmSimpleGift()
{
    if (frmSimpleGift == this)
        frmSimpleGift = nullptr;
}

void TfrmSimpleGift::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // A tool window gets no taskbar button and is left out of Alt+Tab. The flag is added after the
    // base class has filled in the parameters.
    params.ExStyle |= win::WS_EX_TOOLWINDOW;
}

void TfrmSimpleGift::Dispatch(TMessage& m)
{
    // Esc, from the window or its count box, closes it like its close button.
    if (m.Msg == CM_DIALOGKEY && m.WParam == win::VK_ESCAPE && win::GetKeyState(win::VK_MENU) >= 0) {
        // Marks the key as handled. GetKeyState is negative while a key is down, so Esc with Alt
        // held does not get here.
        m.Result = 1;
        Close();
        return;
    }
    TForm::Dispatch(m);
}

void TfrmSimpleGift::FormShow(TObject*)
{
    // The ids are gathered once and kept. If none were found, or there was no catalogue yet, the
    // next showing tries again.
    if (GiftIDs->Count() > 0 || !gGiftInfoManager)
        return;
    TStringList& gifts = gGiftInfoManager->GiftList;
    for (int i = 0; i < gifts.Count(); ++i) {
        auto* g = static_cast<PGiftInfo>(gifts.Objects(i));
        if (g && g->Simple)
            GiftIDs->Add(std::to_string(g->GiftID));
    }
    // Slot i belongs to GiftIDs entry i: with two simple gifts, slots 0 and 1 are enabled and 2
    // and 3 disabled. Ids past the fourth stay in the list but have no slot.
    for (int i = 0; i < 4; ++i) {
        const bool has = i < GiftIDs->Count();
        Radios[i]->SetEnabled(has);
        if (!has)
            continue;
        const std::string file = gAppPath + "GiftItem\\" + GiftIDs->Strings(i) + ".bmp";
        if (win::FileExists(file))
            Images[i]->Picture()->LoadFromFile(file);
    }
}

// A click on a picture checks the radio box under it, unless that slot has no gift and is
// disabled.
void TfrmSimpleGift::ImageClick(int AIndex)
{
    if (AIndex >= 0 && AIndex < 4 && Radios[AIndex]->GetEnabled())
        Radios[AIndex]->SetChecked(true);
}

void TfrmSimpleGift::btnOKClick(TObject*)
{
    // Falls back to the first slot when no box is checked.
    int chosen = 0;
    for (int i = 0; i < 4; ++i)
        if (Radios[i]->GetChecked()) {
            chosen = i;
            break;
        }
    // The count every quick gift gives: refused here, with its reason, rather
    // than kept as something else.
    const std::optional<int32_t> count = GiftCountOf(CbGiftNum->GetText());
    if (!count)
        return;
    if (gGiftInfoManager) {
        gGiftInfoManager->SetDefaultGiftCount(*count);
        // With no gift behind the slot, only the default count changes and the default gift stays
        // as it was.
        if (chosen < GiftIDs->Count())
            gGiftInfoManager->SetDefaultGiftID(static_cast<int16_t>(StrToIntDef(GiftIDs->Strings(chosen), 0)));
    }
    Close();
}
