#include "platform/html/Dom.h"

#include "platform/components/SysUtils.h"
#include "platform/win/Encoding.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>

namespace html {

namespace {

std::string Lower(std::string_view s) { return win::AsciiLowerCase(s); }
bool SameName(std::string_view a, std::string_view b) { return win::AsciiSameText(a, b); }

std::unique_ptr<Node> MakeElement(std::string tag)
{
    auto n = std::make_unique<Node>();
    n->kind = Node::Kind::Element;
    n->tag = std::move(tag);
    return n;
}

std::string TagOf(const GumboElement& e)
{
    if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string t = Lower(std::string_view(piece.data ? piece.data : "", piece.data ? piece.length : 0));
    // Keep only a plain name that reads back as this same unknown element:
    // one cut short ("svg" of "svg中") or naming a known element would read
    // back as that element, which may change how what it holds is parsed.
    std::string clean;
    for (char c : t) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':') clean += c;
        else break;
    }
    if (clean.empty() || clean.size() != t.size() || gumbo_tag_enum(clean.c_str()) != GUMBO_TAG_UNKNOWN)
        return "span";
    return clean;
}

// The parts of a table. The layout sizes a table's cells more than once
// (their narrowest and widest widths, then their own), each time laying out
// all they hold, so a table in a cell costs its layout over again: each level
// of nesting multiplies the whole by about 2.6. Markup keeps kMaxTables
// levels, others' markup kMaxOutsideTables; the parts of deeper tables give
// up their tags, their content stays in place.
bool IsTablePart(std::string_view tag)
{
    static const char* const kParts[] = {"table", "caption", "colgroup", "col", "thead", "tbody",
                                         "tfoot", "tr",      "td",       "th"};
    for (auto t : kParts)
        if (tag == t) return true;
    return false;
}

// Converts gumbo's children of `from` into children of `to`, iteratively so
// that a hostile depth never reaches the stack. Elements deeper than
// kMaxDepth, and the parts of tables nested deeper than kMaxTables (tables
// counts those around `to`), are dropped in favour of their content.
void Convert(const GumboNode* from, Node* to, int depth, int tables)
{
    struct Item {
        const GumboNode* g;
        Node* parent;
        int depth;
        int tables;
    };
    std::vector<Item> stack;
    auto pushChildren = [&](const GumboVector& kids, Node* parent, int d, int t) {
        for (unsigned i = kids.length; i-- > 0;)
            stack.push_back({static_cast<const GumboNode*>(kids.data[i]), parent, d, t});
    };
    if (from->type == GUMBO_NODE_ELEMENT || from->type == GUMBO_NODE_TEMPLATE)
        pushChildren(from->v.element.children, to, depth, tables);
    else if (from->type == GUMBO_NODE_DOCUMENT)
        pushChildren(from->v.document.children, to, depth, tables);
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        const GumboNode* g = it.g;
        switch (g->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: {
            auto& kids = it.parent->children;
            // gumbo splits text at entity boundaries in some cases; keep one node.
            if (!kids.empty() && kids.back()->kind == Node::Kind::Text) {
                kids.back()->text += g->v.text.text;
            } else {
                auto n = std::make_unique<Node>();
                n->kind = Node::Kind::Text;
                n->text = g->v.text.text;
                n->parent = it.parent;
                kids.push_back(std::move(n));
            }
            break;
        }
        case GUMBO_NODE_COMMENT: {
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Comment;
            n->text = g->v.text.text;
            n->parent = it.parent;
            it.parent->children.push_back(std::move(n));
            break;
        }
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& e = g->v.element;
            std::string tag = TagOf(e);
            const int tables = it.tables + (tag == "table" ? 1 : 0);
            if (it.depth >= kMaxDepth || (tables > kMaxTables && IsTablePart(tag))) {
                pushChildren(e.children, it.parent, it.depth, tables);
                break;
            }
            auto n = MakeElement(std::move(tag));
            for (unsigned i = 0; i < e.attributes.length; ++i) {
                auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
                std::string name = Lower(a->name);
                bool ok = !name.empty();
                for (char c : name)
                    if (c == '"' || c == '\'' || c == '>' || c == '/' || c == '=' || c == '<' ||
                        static_cast<unsigned char>(c) <= ' ')
                        ok = false;
                if (ok) n->attrs.emplace_back(std::move(name), a->value);
            }
            n->parent = it.parent;
            Node* raw = n.get();
            it.parent->children.push_back(std::move(n));
            pushChildren(e.children, raw, it.depth + 1, tables);
            break;
        }
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
}

