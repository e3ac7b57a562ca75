// Arbitrary bytes through the ini parser. Beyond not crashing, a parsed
// document must survive its own serialisation unchanged.

#include "platform/win/Ini.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    win::IniDocument doc = win::IniDocument::Parse(text);
    std::string once = doc.Serialize();
    if (win::IniDocument::Parse(once).Serialize() != once)
        std::abort();
    for (const std::string& section : doc.Sections()) {
        if (!doc.SectionExists(section))
            std::abort();
        for (const std::string& key : doc.Keys(section)) {
            if (!doc.ValueExists(section, key))
                std::abort();
            (void)doc.ReadInteger(section, key, 0);
        }
    }
    (void)win::ParseIniInteger(text);
    return 0;
}
