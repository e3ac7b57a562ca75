/*
 * Shows a room's members in one list view shared by three tabs, with a search box below, and hands
 * clicks, double clicks and the context menu on to callbacks. Member changes go into Rows, which
 * keeps and ranks the records and answers through RowsChanged, RowIconsChanged and
 * CountersChanged; the list view then asks FillItem for the rows it needs and DrawRow paints them.
 * Entries and departures are gathered by QueueFlush into one posted call that ranks the rows,
 * rewrites the captions and runs the search again. Search texts are made in short posted slices,
 * or by the search itself when it fills first. Posted calls hold a weak pointer to alive_, so one
 * that arrives after the panel is gone does nothing.
 */
#include "Client/ClientUI/room/UserListPanel.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/DravikHintWindow.h"
#include "Client/ClientUI/room/UserSearch.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Timer.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsPngImageList.h"
#include "platform/components/ImageList.h"
#include "platform/win/Text.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/Screen.h"
#include "platform/win/Synchronize.h"

#include <cstring>

// The skinned edit as the search collection sees it.
class TUserListPanel::SearchEdit final : public TSearchEdit {
public:
    // Each handler looks up its own callback when the event comes, so the search may set its
    // callbacks after this object is built. The lambdas hold this, so the edit must lose them
    // before the adapter dies; the panel's destructor sees to that.
    explicit SearchEdit(TbsSkinEdit* AEdit) : E(AEdit)
    {
        E->OnChange = [this](TObject* s) { if (OnChange) OnChange(s); };
        E->OnEnter = [this](TObject* s) { if (OnEnter) OnEnter(s); };
        E->OnExit = [this](TObject* s) { if (OnExit) OnExit(s); };
        E->OnKeyDown = [this](TObject* s, win::WORD& k, TShiftState sh) { if (OnKeyDown) OnKeyDown(s, k, sh); };
        E->OnKeyUp = [this](TObject* s, win::WORD& k, TShiftState sh) { if (OnKeyUp) OnKeyUp(s, k, sh); };
    }
    std::string GetText() const override { return E->GetText(); }
    bool Focused() const override { return E->Focused(); }
    // Borrowed: the edit is created with the form as its owner and outlives the adapter.
    TbsSkinEdit* E;
};

namespace {
// Indexed by tab number, in the same order as Rows.Caption and ShownInTab count the tabs.
const char* const kTabNames[] = {"tsUser", "tsManager", "tsMic"};
}