Node* FindChild(Node* n, std::string_view tag)
{
    for (auto& c : n->children)
        if (c->IsElement() && c->tag == tag) return c.get();
    return nullptr;
}

template <class F>
Node* FindFirst(Node* n, F&& pred)
{
    // Explicit stack: document order, no recursion.
    std::vector<Node*> stack{n};
    while (!stack.empty()) {
        Node* x = stack.back();
        stack.pop_back();
        if (x->IsElement() && pred(x)) return x;
        for (size_t i = x->children.size(); i-- > 0;) stack.push_back(x->children[i].get());
    }
    return nullptr;
}

void EscapeText(std::string_view s, std::string& out, bool attr)
{
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '&') out += "&amp;";
        else if (c == '<' && !attr) out += "&lt;";
        else if (c == '>' && !attr) out += "&gt;";
        else if (c == '"' && attr) out += "&quot;";
        else if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') {
            out += "&nbsp;";
            ++i;
        } else out += c;
    }
}

bool IsRawText(std::string_view tag)
{
    return tag == "script" || tag == "style" || tag == "xmp" || tag == "plaintext" || tag == "noscript";
}

bool IsBlock(std::string_view tag)
{
    static const char* const kBlocks[] = {"p", "div", "table", "tr", "li", "ul", "ol", "h1", "h2", "h3", "h4",
                                          "h5", "h6", "pre", "blockquote", "center", "dl", "dt", "dd", "form",
                                          "hr", "address", "marquee", "caption", "section", "article"};
    for (auto b : kBlocks)
        if (tag == b) return true;
    return false;
}

void TextWalk(const Node* n, std::string& out, bool pre)
{
    if (n->kind == Node::Kind::Comment) return;
    if (n->kind == Node::Kind::Text) {
        for (size_t i = 0; i < n->text.size(); ++i) {
            char c = n->text[i];
            if (c == '\xC2' && i + 1 < n->text.size() && n->text[i + 1] == '\xA0') {
                out += ' ';
                ++i;
                continue;
            }
            if (!pre && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')) {
                if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
                continue;
            }
            out += c;
        }
        return;
    }
    if (IsRawText(n->tag) || n->tag == "head" || n->tag == "title") return;
    if (n->tag == "br") {
        if (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\r\n";
        return;
    }
    bool block = IsBlock(n->tag);
    auto lineBreak = [&] {
        if (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && out.back() != '\n') out += "\r\n";
    };
    if (block) lineBreak();
    bool inPre = pre || n->tag == "pre";
    for (size_t i = 0; i < n->children.size(); ++i) {
        TextWalk(n->children[i].get(), out, inPre);
        if (n->tag == "tr" && n->children[i]->IsElement() && i + 1 < n->children.size()) {
            if (!out.empty() && out.back() != '\n' && out.back() != ' ' && out.back() != '\t') out += '\t';
        }
    }
    if (block) lineBreak();
}


// gumbo spends time in proportion to the depth of open elements for every
// tag it meets (its scope checks walk the open-element stack), so a page of
// a few hundred kilobytes of nested tags would keep it busy for minutes.
// Before parsing, start tags beyond kMaxParseDepth (as counted from the tags
// themselves) are dropped with their end tags; their content stays. Tags that
// pages commonly leave open (p, li, td, ...) close implicitly and do not count.
constexpr int kMaxParseDepth = 256;
constexpr size_t kMaxHtmlBytes = 4u * 1024 * 1024;

bool IsTagChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':';
}

bool ImpliedClose(std::string_view name)
{
    static const char* const kImplied[] = {"p", "li", "td", "th", "tr", "dt", "dd", "option", "optgroup",
                                           "tbody", "thead", "tfoot", "colgroup", "caption", "rp", "rt",
                                           "html", "head", "body"};
    for (auto t : kImplied)
        if (name == t) return true;
    return false;
}

