#pragma once
// Image lists whose images are PNG pictures with alpha, so icons with soft
// edges draw in any control that takes an image list; and a plain store of
// PNG pictures. Both are streamed with their owner: each item is its Name
// and its picture's Data (the complete PNG file).
//
// The list keeps one placeholder image per item, at the same index, so its
// image count and indexes always match the PNG items; drawing never uses the
// placeholders. Items are named "PngImage%d" by their index once, at
// creation: later deletions and moves keep the names.

#include "skin/data/bsPngImage.h"
#include "skin/data/bsUtils.h"
#include "platform/win/Types.h"

#include <memory>
#include <string>
#include <vector>

class TbsPngImageList;
class TbsPngImageStorage;

// ---- items common to the list and the storage -------------------------------

class TbsPngImageItemBase {
public:
    virtual ~TbsPngImageItemBase() = default;
    std::string Name;
    const TbsPngImage& GetPngImage() const { return png_; }
    TbsPngImage& PngImage() { return png_; }
    // Copies the picture and reports the items changed.
    void SetPngImage(const TbsPngImage& value);
    // Name when not empty, else the item class's default.
    std::string GetDisplayName() const;
    int Index() const { return index_; }

protected:
    TbsPngImageItemBase() = default;
    virtual const char* DefaultDisplayName() const = 0;
    virtual void Changed() {}

private:
    template <class, class>
    friend class TbsPngItemCollection;
    TbsPngImage png_;
    int index_ = 0;
};

// The ordered, owned items of one list or storage.
template <class Item, class Owner>
class TbsPngItemCollection {
public:
    explicit TbsPngItemCollection(Owner* owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(items_.size()); }
    // EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    Item& GetItem(int index) const;
    Item& Add();
    void Delete(int index);
    void Clear();
    // The items of value replace these (names and pictures).
    void Assign(const TbsPngItemCollection& value);
    // The number of change reports (tests, repaint hooks).
    int ChangeCount() const { return changes_; }
    void ReportChanged() { ++changes_; }

private:
    void Renumber();
    Owner* owner_;
    std::vector<std::unique_ptr<Item>> items_;
    int changes_ = 0;
};

class TbsPngImageItem : public TbsPngImageItemBase {
public:
    void Assign(const TbsPngImageItem& source);

protected:
    const char* DefaultDisplayName() const override { return "TbsPngImageItem"; }
    void Changed() override;

private:
    friend class TbsPngItemCollection<TbsPngImageItem, TbsPngImageList>;
    friend class TbsPngImageList;
    TbsPngItemCollection<TbsPngImageItem, TbsPngImageList>* items_ = nullptr;
    // The translucent picture of the disabled draw, for the picture stamped so.
    mutable TbsPngImage disabled_;
    mutable uint64_t disabledOf_ = 0;
};
using TbsPngImageItems = TbsPngItemCollection<TbsPngImageItem, TbsPngImageList>;

class TbsPngStorageImageItem : public TbsPngImageItemBase {
public:
    void Assign(const TbsPngStorageImageItem& source);
    int PngWidth() const { return GetPngImage().Width(); }
    int PngHeight() const { return GetPngImage().Height(); }

protected:
    const char* DefaultDisplayName() const override { return "TbsPngStorageImageItem"; }
    void Changed() override;

private:
    friend class TbsPngItemCollection<TbsPngStorageImageItem, TbsPngImageStorage>;
    TbsPngItemCollection<TbsPngStorageImageItem, TbsPngImageStorage>* items_ = nullptr;
};
using TbsPngStorageImageItems = TbsPngItemCollection<TbsPngStorageImageItem, TbsPngImageStorage>;

// ---- the image list ------------------------------------------------------------

class TbsPngImageList : public IbsImageList {
public:
    TbsPngImageList();
    ~TbsPngImageList() override;

    TbsPngImageItems PngImages{this};
    // While the owner's stored form is read: size changes keep the items.
    bool Loading = false;

    int GetPngWidth() const { return width_; }
    int GetPngHeight() const { return height_; }
    // Nothing when unchanged; otherwise the size changes and, unless
    // loading, every item goes.
    void SetPngWidth(int value);
    void SetPngHeight(int value);
    void SetPngImages(const TbsPngImageItems& value) { PngImages.Assign(value); }

    // The item's picture at (x, y) in the list's size: as it is when
    // enabled, made translucent (alpha x 128 / 256) when not. The style is
    // not used. EListError for an index outside the items.
    void DoDraw(int index, win::HDC dc, int x, int y, int style, bool enabled) const;

    // The underlying list: its placeholder count.
    int ImageCount() const { return placeholders_; }

    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    int GetCount() const override { return placeholders_; }
    void Draw(win::HDC dc, int x, int y, int index, bool enabled) const override
    {
        DoDraw(index, dc, x, y, 0, enabled);
    }

private:
    friend class TbsPngItemCollection<TbsPngImageItem, TbsPngImageList>;
    void InsertPlaceholder(int index);
    void DeletePlaceholder(int index);

    int width_ = 16;
    int height_ = 16;
    int placeholders_ = 0;
};

// ---- the storage ------------------------------------------------------------------

class TbsPngImageStorage {
public:
    TbsPngStorageImageItems PngImages{this};
    void SetPngImages(const TbsPngStorageImageItems& value) { PngImages.Assign(value); }
};

// A copy of the picture made translucent: a one-colour transparency keeps
// that colour clear; every other alpha becomes round(alpha / 256 * (value +
// 1)) (ties to even); pictures without alpha get it first.
TbsPngImage MakeTranslucentPng(const TbsPngImage& png, int value);
