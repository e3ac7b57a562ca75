// Catalogue XML as it comes from disk: UTF-8 (gift.xml) or CP936 widened
// (faceconfig.xml, word.xml). The tree must come back whole or not at all,
// and every lookup and the serialisation must work on what comes back.

#include "Client/ClientUI/core/XMLParser.h"

#include "platform/win/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Walk(const TXMLTag& tag, int depth)
{
    if (depth > kMaxXMLDepth + 1) __builtin_trap();
    (void)tag.GetFirstText();
    (void)tag.GetAttribute("id");
    const TXMLTagList children = tag.GetChildTags();
    for (int i = 0; i < children.Count(); ++i) {
        if (children[i]->Parent != &tag) __builtin_trap();
        (void)tag.GetChildText(children[i]->Name);
        Walk(*children[i], depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::u16string wide = (data[0] & 1) ? win::AnsiToWide(text) : win::Utf8ToWide(text);
    auto root = ParseXML(wide);
    if (root) {
        if (root->Parent) __builtin_trap();
        Walk(*root, 1);
        const std::u16string xml = root->GetXML();
        // Attribute names that CP936 cannot hold print as "?", so the printed
        // text need not parse; it must not break the parser either.
        (void)ParseXML(xml);
    }
    return 0;
}
