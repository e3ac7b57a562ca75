/*
 * Keeps a room's members and the ranked rows a view shows for them. AddUser stores a record,
 * indexes it by id and queues its row; Settle removes dropped rows, ranks the queued ones into
 * rows_ and tells the View. RowState says where a record's row stands. While deferred_ is set,
 * changes gather until Flush or a call that needs settled rows, such as RowOf. Rows are found by
 * binary search on SortKey and RowSeq, so a row must be taken out before its key changes.
 */
#include "Client/ClientUI/room/UserListModel.h"

#include "Client/ClientUI/room/UserSearch.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/win/Encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace userlist {

namespace {
// The tables go by the low byte: role 306 (0x132) counts as 50.
int LowRole(int16_t ARole) { return ARole & 0xFF; }
// Both parts must hold: star 2018 counts with level 2010 but not with level 1030.
bool IsStar(int16_t AStar, int16_t ALevel) { return AStar >= 2016 && AStar <= 2023 && ALevel / 100 == 20; }

// First frame of the level's four-frame animation, -1 none.
int LevelIconBase(int16_t ALevel)
{
    switch (ALevel) {
    case 100: return 47;
    case 1010: return 59;
    case 1020: return 51;
    case 1030: return 55;
    case 1040: return 71;
    case 1050: return 75;
    case 1060: return 79;
    case 2010: return 83;
    case 2011: return 87;
    case 2012: return 91;
    case 2013: return 95;
    case 2014: return 99;
    case 2015: return 103;
    case 2025: return 115;
    case 2500: return 127;
    // Levels 2016 to 2023 share one animation; other unlisted levels have no icon.
    default: return ALevel >= 2016 && ALevel <= 2023 ? 107 : -1;
    }
}
} // namespace

// Three steps, later ones overruling earlier: the level picks a key, a star lifts it to at least
// 130, and a listed role replaces it outright. Level 2013 gives 100, star 2018 makes that 130, and
// role 235 ends at 35. With nothing listed the key is 10.
int16_t GetSortKey(int16_t ARole, int16_t ALevel, int16_t AStar)
{
    int key = 10;
    switch (ALevel) {
    case 1010: key = 60; break;
    case 1020: key = 65; break;
    case 1030: key = 210; break;
    case 1040: key = 220; break;
    case 1050: key = 230; break;
    case 1060: key = 50; break;
    case 2010: key = 70; break;
    case 2011: key = 80; break;
    case 2012: key = 90; break;
    case 2013: key = 100; break;
    case 2014: key = 110; break;
    case 2015: key = 120; break;
    case 2025: key = 150; break;
    case 2500: key = 68; break;
    default: break;
    }
    // Raises but doesn't lower: level 2025 keeps its 150.
    if (IsStar(AStar, ALevel) && key < 130)
        key = 130;
    switch (LowRole(ARole)) {
    case 25: key = 68; break;
    case 49: key = 160; break;
    case 50: key = 170; break;
    case 60: key = 20; break;
    case 70: key = 30; break;
    case 100: key = 280; break;
    case 200: key = 270; break;
    case 235: key = 35; break;
    case 255: key = 40; break;
    default: break;
    }
    return static_cast<int16_t>(key);
}

// Level or role alone is enough. MicIcon, ComputeIcons and GetHintText all ask here, so a change
// affects the camera icon, the level icon's place and the hints together.
bool IsStealthUser(int16_t ARole, int16_t ALevel)
{
    return ALevel == 1050 || ALevel == 1060 || LowRole(ARole) == 100 || LowRole(ARole) == 200;
}

bool IsManagerShown(int16_t ARole, int16_t ALevel)
{
    const int r = LowRole(ARole);
    return ARole > 24 && ALevel != 1050 && ALevel != 1060 && r != 49 && r != 50 && r != 100 && r != 200;
}

