/*
 * Checks that picture bytes are recognised by their leading signature and then sent to the
 * matching decoder. One 2x1 image encoded as both BMP and PNG supplies the valid input, so the
 * encoders, the detector and the decoder are tested as a chain.
 */
#include "platform/win/Pictures.h"

#include "platform/win/Bmp.h"
#include "platform/win/Png.h"

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(Pictures, SniffsAndDispatchesBySignature) {
    Image img(2, 1, 0xFF123456);
    const std::string bmp = EncodeBmp(img), png = EncodePng(img);
    struct Case {
        std::string bytes;
        PictureFormat format;
    };
    const Case cases[] = {
        {bmp, PictureFormat::Bmp},
        {png, PictureFormat::Png},
        {std::string("\xFF\xD8\xFF\xE0", 4), PictureFormat::Jpeg},
        {"GIF87a", PictureFormat::Gif},
        {"GIF89a", PictureFormat::Gif},
        {"GIF90a", PictureFormat::Unknown},
        {"B", PictureFormat::Unknown},
        {"", PictureFormat::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectPictureFormat(c.bytes), c.format) << c.bytes;

    for (const std::string* file : {&bmp, &png}) {
        auto r = DecodePicture(*file);
        ASSERT_TRUE(r.ok()) << r.error();
        // The source pixels are opaque (0xFF123456), so they compare equal even though the image
        // never sets hasAlpha.
        EXPECT_EQ(r->pixels, img.pixels);
    }
    EXPECT_FALSE(DecodePicture("hello").ok());
    EXPECT_EQ(TakeOrThrow(DecodePicture(png)).width, 2);
    try {
        TakeOrThrow(DecodePicture("GIF89a"));
        FAIL() << "no exception";
    } catch (const PictureError& e) {
        // rfind from position 0 can match only at index 0, which makes this a prefix test.
        EXPECT_EQ(std::string(e.what()).rfind("GIF: ", 0), 0u) << e.what();
    }
}

} // namespace
} // namespace win
