#pragma once
// The room's member records and the rules that rank them and pick their row
// icons, kept apart from the list view so that they run (and are measured)
// without a window. TUserListPanel mirrors the rows into its list view
// through TUserListRows.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TSearchTexts;

// Indexes into the row icon strip; all three -1 = no icon, all equal = static.
struct TUserIconAnim {
    int16_t First = -1, Last = -1, Current = -1;
    static TUserIconAnim Static(int AIndex) { return {int16_t(AIndex), int16_t(AIndex), int16_t(AIndex)}; }
    static TUserIconAnim Frames(int AFirst) { return {int16_t(AFirst), int16_t(AFirst + 3), int16_t(AFirst)}; }
    bool operator==(const TUserIconAnim&) const = default;
};

struct TUserListRec {
    int32_t UserID = 0;
    char NickName[32] = {};
    int16_t Reserved = 0;
    int16_t Role = 0;
    int16_t Level = 0;
    int16_t Star = 0;
    int16_t MicState = 0; // 0 or less: not on a mic
    int16_t SortKey = 0;  // higher keys are listed first
    int16_t FaceIndex = 0;
    bool HasCamera = false;
    bool Hidden = false;
    bool ChatBanned = false;
    int32_t SealIndex = -1; // picture of the seal list, -1 none
    bool IsManager = false; // draw the manager badge
    std::array<TUserIconAnim, 3> Icons{};
    // The list's bookkeeping: where the record stands in the arrival order,
    // whether it has a row, and the order its row was placed in among rows
    // of the same key (rows are ranked by key, then by this).
    enum class TRowState : int8_t { None, Pending, Ranked, Dropped };
    TRowState RowState = TRowState::None;
    uint32_t RowSeq = 0;
    uint32_t UserPos = 0;
};
using PUserListRec = TUserListRec*;

namespace userlist {
int16_t GetSortKey(int16_t ARole, int16_t ALevel, int16_t AStar);
bool IsStealthUser(int16_t ARole, int16_t ALevel);
bool IsManagerShown(int16_t ARole, int16_t ALevel);
// The three columns' icons of a record as its row is (re)built.
void ComputeIcons(TUserListRec& ARec);
// Column 1 alone, after a mic change.
TUserIconAnim MicIcon(const TUserListRec& ARec);
// Tab 0 all users, 1 managers, 2 mic queue.
bool ShownInTab(const TUserListRec& ARec, int ATab);
// The hint of a row's column: 0 and 2 the title, 1 the mic or camera, 3 and
// 4 nickname and id; a stealth member's columns 0 and 1 have none.
std::string GetHintText(const TUserListRec& ARec, int AColumn);
// Copies at most AMax bytes, not splitting a double-byte character.
void SetNick(TUserListRec& ARec, const std::string& ANick, size_t AMax);
} // namespace userlist

// Records by user id in one open-addressed array: a room's member list is
// thousands of ids arriving at once, and a node for each would be an
// allocation each.
class TUserIdIndex {
public:
    TUserListRec* Find(int32_t AUserID) const;
    // The id must not be there yet.
    void Insert(int32_t AUserID, TUserListRec* ARec);
    void Erase(int32_t AUserID);
    void Clear();

private:
    struct Slot {
        int32_t Id = 0;
        TUserListRec* Rec = nullptr; // null: empty
    };
    size_t Home(int32_t AUserID) const;
    void Grow();
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// Records in arrival order and the rows of the current tab in rank order.
// Row changes are reported to the listener, which mirrors them. Between
// Defer() and Flush() rows added are ranked together and rows dropped are
// taken out together, at the Flush or the next look at the rows, and the
// listener hears of the batch once: a burst of entries or departures, a tab
// or a search refill, costs one pass over the rows, not one each.
class TUserListRows {
public:
    struct Listener {
        virtual ~Listener() = default;
        // Rows came, went or moved; RowCount() and Row() tell the new order.
        virtual void RowsChanged() = 0;
        virtual void RowIconsChanged(int AIndex, const TUserListRec& ARec) = 0;
        virtual void CountersChanged() = 0;
    };

    Listener* View = nullptr;

