/*
 * Reads named resources out of one pack file and turns them into streams, bytes, pictures or image
 * list cells. The typed loaders go through GetResBytes, which goes through GetResStream, so the
 * pack is opened on demand in one place. GetResStream throws for a missing name, while the JPG,
 * BMP and GIF loaders answer false and leave their target as it was.
 */
#include "Client/ClientUI/core/ResDLL.h"

#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "platform/components/Bitmap.h"
#include "platform/win/Jpeg.h"

#include <algorithm>
#include <cstring>

TResDLL::TResDLL(std::string AFileName) : fileName_(std::move(AFileName)) { LoadDLL(); }

void TResDLL::LoadDLL()
{
    // Each request comes through here again, so a pack file that was absent at construction is
    // picked up once it exists.
    if (pack_.IsLoaded()) return;
    if (!win::FileExists(fileName_)) return;
    pack_.LoadFile(win::MapPath(fileName_));
}

std::unique_ptr<TMemoryStream> TResDLL::GetResStream(std::string_view AName, std::string_view AType)
{
    LoadDLL();
    if (!pack_.IsLoaded()) return nullptr;
    auto bytes = pack_.Find(AType, AName);
    // No pack gives null, but a loaded pack without the entry throws; GetResBytes folds both into
    // nullopt.
    if (!bytes)
        throw EResNotFound("Resource " + std::string(AName) + " of type " + std::string(AType) + " not found");
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(bytes->data(), int64_t(bytes->size()));
    // Writing left the position at the end; without the rewind a reader would find nothing.
    stream->Seek(0, soFromBeginning);
    return stream;
}

std::optional<std::string> TResDLL::GetResBytes(std::string_view AName, std::string_view AType)
{
    try {
        auto stream = GetResStream(AName, AType);
        if (!stream) return std::nullopt;
        return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->GetSize()));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

bool TResDLL::LoadJPG(win::Image& AImage, std::string_view AName, std::string_view AType)
{
    auto bytes = GetResBytes(AName, AType);
    if (!bytes) return false;
    auto decoded = win::DecodeJpeg(*bytes);
    if (!decoded) return false;
    AImage = std::move(*decoded);
    return true;
}

bool TResDLL::LoadBMP(win::Image& ABitmap, std::string_view AName, std::string_view AType)
{
    auto bytes = GetResBytes(AName, AType);
    if (!bytes) return false;
    auto decoded = win::DecodeBmp(*bytes);
    if (!decoded) return false;
    ABitmap = std::move(*decoded);
    return true;
}

bool TResDLL::LoadGIF(win::GifAnimation& AGif, std::string_view AName, std::string_view AType)
{
    auto bytes = GetResBytes(AName, AType);
    if (!bytes) return false;
    auto decoded = win::DecodeGif(*bytes);
    if (!decoded) return false;
    AGif = std::move(*decoded);
    return true;
}

void TResDLL::LoadImageList(TImageList& AList, std::string_view AName, std::string_view AType)
{
    win::Image picture; // empty when the load fails: adds nothing
    LoadBMP(picture, AName, AType);
    AddImageCells(AList, picture);
}

std::vector<TImageCell> CutImageCells(const win::Image& APicture, int W, int H)
{
    std::vector<TImageCell> cells;
    if (W <= 0 || H <= 0 || APicture.width <= 0 || APicture.height <= 0) return cells;
    // A side is cut only when it is a larger exact multiple of the cell. With 16 x 16 cells, 64 x
    // 16 gives four columns and one row; 40 x 32 gives two rows of the leftmost 16 pixels; exactly
    // 16 x 16 gives no cells at all.
    const bool byWidth = APicture.width > W && APicture.width % W == 0;
    const bool byHeight = APicture.height > H && APicture.height % H == 0;
    if (!byWidth && !byHeight) return cells;
    const int columns = byWidth ? APicture.width / W : 1;
    const int rows = byHeight ? APicture.height / H : 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            TImageCell cell;
            cell.image = win::Image(W, H, 0);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const int sx = c * W + x, sy = r * H + y;
                    // A side that is not a multiple is one cell of the list's size: what lies
                    // outside the picture stays clear.
                    if (sx < APicture.width && sy < APicture.height) cell.image.At(x, y) = APicture.At(sx, sy);
                }
            // Each cell is keyed by its own bottom-left pixel, so cells of one strip may have
            // different key colours.
            cell.transparent = cell.image.At(0, H - 1);
            cells.push_back(std::move(cell));
        }
    return cells;
}

namespace {

int AddCell(TImageList& AList, const win::Image& cell, const uint32_t* transparent)
{
    TBitmap bmp;
    bmp.Assign(cell);
    if (!transparent) return AList.Add(&bmp, nullptr);
    // Red and blue trade places and alpha is dropped: 0xFF112233 becomes 0x00332211.
    const uint32_t t = *transparent; // 0xAARRGGBB to the framework's 0x00BBGGRR
    const TColor key = TColor(((t >> 16) & 0xFF) | (t & 0xFF00) | ((t & 0xFF) << 16));
    return AList.AddMasked(&bmp, key);
}

} // namespace

int AddImageCells(TImageList& AList, const win::Image& APicture)
{
    int added = 0;
    // A negative index from the list means the cell was not added, so it is not counted.
    for (const TImageCell& cell : CutImageCells(APicture, AList.GetWidth(), AList.GetHeight()))
        if (AddCell(AList, cell.image, &cell.transparent) >= 0) ++added;
    return added;
}

int AddOneImage(TImageList& AList, const win::Image& APicture)
{
    // Copies without scaling: a larger picture is cropped to its top-left corner, a smaller one is
    // padded with clear pixels. No colour is keyed out, unlike in AddImageCells.
    const int w = AList.GetWidth(), h = AList.GetHeight();
    win::Image cell(w, h, 0);
    for (int y = 0; y < std::min(h, APicture.height); ++y)
        for (int x = 0; x < std::min(w, APicture.width); ++x)
            cell.At(x, y) = APicture.At(x, y);
    return AddCell(AList, cell, nullptr);
}
