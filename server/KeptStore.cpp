/*
 * Keeps accounts and rooms in one SQLite database. Open imports the files of earlier versions
 * once, in one transaction with the mark that says so, then reads accounts and rooms back for the
 * service. After StartWriter, Submit queues batches and the writer thread commits what has
 * gathered, telling the outcome of each batch through done. mutex_ guards the queue, the sequence
 * numbers and the failure state, while the writer works on the database outside it. OpenKept is
 * the way to single rooms without import or writer.
 */
#include "server/KeptStore.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Synchronize.h" // the clocks, without <chrono>
#include "server/AccountState.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

namespace server {

namespace {

// The files of earlier versions, imported once and never written.
const char* const kOldFiles[] = {"accounts.state", "accounts.mirror", "service.state"};

// These numbers are stored in room_items.kind, so a value keeps its meaning for good. ReadRooms
// takes kManager to kKnown as the valid range; a new kind at the end must move that bound too.
enum ItemKind { kManager = 0, kBlacklist = 1, kAddressBan = 2, kChatBan = 3, kKnown = 4 };

// Run at each Open, and leaves tables that exist as they are. The column order must hold: rows are
// inserted without column names and read with SELECT *, so parameters count from 1 and columns
// from 0 in this order. Names and texts are blobs, which SQLite stores byte for byte whatever
// their code page.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value);
CREATE TABLE IF NOT EXISTS accounts(id INTEGER PRIMARY KEY, name BLOB, registered INTEGER, visitor INTEGER,
  gold INTEGER, points INTEGER, nickname BLOB, face INTEGER, md5 BLOB, last_used INTEGER, used INTEGER,
  network BLOB, known BLOB);
CREATE TABLE IF NOT EXISTS rooms(id INTEGER PRIMARY KEY, saved INTEGER, name BLOB, password BLOB, note BLOB,
  welcome BLOB, notice1 BLOB, notice2 BLOB, notice3 BLOB, entry_right INTEGER, public_chat_right INTEGER,
  private_chat_right INTEGER, mic_right INTEGER, dice INTEGER, gift_speed INTEGER, owner1 INTEGER, owner2 INTEGER);
CREATE TABLE IF NOT EXISTS room_items(room INTEGER, kind INTEGER, seq INTEGER, item BLOB, until INTEGER);
CREATE INDEX IF NOT EXISTS room_items_room ON room_items(room);
CREATE TABLE IF NOT EXISTS imported(file TEXT PRIMARY KEY, present INTEGER, size INTEGER, mtime INTEGER, md5 TEXT);
)";

// A prepared statement, finalized when it goes.
class Stmt {
public:
    // A failed prepare leaves s_ null, and the failure shows at the first Step or Run instead of
    // here.
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    Stmt& Bind(int i, int64_t v)
    {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Stmt& Bind(int i, std::string_view v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of
        // std::to_string may be gone before the statement runs.
        sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW or SQLITE_DONE, or an error.
    int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    // For statements that return no rows; a row coming back counts as failure. The reset and the
    // cleared bindings make the statement ready for its next use.
    bool Run()
    {
        const int rc = Step();
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        return rc == SQLITE_DONE;
    }
    void Reset()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
    // A column's whole number within [lo, hi]; none for another value (a
    // text, a real, a blob, NULL), which SQLite would read as some number.
    std::optional<int64_t> Whole(int i, int64_t lo, int64_t hi) const
    {
        if (sqlite3_column_type(s_, i) != SQLITE_INTEGER || Int(i) < lo || Int(i) > hi)
            return std::nullopt;
        return Int(i);
    }
    std::string Text(int i) const
    {
        // Null comes back for NULL and for an empty blob, and both read as an empty string.
        const void* p = sqlite3_column_blob(s_, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s_, i)))
                 : std::string();
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string Said(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

std::string Joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& x : items)
        out += (out.empty() ? "" : ",") + x;
    return out;
}

// Parameter n is column n - 1 in SectionOf: gold is 5 here and 4 there. The row replaces the
// account's old one whole, so each field must be set.
bool PutAccount(Stmt& put, const Account& a)
{
    return put.Bind(1, a.UserID)
        .Bind(2, a.Name)
        .Bind(3, a.Registered ? 1 : 0)
        .Bind(4, a.Visitor ? 1 : 0)
        .Bind(5, a.Gold)
        .Bind(6, a.Points)
        .Bind(7, a.NickName)
        .Bind(8, a.FaceIndex)
        .Bind(9, a.PasswordMD5)
        .Bind(10, a.LastUsed)
        .Bind(11, a.EverUsed ? 1 : 0)
        .Bind(12, a.Network)
        .Bind(13, Joined(a.KnownAddresses))
        .Run();
}

const char* const kPutAccount = "INSERT OR REPLACE INTO accounts VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Replaces what the database holds of the room instead of comparing: its rows go, then the present
// state is inserted. The caller has to hold a transaction, or a failure halfway would lose the old
// rows.
bool PutRoom(sqlite3* db, int32_t id, const KeptRoom& k)
{
    Stmt drop(db, "DELETE FROM rooms WHERE id=?"), dropItems(db, "DELETE FROM room_items WHERE room=?");
    if (!drop.Bind(1, id).Run() || !dropItems.Bind(1, id).Run())
        return false;
    // A room that keeps nothing has no row at all, and ReadRoom reports it as not found.
    if (k.KeepsNothing())
        return true;
    const RoomConfig& c = k.Cfg;
    Stmt put(db, "INSERT INTO rooms VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    put.Bind(1, id).Bind(2, k.Saved ? 1 : 0).Bind(3, c.Name).Bind(4, c.Password).Bind(5, k.RoomNote);
    for (int i = 0; i < 4; ++i)
        put.Bind(6 + i, c.Notices[i]);
    put.Bind(10, c.EntryRight).Bind(11, c.PublicChatRight).Bind(12, c.PrivateChatRight).Bind(13, c.MicRight);
    put.Bind(14, c.DiceAllowed ? 1 : 0).Bind(15, k.GiftSpeed).Bind(16, c.Owner1ID).Bind(17, c.Owner2ID);
    if (!put.Run())
        return false;
    Stmt item(db, "INSERT INTO room_items VALUES(?,?,?,?,?)");
    int64_t seq = 0;
    // seq runs on across the kinds and ReadRooms sorts by it, so Managers and Known come back in
    // the order they had.
    auto add = [&](int kind, std::string_view text, int64_t until) {
        return item.Bind(1, id).Bind(2, kind).Bind(3, seq++).Bind(4, text).Bind(5, until).Run();
    };
    bool ok = true;
    if (k.Saved)
        for (int32_t m : c.Managers)
            ok = ok && add(kManager, std::to_string(m), 0);
    for (int32_t m : k.Blacklist)
        ok = ok && add(kBlacklist, std::to_string(m), 0);
    for (const std::string& a : k.AddressBans)
        ok = ok && add(kAddressBan, a, 0);
    for (const auto& [m, until] : k.ChatBans)
        ok = ok && add(kChatBan, std::to_string(m), until);
    for (const std::string& a : k.Known)
        ok = ok && add(kKnown, a, 0);
    return ok;
}

// How a number column that holds no number of its field is told.
std::string NoNumber(const Stmt& get, int column, int64_t lo, int64_t hi)
{
    return " holds \"" + get.Text(column) + "\", which is no number from " + std::to_string(lo) + " to " +
           std::to_string(hi);
}

// The rooms' rows. A value that does not read (a room id past 32 bits, a
// number column holding no number of its field, an entry that is no user id
// or of a kind this version does not know) is left out and told to damage:
// it is never taken as 0, nor as another room's.
void ReadRooms(sqlite3* db, std::map<int32_t, KeptRoom>& rooms, const char* where, int32_t only,
               std::vector<std::string>* damage = nullptr)
{
    auto said = [&](std::string what) {
        if (damage)
            damage->push_back(std::move(what));
    };
    // where and only go together: a nonzero only fills the one parameter that where must then
    // contain, and 0 reads all rooms.
    Stmt get(db, (std::string("SELECT * FROM rooms") + where).c_str());
    if (only)
        get.Bind(1, only);
    while (get.Step() == SQLITE_ROW) {
        const std::string room = "room " + std::to_string(get.Int(0));
        const auto id = get.Whole(0, INT32_MIN, INT32_MAX);
        if (!id) {
            said(room + " has an id past 32 bits; its row is passed over");
            continue;
        }
        // The room's entry is made here, before its items are read; the second loop passes over
        // items whose room has no entry.
        KeptRoom& k = rooms[static_cast<int32_t>(*id)];
        RoomConfig& c = k.Cfg;
        c.RoomID = static_cast<int32_t>(*id);
        c.Name = get.Text(2);
        c.Password = get.Text(3);
        k.RoomNote = get.Text(4);
        for (int i = 0; i < 4; ++i)
            c.Notices[i] = get.Text(5 + i);
        // A value out of range leaves the field at its default. The cast comes after the range
        // check, so it cuts nothing off.
        const auto number = [&](int column, const char* name, int64_t lo, int64_t hi, auto& field) {
            if (const auto v = get.Whole(column, lo, hi))
                field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
            else
                said(room + "'s " + name + NoNumber(get, column, lo, hi));
        };
        number(1, "saved", 0, 1, k.Saved);
        number(9, "entry_right", INT16_MIN, INT16_MAX, c.EntryRight);
        number(10, "public_chat_right", INT16_MIN, INT16_MAX, c.PublicChatRight);
        number(11, "private_chat_right", INT16_MIN, INT16_MAX, c.PrivateChatRight);
        number(12, "mic_right", INT16_MIN, INT16_MAX, c.MicRight);
        number(13, "dice", 0, 1, c.DiceAllowed);
        number(14, "gift_speed", 0, UINT32_MAX, k.GiftSpeed);
        number(15, "owner1", INT32_MIN, INT32_MAX, c.Owner1ID);
        number(16, "owner2", INT32_MIN, INT32_MAX, c.Owner2ID);
    }
    Stmt items(db, (std::string("SELECT room, kind, item, until FROM room_items") +
                    (only ? " WHERE room=?" : "") + " ORDER BY room, seq")
                       .c_str());
    if (only)
        items.Bind(1, only);
    while (items.Step() == SQLITE_ROW) {
        const auto id = items.Whole(0, INT32_MIN, INT32_MAX);
        auto it = id ? rooms.find(static_cast<int32_t>(*id)) : rooms.end();
        if (it == rooms.end())
            continue;
        KeptRoom& k = it->second;
        const std::string room = "room " + std::to_string(it->first);
        const std::string item = items.Text(2);
        // user matters for three kinds and until for chat bans alone, so a bad value in either is
        // no damage where the kind does not need it.
        const auto kind = items.Whole(1, kManager, kKnown);
        const auto user = ParseUserID(item);
        const auto until = items.Whole(3, INT64_MIN, INT64_MAX);
        if (!kind) {
            said(room + " holds an entry of a kind this version does not know (" + items.Text(1) + ")");
            continue;
        }
        if ((*kind == kManager || *kind == kBlacklist || *kind == kChatBan) && !user) {
            said(room + " holds \"" + item + "\", which is no user id");
            continue;
        }
        if (*kind == kChatBan && !until) {
            said(room + "'s chat ban of " + item + " ends at \"" + items.Text(3) + "\", which is no time");
            continue;
        }
        switch (*kind) {
        case kManager:
            k.Cfg.Managers.push_back(*user);
            break;
        case kBlacklist:
            k.Blacklist.insert(*user);
            break;
        case kAddressBan:
            k.AddressBans.insert(item);
            break;
        case kChatBan:
            k.ChatBans[*user] = *until;
            break;
        case kKnown:
            k.Known.push_back(item);
            break;
        }
    }
}

// An account's row as the sections of the old files read: one reader of
// what is valid for both. A number column that holds no number is told to
// damage and left out, as a section without it reads (the money and face
// accounts.ini gives, used now): SQLite would read it as 0.
KeptSection SectionOf(const Stmt& get, std::vector<std::string>& damage)
{
    KeptSection s;
    s["name"] = get.Text(1);
    if (get.Int(2))
        s["registered"] = "1";
    if (get.Int(3))
        s["visitor"] = "1";
    const auto number = [&](int column, const char* key, int64_t lo, int64_t hi) {
        if (const auto v = get.Whole(column, lo, hi))
            s[key] = std::to_string(*v);
        else
            damage.push_back("account [" + std::to_string(get.Int(0)) + "]'s " + key + NoNumber(get, column, lo, hi) +
                             "; it is not taken");
    };
    number(4, "gold", 0, INT32_MAX);
    number(5, "points", 0, INT32_MAX);
    s["nickname"] = get.Text(6);
    number(7, "faceindex", 0, INT16_MAX);
    s["passwordmd5"] = get.Text(8);
    number(9, "lastused", 0, INT64_MAX);
    if (get.Int(10))
        s["used"] = "1";
    s["network"] = get.Text(11);
    s["known"] = get.Text(12);
    return s;
}

struct FileSeen {
    bool present = false;
    int64_t size = 0, mtime = 0;
    std::string md5;
};

FileSeen Look(const std::string& path, bool hash)
{
    FileSeen f;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return f;
    f.present = true;
    f.size = st.st_size;
    // Nanoseconds in one number, so that a rewrite within the same second can still show: 2 s and
    // 5 ns give 2000000005.
    f.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (hash)
        f.md5 = Md5Hex(win::disk::ReadAll(path).value_or(std::string()));
    return f;
}

// A missing file is recorded too, as not present, so that ChangedFiles can tell later that it was
// made.
bool RecordFiles(sqlite3* db, const std::string& folder)
{
    Stmt put(db, "INSERT OR REPLACE INTO imported VALUES(?,?,?,?,?)");
    for (const char* name : kOldFiles) {
        const FileSeen f = Look(folder + name, true);
        // name is bound as a blob, and SQLite never finds a blob equal to a text. ChangedFiles
        // looks it up through the same Bind; a query with the name as a text literal would find no
        // row.
        if (!put.Bind(1, name).Bind(2, f.present).Bind(3, f.size).Bind(4, f.mtime).Bind(5, f.md5).Run())
            return false;
    }
    return true;
}

// The files changed since they were recorded: what was found, or empty.
std::string ChangedFiles(sqlite3* db, const std::string& folder)
{
    std::string found;
    Stmt get(db, "SELECT present, size, mtime, md5 FROM imported WHERE file=?");
    for (const char* name : kOldFiles) {
        get.Bind(1, name);
        FileSeen was;
        if (get.Step() == SQLITE_ROW)
            was = {get.Int(0) != 0, get.Int(1), get.Int(2), get.Text(3)};
        get.Reset();
        // The cheap look goes first: the file is read and hashed only when size or time differ.
        // One touched or copied back with the same content does not count as changed.
        FileSeen now = Look(folder + name, false);
        // A file gone is the operator's tidying, not an older build's work:
        // no build removes them, and the database holds what they held.
        if (!now.present || (was.present && now.size == was.size && now.mtime == was.mtime))
            continue;
        if (now.present && was.present && Look(folder + name, true).md5 == was.md5)
            continue;
        found += std::string(found.empty() ? "" : "; ") + name +
                 (!was.present ? " was made" : " was written");
    }
    return found;
}

// Runs inside Open's transaction, so returning false undoes what was written. When a write to the
// database fails, error is not set here and Open supplies SQLite's message. accounts is a copy, so
// Open's own list stays as it came until the rows are read back.
bool Import(sqlite3* db, const std::string& folder, std::vector<Account> accounts, bool asked, std::string* error,
            std::vector<std::string>* notes)
{
    ServiceState service;
    bool writtenBack = false;
    if (!ImportKeptFiles(accounts, service, folder, error, notes, &writtenBack))
        return false;
    if (writtenBack && !asked) {
        // Two files that disagree: which is right is the operator's word.
        if (error)
            *error = "accounts.state in " + folder +
                     " was written back by an older version after accounts.mirror was written; nothing was read "
                     "or changed. To take accounts.state as it stands (the older version's accounts; the mirror "
                     "is passed over):\n  quenlo-server --data " + folder +
                     " --import-files\nor put back the accounts.state of the same write as accounts.mirror.";
        return false;
    }
    // The next id lies above every account's, whatever the files say. It is reckoned in 64 bits:
    // an account with id 2147483647 gives 2147483648, which is cut to 2147483647 when stored.
    int64_t next = service.NextID;
    Stmt put(db, kPutAccount);
    for (const Account& a : accounts) {
        next = std::max<int64_t>(next, int64_t(a.UserID) + 1);
        if (!PutAccount(put, a))
            return false;
    }
    // An id that is no account may be given to a new one later: he would
    // inherit the ban or the place (a scripted member's id is never given).
    std::set<int32_t> ids;
    for (const Account& a : accounts)
        ids.insert(a.UserID);
    // True for an id that is neither an account nor a scripted member's; SkipScripted gives back
    // the id itself when it is not a scripted one.
    const auto none = [&](int32_t id) { return !ids.count(id) && SkipScripted(id) == id; };
    for (auto& [id, k] : service.Rooms) {
        std::erase_if(k.Blacklist, none);
        std::erase_if(k.ChatBans, [&](const auto& b) { return none(b.first); });
        std::erase_if(k.Cfg.Managers, none);
        for (int32_t* owner : {&k.Cfg.Owner1ID, &k.Cfg.Owner2ID})
            if (*owner && none(*owner))
                *owner = 0;
        if (!PutRoom(db, id, k))
            return false;
    }
    Stmt meta(db, "INSERT OR REPLACE INTO meta VALUES('next_id', ?)");
    if (!meta.Bind(1, std::min<int64_t>(next, INT32_MAX)).Run())
        return false;
    bool anyFile = false;
    for (const char* name : kOldFiles)
        anyFile = anyFile || Look(folder + name, false).present;
    if (notes && anyFile)
        notes->push_back("imported " + std::to_string(accounts.size()) + " accounts and " +
                         std::to_string(service.Rooms.size()) + " rooms from the files of an earlier version into " +
                         KeptDatabasePath(folder) + "; the files are left as they are");
    else if (notes)
        notes->push_back("made " + KeptDatabasePath(folder) + " with the " + std::to_string(accounts.size()) +
                         " accounts of accounts.ini");
    return true;
}

} // namespace

// Nothing is put between, so folder has to end with a slash: data/ gives data/kept.db, and an
// empty folder means the current one.
std::string KeptDatabasePath(const std::string& folder) { return folder + "kept.db"; }

// Holds an flock on the folder itself for as long as fd_ is open. A lock held before is released
// first, so a failed call leaves none.
bool KeptFolderLock::Take(const std::string& folder, std::string* error)
{
    Release();
    // O_CLOEXEC keeps a program executed from this process from inheriting the descriptor, and the
    // lock with it.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = "cannot open the data folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (error)
            *error = held ? "the data folder " + folder +
                                " is in use by another quenlo-server; nothing was read or changed"
                          : "cannot lock the data folder " + folder + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void KeptFolderLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_); // the lock goes with the descriptor
    fd_ = -1;
}

KeptStore::KeptStore(KeptStoreOptions options) : options_(std::move(options)) {}

KeptStore::~KeptStore()
{
    // The writer uses db_, so it has to end before the connection is closed.
    Stop();
    sqlite3_close(db_);
}

// The rows change in one transaction, so a failure leaves them as they were. For a database
// already filled, files decides: Check refuses if the old files changed, Import replaces the
// content with theirs, Keep records them as they are now. What the service gets is read from the
// database after the commit, whichever way it was filled.
bool KeptStore::Open(const std::string& folder, std::vector<Account>& accounts, ServiceState& kept,
                     std::string* error, std::vector<std::string>* notes, KeptFiles files)
{
    path_ = KeptDatabasePath(folder);
    // The message is built before fail is called, so it holds SQLite's cause before ROLLBACK can
    // replace it.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        Exec(db_, "ROLLBACK");
        return false;
    };
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so two threads must
    // not use it at once.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return fail("cannot open " + path_ + ": " + Said(db_));
    ::chmod(path_.c_str(), 0600); // it holds password digests
    sqlite3_busy_timeout(db_, 5000); // a backup reading it at the time
    // In WAL mode a reader such as a backup does not block the writer, and synchronous=FULL syncs
    // the log at each commit, so that a reported one survives a power loss.
    if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, "PRAGMA synchronous=FULL") || !Exec(db_, kSchema))
        return fail("cannot use " + path_ + ": " + Said(db_));
    if (!Exec(db_, "BEGIN IMMEDIATE"))
        return fail("cannot use " + path_ + ": " + Said(db_));
    Stmt imported(db_, "SELECT value FROM meta WHERE key='imported'");
    // The mark is written in the same transaction as the import, so one that was broken off leaves
    // none and the next start imports anew.
    const bool fresh = imported.Step() != SQLITE_ROW;
    if (!fresh && files == KeptFiles::Check) {
        const std::string changed = ChangedFiles(db_, folder);
        if (!changed.empty())
            return fail("the files of an earlier version in " + folder + " changed after they were imported into " +
                        path_ + " (" + changed +
                        "): an older build ran on the folder since. Nothing was read or changed. Either take "
                        "their accounts and rooms into the database, replacing what it holds:\n  quenlo-server "
                        "--data " + folder + " --import-files\nor keep the database as it is and pass over the "
                        "files as they are now:\n  quenlo-server --data " + folder + " --keep-database");
    }
    if (fresh || files == KeptFiles::Import) {
        if (!Exec(db_, "DELETE FROM accounts; DELETE FROM rooms; DELETE FROM room_items"))
            return fail("cannot use " + path_ + ": " + Said(db_));
        std::string err;
        if (!Import(db_, folder, accounts, files == KeptFiles::Import, &err, notes))
            return fail(err.empty() ? "cannot import into " + path_ + ": " + Said(db_) : err);
    }
    // After Keep the files are recorded as they are now, so the next Check passes if they stay so.
    // A Check on a filled database records nothing.
    if (fresh || files != KeptFiles::Check) {
        if (!RecordFiles(db_, folder) || !Exec(db_, "INSERT OR REPLACE INTO meta VALUES('imported', 1)"))
            return fail("cannot use " + path_ + ": " + Said(db_));
    }
    if (!Exec(db_, "COMMIT"))
        return fail("cannot write " + path_ + ": " + Said(db_));
    if (files == KeptFiles::Keep && notes)
        notes->push_back("the files of an earlier version are passed over as they are now; " + path_ + " is kept");

    std::map<int32_t, KeptSection> sections;
    std::vector<std::string> damage;
    Stmt get(db_, "SELECT * FROM accounts");
    while (get.Step() == SQLITE_ROW) {
        if (const auto id = get.Whole(0, INT32_MIN, INT32_MAX))
            sections.emplace(static_cast<int32_t>(*id), SectionOf(get, damage));
        else
            damage.push_back("account [" + std::to_string(get.Int(0)) + "] has an id past 32 bits; its row is "
                             "passed over");
    }
    const auto note = [&](std::string what) {
        if (notes)
            notes->push_back(path_ + ": " + std::move(what));
    };
    ApplyKeptSections(accounts, std::move(sections), note);
    kept.Rooms.clear();
    ReadRooms(db_, kept.Rooms, "", 0, &damage);
    for (std::string& d : damage)
        note(std::move(d));
    kept.NextID = ReadNextID();
    return true;
}

