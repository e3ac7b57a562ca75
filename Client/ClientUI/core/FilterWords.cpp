/*
 * Loads the list of filtered words and stars them out of a text. FilterText runs the words one
 * after another over the same string, so a later word sees the stars left by earlier ones.
 */
#include "Client/ClientUI/core/FilterWords.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

bool LoadFilterWords(TStrings& AWords, std::string_view AFileName)
{
    AWords.Clear();
    auto lines = win::ReadTextLines(AFileName);
    if (!lines) {
        WriteLog("word filter file missing: " + std::string(AFileName));
        return false;
    }
    for (const std::string& line : *lines) AWords.Add(line);
    return true;
}

namespace {

// AWord must not be empty: it would match at each position without moving on, and the loop would
// never end. FilterText skips such words first. With the word "ab", "abcab" becomes "***c***".
// Stepping by whole characters keeps a match from starting inside a double-byte one.
std::string ReplaceWord(std::string_view AText, std::string_view AWord)
{
    std::string out;
    out.reserve(AText.size());
    size_t i = 0;
    while (i < AText.size()) {
        if (AText.compare(i, AWord.size(), AWord) == 0) {
            out.append("***");
            i += AWord.size();
            continue;
        }
        const size_t len = win::CharLen(AText, i);
        out.append(AText.substr(i, len));
        i += len;
    }
    return out;
}

} // namespace

std::string FilterText(std::string_view AText, const TStrings& AWords)
{
    std::string text(AText);
    for (int i = 0; i < AWords.Count(); ++i) {
        const std::string word = AWords.Strings(i);
        // A word of blanks alone would star every blank of every line.
        if (Trim(word).empty()) continue;
        // Most words occur nowhere; a plain byte search settles that without
        // rebuilding the text.
        if (text.find(word) == std::string::npos) continue;
        text = ReplaceWord(text, word);
    }
    return text;
}
