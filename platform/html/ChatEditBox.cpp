/*
 * Lays the items of an edit document out as boxes, then paints, hit-tests and scrolls by those
 * boxes. Input handlers change doc_ first and then call Changed for a caret move or Edited for new
 * content. Both mark the layout stale, bring the caret into view and ask for a repaint. Layout
 * runs only when stale, so each method that reads boxes_ or the line arrays calls it first. Boxes
 * are kept unscrolled: painting subtracts scrollY_, hit-testing adds it.
 */
#include "platform/html/ChatEditBox.h"

#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <map>

using namespace win;
using Kind = html::EditItem::Kind;

namespace {

constexpr int kMargin = 2;
constexpr int kMaxPictureSide = 96; // a pasted poster is shown small
// Side of the square kept for a picture that is not ready.
constexpr int kMissingPicture = 16;

} // namespace

TChatEditBox::TChatEditBox(TComponent* owner) : TCustomControl(owner)
{
    ControlStyle = csOpaque | csDoubleClicks;
    SetBounds(0, 0, 200, 60);
    SetTabStop(true);
    // Pictures of the editor are files; nothing is fetched.
    images_.fetch = nullptr;
    ApplyFont();
}

void TChatEditBox::SetImageFilter(std::function<bool(const std::string& path)> allow)
{
    // The filter is replaced before the store is cleared, so the pictures that the next layout
    // requests are judged by the new one.
    images_.allow = std::move(allow);
    images_.Clear();
    Changed();
}

void TChatEditBox::ApplyFont()
{
    // The control's own font: painting copies it to the canvas.
    const html::EditStyle& s = doc_.style;
    TFont* f = Font();
    f->SetName(s.family.empty() ? "宋体" : s.family);
    // Out-of-range sizes are pulled in: 0 becomes 1, 500 becomes 200.
    f->SetSize(std::clamp(s.sizePt, 1, 200));
    f->SetStyle(static_cast<TFontStyles>((s.bold ? fsBold : 0) | (s.italic ? fsItalic : 0) |
                                         (s.underline ? fsUnderline : 0)));
    // The mask drops the high byte, which in a TColor marks a system colour, so the style's value
    // is read as plain colour.
    f->SetColor(static_cast<TColor>(s.color & 0xFFFFFF));
}

// The order matters: Layout measures with the control's font, so the font comes first, and
// ScrollToCaret lays out again only if dirty_ is already set.
void TChatEditBox::Changed()
{
    ApplyFont();
    dirty_ = true;
    ScrollToCaret();
    Invalidate();
}

// For content changed by the user's keys. An owner that edits Document() and calls Changed itself
// gets no OnChange.
void TChatEditBox::Edited()
{
    Changed();
    if (OnChange) OnChange(this);
}

std::string TChatEditBox::ImageUrl(const std::string& src) const
{
    // http(s) stays an address and is refused by the store (no fetcher).
    return html::ResolveUrl(src, "");
}

// Requests the picture and returns the size it takes in the line. Larger pictures shrink in
// proportion, smaller ones keep their size: 192x48 becomes 96x24.
SIZE TChatEditBox::ImageSize(const std::string& src)
{
    const std::string url = ImageUrl(src);
    images_.Request(url);
    const html::ImageStore::Entry* e = images_.Find(url);
    if (!e || e->state != html::ImageStore::Entry::State::Ready || e->width <= 0 || e->height <= 0)
        return SIZE{kMissingPicture, kMissingPicture};
    int w = e->width, h = e->height;
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        const int side = std::max(w, h);
        w = std::max(1, w * kMaxPictureSide / side);
        // A very flat picture would round to nothing: 1000x5 gives 5 * 96 / 1000 = 0, raised to 1.
        h = std::max(1, h * kMaxPictureSide / side);
    }
    return SIZE{w, h};
}