// A microphone state wins over the camera: state 1 gives image 42, while 41 itself is the
// camera's, withheld for stealth users.
TUserIconAnim MicIcon(const TUserListRec& ARec)
{
    if (ARec.MicState > 0)
        return TUserIconAnim::Static(41 + ARec.MicState);
    if (ARec.HasCamera && !IsStealthUser(ARec.Role, ARec.Level))
        return TUserIconAnim::Static(41);
    return {};
}

void ComputeIcons(TUserListRec& ARec)
{
    // Faces are images 0 to 38, since 39 is the chat ban's; an index outside that range falls back
    // to 0.
    const int face = ARec.FaceIndex >= 0 && ARec.FaceIndex <= 38 ? ARec.FaceIndex : 0;
    int b = LevelIconBase(ARec.Level);
    if (IsStar(ARec.Star, ARec.Level))
        b = 107;
    // From here on the last match wins, so the order of these tests is part of the rule.
    switch (LowRole(ARec.Role)) {
    case 25:
    case 50: b = 127; break;
    case 60: b = 131; break;
    case 70: b = 135; break;
    case 100: b = 143; break;
    case 200: b = 147; break;
    case 235: b = 67; break;
    case 255: b = 139; break;
    default: break;
    }
    if (ARec.Level == 2500)
        b = 127;
    // The whole role is compared here, not its low byte. Level 2500 with role 100 goes 143, 127,
    // 143, while role 356, whose low byte is also 100, stays at 127.
    if (ARec.Role == 100)
        b = 143;
    if (ARec.Role == 200)
        b = 147;
    const TUserIconAnim level = b >= 0 ? TUserIconAnim::Frames(b) : TUserIconAnim{};
    ARec.Icons[0] = level;
    ARec.Icons[1] = MicIcon(ARec);
    ARec.Icons[2] = TUserIconAnim::Static(ARec.ChatBanned ? 39 : face);
    // A stealth user's level icon moves from the first slot to the third in place of the face; a
    // chat ban still takes that slot.
    if (IsStealthUser(ARec.Role, ARec.Level)) {
        ARec.Icons[0] = {};
        ARec.Icons[2] = ARec.ChatBanned ? TUserIconAnim::Static(39) : level;
    }
    // Comes last, so these two roles take the third slot whatever was put there before.
    if (LowRole(ARec.Role) == 49)
        ARec.Icons[2] = TUserIconAnim::Frames(123);
    else if (LowRole(ARec.Role) == 50)
        ARec.Icons[2] = TUserIconAnim::Frames(151);
}

bool ShownInTab(const TUserListRec& ARec, int ATab)
{
    switch (ATab) {
    case 1: return ARec.Role >= 25 && ARec.Role <= 255;
    case 2: return ARec.MicState >= 1 && ARec.MicState <= 20;
    default: return true;
    }
}

std::string GetHintText(const TUserListRec& ARec, int AColumn)
{
    // Just the first two columns are silenced; column 2 still gives the title.
    if (IsStealthUser(ARec.Role, ARec.Level) && (AColumn == 0 || AColumn == 1))
        return {};
    switch (AColumn) {
    case 0:
    case 2: return GetUserTitle(ARec.Role, ARec.Level, ARec.Star);
    case 1:
        if (ARec.MicState > 0)
            return GetMicKindName(ARec.MicState);
        return ARec.HasCamera ? "摄像头" : "";
    case 3:
    case 4: return std::string(ARec.NickName) + "\r(" + std::to_string(ARec.UserID) + ")";
    default: return {};
    }
}

// Copies as many whole characters as fit in AMax bytes: with 29 of 30 used, a two-byte character
// is left out rather than split. AMax must stay below the size of NickName, because GetHintText
// reads it as a zero-terminated string.
void SetNick(TUserListRec& ARec, const std::string& ANick, size_t AMax)
{
    size_t n = 0;
    while (n < ANick.size() && ANick[n] != '\0') {
        const size_t w = win::CharLen(ANick, n);
        if (n + w > AMax)
            break;
        n += w;
    }
    std::memset(ARec.NickName, 0, sizeof ARec.NickName);
    std::memcpy(ARec.NickName, ANick.data(), n);
}

} // namespace userlist

