#include "Client/ClientUI/room/UserSearch.h"

#include "Client/ClientUI/room/PinyinSyllables.h"
#include "platform/components/Strings.h"
#include "platform/win/Encoding.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace {

constexpr int FlagFull = 1;     // whole syllables, not initials
constexpr int FlagUnknown = 2;  // "?" for a character without a reading
constexpr int FlagKeepAll = 4;  // every single-byte and full-width ASCII character

// Both stored texts are cut here.
constexpr int MaxPinyinLen = 255;

constexpr bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A byte starts a double-byte character when it is 0x81 or more and the next
// byte is 0x40 or more; anything else is a character of one byte.
constexpr bool StartsDoubleByte(std::string_view s, size_t i)
{
    return (unsigned char)s[i] >= 0x81 && i + 1 < s.size() && (unsigned char)s[i + 1] >= 0x40;
}

// Row 0xA2: the numbers the numbered symbols show, as runs of trails 0xA1..0xFE
// each counting up from 1; the gaps between runs show nothing.
struct NumberRun {
    int first, count;
};
constexpr NumberRun NumberRuns[] = {
    {0xA1, 10}, // small Roman numerals
    {0xB1, 20}, // numbers with a full stop
    {0xC5, 20}, // parenthesised numbers
    {0xD9, 10}, // circled numbers
    {0xE5, 10}, // parenthesised ideographic numbers
    {0xF1, 12}, // capital Roman numerals
};

int SymbolNumber(int trail)
{
    for (const auto& run : NumberRuns)
        if (trail >= run.first && trail < run.first + run.count)
            return trail - run.first + 1;
    return 0;
}

// Row 0xA6: Greek capitals 0xA1..0xB8 and small letters 0xC1..0xD8, alpha to omega.
constexpr std::string_view Greek[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I", "K", "L", "M",
                                        "N", "X", "O", "P", "R", "S", "T", "U", "PH", "KH", "PS", "O"};

int ReadingOf(int lead, int trail)
{
    const int row = lead - pinyin::FirstLead, cell = trail - pinyin::FirstTrail;
    if (row < 0 || row >= pinyin::LeadCount || cell < 0 || cell >= pinyin::TrailCount)
        return 0;
    return pinyin::Readings[row * pinyin::TrailCount + cell];
}

void AppendPiece(std::string& out, int lead, int trail, int flags)
{
    switch (lead) {
    case 0xA2:
        if (trail <= 0xA0) {
            if (flags & FlagUnknown)
                out += '?';
        } else if (int n = SymbolNumber(trail)) {
            out += std::to_string(n);
        }
        return;
    case 0xA3:
        // Full-width ASCII is 0xA3A1..0xA3FE; other trails are no character of it.
        if (trail >= 0xA1 && trail <= 0xFE) {
            unsigned char c = (unsigned char)(trail - 0x80);
            if (IsAsciiAlnum(c) || (flags & FlagKeepAll))
                out += char(c);
        }
        return;
    case 0xA6:
        if (trail >= 0xA1 && trail <= 0xB8)
            out += Greek[trail - 0xA1];
        else if (trail >= 0xC1 && trail <= 0xD8)
            out += Greek[trail - 0xC1];
        return;
    default:
        break;
    }
    const std::string_view syllable = pinyin::Syllable(ReadingOf(lead, trail));
    if (syllable.empty()) {
        if (flags & FlagUnknown)
            out += '?';
    } else if (flags & FlagFull) {
        for (char c : syllable)
            out += win::AsciiUpper(c);
    } else {
        out += win::AsciiUpper(syllable[0]);
    }
}

// Whether needle occurs in hay as whole characters: a hit that begins on a
// trail byte, or ends inside a character, would pair halves of characters.
// A NUL in hay ends a text: it is no trail byte, so a lead byte before it
// stands alone.
bool HoldsWholeCharacters(std::string_view hay, std::string_view needle)
{
    if (needle.empty())
        return true;
    auto length = [&hay](size_t i) { return win::CharLen(hay, i); };
    size_t boundary = 0; // the first character start not yet ruled out
    for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, boundary)) {
        while (boundary < at)
            boundary += length(boundary);
        if (boundary != at)
            continue;
        size_t end = at;
        while (end < at + needle.size())
            end += length(end);
        // Past the end of hay, its own last character is cut as the needle's is.
        if (end == at + needle.size() || end > hay.size())
            return true;
        boundary += length(boundary);
    }
    return false;
}

