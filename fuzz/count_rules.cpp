// What a count typed into a box means (libs/sdk/CountRules): the count as
// typed, or a refusal, never another number. Checked against a reading of
// its own: blanks and tabs around, then digits with at most a "-" before
// them, nothing else; a "-" before digits that are not all 0 is too small,
// and a count is within its box's bounds, compared digit by digit, however
// many digits it has. The first byte picks the box (gifts, cheques, points).

#include "libs/sdk/CountRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The count as a row of decimal digits, without leading zeros, compared
// with a bound by length, then digit by digit.
int Compare(std::string_view digits, int64_t bound)
{
    const std::string b = std::to_string(bound);
    if (digits.size() != b.size())
        return digits.size() < b.size() ? -1 : 1;
    return digits.compare(b) < 0 ? -1 : digits == b ? 0 : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static constexpr sdk::TCountBounds kBoxes[] = {sdk::kGiftCounts, sdk::kChequeCounts, sdk::kPointCounts};
    const sdk::TCountBounds box = kBoxes[data[0] % 3];
    const std::string_view typed(reinterpret_cast<const char*>(data) + 1, size - 1);
    const sdk::TCount got = sdk::ParseCount(typed, box);

    using F = sdk::TCountFault;
    std::string_view t = typed;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    F want = F::None;
    int64_t value = 0;
    const bool minus = !t.empty() && t.front() == '-';
    std::string_view digits = minus ? t.substr(1) : t;
    const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (t.empty())
        want = F::Empty;
    else if (!number)
        want = F::NotANumber;
    else if (minus && digits != "0")
        want = F::TooSmall;
    else if (Compare(digits, box.Hi) > 0)
        want = F::TooLarge;
    else if (Compare(digits, box.Lo) < 0)
        want = F::TooSmall;
    else
        value = std::stoll(std::string(digits));

    if (got.Fault != want || got.Ok() != (want == F::None) || (got.Ok() && got.Value != value))
        __builtin_trap();
    // A refusal says why; a count taken says nothing.
    if (sdk::CountRefusal(got, "数量", box).empty() != got.Ok())
        __builtin_trap();
    return 0;
}
