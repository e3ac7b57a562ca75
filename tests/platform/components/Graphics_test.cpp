// Canvas, bitmap, font, picture and image list on small bitmaps, pixel by
// pixel, with sentinel pixels around every shape.
#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/Graphics.h"
#include "platform/components/ImageList.h"
#include "platform/components/Picture.h"
#include "platform/components/Streams.h"
#include "platform/win/Font.h"
#include "platform/win/Png.h"

#include "support/TempDir.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using testutil::TempDir;

using namespace win;

namespace {

// A w x h bitmap filled with the sentinel colour.
std::unique_ptr<TBitmap> Sheet(int w, int h, TColor fill = clWhite)
{
    auto b = std::make_unique<TBitmap>();
    // Pixels gained by SetSize are black, as the resize test expects, so the whole area is painted
    // before use. The brush keeps the fill colour for the caller.
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(fill);
    b->Canvas()->FillRect(RECT{0, 0, w, h});
    return b;
}

// The picture as rows of characters: '.' for `bg`, the key of the colour in
// `keys` otherwise, '?' for anything else.
std::vector<std::string> Rows(TBitmap& b, const std::vector<std::pair<char, TColor>>& keys, TColor bg = clWhite)
{
    std::vector<std::string> out;
    for (int y = 0; y < b.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < b.GetWidth(); ++x) {
            const TColor c = b.Canvas()->GetPixel(x, y);
            // Keys are tried after the background, so a key with the same colour as bg wins, and
            // among equal keys the last one does.
            char ch = c == bg ? '.' : '?';
            for (auto& [k, col] : keys)
                if (c == col) ch = k;
            row += ch;
        }
        out.push_back(row);
    }
    return out;
}

using Pic = std::vector<std::string>;

} // namespace

TEST(TCanvas, FillFrameAndRectangleKeepToTheirPixels)
{
    auto b = Sheet(6, 5);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clRed);
    // Right and bottom are exclusive: this covers columns 1 and 2 of rows 1 and 2.
    c->FillRect(RECT{1, 1, 3, 3});
    c->Brush()->SetColor(clBlue); // a change after the brush was selected must reach the DC
    // The frame is one pixel wide and lies inside the rectangle: columns 3 to 5, rows 0 to 2, with
    // (4, 1) left white.
    c->FrameRect(RECT{3, 0, 6, 3});
    EXPECT_EQ(Rows(*b, {{'r', clRed}, {'b', clBlue}}), (Pic{"...bbb", ".rrb.b", ".rrbbb", "......", "......"}));

    auto s = Sheet(5, 5);
    s->Canvas()->Pen()->SetColor(clBlue);
    s->Canvas()->Brush()->SetColor(clLime);
    // The pen draws the outline and the brush fills what is inside. With exclusive edges the
    // outline runs along columns 0 and 3 and rows 1 and 4, leaving 2 x 2 lime pixels.
    s->Canvas()->Rectangle(0, 1, 4, 5);
    EXPECT_EQ(Rows(*s, {{'g', clLime}, {'b', clBlue}}), (Pic{".....", "bbbb.", "bggb.", "bggb.", "bbbb."}));
}

TEST(TCanvas, LinesExcludeTheEndPointAndPixelsReadBack)
{
    auto b = Sheet(5, 3);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clRed);
    c->MoveTo(0, 1);
    // Paints x from 0 to 3. The pen still moves on to (4, 1), so the next line would begin at that
    // unpainted pixel.
    c->LineTo(4, 1);
    EXPECT_EQ(c->PenPos(), (POINT{4, 1}));
    c->SetPixel(4, 2, clBlue);
    EXPECT_EQ(Rows(*b, {{'r', clRed}, {'b', clBlue}}), (Pic{".....", "rrrr.", "....b"}));
    EXPECT_EQ(c->GetPixel(4, 2), clBlue);
    EXPECT_EQ(c->GetPixel(5, 0), clNone); // outside the bitmap
}

