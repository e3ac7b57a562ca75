// The "EDIT" class: single-line and multi-line text editing.
//
// Model. The text is CP936 bytes. Every position (caret, selection, limit,
// EM_* indexes) counts bytes, and every position the edit keeps lies on a
// character boundary: a double-byte character and the CR LF pair are single
// units that carets, selections, deletions and cuts never split. Positions
// handed in from outside (EM_SETSEL, EM_LINELENGTH ...) are moved down to
// the boundary at or below them.
//
// The selection is an anchor and a caret; EM_GETSEL reports (min, max).
// Keyboard shortcuts are never handled inline: Ctrl+C/X/V/Z (characters
// 3/24/22/26), Shift+Delete, Ctrl+Insert and Shift+Insert send WM_COPY,
// WM_CUT, WM_PASTE and WM_UNDO to the window's current procedure, so a
// subclass sees (and may swallow) each of them.
//
// Decisions where the platform leaves room:
//  - the text limit counts bytes; typing that does not fit is refused with a
//    beep and EN_MAXTEXT; a paste or EM_REPLACESEL is cut to the room left,
//    on a character boundary (EN_MAXTEXT as well). WM_SETTEXT ignores it.
//    EM_LIMITTEXT 0 means no limit (0x7FFFFFFE); the initial limit is 32767;
//  - WM_SETTEXT puts the caret at 0 with no selection, scrolls home, empties
//    the undo buffer, clears the modify flag and sends EN_UPDATE, EN_CHANGE;
//  - one level of undo: the state before the last edit; WM_UNDO swaps it with
//    the current one, so a second undo redoes. Consecutive typed characters
//    are one edit. EM_REPLACESEL with wParam FALSE empties the buffer;
//  - Up/Down in a single-line edit do not move the caret;
//  - character 1 (Ctrl+A) selects all; 10 (Ctrl+Enter) and 27 are ignored;
//    13 inserts CR LF and 9 a tab only in a multi-line edit;
//  - a paste (or EM_REPLACESEL) into a single-line edit keeps the text up to
//    its first line break;
//  - ES_NUMBER filters typed characters only (not pastes); a double-byte
//    character is refused too;
//  - ES_UPPERCASE / ES_LOWERCASE map ASCII letters of typed and pasted text;
//    double-byte characters stay as they are;
//  - with a password character copy and cut do nothing; EM_SETPASSWORDCHAR
//    and EM_SETRECT / EM_SETRECTNP are ignored by a multi-line edit and a
//    single-line one respectively (as the platform does);
//  - a rectangle set by EM_SETRECT(NP) is used as given; the margins shape
//    only the default rectangle (the client area less the margins);
//  - read-only: typing, Backspace, Delete, cut, paste, clear and undo change
//    nothing (typing beeps); copy works; EM_REPLACESEL and WM_SETTEXT still
//    change the text;
//  - multi-line lines are visual lines: with word wrap (no ES_AUTOHSCROLL
//    and no WS_HSCROLL) a logical line breaks after blanks or beside a
//    double-byte character, at the formatting rectangle's width;
//  - scroll bars (multi-line): SB_VERT nMin 0, nMax = line count - 1,
//    nPage = whole lines visible, nPos = first visible line; SB_HORZ nMin 0,
//    nMax = widest line in pixels, nPage = formatting width, nPos = pixel
//    offset. The wheel scrolls three lines a notch;
//  - the colour query goes to the parent before each paint:
//    WM_CTLCOLORSTATIC when read-only or disabled, else WM_CTLCOLOREDIT;
//    the brush returned fills the background (0: the system colour), the
//    DC's text colour after the query draws the text;
//  - the caret is drawn by the edit itself (an inverted 1-pixel bar) and
//    blinks on a window timer while the edit has the focus.

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace win::controls {
namespace {

constexpr uintptr_t kCaretTimer = 0xED17;
constexpr size_t kNoLimit = 0x7FFFFFFE;
constexpr size_t kDefaultLimit = 32767;

// One visual line as byte offsets into the text. next is greater than end just when a real line
// break follows; at a word-wrap cut, and on the last line, the two are equal. Paint relies on this
// to tell a selected line break from a wrap.
struct Line {
    size_t start = 0;
    size_t end = 0;  // the last byte shown + 1 (before the line break)
    size_t next = 0; // where the next line starts
};

struct Edit {
    HWND h = 0;
    std::string text;
    // The fixed end of the selection; caret is the moving end and may lie on either side. Equal
    // values mean no selection. Code that needs an ordered range uses SelMin and SelMax.
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    bool modified = false;
    // A full copy of the text before the last edit, with its selection in the next two fields.
    // Undo swaps it with the live text, so the buffer stays usable afterwards.
    std::string undoText;
    size_t undoAnchor = 0;
    size_t undoCaret = 0;
    bool canUndo = false;
    // True while typed characters still belong to one undo step. Caret moves, deletions, undo and
    // a new text end the run, and the next typed character then takes a new snapshot.
    bool typingRun = false;
    char pwChar = 0;
    int marginL = 0;
    int marginR = 0;
    // The rectangle text is laid out and clipped in, in client coordinates. Layout recomputes it
    // from the client area on each call unless fmtSet is true.
    RECT fmt;
    bool fmtSet = false;
    HFONT font = 0;
    int xOffset = 0;
    int firstLine = 0;
    bool focused = false;
    bool caretOn = false;
    bool dragging = false;
    // The first byte of a double-byte character whose second byte has not arrived yet, or -1.
    // Losing the focus or setting a new text discards it.
    int pendingLead = -1;
    // Derived from text, fmt, font and style by Layout, and stale as soon as one of them changes.
    // After Layout it holds at least one entry, even for an empty text, and the position functions
    // index it without checking.
    std::vector<Line> lines;
    // Pixel width of each character measured so far. It is valid for the current font only, so
    // WM_SETFONT clears it.
    std::unordered_map<uint16_t, int> widths;

    // Read from the window each time and never cached, so a change made through SetWindowLong
    // takes effect at once and the style bits are the sole record of the read-only state.
    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
    bool Multi() const { return Style() & ES_MULTILINE; }
    bool ReadOnly() const { return Style() & ES_READONLY; }
    bool Wrap() const { return Multi() && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }
    size_t Len() const { return text.size(); }
    size_t SelMin() const { return std::min(anchor, caret); }
    size_t SelMax() const { return std::max(anchor, caret); }
    int LineH() const { return FontHeight(font); }
};

// The state of each edit window by handle. EditProc makes the entry at WM_NCCREATE and
// WM_NCDESTROY drops it.
StateMap<Edit>& Edits()
{
    static auto& m = *new StateMap<Edit>; // outlives static destructors
    return m;
}

// ---- Characters ----------------------------------------------------------

size_t Next(const Edit& e, size_t i)
{
    const std::string& t = e.text;
    if (i >= t.size()) return t.size();
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') return i + 2;
    return i + CharLen(t, i);
}

// Walks from the start, because a CP936 trail byte can look like a lead byte or an ASCII letter
// and a boundary cannot be recognised from the middle. In "ab\r\ncd" position 3 falls inside the
// line break and becomes 2.
size_t Snap(const Edit& e, size_t pos)
{
    pos = std::min(pos, e.Len());
    size_t i = 0;
    while (i < pos) {
        size_t n = Next(e, i);
        if (n > pos) break;
        i = n;
    }
    return i;
}

// Finds the previous boundary by walking forward and remembering the last step, for the same
// reason as Snap. At 0 it returns 0, so callers that delete backwards test for the start
// themselves. The cost grows with the position.
size_t Prev(const Edit& e, size_t pos)
{
    size_t i = 0, last = 0;
    while (i < pos && i < e.Len()) {
        last = i;
        i = Next(e, i);
    }
    return last;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
// Anything that is neither a blank nor a line break counts, punctuation and double-byte characters
// included, so a run of Chinese text is one word.
bool IsWordChar(const Edit& e, size_t i) { return i < e.Len() && !IsBlank(e.text[i]) && !IsBreak(e.text[i]); }

int CharWidth(Edit& e, size_t i)
{
    // Every character is shown as the same password character, so its own width is never measured
    // or cached.
    if (e.pwChar && !e.Multi()) return TextWidth(e.font, std::string_view(&e.pwChar, 1));
    size_t n = Next(e, i) - i;
    // Builds the cache key: lead byte high and trail byte low for two bytes, or the byte alone.
    // Bytes D6 D0 give 0xD6D0, and a single byte stays below 0x100, so the two kinds cannot
    // collide.
    uint16_t key = n == 2 ? static_cast<uint16_t>((static_cast<unsigned char>(e.text[i]) << 8) |
                                                  static_cast<unsigned char>(e.text[i + 1]))
                          : static_cast<unsigned char>(e.text[i]);
    auto it = e.widths.find(key);
    if (it != e.widths.end()) return it->second;
    int w = TextWidth(e.font, std::string_view(e.text).substr(i, n));
    e.widths[key] = w;
    return w;
}

// x of every byte offset of a line, from its start (trail bytes share the
// lead's x); size end - start + 1.
std::vector<int> LineXs(Edit& e, const Line& ln)
{
    std::vector<int> xs(ln.end - ln.start + 1, 0);
    int x = 0;
    int tab = 8 * AveCharWidth(e.font);
    size_t i = ln.start;
    while (i < ln.end) {
        size_t n = std::min(Next(e, i), ln.end);
        for (size_t k = i; k < n; ++k) xs[k - ln.start] = x;
        // A tab moves to the next multiple of eight average widths and always advances. With an
        // average of 7 the stops are 56 apart: from x 60 it goes to 112, and from exactly 56 also
        // to 112. WrapLine uses the same rule, and the two must agree or lines would break at the
        // wrong width.
        if (e.text[i] == '\t' && e.Multi())
            x = (x / tab + 1) * tab;
        else
            x += CharWidth(e, i);
        i = n;
    }
    xs[ln.end - ln.start] = x;
    return xs;
}

int LineWidth(Edit& e, const Line& ln) { return LineXs(e, ln).back(); }

// ---- Layout ---------------------------------------------------------------

RECT DefaultFmt(const Edit& e)
{
    RECT rc;
    GetClientRect(e.h, &rc);
    rc.left += e.marginL;
    rc.right -= e.marginR;
    // Margins wider than the client area would turn the rectangle inside out; it collapses to zero
    // width instead.
    if (rc.right < rc.left) rc.right = rc.left;
    return rc;
}

int FmtWidth(const Edit& e) { return std::max<int>(1, RectW(e.fmt)); }

// Whole lines that fit: a height of 100 with 16-pixel lines gives 6. The minimum of 1 keeps paging
// moving and the scroll arithmetic valid in a window lower than one line.
int VisibleLines(const Edit& e) { return std::max(1, RectH(e.fmt) / e.LineH()); }

// Adds the visual lines of one logical line, where [s, end) is its text and next lies after its
// line break. Wrapping is greedy: with 10-pixel characters and a width of 50, "abc defg" breaks
// into "abc " and "defg".
void WrapLine(Edit& e, size_t s, size_t end, size_t next)
{
    // An empty logical line still needs an entry, or the caret could not stand on it.
    if (!e.Wrap() || s == end) {
        e.lines.push_back(Line{s, end, next});
        return;
    }
    int width = FmtWidth(e);
    int tab = 8 * AveCharWidth(e.font);
    size_t lineStart = s;
    int x = 0;
    // A value equal to lineStart means that no break place has been found on the current line.
    size_t lastBreak = s; // a place the line may end (0 = none yet)
    size_t i = s;
    while (i < end) {
        size_t n = std::min(Next(e, i), end);
        bool dbcs = n - i == 2;
        int w = e.text[i] == '\t' ? (x / tab + 1) * tab - x : CharWidth(e, i);
        if (dbcs && i > lineStart) lastBreak = i;
        // Blanks may hang past the right edge, so just a visible character forces a break. The
        // test i > lineStart leaves at least one character on each line; without it a rectangle
        // narrower than a character would loop for ever.
        if (x + w > width && i > lineStart && !IsBlank(e.text[i])) {
            size_t cut = lastBreak > lineStart ? lastBreak : i;
            // end and next are both the cut, since no byte is skipped. The characters after the
            // cut are measured again from x = 0, because tab stops depend on the position in the
            // line.
            e.lines.push_back(Line{lineStart, cut, cut});
            lineStart = cut;
            lastBreak = cut;
            x = 0;
            i = cut;
            continue;
        }
        x += w;
        if (IsBlank(e.text[i]) || dbcs) lastBreak = n;
        i = n;
    }
    e.lines.push_back(Line{lineStart, end, next});
}

// Rebuilds fmt and the line table from the current text. "a\r\nb" gives {0, 1, 3} and {3, 4, 4},
// and a text that ends in a line break gets an empty last line. Call it after a change and before
// anything that uses e.lines.
void Layout(Edit& e)
{
    if (!e.fmtSet) e.fmt = DefaultFmt(e);
    e.lines.clear();
    if (!e.Multi()) {
        e.lines.push_back(Line{0, e.Len(), e.Len()});
        return;
    }
    size_t s = 0;
    for (;;) {
        // A byte search is enough: CP936 trail bytes start at 0x40, so a line feed is never half
        // of a character. The comparisons with tab, blank and CR elsewhere rest on the same fact.
        size_t nl = e.text.find('\n', s);
        if (nl == std::string::npos) {
            WrapLine(e, s, e.Len(), e.Len());
            break;
        }
        size_t end = (nl > s && e.text[nl - 1] == '\r') ? nl - 1 : nl;
        WrapLine(e, s, end, nl + 1);
        s = nl + 1;
    }
}

// A position inside a line break belongs to the line before it, while a wrap cut belongs to the
// line after it, since the test is against next. The last line takes whatever is left, the end of
// the text included.
int LineOf(const Edit& e, size_t pos)
{
    for (size_t i = 0; i < e.lines.size(); ++i)
        if (pos < e.lines[i].next || i + 1 == e.lines.size()) return static_cast<int>(i);
    return 0;
}

int AlignOffset(Edit& e, const Line& ln)
{
    DWORD st = e.Style();
    if (!(st & (ES_CENTER | ES_RIGHT))) return 0;
    int spare = FmtWidth(e) - LineWidth(e, ln);
    // A line wider than the rectangle is placed at the left, so its beginning stays reachable by
    // scrolling.
    if (spare <= 0) return 0;
    return (st & ES_CENTER) ? spare / 2 : spare;
}

// Client coordinates of the upper left corner of the character at pos. The result may lie outside
// the rectangle, even be negative, when the position is scrolled out of view. e.lines must be
// current.
POINT PosOf(Edit& e, size_t pos)
{
    int li = LineOf(e, pos);
    const Line& ln = e.lines[static_cast<size_t>(li)];
    auto xs = LineXs(e, ln);
    size_t off = std::min(pos, ln.end) - ln.start;
    int x = e.fmt.left + AlignOffset(e, ln) + xs[off] - e.xOffset;
    int y = e.fmt.top + (li - e.firstLine) * e.LineH();
    return POINT{x, y};
}

size_t PosInLineAtX(Edit& e, const Line& ln, int x)
{
    auto xs = LineXs(e, ln);
    size_t i = ln.start;
    while (i < ln.end) {
        size_t n = std::min(Next(e, i), ln.end);
        // The middle of a character divides clicks between its two sides. With a character from 0
        // to 10, x = 4 returns the position before it and x = 5 goes on to the one after it.
        int mid = (xs[i - ln.start] + xs[n - ln.start]) / 2;
        if (x < mid) return i;
        i = n;
    }
    return ln.end;
}

size_t CharAt(Edit& e, POINT p)
{
    int rel = p.y - e.fmt.top;
    // Above the rectangle the division has to round down and not towards zero: with 16-pixel lines
    // a point one pixel above the top gives -1, the line before the first visible one. Dragging
    // above the text scrolls up because of this.
    int li = e.firstLine + (rel >= 0 ? rel / e.LineH() : -((-rel + e.LineH() - 1) / e.LineH()));
    li = std::clamp(li, 0, static_cast<int>(e.lines.size()) - 1);
    const Line& ln = e.lines[static_cast<size_t>(li)];
    int x = p.x - e.fmt.left - AlignOffset(e, ln) + e.xOffset;
    return PosInLineAtX(e, ln, x);
}

// Measures every line, so its cost grows with the text. UpdateScrollBars and ClampScroll both call
// it on multi-line edits that do not wrap.
int WidestLine(Edit& e)
{
    int w = 0;
    for (const Line& ln : e.lines) w = std::max(w, LineWidth(e, ln));
    return w;
}

void UpdateScrollBars(Edit& e)
{
    if (!e.Multi()) return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = static_cast<int>(e.lines.size()) - 1;
    si.nPage = static_cast<UINT>(VisibleLines(e));
    si.nPos = e.firstLine;
    SetScrollInfo(e.h, SB_VERT, &si, TRUE);
    si.nMax = WidestLine(e);
    si.nPage = static_cast<UINT>(FmtWidth(e));
    si.nPos = e.xOffset;
    SetScrollInfo(e.h, SB_HORZ, &si, TRUE);
}

// Brings the offsets back into range after the text, size or font has changed. A wrapping edit has
// nothing to the right, so its horizontal offset is reset.
void ClampScroll(Edit& e)
{
    int maxFirst = std::max(0, static_cast<int>(e.lines.size()) - VisibleLines(e));
    if (!e.Multi()) maxFirst = 0;
    e.firstLine = std::clamp(e.firstLine, 0, maxFirst);
    if (e.Wrap()) {
        e.xOffset = 0;
        return;
    }
    // The extra pixel is room for the caret behind the last character. With a widest line of 300
    // and a width of 200 the limit is 101, the same value EnsureCaretVisible computes for a caret
    // at 300.
    int maxX = std::max(0, WidestLine(e) - FmtWidth(e) + 1);
    e.xOffset = std::clamp(e.xOffset, 0, maxX);
}

void EnsureCaretVisible(Edit& e)
{
    ClampScroll(e);
    int li = LineOf(e, e.caret);
    if (e.Multi()) {
        if (li < e.firstLine) e.firstLine = li;
        if (li >= e.firstLine + VisibleLines(e)) e.firstLine = li - VisibleLines(e) + 1;
    }
    if (!e.Wrap()) {
        const Line& ln = e.lines[static_cast<size_t>(li)];
        auto xs = LineXs(e, ln);
        int cx = AlignOffset(e, ln) + xs[std::min(e.caret, ln.end) - ln.start];
        int w = FmtWidth(e);
        if (cx < e.xOffset) e.xOffset = cx;
        if (cx > e.xOffset + w - 1) e.xOffset = cx - w + 1;
    }
    UpdateScrollBars(e);
}

// The standard ending of a change: the layout comes first because the next step indexes the new
// lines. No erase is requested, since Paint fills the whole background itself.
void Refresh(Edit& e)
{
    Layout(e);
    EnsureCaretVisible(e);
    InvalidateRect(e.h, nullptr, FALSE);
}

// ---- Editing --------------------------------------------------------------

void SetSel(Edit& e, size_t anchor, size_t caret)
{
    // Both ends are snapped here, so callers may pass raw positions. The anchor can be greater
    // than the caret, and that order is kept for later Shift moves.
    e.anchor = Snap(e, anchor);
    e.caret = Snap(e, caret);
    e.typingRun = false;
    EnsureCaretVisible(e);
    InvalidateRect(e.h, nullptr, FALSE);
}

std::string MapCase(const Edit& e, std::string s)
{
    DWORD st = e.Style();
    if (st & ES_UPPERCASE) return AnsiUpperCase(s);
    if (st & ES_LOWERCASE) return AnsiLowerCase(s);
    return s;
}

std::string FirstLineOnly(const Edit& e, std::string s)
{
    // Text that begins with a line break becomes empty. EM_REPLACESEL then still deletes the
    // selection, whereas WM_PASTE skips an empty text and leaves the selection alone.
    if (e.Multi()) return s;
    size_t br = s.find_first_of("\r\n");
    if (br != std::string::npos) s.resize(br);
    return s;
}

// Replaces [SelMin, SelMax) by ins. Returns whether the text changed.
bool ReplaceSel(const std::shared_ptr<Edit>& ep, std::string ins, bool undoable, bool typing)
{
    Edit& e = *ep;
    size_t a = e.SelMin(), b = e.SelMax();
    ins = MapCase(e, std::move(ins));
    // Room is counted after the selection is gone: with a limit of 10, 8 bytes of text and 3 of
    // them selected, 5 are kept and 5 may come in. The comparison before the subtraction prevents
    // an unsigned wrap when WM_SETTEXT has stored more than the limit.
    size_t kept = e.Len() - (b - a);
    size_t room = e.limit > kept ? e.limit - kept : 0;
    bool maxed = false;
    if (ins.size() > room) {
        ins.resize(CharFloor(ins, room));
        maxed = true;
    }
    // Nothing goes in and nothing comes out, so text, undo state and modify flag stay untouched.
    // When a selection exists the edit goes on even without room, because deleting is still
    // possible.
    if (ins.empty() && a == b) {
        if (maxed) {
            if (typing) MessageBeep(0);
            NotifyCommand(e.h, EN_MAXTEXT);
        }
        return false;
    }
    if (!undoable) {
        e.canUndo = false;
        // The snapshot is taken before the text changes, and skipped when a typed character
        // continues a run at the caret. Typing "abc" therefore keeps the state from before the
        // "a", and one undo removes all three letters.
        e.typingRun = false;
    } else if (!(typing && e.typingRun && a == b && a == e.caret)) {
        e.undoText = e.text;
        e.undoAnchor = e.anchor;
        e.undoCaret = e.caret;
        e.canUndo = true;
    }
    e.text.replace(a, b - a, ins);
    e.anchor = e.caret = a + ins.size();
    e.typingRun = typing && undoable;
    e.modified = true;
    Refresh(e);
    // Notifications go out last, when text, caret and layout agree, because the parent may send
    // messages back or even destroy the window here. The caller's shared_ptr keeps the state alive
    // through that.
    NotifyCommand(e.h, EN_UPDATE);
    NotifyCommand(e.h, EN_CHANGE);
    if (maxed) NotifyCommand(e.h, EN_MAXTEXT);
    return true;
}

// Makes the range the selection and replaces it with nothing. The ends must be character
// boundaries, as they are not snapped here. The undo snapshot records this selection, so undoing a
// Backspace brings the character back selected.
void DeleteRange(const std::shared_ptr<Edit>& ep, size_t a, size_t b)
{
    ep->anchor = a;
    ep->caret = b;
    ReplaceSel(ep, std::string(), true, false);
}

void CopySel(Edit& e)
{
    // With no selection the clipboard keeps its present content.
    if (e.pwChar || e.SelMin() == e.SelMax()) return;
    SetClipboardText(std::string_view(e.text).substr(e.SelMin(), e.SelMax() - e.SelMin()));
}

bool Undo(const std::shared_ptr<Edit>& ep)
{
    Edit& e = *ep;
    if (!e.canUndo) return false;
    // After the swap the buffer holds the state just left, and canUndo stays true. The old
    // positions are saved before they are overwritten, so that a redo restores them too.
    std::swap(e.text, e.undoText);
    size_t a = e.anchor, c = e.caret;
    e.anchor = std::min(e.undoAnchor, e.Len());
    e.caret = std::min(e.undoCaret, e.Len());
    e.undoAnchor = a;
    e.undoCaret = c;
    e.typingRun = false;
    e.modified = true;
    Refresh(e);
    NotifyCommand(e.h, EN_UPDATE);
    NotifyCommand(e.h, EN_CHANGE);
    return true;
}

void SetText(const std::shared_ptr<Edit>& ep, const char* s)
{
    Edit& e = *ep;
    // A null pointer is taken as an empty text. Neither the length limit nor the case styles are
    // applied on this path.
    e.text = s ? s : "";
    e.anchor = e.caret = 0;
    e.xOffset = 0;
    e.firstLine = 0;
    e.canUndo = false;
    e.typingRun = false;
    e.modified = false;
    e.pendingLead = -1;
    Refresh(e);
    NotifyCommand(e.h, EN_UPDATE);
    NotifyCommand(e.h, EN_CHANGE);
}

// Goes back over blanks and then over the word before them: in "one two" from 7 to 4, then from 4
// to 0. Crossing a line break stops the move at once, so it ends at the end of the previous line.
size_t WordLeft(const Edit& e, size_t pos)
{
    size_t p = pos;
    while (p > 0) {
        size_t q = Prev(e, p);
        if (IsWordChar(e, q)) break;
        p = q;
        if (IsBreak(e.text[q])) return p;
    }
    while (p > 0) {
        size_t q = Prev(e, p);
        if (!IsWordChar(e, q)) break;
        p = q;
    }
    return p;
}

size_t WordRight(const Edit& e, size_t pos)
{
    size_t p = pos;
    // On a line break the step is just the break itself. Elsewhere the word and the blanks after
    // it are skipped, so the caret lands at the start of the next word: 0 to 4 in "one two".
    if (p < e.Len() && IsBreak(e.text[p])) return Next(e, p);
    while (p < e.Len() && IsWordChar(e, p)) p = Next(e, p);
    while (p < e.Len() && IsBlank(e.text[p])) p = Next(e, p);
    return p;
}

void SelectWordAt(Edit& e, size_t pos)
{
    size_t a = pos, b = pos;
    if (pos < e.Len() && IsBlank(e.text[pos])) {
        while (a > 0 && IsBlank(e.text[Prev(e, a)])) a = Prev(e, a);
        while (b < e.Len() && IsBlank(e.text[b])) b = Next(e, b);
    } else {
        while (a > 0 && IsWordChar(e, Prev(e, a))) a = Prev(e, a);
        // The blanks after the word are taken along: a double click in the first word of "one two"
        // selects bytes 0 to 4. On a blank, the branch above selects the run of blanks alone.
        b = WordRight(e, pos);
    }
    SetSel(e, a, b);
}

void MoveCaret(Edit& e, size_t pos, bool extend)
{
    e.caret = Snap(e, pos);
    // Without extension the anchor follows and the selection vanishes; with it the anchor stays
    // and the selection grows or shrinks from there.
    if (!extend) e.anchor = e.caret;
    e.typingRun = false;
    EnsureCaretVisible(e);
    InvalidateRect(e.h, nullptr, FALSE);
}

// Moves the view without moving the caret. Callers may overshoot, since the offsets are clamped,
// and a repaint is requested only if something moved after clamping.
void Scroll(Edit& e, int lines, int dx)
{
    int oldFirst = e.firstLine, oldX = e.xOffset;
    e.firstLine += lines;
    e.xOffset += dx;
    ClampScroll(e);
    UpdateScrollBars(e);
    if (oldFirst != e.firstLine || oldX != e.xOffset) InvalidateRect(e.h, nullptr, FALSE);
}

void KeyDown(const std::shared_ptr<Edit>& ep, UINT vk)
{
    Edit& e = *ep;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    size_t c = e.caret;
    switch (vk) {
    case VK_LEFT:
        // A plain arrow with a selection goes to that edge of it and no further. With Ctrl the
        // word move starts from the caret instead.
        if (!shift && e.anchor != e.caret && !ctrl) return MoveCaret(e, e.SelMin(), false);
        return MoveCaret(e, ctrl ? WordLeft(e, c) : Prev(e, c), shift);
    case VK_RIGHT:
        if (!shift && e.anchor != e.caret && !ctrl) return MoveCaret(e, e.SelMax(), false);
        return MoveCaret(e, ctrl ? WordRight(e, c) : Next(e, c), shift);
    case VK_HOME:
        return MoveCaret(e, ctrl ? 0 : e.lines[static_cast<size_t>(LineOf(e, c))].start, shift);
    case VK_END:
        return MoveCaret(e, ctrl ? e.Len() : e.lines[static_cast<size_t>(LineOf(e, c))].end, shift);
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!e.Multi()) return;
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : VisibleLines(e);
        if (vk == VK_UP || vk == VK_PRIOR) step = -step;
        int li = LineOf(e, c);
        int target = std::clamp(li + step, 0, static_cast<int>(e.lines.size()) - 1);
        // Paging moves the view first and then the caret by the same number of lines, so the caret
        // keeps its height in the window where the text allows it. The line references below stay
        // valid because Scroll does not rebuild the table.
        if (vk == VK_PRIOR || vk == VK_NEXT) Scroll(e, step, 0);
        const Line& from = e.lines[static_cast<size_t>(li)];
        // The column is carried over in pixels and not in bytes, and the alignment offsets of both
        // lines are taken into account, so the caret lands below or above where it was seen even
        // with proportional text or centred lines.
        int x = AlignOffset(e, from) + LineXs(e, from)[std::min(c, from.end) - from.start];
        const Line& to = e.lines[static_cast<size_t>(target)];
        return MoveCaret(e, PosInLineAtX(e, to, x - AlignOffset(e, to)), shift);
    }
    case VK_DELETE:
        if (shift && !ctrl) {
            // Comes before the read-only test, because WM_CUT makes that check itself and a
            // subclass should receive the message either way.
            SendMessage(e.h, WM_CUT, 0, 0);
            return;
        }
        if (e.ReadOnly()) return;
        if (e.anchor != e.caret)
            DeleteRange(ep, e.SelMin(), e.SelMax());
        else if (c < e.Len())
            DeleteRange(ep, c, Next(e, c));
        return;
    case VK_INSERT:
        if (ctrl && !shift) SendMessage(e.h, WM_COPY, 0, 0);
        else if (shift && !ctrl) SendMessage(e.h, WM_PASTE, 0, 0);
        return;
    default: return;
    }
}

void Char(const std::shared_ptr<Edit>& ep, unsigned ch)
{
    Edit& e = *ep;
    // Each WM_CHAR brings one byte, so a double-byte character takes two messages.
    ch &= 0xFF;
    std::string ins;
    if (e.pendingLead >= 0) {
        unsigned lead = static_cast<unsigned>(e.pendingLead);
        e.pendingLead = -1;
        // Valid trail bytes combine with the stored lead: D6 then D0 gives one character, and a
        // trail of 0x41 is not mistaken for an "A". With any other byte the lead is dropped and
        // the byte is handled on its own below, so Enter after a stray lead still works.
        if (ch >= 0x40 && ch <= 0xFE && ch != 0x7F) {
            ins = {static_cast<char>(lead), static_cast<char>(ch)};
        }
    }
    if (ins.empty()) {
        switch (ch) {
        case 1: SetSel(e, 0, e.Len()); return;
        case 3: SendMessage(e.h, WM_COPY, 0, 0); return;
        case 22: SendMessage(e.h, WM_PASTE, 0, 0); return;
        case 24: SendMessage(e.h, WM_CUT, 0, 0); return;
        case 26: SendMessage(e.h, WM_UNDO, 0, 0); return;
        case 8:
            if (e.ReadOnly()) {
                MessageBeep(0);
                return;
            }
            if (e.anchor != e.caret)
                DeleteRange(ep, e.SelMin(), e.SelMax());
            else if (e.caret > 0)
                DeleteRange(ep, Prev(e, e.caret), e.caret);
            return;
        case 13:
            if (!e.Multi()) return;
            ins = "\r\n";
            break;
        case 9:
            if (!e.Multi()) return;
            ins = "\t";
            break;
        default:
            if (ch < 32 || ch == 127) return;
            if (IsDBCSLeadByte(static_cast<unsigned char>(ch))) {
                // Nothing is inserted or checked yet. The read-only, digit and limit tests apply
                // once the whole character is known, so half a character never enters the text.
                e.pendingLead = static_cast<int>(ch);
                return;
            }
            ins = std::string(1, static_cast<char>(ch));
        }
    }
    if (e.ReadOnly()) {
        MessageBeep(0);
        return;
    }
    if ((e.Style() & ES_NUMBER) && !(ins.size() == 1 && ins[0] >= '0' && ins[0] <= '9')) {
        MessageBeep(0);
        return;
    }
    ReplaceSel(ep, ins, true, true);
}

// ---- Painting -------------------------------------------------------------

std::string Shown(Edit& e, const Line& ln, size_t a, size_t b)
{
    a = std::clamp(a, ln.start, ln.end);
    b = std::clamp(b, a, ln.end);
    if (!(e.pwChar && !e.Multi())) return e.text.substr(a, b - a);
    std::string s;
    // One password character per character and not per byte, which matches the widths from
    // CharWidth. A double-byte character thus shows as a single mark.
    for (size_t i = a; i < b; i = Next(e, i)) s += e.pwChar;
    return s;
}

void Paint(Edit& e, HDC dc)
{
    Layout(e);
    ClampScroll(e);
    RECT client;
    GetClientRect(e.h, &client);
    bool enabled = IsWindowEnabled(e.h);
    bool staticLook = e.ReadOnly() || !enabled;
    // The parent receives this DC in the colour query and may change its settings. The matching
    // RestoreDC undoes those changes together with the font and clipping set here.
    int saved = SaveDC(dc);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(staticLook ? COLOR_BTNFACE : COLOR_WINDOW));
    SetBkMode(dc, OPAQUE);
    HWND parent = GetParent(e.h);
    HBRUSH br = parent ? static_cast<HBRUSH>(SendMessage(parent, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                         dc, static_cast<LPARAM>(e.h)))
                       : 0;
    // A parent that does not answer the query may return 0 or a value that is no brush, so the
    // object type is checked before it is used.
    if (!br || GetObjectType(br) != OBJ_BRUSH) br = GetSysColorBrush(staticLook ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(dc, &client, br);
    // Read after the query to pick up the parent's choice. A disabled edit ignores that choice and
    // uses the grey system colour.
    COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    SelectObject(dc, ControlFont(e.font));
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, e.fmt.left, e.fmt.top, e.fmt.right, e.fmt.bottom);
    bool showSel = (e.focused || (e.Style() & ES_NOHIDESEL)) && e.anchor != e.caret;
    int lh = e.LineH();
    HBRUSH hl = GetSysColorBrush(COLOR_HIGHLIGHT);
    // One line more than fits whole, so that a partly visible line at the bottom is drawn too; the
    // clip rectangle cuts it off.
    int last = std::min(static_cast<int>(e.lines.size()), e.firstLine + VisibleLines(e) + 1);
    for (int li = e.firstLine; li < last; ++li) {
        const Line& ln = e.lines[static_cast<size_t>(li)];
        auto xs = LineXs(e, ln);
        int x0 = e.fmt.left + AlignOffset(e, ln) - e.xOffset;
        int y = e.fmt.top + (li - e.firstLine) * lh;
        SetTextColor(dc, textColour);
        // Tabs are laid out by LineXs; draw the runs between them.
        size_t i = ln.start;
        while (i < ln.end) {
            size_t j = i;
            while (j < ln.end && e.text[j] != '\t') j = Next(e, j);
            if (j > i) TextOut(dc, x0 + xs[i - ln.start], y, Shown(e, ln, i, j));
            i = j < ln.end ? j + 1 : j;
        }
        if (showSel) {
            size_t a = std::max(e.SelMin(), ln.start), b = std::min(e.SelMax(), ln.end);
            // A selected line break has no glyph, so it is shown as a strip one average character
            // wide. Requiring next > end keeps the strip away from wrap cuts. With bytes 1 to 5 of
            // "ab\r\ncd" selected, the first line highlights "b" and a strip, the second "c".
            bool breakSelected = e.SelMax() > ln.end && e.SelMin() <= ln.end && ln.next > ln.end;
            if (a < b || breakSelected) {
                a = std::min(a, ln.end);
                b = std::max(a, b);
                RECT r{x0 + xs[a - ln.start], y, x0 + xs[b - ln.start] + (breakSelected ? AveCharWidth(e.font) : 0),
                       y + lh};
                FillRect(dc, &r, hl);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                // The selected part is drawn a second time over the normal text, starting at the x
                // values of the full line, so letters do not shift when the selection changes.
                for (size_t k = a; k < b;) {
                    size_t m = k;
                    while (m < b && e.text[m] != '\t') m = Next(e, m);
                    if (m > k) TextOut(dc, x0 + xs[k - ln.start], y, Shown(e, ln, k, m));
                    k = m < b ? m + 1 : m;
                }
            }
        }
    }
    if (e.focused && e.caretOn) {
        POINT p = PosOf(e, e.caret);
        // Inverting works on any background, and since each paint refills the background first, a
        // blink simply repaints with or without the bar.
        PatBlt(dc, p.x, p.y, 1, lh, DSTINVERT);
    }
    RestoreDC(dc, saved);
}