std::string LimitNesting(std::string_view in, int depth)
{
    if (in.size() > kMaxHtmlBytes) in = in.substr(0, kMaxHtmlBytes);
    std::string out;
    out.reserve(in.size());
    int dropped = 0;
    size_t i = 0;
    auto tagEnd = [&](size_t from) {
        // The '>' ending a tag, skipping quoted attribute values.
        char quote = 0;
        for (size_t j = from; j < in.size(); ++j) {
            char c = in[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return j;
            }
        }
        return in.size();
    };
    while (i < in.size()) {
        char c = in[i];
        if (c != '<' || i + 1 >= in.size()) {
            out += c;
            ++i;
            continue;
        }
        if (in.compare(i, 4, "<!--") == 0) {
            size_t e = in.find("-->", i + 4);
            e = e == std::string_view::npos ? in.size() : e + 3;
            out.append(in.substr(i, e - i));
            i = e;
            continue;
        }
        bool endTag = in[i + 1] == '/';
        size_t n0 = i + (endTag ? 2 : 1);
        size_t n1 = n0;
        while (n1 < in.size() && IsTagChar(in[n1])) ++n1;
        if (n1 == n0 || !((in[n0] >= 'a' && in[n0] <= 'z') || (in[n0] >= 'A' && in[n0] <= 'Z'))) {
            out += c;
            ++i;
            continue;
        }
        std::string name = Lower(in.substr(n0, n1 - n0));
        size_t e = tagEnd(n1);
        size_t next = e < in.size() ? e + 1 : in.size();
        std::string_view tag = in.substr(i, next - i);
        if (endTag) {
            if (ImpliedClose(name) || IsVoidElement(name)) {
                out.append(tag);
            } else if (dropped > 0) {
                --dropped;
            } else {
                if (depth > 0) --depth;
                out.append(tag);
            }
            i = next;
            continue;
        }
        bool selfClosing = e < in.size() && e > n1 && in[e - 1] == '/';
        if (IsVoidElement(name) || ImpliedClose(name) || selfClosing) {
            out.append(tag);
            i = next;
            continue;
        }
        if (IsRawText(name) || name == "textarea" || name == "title") {
            // Raw text runs to its own end tag; nothing inside is markup.
            std::string close = "</" + name;
            size_t j = next;
            while (j < in.size()) {
                size_t k = in.find("</", j);
                if (k == std::string_view::npos) {
                    j = in.size();
                    break;
                }
                if (Lower(in.substr(k, close.size())) == close) {
                    j = k;
                    break;
                }
                j = k + 2;
            }
            out.append(in.substr(i, j - i));
            i = j;
            continue;
        }
        if (depth >= kMaxParseDepth) {
            ++dropped;
        } else {
            ++depth;
            out.append(tag);
        }
        i = next;
    }
    return out;
}

} // namespace

const std::string* Node::Attr(std::string_view name) const
{
    for (auto& a : attrs)
        if (SameName(a.first, name)) return &a.second;
    return nullptr;
}

bool IsVoidElement(std::string_view tag)
{
    static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                        "meta", "param", "source", "track", "wbr", "basefont", "bgsound",
                                        "frame", "keygen", "image"};
    for (auto v : kVoid)
        if (tag == v) return true;
    return false;
}

namespace {

// What goes to layout is bounded: a table cell spanning 10^6 columns or a
// picture 10^7 pixels wide would make litehtml allocate and loop for ever.
std::string LayoutSafeValue(const std::string& name, const std::string& value)
{
    int cap = 0;
    if (name == "colspan" || name == "rowspan") cap = 100;
    else if (name == "width" || name == "height" || name == "cellpadding" || name == "cellspacing" ||
             name == "border" || name == "hspace" || name == "vspace")
        cap = 4096;
    if (!cap) return value;
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    size_t j = i;
    while (j < value.size() && value[j] >= '0' && value[j] <= '9') ++j;
    if (j == i) return value;
    if (j - i > 6 || std::stoi(value.substr(i, j - i)) > cap) return std::to_string(cap) + value.substr(j);
    return value;
}

} // namespace

