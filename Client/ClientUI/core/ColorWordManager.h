#pragma once
// The coloured-word catalogue: "word.xml" in the coloured-word folder
// (CP936), one item per coloured word with its HTML, read once.

#include "libs/sdk/ShortString.h"
#include "platform/components/Strings.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kColorWordHtmlSize = 3000; // the terminating zero included

struct TColorWordRec {
    sdk::ShortString<2> Index{};
    sdk::ShortString<10> Name{};
    std::array<char, kColorWordHtmlSize> Html{}; // zero-terminated
    std::string GetHtml() const;
};
using PColorWordRec = TColorWordRec*;

// The html cut to fit AMax bytes: on a character boundary and before a tag
// the limit would cut in two (a "<" without its ">" inside the limit).
std::string CutColorWordHtml(std::string_view AHtml, size_t AMax);

class TbsSkinPopupMenu;

class TColorWordManager {
public:
    // Empties the menu and adds one radio item per word, in list order,
    // captioned with the word's name (the chat frame handles the choice).
    void FillPopupMenu(TbsSkinPopupMenu* AMenu);

    // Nothing when loaded; otherwise reads ADir + "word.xml" and sets Loaded,
    // also when the file is missing or damaged (logged). "images/" in the
    // html (any case) becomes ADir, so pictures are found in the folder.
    void LoadFromDir(std::string_view ADir);

    TStringList WordList; // Index -> PColorWordRec
    bool Loaded = false;

private:
    std::vector<std::unique_ptr<TColorWordRec>> words_;
};
