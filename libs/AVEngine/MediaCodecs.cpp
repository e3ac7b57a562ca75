/*
 * Converts between 32-bit pixels and I420 planes, scales pictures for display, and wraps the VP8
 * and Opus codecs. A sender turns pixels into a Picture and encodes it; a receiver decodes into a
 * PlaneView, which DrawScaled turns back into pixels. Views borrow their memory from a Picture or
 * from the decoder and must not outlive it. Each codec object keeps state from one frame to the
 * next, so it serves one stream and needs a successful opening before it codes anything.
 */
#include "libs/AVEngine/MediaCodecs.h"

#include <opus/opus.h>
#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace av {

// Discards the old contents and leaves black, which is luma 16 with neutral chroma 128. A 320 x
// 240 picture has 76800 luma bytes and 160 x 120 = 19200 in each chroma plane.
void Picture::Resize(int w, int h)
{
    width = w;
    height = h;
    y.assign(size_t(w) * size_t(h), 16);
    u.assign(size_t(w / 2) * size_t(h / 2), 128);
    v.assign(size_t(w / 2) * size_t(h / 2), 128);
}

// The planes of a Picture have no padding, so the strides equal the widths. Resizing or destroying
// p leaves the view dangling.
PlaneView PlaneView::Of(const Picture& p)
{
    return {p.y.data(), p.u.data(), p.v.data(), p.width, p.width / 2, p.width / 2, p.width, p.height};
}

namespace {

uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Fixed-point arithmetic with 8 fraction bits, where adding 128 rounds. Luma 16 gives 0 and luma
// 235 gives (219 * 298 + 128) >> 8 = 255. Luma outside that range and strong chroma can overshoot,
// hence the clamps.
uint32_t YuvToPixel(int y, int u, int v)
{
    const int c = (y - 16) * 298, d = u - 128, e = v - 128;
    const int r = (c + 409 * e + 128) >> 8, g = (c - 100 * d - 208 * e + 128) >> 8, b = (c + 516 * d + 128) >> 8;
    return 0xFF000000u | uint32_t(Clamp(r)) << 16 | uint32_t(Clamp(g)) << 8 | Clamp(b);
}

} // namespace

void BgraToPicture(const uint32_t* px, int w, int h, Picture& out)
{
    // The planes are kept when the size is unchanged, so a stream of equal pictures does not
    // allocate; each sample is overwritten below.
    if (out.width != w || out.height != h)
        out.Resize(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint32_t p = px[size_t(j) * size_t(w) + size_t(i)];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // White gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235; black gives 16.
            out.y[size_t(j) * size_t(w) + size_t(i)] = Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    // Chroma from the average of each 2 x 2 block.
    for (int j = 0; j < h / 2; ++j)
        for (int i = 0; i < w / 2; ++i) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                // k / 2 selects the row and k % 2 the column, so k from 0 to 3 visits the four
                // pixels of the block.
                const uint32_t p = px[size_t(2 * j + k / 2) * size_t(w) + size_t(2 * i + k % 2)];
                r += (p >> 16) & 0xFF;
                g += (p >> 8) & 0xFF;
                b += p & 0xFF;
            }
            r /= 4, g /= 4, b /= 4;
            const size_t at = size_t(j) * size_t(w / 2) + size_t(i);
            // The weights in each chroma row add up to zero, so any grey comes out as exactly 128.
            out.u[at] = Clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            out.v[at] = Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
}

// Pulls a source rectangle that reaches outside the picture back inside, so each read stays within
// the planes. dst must hold dw * dh pixels, stored without gaps.
void DrawScaled(const PlaneView& s, int sx, int sy, int sw, int sh, uint32_t* dst, int dw, int dh)
{
    if (!s.y || s.width <= 0 || s.height <= 0 || dw <= 0 || dh <= 0)
        return;
    sx = std::clamp(sx, 0, s.width - 1);
    sy = std::clamp(sy, 0, s.height - 1);
    // The size is limited after the origin because the room left depends on it.
    sw = std::clamp(sw, 1, s.width - sx);
    sh = std::clamp(sh, 1, s.height - sy);
    // Source column of each target column, computed once per picture.
    thread_local std::vector<int> cols;
    cols.resize(size_t(dw));
    for (int i = 0; i < dw; ++i)
        cols[size_t(i)] = sx + int((int64_t(i) * sw + sw / 2 / dw) / dw);
    for (int j = 0; j < dh; ++j) {
        // Going from 240 source rows to 120, target row 3 reads source row 6 and chroma row 3.
        const int y = sy + int((int64_t(j) * sh) / dh);
        const uint8_t* yr = s.y + size_t(y) * size_t(s.yStride);
        const uint8_t* ur = s.u + size_t(y / 2) * size_t(s.uStride);
        const uint8_t* vr = s.v + size_t(y / 2) * size_t(s.vStride);
        uint32_t* out = dst + size_t(j) * size_t(dw);
        for (int i = 0; i < dw; ++i) {
            const int x = cols[size_t(i)];
            out[i] = YuvToPixel(yr[x], ur[x / 2], vr[x / 2]);
        }
    }
}