int32_t KeptStore::ReadNextID()
{
    Stmt get(db_, "SELECT value FROM meta WHERE key='next_id'");
    return get.Step() == SQLITE_ROW ? static_cast<int32_t>(get.Int(0)) : 0;
}

// The row, if there is one, is applied over fromFile. Without a row the result is fromFile as it
// stands, provided it has this id; without either there is none.
std::optional<Account> KeptStore::ReadAccount(int32_t id, const Account* fromFile)
{
    std::vector<Account> accounts;
    if (fromFile)
        accounts.push_back(*fromFile);
    Stmt get(db_, "SELECT * FROM accounts WHERE id=?");
    get.Bind(1, id);
    if (get.Step() == SQLITE_ROW) {
        std::vector<std::string> damage; // named at the start already
        std::map<int32_t, KeptSection> sections;
        sections.emplace(id, SectionOf(get, damage));
        ApplyKeptSections(accounts, std::move(sections), [](std::string) {});
    }
    for (Account& a : accounts)
        if (a.UserID == id)
            return std::move(a);
    return std::nullopt;
}

// Opens without SQLITE_OPEN_CREATE, so a missing database is an error and not a new empty one; no
// table is made and no file imported. The journal mode is stored in the database, but synchronous
// belongs to the connection and is set again.
bool KeptStore::OpenKept(const std::string& folder, std::string* error)
{
    path_ = KeptDatabasePath(folder);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = "cannot open " + path_ + ": " + Said(db_) + " (the service makes it at its first start)";
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (!Exec(db_, "PRAGMA synchronous=FULL")) {
        if (error)
            *error = "cannot use " + path_ + ": " + Said(db_);
        return false;
    }
    return true;
}

