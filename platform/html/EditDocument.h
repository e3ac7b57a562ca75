#pragma once
// An editable chat document: what a chat input holds while the user writes.
//
// The content is a flat row of items: characters (one CP936 character each,
// one or two bytes), inline pictures, line breaks (the "soft" break typed
// with Ctrl+Enter, or a <BR> that came with pasted HTML), raw line ends that
// pasted text carried, and paragraph ends (pasted <P> or <DIV>). One body
// style applies to all of it. The caret and the selection are item indexes,
// so no edit can split a double-byte character.
//
// OuterHtml writes the document the way a browser reports an edited body, as
// the chat-text routines expect to read it back:
//   - the tag names in upper case: <BODY style="…">…</BODY>, <P>…</P>, <BR>,
//     <IMG src="file:///…">;
//   - "&", "<" and ">" typed as text become entities; a blank at either end
//     of a line or after another blank becomes "&nbsp;";
//   - the Ctrl+Enter break is "<BR><!--  -->";
//   - a raw line end is CR LF (the reader keeps only the first line);
//   - when paragraphs exist, every line of the body is inside a <P>.
// Picture sources keep their form when they are addresses; a plain path is
// written as a file address with "/" separators.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace html {

struct EditItem {
    enum class Kind { Char, Image, Break, SoftBreak, LineEnd, Paragraph };
    Kind kind = Kind::Char;
    std::string text; // Char: its CP936 bytes; Image: the source as given
};

struct EditStyle {
    std::string family = "宋体";
    int sizePt = 10;
    uint32_t color = 0; // 0x00BBGGRR
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class EditDocument {
public:
    // ---- content ----
    const std::vector<EditItem>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }
    // The text a reader sees (characters, blanks for line ends and breaks).
    std::string PlainText() const;
    std::string PlainText(size_t from, size_t to) const;
    bool HasText() const; // a character or a picture
    size_t ImageCount() const;

    // ---- caret and selection (item indexes, 0 .. size) ----
    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    size_t SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    size_t SelEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool HasSelection() const { return caret_ != anchor_; }
    std::string SelectedText() const { return PlainText(SelStart(), SelEnd()); }
    // Moves the caret; with extend the anchor stays (a selection grows).
    void SetCaret(size_t pos, bool extend = false);
    void SelectAll();
    // Caret one item left or right; Home and End of the whole document.
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveHome(bool extend) { SetCaret(0, extend); }
    void MoveEnd(bool extend) { SetCaret(items_.size(), extend); }

    // ---- editing (each replaces the selection) ----
    // Text typed or given as plain text: CP936 bytes, one character at a
    // time; CR LF, CR and LF become one raw line end, a lone lead byte at the
    // end is dropped, control characters other than tab (a blank) too.
    void InsertText(std::string_view cp936);
    void InsertImage(std::string_view src);
    void InsertSoftBreak();
    // HTML (CP936): text, pictures, <BR> and paragraph ends; every other
    // element gives only its content, script and style nothing.
    void InsertHtml(std::string_view cp936);
    // Backspace and Delete: the selection, else one item.
    void DeleteBackward();
    void DeleteForward();
    void DeleteSelection();
    // Adds items at the very end without moving the caret (as a browser
    // appending to the body leaves its selection where it was).
    void AppendText(std::string_view cp936);
    void Clear();
    // The whole content replaced by plain text (caret at the end).
    void SetText(std::string_view cp936);
    void SetHtml(std::string_view cp936);

    EditStyle style;
    // The body's style attribute as a browser writes it.
    std::string BodyStyle() const;
    std::string OuterHtml() const;
    std::string InnerHtml() const;

private:
    void Insert(std::vector<EditItem> items);

    std::vector<EditItem> items_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
};

// Items of plain text and of HTML, as InsertText and InsertHtml insert them.
std::vector<EditItem> EditItemsFromText(std::string_view cp936);
std::vector<EditItem> EditItemsFromHtml(std::string_view cp936);

} // namespace html
