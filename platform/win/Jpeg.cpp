/*
 * Decodes an in-memory JPEG into opaque 32-bit pixels through libjpeg. DecodeJpeg owns the libjpeg
 * state, image and row buffer, and lends them to Decode, which does every step that can fail.
 * Errors raised inside libjpeg leave by longjmp to the setjmp in Decode, so the callbacks reach
 * the jump buffer through the error manager. Each failure leaves its text in the shared message
 * buffer, and DecodeJpeg turns that into the error result after releasing libjpeg's memory.
 */
#include "platform/win/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace win {
namespace {

constexpr int kMaxScans = 1000;

struct ErrorManager {
    // Must stay the first member: the callbacks cast libjpeg's pointer to it back to ErrorManager.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// libjpeg requires that this never returns, so it saves the text and jumps.
void OnErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void OnEmitMessage(j_common_ptr cinfo, int level) {
    // Warnings are not printed; running out of data is remembered.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

// Replaces libjpeg's default, which writes to stderr.
void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
    // Scan 1000 still passes; scan 1001 ends the decode.
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        longjmp(err->jump, 1);
    }
}

uint32_t Argb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// Holds nothing with a destructor across libjpeg calls that may jump.
bool Decode(jpeg_decompress_struct* cinfo, ErrorManager* err, jpeg_progress_mgr* progress, std::string_view bytes,
            Image* img, std::vector<JSAMPLE>* row) {
    // Set before the first libjpeg call, since even creation can raise an error; a jump arrives
    // here with 1.
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(cinfo);
    // Creation clears the struct except for a few fields such as err, so the monitor has to be
    // attached after it.
    progress->progress_monitor = OnProgress;
    cinfo->progress = progress;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so those pictures are converted in the
    // row loop.
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Checked before decompression starts, so an oversized header costs no pixel memory.
    if (cinfo->image_width == 0 || cinfo->image_height == 0 ||
        static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height > kMaxPicturePixels) {
        std::snprintf(err->message, sizeof err->message, "picture too large");
        return false;
    }
    jpeg_start_decompress(cinfo);
    const int comps = cinfo->output_components;
    if ((cmyk && comps != 4) || (!cmyk && comps != 3)) {
        std::snprintf(err->message, sizeof err->message, "unexpected colour layout");
        return false;
    }
    const JDIMENSION w = cinfo->output_width, h = cinfo->output_height;
    img->width = static_cast<int>(w);
    img->height = static_cast<int>(h);
    img->pixels.resize(static_cast<size_t>(w) * h);
    row->resize(static_cast<size_t>(w) * static_cast<size_t>(comps));
    // Adobe writes CMYK inverted; that is what libjpeg hands back for such files.
    const bool inverted = cmyk && cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < h) {
        // Read before the call below, which advances output_scanline.
        const JDIMENSION y = cinfo->output_scanline;
        JSAMPROW rows[1] = {row->data()};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1)
            break;
        uint32_t* dst = &img->pixels[static_cast<size_t>(y) * w];
        const JSAMPLE* s = row->data();
        for (JDIMENSION x = 0; x < w; ++x) {
            if (cmyk) {
                uint32_t c = s[4 * x], m = s[4 * x + 1], yy = s[4 * x + 2], k = s[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // Here 255 means no ink: plain CMYK c=0, k=127 becomes 255 and 128, giving red 255
                // * 128 / 255 = 128.
                dst[x] = Argb(c * k / 255, m * k / 255, yy * k / 255);
            } else {
                dst[x] = Argb(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
            }
        }
    }
    // libjpeg pads missing data and still delivers every row, so the row count alone would not
    // reveal a short file.
    if (err->truncated || cinfo->output_scanline < h) {
        std::snprintf(err->message, sizeof err->message, "truncated file");
        return false;
    }
    jpeg_finish_decompress(cinfo);
    if (err->truncated) { // only the end marker was missing
        std::snprintf(err->message, sizeof err->message, "truncated file");
        return false;
    }
    return true;
}

} // namespace

PictureResult<Image> DecodeJpeg(std::string_view bytes) {
    // The casts matter where char is signed: 0xFF would otherwise compare as -1.
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return PictureResult<Image>::Fail("JPEG: not a JPEG file");
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    // Fills in all the default callbacks, so the overrides must follow it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnErrorExit;
    err.pub.emit_message = OnEmitMessage;
    err.pub.output_message = OnOutputMessage;
    Image img;
    img.bitDepth = 8;
    std::vector<JSAMPLE> row;
    bool ok = false;
    try {
        ok = Decode(&cinfo, &err, &progress, bytes, &img, &row);
    } catch (const std::bad_alloc&) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
    }
    // Reached after success, a jump or bad_alloc alike.
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        return PictureResult<Image>::Fail(std::string("JPEG: ") + (err.message[0] ? err.message : "bad file"));
    return img;
}

} // namespace win