// PutRoom deletes the old rows before the new go in, and the transaction makes both one step. A
// COMMIT that fails is rolled back as well, so the connection is free for the next try.
bool KeptStore::WriteRoom(int32_t id, const KeptRoom& kept)
{
    if (!Exec(db_, "BEGIN IMMEDIATE"))
        return false;
    if (PutRoom(db_, id, kept) && Exec(db_, "COMMIT"))
        return true;
    Exec(db_, "ROLLBACK");
    return false;
}

KeptRoom KeptStore::ReadRoom(int32_t id, std::vector<std::string>* damage, bool* found)
{
    std::map<int32_t, KeptRoom> rooms;
    ReadRooms(db_, rooms, " WHERE id=?", id, damage);
    // Asked before rooms[id] below, which makes an entry for a room that is not there. Such a room
    // comes back with defaults and its id.
    if (found)
        *found = rooms.count(id) != 0;
    KeptRoom k = rooms[id];
    k.Cfg.RoomID = id;
    return k;
}

// done is called on the writer thread with mutex_ released, so it may call Submit or Resume, but
// not Stop, which would join the thread from itself.
void KeptStore::StartWriter(std::function<void(uint64_t, bool)> done)
{
    done_ = std::move(done);
    thread_ = std::thread([this] { Run(); });
}