using namespace userlist;

// ATab indexes both arrays directly, so it must be 0, 1 or 2.
std::string TUserListRows::Caption(int ATab) const
{
    static const char* const kFormats[] = {"全部/%d", "管理/%d", "麦序/%d"};
    const int counts[] = {AllCount, ManagerCount, MicCount};
    char buf[32];
    std::snprintf(buf, sizeof buf, kFormats[ATab], counts[ATab]);
    return buf;
}

// Judges the record by its present fields, so RemoveUser has to call it while the record is still
// filled in.
void TUserListRows::Count(const TUserListRec& ARec, int ADelta)
{
    if (ARec.UserID > 0)
        AllCount += ADelta;
    if ((ARec.Role & 0xFF) >= 25)
        ManagerCount += ADelta;
    if (ARec.MicState >= 1 && ARec.MicState <= 20)
        MicCount += ADelta;
    if (View)
        View->CountersChanged();
}

size_t TUserIdIndex::Home(int32_t AUserID) const
{
    // Fibonacci hashing: ids handed out in a row spread over the table.
    return (static_cast<uint32_t>(AUserID) * 0x9E3779B1u) & (slots_.size() - 1);
}

// Walks from the id's home slot to the first empty one. The loop has no other end, so it relies on
// Insert keeping the table at most half full.
TUserListRec* TUserIdIndex::Find(int32_t AUserID) const
{
    if (slots_.empty())
        return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(AUserID);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.Rec)
            return nullptr;
        if (s.Id == AUserID)
            return s.Rec;
    }
}

void TUserIdIndex::Grow()
{
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 64 : old.size() * 2);
    // Insert counts the entries again. It can't call Grow in turn, as the new table has twice the
    // slots.
    count_ = 0;
    for (const Slot& s : old)
        if (s.Rec)
            Insert(s.Id, s.Rec);
}

// Doesn't look for the id first; AddUser makes sure it is new.
void TUserIdIndex::Insert(int32_t AUserID, TUserListRec* ARec)
{
    // At most half full, so that every probe is short and ends on an empty slot.
    if ((count_ + 1) * 2 > slots_.size())
        Grow();
    // Taken after Grow, which changes the table's size.
    const size_t mask = slots_.size() - 1;
    size_t i = Home(AUserID);
    while (slots_[i].Rec)
        i = (i + 1) & mask;
    slots_[i] = Slot{AUserID, ARec};
    ++count_;
}

void TUserIdIndex::Erase(int32_t AUserID)
{
    if (slots_.empty())
        return;
    const size_t mask = slots_.size() - 1;
    size_t i = Home(AUserID);
    while (slots_[i].Rec && slots_[i].Id != AUserID)
        i = (i + 1) & mask;
    if (!slots_[i].Rec)
        return;
    slots_[i].Rec = nullptr;
    --count_;
    // Later entries of the run move back into the hole unless their home
    // lies after it (cyclically), so no search ever stops short of them.
    for (size_t j = (i + 1) & mask; slots_[j].Rec; j = (j + 1) & mask) {
        const size_t home = Home(slots_[j].Id);
        // With the hole at 5, an entry at 7 stays if its home is 6 but moves if its home is 5.
        // Across the end, with the hole at 62 and the entry at 1, home 63 stays and home 60 moves.
        const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays)
            continue;
        slots_[i] = slots_[j];
        slots_[j].Rec = nullptr;
        i = j;
    }
}

void TUserIdIndex::Clear()
{
    std::vector<Slot>().swap(slots_);
    count_ = 0;
}

TUserListRec* TUserListRows::FindUser(int32_t AUserID) const { return index_.Find(AUserID); }

namespace {
constexpr size_t kBlock = 1024; // records in one block of the store
}

