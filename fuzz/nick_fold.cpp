// The nickname fold (sdk::FoldedNickName) that tells a name taken from one
// that reads like it. Any bytes fold without harm, and a fold the code page
// holds folds to itself (a name and its fold read alike). Then the input
// builds two names of pieces, each two bytes: the first picks the name (its
// high bit) and a piece, the second one of the piece's forms. A piece is a
// character written in any of the forms that read as it (a Latin letter in
// either case, full width, Cyrillic or Greek, 0 for O, I for l; a traditional
// or variant form for its simplified character), a blank (one or several,
// narrow or wide) or punctuation that reads as nothing. The two names fold
// alike exactly when they read alike: the same characters in turn, a blank
// kept only between two characters of scripts that part words with it (not
// beside a Chinese one). So what the fold must join is joined, and the names
// people really have that only look near another (於小 and 于小, Arnie and
// Amie, Li Na and Lina) stay apart, as they do inside the first name too.

#include "libs/sdk/TextRules.h"
#include "platform/win/Encoding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Kind { Char, Han, Blank, Nothing };

struct Piece {
    Kind kind;
    std::vector<const char8_t*> forms; // all read alike; the first is the plain one
};

// Characters of a class read as that class alone: a class whose forms fold
// apart, or two classes that fold alike, stops the run before any input.
const std::vector<Piece>& Pieces()
{
    static const std::vector<Piece> pieces = {
        {Kind::Char, {u8"t", u8"T", u8"Т", u8"Τ", u8"Ｔ", u8"ｔ"}},
        {Kind::Char, {u8"o", u8"O", u8"0", u8"Ｏ", u8"ｏ", u8"О", u8"Ο"}},
        {Kind::Char, {u8"m", u8"M", u8"Ｍ", u8"ｍ"}},
        {Kind::Char, {u8"l", u8"I", u8"L", u8"Ｌ", u8"ｌ"}},
        {Kind::Char, {u8"a", u8"A", u8"Ａ", u8"ａ", u8"А"}},
        {Kind::Char, {u8"e", u8"E", u8"Ｅ", u8"ｅ", u8"Е", u8"Ε"}},
        {Kind::Char, {u8"n", u8"N", u8"Ｎ", u8"ｎ"}},
        {Kind::Char, {u8"r", u8"R", u8"Ｒ", u8"ｒ"}},
        {Kind::Char, {u8"y", u8"Y", u8"Ｙ", u8"ｙ"}},
        {Kind::Char, {u8"2", u8"２"}},
        {Kind::Han, {u8"长", u8"長", u8"镸"}},
        {Kind::Han, {u8"明", u8"眀"}},
        {Kind::Han, {u8"鹃", u8"鵑"}},
        {Kind::Han, {u8"员", u8"貟"}},
        {Kind::Han, {u8"户", u8"戸"}},
        {Kind::Han, {u8"杰", u8"傑"}},
        {Kind::Han, {u8"甲", u8"曱"}},
        {Kind::Han, {u8"一", u8"—", u8"ㄧ"}},
        {Kind::Han, {u8"站"}},
        {Kind::Han, {u8"小"}},
        {Kind::Han, {u8"于"}},
        {Kind::Han, {u8"於"}},
        {Kind::Han, {u8"李"}},
        {Kind::Han, {u8"干"}},
        {Kind::Han, {u8"乾"}},
        {Kind::Blank, {u8" ", u8"　", u8"  ", u8" 　 "}},
        {Kind::Nothing, {u8"", u8".", u8"。", u8"·", u8"|", u8"丨", u8"，", u8"!"}},
    };
    return pieces;
}

std::string Ansi(const char8_t* utf8) { return win::Utf8ToAnsi(win::Utf8Bytes(utf8)); }

[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "nick_fold: %s\n", what.c_str());
    std::abort();
}

