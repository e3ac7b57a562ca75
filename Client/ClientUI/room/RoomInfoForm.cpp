/*
 * Moves a room's settings between the engine's records and the dialog's controls. Execute calls
 * Fill, which copies both records into room_ and notices_, loads the controls from them and ends
 * by applying the viewer's rights; btnOKClick writes the controls back into the same copies and
 * passes them to OnSaveRoomInfo. Record fields that have no control therefore go back as they
 * came. The first notice slot holds the welcome text and its style in one string, which Fill
 * splits and btnOKClick joins again.
 */
#include "Client/ClientUI/room/RoomInfoForm.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/room/ChatText.h"
#include "platform/components/SysUtils.h"
#include "skin/boxes/bsSkinColorComboBox.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinFontComboBox.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinButton.h"

namespace {

constexpr const char* kStyleMarker = kWelcomeStyleMarker;
constexpr size_t kStyleLength = kWelcomeStyleLength;
// 500 bytes: the slot has 501 and the last one stays free for the NUL.
constexpr size_t kSlotText = sizeof(sdk::TRoomNoticesRec::Texts[0]) - 1;

// Indexed by TWelcomeStyle::Shape, in the order of the shape combo's items. The trailing space
// belongs to each word: parsing removes it along with the word, and building needs no separator
// before the size.
const char* const kShapeWords[] = {"normal ", "bold ", "italic "};
// Must list the same sizes in the same order as the size combo in the layout, since a position
// found here is used as the combo's item index.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18};
// Stored speed of each item of the speed combo.
const uint32_t kSpeeds[] = {200, 100, 66, 40, 20};

// A TColor keeps red in its lowest byte while "#RRGGBB" has blue there. The swap is its own
// inverse, so it serves both directions: 0xFF0000, blue as a TColor, becomes 0x0000FF.
TColor SwapRedBlue(uint32_t c) { return TColor(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

// "#RRGGBB" read as one hexadecimal number; 0 when it is not one.
uint32_t ReadHashHex(std::string_view s)
{
    if (s.size() < 2 || s[0] != '#') return 0;
    uint32_t v = 0;
    const char* b = s.data() + 1;
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, v, 16);
    // The number has to reach the end of the string, so "#12G" is refused and not read as 0x12.
    return (ec != std::errc() || p != e) ? 0 : v;
}

// The texts of a slot, cut on a character boundary so that it keeps its NUL.
void PutSlot(char (&slot)[501], std::string_view text)
{
    // Clears the whole slot first, so that no tail of a longer earlier text stays in the record.
    std::memset(slot, 0, sizeof slot);
    std::memcpy(slot, text.data(), sdk::AnsiCutLength(text, kSlotText));
}

// Turns a stored right into a combo item: 10 is item 1, and 1 is item 0. Unless exactlyOne is set,
// values below 1 also count as item 0, so a stored 0 selects item 0 for public chat but nothing
// for private chat.
int RightIndex(int16_t v, bool exactlyOne)
{
    if (v == 10) return 1;
    if (exactlyOne ? v == 1 : v <= 1) return 0;
    return -1; // the form default stays
}

// The packed record's fields are read and written by value: they are not
// aligned for references.
int16_t SavedRight(TbsSkinComboBox* c, int16_t old)
{
    // The reverse of RightIndex: item 0 stores 1, item 1 stores 10, and no selection keeps the old
    // value.
    const int i = c->GetItemIndex();
    return i == 0 ? int16_t(1) : i == 1 ? int16_t(10) : old;
}

// Text that is not a number, an empty field included, keeps the old ID.
int32_t IdOf(TbsSkinEdit* e, int32_t old) { return StrToIntDef(Trim(e->GetText()), old); }

} // namespace

// Takes the string apart from its end, so each step only has to cut off what follows its mark.
// "font:bold 12pt 宋体;color:#FF0000" first gives the colour 0x0000FF and leaves "font:bold 12pt
// 宋体"; then the name is taken and "font:bold 12" is left; dropping "font:" and "bold " leaves "12"
// for the size.
TWelcomeStyle ParseWelcomeStyle(std::string_view AStyle)
{
    TWelcomeStyle st;
    std::string s = Trim(AStyle);
    if (const size_t p = s.find("color:"); p != std::string::npos) {
        st.Color = SwapRedBlue(ReadHashHex(std::string_view(s).substr(p + 6, 7)));
        s.erase(p);
        // Otherwise the separator would end up in the font name.
        if (!s.empty() && s.back() == ';') s.pop_back();
    }
    if (const size_t p = s.find("pt"); p != std::string::npos) {
        // Skips "pt" and the space after it. The length test keeps substr from throwing when the
        // string ends right after "pt"; the name is then empty.
        st.FontName = p + 3 <= s.size() ? s.substr(p + 3) : std::string();
        s.erase(p);
    }
    if (const size_t p = s.find(':'); p != std::string::npos) {
        s.erase(0, p + 1);
        const char c = s.empty() ? '\0' : s[0];
        // The first letter decides. When a digit follows the colon, no word is removed and the
        // shape stays at its default, so "font:12pt" still yields size 12.
        const int shape = c == 'n' ? 0 : c == 'b' ? 1 : c == 'i' ? 2 : -1;
        if (shape >= 0) {
            st.Shape = shape;
            s.erase(0, std::strlen(kShapeWords[shape]));
        }
    }
    st.Size = StrToIntDef(Trim(s), 9);
    return st;
}

std::string BuildWelcomeStyle(const TWelcomeStyle& AStyle)
{
    const int shape = AStyle.Shape >= 0 && AStyle.Shape <= 2 ? AStyle.Shape : 0;
    char color[16];
    // Six digits with leading zeros, as ParseWelcomeStyle reads exactly seven characters with the
    // "#": the default 0xFF0000 is written as "#0000FF".
    std::snprintf(color, sizeof color, "#%.6X", static_cast<unsigned>(SwapRedBlue(uint32_t(AStyle.Color)) & 0xFFFFFF));
    return std::string("font:") + kShapeWords[shape] + std::to_string(AStyle.Size) + "pt " + AStyle.FontName +
           ";color:" + color;
}

int GiftSpeedIndex(uint32_t ASpeed)
{
    // Each later test overrides the one before, so the limits must stay in falling order: 40
    // passes the first two tests and ends at item 3, 20 passes all three and ends at item 4.
    int i = ASpeed > 200 ? 0 : 1;
    if (ASpeed <= 67) i = 2;
    if (ASpeed <= 40) i = 3;
    if (ASpeed <= 20) i = 4;
    return i;
}

uint32_t GiftSpeedOfIndex(int AIndex, uint32_t AOld)
{
    // An index of -1, nothing selected, keeps the stored speed.
    return AIndex >= 0 && AIndex < int(std::size(kSpeeds)) ? kSpeeds[AIndex] : AOld;
}

TfrmRoomInfo::TfrmRoomInfo(TComponent* AOwner) : TForm(AOwner) { BuildRoomInfoLayout(this); }

int TfrmRoomInfo::Execute(const sdk::TRoomInfoRec& ARoom, const sdk::TRoomNoticesRec& ANotices, int ALevel, int ARole)
{
    Fill(ARoom, ANotices, ALevel, ARole);
    return ShowModal();
}

void TfrmRoomInfo::Fill(const sdk::TRoomInfoRec& ARoom, const sdk::TRoomNoticesRec& ANotices, int ALevel, int ARole)
{
    room_ = ARoom;
    notices_ = ANotices;
    edtRoomID->SetText(std::to_string(room_.RoomID));
    edtRoomMaster->SetText(std::to_string(room_.MasterID));
    edtRoomOwner1->SetText(std::to_string(room_.Owner1ID));
    edtRoomOwner2->SetText(std::to_string(room_.Owner2ID));
    editRoomName->SetText(room_.RoomName.Get());
    edtRoomNote->SetText(NoticeText(room_.Note.Get()));

    std::string welcome = sdk::ReadZText(notices_.Texts[0]);
    // Marker and style are taken out before the memo shows the text, because btnOKClick appends a
    // new pair: "hi{style}font:normal 9pt Arial" shows "hi". Without a marker the style controls
    // keep the layout's defaults.
    if (const size_t p = welcome.find(kStyleMarker); p != std::string::npos) {
        welcomeStyle_ = welcome.substr(p + std::strlen(kStyleMarker), kStyleLength);
        LoadWelcomeStyle(ParseWelcomeStyle(welcomeStyle_));
        welcome.erase(p, kStyleLength);
    }
    memoRoomNotify->SetText(welcome);
    MemoNotify1->SetText(sdk::ReadZText(notices_.Texts[1]));
    MemoNotify2->SetText(sdk::ReadZText(notices_.Texts[2]));
    MemoNotify3->SetText(sdk::ReadZText(notices_.Texts[3]));

    if (room_.HasPassword) edtPwd->SetText(room_.Password.Get());
    // An index of -1 is not passed on, so the combo keeps the item the layout selected.
    auto right = [](TbsSkinComboBox* c, int16_t v, bool exactlyOne) {
        if (const int i = RightIndex(v, exactlyOne); i >= 0) c->SetItemIndex(i);
    };
    right(cbbUserPubChat, room_.PublicChatRight, false);
    right(cbbUserMic, room_.MicRight, false);
    right(cbbUserInRoom, room_.EntryRight, false);
    right(cbbUserPriChat, room_.PrivateChatRight, true);
    cbbSpeed->SetItemIndex(GiftSpeedIndex(room_.GiftSpeed));
    // Item 0 is "yes" and item 1 "no", the reverse of the stored flag.
    cbbIsBet->SetItemIndex(room_.DiceAllowed ? 0 : 1);
    edtCount->SetText(std::to_string(room_.UserCount));

    // Locks controls only after they are filled. btnOKClick reads locked controls too, and these
    // give back the loaded values.
    ApplyRights(ALevel, ARole);
    pcRoomManage->SetActivePage(tbInfoManage);
}

// The three tests are independent and run in order, so a later one can undo an earlier one. With
// level 1060 and role 255 the first test locks the room master field and the last one opens it
// again. The welcome style, the gift speed and the three notices are not locked here.
void TfrmRoomInfo::ApplyRights(int ALevel, int ARole)
{
    if (ALevel == 1060 || ARole == 100 || ARole == 200) {
        for (TControl* c : std::initializer_list<TControl*>{
                 tbInfoManage, edtRoomID, edtRoomMaster, editRoomName, edtRoomNote, memoRoomNotify, edtPwd,
                 cbbUserPubChat, cbbUserPriChat, cbbUserMic, cbbUserInRoom, cbbIsBet, edtCount})
            c->SetEnabled(false);
    }
    if (ARole < 50) {
        edtRoomOwner1->SetEnabled(false);
        edtRoomOwner2->SetEnabled(false);
    }
    // The layout creates this field disabled, and this is the one place that enables it.
    if (ARole == 255) edtRoomMaster->SetEnabled(true);
}

void TfrmRoomInfo::LoadWelcomeStyle(const TWelcomeStyle& AStyle)
{
    CmbWelcomeStyle->SetFontName(AStyle.FontName);
    CmbWelcomeShape->SetItemIndex(AStyle.Shape);
    CmbWelcomeColor->SetSelected(AStyle.Color);
    int item = 1; // "9"
    // Size 12 selects item 4; a size that is not in the list, such as 13, shows as "9".
    for (size_t i = 0; i < std::size(kSizes); ++i)
        if (kSizes[i] == AStyle.Size) item = int(i);
    CmbWelcomeSize->SetItemIndex(item);
}

TWelcomeStyle TfrmRoomInfo::CurrentWelcomeStyle()
{
    TWelcomeStyle st;
    st.FontName = CmbWelcomeStyle->GetFontName();
    st.Shape = CmbWelcomeShape->GetItemIndex();
    st.Size = StrToIntDef(CmbWelcomeSize->GetText(), 9);
    st.Color = CmbWelcomeColor->GetSelected() & 0xFFFFFF;
    return st;
}

// Edits room_ and notices_ in place. When the save is refused the dialog stays open with the
// copies already changed, and the next click starts from those.
void TfrmRoomInfo::btnOKClick(TObject*)
{
    room_.RoomName.Set(editRoomName->GetText());
    room_.Note.Set(edtRoomNote->GetText());
    room_.MasterID = IdOf(edtRoomMaster, room_.MasterID);
    room_.Owner1ID = IdOf(edtRoomOwner1, room_.Owner1ID);
    room_.Owner2ID = IdOf(edtRoomOwner2, room_.Owner2ID);

    welcomeStyle_ = BuildWelcomeStyle(CurrentWelcomeStyle());
    // Tags are stripped from the typed text alone, before the marker and style are added. A blank
    // welcome is stored as an empty slot, without a style.
    std::string welcome = StripHtmlTags(memoRoomNotify->GetText());
    welcome = Trim(welcome).empty() ? std::string() : welcome + kStyleMarker + welcomeStyle_;
    PutSlot(notices_.Texts[0], welcome);
    PutSlot(notices_.Texts[1], MemoNotify1->GetText());
    PutSlot(notices_.Texts[2], MemoNotify2->GetText());
    PutSlot(notices_.Texts[3], MemoNotify3->GetText());

    const std::string pwd = edtPwd->GetText();
    // A password of blanks only counts as none. Otherwise the text is stored as typed, with its
    // outer spaces.
    if (!Trim(pwd).empty()) {
        room_.HasPassword = 1;
        room_.Password.Set(pwd);
    } else {
        room_.HasPassword = 0;
        room_.Password.Set("");
    }
    room_.PublicChatRight = SavedRight(cbbUserPubChat, room_.PublicChatRight);
    room_.PrivateChatRight = SavedRight(cbbUserPriChat, room_.PrivateChatRight);
    room_.MicRight = SavedRight(cbbUserMic, room_.MicRight);
    room_.EntryRight = SavedRight(cbbUserInRoom, room_.EntryRight);
    room_.GiftSpeed = GiftSpeedOfIndex(cbbSpeed->GetItemIndex(), room_.GiftSpeed);
    room_.DiceAllowed = cbbIsBet->GetItemIndex() == 0 ? 1 : 0;

    // A false answer leaves the dialog open with the user's input; without a handler the click
    // counts as saved.
    if (OnSaveRoomInfo && !OnSaveRoomInfo(room_, notices_)) return;
    ModalResult = mrOk;
    // Setting ModalResult ends a modal run only, so a dialog shown any other way has to be closed
    // here.
    if (!Modal()) Close();
}

void TfrmRoomInfo::btnCancelClick(TObject*)
{
    ModalResult = mrCancel;
    if (!Modal()) Close();
}

// The dialog deletes itself after closing, so callers must not delete it or use it afterwards.
void TfrmRoomInfo::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; }