namespace {

// Text with a break chance after every `every` characters of a run without
// blanks (blanks as the layout splits words at them).
void EscapeBreakingWords(std::string_view t, std::string& out, int every)
{
    size_t start = 0;
    int run = 0;
    for (size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        const size_t len = std::min(t.size() - i, size_t(c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4));
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            run = 0;
        } else {
            if (run == every) {
                EscapeText(t.substr(start, i - start), out, false);
                out += "<wbr>";
                start = i;
                run = 0;
            }
            ++run;
        }
        i += len;
    }
    EscapeText(t.substr(start), out, false);
}

} // namespace

void SerializeChildren(const Node* n, std::string& out, bool withSerials, int wordBreak)
{
    for (auto& c : n->children) SerializeNode(c.get(), out, withSerials, wordBreak);
}

void SerializeNode(const Node* n, std::string& out, bool withSerials, int wordBreak)
{
    // Depth is capped at parse time, so recursion here is bounded.
    switch (n->kind) {
    case Node::Kind::Text:
        // Raw only where it cannot leave its element when read back: a raw
        // text element inside foreign content (an svg) is parsed as markup.
        if (n->parent && n->parent->IsElement() && IsRawText(n->parent->tag) && n->text.find('<') == std::string::npos)
            out += n->text;
        else if (wordBreak > 0) EscapeBreakingWords(n->text, out, wordBreak);
        else EscapeText(n->text, out, false);
        return;
    case Node::Kind::Comment:
        out += "<!--";
        out += n->text;
        out += "-->";
        return;
    case Node::Kind::Element:
        break;
    }
    out += '<';
    out += n->tag;
    for (auto& a : n->attrs) {
        out += ' ';
        out += a.first;
        out += "=\"";
        if (withSerials) EscapeText(LayoutSafeValue(a.first, a.second), out, true);
        else EscapeText(a.second, out, true);
        out += '"';
    }
    if (withSerials) {
        out += " data-qn=\"";
        out += std::to_string(n->serial);
        out += '"';
    }
    out += '>';
    if (IsVoidElement(n->tag)) return;
    SerializeChildren(n, out, withSerials, wordBreak);
    out += "</";
    out += n->tag;
    out += '>';
}

std::string TextOf(const Node* n)
{
    std::string out;
    TextWalk(n, out, false);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\r')) out.pop_back();
    size_t start = 0;
    while (start < out.size() && (out[start] == ' ' || out[start] == '\r' || out[start] == '\n')) ++start;
    return out.substr(start);
}

int DepthOf(const Node* n)
{
    int d = 0;
    for (const Node* p = n; p && p->parent; p = p->parent) ++d;
    return d;
}

Document::Document() { LoadUtf8(""); }

void Document::Load(std::string_view cp936) { LoadUtf8(win::AnsiToUtf8(cp936)); }

void Document::LoadUtf8(std::string_view utf8)
{
    // No error records: gumbo copies its open-element stack into each one.
    GumboOptions opts = kGumboDefaultOptions;
    opts.max_errors = 0;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::string safe = LimitNesting(utf8, 0);
    GumboOutput* out = gumbo_parse_with_options(&opts, safe.data(), safe.size());
    auto root = MakeElement("html");
    if (out && out->root) {
        const GumboElement& e = out->root->v.element;
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            root->attrs.emplace_back(Lower(a->name), a->value);
        }
        Convert(out->root, root.get(), 1, 0);
    }
    if (out) gumbo_destroy_output(&opts, out);
    Adopt(std::move(root));
}

void Document::Adopt(std::unique_ptr<Node> root)
{
    root_ = std::move(root);
    root_->parent = nullptr;
    head_ = FindChild(root_.get(), "head");
    if (!head_) {
        auto h = MakeElement("head");
        h->parent = root_.get();
        head_ = h.get();
        root_->children.insert(root_->children.begin(), std::move(h));
    }
    body_ = FindChild(root_.get(), "body");
    if (!body_) {
        // A frameset page: the view shows an empty body instead.
        auto b = MakeElement("body");
        b->parent = root_.get();
        body_ = b.get();
        root_->children.push_back(std::move(b));
    }
    Number(root_.get());
    MarkFull();
}

void Document::Number(Node* n)
{
    std::vector<Node*> stack{n};
    while (!stack.empty()) {
        Node* x = stack.back();
        stack.pop_back();
        if (x->IsElement() && x->serial == 0) x->serial = nextSerial_++;
        for (auto& c : x->children) stack.push_back(c.get());
    }
}