TEST(TCanvas, TextUsesTheFontAndTheBrushBackground)
{
    auto b = Sheet(40, 20);
    TCanvas* c = b->Canvas();
    c->Font()->SetName(kTestFontFace);
    // A negative height is the em height in pixels. At 16 a Latin letter is 8 wide, so two make
    // 16; at 10 they are 5 each and make 10.
    c->Font()->SetHeight(-16);
    EXPECT_EQ(c->TextWidth("ab"), 16);
    EXPECT_EQ(c->TextWidth("中"), 16); // a double-byte character is one em wide
    EXPECT_EQ(c->TextHeight("a"), 16);
    c->Font()->SetHeight(-10);
    EXPECT_EQ(c->TextWidth("ab"), 10) << "a font change reaches the DC";

    // Opaque background with a solid brush, none with a clear one.
    c->Font()->SetColor(clRed);
    c->Brush()->SetColor(clYellow);
    // A space has no ink, so the pixel read next can only show the background.
    c->TextOut(0, 0, " ");
    EXPECT_EQ(c->GetPixel(2, 2), clYellow);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->TextOut(20, 0, " ");
    EXPECT_EQ(c->GetPixel(22, 2), clWhite);
    // A glyph box of the test font is inset by one pixel from its cell.
    c->TextOut(20, 10, "W");
    // At height 10 a cell is 5 x 10, so the box of this W spans columns 21 to 23 from row 11 on:
    // (22, 12) is ink, the cell's corner is not.
    EXPECT_EQ(c->GetPixel(22, 12), clRed);
    EXPECT_EQ(c->GetPixel(20, 10), clWhite);

    // TextRect clips to its rectangle and fills it unless the brush is clear.
    c->Brush()->SetColor(clBlue);
    // Setting a colour has to make the clear brush solid again, or (0, 10) would not turn blue.
    // The box of the first W spans columns 1 to 3, so without the clip at x = 3 the pixel (3, 12)
    // would be red.
    c->TextRect(RECT{0, 10, 3, 20}, 0, 10, "WWW");
    EXPECT_EQ(c->GetPixel(3, 12), clWhite);
    EXPECT_EQ(c->GetPixel(0, 10), clBlue);
    EXPECT_EQ(c->GetPixel(2, 12), clRed);
}

TEST(TCanvas, DrawCopyAndStretchGraphics)
{
    auto src = Sheet(2, 2, clRed);
    src->Canvas()->SetPixel(1, 0, clBlue);
    auto dst = Sheet(6, 4);
    dst->Canvas()->Draw(1, 1, src.get());
    // Each source row is doubled: rb lands in rows 0 and 1, rr in rows 2 and 3.
    dst->Canvas()->StretchDraw(RECT{4, 0, 6, 4}, src.get()); // 2x2 -> 2x4
    EXPECT_EQ(Rows(*dst, {{'r', clRed}, {'b', clBlue}}), (Pic{"....rb", ".rb.rb", ".rr.rr", "....rr"}));

    // Transparent: the bottom-left colour (red) is left out.
    auto t = Sheet(3, 1);
    src->SetTransparent(true);
    // The target is one row high, so just the source row rb arrives: red is skipped and blue lands
    // at x = 1.
    t->Canvas()->Draw(0, 0, src.get());
    EXPECT_EQ(Rows(*t, {{'r', clRed}, {'b', clBlue}}), (Pic{".b."}));
    src->SetTransparentColor(clBlue); // fixed: now blue is left out
    // Drawn one pixel further right, the source's red covers the blue left at x = 1, and its blue
    // at x = 2 is skipped.
    t->Canvas()->Draw(1, 0, src.get());
    EXPECT_EQ(Rows(*t, {{'r', clRed}, {'b', clBlue}}), (Pic{".r."}));

    auto copy = Sheet(2, 1);
    // The copy goes from canvas to canvas, so the transparency set on src plays no part and blue
    // is copied too.
    copy->Canvas()->CopyRect(RECT{0, 0, 2, 1}, src->Canvas(), RECT{0, 0, 2, 1});
    EXPECT_EQ(Rows(*copy, {{'r', clRed}, {'b', clBlue}}), (Pic{"rb"}));
}

TEST(TBitmap, ResizeKeepsTheTopLeftAndScanLinesAreChecked)
{
    auto b = Sheet(3, 2, clRed);
    // A TColor holds red in its low byte and a scan line holds blue there, so the byte order
    // differs from the colour constants.
    b->ScanLine(1)[2] = 0x000000FF; // blue, in 0x00RRGGBB
    b->SetSize(4, 3);
    EXPECT_EQ(Rows(*b, {{'r', clRed}, {'b', clBlue}}, clBlack), (Pic{"rrr.", "rrb.", "...."}));
    // Three rows give valid indexes 0 to 2; 3 and -1 are the nearest values outside.
    EXPECT_THROW(b->ScanLine(3), EInvalidGraphic);
    EXPECT_THROW(b->ScanLine(-1), EInvalidGraphic);
    // A negative size is no error; it leaves an empty bitmap.
    b->SetSize(-5, 2);
    EXPECT_TRUE(b->Empty());
}