    // False when the id is already listed (nothing changes).
    bool AddUser(int32_t AUserID, const std::string& ANickName, int16_t AReserved, int16_t ARole, int16_t ALevel,
                 int16_t AStar, int16_t AMicState, int16_t AFaceIndex, bool AHasCamera, bool AHidden,
                 bool AChatBanned, int32_t ASealIndex);
    TUserListRec* FindUser(int32_t AUserID) const;
    bool RemoveUser(int32_t AUserID);
    void ClearUsers();
    bool SetChatBanned(int32_t AUserID, bool ABanned);
    bool SetUserSeal(int32_t AUserID, int32_t ASealIndex);
    bool SetUserMic(int32_t AUserID, int16_t AMicState);
    bool SetUserRole(int32_t AUserID, int16_t ARole);
    bool RenameUser(int32_t AUserID, const std::string& ANickName, int16_t AFaceIndex);
    void HideStealthRoles();

    // Rebuilds the rows for a tab from the records.
    void SetTab(int ATab);
    int CurrentTab() const { return tab_; }
    void FillRows();
    void DeleteRows();
    // Builds the record's icons and inserts its row when the tab shows it.
    void AddUserRow(TUserListRec& ARec);
    // The same with the icons as they are (a refill of the rows).
    void ShowRow(TUserListRec& ARec);
    // Row index, -1 when the record has no row.
    int RowOf(const TUserListRec* ARec) const;
    int RowCount() const { Settle(); return static_cast<int>(rows_.size()); }
    TUserListRec* Row(int AIndex) const { Settle(); return rows_[static_cast<size_t>(AIndex)]; }
    void Defer() { deferred_ = true; }
    // Ends the batch: the rows are brought up to date and the listener told.
    void Flush() const;
    // One animation step of every row.
    void Animate();

    // Every member in arrival order.
    const std::vector<TUserListRec*>& Users() const;
    int UserCount() const { return static_cast<int>(users_.size() - holes_); }
    // What the search reads of a member (nickname, id, pinyin, mic and
    // title, folded), kept beside its record: made by the list while the
    // room idles after a burst (or by the first search after a change),
    // dropped here by every change of those texts.
    std::shared_ptr<const TSearchTexts>& SearchTextsOf(const TUserListRec* ARec);
    // Moves on whenever a member comes or goes or one's search texts change:
    // a search built at an epoch finds what a fresh one would while it lasts.
    uint64_t SearchEpoch() const { return searchEpoch_; }
    int AllCount = 0, ManagerCount = 0, MicCount = 0;
    std::string Caption(int ATab) const;

private:
    void Count(const TUserListRec& ARec, int ADelta);
    void DeleteRow(TUserListRec* ARec);
    TUserListRec* NewRecord();
    // Brings rows_ up to date (drops, then ranks pending rows in) without
    // ending a batch; tells the listener when anything changed.
    void Settle() const;
    void Compact() const;
    void Changed() const;
    void FreeStore();
    void SearchTextsChanged(const TUserListRec* ARec);
    // Every record, freed ones too, in blocks that never move; all given back
    // when the last member leaves.
    std::vector<std::unique_ptr<TUserListRec[]>> store_;
    std::vector<std::unique_ptr<std::shared_ptr<const TSearchTexts>[]>> searchTexts_; // beside store_'s blocks
    size_t storeUsed_ = 0;             // records handed out of the last block
    // Records of members who left: free_ to be handed out again, released_
    // once their dropped rows are taken out.
    mutable std::vector<TUserListRec*> free_, released_;
    mutable std::vector<TUserListRec*> users_; // arrival order, null where a member left
    mutable size_t holes_ = 0;
    TUserIdIndex index_;
    mutable std::vector<TUserListRec*> rows_; // ranked, Dropped ones among them until Compact
    mutable std::vector<TUserListRec*> pending_; // shown rows not yet ranked in, arrival order
    mutable size_t dropped_ = 0;
    mutable bool deferred_ = false;
    mutable bool changed_ = false; // the listener has not heard of a change yet
    uint32_t nextSeq_ = 0;
    uint64_t searchEpoch_ = 0;
    int tab_ = 0;
};
