/*
 * Keeps the content of an edit field as one flat list of items: characters, pictures and several
 * kinds of line end. Plain text and HTML are both turned into items on the way in, and plain text
 * or HTML is built from them again on the way out. Caret and anchor are indices into that list,
 * from 0 to its size, with the selection between them. Every edit that removes or inserts items
 * must therefore leave both within the list. Text in and out is CP936; only the parsed tree in
 * between is UTF-8.
 */
#include "platform/html/EditDocument.h"

#include "platform/html/Dom.h"
#include "platform/win/Encoding.h"

#include <algorithm>
#include <cstdio>

namespace html {

namespace {

using Kind = EditItem::Kind;

bool IsLineEnd(const EditItem& it)
{
    return it.kind == Kind::Break || it.kind == Kind::SoftBreak || it.kind == Kind::LineEnd ||
           it.kind == Kind::Paragraph;
}

// One CP936 text into character items.
void AppendTextItems(std::vector<EditItem>& out, std::string_view s)
{
    // Each Char item holds one whole character, of one or two bytes, so stepping or deleting by
    // one item never splits a double-byte character.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r' || c == '\n') {
            out.push_back({Kind::LineEnd, {}});
            // CR LF counts as one line end, as does a lone CR or LF: "a\r\nb" gives three items,
            // not four.
            i += (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (win::IsDBCSLeadByte(c) && i + 1 >= s.size()) break; // half a character: dropped
        if (win::CharLen(s, i) == 2) {
            out.push_back({Kind::Char, std::string(s.substr(i, 2))});
            i += 2;
            continue;
        }
        // A tab becomes one blank; other control characters leave no item, but the index still
        // moves past them.
        if (c == '\t') out.push_back({Kind::Char, " "});
        else if (c >= 0x20 && c != 0x7F) out.push_back({Kind::Char, std::string(1, static_cast<char>(c))});
        ++i;
    }
}

// Walks the tree depth first and drops the tags, keeping only what has an item kind. The recursion
// stays shallow because the document limits nesting while parsing.
void Flatten(const Node* n, std::vector<EditItem>& out)
{
    for (const auto& child : n->children) {
        const Node* c = child.get();
        if (c->kind == Node::Kind::Text) {
            AppendTextItems(out, win::Utf8ToAnsi(c->text));
            continue;
        }
        // Comments yield nothing, so the one InnerHtml writes after a soft break is lost when read
        // back, and the item returns as a plain Break.
        if (c->kind != Node::Kind::Element) continue;
        const std::string& t = c->tag;
        if (t == "script" || t == "style" || t == "head" || t == "title") continue;
        if (t == "img") {
            const std::string* src = c->Attr("src");
            if (src && !src->empty()) out.push_back({Kind::Image, win::Utf8ToAnsi(*src)});
            continue;
        }
        if (t == "br") {
            out.push_back({Kind::Break, {}});
            continue;
        }
        // Table cells are not in this list, only rows: two cells holding a and b give a, b and a
        // single Paragraph.
        const bool block = t == "p" || t == "div" || t == "li" || t == "tr" || t == "h1" || t == "h2" ||
                           t == "h3" || t == "h4" || t == "h5" || t == "h6";
        // The children go first, so the check below sees what they left. For a p inside a div, the
        // p adds the Paragraph and the div finds it there and adds none.
        Flatten(c, out);
        // A paragraph end only after content: a leading or doubled one says nothing.
        if (block && !out.empty() && out.back().kind != Kind::Paragraph) out.push_back({Kind::Paragraph, {}});
    }
}

void AppendEscaped(std::string& out, std::string_view s) { out += EscapeHtml(s); }

// A picture's source as the browser reports it: addresses stay, paths
// become file addresses with "/".
std::string SourceUrl(std::string_view src)
{
    std::string s(src);
    // rfind with position 0 is a prefix test.
    if (s.find("://") != std::string::npos || s.rfind("file:", 0) == 0 || s.rfind("data:", 0) == 0) return s;
    std::replace(s.begin(), s.end(), '\\', '/');
    std::string out = "file://";
    if (s.empty() || s[0] != '/') out += '/';
    // Doubled separators inside a path are one.
    for (char ch : s) {
        if (ch == '/' && !out.empty() && out.back() == '/' && out.size() > 8) continue;
        out += ch;
    }
    return out;
}

} // namespace

std::vector<EditItem> EditItemsFromText(std::string_view cp936)
{
    std::vector<EditItem> out;
    AppendTextItems(out, cp936);
    return out;
}

std::vector<EditItem> EditItemsFromHtml(std::string_view cp936)
{
    Document doc;
    doc.SetInnerHtml(doc.Body(), cp936);
    std::vector<EditItem> out;
    Flatten(doc.Body(), out);
    // A Paragraph item separates two paragraphs rather than ending each one. Two p elements a and
    // b give a, Paragraph, b, and a single p gives no Paragraph at all.
    if (!out.empty() && out.back().kind == Kind::Paragraph) out.pop_back();
    return out;
}

std::string EditDocument::PlainText() const { return PlainText(0, items_.size()); }

std::string EditDocument::PlainText(size_t from, size_t to) const
{
    std::string s;
    to = std::min(to, items_.size());
    for (size_t i = from; i < to; ++i) {
        const EditItem& it = items_[i];
        // Pictures add nothing here, so offsets in the returned string don't match item positions;
        // a line end takes two bytes as well.
        if (it.kind == Kind::Char) s += it.text;
        else if (IsLineEnd(it)) s += "\r\n";
    }
    return s;
}

bool EditDocument::HasText() const
{
    // A picture alone counts as content; line ends alone don't.
    return std::any_of(items_.begin(), items_.end(),
                       [](const EditItem& it) { return it.kind == Kind::Char || it.kind == Kind::Image; });
}

size_t EditDocument::ImageCount() const
{
    return static_cast<size_t>(
        std::count_if(items_.begin(), items_.end(), [](const EditItem& it) { return it.kind == Kind::Image; }));
}

void EditDocument::SetCaret(size_t pos, bool extend)
{
    // Clamping here lets callers pass a position past the end, as MoveRight does.
    caret_ = std::min(pos, items_.size());
    if (!extend) anchor_ = caret_;
}

void EditDocument::SelectAll()
{
    anchor_ = 0;
    caret_ = items_.size();
}

void EditDocument::MoveLeft(bool extend)
{
    // Without extend, a selection collapses to its near edge and the caret doesn't step any
    // further.
    if (!extend && HasSelection()) SetCaret(SelStart());
    else SetCaret(caret_ > 0 ? caret_ - 1 : 0, extend);
}

void EditDocument::MoveRight(bool extend)
{
    if (!extend && HasSelection()) SetCaret(SelEnd());
    else SetCaret(caret_ + 1, extend);
}

void EditDocument::DeleteSelection()
{
    if (!HasSelection()) return;
    const size_t a = SelStart(), b = SelEnd();
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(a), items_.begin() + static_cast<ptrdiff_t>(b));
    caret_ = anchor_ = a;
}