win::Image PictureToImage(const PlaneView& s)
{
    win::Image img(s.width, s.height);
    DrawScaled(s, 0, 0, s.width, s.height, img.pixels.data(), s.width, s.height);
    return img;
}

// ---------------------------------------------------------------- VP8

struct Vp8Encoder::Impl {
    vpx_codec_ctx_t ctx{};
    vpx_image_t img{};
    // Set once the context is initialised; the destructor must not destroy one that never was.
    bool open = false;
    int64_t pts = 0;
    ~Impl()
    {
        if (open)
            vpx_codec_destroy(&ctx);
    }
};

Vp8Encoder::Vp8Encoder() : impl_(std::make_unique<Impl>()) {}
Vp8Encoder::~Vp8Encoder() = default;

// Starts from a fresh Impl, so opening again destroys the earlier context and restarts the time
// stamps at 0. After a failure Encode returns false.
bool Vp8Encoder::Open(int width, int height, int fps, int kbps)
{
    impl_ = std::make_unique<Impl>();
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
        return false;
    cfg.g_w = unsigned(width);
    cfg.g_h = unsigned(height);
    // One time unit is one frame, which is why Encode can use a plain frame counter as the time
    // stamp.
    cfg.g_timebase = {1, fps};
    cfg.rc_target_bitrate = unsigned(kbps);
    cfg.g_threads = 1;
    cfg.g_lag_in_frames = 0; // live: no frame waits for later ones
    cfg.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
    cfg.rc_end_usage = VPX_CBR;
    cfg.kf_mode = VPX_KF_AUTO;
    // At 15 frames a second a key frame comes at the latest after 45 frames, or 3 seconds, so a
    // viewer who missed one recovers without asking.
    cfg.kf_max_dist = unsigned(fps * 3);
    cfg.rc_dropframe_thresh = 0;
    if (vpx_codec_enc_init(&impl_->ctx, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
        return false;
    impl_->open = true;
    vpx_codec_control(&impl_->ctx, VP8E_SET_CPUUSED, 10);
    vpx_codec_control(&impl_->ctx, VP8E_SET_STATIC_THRESHOLD, 1);
    return true;
}

// True means that the encoder took the picture, not that out holds data, so callers check for an
// empty result as well.
bool Vp8Encoder::Encode(const Picture& p, bool forceKey, std::string& out, bool& key)
{
    out.clear();
    key = false;
    if (!impl_->open || p.Empty())
        return false;
    vpx_image_t img;
    vpx_img_wrap(&img, VPX_IMG_FMT_I420, unsigned(p.width), unsigned(p.height), 1,
                 const_cast<uint8_t*>(p.y.data()));
    // Wrapping assumes one continuous buffer, but a Picture keeps three separate vectors, so the
    // pointers and strides are set again by hand. The const_cast is there because vpx_image_t has
    // no const form.
    img.planes[VPX_PLANE_Y] = const_cast<uint8_t*>(p.y.data());
    img.planes[VPX_PLANE_U] = const_cast<uint8_t*>(p.u.data());
    img.planes[VPX_PLANE_V] = const_cast<uint8_t*>(p.v.data());
    img.stride[VPX_PLANE_Y] = p.width;
    img.stride[VPX_PLANE_U] = img.stride[VPX_PLANE_V] = p.width / 2;
    // The counter advances even when the call fails, so no time stamp is used twice.
    if (vpx_codec_encode(&impl_->ctx, &img, impl_->pts++, 1, forceKey ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_REALTIME) !=
        VPX_CODEC_OK)
        return false;
    vpx_codec_iter_t it = nullptr;
    while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&impl_->ctx, &it))
        if (pkt->kind == VPX_CODEC_CX_FRAME_PKT) {
            out.append(static_cast<const char*>(pkt->data.frame.buf), pkt->data.frame.sz);
            key = key || (pkt->data.frame.flags & VPX_FRAME_IS_KEY);
        }
    return true;
}

struct Vp8Decoder::Impl {
    vpx_codec_ctx_t ctx{};
    bool open = false;
    ~Impl()
    {
        if (open)
            vpx_codec_destroy(&ctx);
    }
};

