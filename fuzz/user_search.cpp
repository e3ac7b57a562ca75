// Pinyin and matching on arbitrary bytes, as nicknames and search text arrive
// from peers and the keyboard: the first byte picks flags and a length, the
// rest splits into a member's text and a query.

#include "Client/ClientUI/room/UserSearch.h"

#include "platform/components/Strings.h"
#include "platform/win/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int flags = int(data[0] & 0x0F) - 8; // negatives too
    const int maxLen = int(data[0] >> 4) * 20 - 20;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string out = GbkToPinyin(rest, flags, maxLen);
    if (flags < 0 || maxLen <= 0 ? !out.empty() : out.size() > size_t(maxLen))
        std::abort();

    const size_t cut = rest.size() / 2;
    TDataCollection search(nullptr);
    auto* item = search.AddItem("1", std::string(rest.substr(0, cut)), std::string(rest.substr(cut)));
    if (item->GetInitials().size() > 255 || item->GetPinyin().size() > 255)
        std::abort();
    TStringList keys;
    search.Match(std::string(rest.substr(cut / 2, cut)), &keys);
    // The text matches itself (typed text never holds a NUL; a query with one
    // matches nothing).
    if (item->GetText().find('\0') == std::string::npos) {
        TStringList self;
        search.Match(item->GetText(), &self);
        if (self.Count() != 1)
            std::abort();
    }

    // Typed a byte at a time (half characters too), each keystroke searching
    // items kept from the first fill, a lengthened text only among the last
    // hits: every keystroke finds what each item's texts hold.
    struct Edit : TSearchEdit {
        std::string GetText() const override { return text; }
        bool Focused() const override { return true; }
        std::string text;
    } edit;
    TDataCollection typed(&edit);
    bool filled = false;
    typed.OnFill = [&](TDataCollection* c) {
        const size_t third = rest.size() / 3;
        c->AddItem("1", std::string(rest.substr(0, third)), "");
        c->AddItem("2", std::string(rest.substr(third, third)), std::string(rest.substr(0, third / 2)));
        c->AddItem("1", std::string(rest.substr(2 * third)), "");
        filled = true;
    };
    typed.OnStale = [&] { return !filled; };
    std::string found;
    typed.OnFound = [&](const std::string& key) { found += key; };
    const std::string_view query = rest.substr(rest.size() / 4, 8);
    for (size_t n = 1; n <= query.size(); ++n) {
        found.clear();
        edit.text = std::string(query.substr(0, n));
        edit.OnChange(nullptr);
        // Each item's own texts judged alone, each key once.
        std::string expected;
        for (int i = 0; i < typed.Count(); ++i) {
            const TDataCollectionItem* item = typed.GetItem(i);
            if (item->Texts().Holds(win::AnsiLowerCase(edit.text)) && expected.find(item->Key) == std::string::npos)
                expected += item->Key;
        }
        if (found != expected)
            std::abort();
    }
    return 0;
}