const TSearchTexts& NoTexts()
{
    static const TSearchTexts none;
    return none;
}

} // namespace

std::string GbkToPinyin(std::string_view AText, int AFlags, int AMaxLen)
{
    std::string out;
    if (AFlags < 0 || AMaxLen <= 0)
        return out;
    const size_t maxLen = size_t(AMaxLen);
    for (size_t i = 0; i < AText.size() && out.size() < maxLen;) {
        const unsigned char b = AText[i];
        if (!StartsDoubleByte(AText, i)) {
            if (IsAsciiAlnum(b) || (AFlags & FlagKeepAll))
                out += win::AsciiUpper(char(b));
            ++i;
            continue;
        }
        AppendPiece(out, b, (unsigned char)AText[i + 1], AFlags);
        i += 2;
    }
    if (out.size() > maxLen)
        out.resize(maxLen);
    return out;
}

// ---------------------------------------------------------------- items

TSearchTexts::TSearchTexts(std::string AText, std::string AExtra)
    : extra_(std::move(AExtra)), text_(std::move(AText)), initials_(GbkToPinyin(text_, FlagUnknown, MaxPinyinLen)),
      pinyin_(GbkToPinyin(text_, FlagFull, MaxPinyinLen))
{
    std::string folded;
    for (const std::string* part : {&text_, &initials_, &pinyin_}) {
        folded += win::AnsiLowerCase(*part);
        folded += '\0';
    }
    extraAt_ = std::uint32_t(folded.size());
    folded += win::AnsiLowerCase(extra_);
    folded += '\0';
    foldedSize_ = std::uint32_t(folded.size());
    char* to = inline_;
    if (folded.size() > kInline) {
        spill_ = std::make_unique<char[]>(folded.size());
        to = spill_.get();
    }
    std::memcpy(to, folded.data(), folded.size());
}

bool TSearchTexts::Holds(std::string_view AFolded, const std::string* AExtra) const
{
    // A query with a NUL could reach across texts; the edit never gives one.
    if (AFolded.find('\0') != std::string_view::npos)
        return false;
    const std::string_view all = Folded();
    // An item's Extra set after the texts were shared is folded here.
    if (AExtra && *AExtra != extra_)
        return HoldsWholeCharacters(all.substr(0, extraAt_), AFolded) ||
               HoldsWholeCharacters(win::AnsiLowerCase(*AExtra), AFolded);
    return HoldsWholeCharacters(all, AFolded);
}

TDataCollectionItem::TDataCollectionItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

namespace {

// Items' memory for the UI thread: handed out in slabs, so that the items of
// one fill lie one after another, and taken back first in, first out, so
// that the next fill gets them in the same order (a fill walks the items
// in order, and memory read in order is memory read fast). Kept for the
// thread's life: a room's worth of items at the most.
class ItemPool {
public:
    static constexpr size_t kSlab = 256;

    // Whether an item handed out is still alive (items are made and given
    // back on one thread, the UI's).
    bool InUse() const { return live_ != 0; }

