#pragma once
// The view's own document tree, the truth the view lays out from.
//
// gumbo parses; we keep a plain tree of elements, text and comments with the
// text held in UTF-8 (litehtml's form). Every call of the interface takes and
// gives CP936, the system's text, and converts at this edge.
//
// Nodes are owned by their parent; a Node* stays valid until the node is
// removed from the tree (innerHTML/innerText set on an ancestor, ClearBody,
// a new document). Each element carries a serial number that the layout
// writes into the HTML it hands to litehtml, so a laid-out box maps back to
// its node.
//
// Hostile input: nesting deeper than kMaxDepth is flattened (the deeper
// elements give up their tags, their content is kept), so neither our
// recursion nor litehtml's ever runs deep; so are tables nested deeper than
// kMaxTables, so no page's layout costs out of proportion to its size.
//
// Change tracking: the view lays out again only what changed. Appending to
// the end of the body (InsertBeforeEnd on the body) and taking children from
// its start (RemoveBodyFront) are recorded as such; every other change marks
// the whole document changed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/Encoding.h"

namespace html {

constexpr int kMaxDepth = 120;
// Tables nest at most kMaxTables deep, those of others' markup at most
// kMaxOutsideTables: each level multiplies the cost of laying out what the
// innermost holds by about 2.6. The parts of deeper tables lose their tags
// (their content stays).
constexpr int kMaxTables = 8;
constexpr int kMaxOutsideTables = 3;
// The class of the block that holds one line of AppendLine.
constexpr const char* kLineClass = "qn-line";

struct Node {
    enum class Kind { Element, Text, Comment };
    Kind kind = Kind::Element;
    std::string tag;  // lower-case, elements only
    std::vector<std::pair<std::string, std::string>> attrs; // UTF-8, names lower-case
    std::string text; // UTF-8, text and comments
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    uint32_t serial = 0;

    bool IsElement() const { return kind == Kind::Element; }
    const std::string* Attr(std::string_view name) const;
};

// What changed since the last TakeChanges.
struct DomChanges {
    bool any = false;
    bool full = false;          // anything but appends at the end of the body
    size_t firstAppended = 0;   // index among the body's children (when !full)
    size_t droppedFront = 0;    // children taken from the body's start before the appends (when !full)
};

// Whose markup a fragment is. Others' markup (chat lines, notes, tips) is
// made inert as it is parsed: form controls, scripts and embedded objects
// go (a form keeps its text), and so do event attributes ("on...") and any
// attribute holding a script address ("javascript:", "vbscript:"). Its
// layout stays in proportion to its size: tables deeper than
// kMaxOutsideTables lose their tags (their content stays).
enum class Markup { Own, Outside };

class Document {
public:
    Document();

    // A whole new document from CP936 (or UTF-8) markup; the tree always
    // has html, head and body.
    void Load(std::string_view cp936);
    void LoadUtf8(std::string_view utf8);

    Node* Root() { return root_.get(); }
    Node* Head() { return head_; }
    Node* Body() { return body_; }
    const Node* Body() const { return body_; }

    // First element in document order; nullptr when none. Names and ids are
    // compared exactly, as the browser does.
    Node* GetElementById(std::string_view cp936) const;
    Node* GetElementByName(std::string_view cp936) const;
    // The element whose serial number is n, or nullptr.
    Node* FindBySerial(uint32_t n) const;

    std::string InnerText(const Node* n) const;
    // The characters of n's text nodes as they stand (CP936): no blank
    // folded or trimmed, no line break added. A value a page hands over (a
    // password) rather than what a reader sees.
    std::string TextContent(const Node* n) const;
    void SetInnerText(Node* n, std::string_view cp936);
    std::string InnerHtml(const Node* n) const;
    void SetInnerHtml(Node* n, std::string_view cp936, Markup from = Markup::Own);
    std::string OuterHtml(const Node* n) const;

    // Attributes by name (case-insensitive); an empty string when missing.
    std::string GetAttribute(const Node* n, std::string_view name) const;
    bool HasAttribute(const Node* n, std::string_view name) const;
    void SetAttribute(Node* n, std::string_view name, std::string_view cp936);
    // The same with the value in UTF-8 (text typed into a field, which need
    // not fit CP936).
    void SetAttributeUtf8(Node* n, std::string_view name, std::string_view utf8);
    void RemoveAttribute(Node* n, std::string_view name);

    // insertAdjacentHTML("beforeEnd") on n.
    void InsertBeforeEnd(Node* n, std::string_view cp936, Markup from = Markup::Own);
    // A line of a view that logs others' lines (chat): their markup, cleaned
    // as such, appended at the body's end inside one block of our own
    // (class kLineClass), which the master style sheet hangs: the line's
    // first row starts at the body's edge, every further row (a wrap, a
    // break, a block of the line) is indented, so no line shows a row that
    // reads as the start of another. Nothing parsed appends nothing.
    void AppendLine(std::string_view cp936);
    // Takes n (and its subtree) out of the tree; html, head and body stay.
    // n is gone after the call.
    void Remove(Node* n);
    // The text range over the body set to "": the body's content goes.
    void ClearBody();
    // Takes the body's first n children out (a chat view dropping its oldest
    // lines); the rest keep their layout.
    void RemoveBodyFront(size_t n);

    // The whole document as HTML (CP936).
    std::string Serialize() const;

    DomChanges TakeChanges();
    const DomChanges& PendingChanges() const { return changes_; }
    // Bumped on every change; lets holders of laid-out data see staleness.
    uint64_t Version() const { return version_; }
    // Called after every change (the view repaints).
    std::function<void()> onChange;

private:
    void Adopt(std::unique_ptr<Node> root);
    void Append(Node* n, std::vector<std::unique_ptr<Node>> kids);
    void ReplaceChildren(Node* n, std::vector<std::unique_ptr<Node>> kids);
    std::vector<std::unique_ptr<Node>> ParseFragment(std::string_view utf8, const Node* context, int depth,
                                                     Markup from);
    void Number(Node* n);
    void MarkFull();

    std::unique_ptr<Node> root_;
    std::vector<std::unique_ptr<Node>> dropped_; // taken by RemoveBodyFront, not yet freed
    Node* head_ = nullptr;
    Node* body_ = nullptr;
    uint32_t nextSerial_ = 1;
    uint64_t version_ = 0;
    DomChanges changes_;
};

// Serialisation helpers shared with the layout. UTF-8 in and out.
// withSerials writes each element's serial as the attribute "data-qn".
// wordBreak above 0 (the layout's copy only) puts a break chance (<wbr>)
// after every wordBreak characters of a longer run without blanks, so such
// a word wraps at the view's edge instead of running past it.
void SerializeNode(const Node* n, std::string& out, bool withSerials, int wordBreak = 0);
void SerializeChildren(const Node* n, std::string& out, bool withSerials, int wordBreak = 0);
bool IsVoidElement(std::string_view tag);
// Text made safe inside markup (its home is the encoding layer, which the
// demo service shares).
using win::EscapeHtml;
// The text a reader sees: <br> and block ends become CR LF, runs of blanks
// one blank. UTF-8.
std::string TextOf(const Node* n);
int DepthOf(const Node* n);

} // namespace html