void Document::MarkFull()
{
    ++version_;
    changes_.any = true;
    changes_.full = true;
    if (onChange) onChange();
}

DomChanges Document::TakeChanges()
{
    DomChanges c = changes_;
    changes_ = DomChanges{};
    return c;
}

Node* Document::GetElementById(std::string_view cp936) const
{
    std::string id = win::AnsiToUtf8(cp936);
    if (id.empty()) return nullptr;
    return FindFirst(root_.get(), [&](Node* x) {
        auto* v = x->Attr("id");
        return v && *v == id;
    });
}

Node* Document::GetElementByName(std::string_view cp936) const
{
    std::string name = win::AnsiToUtf8(cp936);
    if (name.empty()) return nullptr;
    return FindFirst(root_.get(), [&](Node* x) {
        auto* v = x->Attr("name");
        return v && *v == name;
    });
}

Node* Document::FindBySerial(uint32_t s) const
{
    if (s == 0) return nullptr;
    return FindFirst(root_.get(), [&](Node* x) { return x->serial == s; });
}

namespace {

// Elements that act rather than show: others' markup drops them whole.
bool IsActiveElement(std::string_view tag)
{
    static const char* const kActive[] = {"script", "input", "button", "select", "textarea", "keygen", "isindex",
                                          "iframe", "frame", "frameset", "object", "embed", "applet", "base",
                                          "meta", "link"};
    for (auto t : kActive)
        if (tag == t) return true;
    return false;
}

// An address that would run code: the scheme as a browser reads it, blanks
// and control characters inside it ignored ("java&#9;script:").
bool IsScriptAddress(std::string_view value)
{
    std::string v;
    for (char c : value) {
        if (static_cast<unsigned char>(c) <= 0x20) continue;
        v += c;
        if (v.size() > 16) break;
    }
    v = Lower(v);
    return v.rfind("javascript:", 0) == 0 || v.rfind("vbscript:", 0) == 0 || v.rfind("livescript:", 0) == 0;
}

// Largest text and box others' markup may ask for, in pixels: above the
// chat font sizes (up to 18 pt) and coloured words, far below a view's height.
constexpr double kMaxOutsideFontPx = 48;
constexpr long kMaxOutsideBoxPx = 200;

// A font size that stays within the line: a keyword that does not grow with
// its parent, or a px or pt length up to kMaxOutsideFontPx. Sizes relative to
// the parent (em, %, "larger") go, since nesting would multiply them.
bool BoundedFontSize(std::string_view v)
{
    const std::string s = Lower(Trim(v));
    static const char* const kWords[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large",
                                         "smaller", "inherit"};
    for (auto w : kWords)
        if (s == w) return true;
    size_t digits = 0;
    double value = 0, scale = 1;
    bool point = false;
    for (; digits < s.size(); ++digits) {
        const char c = s[digits];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) scale /= 10;
            value = value * 10 + (c - '0');
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    value *= scale;
    const std::string_view unit = std::string_view(s).substr(digits);
    if (unit == "px") return value <= kMaxOutsideFontPx;
    if (unit == "pt") return value * 4 / 3 <= kMaxOutsideFontPx;
    return value == 0;
}

// The "font" shorthand: its size part (the first word that is a size) must
// be bounded and carry no line height ("10pt/200px").
bool BoundedFontShorthand(std::string_view v)
{
    static const char* const kSizeWords[] = {"xx-small", "x-small", "small", "medium", "large", "x-large",
                                             "xx-large", "smaller", "larger"};
    size_t at = 0;
    while (at < v.size()) {
        while (at < v.size() && static_cast<unsigned char>(v[at]) <= 0x20) ++at;
        size_t end = at;
        while (end < v.size() && static_cast<unsigned char>(v[end]) > 0x20) ++end;
        const std::string word = Lower(v.substr(at, end - at));
        at = end;
        if (word.empty()) continue;
        // A bare number is a weight ("700"); a size carries its unit.
        if (std::all_of(word.begin(), word.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) continue;
        const bool number = (word[0] >= '0' && word[0] <= '9') || word[0] == '.';
        const bool keyword = std::any_of(std::begin(kSizeWords), std::end(kSizeWords),
                                         [&](const char* w) { return word == w; });
        if (number || keyword) return word.find('/') == std::string::npos && BoundedFontSize(word);
    }
    return true;
}

// The style attribute of others' markup keeps only what colours and sets the
// font of the element's own text: nothing that places, hides, sizes or
// spaces boxes (position, display, margins, line height...) can reach the
// sender's name or the lines around it.
std::string InertStyle(std::string_view style)
{
    static const char* const kKept[] = {"color", "background-color", "font", "font-family", "font-size",
                                        "font-style", "font-weight", "font-variant", "text-decoration"};
    std::string out;
    size_t at = 0;
    while (at <= style.size()) {
        size_t end = style.find(';', at);
        if (end == std::string_view::npos) end = style.size();
        const std::string_view decl = style.substr(at, end - at);
        at = end + 1;
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = Lower(Trim(decl.substr(0, colon)));
        const std::string value = Trim(decl.substr(colon + 1));
        if (std::none_of(std::begin(kKept), std::end(kKept), [&](const char* k) { return name == k; })) continue;
        // Escapes, comments, quotes and functions other than colours could
        // smuggle a second declaration past this reading.
        const std::string lower = Lower(value);
        if (value.empty() || value.find_first_of("\\\"'<>{}") != std::string::npos ||
            lower.find("/*") != std::string::npos || lower.find("url(") != std::string::npos ||
            lower.find("expression") != std::string::npos)
            continue;
        if (name == "font-size" && !BoundedFontSize(value)) continue;
        if (name == "font" && !BoundedFontShorthand(value)) continue;
        out += name;
        out += ':';
        out += value;
        out += ';';
    }
    return out;
}

// A height (a rule's size, a picture's width: its height follows) of others'
// markup above kMaxOutsideBoxPx.
bool OversizedBox(std::string_view tag, const std::pair<std::string, std::string>& a)
{
    if (a.first != "height" && a.first != "size" && !(a.first == "width" && tag == "img")) return false;
    const std::string v = Trim(a.second);
    if (!v.empty() && v.back() == '%') return false;
    long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > kMaxOutsideBoxPx) return true;
    }
    return false;
}

