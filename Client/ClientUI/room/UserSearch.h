#pragma once
// The user list's search: a collection of searchable members, rebuilt on a
// keystroke (or only when the owner says its members changed), matched by
// nickname, id, pinyin initials, full pinyin and mic and title text, plus the
// GBK-to-pinyin routine behind it.

#include "platform/components/Collection.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStrings;

// Pinyin of GBK text. Flags: 1 full syllables instead of initials; 2 "?" for a
// double-byte character without a reading; 4 keep every single-byte and
// full-width ASCII character, not only letters and digits. Negative flags give
// "". The result is cut to AMaxLen characters.
std::string GbkToPinyin(std::string_view AText, int AFlags, int AMaxLen);

// The search edit as the collection sees it: its text, its focus and the five
// events the collection takes over. The skinned edit is bound through this, so
// the search runs (and is tested) without a window.
class TSearchEdit {
public:
    using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, unsigned Shift)>;

    virtual ~TSearchEdit() = default;
    virtual std::string GetText() const = 0;
    virtual bool Focused() const = 0;

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
};

// A member's searchable texts with their pinyin and the case-folded forms the
// search compares. Computed once when the member's texts change and shared by
// every item made from them, so a keystroke neither converts nor copies them.
class TSearchTexts {
public:
    TSearchTexts() = default;
    TSearchTexts(std::string AText, std::string AExtra);

    const std::string& Text() const { return text_; }
    const std::string& Extra() const { return extra_; }
    const std::string& Initials() const { return initials_; }
    const std::string& Pinyin() const { return pinyin_; }

    // Whether any of the four texts holds AFolded, a query already folded
    // with win::AnsiLowerCase. AExtra stands in for Extra() when given.
    bool Holds(std::string_view AFolded, const std::string* AExtra = nullptr) const;

private:
    friend class TDataCollection; // gathers the folded texts of its items
    std::string_view Folded() const { return {spill_ ? spill_.get() : inline_, foldedSize_}; }

    // The four folded texts in one block, the part a match reads: text,
    // initials, pinyin, extra, each followed by a NUL (which no query holds,
    // so a hit never runs from one text into the next). Kept inside the
    // object when it fits, so that a keystroke reads one place per member.
    static constexpr std::size_t kInline = 96;
    std::uint32_t foldedSize_ = 0;
    std::uint32_t extraAt_ = 0; // where the folded extra starts
    char inline_[kInline] = {};
    std::unique_ptr<char[]> spill_;
    std::string extra_, text_, initials_, pinyin_;
};

class TDataCollectionItem : public TCollectionItem {
public:
    explicit TDataCollectionItem(TCollection* ACollection);

    // What a match reports, and the owner's own pointer handed back with a
    // hit through OnFoundData. A search reads both as the items were
    // gathered: after a fill, or at its first run after an item came, went
    // or got new texts.
    std::string Key;
    void* Data = nullptr;
    // Further searchable text: the texts' own unless set on the item.
    const std::string& GetExtra() const { return ownExtra_ ? extra_ : Texts().Extra(); }
    void SetExtra(const std::string& AExtra);

    const std::string& GetText() const { return Texts().Text(); }
    // Also computes Initials and Pinyin.
    void SetText(const std::string& AText);
    const std::string& GetInitials() const { return Texts().Initials(); }
    const std::string& GetPinyin() const { return Texts().Pinyin(); }
    const TSearchTexts& Texts() const;

    // Every keystroke frees and makes one item per member: their memory is
    // kept for the next round.
    static void* operator new(std::size_t ASize);
    static void operator delete(void* APtr, std::size_t ASize) noexcept;

private:
    friend class TDataCollection;
    std::shared_ptr<const TSearchTexts> texts_; // null for empty texts
    std::string extra_; // set on the item after its texts were made
    bool ownExtra_ = false;
};

class TDataCollection : public TCollection {
public:
    using TFillEvent = std::function<void(TDataCollection* Sender)>;
    using TShowAllEvent = std::function<void(bool AShow)>;
    using TFoundEvent = std::function<void(const std::string& AKey)>;