void EditDocument::Insert(std::vector<EditItem> items)
{
    // Runs first because it moves the caret to the start of the removed range, where the new items
    // go. It also runs for an empty list, so inserting empty text still deletes the selection.
    DeleteSelection();
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(caret_), std::make_move_iterator(items.begin()),
                  std::make_move_iterator(items.end()));
    // The elements were moved from, but the vector still has its size.
    caret_ += items.size();
    anchor_ = caret_;
}

void EditDocument::InsertText(std::string_view cp936) { Insert(EditItemsFromText(cp936)); }
void EditDocument::InsertImage(std::string_view src)
{
    // An empty source returns before Insert and so leaves the selection alone. The source is
    // stored as given and becomes an address only in InnerHtml.
    if (!src.empty()) Insert({{Kind::Image, std::string(src)}});
}
void EditDocument::InsertSoftBreak() { Insert({{Kind::SoftBreak, {}}}); }
void EditDocument::InsertHtml(std::string_view cp936) { Insert(EditItemsFromHtml(cp936)); }

void EditDocument::DeleteBackward()
{
    if (HasSelection()) return DeleteSelection();
    if (caret_ == 0) return;
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(caret_ - 1));
    // The anchor follows the caret; left behind, it would open a selection.
    anchor_ = --caret_;
}