// Elements whose text grows with the parent's: nested, they would multiply.
bool EnlargesText(std::string_view tag) { return tag == "big" || tag == "h1" || tag == "h2" || tag == "h3"; }

// Replaces kids[i] by its children; returns how many took its place.
size_t Unwrap(Node* n, size_t i)
{
    auto& kids = n->children;
    std::vector<std::unique_ptr<Node>> inner = std::move(kids[i]->children);
    for (auto& g : inner) g->parent = n;
    kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
    const size_t count = inner.size();
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(inner.begin()),
                std::make_move_iterator(inner.end()));
    return count;
}

// What holds an element of others' markup: whether its text is already
// enlarged, and how many tables it lies in.
struct InertScope {
    bool enlarged = false;
    int tables = 0;
};

// What a parsed fragment of others' markup keeps (see Markup).
void MakeInert(Node* n, InertScope scope = {})
{
    // Depth is capped at parse time, so recursion here is bounded.
    auto& kids = n->children;
    for (size_t i = 0; i < kids.size();) {
        Node* c = kids[i].get();
        if (!c->IsElement()) {
            ++i;
            continue;
        }
        if (IsActiveElement(c->tag) || c->tag == "style") {
            kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        std::erase_if(c->attrs, [&](const auto& a) {
            return (a.first.size() >= 2 && a.first[0] == 'o' && a.first[1] == 'n') || IsScriptAddress(a.second) ||
                   OversizedBox(c->tag, a);
        });
        for (auto& a : c->attrs)
            if (a.first == "style") a.second = InertStyle(a.second);
        const bool enlarges = EnlargesText(c->tag);
        InertScope inner{scope.enlarged || enlarges, scope.tables + (c->tag == "table" ? 1 : 0)};
        MakeInert(c, inner);
        if (c->tag == "form" || (enlarges && scope.enlarged) ||
            (IsTablePart(c->tag) && inner.tables > kMaxOutsideTables)) {
            // The element goes, its (inert) content stays in its place.
            i += Unwrap(n, i);
            continue;
        }
        ++i;
    }
}

} // namespace

