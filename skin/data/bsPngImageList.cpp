/*
 * Keeps ordered, owned PNG items for a list or a storage and draws the list's items enabled or
 * translucent. Add and Delete keep each item's index equal to its position and, for the list, move
 * the placeholder count along; they also count a change report. Drawing a disabled item caches a
 * translucent copy, tied to the picture's stamp.
 */
#include "skin/data/bsPngImageList.h"

#include "platform/components/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// ---- items ------------------------------------------------------------------------

void TbsPngImageItemBase::SetPngImage(const TbsPngImage& value)
{
    png_.Assign(value);
    Changed();
}

std::string TbsPngImageItemBase::GetDisplayName() const
{
    return Name.empty() ? std::string(DefaultDisplayName()) : Name;
}

void TbsPngImageItem::Assign(const TbsPngImageItem& source)
{
    // Copies the picture without a change report, unlike SetPngImage. The picture's stamp comes
    // along with it.
    PngImage().Assign(source.GetPngImage());
    Name = source.Name;
}

void TbsPngImageItem::Changed()
{
    // Null for an item that was not made by a collection's Add.
    if (items_) items_->ReportChanged();
}

void TbsPngStorageImageItem::Assign(const TbsPngStorageImageItem& source)
{
    PngImage().Assign(source.GetPngImage());
    Name = source.Name;
}

void TbsPngStorageImageItem::Changed()
{
    if (items_) items_->ReportChanged();
}

// ---- the collection -----------------------------------------------------------------

template <class Item, class Owner>
Item& TbsPngItemCollection<Item, Owner>::GetItem(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
    return *items_[static_cast<size_t>(index)];
}

template <class Item, class Owner>
Item& TbsPngItemCollection<Item, Owner>::Add()
{
    auto item = std::make_unique<Item>();
    // Taken before the item is appended, so the first name is PngImage0. Names can repeat: after
    // index 0 of three items is deleted, the next Add makes PngImage2 again.
    const int index = Count();
    item->index_ = index;
    item->items_ = this;
    item->Name = Format("PngImage%d", index);
    items_.push_back(std::move(item));
    // Only the list mirrors its items with placeholders.
    if constexpr (std::is_same_v<Owner, TbsPngImageList>)
        if (owner_) owner_->InsertPlaceholder(index);
    ReportChanged();
    return *items_.back();
}

template <class Item, class Owner>
void TbsPngItemCollection<Item, Owner>::Delete(int index)
{
    // Called only for its range check, which throws before anything has changed.
    GetItem(index);
    items_.erase(items_.begin() + index);
    if constexpr (std::is_same_v<Owner, TbsPngImageList>)
        if (owner_) owner_->DeletePlaceholder(index);
    // The items behind the erased one have moved down by one, so their stored indexes must follow.
    Renumber();
    ReportChanged();
}

template <class Item, class Owner>
void TbsPngItemCollection<Item, Owner>::Clear()
{
    while (Count() > 0) Delete(Count() - 1);
}

template <class Item, class Owner>
void TbsPngItemCollection<Item, Owner>::Assign(const TbsPngItemCollection& value)
{
    // Clear would otherwise empty the source before it is copied.
    if (&value == this) return;
    Clear();
    // Add gives a name by index, which the item's Assign then replaces with the source's name.
    for (const auto& source : value.items_) Add().Assign(*source);
}

template <class Item, class Owner>
void TbsPngItemCollection<Item, Owner>::Renumber()
{
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = static_cast<int>(i);
}

// The member templates are defined in this file, so other files link against these two
// instantiations; a collection of another item type needs its own line here.
template class TbsPngItemCollection<TbsPngImageItem, TbsPngImageList>;
template class TbsPngItemCollection<TbsPngStorageImageItem, TbsPngImageStorage>;

// ---- the list ---------------------------------------------------------------------------

TbsPngImageList::TbsPngImageList() = default;