void EditDocument::DeleteForward()
{
    if (HasSelection()) return DeleteSelection();
    if (caret_ >= items_.size()) return;
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(caret_));
}

void EditDocument::AppendText(std::string_view cp936)
{
    auto more = EditItemsFromText(cp936);
    // Goes in at the end whatever the caret's place; caret, anchor and selection stay where they
    // are.
    items_.insert(items_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

void EditDocument::Clear()
{
    items_.clear();
    caret_ = anchor_ = 0;
}

void EditDocument::SetText(std::string_view cp936)
{
    items_ = EditItemsFromText(cp936);
    caret_ = anchor_ = items_.size();
}

void EditDocument::SetHtml(std::string_view cp936)
{
    items_ = EditItemsFromHtml(cp936);
    caret_ = anchor_ = items_.size();
}

std::string EditDocument::BodyStyle() const
{
    char color[16];
    // Red sits in the low byte: 0x0000FF gives "#ff0000".
    std::snprintf(color, sizeof color, "#%02x%02x%02x", style.color & 0xFF, (style.color >> 8) & 0xFF,
                  (style.color >> 16) & 0xFF);
    std::string family;
    for (char ch : style.family)
        if (ch != '"' && ch != '<' && ch != '>' && ch != '&' && ch != ';') family += ch;
    std::string s = "FONT-SIZE: " + std::to_string(style.sizePt) + "pt; FONT-FAMILY: " + family +
                    "; COLOR: " + color + "; FONT-WEIGHT: " + (style.bold ? "bold" : "normal") +
                    "; FONT-STYLE: " + (style.italic ? "italic" : "normal");
    if (style.underline) s += "; TEXT-DECORATION: underline";
    return s;
}

std::string EditDocument::InnerHtml() const
{
    const bool paragraphs = std::any_of(items_.begin(), items_.end(),
                                        [](const EditItem& it) { return it.kind == Kind::Paragraph; });
    std::string out;
    if (paragraphs) out += "<P>";
    for (size_t i = 0; i < items_.size(); ++i) {
        const EditItem& it = items_[i];
        switch (it.kind) {
        case Kind::Char:
            // The first and last tests also guard the neighbour lookups after them. In a run of
            // blanks the first stays plain and the rest become &nbsp;, so "a", two blanks, "b"
            // gives "a &nbsp;b".
            if (it.text == " ") {
                // A browser keeps a blank visible where HTML would fold it.
                const bool edge = i == 0 || i + 1 == items_.size() || IsLineEnd(items_[i - 1]) ||
                                  IsLineEnd(items_[i + 1]) ||
                                  (items_[i - 1].kind == Kind::Char && items_[i - 1].text == " ");
                out += edge ? "&nbsp;" : " ";
            } else {
                AppendEscaped(out, it.text);
            }
            break;
        case Kind::Image:
            out += "<IMG src=\"";
            AppendEscaped(out, SourceUrl(it.text));
            out += "\">";
            break;
        case Kind::Break: out += "<BR>"; break;
        case Kind::SoftBreak: out += "<BR><!--  -->"; break;
        case Kind::LineEnd: out += "\r\n"; break;
        // Closes one paragraph and opens the next, which balances with the outer pair written
        // before and after the loop.
        case Kind::Paragraph: out += "</P>\r\n<P>"; break;
        }
    }
    if (paragraphs) out += "</P>";
    return out;
}

std::string EditDocument::OuterHtml() const
{
    std::string out = "<BODY style=\"";
    // Escaped because it stands inside a quoted attribute; InnerHtml is already markup and goes in
    // as it is.
    AppendEscaped(out, BodyStyle());
    out += "\">";
    out += InnerHtml();
    out += "</BODY>";
    return out;
}

} // namespace html
