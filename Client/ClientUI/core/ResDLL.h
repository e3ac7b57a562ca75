#pragma once
// The resource library: pictures and pages stored by name in the resource
// pack beside the executable. The pack is opened again before every read when
// it is not open yet, so a pack placed there later is picked up.
//
// Pictures come back as the layer's decoded pictures; the image-list loader
// appends to a framework image list (the data module's lists).

#include "libs/ResPack/ResPack.h"
#include "platform/components/ImageList.h"
#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Gif.h"
#include "platform/win/Image.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The pack's file name in the program folder.
inline constexpr const char* kResPackFileName = "ResPack.dll";

class EResNotFound : public Exception { using Exception::Exception; };

class TResDLL {
public:
    // Keeps the name (a system path) and opens the pack.
    explicit TResDLL(std::string AFileName);
    TResDLL(const TResDLL&) = delete;
    TResDLL& operator=(const TResDLL&) = delete;

    const std::string& FileName() const { return fileName_; }
    // The pack is open (the handle is not nil).
    bool Loaded() const { return pack_.IsLoaded(); }

    // Opens the pack unless it is open already; a missing or damaged file
    // leaves it closed.
    void LoadDLL();

    // A memory stream over resource AName of type AType (a type name such as
    // "GIF"), positioned at 0; nullptr when the pack is not open. Raises
    // EResNotFound when the pack holds no such resource.
    std::unique_ptr<TMemoryStream> GetResStream(std::string_view AName, std::string_view AType);
    // The resource's bytes, or nothing (pack closed or resource missing).
    std::optional<std::string> GetResBytes(std::string_view AName, std::string_view AType);

    // False when the pack is closed, the resource missing or the picture
    // does not decode; the target is then left unchanged.
    bool LoadJPG(win::Image& AImage, std::string_view AName, std::string_view AType);
    bool LoadBMP(win::Image& ABitmap, std::string_view AName, std::string_view AType);
    bool LoadGIF(win::GifAnimation& AGif, std::string_view AName, std::string_view AType);

    // Appends the cells of a bitmap resource to the list (see AddImageCells).
    void LoadImageList(TImageList& AList, std::string_view AName, std::string_view AType);

private:
    std::string fileName_;
    respack::ResPack pack_;
};

// The W x H cells of a picture, row by row from the top and left to right:
// columns = width / W when the picture is wider than W and a multiple of it,
// else 1; rows likewise. When neither side is such a multiple there are none
// (a picture of exactly one cell gives none). Each cell's transparent colour
// is its bottom-left pixel.
struct TImageCell {
    win::Image image;
    uint32_t transparent = 0; // 0xAARRGGBB
};
std::vector<TImageCell> CutImageCells(const win::Image& APicture, int W, int H);

// Appends the cells to the list (of the list's size), each with its
// transparent colour; returns how many were added.
int AddImageCells(TImageList& AList, const win::Image& APicture);

// Appends one picture to the list as one image: it is cut or padded to the
// list's size so that it always takes exactly one index. Returns its index,
// -1 on failure.
int AddOneImage(TImageList& AList, const win::Image& APicture);
