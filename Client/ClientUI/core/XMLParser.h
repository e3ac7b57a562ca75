#pragma once
// Turns XML text into the element tree. expat tokenises; the handlers here
// build the tree as the catalogues expect it:
//
// - The first root element that closes is the result. Whatever follows it is
//   not read at all (a second root, or trailing junk), so a file with two roots
//   still gives its first.
// - A root that is never closed, and any error expat reports before the first
//   root closes (mismatched end tags, duplicate attributes, undefined entities
//   such as "&nbsp;" outside CDATA), give no result. A standard tokeniser does
//   not let those through, and guessing at a broken file is worse than an
//   empty catalogue.
// - Character data that expat delivers in pieces (at line breaks, entity
//   references) is joined up to the next tag and stored as one text child,
//   untrimmed, unless it is blank. A CDATA section becomes a "#CDATA" child.
// - The text is handed to expat as UTF-8 with the encoding fixed, which
//   overrides a declaration such as "GB2312" that expat would refuse.
// - Nesting deeper than kMaxXMLDepth is refused: no catalogue comes near it,
//   and the tree's own recursion stays bounded.

#include "Client/ClientUI/core/XMLTag.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

inline constexpr int kMaxXMLDepth = 256;

class TXMLTagParser {
public:
    TXMLTagParser();
    ~TXMLTagParser();
    TXMLTagParser(const TXMLTagParser&) = delete;
    TXMLTagParser& operator=(const TXMLTagParser&) = delete;

    // Parses AText. An element named AStopTag (when not empty) is closed as
    // soon as it opens; what follows it goes to its parent. Returns false when
    // the text is not well-formed up to the end of the first root; the roots
    // completed before the error stay in the list.
    bool Parse(std::u16string_view AText, std::u16string_view AStopTag);

    // Takes the first completed root; nullptr when there is none.
    std::unique_ptr<TXMLTag> Pop();

private:
    struct State;
    std::deque<std::unique_ptr<TXMLTag>> roots_;
    void* parser_ = nullptr; // XML_Parser
};

// The first root element of AText, or nullptr when there is none or the text
// is malformed (see above). The caller owns the result.
std::unique_ptr<TXMLTag> ParseXML(std::u16string_view AText);

// A text file's lines joined with CR LF (the last line ends with one too);
// empty when the file cannot be read.
std::string LoadTextFile(std::string_view AFileName);
