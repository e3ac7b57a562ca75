/*
 * Checks DecodeGif on files that are built in memory with giflib's encoder, so no picture files
 * are needed. GifWriter collects the encoded bytes: its constructor writes the screen and an
 * optional loop extension, Frame adds pictures in order, and Finish closes the file and hands the
 * bytes over. The tests decode them and compare composed screens, because the decoder gives out
 * each frame as the whole screen at that moment. Others check the limits on size and frame count
 * and how cut or malformed files are treated.
 */
#include "platform/win/Gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace {

// Builds GIFs with giflib's encoder.
class GifWriter {
public:
    GifWriter(int w, int h, std::vector<GifColorType> global, int loops = -1) {
        int err = 0;
        // giflib keeps the address of out_ and passes it back to Write, so a writer must stay
        // where it was built until it is closed.
        gif_ = EGifOpen(&out_, Write, &err);
        EGifSetGifVersion(gif_, true);
        // GifMakeMapObject copies the colours and takes only table sizes that are a power of two,
        // which is why the palettes here have 2 or 4 entries. The copy can be freed once the
        // descriptor is written.
        ColorMapObject* map = global.empty() ? nullptr : GifMakeMapObject(static_cast<int>(global.size()), global.data());
        EGifPutScreenDesc(gif_, w, h, 8, 0, map);
        GifFreeMapObject(map);
        // A negative count leaves the extension out, which is different from writing a count of 0.
        if (loops >= 0) {
            EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE);
            EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0");
            // The block holds 1 and then the loop count with its low byte first: 3 loops give 1,
            // 3, 0.
            const unsigned char sub[3] = {1, static_cast<unsigned char>(loops & 0xFF), static_cast<unsigned char>(loops >> 8)};
            EGifPutExtensionBlock(gif_, 3, sub);
            EGifPutExtensionTrailer(gif_);
        }
    }

    // rows are given top-down; interlaced frames are written in pass order.
    void Frame(int left, int top, int w, const std::vector<std::vector<GifPixelType>>& rows, int disposal, int delayCs,
               int transparent, bool withGcb = true, std::vector<GifColorType> local = {}, bool interlace = false) {
        // The control block applies to the image that follows it, so it has to be written before
        // the image descriptor. Without it a frame has no delay, disposal or transparent index of
        // its own.
        if (withGcb) {
            GraphicsControlBlock gcb{disposal, false, delayCs, transparent};
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
        }
        ColorMapObject* map = local.empty() ? nullptr : GifMakeMapObject(static_cast<int>(local.size()), local.data());
        const int h = static_cast<int>(rows.size());
        EGifPutImageDesc(gif_, left, top, w, h, interlace, map);
        GifFreeMapObject(map);
        std::vector<int> order;
        if (interlace) {
            // The four passes as first row and step. For 5 rows they give the order 0, 4, 2, 1, 3.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < h; y += step)
                    order.push_back(y);
        } else {
            for (int y = 0; y < h; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine takes a mutable pointer, so it gets a copy and the caller's rows stay
            // unchanged.
            auto row = rows[static_cast<size_t>(y)];
            EGifPutLine(gif_, row.data(), w);
        }
    }

    std::string Finish() {
        int err = 0;
        // Closing writes the end of the file, so out_ is complete only after this call. Clearing
        // gif_ keeps the destructor from closing it a second time, and no frame may be added
        // afterwards.
        EGifCloseFile(gif_, &err);
        gif_ = nullptr;
        return out_;
    }

    ~GifWriter() {
        if (gif_) {
            int err = 0;
            EGifCloseFile(gif_, &err);
        }
    }

private:
    static int Write(GifFileType* gif, const GifByteType* data, int n) {
        static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
        // giflib compares this with the length it asked for; a smaller number would count as a
        // write error.
        return n;
    }
    std::string out_;
    GifFileType* gif_ = nullptr;
};

const std::vector<GifColorType> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// Opaque pixels carry alpha 0xFF, while T is a cleared pixel with alpha 0 as well as colour 0.
constexpr uint32_t K = 0xFF000000, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, T = 0;

