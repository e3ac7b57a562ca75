// The count rule every count box and the service apply: a count is what was
// typed, or a refusal with its reason; never another number.

#include "libs/sdk/CountRules.h"
#include "libs/sdk/EntryRules.h"

#include <gtest/gtest.h>

namespace {

// The rows also pin the bounds from both sides: gifts run from 1 to 999999, cheques from 50 to
// 5000 and points from 0 to 2147483647.
TEST(CountRules, ACountIsWhatWasTypedOrARefusal)
{
    using F = sdk::TCountFault;
    const struct {
        const char* text;
        sdk::TCountBounds bounds;
        // A refused count has the value 0, but 0 is also a valid number of points. Callers
        // therefore have to look at the fault, not at the value.
        int64_t value;
        F fault;
    } cases[] = {
        {"1", sdk::kGiftCounts, 1, F::None},
        {" 38 ", sdk::kGiftCounts, 38, F::None},
        {"99999", sdk::kGiftCounts, 99999, F::None},
        {"999999", sdk::kGiftCounts, 999999, F::None},
        {"1000000", sdk::kGiftCounts, 0, F::TooLarge},
        {"99999999999", sdk::kGiftCounts, 0, F::TooLarge},
        {"99999999999999999999999", sdk::kGiftCounts, 0, F::TooLarge},
        {"18446744073709551621", sdk::kGiftCounts, 0, F::TooLarge}, // 2^64 + 5: never 5
        {"0", sdk::kGiftCounts, 0, F::TooSmall},
        {"-1", sdk::kGiftCounts, 0, F::TooSmall},
        {"-99999999999999999999999", sdk::kGiftCounts, 0, F::TooSmall},
        {"", sdk::kGiftCounts, 0, F::Empty},
        {"   ", sdk::kGiftCounts, 0, F::Empty},
        {"5a", sdk::kGiftCounts, 0, F::NotANumber},
        {"1 2", sdk::kGiftCounts, 0, F::NotANumber},
        {"+5", sdk::kGiftCounts, 0, F::NotANumber},
        {"-", sdk::kGiftCounts, 0, F::NotANumber},
        {"0x10", sdk::kGiftCounts, 0, F::NotANumber},
        {"50", sdk::kChequeCounts, 50, F::None},
        {"5000", sdk::kChequeCounts, 5000, F::None},
        {"49", sdk::kChequeCounts, 0, F::TooSmall},
        {"5001", sdk::kChequeCounts, 0, F::TooLarge},
        {"0", sdk::kPointCounts, 0, F::None},
        {"2147483647", sdk::kPointCounts, 2147483647, F::None},
        {"2147483648", sdk::kPointCounts, 0, F::TooLarge},
    };
    // Numbers too long for 64 bits are still sorted by their sign: a long negative one is too
    // small, a long positive one too large. Spaces around a number are dropped, but one between
    // digits makes it no number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const sdk::TCount got = sdk::ParseCount(c.text, c.bounds);
        EXPECT_EQ(got.Fault, c.fault);
        EXPECT_EQ(got.Value, c.value);
        // The text must be empty exactly when the count is good, so the two truth values are
        // compared.
        EXPECT_EQ(sdk::CountRefusal(got, "礼物数量", c.bounds).empty(), got.Ok()) << "a refusal says why";
    }
}

TEST(CountRules, ThePriceOfAnyCountInBoundsIsComputedOrRefusedWhole)
{
    // The result is far above the 32-bit limit of 2147483647, so the product has to be formed in
    // 64 bits.
    EXPECT_EQ(sdk::CountCost(50000, 999999), int64_t{49999950000});
    EXPECT_EQ(sdk::CountCost(INT32_MAX, 999999), int64_t{INT32_MAX} * 999999);
    // Doubling the largest 64-bit number would overflow; the answer is no price at all, not a
    // wrapped one.
    EXPECT_EQ(sdk::CountCost(INT64_MAX, 2), std::nullopt);
    EXPECT_EQ(sdk::CountCost(-1, 2), std::nullopt);
    EXPECT_EQ(sdk::CountCost(10, -2), std::nullopt);
}

TEST(EntryRules, ARefusalNoRetryChangesEndsAReconnect)
{
    using R = sdk::TEntryRefusal;
    // Lasting means a retry meets the same refusal, Passing that it may succeed later. A text
    // outside the known ones, even an empty one, is Unknown and not forced into either.
    const struct {
        std::string reason;
        R kind;
    } cases[] = {
        {std::string(sdk::kEntryNoRoomText), R::Lasting},
        {std::string(sdk::kEntryBadUserText), R::Lasting},
        {std::string(sdk::kEntryBlacklistText), R::Lasting},
        {std::string(sdk::kEntryAddressBanText), R::Lasting},
        {std::string(sdk::kEntryBadPasswordText), R::Lasting},
        {std::string(sdk::kEntryMembersOnlyText), R::Lasting},
        {std::string(sdk::kEntryFullText), R::Passing},
        {std::string(sdk::kEntryTooOftenText), R::Passing},
        // A held password try answered with when to come back: a retry then may pass.
        {sdk::TryLaterText(1), R::Passing},
        {sdk::TryLaterText(8500), R::Passing},
        {"无法连接房间服务器，请稍后再试！", R::Unknown},
        {"", R::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdk::ClassifyEntryRefusal(c.reason), c.kind) << c.reason;
}

} // namespace