std::vector<std::unique_ptr<Node>> Document::ParseFragment(std::string_view utf8, const Node* context, int depth,
                                                           Markup from)
{
    GumboOptions opts = kGumboDefaultOptions;
    opts.max_errors = 0;
    GumboTag ctx = GUMBO_TAG_BODY;
    if (context && context->IsElement()) {
        GumboTag t = gumbo_tag_enum(context->tag.c_str());
        // Only contexts the parser handles as such; anything else parses as body content.
        if (t != GUMBO_TAG_UNKNOWN && t != GUMBO_TAG_HTML && !IsRawText(context->tag)) ctx = t;
    }
    opts.fragment_context = ctx;
    std::string safe = LimitNesting(utf8, depth);
    GumboOutput* out = gumbo_parse_with_options(&opts, safe.data(), safe.size());
    Node holder;
    int tables = 0;
    for (const Node* p = context; p; p = p->parent) tables += p->IsElement() && p->tag == "table";
    if (out && out->root) Convert(out->root, &holder, depth, tables);
    if (out) gumbo_destroy_output(&opts, out);
    if (from == Markup::Outside) MakeInert(&holder);
    for (auto& c : holder.children) c->parent = nullptr;
    return std::move(holder.children);
}

void Document::ReplaceChildren(Node* n, std::vector<std::unique_ptr<Node>> kids)
{
    n->children = std::move(kids);
    for (auto& c : n->children) {
        c->parent = n;
        Number(c.get());
    }
}

std::string Document::InnerText(const Node* n) const
{
    if (!n) return {};
    return win::Utf8ToAnsi(TextOf(n));
}

std::string Document::TextContent(const Node* n) const
{
    std::string out;
    // Explicit stack: document order, no recursion.
    std::vector<const Node*> stack;
    if (n) stack.push_back(n);
    while (!stack.empty()) {
        const Node* x = stack.back();
        stack.pop_back();
        if (x->kind == Node::Kind::Text) out += x->text;
        for (size_t i = x->children.size(); i-- > 0;) stack.push_back(x->children[i].get());
    }
    return win::Utf8ToAnsi(out);
}

void Document::SetInnerText(Node* n, std::string_view cp936)
{
    if (!n || !n->IsElement()) return;
    std::string utf8 = win::AnsiToUtf8(cp936);
    std::vector<std::unique_ptr<Node>> kids;
    auto addText = [&](std::string t) {
        if (t.empty()) return;
        auto x = std::make_unique<Node>();
        x->kind = Node::Kind::Text;
        x->text = std::move(t);
        kids.push_back(std::move(x));
    };
    std::string run;
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            addText(std::move(run));
            run.clear();
            if (!IsRawText(n->tag)) kids.push_back(MakeElement("br"));
            else run += '\n';
            continue;
        }
        run += c;
    }
    addText(std::move(run));
    ReplaceChildren(n, std::move(kids));
    MarkFull();
}

std::string Document::InnerHtml(const Node* n) const
{
    if (!n) return {};
    std::string out;
    SerializeChildren(n, out, false);
    return win::Utf8ToAnsi(out);
}

void Document::SetInnerHtml(Node* n, std::string_view cp936, Markup from)
{
    if (!n || !n->IsElement() || IsVoidElement(n->tag)) return;
    if (IsRawText(n->tag)) {
        SetInnerText(n, cp936);
        return;
    }
    ReplaceChildren(n, ParseFragment(win::AnsiToUtf8(cp936), n, DepthOf(n) + 1, from));
    MarkFull();
}

std::string Document::OuterHtml(const Node* n) const
{
    if (!n) return {};
    std::string out;
    SerializeNode(n, out, false);
    return win::Utf8ToAnsi(out);
}

std::string Document::GetAttribute(const Node* n, std::string_view name) const
{
    if (!n) return {};
    auto* v = n->Attr(name);
    return v ? win::Utf8ToAnsi(*v) : std::string();
}

bool Document::HasAttribute(const Node* n, std::string_view name) const { return n && n->Attr(name); }

void Document::SetAttribute(Node* n, std::string_view name, std::string_view cp936)
{
    SetAttributeUtf8(n, name, win::AnsiToUtf8(cp936));
}

