#pragma once
// The room's member list: three tabs (all, managers, mic queue) over one
// report list of the members ranked by role, level and star title, with a
// search strip at the bottom that filters as the user types (nickname, id,
// pinyin or pinyin initials). It lives on the room's user-list panel and
// never talks to the engine; the room reaches it through IRoomUserList.

#include "Client/ClientUI/room/RoomParts.h"
#include "Client/ClientUI/room/UserListModel.h"
#include "platform/components/Control.h"

#include <functional>
#include <memory>

class TComponent;
class TDataCollection;
class TImageList;
class TListItem;
class TListView;
class TObject;
class TPopupMenu;
class TSearchTexts;
class TTimer;
class TWinControl;
class TbsSkinEdit;
class TbsSkinPageControl;
class TbsSkinPanel;
class TbsSkinTabSheet;
class TbsSkinListView;
class TbsSkinScrollBar;
class TbsPngImageList;
class TbsPngImageStorage;
class TLabel;
class TDravik_HintWindow;

// Sender: the list view for a row of the current tab, nullptr for a member
// without one.
using TSelectUser = std::function<void(TObject* Sender, int32_t AUserID, const std::string& ANickName)>;

class TUserListPanel final : public IRoomUserList, private TUserListRows::Listener {
public:
    // Builds its controls on AParent (owned by AOwner).
    TUserListPanel(TComponent* AOwner, TWinControl* AParent);
    ~TUserListPanel() override;

    // ---- IRoomUserList ----
    void SetOwnIDs(int32_t AUserID, int32_t ARoomOwnerID) override;
    void AddUser(const TRoomMember& AUser) override;
    void RemoveUser(int32_t AUserID) override;
    void ClearUsers() override;
    void SetUserMic(int32_t AUserID, int16_t AMicState) override;
    void SetUserRole(int32_t AUserID, int16_t ARole) override;
    void RenameUser(int32_t AUserID, const std::string& ANickName, int16_t AFaceIndex) override;
    void SetChatBanned(int32_t AUserID, bool ABanned) override;
    void SetUserSeal(int32_t AUserID, int32_t ASealIndex) override;
    void HideStealthRoles() override;
    // The returned copy stays valid until the next call.
    const TRoomMember* FindUser(int32_t AUserID) const override;
    int Count() const override { return Rows.UserCount(); }

    // ---- the list's own operations ----
    PUserListRec FindRec(int32_t AUserID) const { return Rows.FindUser(AUserID); }
    PUserListRec GetSelectedUser() const;
    void LocateUser(int32_t AUserID);
    void SelectUserByID(int32_t AUserID);
    void SetPopupMenu(TPopupMenu* AMenu) { PopupMenu = AMenu; }
    // The row icon strip, the seal pictures and the badges (the first is the
    // manager badge).
    void SetImages(TImageList* AImages, TbsPngImageList* ASeals = nullptr, TbsPngImageStorage* ABadges = nullptr);
    // Tab 0 all, 1 managers, 2 mic queue; as a click on the tab.
    void ShowTab(int ATab);
    // A left press on a row (selects it, fires OnSelectUser) and a double click.
    void ClickRow(int ARow, TShiftState AShift);
    void DoubleClickRow(int ARow);
    // A right click: the menu opens at the screen point only over a selected row.
    bool ContextPopup(int AScreenX, int AScreenY);
    // One 250 ms step of the icon animations.
    void AnimationStep() { Rows.Animate(); }
    // The hint of the cell under the list view's client point, "" for none.
    std::string HintAt(int X, int Y);

    TUserListRows Rows;
    int32_t UserID = 0;
    int32_t RoomOwnerID = 0;
    TPopupMenu* PopupMenu = nullptr;
    TSelectUser OnSelectUser;
    TSelectUser OnSelectUserToGift;

    TbsSkinPageControl* pcUserList = nullptr;
    TbsSkinTabSheet* tsUser = nullptr;
    TbsSkinTabSheet* tsManager = nullptr;
    TbsSkinTabSheet* tsMic = nullptr;
    TImageList* imgSpaceList = nullptr; // empty 22 x 22 state images: the rows' height
    TbsSkinListView* lvList = nullptr;
    TbsSkinScrollBar* sbV = nullptr;
    TbsPngImageList* Seals = nullptr;
    TbsPngImageStorage* Badges = nullptr;
    TTimer* tmrUpdate = nullptr;
    TbsSkinPanel* pnlSearch = nullptr;
    TLabel* lbSearch = nullptr;
    TbsSkinEdit* edtSearch = nullptr;
    TDravik_HintWindow* FHintWindow = nullptr;

private:
    void RowsChanged() override;
    void RowIconsChanged(int AIndex, const TUserListRec& ARec) override;
    void CountersChanged() override;
    void RerunSearch();
    void QueueFlush();
    // A member's search texts: made once, kept beside its record until one
    // of those texts changes.
    const std::shared_ptr<const TSearchTexts>& SearchTextsOf(TUserListRec* AUser);
    // Once a burst is shown (or a member's texts changed), the texts still
    // missing are made while the room is idle, a slice a turn of its loop,
    // and then the search's items, so that the first letter typed finds them
    // made (whatever is still missing then is made by the search).
    void QueuePrepareSearch();
    void PrepareSearchSlice();
    void PrepareSearchAgain(); // from the first member on
    void MoveListTo(int ATab);
    TUserListRec* RecOfRow(int ARow) const;
    void DrawRow(TListItem* AItem, unsigned AState);
    void FillItem(TListItem* AItem);
    // Runs a change of the rows as one batch: the list view hears of it once.
    template <typename F> void Batch(F&& AChange);
    // The list's reaction to a search: the rows of the hits, or of everyone.
    void SearchChanged(TObject* Sender);

    class SearchEdit;
    std::unique_ptr<SearchEdit> searchEdit_;
    std::unique_ptr<TDataCollection> FSearch;
    mutable TRoomMember found_;
    std::shared_ptr<TUserListPanel*> alive_; // lets a queued flush see the panel is gone
    bool flushQueued_ = false;
    bool searchStale_ = false; // members came during the burst: search again at its end
    bool prepareQueued_ = false;
    size_t prepareAt_ = 0; // the member (in arrival order) the next slice starts at
    bool searchFilled_ = false;
    uint64_t searchEpoch_ = 0; // Rows' search epoch when the search's items were made
    // The rows live in Rows; the list view asks for the ones it shows. Its
    // selection is by place, so the selected member is kept by id and
    // selected again wherever the rows move.
    int32_t selectedID_ = 0;
    bool resyncing_ = false;
    TNotifyEvent searchChange_; // the search collection's handler of the edit's change
};
