#pragma once
// The skin file (".skn") and skins held in memory in compressed form.
//
// Container, integers 32-bit signed little-endian:
//   0  version (written 3; a reader takes any value up to 3)
//   4  N, the length of the zlib data
//   8  N bytes: one zlib stream (level 9) whose inflated bytes are the payload
// Payload: version (written 3; above 3 is refused), three flagged pictures
// (form picture, inactive form picture, form mask: a flag byte, 0 when a BMP
// file image follows), for version 2 only two more flagged pictures that are
// skipped, the picture count C, C BMP file images, then the skin ini as text
// lines ended by CR LF.
//
// A stored skin keeps only the compressed bytes; TbsSkinData inflates them at
// every load. Sizes read from a file are checked before anything is allocated
// or copied: a negative N, or one that runs past the end of the data, raises
// EReadError and leaves the stored skin empty.

#include "platform/components/Object.h"
#include "platform/components/Streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kSkinContainerVersion = 3;
inline constexpr int32_t kSkinPayloadVersion = 3;
// No skin inflates to more than this; a bigger payload is refused as damaged.
inline constexpr int64_t kMaxSkinPayloadSize = 256ll * 1024 * 1024;

class TbsCompressedStoredSkin : public TObject {
public:
    std::string Description;
    // Names of the skin ini it was built from and of the skin file it was
    // loaded from; setting them only stores the text.
    std::string FileName;
    std::string CompressedFileName;
    void SetFileName(std::string_view value) { FileName = value; }
    void SetCompressedFileName(std::string_view value) { CompressedFileName = value; }

    // The zlib data only (the container without its header).
    TMemoryStream CompressedStream;

    bool IsEmpty() { return CompressedStream.GetSize() == 0; }

    // Fill from a ".skn" file (EFOpenError when it cannot be opened) or from
    // a stream holding a container at its start. A container version above 3
    // leaves the stored skin empty; a short header or data raises EReadError.
    void LoadFromCompressedFile(std::string_view fileName);
    void LoadFromCompressedStream(TStream& stream);
    // Writes a container at the stream's position.
    void SaveToCompressedStream(TStream& stream);

    // Builds the compressed form from a skin ini and the BMP files it names
    // (relative to the ini's folder). False, with nothing changed, when one
    // of the five required sections is missing; a picture that cannot be
    // read raises and leaves the stored skin as it was.
    bool LoadFromSkinFile(std::string_view iniFileName);

    // The raw-data property "CompressedData": the zlib bytes, no header.
    void ReadCompressedData(TStream& stream);
    void WriteCompressedData(TStream& stream);

private:
    void LoadContainer(TStream& stream);
};

// Inflates the stored data into the stream (appending at its position). A
// damaged or truncated zlib stream raises EReadError; bytes after the end of
// the zlib stream are ignored.
void DecompressStoredSkin(TbsCompressedStoredSkin& storedSkin, TStream& stream);

// The zlib steps on their own, for the loader and the tools.
std::string InflateSkinData(std::string_view zlibData);
// The same into a buffer that grows without being cleared or copied first
// (the loader's path: a skin's pictures inflate to megabytes).
class TbsInflatedData {
public:
    std::string_view View() const { return {data_.get(), size_}; }

private:
    struct Free {
        void operator()(char* p) const;
    };
    std::unique_ptr<char, Free> data_;
    size_t size_ = 0;
    friend TbsInflatedData InflateSkinBuffer(std::string_view zlibData);
};
TbsInflatedData InflateSkinBuffer(std::string_view zlibData);
std::string DeflateSkinData(std::string_view payload);

class TbsCompressedSkinList;

class TbsSkinListItem {
public:
    explicit TbsSkinListItem(int index);

    TbsCompressedStoredSkin Skin;
    std::string Description;
    std::string FileName;
    std::string CompressedFileName;
    std::string Name;
    void SetDescription(std::string_view value) { Description = value; }
    void SetFileName(std::string_view value) { FileName = value; }
    void SetCompressedFileName(std::string_view value) { CompressedFileName = value; }
    const std::string& GetDisplayName() const { return Name; }

    // The raw-data property "Skin": a whole container. The reader takes a
    // stream holding only the property's bytes.
    void ReadSkin(TStream& stream) { Skin.LoadFromCompressedStream(stream); }
    void WriteSkin(TStream& stream) { Skin.SaveToCompressedStream(stream); }
};

class TbsSkinListItems {
public:
    explicit TbsSkinListItems(TbsCompressedSkinList* owner) : owner_(owner) {}

    TbsCompressedSkinList* GetOwner() const { return owner_; }
    int Count() const { return int(items_.size()); }
    // nullptr outside 0 .. Count() - 1.
    TbsSkinListItem* GetItem(int index) const;
    // A new item named "bsSkin<index>".
    TbsSkinListItem& Add();
    void Clear() { items_.clear(); }
    void Assign(const TbsSkinListItems& source);

private:
    TbsCompressedSkinList* owner_;
    std::vector<std::unique_ptr<TbsSkinListItem>> items_;
};

class TbsCompressedSkinList : public TObject {
public:
    TbsCompressedSkinList() : skins_(this) {}
    TbsSkinListItems& Skins() { return skins_; }
    const TbsSkinListItems& Skins() const { return skins_; }
    void SetSkins(const TbsSkinListItems& value) { skins_.Assign(value); }

private:
    TbsSkinListItems skins_;
};