// The number is given and the batch queued under one lock, so the queue is in order of Seq.
// Returning does not mean written: that comes through done with the same number.
uint64_t KeptStore::Submit(KeptBatch batch)
{
    uint64_t seq;
    {
        std::lock_guard lock(mutex_);
        seq = batch.Seq = nextSeq_++;
        queue_.push_back(std::move(batch));
    }
    cv_.notify_one();
    return seq;
}

// Ends the refusal that a failed commit sets: batches numbered up to upTo still fail, later ones
// are tried. If 7 failed while 8 and 9 were queued, Resume(9) makes 10 the first to be tried
// again.
void KeptStore::Resume(uint64_t upTo)
{
    std::lock_guard lock(mutex_);
    failThrough_ = upTo;
}

bool KeptStore::Failing() const
{
    std::lock_guard lock(mutex_);
    return failing_;
}

// The writer leaves only once the queue is empty, so what was submitted before is still worked off
// and reported. A second call finds no thread to join.
void KeptStore::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

// Puts all batches into one transaction, so they share its sync to disk and stand or fall
// together. They are applied in the order given, so a later state of an account or room replaces
// an earlier one.
bool KeptStore::Commit(const std::vector<KeptBatch>& batches)
{
    if (!Exec(db_, "BEGIN IMMEDIATE")) {
        failure_ = Said(db_);
        return false;
    }
    Stmt put(db_, kPutAccount), drop(db_, "DELETE FROM accounts WHERE id=?");
    // max keeps the stored next id from falling, whatever a batch says.
    Stmt next(db_, "UPDATE meta SET value=max(value, ?) WHERE key='next_id'");
    bool ok = put && drop && next;
    for (const KeptBatch& b : batches) {
        for (const Account& a : b.Accounts)
            ok = ok && PutAccount(put, a);
        for (int32_t id : b.Retired)
            ok = ok && drop.Bind(1, id).Run();
        for (const auto& [id, k] : b.Rooms)
            ok = ok && PutRoom(db_, id, k);
        ok = ok && next.Bind(1, b.NextID).Run();
    }
    const bool madeToFail = ok && options_.FailCommit && options_.FailCommit();
    if (ok && !madeToFail && Exec(db_, "COMMIT"))
        return true;
    // Its cause, before the rollback's own word replaces it (a full disk has
    // rolled the transaction back already).
    failure_ = madeToFail ? "the commit was made to fail" : Said(db_);
    Exec(db_, "ROLLBACK");
    return false;
}

