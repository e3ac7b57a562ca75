/*
 * Classifies DOM nodes as form controls, gathers them in document order, builds the address and
 * query of a submitted form, and draws and hit-tests the fields inside litehtml. On the DOM side,
 * focus order, default submitter and query each filter a walk of the tree by KindOf. On the layout
 * side, parse_attributes must have set kind and serial before draw can compare them with the
 * shared FieldFocus. Painting and clicks both turn byte offsets into pixels through XOf and Shift,
 * so they agree on where a character stands.
 */
#include "platform/html/HtmlForm.h"

#include "platform/html/HtmlContainer.h"

#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <litehtml/el_text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace html {

using namespace win;

namespace {

std::string Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string AttrOf(const Node* n, std::string_view name)
{
    const std::string* v = n->Attr(name);
    return v ? *v : std::string();
}

template <typename F>
void Walk(Node* n, const F& f)
{
    // Iterative: documents may be deep, and the stack is not ours to spend.
    std::vector<Node*> stack{n};
    while (!stack.empty()) {
        Node* x = stack.back();
        stack.pop_back();
        if (!x->IsElement()) continue;
        f(x);
        // Pushed last to first, so the first child is popped next: children a, b, c are visited a,
        // b, c, each with its whole subtree before the next. Callers rely on this document order.
        for (size_t i = x->children.size(); i-- > 0;) stack.push_back(x->children[i].get());
    }
}

// The caption of a submit input without a value.
const std::string& DefaultSubmitCaption()
{
    // Converted once; the static keeps the returned reference, and any c_str() taken from it,
    // valid.
    static const std::string caption = AnsiToUtf8("提交");
    return caption;
}

} // namespace

ControlKind InputKind(std::string_view typeIn)
{
    std::string type = AnsiLowerCase(Trimmed(typeIn));
    if (type == "password") return ControlKind::Password;
    if (type == "hidden") return ControlKind::Hidden;
    if (type == "submit") return ControlKind::Submit;
    static const char* const kOthers[] = {"checkbox", "radio", "file", "image", "reset", "button"};
    for (auto o : kOthers)
        if (type == o) return ControlKind::None;
    return ControlKind::Text;
}

ControlKind KindOf(const Node* n)
{
    if (!n || !n->IsElement()) return ControlKind::None;
    if (n->tag == "input") return InputKind(AttrOf(n, "type"));
    if (n->tag == "button") {
        const std::string* type = n->Attr("type");
        return !type || AnsiLowerCase(Trimmed(*type)) == "submit" ? ControlKind::Submit : ControlKind::None;
    }
    return ControlKind::None;
}

Node* ControlOf(Node* n)
{
    for (; n; n = n->parent)
        if (KindOf(n) != ControlKind::None) return n;
    return nullptr;
}

Node* FormOf(Node* n)
{
    // The search starts at the parent, so a form passed in yields only a form around it, not
    // itself.
    for (n = n ? n->parent : nullptr; n; n = n->parent)
        if (n->IsElement() && n->tag == "form") return n;
    return nullptr;
}

bool IsLink(const Node* n) { return n && n->IsElement() && n->tag == "a" && n->Attr("href"); }

bool IsFocusable(const Node* n)
{
    // Hidden inputs are controls to KindOf but drop out here, so they are submitted without ever
    // taking focus.
    const ControlKind k = KindOf(n);
    return IsEditable(k) || k == ControlKind::Submit || IsLink(n);
}

std::vector<Node*> FocusableControls(Document& doc)
{
    std::vector<Node*> out;
    Walk(doc.Root(), [&](Node* x) {
        if (IsFocusable(x)) out.push_back(x);
    });
    return out;
}

Node* DefaultSubmitter(Node* form)
{
    Node* found = nullptr;
    if (form)
        Walk(form, [&](Node* x) {
            // Walk has no early exit; the test on found keeps the first match while the rest of
            // the tree is still visited.
            if (!found && KindOf(x) == ControlKind::Submit) found = x;
        });
    return found;
}