void CheckPieces()
{
    const auto& pieces = Pieces();
    std::vector<std::string> folds;
    for (const Piece& p : pieces) {
        for (const char8_t* form : p.forms)
            if (win::AnsiToUtf8(Ansi(form)) != win::Utf8Bytes(form))
                Broken("the code page does not hold " + std::string(win::Utf8Bytes(form)));
        if (p.kind != Kind::Char && p.kind != Kind::Han)
            continue;
        for (const char8_t* form : p.forms)
            if (sdk::FoldedNickName(Ansi(form)) != sdk::FoldedNickName(Ansi(p.forms[0])))
                Broken(std::string(win::Utf8Bytes(form)) + " does not read as " +
                       std::string(win::Utf8Bytes(p.forms[0])));
        for (const std::string& other : folds)
            if (other == sdk::FoldedNickName(Ansi(p.forms[0])))
                Broken(std::string(win::Utf8Bytes(p.forms[0])) + " reads as another character");
        folds.push_back(sdk::FoldedNickName(Ansi(p.forms[0])));
    }
}

struct Name {
    std::string text;         // CP936, as typed
    std::vector<size_t> ends; // where each piece ends in it
    std::vector<int> reading; // the characters read, in turn; -1 a blank between words
    int lastChar = -1;        // the piece of the last character read
    bool blank = false;       // a blank since it
};

void Add(Name& n, size_t piece, size_t form)
{
    const Piece& p = Pieces()[piece];
    n.text += Ansi(p.forms[form % p.forms.size()]);
    n.ends.push_back(n.text.size());
    switch (p.kind) {
    case Kind::Blank:
        n.blank = true;
        return;
    case Kind::Nothing:
        return;
    case Kind::Char:
    case Kind::Han:
        break;
    }
    if (n.blank && n.lastChar >= 0 && p.kind == Kind::Char && Pieces()[size_t(n.lastChar)].kind == Kind::Char)
        n.reading.push_back(-1);
    n.blank = false;
    n.lastChar = int(piece);
    n.reading.push_back(int(piece));
}

// A fold the code page holds folds to itself.
void CheckSettled(const std::string& name)
{
    const std::string folded = sdk::FoldedNickName(name);
    const std::string again = win::Utf8ToAnsi(folded);
    if (win::AnsiToUtf8(again) == folded && sdk::FoldedNickName(again) != folded)
        Broken("a fold reads as another name than the one folded");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool checked = (CheckPieces(), true);
    (void)checked;
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    CheckSettled(std::string(raw));

    Name names[2];
    for (size_t at = 0; at + 1 < size; at += 2)
        Add(names[data[at] >> 7], (data[at] & 0x7F) % Pieces().size(), data[at + 1]);
    CheckSettled(names[0].text);
    const bool alike = names[0].reading == names[1].reading;
    if ((sdk::FoldedNickName(names[0].text) == sdk::FoldedNickName(names[1].text)) != alike)
        Broken(alike ? "names that read alike fold apart" : "names that read apart fold alike");

    // Names people have, beside one they only look near, inside the first name.
    static const std::pair<const char8_t*, const char8_t*> kHonest[] = {
        {u8"于小", u8"於小"}, {u8"李干", u8"李乾"}, {u8"Amie", u8"Arnie"}, {u8"Lina", u8"Li Na"},
        {u8"Tommy", u8"Tomrny"}, {u8"站长", u8"长站"}, {u8"Tom", u8"Tom Lee"},
    };
    const std::string& around = names[0].text;
    const size_t cut = names[0].ends.empty() ? 0 : names[0].ends[names[0].ends.size() / 2];
    for (const auto& [kept, asked] : kHonest) {
        const std::string a = around.substr(0, cut) + Ansi(kept) + around.substr(cut);
        const std::string b = around.substr(0, cut) + Ansi(asked) + around.substr(cut);
        if (sdk::FoldedNickName(a) == sdk::FoldedNickName(b))
            Broken(std::string(win::Utf8Bytes(asked)) + " reads as " + std::string(win::Utf8Bytes(kept)));
    }
    return 0;
}