TEST(TBitmap, BmpRoundTripKeepsPixelsAndAlphaByFormat)
{
    for (TPixelFormat f : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        auto b = Sheet(3, 2, clRed);
        b->SetPixelFormat(f);
        b->ScanLine(0)[1] = 0x80123456;
        TMemoryStream s;
        // Three 24-bit pixels take 9 bytes and are padded to 12 in the file. A reader that missed
        // the padding would shift the row stored second.
        b->SaveToStream(s);
        s.WriteU32(0xDEADBEEF); // bytes after the file stay in the stream
        s.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(s);
        // The marker reads back intact only if the load consumed exactly the bytes of the bitmap.
        EXPECT_EQ(s.ReadU32(), 0xDEADBEEFu);
        EXPECT_EQ(back.GetPixelFormat(), f);
        ASSERT_EQ(back.GetWidth(), 3);
        // A 24-bit pixel has no room for the alpha 0x80, so it comes back as 0xFF. Scan lines hold
        // 32-bit values in both formats.
        const uint32_t expect = f == TPixelFormat::pf32bit ? 0x80123456u : 0xFF123456u;
        EXPECT_EQ(back.ScanLine(0)[1], expect);
        EXPECT_EQ(back.Canvas()->GetPixel(0, 1), clRed);
    }
}

TEST(TBitmap, BadDataRaisesAndKeepsTheOldPicture)
{
    auto b = Sheet(2, 2, clRed);
    // The text begins with the BM signature, so the load has to look past the first two bytes to
    // refuse it.
    TStringStream junk("BM this is no bitmap");
    EXPECT_THROW(b->LoadFromStream(junk), EInvalidGraphic);
    EXPECT_EQ(b->GetWidth(), 2);
    EXPECT_EQ(b->Canvas()->GetPixel(1, 1), clRed);
    EXPECT_THROW(b->LoadFromFile("/nonexistent/x.bmp"), EFOpenError);
}

TEST(TFont, SizeAndHeightAndChangeNotification)
{
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    struct Case { int size; int height; };
    // The heights are size * 96 / 72, rounded and negated: 8 gives 10.67, so -11. The way back
    // must round too: 13 * 72 / 96 is 9.75, and cutting it off would turn size 10 into 9.
    for (Case c : {Case{9, -12}, Case{8, -11}, Case{10, -13}, Case{12, -16}, Case{14, -19}}) {
        f.SetSize(c.size);
        EXPECT_EQ(f.GetHeight(), c.height) << c.size;
        EXPECT_EQ(f.GetSize(), c.size) << c.size;
    }
    // The loop ended at size 14, so setting 14 again changes nothing; its own notifications are
    // cleared first.
    changes = 0;
    f.SetSize(14);
    f.SetName("");
    EXPECT_EQ(changes, 0) << "only real changes notify";
    // Two style bits set in one call count as one change.
    f.SetStyle(fsBold | fsUnderline);
    EXPECT_EQ(changes, 1);
    LOGFONTA lf;
    // Reading the LOGFONT back from the handle shows that styles and height reached the font
    // object, not just the properties.
    ASSERT_TRUE(GetFontLogFont(f.Handle(), &lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfHeight, -19);
    TFont g;
    g.Assign(f);
    EXPECT_TRUE(g.SameAs(f));
}

namespace {

std::string TwoFrameGif()
{
    std::string out;
    int err = 0;
    // giflib hands each piece of output to this callback, with the string as UserData. Returning n
    // reports all bytes as taken; a smaller number would count as a write error.
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) {
        static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(d), static_cast<size_t>(n));
        return n;
    }, &err);
    // Graphics control extensions, which carry the frame delays, belong to GIF89a.
    EGifSetGifVersion(gif, true);
    GifColorType pal[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, pal);
    EGifPutScreenDesc(gif, 2, 1, 1, 0, map);
    // The screen descriptor made its own copy of the map, so this one can be freed here.
    GifFreeMapObject(map);
    for (int f = 0; f < 2; ++f) {
        // Delays are in hundredths of a second: 10 and 20, so frame 1 reports 200 milliseconds.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 10 * (f + 1), NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        // The control block applies to the image that follows it, so it has to be written before
        // the image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr);
        // The left pixel takes palette entry f, red in frame 0 and blue in frame 1, which tells
        // the frames apart; the right one is blue in both.
        GifPixelType row[2] = {static_cast<GifPixelType>(f), 1};
        EGifPutLine(gif, row, 2);
    }
    EGifCloseFile(gif, &err);
    return out;
}

// An 8 x 8 mid-grey JPEG.
std::string GreyJpeg()
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that has to be set before this call.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(8, 128);
    // jpeg_write_scanlines advances next_scanline, so the same row is written eight times.
    while (c.next_scanline < 8) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The library allocated buf with malloc and leaves it to the caller, so the bytes are copied
    // out before the free.
    std::string out(reinterpret_cast<char*>(buf), size);
    std::free(buf);
    return out;
}

} // namespace

