/*
 * Writes and reads a pack held in one string: magic, a count, a directory of entries, then the
 * data. BuildPack and Load must agree on that layout, in which offsets count from the pack's first
 * byte. Load keeps the bytes and stores entries that point into them; Find compares folded names
 * and returns a view of the same bytes, valid until the next Load or Clear.
 */
#include "libs/ResPack/ResPack.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Encoding.h"

#include <stdexcept>
#include <utility>

namespace respack {

namespace {

// Low byte first whatever the machine's order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A cursor over the directory that fails, rather than reads on, at the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool U8(uint8_t& v)
    {
        // pos_ never passes the end, so the subtraction can't wrap, and a failed read leaves pos_
        // where it was.
        if (bytes_.size() - pos_ < 1) return false;
        v = uint8_t(bytes_[pos_++]);
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (bytes_.size() - pos_ < 4) return false;
        v = 0;
        // Cast through uint8_t because, where char is signed, a byte of 0x80 would otherwise
        // spread ones over the upper bits.
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(bytes_[pos_ + size_t(i)])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Bytes(size_t n, std::string_view& v)
    {
        if (bytes_.size() - pos_ < n) return false;
        v = bytes_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    size_t Pos() const { return pos_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

// The smallest directory entry: two empty names, an offset and a size.
constexpr size_t kMinEntryBytes = 1 + 1 + 4 + 4;

} // namespace

std::string FoldName(std::string_view s)
{
    return win::AnsiLowerCase(s);
}

std::string BuildPack(const std::vector<Resource>& resources)
{
    size_t dirBytes = kMagic.size() + 4;
    for (const Resource& r : resources) {
        if (r.type.empty() || r.name.empty() || r.type.size() > kMaxNameBytes ||
            r.name.size() > kMaxNameBytes)
            throw std::invalid_argument("resource pack: type and name must hold 1 to 255 bytes");
        dirBytes += kMinEntryBytes + r.type.size() + r.name.size();
    }
    size_t total = dirBytes;
    for (const Resource& r : resources) {
        if (r.data.size() > kMaxPackBytes - total)
            throw std::invalid_argument("resource pack: too big");
        total += r.data.size();
    }
    std::string out;
    out.reserve(total);
    out.append(kMagic);
    PutU32(out, uint32_t(resources.size()));
    // Data starts right after the directory. One entry of type "A" and name "BC" takes 10 + 1 + 2
    // = 13 bytes after the magic and the 4-byte count, so its offset is kMagic.size() + 17. The
    // data loop below must keep this loop's order.
    size_t offset = dirBytes;
    for (const Resource& r : resources) {
        out.push_back(char(r.type.size()));
        out.append(r.type);
        out.push_back(char(r.name.size()));
        out.append(r.name);
        PutU32(out, uint32_t(offset));
        PutU32(out, uint32_t(r.data.size()));
        offset += r.data.size();
    }
    for (const Resource& r : resources)
        out.append(r.data);
    return out;
}

void ResPack::Clear()
{
    bytes_.clear();
    entries_.clear();
    loaded_ = false;
}

bool ResPack::Load(std::string bytes)
{
    Clear();
    if (bytes.size() > kMaxPackBytes) return false;
    // Moved into the member before parsing, because the entries' views must point into bytes_ and
    // not into the argument.
    bytes_ = std::move(bytes);
    const std::string_view all(bytes_);
    Reader in(all);
    std::string_view magic;
    uint32_t count = 0;
    if (!in.Bytes(kMagic.size(), magic) || magic != kMagic || !in.U32(count)) {
        Clear();
        return false;
    }
    // A count the file cannot hold is damage, not a reason to reserve memory.
    if (count > (all.size() - in.Pos()) / kMinEntryBytes) {
        Clear();
        return false;
    }
    std::vector<Entry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t typeLen = 0, nameLen = 0;
        Entry e;
        if (!in.U8(typeLen) || !in.Bytes(typeLen, e.type) || !in.U8(nameLen) ||
            !in.Bytes(nameLen, e.name) || !in.U32(e.offset) || !in.U32(e.size)) {
            Clear();
            return false;
        }
        entries.push_back(std::move(e));
    }
    const size_t dataStart = in.Pos();
    // In a pack of 100 bytes with data from 40, offset 90 is kept with size 10 and skipped with
    // size 11; offset 100 is kept with size 0.
    for (Entry& e : entries) {
        // Data must lie wholly in the data area; such an entry is simply absent.
        if (e.offset < dataStart || e.offset > all.size() || e.size > all.size() - e.offset)
            continue;
        if (e.type.empty() || e.name.empty()) continue;
        e.typeKey = FoldName(e.type);
        e.nameKey = FoldName(e.name);
        entries_.push_back(std::move(e));
    }
    // Set even when count is 0 or every entry was skipped.
    loaded_ = true;
    return true;
}

bool ResPack::LoadFile(const std::string& diskPath)
{
    auto bytes = win::disk::ReadAll(diskPath);
    if (!bytes) {
        Clear();
        return false;
    }
    return Load(std::move(*bytes));
}

// Among duplicates the first in directory order wins. An empty resource yields an empty view, not
// nullopt.
std::optional<std::string_view> ResPack::Find(std::string_view type, std::string_view name) const
{
    if (!loaded_) return std::nullopt;
    const std::string typeKey = FoldName(type);
    const std::string nameKey = FoldName(name);
    for (const Entry& e : entries_)
        if (e.typeKey == typeKey && e.nameKey == nameKey)
            return std::string_view(bytes_).substr(e.offset, e.size);
    return std::nullopt;
}

// i counts the kept entries, so skipped ones shift it from the directory's numbering. Kept types
// and names are never empty, so an empty result means i is past the end.
std::string_view ResPack::TypeAt(size_t i) const { return i < entries_.size() ? entries_[i].type : std::string_view(); }
std::string_view ResPack::NameAt(size_t i) const { return i < entries_.size() ? entries_[i].name : std::string_view(); }

} // namespace respack