// Returned pointers stay valid as the store grows, because store_ holds pointers to blocks and the
// blocks themselves don't move.
TUserListRec* TUserListRows::NewRecord()
{
    // A freed record is used again; else the next of a block of kBlock.
    if (!free_.empty()) {
        TUserListRec* rec = free_.back();
        free_.pop_back();
        *rec = TUserListRec{};
        return rec;
    }
    if (store_.empty() || storeUsed_ == kBlock) {
        store_.push_back(std::make_unique<TUserListRec[]>(kBlock));
        // A parallel block: a record's search texts have the same block and offset as the record.
        searchTexts_.push_back(std::make_unique<std::shared_ptr<const TSearchTexts>[]>(kBlock));
        storeUsed_ = 0;
    }
    return &store_.back()[storeUsed_++];
}

// Finds the block whose address range holds the record and uses the same offset in the parallel
// block, so the record needs no field for its texts.
std::shared_ptr<const TSearchTexts>& TUserListRows::SearchTextsOf(const TUserListRec* ARec)
{
    for (size_t b = 0; b < store_.size(); ++b) {
        const TUserListRec* first = store_[b].get();
        if (ARec >= first && ARec < first + kBlock)
            return searchTexts_[b][static_cast<size_t>(ARec - first)];
    }
    static std::shared_ptr<const TSearchTexts> none; // not a record of this list
    none.reset();
    return none;
}

void TUserListRows::SearchTextsChanged(const TUserListRec* ARec)
{
    SearchTextsOf(ARec).reset();
    ++searchEpoch_;
}

namespace {
// Rows are ranked by key, highest first, then in the order they were placed.
bool RanksBefore(const TUserListRec* a, const TUserListRec* b)
{
    // RowSeq differs for every placed row, so no two rows tie and RowOf can find the exact one by
    // binary search.
    return a->SortKey != b->SortKey ? a->SortKey > b->SortKey : a->RowSeq < b->RowSeq;
}

// Sorts by key, highest first, keeping the given order among equals.
void RankByKey(std::vector<TUserListRec*>& AList)
{
    if (AList.size() <= 64) {
        std::stable_sort(AList.begin(), AList.end(),
                         [](const TUserListRec* a, const TUserListRec* b) { return a->SortKey > b->SortKey; });
        return;
    }
    // Keys are small numbers: a counting sort by key, highest first, keeps
    // the order among equals in one pass.
    const auto [lo, hi] = std::minmax_element(
        AList.begin(), AList.end(), [](const TUserListRec* a, const TUserListRec* b) { return a->SortKey < b->SortKey; });
    const int top = (*hi)->SortKey, span = top - (*lo)->SortKey + 1;
    // One slot more than there are keys: counts are entered one place ahead, so the running sums
    // become start positions. In small, keys 70, 280, 70 give start[0] = 0 and start[210] = 1,
    // placing 280 first and the two 70s after it in their order.
    std::vector<size_t> start(static_cast<size_t>(span) + 1, 0);
    for (const TUserListRec* p : AList)
        ++start[static_cast<size_t>(top - p->SortKey) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<TUserListRec*> sorted(AList.size());
    for (TUserListRec* p : AList)
        sorted[start[static_cast<size_t>(top - p->SortKey)]++] = p;
    AList.swap(sorted);
}
} // namespace

void TUserListRows::Flush() const
{
    deferred_ = false;
    Settle();
}

void TUserListRows::Compact() const
{
    // remove_if keeps the remaining rows in order, so rows_ stays ranked without another sort.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](TUserListRec* r) {
                                   if (r->RowState != TUserListRec::TRowState::Dropped)
                                       return false;
                                   r->RowState = TUserListRec::TRowState::None;
                                   return true;
                               }),
                rows_.end());
    dropped_ = 0;
    // Records of members who left may be handed out again now that no row
    // points at them.
    free_.insert(free_.end(), released_.begin(), released_.end());
    released_.clear();
}