// A 4 by 2 animation where each step depends on the one before: a red screen that stays, a patch
// that is undone, a patch that is cleared, and a pixel with its own colour table and no control
// block.
std::string FourFrames() {
    GifWriter w(4, 2, kPalette, 3);
    w.Frame(0, 0, 4, {{1, 1, 1, 1}, {1, 1, 1, 1}}, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR);
    w.Frame(1, 0, 2, {{2, 3}}, DISPOSE_PREVIOUS, 20, 3);
    w.Frame(0, 1, 2, {{0, 3}}, DISPOSE_BACKGROUND, 0, 3);
    w.Frame(3, 1, 1, {{1}}, 0, 0, NO_TRANSPARENT_COLOR, false, {{0, 0, 0}, {255, 255, 255}});
    return w.Finish();
}

TEST(Gif, ComposesFramesWithDelaysDisposalAndTransparency) {
    auto r = DecodeGif(FourFrames());
    ASSERT_TRUE(r.ok()) << r.error();
    const GifAnimation& a = *r;
    EXPECT_EQ(a.width, 4);
    EXPECT_EQ(a.height, 2);
    EXPECT_EQ(a.loopCount, 3);
    ASSERT_EQ(a.frames.size(), 4u);

    struct Want {
        std::vector<uint32_t> pixels;
        int delayMs, disposal, transparent;
        bool hasAlpha;
    };
    // Pixels are listed row by row, four to a row. Delays are stored in hundredths of a second, so
    // 10 becomes 100 ms, and -1 stands for no transparent index.
    const Want want[] = {
        {{R, R, R, R, R, R, R, R}, 100, 1, -1, false},
        {{R, G, R, R, R, R, R, R}, 200, 3, 3, false}, // index 3 is transparent: red shows through
        {{R, R, R, R, K, R, R, R}, 0, 2, 3, false},   // frame 2 was undone before this one
        {{R, R, R, R, T, T, R, W}, 0, 0, -1, true},   // frame 3's rectangle cleared; local colour table
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const GifFrame& f = a.frames[i];
        EXPECT_EQ(f.image.width, 4);
        EXPECT_EQ(f.image.pixels, want[i].pixels);
        EXPECT_EQ(f.delayMs, want[i].delayMs);
        EXPECT_EQ(f.disposal, want[i].disposal);
        EXPECT_EQ(f.transparentIndex, want[i].transparent);
        EXPECT_EQ(f.image.hasAlpha, want[i].hasAlpha);
    }
}

// The screen is made at the first frame's first line: a first frame that is
// undone still leaves the clear screen behind, not nothing.
TEST(Gif, AnUndoneFirstFrameLeavesTheClearScreen) {
    GifWriter w(3, 1, kPalette);
    w.Frame(0, 0, 3, {{1, 2, 3}}, DISPOSE_PREVIOUS, 0, NO_TRANSPARENT_COLOR);
    w.Frame(1, 0, 1, {{2}}, DISPOSE_PREVIOUS, 0, NO_TRANSPARENT_COLOR);
    w.Frame(2, 0, 1, {{3}}, 0, 0, NO_TRANSPARENT_COLOR);
    auto r = DecodeGif(w.Finish());
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->frames.size(), 3u);
    EXPECT_EQ(r->frames[0].image.pixels, (std::vector<uint32_t>{R, G, B}));
    // The undone first frame leaves a clear screen, and only the middle pixel is drawn on it. This
    // frame is undone too, so the third one again starts from nothing.
    EXPECT_EQ(r->frames[1].image.pixels, (std::vector<uint32_t>{T, G, T}));
    EXPECT_EQ(r->frames[2].image.pixels, (std::vector<uint32_t>{T, T, B}));
    EXPECT_TRUE(r->frames[2].image.hasAlpha);
}

