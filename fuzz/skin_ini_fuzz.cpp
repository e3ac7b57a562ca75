// Arbitrary text as the ini of a skin, loaded into the skin model, and every
// descriptor read written back.

#include "platform/components/IniFiles.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TbsSkinData::LogHandler = [](const std::string&) {};
    // Payload: version 3, no form pictures, no picture list, then the text.
    std::string payload("\x03\0\0\0\x01\x01\x01\0\0\0\0", 11);
    payload.append(reinterpret_cast<const char*>(data), size);
    TbsCompressedStoredSkin stored;
    const std::string z = DeflateSkinData(payload);
    stored.CompressedStream.WriteBuffer(z.data(), int64_t(z.size()));
    TbsSkinData skin;
    if (!skin.LoadStoredSkin(stored))
        return 0;
    TMemIniFile out("");
    for (const auto& c : skin.ControlList)
        c->SaveToIni(out);
    for (const auto& o : skin.ObjectList)
        o->SaveToIni(out);
    return 0;
}
