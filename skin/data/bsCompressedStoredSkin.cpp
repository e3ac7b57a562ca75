/*
 * Converts skins between a skin ini with its BMP files, a container file or stream, and the bare
 * zlib bytes held in memory. Building goes from the ini to a payload string, through
 * DeflateSkinData, into CompressedStream. Loading a container copies its zlib bytes without
 * inflating them, so damage inside them first shows when InflateSkinBuffer runs. Failures are
 * raised as exceptions, with two quiet outcomes a caller must test for: a container version above
 * 3 leaves the skin empty, and an ini that fails its check returns false. The skin list at the end
 * owns its items and copies them together with their compressed bytes.
 */
#include "skin/data/bsCompressedStoredSkin.h"

#include "platform/components/IniFiles.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "skin/data/bsSkinIni.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace {

void AppendI32(std::string& out, int32_t v)
{
    // Shifting the unsigned value gives the same little-endian bytes on every host: 3 becomes 03
    // 00 00 00 and -1 becomes FF FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// The picture of a skin ini's file name, decoded and written again as a
// canonical BMP: its size field then always tells where it ends.
std::string PictureFileImage(const std::string& path)
{
    const std::optional<std::string> bytes = win::ReadFileBytes(path);
    if (!bytes)
        throw EFOpenError("Cannot open file \"" + path + "\"");
    win::PictureResult<win::Image> image = win::DecodeBmp(*bytes);
    if (!image.ok())
        throw EReadError("Bitmap image is not valid: \"" + path + "\": " + image.error());
    // An empty string means a picture without pixels. LoadFromSkinFile stores it as "no picture"
    // for the three named pictures, but refuses it in the numbered list.
    if (image->width <= 0 || image->height <= 0)
        return {};
    return win::EncodeBmp(*image);
}

} // namespace

// The buffer comes from malloc, which leaves it uncleared, so it must go back through free and not
// delete.
void TbsInflatedData::Free::operator()(char* p) const { std::free(p); }

TbsInflatedData InflateSkinBuffer(std::string_view zlibData)
{
    // libdeflate inflates in one call, three times as fast as zlib's
    // streaming inflate: the skin is a fifth of start-up. The payload's size is
    // not stored; the guess grows until the stream fits. A guess too small
    // inflates the stream once in vain, touching all its pages: the first
    // one is at least 4 MB, which holds a skin of its pictures at once.
    // Untouched room of the buffer costs no memory. (A far larger first room,
    // the most deflate can inflate to, made start-up touch more pages: a freed
    // buffer of a few MB lets later large allocations reuse the heap's pages,
    // one of tens of MB does not.)
    struct Decompressor {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Decompressor()
        {
            if (d) libdeflate_free_decompressor(d);
        }
    } dc;
    if (!dc.d)
        throw EOutOfMemory("Cannot start inflating the skin data");
    TbsInflatedData out;
    // The first room is 64 times the compressed size, kept between 4 MB and the 256 MB limit:
    // 10,000 bytes would give 640,000 and are raised to 4 MB, 100,000 bytes get 6,400,000.
    size_t capacity = std::min<size_t>(std::max<size_t>(zlibData.size() * 64, 4 * 1024 * 1024), kMaxSkinPayloadSize);
    while (true) {
        // The new block is allocated before reset frees the previous one, so both exist for a
        // moment on a retry. Nothing is carried over, because each pass inflates from the start.
        out.data_.reset(static_cast<char*>(std::malloc(capacity)));
        if (!out.data_)
            throw EOutOfMemory("Cannot inflate the skin data");
        size_t used = 0, written = 0;
        // Data after the stream's end is no part of it.
        const libdeflate_result rc = libdeflate_zlib_decompress_ex(dc.d, zlibData.data(), zlibData.size(),
                                                                   out.data_.get(), capacity, &used, &written);
        // The size is set on success only, so View() covers the bytes written and not the spare
        // room behind them.
        if (rc == LIBDEFLATE_SUCCESS) {
            out.size_ = written;
            return out;
        }
        if (rc == LIBDEFLATE_BAD_DATA)
            throw EReadError("Skin data is damaged: the compressed data is invalid or ends early");
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE)
            throw EReadError("Skin data is damaged: error " + std::to_string(int(rc)));
        // Tested before growing, so the loop ends: from 4 MB the passes use 4, 16, 64 and 256 MB,
        // and a stream that does not fit the last is refused.
        if (capacity >= static_cast<size_t>(kMaxSkinPayloadSize))
            throw EReadError("Skin data is damaged: it inflates to more than 256 MB");
        capacity = std::min<size_t>(capacity * 4, kMaxSkinPayloadSize);
    }
}