// Every frame is a whole screen: a few bytes of tiny frames on a big screen
// are refused before their screens are made, while a big picture whose
// bytes hold its pixels still decodes with a frame more.
TEST(Gif, TinyFramesOnABigScreenCostNoMoreThanTheirFileCovers) {
    {
        GifWriter w(2000, 2000, kPalette);
        for (int i = 0; i < 5; ++i)
            w.Frame(i, 0, 1, {{1}}, 0, 0, NO_TRANSPARENT_COLOR);
        const std::string file = w.Finish();
        // Five screens of 4 million pixels stand against less than 1000 bytes. The assertion keeps
        // the case meaningful should the encoder's output grow.
        ASSERT_LT(file.size(), 1000u);
        auto r = DecodeGif(file);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error().find("too large"), std::string::npos) << r.error();
    }
    {
        GifWriter w(1000, 1000, kPalette);
        std::vector<std::vector<GifPixelType>> rows(1000, std::vector<GifPixelType>(1000));
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x)
                rows[size_t(y)][size_t(x)] = GifPixelType((x * 7 + y * 13 + x * y) % 4);
        w.Frame(0, 0, 1000, rows, 0, 0, NO_TRANSPARENT_COLOR);
        w.Frame(0, 0, 1, {{1}}, 0, 0, NO_TRANSPARENT_COLOR);
        auto r = DecodeGif(w.Finish());
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->frames.size(), 2u);
        // The second frame draws over the first pixel only; in the first frame that pixel was
        // index 0, black.
        EXPECT_EQ(r->frames[1].image.pixels[0], R);
    }
}