    void* Get(size_t size)
    {
        ++live_;
        if (head_ == free_.size()) {
            free_.clear();
            head_ = 0;
            auto slab = std::make_unique<char[]>(size * kSlab);
            for (size_t k = 0; k < kSlab; ++k)
                free_.push_back(slab.get() + k * size);
            slabs_.push_back(std::move(slab));
        }
        return free_[head_++];
    }
    void Put(void* p)
    {
        --live_;
        // What was handed out goes from the front now and then.
        if (head_ >= kSlab && head_ * 2 >= free_.size()) {
            free_.erase(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        free_.push_back(p);
    }

private:
    std::vector<void*> free_;
    size_t head_ = 0; // free_[head_] is the next to hand out
    std::vector<std::unique_ptr<char[]>> slabs_;
    size_t live_ = 0;
};

ItemPool& Pool()
{
    // The pool goes with its thread only when every item it handed out is
    // gone. Items can outlive the thread: a window still open as the process
    // ends holds its search's items, and through them its members' texts, to
    // the last; the pool's memory stays theirs.
    struct Owner {
        ItemPool* pool = new ItemPool;
        ~Owner()
        {
            if (!pool->InUse()) {
                delete pool;
                return;
            }
            static std::mutex lock;
            static auto* kept = new std::vector<ItemPool*>;
            const std::lock_guard<std::mutex> hold(lock);
            kept->push_back(pool);
        }
    };
    thread_local Owner owner;
    return *owner.pool;
}

} // namespace

void* TDataCollectionItem::operator new(std::size_t ASize)
{
    if (ASize != sizeof(TDataCollectionItem))
        return ::operator new(ASize); // a derived item
    return Pool().Get(ASize);
}

void TDataCollectionItem::operator delete(void* APtr, std::size_t ASize) noexcept
{
    if (!APtr)
        return;
    if (ASize != sizeof(TDataCollectionItem)) {
        ::operator delete(APtr);
        return;
    }
    try {
        Pool().Put(APtr);
    } catch (...) {
        // Out of memory for the list: this item's place stays unused.
    }
}

const TSearchTexts& TDataCollectionItem::Texts() const { return texts_ ? *texts_ : NoTexts(); }

void TDataCollectionItem::SetExtra(const std::string& AExtra)
{
    extra_ = AExtra;
    ownExtra_ = true;
    if (auto* c = static_cast<TDataCollection*>(GetCollection()))
        c->ItemsChanged();
}

void TDataCollectionItem::SetText(const std::string& AText)
{
    texts_ = std::make_shared<const TSearchTexts>(AText, GetExtra());
    ownExtra_ = false;
    extra_.clear();
    if (auto* c = static_cast<TDataCollection*>(GetCollection()))
        c->ItemsChanged();
}

// ---------------------------------------------------------------- collection

TDataCollection::TDataCollection(TSearchEdit* AEdit)
    : TCollection(ItemClassOf<TDataCollectionItem>()), edit_(AEdit)
{
    if (!edit_)
        return;
    edit_->OnChange = [this](TObject* Sender) { EditChange(Sender); };
    edit_->OnEnter = [this](TObject* Sender) { EditEnter(Sender); };
    edit_->OnExit = [this](TObject* Sender) { EditExit(Sender); };
    edit_->OnKeyDown = [this](TObject* Sender, std::uint16_t& Key, unsigned Shift) { EditKeyDown(Sender, Key, Shift); };
    edit_->OnKeyUp = [this](TObject* Sender, std::uint16_t& Key, unsigned Shift) { EditKeyUp(Sender, Key, Shift); };
}

TDataCollection::~TDataCollection()
{
    // The edit would otherwise call into a freed collection.
    if (edit_) {
        edit_->OnChange = nullptr;
        edit_->OnEnter = nullptr;
        edit_->OnExit = nullptr;
        edit_->OnKeyDown = nullptr;
        edit_->OnKeyUp = nullptr;
    }
}

TDataCollectionItem* TDataCollection::AddItem(const std::string& AKey, const std::string& AText,
                                              const std::string& AExtra)
{
    const size_t at = size_t(Count());
    if (filling_ && at < previous_.size() && previous_[at] && previous_[at]->Text() == AText &&
        previous_[at]->Extra() == AExtra)
        return AddItem(AKey, std::shared_ptr<const TSearchTexts>(previous_[at]));
    return AddItem(AKey, std::make_shared<const TSearchTexts>(AText, AExtra));
}

void TDataCollection::Fill()
{
    if (!OnFill)
        return;
    ItemsChanged();
    // The items go: their texts are taken, not shared again.
    previous_.clear();
    previous_.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        previous_.push_back(std::move(GetItem(i)->texts_));
    struct EndFill {
        TDataCollection& c;
        ~EndFill()
        {
            c.filling_ = false;
            c.previous_.clear();
        }
    } end{*this};
    filling_ = true;
    Clear();
    OnFill(this);
    GatherTexts();
}

TDataCollectionItem* TDataCollection::AddItem(const std::string& AKey,
                                              const std::shared_ptr<const TSearchTexts>& ATexts)
{
    const size_t at = size_t(Count());
    ItemsChanged(); // also within a batch, where Update waits for its end
    auto* item = static_cast<TDataCollectionItem*>(Add());
    item->Key = AKey;
    // The same texts the item at this place had: its share is handed on, so
    // a keystroke touches no member's share count (which sit all over memory).
    if (filling_ && at < previous_.size() && ATexts && previous_[at].get() == ATexts.get())
        item->texts_ = std::move(previous_[at]);
    else if (ATexts)
        item->texts_ = ATexts;
    return item;
}

TDataCollectionItem* TDataCollection::GetItem(int AIndex) const
{
    return static_cast<TDataCollectionItem*>(Items(AIndex));
}

void TDataCollection::Refresh()
{
    if (!OnFill)
        return;
    Fill();
    Search();
}

namespace {

// Whether every text that holds ALonger holds AShorter too: ALonger goes on
// from AShorter, and AShorter ends where a character of ALonger ends (a
// shorter text ending in half a character may miss where the whole one
// hits). Both are folded queries.
bool Lengthens(std::string_view ALonger, std::string_view AShorter)
{
    if (AShorter.empty() || !ALonger.starts_with(AShorter))
        return false;
    size_t at = 0;
    while (at < AShorter.size())
        at += win::CharLen(ALonger, at);
    return at == AShorter.size();
}

} // namespace

void TDataCollection::Search()
{
    const std::string text = edit_ ? edit_->GetText() : std::string();
    if (text.empty()) {
        if (OnShowAll)
            OnShowAll(true);
        return;
    }
    if (OnShowAll)
        OnShowAll(false);
    std::string query = win::AnsiLowerCase(text);
    const bool narrow = hitsValid_ && Lengthens(query, lastQuery_);
    std::vector<int> hits = MatchItems(query, narrow ? &lastHits_ : nullptr);
    // Taken before any handler runs: a handler may change the items.
    std::vector<std::string> keys;
    std::vector<void*> data;
    for (int i : EachKeyOnce(hits))
        if (OnFoundData)
            data.push_back(data_[size_t(i)]);
        else
            keys.push_back(GetItem(i)->Key);
    lastQuery_ = std::move(query);
    lastHits_ = std::move(hits);
    hitsValid_ = true;
    if (keys.empty() && data.empty()) {
        if (OnShowAll)
            OnShowAll(false);
        return;
    }
    for (void* d : data)
        OnFoundData(d);
    if (OnFound)
        for (const std::string& key : keys)
            OnFound(key);
}

void TDataCollection::Match(const std::string& AText, TStrings* AResult) const
{
    if (!AResult)
        return;
    for (int i : EachKeyOnce(MatchItems(win::AnsiLowerCase(AText), nullptr)))
        AResult->Add(GetItem(i)->Key);
}

void TDataCollection::GatherTexts() const
{
    size_t size = 0;
    for (int i = 0; i < Count(); ++i)
        size += GetItem(i)->Texts().Folded().size();
    folded_.clear();
    folded_.reserve(size + size / 8); // and some items' own Extra
    foldedAt_.clear();
    foldedAt_.reserve(size_t(Count()) + 1);
    for (int i = 0; i < Count(); ++i) {
        foldedAt_.push_back(folded_.size());
        const TDataCollectionItem* item = GetItem(i);
        const TSearchTexts& texts = item->Texts();
        // An item's Extra set after its texts were shared is folded here.
        if (item->ownExtra_ && item->extra_ != texts.Extra()) {
            folded_ += texts.Folded().substr(0, texts.extraAt_);
            folded_ += win::AnsiLowerCase(item->extra_);
            folded_ += '\0';
        } else {
            folded_ += texts.Folded();
        }
    }
    foldedAt_.push_back(folded_.size());
    data_.resize(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        data_[size_t(i)] = GetItem(i)->Data;
    gathered_ = true;
}

std::vector<int> TDataCollection::MatchItems(std::string_view AFolded, const std::vector<int>* AAmong) const
{
    std::vector<int> hits;
    // A query with a NUL could reach across texts; the edit never gives one.
    if (AFolded.find('\0') != std::string_view::npos)
        return hits;
    if (AFolded.empty()) { // held by every text
        if (AAmong)
            return *AAmong;
        for (int i = 0; i < Count(); ++i)
            hits.push_back(i);
        return hits;
    }
    if (!gathered_)
        GatherTexts();
    const std::string_view all = folded_;
    auto textsOf = [&](int i) {
        const size_t at = foldedAt_[size_t(i)];
        return all.substr(at, foldedAt_[size_t(i) + 1] - at);
    };
    if (AAmong) {
        for (int i : *AAmong)
            if (HoldsWholeCharacters(textsOf(i), AFolded))
                hits.push_back(i);
        return hits;
    }
    // One sweep: the next place the query appears, the item it lies in (every
    // item's texts end in a NUL, which the query does not hold, so it never
    // runs from one item into the next), that item judged as a whole, then on
    // from the next item.
    size_t i = 0;
    for (size_t at = all.find(AFolded); at != std::string_view::npos; at = all.find(AFolded, foldedAt_[++i])) {
        while (foldedAt_[i + 1] <= at)
            ++i;
        if (HoldsWholeCharacters(textsOf(int(i)), AFolded))
            hits.push_back(int(i));
    }
    return hits;
}

std::vector<int> TDataCollection::EachKeyOnce(const std::vector<int>& AItems) const
{
    if (DistinctKeys)
        return AItems;
    std::vector<int> once;
    once.reserve(AItems.size());
    // The keys seen, open-addressed by hash: a slot holds the hash's upper
    // half and the place in once + 1 (0: empty), so a probe rarely reads a key.
    size_t size = 16;
    while (size < AItems.size() * 2)
        size *= 2;
    keysSeen_.assign(size, 0);
    const std::hash<std::string_view> hash;
    for (int i : AItems) {
        const std::string_view key = GetItem(i)->Key;
        const size_t h = hash(key);
        const std::uint64_t tag = std::uint64_t(h >> 32) << 32;
        size_t at = h & (size - 1);
        bool seen = false;
        for (; keysSeen_[at]; at = (at + 1) & (size - 1))
            if ((keysSeen_[at] >> 32) << 32 == tag && GetItem(once[(keysSeen_[at] & 0xFFFFFFFFu) - 1])->Key == key) {
                seen = true;
                break;
            }
        if (seen)
            continue;
        once.push_back(i);
        keysSeen_[at] = tag | std::uint64_t(once.size());
    }
    return once;
}

void TDataCollection::Update(TCollectionItem*)
{
    ItemsChanged();
    if (Count() == 0 && !filling_) {
        // Nobody to search: the search's own memory goes back too.
        std::string().swap(folded_);
        std::vector<std::size_t>().swap(foldedAt_);
        std::vector<std::uint64_t>().swap(keysSeen_);
        std::vector<void*>().swap(data_);
        std::vector<int>().swap(lastHits_);
    }
}

// ---------------------------------------------------------------- the edit's events

void TDataCollection::EditChange(TObject* Sender)
{
    if (Busy || !edit_ || !OnFill)
        return;
    Busy = true;
    struct ResetBusy {
        bool& busy;
        ~ResetBusy() { busy = false; }
    } reset{Busy};
    if (OnChange)
        OnChange(Sender);
    // Text written by code while the edit has no focus is no search.
    if (edit_->Focused()) {
        if (!OnStale || OnStale())
            Fill();
        Search();
    }
}

void TDataCollection::EditEnter(TObject* Sender)
{
    if (edit_ && OnEnter)
        OnEnter(Sender);
}

void TDataCollection::EditExit(TObject* Sender)
{
    if (edit_ && OnExit)
        OnExit(Sender);
}

void TDataCollection::EditKeyDown(TObject* Sender, std::uint16_t& Key, unsigned Shift)
{
    if (edit_ && OnKeyDown)
        OnKeyDown(Sender, Key, Shift);
}

void TDataCollection::EditKeyUp(TObject* Sender, std::uint16_t& Key, unsigned Shift)
{
    if (edit_ && OnKeyUp)
        OnKeyUp(Sender, Key, Shift);
}
