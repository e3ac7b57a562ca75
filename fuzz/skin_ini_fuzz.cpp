// Arbitrary text as the ini of a skin, loaded into the skin model, and every
// descriptor read written back. The load's hashed ini must answer as the
// system's ini document does for every section and key.

#include "platform/components/IniFiles.h"
#include "platform/components/Strings.h"
#include "platform/win/Ini.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinIniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void SameAsTheDocument(std::string_view text)
{
    const win::IniDocument doc = win::IniDocument::Parse(text);
    const TbsSkinIniFile ini(text);
    TStringList sections;
    ini.ReadSections(sections);
    const std::vector<std::string> expected = doc.Sections();
    if (size_t(sections.Count()) != expected.size())
        std::abort();
    for (size_t s = 0; s < expected.size(); ++s) {
        if (sections[int(s)] != expected[s] || !ini.SectionExists(expected[s]))
            std::abort();
        TStringList keys;
        ini.ReadSection(expected[s], keys);
        const std::vector<std::string> names = doc.Keys(expected[s]);
        if (size_t(keys.Count()) != names.size())
            std::abort();
        for (size_t k = 0; k < names.size(); ++k)
            if (keys[int(k)] != names[k] ||
                ini.ReadString(expected[s], names[k], "\x01") != doc.ReadString(expected[s], names[k], "\x02"))
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SameAsTheDocument({reinterpret_cast<const char*>(data), size});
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