// Works in two passes: the first places items from left to right and collects line heights, the
// second sets the vertical positions, since a picture late in a line can still make it taller.
void TChatEditBox::Layout()
{
    if (!dirty_) return;
    dirty_ = false;
    const auto& items = doc_.Items();
    // One box more than there are items: the last is the caret position after the final item, so a
    // caret position is also an index into boxes_.
    boxes_.assign(items.size() + 1, Box{});
    lineTops_.clear();
    lineHeights_.clear();

    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
    SIZE probe{};
    GetTextExtentPoint32(dc, "Wg", 2, &probe);
    textHeight_ = std::max<int>(1, probe.cy);
    // Each distinct character is measured once per layout. The cache is local because the font may
    // differ next time.
    std::map<std::string, int> widths;

    // However narrow the client area is, the right edge stays beyond the left margin.
    const int right = std::max(kMargin + 1, static_cast<int>(ClientWidth()) - kMargin);
    int x = kMargin, line = 0;
    // Each line starts at text height, so an empty one still has room for the caret.
    std::vector<int> heights{textHeight_};
    auto newLine = [&] {
        ++line;
        x = kMargin;
        heights.push_back(textHeight_);
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const html::EditItem& it = items[i];
        int w = 0, h = textHeight_;
        if (it.kind == Kind::Char) {
            auto found = widths.find(it.text);
            if (found == widths.end()) {
                SIZE sz{};
                GetTextExtentPoint32(dc, it.text, static_cast<int>(it.text.size()), &sz);
                found = widths.emplace(it.text, static_cast<int>(sz.cx)).first;
            }
            w = found->second;
        } else if (it.kind == Kind::Image) {
            const SIZE sz = ImageSize(it.text);
            w = sz.cx;
            h = sz.cy;
        } else if (it.kind == Kind::LineEnd) {
            w = 0; // shown as nothing; the text goes on
        }
        // With a client width of 200 the edge is 198: an item 12 wide at x 190 would reach 202 and
        // wraps. An item too wide for any line stays where it is if it already starts one, or it
        // would leave an empty line above it.
        if (w > 0 && x + w > right && x > kMargin) newLine();
        // Top is 0 for now; only the box's height counts until the second pass.
        boxes_[i].r = RECT{x, 0, x + w, h};
        boxes_[i].line = line;
        heights[static_cast<size_t>(line)] = std::max(heights[static_cast<size_t>(line)], h);
        x += w;
        // The break's own box stays on the line it ends. After a trailing break the end box
        // therefore lies on a new, empty line.
        if (it.kind == Kind::Break || it.kind == Kind::SoftBreak || it.kind == Kind::Paragraph) newLine();
    }
    boxes_[items.size()].r = RECT{x, 0, x, textHeight_};
    boxes_[items.size()].line = line;

    int top = kMargin;
    for (int h : heights) {
        lineTops_.push_back(top);
        lineHeights_.push_back(h);
        top += h;
    }
    // Items sit on their line's bottom (text and pictures share a baseline).
    for (Box& b : boxes_) {
        const size_t l = static_cast<size_t>(b.line);
        const int h = b.r.bottom - b.r.top;
        // On a line at top 2 with a picture 40 high, text 16 high gets top 2 + 40 - 16 = 26.
        b.r.top = lineTops_[l] + lineHeights_[l] - h;
        b.r.bottom = b.r.top + h;
    }
    // The font belongs to the control, so it is taken out of the DC before the DC is deleted.
    SelectObject(dc, oldFont);
    DeleteDC(dc);
}

const std::vector<TChatEditBox::Box>& TChatEditBox::Boxes()
{
    Layout();
    return boxes_;
}

int TChatEditBox::LineHeight()
{
    Layout();
    return textHeight_;
}

// A point above the first line counts as on it, and one below the last line as on the last.
size_t TChatEditBox::PositionAt(int x, int y)
{
    Layout();
    y += scrollY_;
    size_t line = 0;
    while (line + 1 < lineTops_.size() && y >= lineTops_[line + 1]) ++line;
    // The boundary nearest x on that line: before an item when x is in its left half.
    size_t best = boxes_.size() - 1;
    bool found = false;
    for (size_t i = 0; i + 1 < boxes_.size(); ++i) {
        if (static_cast<size_t>(boxes_[i].line) != line) continue;
        const RECT& r = boxes_[i].r;
        const html::EditItem& it = doc_.Items()[i];
        const bool ends = it.kind == Kind::Break || it.kind == Kind::SoftBreak || it.kind == Kind::Paragraph;
        // For an item from 10 to 20, x 14 gives the position before it and x 15 the one after. A
        // break always gives the position before itself, as the one after it is on the next line.
        if (ends || x < (r.left + r.right) / 2) return i;
        best = i + 1;
        found = true;
    }
    // No item lies on this line: the document is empty or ends in a break, and the end box is the
    // match.
    if (!found) {
        for (size_t i = 0; i < boxes_.size(); ++i)
            if (static_cast<size_t>(boxes_[i].line) == line) return i;
    }
    return best;
}

