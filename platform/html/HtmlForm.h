#pragma once
// Form controls of the HTML view: <input type=text|password|hidden|submit>
// and <button type=submit> inside <form method=get>.
//
// The DOM holds each field's value in its "value" attribute (UTF-8), so the
// document's GetAttribute/SetAttribute read and set what the user typed, and
// the layout sees the value like any other attribute. Typing changes the
// attribute; the page is laid out again.
//
// Submitting builds the query from the form's named controls in document
// order (the submitter's own name and value only when it was used) in
// application/x-www-form-urlencoded form: blanks become '+', every byte that
// is not a letter, digit or one of "*-._" becomes %XX. The bytes are the
// page's own encoding, UTF-8 or CP936, so the server reads the text back in
// the encoding it served the page in.
//
// InputElement draws a field for litehtml: the value (bullets for a
// password) inside the content box, shifted so the caret stays in view, and
// the caret of the focused field; a submit input shows its value as a button
// caption and a focus rectangle when focused.

#include "platform/html/Dom.h"
#include "platform/win/Types.h"

#include <litehtml/litehtml.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace html {

enum class ControlKind { None, Text, Password, Hidden, Submit };

// The kind of an <input> by its type attribute (missing or unknown: text;
// the types this view does not handle, such as checkbox: None).
ControlKind InputKind(std::string_view type);
// The kind of a DOM element: inputs by type, <button> of type submit (the
// default) as Submit; None for anything else.
ControlKind KindOf(const Node* n);
inline bool IsEditable(ControlKind k) { return k == ControlKind::Text || k == ControlKind::Password; }

// The control n lies in (n itself, or the <button> around it), or nullptr.
Node* ControlOf(Node* n);
// The form around n, or nullptr.
Node* FormOf(Node* n);
// A link the keyboard can reach: <a> with an href.
bool IsLink(const Node* n);
// What Tab can focus: a field, a submit button or a link.
bool IsFocusable(const Node* n);
// What Tab visits, in document order: the fields, submit buttons and links.
std::vector<Node*> FocusableControls(Document& doc);
// The form's first submit control, or nullptr.
Node* DefaultSubmitter(Node* form);

// The address a form goes to (UTF-8, without query): its action resolved
// against base (the page's address), or base itself when it has none.
std::string FormAction(const Node* form, const std::string& base);
// name=value&... for the form; submitter may be nullptr. utf8: the page's encoding.
std::string FormQuery(const Node* form, const Node* submitter, bool utf8);
// One value as the query carries it; text is UTF-8.
std::string FormEncode(std::string_view utf8Text, bool utf8);

// Caret steps over whole UTF-8 characters. CharStart: the start of the
// character at pos (a value set from outside may leave a kept caret inside
// one), at most the end.
size_t CharStart(const std::string& s, size_t pos);
size_t PrevChar(const std::string& s, size_t pos);
size_t NextChar(const std::string& s, size_t pos);

// The focused field as the painter sees it.
struct FieldFocus {
    uint32_t serial = 0;  // element serial, 0: none
    size_t caret = 0;     // byte offset in the value
    bool active = false;  // the view has the keyboard focus
};

class InputElement : public litehtml::html_tag {
public:
    InputElement(const std::shared_ptr<litehtml::document>& doc, const FieldFocus& focus);
    void parse_attributes() override;
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
    uint32_t Serial() const { return serial_; }
    // The caret place nearest to x (pixels from the content box's left), for a click.
    size_t OffsetAt(int x);

private:
    void DrawField(litehtml::uint_ptr hdc, int x, int y);
    bool Focused() const;
    int BulletWidth(win::HFONT font, const litehtml::font_metrics& fm) const;
    // x of a byte offset of the value from the text's left edge.
    int XOf(const std::string& value, size_t offset, win::HFONT font, int bullet) const;
    // How far the focused field's text slides left to show the caret.
    int Shift(const std::string& value, win::HFONT font, int bullet) const;
    const FieldFocus& focus_;
    ControlKind kind_ = ControlKind::Text;
    uint32_t serial_ = 0;
};

} // namespace html