void TUserListRows::Settle() const
{
    // Dropped rows go first: their records may already carry a new key, which would upset the
    // order the searches and the merge below depend on.
    if (dropped_)
        Compact();
    if (!pending_.empty()) {
        std::vector<TUserListRec*> pending;
        pending.swap(pending_);
        for (TUserListRec* p : pending)
            p->RowState = TUserListRec::TRowState::Ranked;
        // pending_ is in RowSeq order, so a sort that is stable by key yields exactly the order of
        // RanksBefore.
        RankByKey(pending);
        // Newcomers were placed last: after the rows already shown of their key.
        if (pending.size() <= 8) {
            // A few newcomers are inserted one by one; more than 8 are merged in a single pass
            // instead of shifting the rows for each.
            for (TUserListRec* p : pending)
                rows_.insert(std::upper_bound(rows_.begin(), rows_.end(), p, RanksBefore), p);
        } else {
            std::vector<TUserListRec*> merged(rows_.size() + pending.size());
            std::merge(rows_.begin(), rows_.end(), pending.begin(), pending.end(), merged.begin(), RanksBefore);
            rows_.swap(merged);
        }
    }
    if (changed_) {
        // Cleared before the call, so a view that calls back into RowOf doesn't set off a second
        // notice.
        changed_ = false;
        if (View)
            View->RowsChanged();
    }
}

void TUserListRows::Changed() const
{
    changed_ = true;
    if (!deferred_)
        Settle();
}

// Settles first, even within a batch, so the returned index fits the rows as they are now. Gives
// -1 for null or a record without a row.
int TUserListRows::RowOf(const TUserListRec* ARec) const
{
    if (!ARec)
        return -1;
    Settle();
    if (ARec->RowState != TUserListRec::TRowState::Ranked)
        return -1;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), ARec, RanksBefore);
    return it != rows_.end() && *it == ARec ? static_cast<int>(it - rows_.begin()) : -1;
}

// Squeezes out the holes RemoveUser left and renumbers UserPos, which RemoveUser uses to find a
// record's place.
const std::vector<TUserListRec*>& TUserListRows::Users() const
{
    if (holes_) {
        users_.erase(std::remove(users_.begin(), users_.end(), nullptr), users_.end());
        holes_ = 0;
        for (size_t i = 0; i < users_.size(); ++i)
            users_[i]->UserPos = static_cast<uint32_t>(i);
    }
    return users_;
}

bool TUserListRows::AddUser(int32_t AUserID, const std::string& ANickName, int16_t AReserved, int16_t ARole,
                            int16_t ALevel, int16_t AStar, int16_t AMicState, int16_t AFaceIndex, bool AHasCamera,
                            bool AHidden, bool AChatBanned, int32_t ASealIndex)
{
    if (FindUser(AUserID))
        return false;
    TUserListRec* rec = NewRecord();
    rec->UserID = AUserID;
    SetNick(*rec, ANickName, 30);
    rec->Reserved = AReserved;
    rec->Role = ARole;
    rec->Level = ALevel;
    rec->Star = AStar;
    rec->MicState = AMicState;
    rec->FaceIndex = AFaceIndex;
    rec->HasCamera = AHasCamera;
    rec->Hidden = AHidden;
    rec->ChatBanned = AChatBanned;
    rec->SealIndex = ASealIndex;
    // Set before AddUserRow, which ranks the row at once when no batch is running.
    rec->SortKey = GetSortKey(ARole, ALevel, AStar);
    rec->IsManager = IsManagerShown(ARole, ALevel);
    TUserListRec& r = *rec;
    index_.Insert(AUserID, &r);
    r.UserPos = static_cast<uint32_t>(users_.size());
    users_.push_back(rec);
    ++searchEpoch_;
    AddUserRow(r);
    Count(r, +1);
    return true;
}

void TUserListRows::AddUserRow(TUserListRec& ARec)
{
    ComputeIcons(ARec);
    ShowRow(ARec);
}

// Queues a row if the current tab shows the member. The fresh RowSeq puts a row that was taken out
// and shown again behind the others of its key.
void TUserListRows::ShowRow(TUserListRec& ARec)
{
    if (!ShownInTab(ARec, tab_))
        return;
    using S = TUserListRec::TRowState;
    if (ARec.RowState == S::Pending || ARec.RowState == S::Ranked)
        return; // one row a member
    if (ARec.RowState == S::Dropped)
        Compact(); // its old row goes before the new one comes
    // Placed after the rows of its key already there: equal keys keep the
    // order they came in.
    ARec.RowSeq = ++nextSeq_;
    ARec.RowState = S::Pending;
    pending_.push_back(&ARec);
    Changed();
}