void TChatEditBox::ScrollToCaret()
{
    // Without a window there is no client height to scroll by; dirty_ stays set for a later
    // layout.
    if (!HandleAllocated()) return;
    Layout();
    const RECT& c = boxes_[std::min(doc_.Caret(), boxes_.size() - 1)].r;
    const int h = ClientHeight();
    // Text that now takes fewer lines (the box grew wider, lines went) is not
    // left scrolled past its end, out of sight.
    const int end = lineTops_.back() + lineHeights_.back() + kMargin;
    // With content ending at 100 and a height of 60, scrollY_ is held to 0..40 before the caret is
    // considered.
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, end - h));
    if (c.top - scrollY_ < 0) scrollY_ = std::max(0, c.top - kMargin);
    else if (c.bottom - scrollY_ > h) scrollY_ = c.bottom - h + kMargin;
}

void TChatEditBox::Resize()
{
    TCustomControl::Resize();
    // Lines wrap at the client width, so a new size makes the boxes stale.
    dirty_ = true;
    ScrollToCaret();
    Invalidate();
}

// Only looks the picture up, since Layout has already requested it, and stretches its first frame
// to the box.
void TChatEditBox::DrawImage(HDC dc, const std::string& src, const RECT& r)
{
    const html::ImageStore::Entry* e = images_.Find(ImageUrl(src));
    if (!e || e->state != html::ImageStore::Entry::State::Ready || e->frames.empty()) {
        HBRUSH b = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
        FrameRect(dc, &r, b);
        DeleteObject(b);
        return;
    }
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, e->frames.front().bitmap);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (e->alpha) {
        BLENDFUNCTION bf;
        bf.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(dc, r.left, r.top, w, h, mem, 0, 0, e->width, e->height, bf);
    } else {
        StretchBlt(dc, r.left, r.top, w, h, mem, 0, 0, e->width, e->height, SRCCOPY);
    }
    // The bitmap is the store's, so it is deselected before the DC goes.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void TChatEditBox::Paint()
{
    Layout();
    TCanvas* c = Canvas();
    const RECT client = GetClientRect();
    c->Brush()->SetColor(static_cast<TColor>(BackColor));
    c->FillRect(client);
    HDC dc = c->GetHandle();
    // Must be the font Layout measured with, or the characters would not fit their boxes.
    SelectObject(dc, c->Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    const COLORREF text = ColorToRGB(static_cast<TColor>(doc_.style.color & 0xFFFFFF));
    const COLORREF hiText = ColorToRGB(clHighlightText);
    const size_t a = doc_.SelStart(), b = doc_.SelEnd();
    HBRUSH hi = CreateSolidBrush(ColorToRGB(clHighlight));
    const auto& items = doc_.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        RECT r = boxes_[i].r;
        OffsetRect(&r, 0, -scrollY_);
        if (r.bottom < 0 || r.top > client.bottom) continue;
        // The selection is half open: the item at SelEnd is not part of it.
        const bool selected = i >= a && i < b;
        if (selected && r.right > r.left) {
            const size_t l = static_cast<size_t>(boxes_[i].line);
            // The band spans the whole line, not the item's box, so text beside a tall picture is
            // highlighted without steps. It is filled before the item is drawn over it.
            RECT band{r.left, lineTops_[l] - scrollY_, r.right, lineTops_[l] + lineHeights_[l] - scrollY_};
            FillRect(dc, &band, hi);
        }
        if (items[i].kind == Kind::Char) {
            SetTextColor(dc, selected ? hiText : text);
            ExtTextOut(dc, r.left, r.top, 0, nullptr, items[i].text);
        } else if (items[i].kind == Kind::Image) {
            DrawImage(dc, items[i].text, r);
        }
    }
    DeleteObject(hi);
    if (Focused() && !doc_.HasSelection()) {
        RECT r = boxes_[std::min(doc_.Caret(), boxes_.size() - 1)].r;
        OffsetRect(&r, 0, -scrollY_);
        const size_t l = static_cast<size_t>(boxes_[std::min(doc_.Caret(), boxes_.size() - 1)].line);
        // The caret is one pixel wide and as high as text, standing on the line's bottom even
        // before a tall picture.
        RECT caret{r.left, lineTops_[l] + lineHeights_[l] - textHeight_ - scrollY_, r.left + 1,
                   lineTops_[l] + lineHeights_[l] - scrollY_};
        HBRUSH cb = CreateSolidBrush(text);
        FillRect(dc, &caret, cb);
        DeleteObject(cb);
    }
}