// Changes a counter in meta, because a transaction without a change would commit without writing
// to the disk and prove nothing. coalesce starts the counter when no row is there.
bool KeptStore::Probe()
{
    if (!Exec(db_, "BEGIN IMMEDIATE"))
        return false;
    const bool ok = Exec(db_, "INSERT OR REPLACE INTO meta VALUES('probe', coalesce((SELECT value FROM meta WHERE "
                              "key='probe'), 0) + 1)") &&
                    !(options_.FailCommit && options_.FailCommit()) && Exec(db_, "COMMIT");
    if (!ok)
        Exec(db_, "ROLLBACK");
    return ok;
}

// The loop holds mutex_ except while it waits, works on the database or calls done_, so Submit
// does not wait for the disk. Each turn ends the thread, probes, or takes all that has gathered.
void KeptStore::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // While writes fail the wait is limited to RetryMs, so that the database is tried again
        // even if nobody submits.
        if (failing_ && !stop_)
            cv_.wait_for(lock, std::chrono::milliseconds(options_.RetryMs),
                         [this] { return !queue_.empty() || stop_; });
        else
            cv_.wait(lock, [this] { return !queue_.empty() || stop_; });
        // Nothing queued here means stop, or a wait that ran out while failing; the probe is for
        // the second case.
        if (queue_.empty()) {
            if (stop_)
                return;
            lock.unlock();
            const bool ok = Probe();
            lock.lock();
            if (ok && failing_ && options_.Log)
                options_.Log("can write " + path_ + " again");
            // A good probe clears failing_ but not failThrough_: batches go on being refused until
            // Resume sets the bound.
            failing_ = failing_ && !ok;
            continue;
        }
        std::vector<KeptBatch> take(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
        queue_.clear();
        // Batches built on one that failed fail too, until the loop took it back.
        std::vector<uint64_t> refused;
        std::erase_if(take, [&](const KeptBatch& b) {
            if (b.Seq > failThrough_)
                return false;
            refused.push_back(b.Seq);
            return true;
        });
        lock.unlock();
        const bool ok = take.empty() || Commit(take);
        lock.lock();
        if (!ok) {
            if (!failing_ && options_.Log)
                options_.Log("cannot write " + path_ + ": " + failure_ +
                             "; what the service keeps is refused until it can be written");
            failing_ = true;
            // UINT64_MAX refuses whatever is taken from the queue after this, since it may build
            // on what was lost.
            failThrough_ = UINT64_MAX;
        } else if (!take.empty() && failing_) {
            failing_ = false;
            if (options_.Log)
                options_.Log("can write " + path_ + " again");
        }
        lock.unlock();
        if (done_) {
            // Refused batches have lower numbers than those taken, so done_ hears of them in the
            // order of Seq.
            for (uint64_t seq : refused)
                done_(seq, false);
            for (const KeptBatch& b : take)
                done_(b.Seq, ok);
        }
        lock.lock();
    }
}