void TUserListRows::DeleteRow(TUserListRec* ARec)
{
    using S = TUserListRec::TRowState;
    switch (ARec->RowState) {
    case S::Pending:
        // This row has not reached rows_, so the view needs no notice.
        pending_.erase(std::find(pending_.begin(), pending_.end(), ARec));
        ARec->RowState = S::None;
        return;
    case S::Ranked:
        // Marking lets Compact remove a whole batch in one pass, where erasing would shift the
        // rows behind for each member.
        if (deferred_) {
            // Taken out with the others of the batch.
            ARec->RowState = S::Dropped;
            ++dropped_;
        } else {
            // The search goes by rank, so SortKey and RowSeq must still be the ones the row was
            // placed with.
            const int index = RowOf(ARec);
            rows_.erase(rows_.begin() + index);
            ARec->RowState = S::None;
        }
        Changed();
        return;
    default: return;
    }
}

bool TUserListRows::RemoveUser(int32_t AUserID)
{
    TUserListRec* rec = FindUser(AUserID);
    if (!rec)
        return false;
    // A hole instead of an erase keeps the UserPos of the others right.
    users_[rec->UserPos] = nullptr;
    ++holes_;
    // Squeezing waits until holes outnumber members: 101 holes in 200 places do it, 100 don't.
    // This spreads its cost over many removals.
    if (holes_ > 64 && holes_ * 2 > users_.size())
        Users();
    index_.Erase(AUserID);
    DeleteRow(rec);
    Count(*rec, -1);
    // The texts belong to the record's place in the store and would otherwise pass to the next
    // member given this record.
    SearchTextsChanged(rec);
    (rec->RowState == TUserListRec::TRowState::Dropped ? released_ : free_).push_back(rec);
    if (UserCount() == 0) {
        // The last one left: the room's memory goes back, not only to this list.
        if (dropped_)
            Compact();
        FreeStore();
    }
    return true;
}

// Ends the life of all records, so callers first make sure no row points at one. Swapping with an
// empty vector gives back the memory that clear() would keep.
void TUserListRows::FreeStore()
{
    ++searchEpoch_;
    std::vector<TUserListRec*>().swap(users_);
    std::vector<TUserListRec*>().swap(free_);
    std::vector<TUserListRec*>().swap(released_);
    holes_ = 0;
    if (rows_.empty() && pending_.empty()) {
        std::vector<TUserListRec*>().swap(rows_);
        std::vector<TUserListRec*>().swap(pending_);
    }
    index_.Clear();
    store_.clear();
    searchTexts_.clear();
    storeUsed_ = 0;
}

void TUserListRows::DeleteRows()
{
    // Resetting the state lets ShowRow queue the same records again, as SetTab does.
    for (TUserListRec* r : rows_)
        r->RowState = TUserListRec::TRowState::None;
    for (TUserListRec* r : pending_)
        r->RowState = TUserListRec::TRowState::None;
    rows_.clear();
    pending_.clear();
    dropped_ = 0;
    free_.insert(free_.end(), released_.begin(), released_.end());
    released_.clear();
    Changed();
}

void TUserListRows::ClearUsers()
{
    // Must come before FreeStore, because it writes to the records that FreeStore destroys.
    DeleteRows();
    FreeStore();
    AllCount = ManagerCount = MicCount = 0;
    if (View)
        View->CountersChanged();
}

void TUserListRows::FillRows()
{
    // Goes in order of arrival, so members with equal keys are numbered, and later shown, in that
    // order.
    for (TUserListRec* u : users_)
        if (u)
            ShowRow(*u);
}

