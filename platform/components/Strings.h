#pragma once
// Lists of strings: the abstract TStrings with everything built on its few
// primitives (text, comma text, name=value pairs, files and streams), and
// TStringList, the list kept in memory with sorting and change events.

#include "platform/components/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TStream;

class TStrings : public TObject {
public:
    // The primitives a list provides. Bad indexes raise EStringListError
    // "List index out of bounds (%d)".
    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    virtual void SetStrings(int index, const std::string& s);
    virtual void* Objects(int index) const;
    virtual void SetObjects(int index, void* object);
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void InsertObject(int index, const std::string& s, void* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);

    std::string operator[](int index) const { return Strings(index); }

    virtual int Add(const std::string& s);
    virtual int AddObject(const std::string& s, void* object);
    void Append(const std::string& s) { Add(s); }
    void AddStrings(const TStrings& strings);
    void Assign(const TStrings& strings);

    virtual int IndexOf(std::string_view s) const; // -1 when absent
    int IndexOfName(std::string_view name) const;
    int IndexOfObject(const void* object) const;

    // Every line followed by CR LF. Setting splits at CR LF, LF or CR; a
    // final line end adds no empty line.
    std::string GetText() const;
    void SetText(std::string_view text);

    // Items joined with ","; an item holding a blank, a control character, a
    // comma or a quote is quoted with '"' and its quotes doubled; a list of
    // one empty item is "\"\"". Setting splits at commas and at blanks
    // outside quotes; an unclosed quote takes the rest of the text.
    std::string GetCommaText() const;
    void SetCommaText(std::string_view text);

    // "name=value" lines. Names compare as the list compares its strings.
    std::string Names(int index) const;           // "" when the line has no "="
    std::string Values(std::string_view name) const;
    // An empty value deletes the line.
    void SetValues(std::string_view name, std::string_view value);
    std::string ValueFromIndex(int index) const;   // "" when the line has no "="

    // Through win::ReadFileBytes / WriteFileAtomic: EFOpenError when the file
    // cannot be read, EFCreateError when it cannot be written.
    void LoadFromFile(std::string_view fileName);
    void SaveToFile(std::string_view fileName) const;
    // Reads from the stream's position to its end.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    // Nested; change events are held back until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

protected:
    virtual void SetUpdateState(bool) {}
    // Case-insensitive unless a list says otherwise.
    virtual int CompareStrings(std::string_view a, std::string_view b) const;
    int UpdateCount() const { return updateCount_; }

private:
    int updateCount_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

class TStringList : public TStrings {
public:
    int Count() const override { return int(items_.size()); }
    std::string Strings(int index) const override;
    void SetStrings(int index, const std::string& s) override;
    void* Objects(int index) const override;
    void SetObjects(int index, void* object) override;
    void Insert(int index, const std::string& s) override;
    void InsertObject(int index, const std::string& s, void* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    int Add(const std::string& s) override;
    int AddObject(const std::string& s, void* object) override;
    int IndexOf(std::string_view s) const override;

    // Sorted lists place each added string by binary search; Insert,
    // SetStrings and Exchange would break the order and raise
    // EStringListError there.
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool sorted);
    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    // What Add does with a string a sorted list already holds.
    TDuplicates Duplicates = dupIgnore;

    // Binary search when sorted (index: the first match or the place to
    // insert), a scan otherwise (index: the match or Count).
    bool Find(std::string_view s, int& index) const;
    virtual void Sort();
    // Stable; does nothing on a sorted list.
    virtual void CustomSort(const TStringListSortCompare& compare);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(std::string_view a, std::string_view b) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        std::string s;
        void* object = nullptr;
    };
    void Check(int index) const;
    void InsertItem(int index, const std::string& s, void* object);
    void SortItems(const TStringListSortCompare& compare);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};