LRESULT OnScroll(const std::shared_ptr<Edit>& ep, bool vertical, WORD code, int thumb)
{
    Edit& e = *ep;
    if (!e.Multi()) return 0;
    if (vertical) {
        int page = VisibleLines(e);
        int old = e.firstLine;
        switch (code) {
        case SB_LINEUP: Scroll(e, -1, 0); break;
        case SB_LINEDOWN: Scroll(e, 1, 0); break;
        case SB_PAGEUP: Scroll(e, -page, 0); break;
        case SB_PAGEDOWN: Scroll(e, page, 0); break;
        case SB_TOP: Scroll(e, -e.firstLine, 0); break;
        // Deliberately too far; Scroll clamps it to the last full page.
        case SB_BOTTOM: Scroll(e, static_cast<int>(e.lines.size()), 0); break;
        case SB_THUMBPOSITION:
        // The thumb gives an absolute position, while Scroll takes a difference.
        case SB_THUMBTRACK: Scroll(e, thumb - e.firstLine, 0); break;
        default: return 0;
        }
        NotifyCommand(e.h, EN_VSCROLL);
        // The number of lines really moved, after clamping, which EM_SCROLL reports to its caller.
        // The horizontal path returns 0.
        return e.firstLine - old;
    }
    int step = AveCharWidth(e.font);
    switch (code) {
    case SB_LINELEFT: Scroll(e, 0, -step); break;
    case SB_LINERIGHT: Scroll(e, 0, step); break;
    case SB_PAGELEFT: Scroll(e, 0, -FmtWidth(e)); break;
    case SB_PAGERIGHT: Scroll(e, 0, FmtWidth(e)); break;
    case SB_LEFT: Scroll(e, 0, -e.xOffset); break;
    case SB_RIGHT: Scroll(e, 0, WidestLine(e)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: Scroll(e, 0, thumb - e.xOffset); break;
    default: return 0;
    }
    NotifyCommand(e.h, EN_HSCROLL);
    return 0;
}

size_t ArgPos(const Edit& e, WPARAM w)
{
    // Only the low 32 bits count and they are read as signed, so -1 is recognised both as
    // 0xFFFFFFFF and sign-extended to 64 bits. A negative value means the end of the text.
    long long v = static_cast<int32_t>(static_cast<uint32_t>(w));
    if (v < 0) return e.Len();
    return Snap(e, static_cast<size_t>(v));
}

// Creation, text, font, size and dialog codes.
LRESULT EditWindowMessage(const std::shared_ptr<Edit>& ep, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit& e = *ep;
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // The initial text is stored directly, with no notifications and the modify flag clear.
        if (cs && cs->lpszName) e.text = cs->lpszName;
        if ((e.Style() & ES_PASSWORD) && !e.Multi()) e.pwChar = '*';
        Layout(e);
        UpdateScrollBars(e);
        return 0;
    }
    case WM_NCDESTROY:
        ForgetScrollInfo(h);
        // Removes the map's reference only. The shared_ptr held by EditProc keeps the state valid
        // until this call has returned; later messages find no state and go to DefWindowProc.
        Edits().Drop(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETTEXT:
        SetText(ep, reinterpret_cast<const char*>(lp));
        return TRUE;
    case WM_GETTEXT: return CopyOut(e.text, reinterpret_cast<char*>(lp), static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFF)));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e.Len());
    case WM_SETFONT:
        e.font = static_cast<HFONT>(wp);
        // The old widths belong to the previous font. They must go before Layout, which measures
        // with the cache to find the wrap points.
        e.widths.clear();
        Layout(e);
        EnsureCaretVisible(e);
        if (LOWORD(static_cast<uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(e.font);
    case WM_SIZE:
        // A changed size moves the wrap points of a default rectangle. One set by EM_SETRECT stays
        // as it is, because Layout leaves it alone.
        Refresh(e);
        return 0;
    case WM_STYLECHANGED:
        Refresh(e);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Without this a dialog would keep Enter and Tab for itself, and a multi-line edit could
        // not insert them.
        if (e.Multi()) code |= DLGC_WANTALLKEYS;
        return code;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Focus, the caret blink and painting.
LRESULT EditFocusAndPaint(const std::shared_ptr<Edit>& ep, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit& e = *ep;
    switch (msg) {
    case WM_SETFOCUS:
        e.focused = true;
        // Starts in the visible phase, so the caret shows at once and not after the first timer
        // tick.
        e.caretOn = true;
        SetTimer(h, kCaretTimer, GetCaretBlinkTime(), nullptr);
        InvalidateRect(h, nullptr, FALSE);
        NotifyCommand(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e.focused = false;
        e.caretOn = false;
        e.pendingLead = -1;
        KillTimer(h, kCaretTimer);
        InvalidateRect(h, nullptr, FALSE);
        NotifyCommand(h, EN_KILLFOCUS);
        return 0;
    case WM_TIMER:
        if (wp == kCaretTimer) {
            e.caretOn = !e.caretOn;
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        }
        return DefWindowProc(h, msg, wp, lp);
    // Reports the background as done, since Paint fills the client area itself; erasing here as
    // well would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        // A DC passed in wParam is drawn into directly and stays with the sender. BeginPaint and
        // EndPaint are needed only for a real paint request, where they also mark the area as
        // valid.
        if (wp) {
            Paint(e, static_cast<HDC>(wp));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc) Paint(e, dc);
            EndPaint(h, &ps);
        }
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<uintptr_t>(lp)) == HTCLIENT) {
            SetCursor(LoadCursor(0, IDC_IBEAM));
            return TRUE;
        }
        return DefWindowProc(h, msg, wp, lp);
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Keys, the clipboard and undo.
LRESULT EditTyping(const std::shared_ptr<Edit>& ep, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit& e = *ep;
    switch (msg) {
    case WM_KEYDOWN: KeyDown(ep, static_cast<UINT>(wp)); return 0;
    case WM_CHAR: Char(ep, static_cast<unsigned>(wp)); return 0;
    case WM_CUT:
        if (e.pwChar || e.ReadOnly() || e.anchor == e.caret) return 0;
        // The copy has to come first, since DeleteRange removes the bytes it reads.
        CopySel(e);
        DeleteRange(ep, e.SelMin(), e.SelMax());
        return 0;
    case WM_COPY: CopySel(e); return 0;
    case WM_PASTE: {
        if (e.ReadOnly()) return 0;
        std::string s = FirstLineOnly(e, GetClipboardText());
        if (!s.empty()) ReplaceSel(ep, s, true, false);
        return 0;
    }
    case WM_CLEAR:
        if (e.ReadOnly() || e.anchor == e.caret) return 0;
        DeleteRange(ep, e.SelMin(), e.SelMax());
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (e.ReadOnly()) return FALSE;
        return Undo(ep) ? TRUE : FALSE;
    case EM_CANUNDO: return e.canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        e.canUndo = false;
        // Ending the run matters as much as clearing the flag: otherwise the next typed character
        // would count as its continuation, take no snapshot and leave nothing to undo.
        e.typingRun = false;
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Selection, limits, password, read-only, margins and the format rectangle.
LRESULT EditSettings(const std::shared_ptr<Edit>& ep, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit& e = *ep;
    switch (msg) {
    case EM_GETSEL:
        // The pointers receive the full positions. The return value has 16 bits for each end and
        // caps them, so a selection beyond 65535 reads 0xFFFF there and callers with long texts
        // need the pointers.
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(e.SelMin());
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(e.SelMax());
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<size_t>(e.SelMin(), 0xFFFF)),
                                             static_cast<WORD>(std::min<size_t>(e.SelMax(), 0xFFFF))));
    case EM_SETSEL: {
        int start = static_cast<int32_t>(static_cast<uint32_t>(wp));
        // A negative start removes the selection and leaves the caret where it is. A negative end
        // means the end of the text, so 0 and -1 select everything.
        if (start < 0) {
            SetSel(e, e.caret, e.caret);
            return 0;
        }
        SetSel(e, ArgPos(e, wp), ArgPos(e, static_cast<WPARAM>(lp)));
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceSel(ep, FirstLineOnly(e, lp ? reinterpret_cast<const char*>(lp) : ""), wp != 0, false);
        return 0;
    case EM_LIMITTEXT: {
        size_t v = static_cast<size_t>(static_cast<uint32_t>(wp));
        // Affects later insertions only; text that is already longer is not shortened.
        e.limit = (v == 0 || v > kNoLimit) ? kNoLimit : v;
        return 0;
    }
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e.limit);
    case EM_GETMODIFY: return e.modified ? TRUE : FALSE;
    case EM_SETMODIFY: e.modified = wp != 0; return 0;
    case EM_SETPASSWORDCHAR: {
        if (e.Multi()) return 0;
        e.pwChar = static_cast<char>(wp & 0xFF);
        DWORD st = e.Style();
        // The style bit is kept in step with the character, so code that looks at either sees the
        // same state. The layout is redone because the shown widths change.
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>(e.pwChar ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD)));
        Refresh(e);
        return 0;
    }
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(e.pwChar);
    case EM_SETREADONLY: {
        DWORD st = e.Style();
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>(wp ? (st | ES_READONLY) : (st & ~ES_READONLY)));
        // The state lives in the style bit alone, so just a repaint is needed, which then asks the
        // parent for the other colour.
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETMARGINS:
        if (wp & EC_LEFTMARGIN) e.marginL = std::clamp<int>(LOWORD(static_cast<uintptr_t>(lp)), 0, 0x7FFF);
        if (wp & EC_RIGHTMARGIN) e.marginR = std::clamp<int>(HIWORD(static_cast<uintptr_t>(lp)), 0, 0x7FFF);
        Refresh(e);
        return 0;
    case EM_GETMARGINS:
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(e.marginL), static_cast<WORD>(e.marginR)));
    case EM_GETRECT:
        if (!lp) return 0;
        Layout(e);
        *reinterpret_cast<RECT*>(lp) = e.fmt;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (!e.Multi()) return 0;
        if (lp) {
            e.fmt = *reinterpret_cast<const RECT*>(lp);
            // An inverted rectangle is reduced to an empty one at its left or top edge, so widths
            // and heights are never negative.
            if (e.fmt.right < e.fmt.left) e.fmt.right = e.fmt.left;
            if (e.fmt.bottom < e.fmt.top) e.fmt.bottom = e.fmt.top;
            e.fmtSet = true;
        } else {
            // A null pointer returns to the default rectangle, which the Layout call below
            // computes again.
            e.fmtSet = false;
        }
        Layout(e);
        EnsureCaretVisible(e);
        if (msg == EM_SETRECT) InvalidateRect(h, nullptr, TRUE);
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Positions, lines and their text.
LRESULT EditLines(const std::shared_ptr<Edit>& ep, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit& e = *ep;
    switch (msg) {
    case EM_POSFROMCHAR: {
        size_t i = static_cast<size_t>(static_cast<uint32_t>(wp));
        // A position equal to the length is accepted and gives the place after the last character;
        // just positions beyond it fail.
        if (i > e.Len()) return -1;
        Layout(e);
        POINT p = PosOf(e, Snap(e, i));
        return MAKELPARAM(p.x, p.y);
    }
    case EM_CHARFROMPOS: {
        Layout(e);
        size_t i = CharAt(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Position in the low word and visual line in the high word. The position is capped at
        // 0xFFFF, while the line is looked up from the uncapped value.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<size_t>(i, 0xFFFF)),
                                             static_cast<WORD>(LineOf(e, i))));
    }
    case EM_GETLINECOUNT: Layout(e); return static_cast<LRESULT>(e.lines.size());
    case EM_LINEFROMCHAR: {
        Layout(e);
        int32_t i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        return LineOf(e, i < 0 ? e.SelMin() : std::min(static_cast<size_t>(i), e.Len()));
    }
    case EM_LINEINDEX: {
        Layout(e);
        int32_t li = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (li < 0) li = LineOf(e, e.caret);
        if (static_cast<size_t>(li) >= e.lines.size()) return -1;
        return static_cast<LRESULT>(e.lines[static_cast<size_t>(li)].start);
    }
    case EM_LINELENGTH: {
        Layout(e);
        int32_t i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        // The argument is a character position and not a line number: in "ab\r\ncde" position 5
        // gives 3, the length of the second line. A negative value asks for the caret's line.
        size_t pos = i < 0 ? e.caret : std::min(static_cast<size_t>(i), e.Len());
        const Line& ln = e.lines[static_cast<size_t>(LineOf(e, pos))];
        return static_cast<LRESULT>(ln.end - ln.start);
    }
    case EM_GETLINE: {
        // The buffer's first WORD holds its size; the line is not terminated.
        Layout(e);
        if (!lp) return 0;
        size_t li = e.Multi() ? static_cast<size_t>(static_cast<uint32_t>(wp)) : 0;
        if (li >= e.lines.size()) return 0;
        char* buf = reinterpret_cast<char*>(lp);
        // Read before the copy, because the text overwrites these two bytes. Low byte first: 0x50
        // 0x00 means 80 bytes. Going through unsigned char stops values from 0x80 up from being
        // sign-extended.
        WORD cap = static_cast<WORD>(static_cast<unsigned char>(buf[0]) | (static_cast<unsigned char>(buf[1]) << 8));
        const Line& ln = e.lines[li];
        size_t n = CharFloor(std::string_view(e.text).substr(ln.start, ln.end - ln.start), cap);
        std::copy(e.text.begin() + static_cast<std::ptrdiff_t>(ln.start),
                  e.text.begin() + static_cast<std::ptrdiff_t>(ln.start + n), buf);
        return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
        Layout(e);
        ClampScroll(e);
        if (e.Multi()) return e.firstLine;
        // A single-line edit has no first line to report, so it answers with the position of the
        // first visible character.
        return static_cast<LRESULT>(PosInLineAtX(e, e.lines[0], e.xOffset));
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Scrolling by message, bar and wheel.
LRESULT EditScrolling(const std::shared_ptr<Edit>& ep, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit& e = *ep;
    switch (msg) {
    case EM_LINESCROLL:
        if (!e.Multi()) return FALSE;
        Layout(e);
        // wParam counts characters sideways and is turned into pixels by the average width; lParam
        // counts lines. Both are signed, with negative values going left and up.
        Scroll(e, static_cast<int32_t>(static_cast<uint32_t>(lp)),
               static_cast<int32_t>(static_cast<uint32_t>(wp)) * AveCharWidth(e.font));
        return TRUE;
    case EM_SCROLLCARET:
        Layout(e);
        EnsureCaretVisible(e);
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    case EM_SCROLL: {
        if (!e.Multi()) return FALSE;
        Layout(e);
        WORD code = static_cast<WORD>(wp);
        // Accepts the line and page codes 0 to 3 only. Thumb codes need a position, which this
        // message does not carry.
        if (code > SB_PAGEDOWN) return FALSE;
        LRESULT moved = OnScroll(ep, true, code, 0);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(static_cast<int16_t>(moved)), TRUE));
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        Layout(e);
        OnScroll(ep, msg == WM_VSCROLL, LOWORD(wp), static_cast<int16_t>(HIWORD(wp)));
        return 0;
    case WM_MOUSEWHEEL: {
        if (!e.Multi()) return DefWindowProc(h, msg, wp, lp);
        int delta = static_cast<int16_t>(HIWORD(wp));
        Layout(e);
        // Turning away from the user gives a positive delta and must move towards the start, hence
        // the minus: 120 scrolls by -3 lines, -240 by 6.
        Scroll(e, -delta * 3 / WHEEL_DELTA, 0);
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Caret placement and selection by mouse.
LRESULT EditMouse(const std::shared_ptr<Edit>& ep, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit& e = *ep;
    switch (msg) {
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs other code, including the parent's EN_SETFOCUS handler, which may destroy
        // this window. The state is still held, but capture must not be set on a dead handle.
        if (!IsWindow(h)) return 0;
        Layout(e);
        size_t pos = CharAt(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        MoveCaret(e, pos, (wp & MK_SHIFT) != 0);
        e.dragging = true;
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e.dragging && (wp & MK_LBUTTON)) {
            Layout(e);
            // Points outside the window arrive here while the mouse is captured. CharAt clamps
            // them to a line and MoveCaret scrolls to it, so the view follows as long as the mouse
            // keeps moving.
            MoveCaret(e, CharAt(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e.dragging) {
            // Cleared before the capture is released, since ReleaseCapture itself sends
            // WM_CAPTURECHANGED. That message also ends a drag when another window takes the
            // capture.
            e.dragging = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED: e.dragging = false; return 0;
    case WM_LBUTTONDBLCLK:
        Layout(e);
        SelectWordAt(e, CharAt(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace

// Finds the window's state and hands the message to the group handler that knows it. A new message
// must be listed both here and in its handler; if it is missing here it goes to DefWindowProc. The
// local shared_ptr keeps the state alive for the whole call.
LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto e = Edits().Make(h);
        // Has to be set before another message arrives, because Style and most helpers work
        // through this handle.
        e->h = h;
        return DefWindowProc(h, msg, wp, lp);
    }
    auto ep = Edits().Get(h);
    if (!ep) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
    case WM_NCDESTROY:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SIZE:
    case WM_STYLECHANGED:
    case WM_ENABLE:
    case WM_GETDLGCODE:
        return EditWindowMessage(ep, h, msg, wp, lp);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_TIMER:
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_SETCURSOR:
        return EditFocusAndPaint(ep, h, msg, wp, lp);
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_CANUNDO:
    case EM_EMPTYUNDOBUFFER:
        return EditTyping(ep, h, msg, wp, lp);
    case EM_GETSEL:
    case EM_SETSEL:
    case EM_REPLACESEL:
    case EM_LIMITTEXT:
    case EM_GETLIMITTEXT:
    case EM_GETMODIFY:
    case EM_SETMODIFY:
    case EM_SETPASSWORDCHAR:
    case EM_GETPASSWORDCHAR:
    case EM_SETREADONLY:
    case EM_SETMARGINS:
    case EM_GETMARGINS:
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
        return EditSettings(ep, h, msg, wp, lp);
    case EM_POSFROMCHAR:
    case EM_CHARFROMPOS:
    case EM_GETLINECOUNT:
    case EM_LINEFROMCHAR:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_GETFIRSTVISIBLELINE:
        return EditLines(ep, h, msg, wp, lp);
    case EM_LINESCROLL:
    case EM_SCROLLCARET:
    case EM_SCROLL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
        return EditScrolling(ep, h, msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_LBUTTONDBLCLK:
        return EditMouse(ep, h, msg, wp, lp);
    default: return DefWindowProc(h, msg, wp, lp);

    }
}

} // namespace win::controls
