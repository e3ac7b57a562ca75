#pragma once
// What every picture codec of the layer shares: the result type, the
// exception for callers that prefer one, the size cap and format sniffing.
//
// Error style: every decoder returns a PictureResult<T>, which holds either a
// value or an error text ("BMP: truncated pixel data"). Decoders never throw
// on bad input, never read outside the given bytes and check every size taken
// from a header before allocating; the only exception that can escape is none
// (memory exhaustion is reported as an error too). Callers that prefer
// exceptions wrap a call in TakeOrThrow, which throws PictureError.

#include "platform/win/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace win {

// No decoder allocates a picture of more pixels than this (256 MB of pixels).
inline constexpr uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

// Codes that stand for many pixels each (runs, tiny animation frames on a
// big screen) let a few bytes ask for the whole cap. A picture may claim
// kFreeCodedPixels whatever its data, and beyond that at most
// kMaxPixelsPerCodedByte per byte of coded data, so its cost stays in
// proportion to the file a user loads.
inline constexpr uint64_t kFreeCodedPixels = uint64_t{1} << 20;
inline constexpr uint64_t kMaxPixelsPerCodedByte = 4096;
inline bool CodedDataCovers(uint64_t pixels, size_t codedBytes) {
    return pixels <= kFreeCodedPixels || pixels <= uint64_t{codedBytes} * kMaxPixelsPerCodedByte;
}

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class PictureResult {
public:
    PictureResult(T value) : value_(std::move(value)) {}
    static PictureResult Fail(std::string error) {
        PictureResult r;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    PictureResult() = default;
    std::optional<T> value_;
    std::string error_;
};

// The value, or PictureError with the error text.
template <class T>
T TakeOrThrow(PictureResult<T> result) {
    if (!result.ok())
        throw PictureError(result.error());
    return std::move(result.value());
}

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif };

// By the signature at the start of the bytes.
PictureFormat DetectPictureFormat(std::string_view bytes);

// Decodes a whole BMP, PNG, JPEG or GIF file (of a GIF the first frame).
PictureResult<Image> DecodePicture(std::string_view bytes);

} // namespace win
