// Arbitrary bytes as a ".skn" file, loaded into the skin model. Inputs that
// start with "P" are taken as an inflated payload instead (compressed here),
// so the payload reader is reached without the fuzzer having to make zlib.

#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TbsSkinData::LogHandler = [](const std::string&) {};
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TbsCompressedStoredSkin stored;
    try {
        if (!bytes.empty() && bytes[0] == 'P') {
            const std::string z = DeflateSkinData(bytes.substr(1));
            stored.CompressedStream.WriteBuffer(z.data(), int64_t(z.size()));
        } else {
            TStringStream in(bytes);
            stored.LoadFromCompressedStream(in);
        }
    } catch (const Exception&) {
        return 0;
    }
    TbsSkinData skin;
    skin.LoadStoredSkin(stored);
    // Whatever was read is reachable through the lookups.
    for (const auto& c : skin.ControlList)
        (void)skin.GetActivePicture(c->PictureIndex);
    (void)skin.IndexOfControl("button");
    return 0;
}