// The order of the steps matters: the sheets must exist before the scroll bar and list are put on
// the first of them, and the search adapter must have hooked the edit before its OnChange is
// wrapped.
TUserListPanel::TUserListPanel(TComponent* AOwner, TWinControl* AParent)
{
    Rows.View = this;
    // The sole strong reference to this pointer. It ends with the panel, and from then on lock()
    // fails in the calls still waiting in the message queue.
    alive_ = std::make_shared<TUserListPanel*>(this);
    pnlSearch = new TbsSkinPanel(AOwner);
    pnlSearch->SetName("pnlSearch");
    pnlSearch->SetParent(AParent);
    pnlSearch->SetSkinDataName("panel_userlist_search");
    pnlSearch->SetSkinData(ModuleSkin1());
    pnlSearch->SetCaption("");
    pnlSearch->SetHeight(26);
    pnlSearch->SetAlign(TAlign::alBottom);
    lbSearch = new TLabel(AOwner);
    lbSearch->SetParent(pnlSearch);
    lbSearch->SetBounds(5, 7, 50, 14);
    lbSearch->SetCaption("查找用户");
    lbSearch->SetTransparent(true);
    edtSearch = new TbsSkinEdit(AOwner);
    edtSearch->SetName("edtSearch");
    edtSearch->SetParent(pnlSearch);
    edtSearch->SetSkinDataName("edit");
    edtSearch->SetSkinData(ModuleSkin1());
    edtSearch->SetBounds(lbSearch->GetLeft() + lbSearch->GetWidth() + 3, 2, 180, 22);

    pcUserList = new TbsSkinPageControl(AOwner);
    pcUserList->SetName("pcUserList");
    pcUserList->SetParent(AParent);
    pcUserList->SetTabWidth(70);
    pcUserList->SetAlign(TAlign::alClient);
    TbsSkinTabSheet** sheets[] = {&tsUser, &tsManager, &tsMic};
    for (int i = 0; i < 3; ++i) {
        *sheets[i] = new TbsSkinTabSheet(pcUserList);
        (*sheets[i])->SetName(kTabNames[i]);
        (*sheets[i])->SetPageControl(pcUserList);
        (*sheets[i])->SetCaption(Rows.Caption(i));
    }
    pcUserList->SetSkinData(ModuleSkin1());
    pcUserList->SetActivePageIndex(0);
    // Set after the first page is activated: ShowTab moves sbV and lvList, which are not created
    // until further down.
    pcUserList->OnChange = [this](TObject*) { ShowTab(pcUserList->GetActivePageIndex()); };

    imgSpaceList = new TImageList(AOwner);
    imgSpaceList->SetName("imgSpaceList");
    // Has a size but gets no pictures here. It serves as the state image list, whose place is left
    // of the row's icon, where DrawRow puts the level or role icon.
    imgSpaceList->SetSize(22, 22);
    sbV = new TbsSkinScrollBar(AOwner);
    sbV->SetName("sbV");
    sbV->SetParent(tsUser);
    sbV->SetKind(TScrollBarKind::sbVertical);
    sbV->SetBoth(false);
    sbV->SetWidth(20);
    sbV->SetAlign(TAlign::alRight);
    sbV->SmallChange = 10;
    sbV->LargeChange = 50;
    sbV->SetSkinDataName("vscrollbar");
    sbV->SetSkinData(ModuleSkin1());
    lvList = new TbsSkinListView(AOwner);
    lvList->SetName("lvList");
    lvList->SetParent(tsUser);
    lvList->SetAlign(TAlign::alClient);
    lvList->SetViewStyle(TViewStyle::vsReport);
    lvList->SetRowSelect(true);
    lvList->SetShowColumnHeaders(false);
    lvList->SetStateImages(imgSpaceList);
    lvList->UseSkinFont = false;
    lvList->HeaderSkinDataName = "headerbutton";
    lvList->SkinDataName.clear(); // the unskinned font and colours
    TFont font;
    font.SetName("宋体");
    font.SetCharset(134);
    font.SetSize(9);
    lvList->SetDefaultFont(font);
    lvList->Font()->Assign(font);
    // Column 0 is the item itself and columns 1 to 4 are its sub-items 0 to 3: two icon columns,
    // then nickname and id. FillItem, DrawRow and HintAt all count on this order.
    for (int w : {20, 20, 20, 105, 70})
        lvList->AddColumn()->SetWidth(w);
    lvList->SetVScrollBar(sbV);
    lvList->SetSkinData(ModuleSkin1());
    // The list view keeps no rows of its own: it asks for the ones it shows.
    lvList->SetOwnerData(true);
    lvList->OnData = [this](TObject*, TListItem* AItem) { FillItem(AItem); };
    // The selection is remembered by member id, not by row, since rows move. Events raised while
    // RowsChanged moves the selection are ignored, and a deselection clears the id only if it is
    // still that member's: when the new row's event comes before the old row's, the new choice
    // stays.
    lvList->OnSelectItem = [this](TObject*, TListItem* AItem, bool ASelected) {
        const auto* r = AItem ? static_cast<const TUserListRec*>(AItem->Data) : nullptr;
        if (resyncing_ || !r)
            return;
        if (ASelected)
            selectedID_ = r->UserID;
        else if (selectedID_ == r->UserID)
            selectedID_ = 0;
    };
    lvList->OnAdvancedCustomDrawItem = [this](TListView*, TListItem* AItem, TCustomDrawState AState,
                                              TCustomDrawStage, bool& ADefaultDraw) {
        ADefaultDraw = false;
        DrawRow(AItem, AState);
    };
    // The right button selects its row on the way down, so that the menu opened on the way up is
    // about the member under the pointer.
    lvList->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState sh, int x, int y) {
        TListItem* it = lvList->GetItemAt(x, y);
        if (!it)
            return;
        if (b == TMouseButton::mbLeft)
            ClickRow(it->Index(), sh);
        else if (b == TMouseButton::mbRight)
            it->SetSelected(true);
    };
    lvList->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
        if (b != TMouseButton::mbRight)
            return;
        const win::POINT p = lvList->ClientToScreen({x, y});
        ContextPopup(p.x, p.y);
    };
    // The keyboard's ways to the menu: Shift+F10 and the Menu key, shown
    // under the selected row.
    lvList->OnKeyDown = [this](TObject*, win::WORD& key, TShiftState shift) {
        // F10 counts only with Shift and no other modifier; the Menu key counts with any. The key
        // is swallowed only when a menu was really shown, otherwise it keeps its usual effect.
        if (key != win::VK_APPS && !(key == win::VK_F10 && shift == ssShift))
            return;
        TListItem* it = lvList->Selected();
        if (!it)
            return;
        const win::RECT row = it->DisplayRect(win::LVIR_BOUNDS);
        const win::POINT p = lvList->ClientToScreen({row.left + 16, row.bottom});
        if (ContextPopup(p.x, p.y))
            key = 0;
    };
    // The event brings no coordinates, so the row is found from the pointer's present position.
    lvList->OnDblClick = [this](TObject*) {
        win::POINT p{};
        win::GetCursorPos(&p);
        p = lvList->ScreenToClient(p);
        if (TListItem* it = lvList->GetItemAt(p.x, p.y))
            DoubleClickRow(it->Index());
    };
    if (gResModule)
        SetImages(gResModule->imgLstUserLevel, &gResModule->PngSeal, &gResModule->pngUserList);
    FHintWindow = new TDravik_HintWindow(lvList);
    lvList->OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
        const win::POINT p = lvList->ClientToScreen({x, y});
        FHintWindow->ShowAt(p.x, p.y, HintAt(x, y));
    };
    lvList->OnMouseLeave = [this](TObject*) { FHintWindow->HideHint(); };

    tmrUpdate = new TTimer(AOwner);
    tmrUpdate->SetInterval(250);
    tmrUpdate->SetOnTimer([this](TObject*) { AnimationStep(); });
    tmrUpdate->SetEnabled(true);

    // The adapter comes first because the collection is built on it, and it must stay alive for as
    // long as the collection does.
    searchEdit_ = std::make_unique<SearchEdit>(edtSearch);
    FSearch = std::make_unique<TDataCollection>(searchEdit_.get());
    // Items carry bare record pointers. The epoch is noted after filling, so a later entry,
    // departure or text change makes OnStale true and the items are not used past it.
    FSearch->OnFill = [this](TDataCollection* c) {
        c->Clear();
        for (TUserListRec* u : Rows.Users())
            c->AddItem(std::to_string(u->UserID), SearchTextsOf(u))->Data = u;
        searchFilled_ = true;
        searchEpoch_ = Rows.SearchEpoch();
    };
    // Keystrokes between changes of the members search the items as they are.
    FSearch->OnStale = [this] { return !searchFilled_ || searchEpoch_ != Rows.SearchEpoch(); };
    // A keystroke's hits (or everyone again) reach the list as one batch.
    searchChange_ = std::move(edtSearch->OnChange);
    // The adapter's own handler now sits in searchChange_, and SearchChanged calls it inside a
    // batch. Without the wrapper the rows emptied and added by one keystroke would be reported one
    // by one.
    edtSearch->OnChange = [this](TObject* s) { SearchChanged(s); };
    // False empties the rows before the hits are added through OnFoundData; true goes back to the
    // tab of all users and refills it.
    FSearch->OnShowAll = [this](bool AShow) {
        if (!AShow) {
            Rows.DeleteRows();
            return;
        }
        pcUserList->SetActivePageIndex(0);
        MoveListTo(0);
        Rows.SetTab(0);
    };
    // The items are made again whenever a member comes or goes: their
    // records are alive.
    FSearch->OnFoundData = [this](void* AData) { Rows.ShowRow(*static_cast<TUserListRec*>(AData)); };
    FSearch->DistinctKeys = true; // one item a member, keyed by the member's id
}