void TUserListRows::SetTab(int ATab)
{
    tab_ = ATab;
    // Inside a caller's batch the flush is left to the caller; otherwise the view hears of the new
    // rows once, not first of an empty list.
    const bool batch = deferred_;
    Defer();
    DeleteRows();
    FillRows();
    if (!batch)
        Flush();
}

bool TUserListRows::SetChatBanned(int32_t AUserID, bool ABanned)
{
    TUserListRec* r = FindUser(AUserID);
    if (!r)
        return false;
    r->ChatBanned = ABanned;
    DeleteRow(r);
    AddUserRow(*r);
    return true;
}

bool TUserListRows::SetUserSeal(int32_t AUserID, int32_t ASealIndex)
{
    TUserListRec* r = FindUser(AUserID);
    if (!r)
        return false;
    r->SealIndex = ASealIndex;
    // The seal has no part in the sort key, so the row keeps its place and is merely redrawn.
    if (const int i = RowOf(r); i >= 0 && View)
        View->RowIconsChanged(i, *r);
    return true;
}

bool TUserListRows::SetUserMic(int32_t AUserID, int16_t AMicState)
{
    TUserListRec* r = FindUser(AUserID);
    if (!r)
        return false;
    // Just a change across zero counts: going from state 1 to 2 leaves MicCount alone.
    if (r->MicState <= 0 && AMicState > 0)
        ++MicCount;
    else if (r->MicState > 0 && AMicState <= 0)
        --MicCount;
    r->MicState = AMicState;
    SearchTextsChanged(r);
    r->Icons[1] = MicIcon(*r);
    if (View) {
        View->CountersChanged();
        if (const int i = RowOf(r); i >= 0)
            View->RowIconsChanged(i, *r);
    }
    return true;
}

bool TUserListRows::SetUserRole(int32_t AUserID, int16_t ARole)
{
    TUserListRec* r = FindUser(AUserID);
    if (!r)
        return false;
    if (r->Role > 24)
        --ManagerCount;
    DeleteRow(r); // found by its old rank
    r->Role = ARole;
    SearchTextsChanged(r);
    // Worked out between taking the old row out and placing the new one, so both use the key that
    // fits them.
    r->SortKey = GetSortKey(ARole, r->Level, r->Star);
    AddUserRow(*r);
    if (ARole > 24)
        ++ManagerCount;
    if (View)
        View->CountersChanged();
    return true;
}

bool TUserListRows::RenameUser(int32_t AUserID, const std::string& ANickName, int16_t AFaceIndex)
{
    TUserListRec* r = FindUser(AUserID);
    if (!r)
        return false;
    SetNick(*r, ANickName, 31);
    SearchTextsChanged(r);
    // Set before AddUserRow, which computes the face icon from it.
    r->FaceIndex = AFaceIndex;
    DeleteRow(r);
    AddUserRow(*r);
    return true;
}

void TUserListRows::HideStealthRoles()
{
    // Collected first and applied afterwards, so the walk is over before SetUserRole changes roles
    // and calls the view. Level 2010 gives role 20, which no longer counts as a manager.
    std::vector<std::pair<int32_t, int16_t>> changes;
    for (const TUserListRec* u : Users())
        if (u->Role == 100 || u->Role == 200)
            changes.emplace_back(u->UserID, static_cast<int16_t>(u->Level / 100));
    for (auto [id, role] : changes)
        SetUserRole(id, role);
}

void TUserListRows::Animate()
{
    // Settled first, so the indexes reported below match the rows the view knows.
    Settle();
    for (size_t i = 0; i < rows_.size(); ++i) {
        bool moved = false;
        for (TUserIconAnim& a : rows_[i]->Icons) {
            if (a.First == a.Last)
                continue;
            // Steps one frame and wraps: with First 47 and Last 50, 50 is followed by 47. Icons
            // with a single frame were skipped above, so a row without animation isn't redrawn.
            a.Current = a.Current == a.Last ? a.First : static_cast<int16_t>(a.Current + 1);
            moved = true;
        }
        if (moved && View)
            View->RowIconsChanged(static_cast<int>(i), *rows_[i]);
    }
}
