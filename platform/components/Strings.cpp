/*
 * Builds string lists in two layers: the abstract base writes its operations over a few virtual
 * primitives, and the in-memory list supplies those over a vector of string and object pointer
 * pairs. Loading text, comma text, a file or a stream ends in Clear followed by one Add for each
 * item, so a sorted list puts loaded items in its own order. Edits to the in-memory list run
 * between Changing and Changed, which call the handlers only while the shared update counter is
 * zero. BeginUpdate and EndUpdate move that counter and have to be paired.
 */
#include "platform/components/Strings.h"

#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <numeric>

namespace {

[[noreturn]] void IndexError(int index)
{
    throw EStringListError(Format("List index out of bounds (%d)", index));
}

} // namespace

// ---------------------------------------------------------------- TStrings

void TStrings::SetStrings(int index, const std::string& s)
{
    // The generic replacement is a delete and an insert, so the object has to be fetched before
    // Delete takes it away with the line.
    void* object = Objects(index);
    Delete(index);
    InsertObject(index, s, object);
}

void* TStrings::Objects(int) const
{
    return nullptr;
}

// A list that does not override this pair stores no objects: the setter drops the pointer and
// Objects answers null.
void TStrings::SetObjects(int, void*)
{
}

void TStrings::InsertObject(int index, const std::string& s, void* object)
{
    Insert(index, s);
    SetObjects(index, object);
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    try {
        // The string and object of index1 are copied first, because the next two calls overwrite
        // them.
        const std::string s = Strings(index1);
        void* object = Objects(index1);
        SetStrings(index1, Strings(index2));
        SetObjects(index1, Objects(index2));
        SetStrings(index2, s);
        SetObjects(index2, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::Add(const std::string& s)
{
    // The count before the insert is the index the new last item will have.
    const int i = Count();
    Insert(i, s);
    return i;
}

int TStrings::AddObject(const std::string& s, void* object)
{
    // The index comes from Add, since an override may place the string somewhere other than the
    // end.
    const int i = Add(s);
    SetObjects(i, object);
    return i;
}

void TStrings::AddStrings(const TStrings& strings)
{
    // Adding a list to itself works from a copy: Count would grow with each added item and the
    // plain loop below would never reach its end. An unsorted "a", "b" becomes "a", "b", "a", "b".
    if (&strings == this) {
        std::vector<std::pair<std::string, void*>> copy;
        for (int i = 0; i < strings.Count(); ++i)
            copy.emplace_back(strings.Strings(i), strings.Objects(i));
        BeginUpdate();
        for (const auto& [s, o] : copy)
            AddObject(s, o);
        EndUpdate();
        return;
    }
    BeginUpdate();
    for (int i = 0; i < strings.Count(); ++i)
        AddObject(strings.Strings(i), strings.Objects(i));
    EndUpdate();
}

void TStrings::Assign(const TStrings& strings)
{
    // Without this test Clear would empty the source before it is read.
    if (&strings == this)
        return;
    // AddStrings opens its own nested update; this outer one makes the clearing and the adding a
    // single change.
    BeginUpdate();
    Clear();
    AddStrings(strings);
    EndUpdate();
}

int TStrings::IndexOf(std::string_view s) const
{
    for (int i = 0; i < Count(); ++i) {
        // Comparing through the virtual CompareStrings lets a derived list decide whether case
        // matters.
        if (CompareStrings(Strings(i), s) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string s = Strings(i);
        // The name ends at the first "=", so "a=b=c" has the name "a". Lines without "=" never
        // match.
        const size_t eq = s.find('=');
        if (eq != std::string::npos && CompareStrings(std::string_view(s).substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const void* object) const
{
    for (int i = 0; i < Count(); ++i) {
        // Objects are compared by address, so searching for null finds the first line that has no
        // object.
        if (Objects(i) == object)
            return i;
    }
    return -1;
}

std::string TStrings::GetText() const
{
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Strings(i);
        // The last line gets its ending too, which is how a trailing empty item survives: "a", ""
        // becomes "a\r\n\r\n" and SetText reads two items back. An item that itself contains a
        // line break comes back as several.
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(std::string_view text)
{
    BeginUpdate();
    try {
        Clear();
        size_t i = 0;
        while (i < text.size()) {
            const size_t start = i;
            while (i < text.size() && text[i] != '\r' && text[i] != '\n')
                ++i;
            Add(std::string(text.substr(start, i - start)));
            // CR and then LF are each skipped at most once, so CR LF is one line end while LF CR
            // is two. "a\r\n\nb\r" gives "a", "", "b".
            if (i < text.size() && text[i] == '\r')
                ++i;
            if (i < text.size() && text[i] == '\n')
                ++i;
        }
    } catch (...) {
        // The counter has to come down on failure as well, or the list would stay silent from then
        // on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::GetCommaText() const
{
    const int n = Count();
    // A single empty item would otherwise give empty text, which SetCommaText reads as a list
    // without items.
    if (n == 1 && Strings(0).empty())
        return "\"\"";
    std::string out;
    for (int i = 0; i < n; ++i) {
        const std::string s = Strings(i);
        bool quote = false;
        for (size_t k = 0; k < s.size(); k += win::CharLen(s, k)) {
            const unsigned char c = static_cast<unsigned char>(s[k]);
            if (c <= ' ' || c == '"' || c == ',') {
                quote = true;
                break;
            }
        }
        // The items a, b c and say "x" come out as a,"b c","say ""x""". Empty items in a longer
        // list are left bare between the commas.
        if (quote) {
            out += '"';
            for (const char c : s) {
                out += c;
                if (c == '"')
                    out += '"';
            }
            out += '"';
        } else {
            out += s;
        }
        if (i + 1 < n)
            out += ',';
    }
    return out;
}

void TStrings::SetCommaText(std::string_view text)
{
    // Answers false past the end of the text, so the skipping loops need no bounds check of their
    // own.
    auto blank = [&](size_t i) { return i < text.size() && static_cast<unsigned char>(text[i]) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        size_t i = 0;
        while (blank(i))
            ++i;
        while (i < text.size()) {
            std::string s;
            if (text[i] == '"') {
                // Up to the closing quote; a doubled quote stands for one. An
                // unclosed quote takes the rest of the text.
                ++i;
                while (i < text.size()) {
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            s += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    const size_t n = win::CharLen(text, i);
                    s.append(text.substr(i, n));
                    i += n;
                }
            } else {
                const size_t start = i;
                // An unquoted item ends at a blank or a comma, so "a b,c" gives three items. A
                // quote that is not the item's first character is kept as an ordinary one.
                while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' && text[i] != ',')
                    i += win::CharLen(text, i);
                s.assign(text.substr(start, i - start));
            }
            Add(s);
            while (blank(i))
                ++i;
            if (i < text.size() && text[i] == ',') {
                // A comma as the very last character still announces an item: "a," gives "a" and
                // "". The outer loop ends there, so the empty item has to be added here.
                if (i + 1 == text.size())
                    Add("");
                do
                    ++i;
                while (blank(i));
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::Names(int index) const
{
    const std::string s = Strings(index);
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::Values(std::string_view name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(std::string_view name, std::string_view value)
{
    // The lookup decides between the cases: an empty value deletes the line found or does nothing,
    // another value replaces the line in place or is added as a new one.
    const int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // A replacement goes through SetStrings, which a sorted TStringList refuses, while a new line
    // goes through Add, which it accepts.
    std::string line = std::string(name) + "=" + std::string(value);
    if (i < 0)
        Add(line);
    else
        SetStrings(i, line);
}

std::string TStrings::ValueFromIndex(int index) const
{
    const std::string s = Strings(index);
    const size_t eq = s.find('=');
    // Everything after the first "=" is the value: "a=b=c" gives "b=c", and "a=" gives an empty
    // string.
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

void TStrings::LoadFromStream(TStream& stream)
{
    const int64_t pos = stream.GetPosition();
    const int64_t size = stream.GetSize();
    std::string text;
    if (size > pos) {
        text.resize(size_t(size - pos));
        // The buffer is cut to the bytes really read, and a negative result counts as none. With
        // nothing left in the stream, SetText gets empty text and the list ends up empty.
        text.resize(size_t(std::max<int64_t>(stream.Read(text.data(), int64_t(text.size())), 0)));
    }
    SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const
{
    const std::string text = GetText();
    stream.WriteBuffer(text.data(), int64_t(text.size()));
}

void TStrings::BeginUpdate()
{
    // The state call precedes the increment because Changing stays quiet once the counter is above
    // zero.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // The counter reaches zero before the state call, so Changed can fire. A surplus EndUpdate is
    // ignored.
    if (updateCount_ > 0 && --updateCount_ == 0)
        SetUpdateState(false);
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const
{
    return win::AnsiCompareText(a, b);
}

// ---------------------------------------------------------------- TStringList

void TStringList::Check(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
}

std::string TStringList::Strings(int index) const
{
    Check(index);
    return items_[size_t(index)].s;
}

void TStringList::SetStrings(int index, const std::string& s)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    Check(index);
    // Events start only after the checks, so a refused call raises none.
    Changing();
    items_[size_t(index)].s = s;
    Changed();
}

void* TStringList::Objects(int index) const
{
    Check(index);
    return items_[size_t(index)].object;
}

void TStringList::SetObjects(int index, void* object)
{
    // Allowed on a sorted list too, since objects play no part in the order.
    Check(index);
    Changing();
    items_[size_t(index)].object = object;
    Changed();
}

void TStringList::Insert(int index, const std::string& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const std::string& s, void* object)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    // An index equal to Count is valid here and appends.
    if (index < 0 || index > Count())
        IndexError(index);
    InsertItem(index, s, object);
}

// Does no checks of its own: the caller must pass an index from 0 to Count that keeps a sorted
// list in order.
void TStringList::InsertItem(int index, const std::string& s, void* object)
{
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    Check(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list raises no events.
    if (items_.empty())
        return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    Check(index1);
    Check(index2);
    Changing();
    std::swap(items_[size_t(index1)], items_[size_t(index2)]);
    Changed();
}

int TStringList::Add(const std::string& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const std::string& s, void* object)
{
    // Count is the place for an unsorted list; in a sorted one Find replaces it. Adding "b" to
    // sorted "a", "c" gives index 1.
    int index = Count();
    if (sorted_ && Find(s, index)) {
        // The item already there keeps its object and the one passed in is not stored. With
        // dupAccept the code falls through and inserts before the equal strings.
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, s, object);
    return index;
}

int TStringList::IndexOf(std::string_view s) const
{
    int index = -1;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(std::string_view s, int& index) const
{
    if (!sorted_) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (CompareStrings(items_[i].s, s) == 0) {
                index = int(i);
                return true;
            }
        }
        index = Count();
        return false;
    }
    // The first of equal strings, or where s belongs.
    int lo = 0, hi = Count();
    // Items before lo are less than s and items from hi on are not, so the halves meet at the
    // first candidate. This holds only if the list was sorted with the present CompareStrings.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareStrings(items_[size_t(mid)].s, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(items_[size_t(lo)].s, s) == 0;
}

void TStringList::SortItems(const TStringListSortCompare& compare)
{
    if (items_.size() < 2)
        return;
    // The comparison reads the list by index, so the order is worked out on
    // a permutation and applied at the end.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    // The callback gets positions in the order before sorting, so it must not change the list.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    // Raised after the comparisons, so one that throws leaves the items untouched and no event
    // sent.
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (const int i : order)
        sorted.push_back(std::move(items_[size_t(i)]));
    items_ = std::move(sorted);
    Changed();
}

void TStringList::Sort()
{
    CustomSort([](TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[size_t(a)].s, list.items_[size_t(b)].s);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (!sorted_)
        SortItems(compare);
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    // Sorting comes before the flag is set, because CustomSort does nothing on a list marked
    // sorted. Clearing the flag leaves the order as it is.
    if (sorted)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == caseSensitive_)
        return;
    caseSensitive_ = caseSensitive;
    if (sorted_) {
        // The old order may be wrong under the new comparison and would mislead the binary search.
        // The flag is lowered for the moment so that CustomSort agrees to run.
        sorted_ = false;
        Sort();
        sorted_ = true;
    }
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const
{
    // Compares byte values, so "Z" sorts before "a".
    if (caseSensitive_)
        return a.compare(b);
    return win::AnsiCompareText(a, b);
}

// Turns the outermost BeginUpdate and EndUpdate into one Changing and one Changed, even if nothing
// was edited in between.
void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStrings::LoadFromFile(std::string_view fileName)
{
    // The file is read completely before the list is touched, so a failed read leaves the old
    // items in place.
    const auto bytes = win::ReadFileBytes(fileName);
    if (!bytes)
        throw EFOpenError("Cannot open file \"" + std::string(fileName) + "\"");
    SetText(*bytes);
}

void TStrings::SaveToFile(std::string_view fileName) const
{
    if (!win::WriteFileAtomic(fileName, GetText()))
        throw EFCreateError("Cannot create file \"" + std::string(fileName) + "\"");
}