// Keeps the x of the caret's present box; no column is remembered between moves, so passing
// through a short line loses the original one. Beyond the first or last line nothing moves.
void TChatEditBox::MoveVertical(int lines, bool extend)
{
    Layout();
    const Box& cur = boxes_[std::min(doc_.Caret(), boxes_.size() - 1)];
    const int target = cur.line + lines;
    if (target < 0 || static_cast<size_t>(target) >= lineTops_.size()) return;
    // PositionAt expects a client point and adds scrollY_ back, hence the subtraction.
    const size_t pos = PositionAt(cur.r.left, lineTops_[static_cast<size_t>(target)] - scrollY_);
    doc_.SetCaret(pos, extend);
    Changed();
}

void TChatEditBox::KeyDown(WORD& key, TShiftState shift)
{
    if (OnEditKey && OnEditKey(key, shift)) {
        key = 0;
        return;
    }
    const bool ext = (shift & ssShift) != 0;
    switch (key) {
    case VK_LEFT: doc_.MoveLeft(ext); break;
    case VK_RIGHT: doc_.MoveRight(ext); break;
    case VK_HOME: doc_.MoveHome(ext); break;
    case VK_END: doc_.MoveEnd(ext); break;
    case VK_UP: MoveVertical(-1, ext); key = 0; return;
    case VK_DOWN: MoveVertical(1, ext); key = 0; return;
    case VK_BACK: doc_.DeleteBackward(); Edited(); key = 0; return;
    case VK_DELETE: doc_.DeleteForward(); Edited(); key = 0; return;
    case VK_RETURN:
        if (shift & ssCtrl) {
            doc_.InsertSoftBreak();
            Edited();
        }
        // Plain Enter is consumed without inserting anything; it has an effect only if OnEditKey
        // takes it.
        key = 0;
        return;
    default: TCustomControl::KeyDown(key, shift); return;
    }
    // The caret has moved, so a first byte still waiting must not pair up with one typed here.
    pendingLead_ = -1;
    Changed();
    key = 0;
}

// Receives text byte by byte and holds a double-byte character's first byte in pendingLead_ until
// the second comes. In code page 936, 0xD6 is held, then 0xD0 completes the pair and both are
// inserted together.
void TChatEditBox::KeyPress(char& key)
{
    const unsigned char c = static_cast<unsigned char>(key);
    key = 0;
    // Checked before the lead-byte test, because a second byte such as 0xD0 can also be a valid
    // first byte.
    if (pendingLead_ >= 0) {
        const char pair[2] = {static_cast<char>(pendingLead_), static_cast<char>(c)};
        pendingLead_ = -1;
        // Below 0x40 the byte cannot complete a pair: the held one is dropped and this one is
        // handled on its own.
        if (c >= 0x40) {
            doc_.InsertText(std::string_view(pair, 2));
            Edited();
            return;
        }
    }
    if (IsDBCSLeadByte(c)) {
        pendingLead_ = c;
        return;
    }
    if (c < 0x20 || c == 0x7F) return; // Enter, Backspace and Ctrl letters are keys, not text
    doc_.InsertText(std::string_view(reinterpret_cast<const char*>(&c), 1));
    Edited();
}

void TChatEditBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (CanFocus() && !Focused()) SetFocus();
    if (button == TMouseButton::mbRight) {
        if (OnContextPopup) OnContextPopup(x, y);
        return;
    }
    if (button != TMouseButton::mbLeft) return;
    doc_.SetCaret(PositionAt(x, y), (shift & ssShift) != 0);
    selecting_ = true;
    // With the mouse captured, a drag that leaves the box still selects, and its release still
    // arrives to end it.
    SetCapture(Handle());
    Changed();
    TCustomControl::MouseDown(button, shift, x, y);
}

void TChatEditBox::MouseMove(TShiftState shift, int x, int y)
{
    if (selecting_) {
        doc_.SetCaret(PositionAt(x, y), true);
        // Also scrolls, so dragging past the top or bottom edge brings further lines into view.
        Changed();
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TChatEditBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (selecting_) {
        selecting_ = false;
        ReleaseCapture();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TChatEditBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    // Without this answer a dialog would use the arrows and Enter for its own navigation.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS; return;
    case CM_WANTSPECIALKEY:
        m.Result = (m.WParam == VK_RETURN || m.WParam == VK_LEFT || m.WParam == VK_RIGHT || m.WParam == VK_UP ||
                    m.WParam == VK_DOWN || m.WParam == VK_HOME || m.WParam == VK_END)
                       ? 1
                       : 0;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // A half-received character does not outlive a focus change. The repaint shows or removes
        // the caret, which is drawn only with focus.
        pendingLead_ = -1;
        Invalidate();
        break;
    default: break;
    }
    TCustomControl::Dispatch(m);
}
