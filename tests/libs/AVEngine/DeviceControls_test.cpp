// A capture device's settings: the test pattern's own, which every picture
// of the pattern follows, and a V4L2 device that cannot be had.
#include "libs/AVEngine/CapturePreview.h"
#include "libs/AVEngine/DeviceControls.h"
#include "libs/AVEngine/TestPattern.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <cerrno>

struct PatternControlsTest : testing::Test {
    // The tone is shared by every picture of the pattern, not kept per opened device, so the
    // defaults go back after each test; otherwise a brightness of 40 would carry over into the
    // next one.
    void TearDown() override { av::SetPatternTone({}); }
    // The first bar (white) of a drawn pattern.
    static uint32_t WhiteBar()
    {
        std::vector<uint32_t> px(size_t(av::kPatternWidth) * av::kPatternHeight);
        av::DrawTestPattern(px.data(), 0);
        return px[size_t(10 * av::kPatternWidth + 10)];
    }
};

TEST_F(PatternControlsTest, ThePatternOffersItsSettingsAndItsPicturesFollowThem)
{
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int error = -1;
    auto c = av::OpenDeviceControls(av::kPatternDevice, error);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(error, 0);
    std::vector<av::DeviceControl> list;
    ASSERT_EQ(c->List(list), 0);
    ASSERT_EQ(list.size(), 3u);
    const char8_t* names[] = {u8"亮度", u8"对比度", u8"饱和度"};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, reinterpret_cast<const char*>(names[i]));
        EXPECT_EQ(list[i].min, 0);
        EXPECT_EQ(list[i].max, 255);
        EXPECT_EQ(list[i].value, 128);
    }
    EXPECT_EQ(WhiteBar(), 0xFFFFFFFFu) << "the middle values leave the colours as drawn";

    ASSERT_EQ(c->Set(V4L2_CID_BRIGHTNESS, 40), 0);
    int32_t v = 0;
    ASSERT_EQ(c->Get(V4L2_CID_BRIGHTNESS, v), 0);
    EXPECT_EQ(v, 40);
    const uint32_t darker = WhiteBar();
    EXPECT_LT(darker & 0xFF, 0x60u);
    // A second opening sees the same device.
    auto other = av::OpenDeviceControls(av::kPatternDevice, error);
    // The list still holds the three settings read earlier, so this also needs List to replace old
    // entries: if it added after them, list[0] would still show 128.
    ASSERT_EQ(other->List(list), 0);
    EXPECT_EQ(list[0].value, 40);

    // 256 is one past the maximum and -1 one below the minimum, so both are range errors. Hue is
    // not among the three settings listed, so it is refused as unknown although 10 would be a fair
    // value.
    struct Refused {
        uint32_t id;
        int32_t value;
        int error;
    } refused[] = {{V4L2_CID_BRIGHTNESS, 256, ERANGE}, {V4L2_CID_CONTRAST, -1, ERANGE}, {V4L2_CID_HUE, 10, EINVAL}};
    for (const Refused& r : refused)
        EXPECT_EQ(c->Set(r.id, r.value), r.error) << r.id << " " << r.value;
    EXPECT_EQ(c->Get(V4L2_CID_HUE, v), EINVAL);
    EXPECT_EQ(WhiteBar(), darker) << "refused values change nothing";
}

TEST(DeviceControls, ADeviceThatCannotBeHadSaysWhy)
{
    // The first path does not exist. The second exists but is no video device, so the error must
    // tell the two apart.
    struct Case {
        const char* device;
        int error;
    } cases[] = {{"/dev/no-such-video", ENOENT}, {"/dev/null", ENODEV}};
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_EQ(av::OpenDeviceControls(c.device, error), nullptr) << c.device;
        EXPECT_EQ(error, c.error) << c.device;
    }
}
