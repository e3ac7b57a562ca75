/*
 * Loads catalogue files into an XML tree and replaces text inside CP936 strings. Both routines
 * depend on the encoding: the loader widens the bytes before parsing, and the replacement walks
 * whole characters.
 */
#include "Client/ClientUI/core/CatalogueText.h"

#include "libs/ResPack/ResPack.h"
#include "platform/win/Encoding.h"

std::unique_ptr<TXMLTag> LoadCatalogueXML(std::string_view AFileName, bool AUtf8)
{
    std::string text = LoadTextFile(AFileName);
    if (text.empty()) return nullptr;
    std::u16string wide;
    if (AUtf8) {
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        // Through CP936 and back, as the program's text is CP936 throughout.
        wide = win::AnsiToWide(win::Utf8ToAnsi(text));
    } else {
        wide = win::AnsiToWide(text);
    }
    return ParseXML(wide);
}

std::string ReplaceTextIgnoreCase(std::string_view AText, std::string_view AFind, std::string_view AReplace)
{
    if (AFind.empty()) return std::string(AText);
    const std::string find = respack::FoldName(AFind);
    std::string out;
    out.reserve(AText.size());
    size_t i = 0;
    while (i < AText.size()) {
        if (AText.size() - i >= find.size() && respack::FoldName(AText.substr(i, find.size())) == find) {
            out.append(AReplace);
            // Goes on behind the match, so the inserted text is never searched itself and a
            // replacement containing AFind cannot loop.
            i += find.size();
            continue;
        }
        // Steps over both bytes of a double-byte character, whose second byte can equal an ASCII
        // letter and would otherwise start a false match.
        const size_t len = win::CharLen(AText, i);
        out.append(AText.substr(i, len));
        i += len;
    }
    return out;
}