void Document::SetAttributeUtf8(Node* n, std::string_view name, std::string_view utf8)
{
    if (!n || !n->IsElement() || name.empty()) return;
    for (char c : name)
        if (c == '"' || c == '\'' || c == '>' || c == '/' || c == '=' || c == '<' ||
            static_cast<unsigned char>(c) <= ' ')
            return;
    std::string v(utf8);
    for (auto& a : n->attrs)
        if (SameName(a.first, name)) {
            a.second = std::move(v);
            MarkFull();
            return;
        }
    n->attrs.emplace_back(Lower(name), std::move(v));
    MarkFull();
}

void Document::RemoveAttribute(Node* n, std::string_view name)
{
    if (!n) return;
    auto it = std::find_if(n->attrs.begin(), n->attrs.end(), [&](auto& a) { return SameName(a.first, name); });
    if (it == n->attrs.end()) return;
    n->attrs.erase(it);
    MarkFull();
}

void Document::InsertBeforeEnd(Node* n, std::string_view cp936, Markup from)
{
    for (int k = 0; k < 8 && !dropped_.empty(); ++k) dropped_.pop_back();
    if (!n || !n->IsElement() || IsVoidElement(n->tag)) return;
    Append(n, ParseFragment(win::AnsiToUtf8(cp936), n, DepthOf(n) + 1, from));
}

void Document::AppendLine(std::string_view cp936)
{
    for (int k = 0; k < 8 && !dropped_.empty(); ++k) dropped_.pop_back();
    auto line = MakeElement("div");
    line->attrs.emplace_back("class", kLineClass);
    auto kids = ParseFragment(win::AnsiToUtf8(cp936), line.get(), DepthOf(body_) + 2, Markup::Outside);
    if (kids.empty()) return;
    // The block ends the line: a closing break would only add an empty row.
    while (!kids.empty() && kids.back()->IsElement() && kids.back()->tag == "br" && kids.size() > 1) kids.pop_back();
    for (auto& c : kids) {
        c->parent = line.get();
        line->children.push_back(std::move(c));
    }
    std::vector<std::unique_ptr<Node>> one;
    one.push_back(std::move(line));
    Append(body_, std::move(one));
}

void Document::Append(Node* n, std::vector<std::unique_ptr<Node>> kids)
{
    if (kids.empty()) return;
    const size_t first = n->children.size();
    for (auto& c : kids) {
        c->parent = n;
        Number(c.get());
        n->children.push_back(std::move(c));
    }
    ++version_;
    if (n == body_ && !(changes_.any && changes_.full)) {
        if (!changes_.any) changes_.firstAppended = first;
        changes_.any = true;
        if (onChange) onChange();
    } else {
        MarkFull();
    }
}

void Document::Remove(Node* n)
{
    if (!n || !n->parent || n == head_ || n == body_ || n == root_.get()) return;
    auto& kids = n->parent->children;
    auto it = std::find_if(kids.begin(), kids.end(), [&](auto& c) { return c.get() == n; });
    if (it == kids.end()) return;
    kids.erase(it);
    MarkFull();
}

void Document::RemoveBodyFront(size_t n)
{
    auto& kids = body_->children;
    n = std::min(n, kids.size());
    if (n == 0) return;
    // Freed a few at each later insertion: a view's worth of lines at once
    // would cost the one change that drops them as much as laying them out.
    for (size_t i = 0; i < n; ++i) dropped_.push_back(std::move(kids[i]));
    kids.erase(kids.begin(), kids.begin() + static_cast<std::ptrdiff_t>(n));
    if (changes_.any && (changes_.full || changes_.firstAppended < n)) {
        MarkFull(); // appended nodes went too, or the layout starts over anyway
        return;
    }
    ++version_;
    if (changes_.any) {
        changes_.firstAppended -= n;
    } else {
        changes_.any = true;
        changes_.firstAppended = kids.size();
    }
    changes_.droppedFront += n;
    if (onChange) onChange();
}

void Document::ClearBody()
{
    body_->children.clear();
    MarkFull();
}

std::string Document::Serialize() const
{
    std::string out = "<!DOCTYPE html>";
    SerializeNode(root_.get(), out, false);
    return win::Utf8ToAnsi(out);
}

} // namespace html