TUserListPanel::~TUserListPanel()
{
    tmrUpdate->SetEnabled(false);
    // From here on a change in Rows no longer reaches the list view.
    Rows.View = nullptr;
    // The controls outlive the panel (the form frees them after it): none of
    // their events may reach it then, not even the pointer leaving the list
    // or the focus leaving the search box as they go.
    lvList->OnData = nullptr;
    lvList->OnSelectItem = nullptr;
    lvList->OnAdvancedCustomDrawItem = nullptr;
    lvList->OnMouseDown = nullptr;
    lvList->OnMouseUp = nullptr;
    lvList->OnKeyDown = nullptr;
    lvList->OnDblClick = nullptr;
    lvList->OnMouseMove = nullptr;
    lvList->OnMouseLeave = nullptr;
    pcUserList->OnChange = nullptr;
    lvList->SetItemCount(0);
    FSearch.reset(); // before the edit adapter it listens to
    edtSearch->OnChange = nullptr;
    edtSearch->OnEnter = nullptr;
    edtSearch->OnExit = nullptr;
    edtSearch->OnKeyDown = nullptr;
    edtSearch->OnKeyUp = nullptr;
}

// The pointers are kept, not copied, so the lists must outlive the panel's drawing. Seals and
// badges may be null; DrawRow then leaves them out.
void TUserListPanel::SetImages(TImageList* AImages, TbsPngImageList* ASeals, TbsPngImageStorage* ABadges)
{
    lvList->SetSmallImages(AImages);
    Seals = ASeals;
    Badges = ABadges;
}

