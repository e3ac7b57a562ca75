// Arbitrary bytes as a ".skn" file, loaded into the skin model. Inputs that
// start with "P" are taken as an inflated payload instead (compressed here),
// so the payload reader is reached without the fuzzer having to make zlib.
// The container is read as its format says (a version above 3 leaves the
// stored skin empty; a negative length, or one past the data, raises
// EReadError and leaves it empty; else the stored bytes are the N after the
// header), and a stored skin written back and read again loads the same
// skin as the first: the same name, descriptors and pictures.

#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string Bytes(TMemoryStream& s)
{
    std::string out(static_cast<size_t>(s.GetSize()), '\0');
    s.SetPosition(0);
    if (!out.empty())
        s.ReadBuffer(out.data(), int64_t(out.size()));
    return out;
}

int32_t Int32At(const std::string& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// What a load made of a skin, to compare two loads.
using Shape = std::tuple<bool, std::string, size_t, size_t, int, std::vector<std::pair<int, int>>>;
Shape ShapeOf(TbsSkinData& skin, bool loaded)
{
    std::vector<std::pair<int, int>> pictures;
    for (const auto& p : skin.ActivePictures)
        pictures.emplace_back(p.Width(), p.Height());
    return {loaded, skin.SkinName, skin.ControlList.size(), skin.ObjectList.size(), skin.ActivePictureNames.Count(),
            pictures};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TbsSkinData::LogHandler = [](const std::string&) {};
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TbsCompressedStoredSkin stored;
    if (!bytes.empty() && bytes[0] == 'P') {
        const std::string z = DeflateSkinData(bytes.substr(1));
        stored.CompressedStream.WriteBuffer(z.data(), int64_t(z.size()));
    } else {
        bool refused = false;
        try {
            TStringStream in(bytes);
            stored.LoadFromCompressedStream(in);
        } catch (const EReadError&) {
            refused = true;
        }
        const std::string kept = Bytes(stored.CompressedStream);
        if (size < 8) {
            if (!kept.empty()) __builtin_trap();
            return 0;
        }
        const int32_t version = Int32At(bytes, 0), length = Int32At(bytes, 4);
        if (version > kSkinContainerVersion) {
            if (refused || !kept.empty()) __builtin_trap();
            return 0;
        }
        if (length < 0 || size_t(length) > size - 8) {
            if (!refused || !kept.empty()) __builtin_trap();
            return 0;
        }
        if (refused || kept != bytes.substr(8, size_t(length))) __builtin_trap();
    }

    TbsSkinData skin;
    const bool loaded = skin.LoadStoredSkin(stored);
    // Whatever was read is reachable through the lookups.
    for (const auto& c : skin.ControlList)
        (void)skin.GetActivePicture(c->PictureIndex);
    (void)skin.IndexOfControl("button");

    TMemoryStream file;
    stored.SaveToCompressedStream(file);
    file.SetPosition(0);
    TbsCompressedStoredSkin again;
    again.LoadFromCompressedStream(file);
    if (Bytes(again.CompressedStream) != Bytes(stored.CompressedStream)) __builtin_trap();
    TbsSkinData second;
    const bool loadedAgain = second.LoadStoredSkin(again);
    if (ShapeOf(skin, loaded) != ShapeOf(second, loadedAgain)) __builtin_trap();
    return 0;
}
