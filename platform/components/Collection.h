#pragma once
// A collection owns a list of items of one class. An item knows the collection
// that made it and its own index there. Updates can be batched: between
// BeginUpdate and the last EndUpdate, Update is called once, at the end.

#include "platform/components/Object.h"

#include <functional>
#include <memory>
#include <vector>

class TCollection;

class TCollectionItem : public TObject {
public:
    explicit TCollectionItem(TCollection* Collection) : collection_(Collection) {}
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* GetCollection() const { return collection_; }
    int Index() const; // -1 once the item is no longer in its collection

private:
    TCollection* collection_;
};

// Makes one item of the collection's item class, owned by that collection.
using TCollectionItemClass = std::function<std::unique_ptr<TCollectionItem>(TCollection* Collection)>;

class TCollection : public TObject {
public:
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    // The factory for an item class T constructed as T(TCollection*).
    template <class T>
    static TCollectionItemClass ItemClassOf()
    {
        return [](TCollection* c) { return std::unique_ptr<TCollectionItem>(std::make_unique<T>(c)); };
    }

    TCollectionItem* Add();
    void Clear();
    // Frees the item at Index; a bad index raises EListError.
    void Delete(int Index);
    int Count() const { return int(items_.size()); }
    // A bad index raises EListError "List index out of bounds (%d)".
    TCollectionItem* Items(int Index) const;
    int IndexOf(const TCollectionItem* Item) const; // -1 when absent

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    // Called after each change (Item: the item added) or, for a batch, once
    // when the batch ends (Item: nullptr).
    virtual void Update(TCollectionItem* Item) { (void)Item; }

private:
    void Changed(TCollectionItem* Item);

    TCollectionItemClass itemClass_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
};