// One list and one scroll bar serve all three sheets by changing parent. ATab is not checked here
// and must be 0 to 2; ShowTab checks it for its callers.
void TUserListPanel::MoveListTo(int ATab)
{
    TbsSkinTabSheet* sheets[] = {tsUser, tsManager, tsMic};
    sbV->SetParent(sheets[ATab]);
    lvList->SetParent(sheets[ATab]);
}

// A row as the room shows it: striped or selected background, the level or
// role icon left of the icon place, the mic and avatar icons, the manager
// badge, the seal at the nickname's right end and the coloured texts.
void TUserListPanel::DrawRow(TListItem* AItem, unsigned AState)
{
    TCanvas* c = lvList->Canvas();
    const win::RECT bounds = AItem->DisplayRect(win::LVIR_BOUNDS);
    const int index = AItem->Index();
    // Colours are in blue, green, red order: 0xF8E1B1 is a light blue for the selected row, and
    // below, 0x0000FF is red and 0x379A02 a green.
    c->Brush()->SetColor((AState & cdsSelected) ? TColor(0xF8E1B1) : index % 2 ? TColor(0xEAEAEA) : clWhite);
    c->FillRect(bounds);
    const auto* r = static_cast<const TUserListRec*>(AItem->Data);
    if (!r)
        return;
    TImageList* images = lvList->GetSmallImages();
    if (images && AItem->GetImageIndex() >= 0) {
        const win::RECT icon = AItem->DisplayRect(win::LVIR_ICON);
        images->Draw(c, icon.left - 21, icon.top + 4, AItem->GetImageIndex());
    }
    const win::HDC dc = c->GetHandle();
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SelectObject(dc, lvList->Font()->Handle());
    // Hidden is tested first, so a hidden member of role 30 or more is green, not red.
    const TColor ink = r->Hidden ? TColor(0x379A02) : r->Role >= 30 ? TColor(0x0000FF) : clBlack;
    win::SetTextColor(dc, ColorToRGB(ink));
    for (int col = 1; col < lvList->ColumnCount(); ++col) {
        // The message reads its question from the rectangle it fills: top holds the sub-item
        // number and left the part wanted. Both must therefore be set anew for each column.
        win::RECT cell{};
        cell.top = col;
        cell.left = win::LVIR_BOUNDS;
        win::SendMessage(lvList->Handle(), win::LVM_GETSUBITEMRECT, win::WPARAM(index), reinterpret_cast<win::LPARAM>(&cell));
        // Sub-item images count from 0 while columns count from 1 here, so column 1 takes image 0.
        const int image = AItem->GetSubItemImage(col - 1);
        if (images && image >= 0)
            images->Draw(c, cell.left + 2, cell.top + 4, image);
        if (col == 2 && r->IsManager && Badges && Badges->PngImages.Count() > 0)
            Badges->PngImages.GetItem(0).GetPngImage().Draw(
                dc, win::RECT{cell.left + 2, cell.top + 10, cell.left + 2 + 7, cell.top + 10 + 10});
        // The index comes from the member's data and may lie past the end of the loaded list; such
        // a seal is not drawn. The seal goes on before the text, so a long nickname runs over it.
        if (col == 3 && r->SealIndex >= 0 && Seals && r->SealIndex < Seals->PngImages.Count())
            Seals->PngImages.GetItem(r->SealIndex)
                .GetPngImage()
                .Draw(dc, win::RECT{cell.right - Seals->GetPngWidth(), cell.top, cell.right, cell.bottom});
        // Columns 1 and 2 hold icons only. Text starts at column 3, which takes string 2, the
        // nickname; column 4 takes string 3, the id.
        if (col < 3 || col - 1 >= AItem->SubItems()->Count())
            continue;
        win::DrawText(dc, AItem->SubItems()->Strings(col - 1), -1, &cell,
                      win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
    }
}

// Called by the list view for a row it is about to use. An index outside the present rows is left
// unfilled, and DrawRow then paints only the background if the item has no Data.
void TUserListPanel::FillItem(TListItem* AItem)
{
    const int index = AItem->Index();
    if (index < 0 || index >= Rows.RowCount())
        return;
    TUserListRec& r = *Rows.Row(index);
    AItem->Data = &r;
    TStrings* sub = AItem->SubItems();
    sub->BeginUpdate();
    // Two empty texts for the icon columns, so that the nickname lands in sub-item 2 and the id in
    // sub-item 3.
    sub->Add("");
    sub->Add("");
    sub->Add(r.NickName);
    sub->Add(std::to_string(r.UserID));
    sub->EndUpdate();
    AItem->SetImageIndex(r.Icons[0].Current);
    // Icons[0] belongs to the item itself; Icons[1] and Icons[2] go to sub-item images 0 and 1.
    for (int k = 1; k <= 2; ++k)
        AItem->SetSubItemImage(k - 1, r.Icons[static_cast<size_t>(k)].Current);
}

// Runs AChange at once, with the row changes it causes reported together. Deferring is a plain
// flag, not a count, so a flush here would also end a burst that QueueFlush has begun; hence the
// test.
template <typename F> void TUserListPanel::Batch(F&& AChange)
{
    Rows.Defer();
    AChange();
    // A burst of entries still under way is ranked at its own end.
    if (!flushQueued_)
        Rows.Flush();
}

void TUserListPanel::SearchChanged(TObject* Sender)
{
    Batch([&] {
        if (searchChange_)
            searchChange_(Sender);
    });
}

void TUserListPanel::ShowTab(int ATab)
{
    if (ATab < 0 || ATab > 2)
        return;
    // If changing the page raises OnChange, this method is entered again, but the page then
    // matches ATab and the nesting stops there.
    if (pcUserList->GetActivePageIndex() != ATab)
        pcUserList->SetActivePageIndex(ATab);
    MoveListTo(ATab);
    Rows.SetTab(ATab);
}

// ---------------------------------------------------------------- rows

void TUserListPanel::RowsChanged()
{
    // The count is all the list view keeps; the selection follows its member.
    resyncing_ = true;
    // Changing the count or the selected row can raise OnSelectItem; resyncing_ keeps those events
    // from overwriting selectedID_ before the member's new row is set.
    lvList->SetItemCount(Rows.RowCount());
    // The member is looked up again by id. If 1001 was selected in row 5 and a higher ranked
    // member enters, RowOf gives 6 and the selection moves there.
    const int row = selectedID_ ? Rows.RowOf(Rows.FindUser(selectedID_)) : -1;
    // The member has left or has no row in this tab or search. The selection is forgotten, so it
    // does not come back when the member's row does.
    if (row < 0)
        selectedID_ = 0;
    if (lvList->GetItemIndex() != row)
        lvList->SetItemIndex(row);
    resyncing_ = false;
}

// Nothing is stored in the list view: the redrawn row fetches its new icons through FillItem.
void TUserListPanel::RowIconsChanged(int AIndex, const TUserListRec&) { lvList->UpdateItems(AIndex, AIndex); }

void TUserListPanel::CountersChanged()
{
    // Within a burst of entries the captions are written once, at its end.
    if (flushQueued_)
        return;
    TbsSkinTabSheet* sheets[] = {tsUser, tsManager, tsMic};
    for (int i = 0; i < 3; ++i) {
        const std::string c = Rows.Caption(i);
        // Setting only captions that differ spares the tabs a needless update.
        if (sheets[i]->GetCaption() != c)
            sheets[i]->SetCaption(c);
    }
}

TUserListRec* TUserListPanel::RecOfRow(int ARow) const
{
    return ARow >= 0 && ARow < Rows.RowCount() ? Rows.Row(ARow) : nullptr;
}

// Walks the column widths to find the one under X. With widths 20, 20, 20, 105 and 70, X = 45 lies
// in 40 to 59, which is column 2. Beyond the last column, or off the rows, the hint is empty.
std::string TUserListPanel::HintAt(int X, int Y)
{
    TListItem* it = lvList->GetItemAt(X, Y);
    const TUserListRec* r = it ? static_cast<const TUserListRec*>(it->Data) : nullptr;
    if (!r)
        return {};
    int left = 0; // the columns fit the list: no sideways scrolling
    for (int c = 0; c < lvList->ColumnCount(); ++c) {
        const int w = lvList->Column(c)->GetWidth();
        if (X >= left && X < left + w)
            return userlist::GetHintText(*r, c);
        left += w;
    }
    return {};
}

// ---------------------------------------------------------------- operations

const std::shared_ptr<const TSearchTexts>& TUserListPanel::SearchTextsOf(TUserListRec* AUser)
{
    // A reference to the slot beside the record, so filling it here keeps the texts for the next
    // caller. Null means not made yet, or dropped by a change.
    std::shared_ptr<const TSearchTexts>& texts = Rows.SearchTextsOf(AUser);
    if (!texts) {
        std::string mic;
        // A mic goes before a camera: a member with both is found by the mic's name, not by the
        // camera.
        if (AUser->MicState > 0)
            mic = GetMicKindName(AUser->MicState);
        else if (AUser->HasCamera)
            mic = "摄像头";
        // Two groups, each parted by a tab: nickname and id, then mic and title.
        texts = std::make_shared<const TSearchTexts>(std::string(AUser->NickName) + "\t" + std::to_string(AUser->UserID),
                                                     mic + "\t" + GetUserTitle(AUser->Role, AUser->Level, AUser->Star));
    }
    return texts;
}

void TUserListPanel::QueuePrepareSearch()
{
    // One call in the queue is enough: it starts from prepareAt_ as it stands when it runs, so a
    // restart asked for meanwhile is not lost.
    if (prepareQueued_)
        return;
    prepareQueued_ = true;
    win::PostCall([alive = std::weak_ptr<TUserListPanel*>(alive_)] {
        if (auto p = alive.lock())
            (*p)->PrepareSearchSlice();
    });
}

void TUserListPanel::PrepareSearchSlice()
{
    prepareQueued_ = false;
    // About half a millisecond of making texts: a turn of the loop that
    // input has to wait for stays short.
    constexpr size_t kSlice = 512;
    const std::vector<TUserListRec*>& users = Rows.Users();
    // Members whose texts are still there are passed over without counting towards the slice. With
    // 1200 new members the slices make 512, 512 and 176, and the last one goes on to fill the
    // search.
    for (size_t made = 0; prepareAt_ < users.size() && made < kSlice; ++prepareAt_)
        if (!Rows.SearchTextsOf(users[prepareAt_])) {
            SearchTextsOf(users[prepareAt_]);
            ++made;
        }
    // More to do: the next slice is posted rather than run here, so messages already waiting get
    // their turn. Once every member has texts, the items are filled ahead of the next keystroke,
    // unless they are still current.
    if (prepareAt_ < users.size())
        QueuePrepareSearch();
    else if (FSearch->OnStale())
        FSearch->Fill();
}

void TUserListPanel::RerunSearch()
{
    // With an empty box the rows are those of the tab, and there is no search to repeat.
    if (!edtSearch->GetText().empty())
        Batch([&] { FSearch->Refresh(); });
}

void TUserListPanel::SetOwnIDs(int32_t AUserID, int32_t ARoomOwnerID)
{
    UserID = AUserID;
    RoomOwnerID = ARoomOwnerID;
}

void TUserListPanel::QueueFlush()
{
    // A burst of entries or departures (a room's member list on entry) is
    // ranked and shown at once when the burst is over.
    Rows.Defer();
    if (flushQueued_)
        return;
    flushQueued_ = true;
    // The flag is cleared first because CountersChanged returns early while it is set, and the
    // Batch in RerunSearch would leave its rows unflushed.
    win::PostCall([alive = std::weak_ptr<TUserListPanel*>(alive_)] {
        if (auto p = alive.lock()) {
            (*p)->flushQueued_ = false;
            (*p)->Rows.Flush();
            (*p)->CountersChanged();
            (*p)->PrepareSearchAgain();
            // Entries set this flag; departures do not, since a leaving member's row is simply
            // dropped. It is cleared before the search runs, and one run covers all the entries.
            if ((*p)->searchStale_) {
                (*p)->searchStale_ = false;
                (*p)->RerunSearch();
            }
        }
    });
}

void TUserListPanel::AddUser(const TRoomMember& u)
{
    // Before the record is added, so that its row already falls within the deferred batch. An id
    // already listed changes nothing in Rows.
    QueueFlush();
    Rows.AddUser(u.UserID, u.NickName, 0, u.Role, u.Level, u.Star, u.MicState, u.FaceIndex, u.HasCamera != 0,
                 u.Hidden != 0, u.ChatBanned != 0, u.SealIndex);
    // The search runs again once the burst is over, for all of it.
    searchStale_ = true;
}

void TUserListPanel::RemoveUser(int32_t AUserID)
{
    QueueFlush();
    Rows.RemoveUser(AUserID);
    // The items point into records that Rows gives back when the last member leaves, so they must
    // not stay behind.
    if (Rows.UserCount() == 0)
        FSearch->Clear(); // nobody left to find: their search texts go too
}
void TUserListPanel::ClearUsers()
{
    Rows.ClearUsers();
    FSearch->Clear(); // as when the last one leaves
}
// The search texts name the mic, so a change drops them and they are made again in the background.
// Role and nickname changes below do the same, for the title and the name.
void TUserListPanel::SetUserMic(int32_t AUserID, int16_t AMicState)
{
    if (Rows.SetUserMic(AUserID, AMicState))
        PrepareSearchAgain();
}
void TUserListPanel::SetUserRole(int32_t AUserID, int16_t ARole)
{
    if (Rows.SetUserRole(AUserID, ARole))
        PrepareSearchAgain();
}
void TUserListPanel::RenameUser(int32_t AUserID, const std::string& ANickName, int16_t AFaceIndex)
{
    if (Rows.RenameUser(AUserID, ANickName, AFaceIndex))
        PrepareSearchAgain();
}
// The ban is not part of the search texts, so nothing is prepared again.
void TUserListPanel::SetChatBanned(int32_t AUserID, bool ABanned) { Rows.SetChatBanned(AUserID, ABanned); }
void TUserListPanel::SetUserSeal(int32_t AUserID, int32_t ASealIndex)
{
    // The seal is neither a row icon nor a text: DrawRow reads it straight from the record, so a
    // repaint is enough.
    if (Rows.SetUserSeal(AUserID, ASealIndex))
        lvList->Invalidate();
}
void TUserListPanel::HideStealthRoles()
{
    Rows.HideStealthRoles();
    // There is no result to tell whether anything changed, so the preparation starts over
    // regardless; members whose texts survived cost little.
    PrepareSearchAgain();
}

void TUserListPanel::PrepareSearchAgain()
{
    // Back to the first member, because changed members may lie before the point reached and
    // departures shift the positions.
    prepareAt_ = 0;
    QueuePrepareSearch();
}

// The result is a copy in found_, overwritten by the next successful call and not updated by later
// changes. A caller that needs it longer must copy it.
const TRoomMember* TUserListPanel::FindUser(int32_t AUserID) const
{
    const TUserListRec* r = Rows.FindUser(AUserID);
    if (!r)
        return nullptr;
    // Filled by position: the values must keep the order of TRoomMember's fields.
    found_ = TRoomMember{r->UserID, r->NickName, r->FaceIndex, r->Role, r->Level, r->Star, r->MicState,
                         r->HasCamera, r->Hidden, r->ChatBanned, r->SealIndex};
    return &found_;
}

PUserListRec TUserListPanel::GetSelectedUser() const
{
    // Called for its effect: pending rows are settled and RowsChanged puts the selection back on
    // its member, so the item read next matches the current rows.
    Rows.RowCount(); // the rows up to date
    TListItem* it = lvList->Selected();
    // The live record, not a copy: it is good only while the member stays in the room.
    return it ? static_cast<PUserListRec>(it->Data) : nullptr;
}

void TUserListPanel::LocateUser(int32_t AUserID)
{
    const int row = Rows.RowOf(Rows.FindUser(AUserID));
    // Only the rows now shown are searched; the tab is not changed to find the member.
    if (row < 0)
        return;
    if (lvList->HandleAllocated() && lvList->CanFocus())
        lvList->SetFocus();
    TListItem* it = lvList->Item(row);
    it->SetFocused(true);
    it->SetSelected(true);
    lvList->SetItemIndex(row);
    it->MakeVisible(true);
}

void TUserListPanel::SelectUserByID(int32_t AUserID)
{
    if (AUserID == UserID)
        return;
    TUserListRec* r = Rows.FindUser(AUserID);
    if (!r)
        return;
    const int row = Rows.RowOf(r);
    // A member may be in the room without a row in the current tab or search. The callback below
    // still runs then, with a null sender in place of the list.
    TListItem* it = row >= 0 ? lvList->Item(row) : nullptr;
    if (it) {
        if (lvList->HandleAllocated() && lvList->CanFocus())
            lvList->SetFocus();
        it->SetSelected(true);
        lvList->SetItemIndex(row);
        it->MakeVisible(true);
    }
    if (OnSelectUser)
        OnSelectUser(it ? lvList : nullptr, r->UserID, r->NickName);
}

void TUserListPanel::ClickRow(int ARow, TShiftState AShift)
{
    TUserListRec* r = RecOfRow(ARow);
    if (!r)
        return;
    lvList->Item(ARow)->SetSelected(true);
    // An exact match: a plain left click reports the member, while one with Shift or Ctrl held
    // only selects the row. One's own row can be selected but is not reported.
    if (AShift == ssLeft && r->UserID != UserID && OnSelectUser)
        OnSelectUser(lvList, r->UserID, r->NickName);
}

void TUserListPanel::DoubleClickRow(int ARow)
{
    TUserListRec* r = RecOfRow(ARow);
    if (r && r->UserID != UserID && OnSelectUserToGift)
        OnSelectUserToGift(lvList, r->UserID, r->NickName);
}

// Tells whether a menu was shown, which the key handler uses to decide if it swallows the key.
// Without a selected member or a menu nothing opens.
bool TUserListPanel::ContextPopup(int AScreenX, int AScreenY)
{
    if (!GetSelectedUser() || !PopupMenu)
        return false;
    PopupMenu->Popup(AScreenX, AScreenY);
    return true;
}
