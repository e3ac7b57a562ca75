// The setup dialog's cameras: the list always ends with the test pattern,
// and a preview of the pattern shows its colour bars at the asked size.
#include "libs/AVEngine/CapturePreview.h"
#include "libs/AVEngine/TestPattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

TEST(CapturePreview, ThePatternIsListedLastAndShowsItsBars)
{
    const std::vector<av::CaptureDevice> devices = av::ListCaptureDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.back().device, av::kPatternDevice);
    for (size_t i = 0; i + 1 < devices.size(); ++i)
        EXPECT_EQ(devices[i].device.rfind("/dev/video", 0), 0u) << devices[i].name;

    av::CapturePreview preview;
    ASSERT_TRUE(preview.Open(av::kPatternDevice));
    std::vector<uint32_t> px(160 * 120);
    bool got = false;
    for (int i = 0; i < 200 && !(got = preview.Take(px.data(), 160, 120)); ++i)
        ::usleep(10000);
    ASSERT_TRUE(got) << "no picture within two seconds";
    // Each of the eight bars is 20 pixels wide at this size; the codec's
    // colour range leaves the colours near, not equal.
    for (int bar = 0; bar < 8; ++bar) {
        const uint32_t want = av::kPatternBars[bar], got = px[size_t(10 * 160 + bar * 20 + 10)];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 12) << "bar " << bar;
    }
    EXPECT_FALSE(preview.Open(av::kPatternDevice)) << "one device per preview";
    av::CapturePreview none;
    EXPECT_FALSE(none.Open("/dev/null"));
}

TEST(TestPattern, TheCaptionShowsChineseNicknamesAsTheirOwnGlyphs)
{
    // Each character drawn by the system's font: two nicknames differ where a
    // font without Chinese would draw the same boxes, and the ink lies in the
    // strip below the bars.
    const std::vector<uint8_t> a = av::RenderCaption({"小明", "10001"}).coverage;
    const std::vector<uint8_t> b = av::RenderCaption({"好友", "10001"}).coverage;
    ASSERT_EQ(a.size(), size_t(av::kPatternWidth) * av::kCaptionHeight);
    ASSERT_EQ(b.size(), a.size());
    EXPECT_NE(a, b);
    EXPECT_GT(std::count_if(a.begin(), a.end(), [](uint8_t c) { return c > 128; }), 40);
    EXPECT_TRUE(av::RenderCaption({}).coverage.empty());

    std::vector<uint32_t> px(size_t(av::kPatternWidth) * av::kPatternHeight);
    av::DrawTestPattern(px.data(), 0, av::CaptionStrip{a});
    int white = 0;
    for (int y = av::kPatternHeight / 2; y < av::kPatternHeight / 2 + av::kCaptionHeight + 6; ++y)
        for (int x = 0; x < av::kPatternWidth / 2; ++x)
            white += px[size_t(y) * av::kPatternWidth + size_t(x)] == 0xFFFFFFFF;
    EXPECT_GT(white, 20);
}