bool BackupKept(const std::string& folder, const std::string& file, std::string* error)
{
    const std::string from = KeptDatabasePath(folder);
    sqlite3 *src = nullptr, *dst = nullptr;
    // The error text belongs to the connection, so it is copied before closing. sqlite3_close
    // accepts null, which dst still is when src does not open.
    auto said = [&](sqlite3* db, const std::string& what) {
        if (error)
            *error = what + ": " + Said(db);
        sqlite3_close(src);
        sqlite3_close(dst);
        return false;
    };
    if (sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return said(src, "cannot open " + from);
    sqlite3_busy_timeout(src, 5000);
    if (sqlite3_open_v2(file.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return said(dst, "cannot make " + file);
    ::chmod(file.c_str(), 0600);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        return said(dst, "cannot back up into " + file);
    int rc;
    // Copies 256 pages a step. SQLITE_OK means more may be left; a busy or locked database is
    // tried again after 20 ms, without a limit on the tries. SQLITE_DONE or another error ends the
    // loop.
    while ((rc = sqlite3_backup_step(b, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_sleep(rc == SQLITE_OK ? 0 : 20);
    // Passes an error of the copy on to dst, where said reads it, and must come before dst is
    // closed.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return said(dst, "cannot back up " + from + " into " + file);
    // The copy is one file a restore copies back: no journal of its own.
    Exec(dst, "PRAGMA journal_mode=DELETE");
    sqlite3_close(src);
    sqlite3_close(dst);
    return true;
}

} // namespace server