// An animation's frames are whole screens: past its first frame they stay
// within 16 M pixels together (the working screen counted, and its copy once
// a frame is to be restored), however many bytes the file has to cover them.
TEST(Gif, AnAnimationsFramesTogetherStayWithinTheirCap) {
    std::vector<std::vector<GifPixelType>> noise(1024, std::vector<GifPixelType>(1024));
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            noise[size_t(y)][size_t(x)] = GifPixelType((x * 7 + y * 13 + x * y) % 4);
    struct Case {
        int frames;
        int firstDisposal;
        bool ok;
    };
    // One screen is 2^20 pixels, so the cap is 16 screens. 15 frames and the working screen make
    // 16 and pass; 16 frames make 17 and fail. A first frame with disposal 3 needs the saved copy
    // too: 14 + 2 passes and 15 + 2 fails.
    for (const Case c : {Case{15, 0, true}, Case{16, 0, false}, Case{14, 3, true}, Case{15, 3, false}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, the first disposed " + std::to_string(c.firstDisposal));
        GifWriter w(1024, 1024, kPalette);
        w.Frame(0, 0, 1024, noise, c.firstDisposal, 0, NO_TRANSPARENT_COLOR);
        for (int i = 1; i < c.frames; ++i)
            w.Frame(i, 0, 1, {{1}}, 0, 0, NO_TRANSPARENT_COLOR);
        const std::string file = w.Finish();
        // Rules out the other limit, the one that compares pixels with file size, so that a
        // refusal can be put down to the cap alone. The count is widened before the shift.
        ASSERT_TRUE(CodedDataCovers(uint64_t(c.frames + 1) << 20, file.size())) << "the file covers them all";
        auto r = DecodeGif(file);
        ASSERT_EQ(r.ok(), c.ok);
        if (c.ok)
            EXPECT_EQ(r->frames.size(), size_t(c.frames));
        else
            EXPECT_NE(r.error().find("animation too large"), std::string::npos) << r.error();
    }
}

TEST(Gif, InterlacedAndClippedFramesLandOnTheRightRows) {
    GifWriter w(2, 5, kPalette);
    // The frame is one pixel wide on a screen of two, so column 1 stays clear. The rows must come
    // out in the order given here although the file stores them as 0, 4, 2, 1, 3.
    w.Frame(0, 0, 1, {{1}, {2}, {3}, {0}, {1}}, 0, 0, NO_TRANSPARENT_COLOR, false, {}, true);
    // Placed at (1,3), the 3 by 3 frame has only its first column and first two rows on the
    // screen: green at row 3 and blue at row 4.
    w.Frame(1, 3, 3, {{2, 2, 2}, {3, 3, 3}, {1, 1, 1}}, 0, 0, NO_TRANSPARENT_COLOR, false); // hangs over two edges
    auto r = DecodeGif(w.Finish());
    ASSERT_TRUE(r.ok()) << r.error();
    // No loop extension was written, which is reported as -1.
    EXPECT_EQ(r->loopCount, -1);
    ASSERT_EQ(r->frames.size(), 2u);
    EXPECT_EQ(r->frames[0].image.pixels, (std::vector<uint32_t>{R, T, G, T, B, T, K, T, R, T}));
    EXPECT_EQ(r->frames[1].image.pixels, (std::vector<uint32_t>{R, T, G, T, B, T, K, G, R, B}));
}

TEST(Gif, RejectsBrokenFiles) {
    // No bytes at all, not even a data pointer.
    EXPECT_FALSE(DecodeGif(std::string_view{}).ok());
    const std::string file = FourFrames();
    const auto whole = DecodeGif(file);
    ASSERT_TRUE(whole.ok());
    // Cuts the file at each possible length. A cut may fail or give fewer frames, but a frame that
    // is returned must equal the one from the whole file.
    for (size_t n = 0; n < file.size(); ++n) {
        auto r = DecodeGif(file.substr(0, n));
        if (!r.ok())
            continue;
        // A file cut between frames keeps the whole frames before.
        ASSERT_LE(r->frames.size(), 4u);
        for (size_t i = 0; i < r->frames.size(); ++i)
            EXPECT_EQ(r->frames[i].image.pixels, whole->frames[i].image.pixels) << n;
    }
    EXPECT_FALSE(DecodeGif(file.substr(0, 40)).ok()) << "cut inside the first frame";

    // Makes a file of 13 bytes of signature and screen descriptor plus the closing semicolon.
    // Width and height are stored low byte first.
    auto header = [](int w, int h) {
        std::string s = "GIF89a";
        for (int v : {w, h}) {
            s.push_back(static_cast<char>(v & 0xFF));
            s.push_back(static_cast<char>(v >> 8));
        }
        // The explicit length is needed because the text contains NUL bytes, which would otherwise
        // end it at once.
        return s + std::string("\0\0\0;", 4);
    };
    auto huge = DecodeGif(header(60000, 60000));
    ASSERT_FALSE(huge.ok());
    EXPECT_NE(huge.error().find("too large"), std::string::npos) << huge.error();
    EXPECT_FALSE(DecodeGif(header(0, 5)).ok());
    EXPECT_FALSE(DecodeGif(header(4, 4)).ok()) << "no frames";

    // Neither a global nor a local colour table.
    auto r = DecodeGif(header(2, 1).substr(0, 13) + std::string(",\0\0\0\0\x02\0\x01\0\0\x02\x02\x44\x01\0;", 16));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("colour table"), std::string::npos) << r.error();

    // Many small frames on a large screen: the composed frames are capped.
    GifWriter many(2048, 2048, kPalette);
    // Each frame draws one pixel, but its composed screen has 2048 * 2048, about 4 million, so 20
    // frames would need over 80 million.
    for (int i = 0; i < 20; ++i)
        many.Frame(0, 0, 1, {{1}}, 0, 0, NO_TRANSPARENT_COLOR, false);
    auto m = DecodeGif(many.Finish());
    ASSERT_FALSE(m.ok());
    EXPECT_NE(m.error().find("too large"), std::string::npos) << m.error();

    // A tiny screen cannot carry an endless list of frames either.
    GifWriter tiny(1, 1, kPalette);
    // Here the composed pixels add up to only 70000, so the refusal shows that a long list of
    // frames is limited even when the screens are tiny.
    for (int i = 0; i < 70000; ++i)
        tiny.Frame(0, 0, 1, {{1}}, 0, 0, NO_TRANSPARENT_COLOR, false);
    auto t = DecodeGif(tiny.Finish());
    ASSERT_FALSE(t.ok());
    EXPECT_NE(t.error().find("too large"), std::string::npos) << t.error();
}

} // namespace
} // namespace win