    // Takes over the edit's change, enter, exit, key-down and key-up events,
    // replacing whatever handlers it had. The edit must outlive the collection.
    explicit TDataCollection(TSearchEdit* AEdit);
    ~TDataCollection() override;

    TDataCollectionItem* AddItem(const std::string& AKey, const std::string& AText, const std::string& AExtra);
    // The same from texts the member keeps (and renews when it changes): no
    // conversion is repeated. A null ATexts adds an item with empty texts.
    TDataCollectionItem* AddItem(const std::string& AKey, const std::shared_ptr<const TSearchTexts>& ATexts);
    TDataCollectionItem* GetItem(int AIndex) const;

    // Rebuilds the items through OnFill, then searches.
    void Refresh();
    // Rebuilds the items through OnFill without searching.
    void Fill();
    // Shows every entry for an empty edit, else only the matching ones.
    void Search();
    // Appends the Key of every item whose texts hold AText, ASCII case ignored.
    void Match(const std::string& AText, TStrings* AResult) const;

    void EditChange(TObject* Sender);
    void EditEnter(TObject* Sender);
    void EditExit(TObject* Sender);
    void EditKeyDown(TObject* Sender, std::uint16_t& Key, unsigned Shift);
    void EditKeyUp(TObject* Sender, std::uint16_t& Key, unsigned Shift);

    bool Busy = false; // a change is being handled

    // The edit's own events, still delivered to whoever sets them.
    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TSearchEdit::TKeyEvent OnKeyDown;
    TSearchEdit::TKeyEvent OnKeyUp;

    TFillEvent OnFill;
    // Asked as a keystroke's search starts: false keeps the items of the last
    // fill (the owner vouches that they still hold what its members hold), so
    // the keystroke rebuilds nothing, and a text that lengthens the last one
    // looks only among the last one's hits. Unset, every keystroke refills.
    std::function<bool()> OnStale;
    TShowAllEvent OnShowAll;
    TFoundEvent OnFound;
    // A hit's Data, in place of OnFound when set: the owner finds its member
    // without looking the key up.
    std::function<void(void* AData)> OnFoundData;
    // The owner vouches that no two items share a key: hits are reported
    // without their keys being compared.
    bool DistinctKeys = false;

protected:
    void Update(TCollectionItem* AItem) override;

private:
    friend class TDataCollectionItem;
    // Indexes of the items whose texts hold AFolded (a folded query), in
    // order; only those of AAmong are looked at when given.
    std::vector<int> MatchItems(std::string_view AFolded, const std::vector<int>* AAmong) const;
    // Of those items, the first of each key: a member carried by two items
    // would otherwise get two rows.
    std::vector<int> EachKeyOnce(const std::vector<int>& AItems) const;
    void ItemsChanged() { hitsValid_ = gathered_ = false; }
    // Lays the items' folded texts one after another in folded_.
    void GatherTexts() const;

    TSearchEdit* edit_;
    // During a fill, the texts of the items the fill replaces, by position: a
    // member handed over again as the same bare texts converts nothing.
    std::vector<std::shared_ptr<const TSearchTexts>> previous_;
    bool filling_ = false;
    // The last search: its folded query and the items that held it, kept
    // until an item is added, dropped or given new texts.
    std::string lastQuery_;
    std::vector<int> lastHits_;
    bool hitsValid_ = false;
    mutable std::vector<std::uint64_t> keysSeen_; // EachKeyOnce's table, kept for the next search
    // Every item's folded texts (as TSearchTexts keeps them, with the item's
    // own Extra), item i's from foldedAt_[i] to foldedAt_[i + 1]: gathered
    // by a fill or the first search after a change, so that a search sweeps
    // one block of memory instead of visiting every item's texts.
    mutable std::string folded_;
    mutable std::vector<std::size_t> foldedAt_;
    mutable std::vector<void*> data_; // each item's Data
    mutable bool gathered_ = false;
};
