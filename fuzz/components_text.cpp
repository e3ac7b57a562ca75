// Text handling of the component framework on arbitrary bytes: format
// strings, comma text and line text round trips, replacement, integers and
// sub-range stream reads.

#include "platform/components/Streams.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    try {
        (void)Format(in, 7, -3, "text", std::string("x"), int64_t(-1));
    } catch (const EConvertError&) {
    }
    (void)StrToIntDef(in, 0);
    (void)Trim(in);
    const size_t half = in.size() / 2;
    (void)StringReplace(in, in.substr(0, half % 5), "#", rfReplaceAll | rfIgnoreCase);
    (void)Pos(in.substr(half), in);

    // Whatever the comma text, writing the list back and reading it again
    // gives the same items.
    TStringList list;
    list.SetCommaText(in);
    TStringList again;
    again.SetCommaText(list.GetCommaText());
    if (again.GetText() != list.GetText())
        std::abort();
    list.SetText(in);
    again.SetText(list.GetText());
    if (again.Count() != list.Count())
        std::abort();

    TStringStream source{std::string(in)};
    TSubRangeStream window(source, int64_t(size % 7), int64_t(size / 3));
    char buf[64];
    int64_t total = 0;
    for (int64_t n; (n = window.Read(buf, sizeof buf)) > 0;)
        total += n;
    if (total != window.GetSize())
        std::abort();
    return 0;
}