// One thread and no preset size: the stream's key frames give the dimensions. A constructor cannot
// return failure, so Decode reports it through the open flag.
Vp8Decoder::Vp8Decoder() : impl_(std::make_unique<Impl>())
{
    vpx_codec_dec_cfg_t cfg{1, 0, 0};
    impl_->open = vpx_codec_dec_init(&impl_->ctx, vpx_codec_vp8_dx(), &cfg, 0) == VPX_CODEC_OK;
}
Vp8Decoder::~Vp8Decoder() = default;

// On success out points into the decoder's own buffers and is good until the next Decode or the
// decoder's end. A caller that needs the picture longer must copy it.
bool Vp8Decoder::Decode(const uint8_t* data, size_t size, PlaneView& out)
{
    if (!impl_->open || !data || size == 0 || size > (1u << 24))
        return false;
    // A key frame sets the size; refuse sizes no camera of ours sends before
    // the decoder allocates for them.
    vpx_codec_stream_info_t si{};
    si.sz = sizeof si;
    if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), data, unsigned(size), &si) == VPX_CODEC_OK && si.is_kf &&
        (si.w > kMaxVideoWidth || si.h > kMaxVideoHeight))
        return false;
    if (vpx_codec_decode(&impl_->ctx, data, unsigned(size), nullptr, 0) != VPX_CODEC_OK)
        return false;
    vpx_codec_iter_t it = nullptr;
    const vpx_image_t* img = nullptr;
    // Should a packet yield several frames, the newest one is kept.
    while (const vpx_image_t* i = vpx_codec_get_frame(&impl_->ctx, &it))
        img = i;
    if (!img || img->fmt != VPX_IMG_FMT_I420 || img->d_w < 2 || img->d_h < 2)
        return false;
    // An odd size is rounded down, 321 to 320, because the chroma planes are handled at half size.
    // The check for at least 2 above keeps the result from becoming 0.
    out = {img->planes[0], img->planes[1], img->planes[2], img->stride[0], img->stride[1], img->stride[2],
           int(img->d_w) & ~1, int(img->d_h) & ~1};
    return true;
}

// ---------------------------------------------------------------- Opus

OpusEnc::~OpusEnc()
{
    if (enc_)
        opus_encoder_destroy(static_cast<OpusEncoder*>(enc_));
}

bool OpusEnc::Open()
{
    int err = 0;
    enc_ = opus_encoder_create(kAudioRate, 1, OPUS_APPLICATION_VOIP, &err);
    if (err != OPUS_OK) {
        enc_ = nullptr;
        return false;
    }
    // 24000 bits a second is about 60 bytes for each 20 ms frame, far below the 1000-byte buffer
    // in Encode.
    opus_encoder_ctl(static_cast<OpusEncoder*>(enc_), OPUS_SET_BITRATE(24000));
    return true;
}

// pcm must hold kAudioFrame samples, which is 320. On failure out keeps its earlier contents.
bool OpusEnc::Encode(const int16_t* pcm, std::string& out)
{
    if (!enc_)
        return false;
    unsigned char buf[1000];
    const int n = opus_encode(static_cast<OpusEncoder*>(enc_), pcm, kAudioFrame, buf, sizeof buf);
    if (n < 0)
        return false;
    out.assign(reinterpret_cast<char*>(buf), size_t(n));
    return true;
}

OpusDec::~OpusDec()
{
    if (dec_)
        opus_decoder_destroy(static_cast<OpusDecoder*>(dec_));
}

bool OpusDec::Open()
{
    int err = 0;
    dec_ = opus_decoder_create(kAudioRate, 1, &err);
    if (err != OPUS_OK)
        dec_ = nullptr;
    return dec_ != nullptr;
}

bool OpusDec::Decode(const uint8_t* data, size_t size, int16_t* pcm)
{
    // 1275 bytes is the largest frame Opus allows. A refusal here returns before pcm is touched.
    if (!dec_ || size > 1275)
        return false;
    // A null packet is passed with length 0, which makes Opus invent a frame from what it heard
    // before.
    const int n = opus_decode(static_cast<OpusDecoder*>(dec_), data, opus_int32(data ? size : 0), pcm, kAudioFrame, 0);
    // Covers both a negative error code and a packet of another duration. Silence is written so
    // that the caller does not play leftover samples.
    if (n != kAudioFrame) {
        std::fill(pcm, pcm + kAudioFrame, int16_t(0));
        return false;
    }
    return true;
}

// Half scale, 16384, gives 150. The limit of 300 holds even for -32768, whose size is one more
// than 32767. No samples give 0.
uint32_t SoundLevel(const int16_t* pcm, size_t count)
{
    int peak = 0;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(pcm[i])));
    return uint32_t(std::min(300, peak * 300 / 32767));
}

} // namespace av
