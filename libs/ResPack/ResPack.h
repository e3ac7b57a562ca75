#pragma once
// The resource pack: named resources (a type name and a resource name, both
// compared without regard to ASCII letter case) whose data are whole files.
//
// File layout, all numbers little-endian:
//   "RPK1"                 magic
//   u32 count              number of entries
//   count x { u8 typeLen, type bytes, u8 nameLen, name bytes, u32 offset, u32 size }
//   data                   the bytes the entries point at
//
// The reader takes the file as untrusted: every count, length, offset and size
// is checked against the bytes actually there. A damaged directory leaves the
// pack empty and a damaged entry is left out, so a damaged pack answers "not
// found" and never reads outside the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace respack {

inline constexpr std::string_view kMagic = "RPK1";
// Packs above this size are refused (the program's pack holds a few pictures).
inline constexpr size_t kMaxPackBytes = 256u * 1024 * 1024;
inline constexpr size_t kMaxNameBytes = 255;

struct Resource {
    std::string type;
    std::string name;
    std::string data;
};

// The pack file for the resources, in the given order. A later resource with
// the same type and name (in any case) is stored but never found. Throws
// std::invalid_argument for an empty or over-long type or name, or when the
// pack would exceed kMaxPackBytes.
std::string BuildPack(const std::vector<Resource>& resources);

class ResPack {
public:
    // Takes the bytes of a pack file. False (and an empty pack) when the
    // header or the directory is damaged; entries whose data lie outside the
    // file are left out.
    bool Load(std::string bytes);
    // Reads the file (on-disk name). False when it is missing, unreadable,
    // too big or damaged.
    bool LoadFile(const std::string& diskPath);
    void Clear();

    bool IsLoaded() const { return loaded_; }
    size_t Count() const { return entries_.size(); }
    // The resource's bytes, valid while the pack lives and is not reloaded.
    std::optional<std::string_view> Find(std::string_view type, std::string_view name) const;
    // Type and name of entry i (i < Count()), in file order.
    std::string_view TypeAt(size_t i) const;
    std::string_view NameAt(size_t i) const;

private:
    struct Entry {
        std::string typeKey; // folded for lookups
        std::string nameKey;
        std::string_view type;
        std::string_view name;
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    std::string bytes_;
    std::vector<Entry> entries_;
    bool loaded_ = false;
};

// ASCII letters folded to lower case; the trail byte of a double-byte CP936
// character is kept as it is.
std::string FoldName(std::string_view s);

} // namespace respack