// The temporary buffer lives until the end of the full expression, so the view is still valid
// while the string copies it.
std::string InflateSkinData(std::string_view zlibData) { return std::string(InflateSkinBuffer(zlibData).View()); }

std::string DeflateSkinData(std::string_view payload)
{
    // compressBound gives the worst-case size, so the output cannot run out of room. compress2
    // takes size as the room available and returns the bytes used in it, which the resize below
    // relies on.
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()), 9);
    if (rc != Z_OK)
        throw EOutOfMemory("Cannot compress the skin data");
    out.resize(size);
    return out;
}

// Inflates completely before the first write, so damaged data raises with the target stream
// untouched. An empty stored skin is not a valid zlib stream and raises too; test IsEmpty() first
// where that can happen.
void DecompressStoredSkin(TbsCompressedStoredSkin& storedSkin, TStream& stream)
{
    const auto* data = static_cast<const char*>(storedSkin.CompressedStream.Memory());
    const TbsInflatedData payload = InflateSkinBuffer({data, size_t(storedSkin.CompressedStream.GetSize())});
    stream.WriteBuffer(payload.View().data(), int64_t(payload.View().size()));
}

// Shared by both loaders, which clear the skin again if this throws. It reads from the stream's
// current position, and empties the old data first so that an early return leaves nothing stale.
void TbsCompressedStoredSkin::LoadContainer(TStream& stream)
{
    CompressedStream.Clear();
    const int32_t version = stream.ReadI32();
    // A newer container is not an error here: the skin just stays empty, and the caller learns of
    // it through IsEmpty().
    if (version > kSkinContainerVersion)
        return;
    const int32_t length = stream.ReadI32();
    if (length < 0)
        throw EReadError(Format("Skin file is damaged: negative data length %d", length));
    // The announced length is held against what the stream still has before anything is copied. In
    // the message below, left is smaller than length, so narrowing it to 32 bits loses nothing. A
    // length of 0 is accepted and gives an empty skin.
    const int64_t left = stream.GetSize() - stream.GetPosition();
    if (length > left)
        throw EReadError(Format("Skin file is damaged: %d bytes of data announced, %d present", length, int32_t(left)));
    if (length > 0)
        CompressedStream.CopyFrom(stream, length);
    CompressedStream.SetPosition(0);
}

void TbsCompressedStoredSkin::LoadFromCompressedFile(std::string_view fileName)
{
    // Opened outside the try block: if the file cannot be opened, the skin loaded earlier is kept,
    // while any failure after that empties it. The name fields are not updated by loading.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    try {
        LoadContainer(file);
    } catch (...) {
        CompressedStream.Clear();
        throw;
    }
}

void TbsCompressedStoredSkin::LoadFromCompressedStream(TStream& stream)
{
    // The container is expected at the very start, so the position the caller left the stream at
    // does not matter.
    stream.SetPosition(0);
    try {
        LoadContainer(stream);
    } catch (...) {
        CompressedStream.Clear();
        throw;
    }
}

// Writes an 8-byte header before the data, so 1000 stored bytes take 1008. An empty skin gives a
// header with length 0, which loads back as empty.
void TbsCompressedStoredSkin::SaveToCompressedStream(TStream& stream)
{
    stream.WriteI32(kSkinContainerVersion);
    stream.WriteI32(int32_t(CompressedStream.GetSize()));
    CompressedStream.SaveToStream(stream);
}

// Takes everything from the current position to the end as zlib data. No header or length is
// checked, so wrong bytes are noticed only when they are inflated.
void TbsCompressedStoredSkin::ReadCompressedData(TStream& stream)
{
    CompressedStream.Clear();
    CompressedStream.CopyFrom(stream, stream.GetSize() - stream.GetPosition());
    CompressedStream.SetPosition(0);
}

void TbsCompressedStoredSkin::WriteCompressedData(TStream& stream) { CompressedStream.SaveToStream(stream); }