std::string FormEncode(std::string_view utf8Text, bool utf8)
{
    // Escaping works on bytes, so the encoding is settled first: "é" as UTF-8 is C3 A9 and leaves
    // as %C3%A9.
    std::string bytes = utf8 ? std::string(utf8Text) : Utf8ToAnsi(utf8Text);
    std::string out;
    for (char ch : bytes) {
        // A plain char may be negative; without the cast, %02X would print a sign-extended value
        // that does not fit buf.
        auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string FormAction(const Node* form, const std::string& base)
{
    // form is dereferenced here and must not be null, unlike in FormQuery. An action is joined to
    // the base only when that is an http(s) address; otherwise it stays as written.
    std::string action = Trimmed(AttrOf(form, "action"));
    // No action: the page itself.
    if (action.empty()) action = base;
    else if (IsHttpUrl(base)) action = ResolveUrl(action, base);
    // The form's query replaces any the address had.
    size_t cut = action.find_first_of("?#");
    // Applies to the base as well: "page?x=1#top" becomes "page" in either case.
    if (cut != std::string::npos) action.resize(cut);
    return action;
}

std::string FormQuery(const Node* form, const Node* submitter, bool utf8)
{
    std::string out;
    if (!form) return out;
    // The cast only satisfies Walk's signature; the callback reads nodes and changes none.
    Walk(const_cast<Node*>(form), [&](Node* x) {
        ControlKind k = KindOf(x);
        if (k == ControlKind::None || (k == ControlKind::Submit && x != submitter)) return;
        const std::string* name = x->Attr("name");
        if (!name || name->empty()) return;
        if (!out.empty()) out += '&';
        // A control without a value still sends "name=". Fields q="a b" and h="1" give q=a+b&h=1.
        out += FormEncode(*name, utf8) + "=" + FormEncode(AttrOf(x, "value"), utf8);
    });
    return out;
}

size_t CharStart(const std::string& s, size_t pos)
{
    pos = std::min(pos, s.size());
    while (pos > 0 && pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

size_t PrevChar(const std::string& s, size_t pos)
{
    pos = std::min(pos, s.size());
    if (pos == 0) return 0;
    // Steps back at least one byte, then over continuation bytes (10xxxxxx): after a three-byte
    // character, 3 goes to 2, 1 and stops at 0.
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

size_t NextChar(const std::string& s, size_t pos)
{
    if (pos >= s.size()) return s.size();
    // Always moves forward when short of the end, which is what ends the loops that step through a
    // value with it.
    ++pos;
    while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
    return pos;
}

// ---- the element ------------------------------------------------------------------

InputElement::InputElement(const std::shared_ptr<litehtml::document>& doc, const FieldFocus& focus)
    : litehtml::html_tag(doc), focus_(focus)
{
}

void InputElement::parse_attributes()
{
    litehtml::html_tag::parse_attributes();
    kind_ = InputKind(get_attr("type", ""));
    // A missing or non-numeric attribute leaves serial 0, and such an element never counts as
    // focused.
    if (const char* qn = get_attr("data-qn")) serial_ = static_cast<uint32_t>(std::strtoul(qn, nullptr, 10));
    // The empty-children test keeps a repeated call from adding a second caption.
    if (kind_ == ControlKind::Submit && m_children.empty()) {
        // The caption is laid out like a button's text.
        const char* value = get_attr("value");
        appendChild(std::make_shared<litehtml::el_text>(value ? value : DefaultSubmitCaption().c_str(), get_document()));
    }
}

// Serial 0 also means "no field" in FieldFocus, so it is ruled out first; otherwise every
// unnumbered element would match when nothing is focused.
bool InputElement::Focused() const { return serial_ != 0 && focus_.serial == serial_ && focus_.active; }

void InputElement::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip)
{
    litehtml::html_tag::draw(hdc, x, y, clip);
    if (IsEditable(kind_)) {
        DrawField(hdc, x, y);
    } else if (kind_ == ControlKind::Submit && Focused()) {
        // m_pos is the content box; adding the padding reaches the padding box, and the rectangle
        // then sits 2 pixels in at the sides and 1 at top and bottom.
        RECT r{x + m_pos.x - m_padding.left + 2, y + m_pos.y - m_padding.top + 1,
               x + m_pos.right() + m_padding.right - 2, y + m_pos.bottom() + m_padding.bottom - 1};
        DrawFocusRect(static_cast<HDC>(hdc), &r);
    }
}

int InputElement::BulletWidth(HFONT font, const litehtml::font_metrics& fm) const
{
    int w = TextExtentOf(font, u"\u25CF").cx;
    return w > 0 ? w : std::max(4, fm.height / 2);
}

int InputElement::XOf(const std::string& value, size_t offset, HFONT font, int bullet) const
{
    // Keeps the cut below from splitting a character when the caret is stale.
    offset = CharStart(value, offset);
    if (kind_ != ControlKind::Password)
        return TextExtentOf(font, Utf8ToWide(std::string_view(value).substr(0, offset))).cx;
    int n = 0;
    for (size_t i = 0; i < offset; i = NextChar(value, i)) ++n;
    return n * bullet;
}

int InputElement::Shift(const std::string& value, HFONT font, int bullet) const
{
    // Tests the serial but not active, so the text does not jump back when the view loses the
    // keyboard.
    if (serial_ == 0 || focus_.serial != serial_) return 0;
    int caretX = XOf(value, focus_.caret, font, bullet);
    // One pixel is kept for the caret bar. With width 100 room is 99; a caret at 130 shifts the
    // text by 31 and lands on the last column.
    int room = std::max(1, m_pos.width - 1);
    return caretX > room ? caretX - room : 0;
}

size_t InputElement::OffsetAt(int x)
{
    litehtml::font_metrics fm;
    auto font = static_cast<HFONT>(get_font(&fm));
    const std::string value = get_attr("value", "");
    int bullet = BulletWidth(font, fm);
    // Turns the click from box to text coordinates, undoing the slide DrawField applies.
    x += Shift(value, font, bullet);
    // Whole characters: the nearer edge wins.
    int prev = 0;
    for (size_t off = 0; off < value.size();) {
        size_t next = NextChar(value, off);
        int nx = XOf(value, next, font, bullet);
        // With bullets 10 wide, x = 14 passes the first midpoint 5 but is below the second, 15, so
        // the result is the offset after the first character.
        if (x < (prev + nx) / 2) return off;
        prev = nx;
        off = next;
    }
    return value.size();
}

void InputElement::DrawField(litehtml::uint_ptr hdc, int x, int y)
{
    HDC dc = static_cast<HDC>(hdc);
    litehtml::font_metrics fm;
    auto font = static_cast<HFONT>(get_font(&fm));
    litehtml::web_color c = get_color("color", true, litehtml::web_color(0, 0, 0));
    COLORREF ink = RGB(c.red, c.green, c.blue);
    const RECT box{x + m_pos.x, y + m_pos.y, x + m_pos.right(), y + m_pos.bottom()};
    const std::string value = get_attr("value", "");
    const bool password = kind_ == ControlKind::Password;
    const int bullet = BulletWidth(font, fm);
    const int left = box.left - Shift(value, font, bullet);
    const int top = box.top + (RectH(box) - fm.height) / 2;

    // The matching RestoreDC undoes the clip, text colour, alignment and font, so none of them is
    // put back by hand.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    if (password) {
        // Round bullets, one bullet glyph wide each: the text never shows.
        int d = std::max(3, std::min(fm.ascent / 2, bullet - 1));
        HBRUSH brush = CreateSolidBrush(ink);
        HPEN pen = CreatePen(PS_SOLID, 1, ink);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        int cy = top + fm.height / 2;
        int n = 0;
        for (size_t i = 0; i < value.size(); i = NextChar(value, i), ++n) {
            int cx = left + n * bullet + bullet / 2;
            // The right and bottom edges are the left and top plus d, so an odd diameter keeps its
            // size: d = 5 spans cx - 2 to cx + 3.
            Ellipse(dc, cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d);
        }
        // Brush and pen must be out of the DC before they are deleted.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    } else if (!value.empty()) {
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ink);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutW(dc, left, top, Utf8ToWide(value));
    }
    if (Focused()) {
        int caretX = left + XOf(value, focus_.caret, font, bullet);
        RECT bar{caretX, top, caretX + 1, top + fm.height};
        // Inverting needs no caret colour of its own, and it comes after the text so that the text
        // cannot cover it.
        InvertRect(dc, &bar);
    }
    RestoreDC(dc, saved);
}

} // namespace html