TbsPngImageList::~TbsPngImageList()
{
    // The items go before the list they mirror.
    Loading = true;
    PngImages.Clear();
}

void TbsPngImageList::SetPngWidth(int value)
{
    if (value == width_) return;
    width_ = value;
    // Items go when the size changes, except while loading, where the sizes may be read after the
    // items.
    if (!Loading) PngImages.Clear();
}

void TbsPngImageList::SetPngHeight(int value)
{
    if (value == height_) return;
    height_ = value;
    if (!Loading) PngImages.Clear();
}

void TbsPngImageList::InsertPlaceholder(int index)
{
    // An index equal to the count is an append and is accepted; deletion below needs an existing
    // index.
    if (index >= 0 && index <= placeholders_) ++placeholders_;
}

void TbsPngImageList::DeletePlaceholder(int index)
{
    if (index >= 0 && index < placeholders_) --placeholders_;
}

void TbsPngImageList::DoDraw(int index, win::HDC dc, int x, int y, int /*style*/, bool enabled) const
{
    const TbsPngImageItem& item = PngImages.GetItem(index);
    const win::RECT r{x, y, x + width_, y + height_};
    if (enabled)
        item.GetPngImage().Draw(dc, r);
    else {
        // Any change to the picture gives it a new stamp, so a stale copy is rebuilt here. The
        // initial 0 matches no stamp, which forces the first build.
        if (item.disabledOf_ != item.GetPngImage().Stamp()) {
            item.disabled_ = MakeTranslucentPng(item.GetPngImage(), 127);
            item.disabledOf_ = item.GetPngImage().Stamp();
        }
        item.disabled_.Draw(dc, r);
    }
}

TbsPngImage MakeTranslucentPng(const TbsPngImage& png, int value)
{
    TbsPngImage copy;
    copy.Assign(png);
    if (copy.Empty()) return copy;
    // Mode, key colour and type are read from the source, because AddAlphaChannel below clears the
    // key and changes the type of the copy.
    const bool bitMode = png.TransparencyMode() == TbsPngImage::ptmBit;
    const uint32_t key = png.TransparentColor();
    const int type = png.ColorType();
    const int w = copy.Width(), h = copy.Height();
    if (type == TbsPngImage::COLOR_GRAYSCALE || type == TbsPngImage::COLOR_PALETTE) {
        // Rebuilt as RGB with alpha: the colour, and Value or clear.
        win::Image img(w, h);
        img.pngColorType = TbsPngImage::COLOR_RGBALPHA;
        img.bitDepth = 8;
        img.hasAlpha = true;
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                const uint32_t rgb = png.Pixel(xx, yy);
                // Value becomes the alpha directly here, without the scaling used for the other
                // types.
                const uint32_t a = bitMode && rgb == key ? 0u : static_cast<uint32_t>(std::clamp(value, 0, 255));
                img.At(xx, yy) = (a << 24) | rgb;
            }
        copy.AssignImage(img);
        return copy;
    }
    if (type == TbsPngImage::COLOR_RGB) copy.AddAlphaChannel();
    // For Value 127 the scale is 0.5: alpha 255 gives 127.5, which rint takes to the even 128 in
    // the default rounding mode, and alpha 101 gives 50.5, which becomes 50.
    const long double scale = static_cast<long double>(value + 1) / 256;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            // Only RGB pictures with a transparent colour get here in bit mode. AddAlphaChannel
            // made their key pixels opaque, so they are cleared again by colour.
            if (bitMode && copy.Pixel(xx, yy) == key) {
                copy.SetAlpha(xx, yy, 0);
                continue;
            }
            const long double a = std::rint(copy.Alpha(xx, yy) * scale);
            // The clamp matters for a Value above 255 or below -1, where the product leaves the
            // byte range.
            copy.SetAlpha(xx, yy, static_cast<uint8_t>(std::clamp<long double>(a, 0, 255)));
        }
    return copy;
}