// The payload is assembled and compressed in local strings, and CompressedStream is replaced only
// at the end. That order is what keeps the old skin when a picture cannot be read.
bool TbsCompressedStoredSkin::LoadFromSkinFile(std::string_view iniFileName)
{
    TStringList lines;
    lines.LoadFromFile(iniFileName);
    TMemIniFile ini("");
    ini.SetStrings(lines);
    if (!CheckSkinIni(ini))
        return false;
    const std::string folder = win::ExtractFilePath(iniFileName);

    std::string payload;
    AppendI32(payload, kSkinPayloadVersion);
    // The key order is the order of the pictures in the payload; a reader knows them by position
    // alone, so it must not change.
    for (const char* key : {"picture", "inactivepicture", "mask"}) {
        const std::string name = ini.ReadString("PICTURES", key, "");
        const std::string image = name.empty() ? std::string() : PictureFileImage(folder + name);
        // Flag 1 stands alone, flag 0 is followed by the image. Both are appended as a single
        // char, so the zero byte is really stored.
        payload += image.empty() ? '\1' : '\0';
        payload += image;
    }
    const int32_t count = std::max(ini.ReadInteger("PICTURES", "activepicturescount", 0), 0);
    // Entry i is looked up only if position i of this list holds i. With count 3 and a list of {0,
    // 2}, entry 1 finds 2 in its place, gets no name and raises.
    const std::vector<int32_t> present = ExistingListKeys(ini, "PICTURES", count);
    AppendI32(payload, count);
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = i < int32_t(present.size()) && present[size_t(i)] == i
                                     ? ini.ReadString("PICTURES", std::to_string(i), "")
                                     : std::string();
        // Numbered pictures have no flag byte, and descriptors refer to them by index. Skipping
        // one would shift all later indexes, so a gap is an error.
        if (name.empty())
            throw EReadError(Format("Skin ini \"%s\": picture list entry %d has no file name", iniFileName, i));
        const std::string image = PictureFileImage(folder + name);
        if (image.empty())
            throw EReadError(Format("Skin ini \"%s\": picture \"%s\" is empty", iniFileName, name));
        payload += image;
    }
    // The ini text has no length field: it must come last, as it runs to the end of the payload.
    payload += lines.GetText();

    const std::string compressed = DeflateSkinData(payload);
    CompressedStream.Clear();
    CompressedStream.WriteBuffer(compressed.data(), int64_t(compressed.size()));
    CompressedStream.SetPosition(0);
    return true;
}

TbsSkinListItem::TbsSkinListItem(int index) : Name(Format("bsSkin%d", index)) {}

// The pointer stays owned by the list. It survives Add(), since the items are held by pointer and
// do not move when the vector grows, but not Clear() or Assign().
TbsSkinListItem* TbsSkinListItems::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[size_t(index)].get();
}

TbsSkinListItem& TbsSkinListItems::Add()
{
    // Count() is taken before the item is inserted, so the number in the name is the item's own
    // index: the first is "bsSkin0".
    items_.push_back(std::make_unique<TbsSkinListItem>(Count()));
    return *items_.back();
}

// Makes deep copies aside and swaps them in last, so an exception leaves the list as it was.
// Pointers to the old items become invalid; the owner is not changed.
void TbsSkinListItems::Assign(const TbsSkinListItems& source)
{
    if (&source == this)
        return;
    std::vector<std::unique_ptr<TbsSkinListItem>> copy;
    for (const auto& item : source.items_) {
        // The index 0 is only a placeholder, as the generated name is overwritten on the next
        // line.
        auto c = std::make_unique<TbsSkinListItem>(0);
        c->Name = item->Name;
        c->Description = item->Description;
        c->FileName = item->FileName;
        c->CompressedFileName = item->CompressedFileName;
        c->Skin.Description = item->Skin.Description;
        c->Skin.FileName = item->Skin.FileName;
        c->Skin.CompressedFileName = item->Skin.CompressedFileName;
        // The source list is const, but LoadFromStream is handed a stream it may change, hence the
        // cast.
        TMemoryStream& from = const_cast<TMemoryStream&>(item->Skin.CompressedStream);
        c->Skin.CompressedStream.LoadFromStream(from);
        copy.push_back(std::move(c));
    }
    items_ = std::move(copy);
}