TEST(TPicture, FormatIsToldByContent)
{
    TempDir dir;
    Image img(2, 1, 0xFF00FF00);
    img.At(1, 0) = 0xFFFF0000;
    {
        // A PNG named .bmp still loads as PNG.
        TFileStream f(dir / "p.bmp", fmCreate);
        // The stream ends with this block, so the file is closed before the picture opens it.
        const std::string png = EncodePng(img);
        f.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
    }
    TPicture p;
    int changes = 0;
    p.OnChange = [&](TObject*) { ++changes; };
    p.LoadFromFile(dir / "p.bmp");
    EXPECT_NE(dynamic_cast<TPngImage*>(p.Graphic()), nullptr);
    EXPECT_EQ(p.GetWidth(), 2);
    EXPECT_GE(changes, 1);
    auto out = Sheet(2, 1);
    out->Canvas()->Draw(0, 0, p.Graphic());
    EXPECT_EQ(Rows(*out, {{'g', clLime}, {'r', clRed}}), (Pic{"gr"}));

    // Saved in its own format, and back.
    p.SaveToFile(dir / "copy");
    TPicture q;
    q.LoadFromFile(dir / "copy");
    EXPECT_NE(dynamic_cast<TPngImage*>(q.Graphic()), nullptr);

    TStringStream gif(TwoFrameGif());
    q.LoadFromStream(gif);
    auto* g = dynamic_cast<TGIFImage*>(q.Graphic());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->FrameCount(), 2);
    EXPECT_EQ(g->FrameDelay(1), 200);
    // The mask drops the alpha byte, leaving 0xRRGGBB.
    EXPECT_EQ(g->ScanLine(0)[0] & 0xFFFFFF, 0xFF0000u);
    g->SetFrame(1);
    EXPECT_EQ(g->ScanLine(0)[0] & 0xFFFFFF, 0x0000FFu);
    TMemoryStream sink;
    EXPECT_THROW(q.SaveToStream(sink), EInvalidGraphic);

    TStringStream jpeg(GreyJpeg());
    q.LoadFromStream(jpeg);
    auto* j = dynamic_cast<TJPEGImage*>(q.Graphic());
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->GetWidth(), 8);
    // In a grey pixel the three channels are equal, so the low byte is enough. JPEG is lossy,
    // hence the tolerance.
    const uint32_t grey = j->ScanLine(4)[4] & 0xFF;
    EXPECT_NEAR(static_cast<int>(grey), 128, 2);
    EXPECT_THROW(q.SaveToStream(sink), EInvalidGraphic);

    TStringStream junk("not a picture");
    EXPECT_THROW(q.LoadFromStream(junk), EInvalidGraphic);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(q.Graphic()), nullptr) << "a failed load keeps the old graphic";
}

TEST(TImageList, AddsCellsAndDrawsWithMaskKeyAndBackground)
{
    TImageList list(nullptr);
    list.SetSize(2, 2);
    auto strip = Sheet(5, 2, clRed); // two whole cells; the fifth column is dropped
    strip->Canvas()->SetPixel(0, 0, clLime);
    strip->Canvas()->SetPixel(3, 1, clLime);
    // Returns the index of the first cell added. The key pixel at (3, 1) falls in the second cell,
    // at its own (1, 1).
    EXPECT_EQ(list.AddMasked(strip.get(), clLime), 0);
    EXPECT_EQ(list.Count(), 2);
    auto small = Sheet(1, 2);
    // One column is less than a whole cell, so nothing is added and the next Add still returns 2.
    EXPECT_EQ(list.Add(small.get(), nullptr), -1);

    auto mask = Sheet(2, 2, clBlack);
    // White in the mask means transparent and black opaque, so the blue cell loses its lower right
    // pixel.
    mask->Canvas()->SetPixel(1, 1, clWhite);
    auto blue = Sheet(2, 2, clBlue);
    EXPECT_EQ(list.Add(blue.get(), mask.get()), 2);

    auto out = Sheet(6, 2);
    list.Draw(out->Canvas(), 0, 0, 0);
    list.Draw(out->Canvas(), 2, 0, 1);
    list.Draw(out->Canvas(), 4, 0, 2);
    list.Draw(out->Canvas(), 4, 0, 7); // bad index: nothing
    EXPECT_EQ(Rows(*out, {{'r', clRed}, {'b', clBlue}}), (Pic{".rrrbb", "rrr.b."}));

    list.BkColor = clBlack;
    // With a background colour set, the masked pixel is painted instead of left alone.
    list.Draw(out->Canvas(), 0, 0, 0);
    EXPECT_EQ(out->Canvas()->GetPixel(0, 0), clBlack);
    // Stored cells do not fit a new cell size, so changing it empties the list.
    list.SetWidth(3);
    EXPECT_EQ(list.Count(), 0);
}
