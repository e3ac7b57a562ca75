#pragma once
// A list of untyped pointers; the list never owns what they point to.

#include "platform/components/Object.h"

#include <vector>

class TList : public TObject {
public:
    int Count() const { return int(items_.size()); }
    int Add(void* item);
    void Insert(int index, void* item); // index may be Count
    void Delete(int index);
    void Clear() { items_.clear(); }
    int IndexOf(const void* item) const; // -1 when absent
    int Remove(const void* item);        // index it had, -1 when absent
    void Exchange(int index1, int index2);

    // Bad indexes raise EListError "List index out of bounds (%d)".
    void* Items(int index) const;
    void SetItems(int index, void* item);
    void* operator[](int index) const { return Items(index); }

private:
    void Check(int index) const;
    std::vector<void*> items_;
};
