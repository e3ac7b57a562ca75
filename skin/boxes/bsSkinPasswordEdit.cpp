/*
 * Runs a skinned one-line password box that paints a shape for each byte of text_ instead of the
 * character itself. Positions are byte offsets kept on character boundaries by Snap, while
 * firstVisible_ counts from 1 and names the first byte shown. Keys, mouse and clipboard change the
 * text through InsertText, DeleteSelection or SetText, and moves of the caret go through
 * SetCursorPos, which also scrolls and repaints. PosToX and XToPos translate between offsets and
 * pixels, and must stay inverse to each other for clicks, selection and painting to agree. The
 * paint methods draw frame, selection, shapes and caret into one bitmap.
 */
#include "skin/boxes/bsSkinPasswordEdit.h"

#include "platform/components/Canvas.h"
#include "platform/components/Messages.h"
#include "platform/win/Encoding.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

#include <algorithm>

using namespace win;

namespace {
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Arrow keys and characters are requested from a dialog, but Tab is not, so Tab still moves the
// focus on.
constexpr LRESULT kDialogCode = DLGC_WANTARROWS | DLGC_WANTCHARS;
} // namespace

TbsSkinPasswordEdit::TbsSkinPasswordEdit(TComponent* owner) : TbsSkinCustomControl(owner)
{
    SetSkinDataName("edit");
    width_ = 121;
    height_ = 21;
    SetTabStop(true);
    // With csSetCaption left on, the component's name would be taken over as its text.
    ControlStyle &= ~csSetCaption;
    // Mouse capture keeps MouseMove and MouseUp coming while a drag selection runs outside the
    // box.
    ControlStyle |= csCaptureMouse;
    Cursor = -4; // the I-beam
}

// ---------------------------------------------------------------- skin

void TbsSkinPasswordEdit::GetSkinData()
{
    // The base call comes first because the lines below depend on the element index it looks up;
    // -1 means the skin has no such element.
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinEditControl*>(SkinData()->ControlList[size_t(SkinElementIndex)].get());
    if (!d) return;
    leftFrame_ = d->LeftTopPoint.x;
    // Stored as the width of the right end, not as a coordinate: an element 100 wide with its
    // point at 90 gives 10.
    rightFrame_ = RectW(d->SkinRect) - d->RightTopPoint.x;
    // A skin without an active picture uses the normal one for both states.
    activeSkinRect_ = IsEmptyRect(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
    fontColor_ = d->FontColor;
    activeFontColor_ = d->ActiveFontColor;
    disabledFontColor_ = d->DisabledFontColor;
}

void TbsSkinPasswordEdit::CalcSize(int& w, int& h)
{
    // Saved first, since the base call receives h by reference and may replace it.
    const int asked = h;
    TbsSkinCustomControl::CalcSize(w, h);
    // The frame is one strip of the element's height: with the skin's font
    // the box takes that height, otherwise the one asked for.
    h = UseSkinFont && SkinElementIndex != -1 ? RectH(SkinRect) : asked;
}

// ---------------------------------------------------------------- properties

bool TbsSkinPasswordEdit::Focused_() { return HandleAllocated() && GetFocus() == Handle(); }

void TbsSkinPasswordEdit::SetDefaultColor(TColor value)
{
    defaultColor_ = value;
    if (SkinElementIndex == -1) Invalidate();
}

void TbsSkinPasswordEdit::SetCharCase(TEditCharCase value)
{
    if (value == charCase_) return;
    charCase_ = value;
    // Existing text is converted at once; going back to ecNormal leaves it as it is, because the
    // earlier case is not kept.
    if (!text_.empty() && value != TEditCharCase::ecNormal) SetTextBuf(text_);
}

void TbsSkinPasswordEdit::SetHideSelection(bool value)
{
    if (value == hideSelection_) return;
    hideSelection_ = value;
    Invalidate();
}

void TbsSkinPasswordEdit::SetPasswordKind(TbsPasswordKind value)
{
    if (value == passwordKind_) return;
    passwordKind_ = value;
    Invalidate();
}

void TbsSkinPasswordEdit::SetTextAlignment(TAlignment value)
{
    if (value == textAlignment_) return;
    textAlignment_ = value;
    Invalidate();
}

void TbsSkinPasswordEdit::SetTextBuf(const std::string& value)
{
    std::string v = value;
    if (!v.empty() && charCase_ == TEditCharCase::ecUpperCase) v = win::AnsiUpperCase(v);
    if (!v.empty() && charCase_ == TEditCharCase::ecLowerCase) v = win::AnsiLowerCase(v);
    // A real copy is needed here. SetCharCase passes text_ itself, so value then refers to the
    // string assigned below: with "abc" and upper case, value reads "ABC" after the assignment and
    // only old still holds "abc" for the comparison.
    const std::string old = text_;
    text_ = v;
    Invalidate();
    if (value != old) Change();
}

void TbsSkinPasswordEdit::Change()
{
    // The new text may be shorter or have other character boundaries, so the caret is snapped
    // again before the handler sees the control.
    if (GetEnabled() && HandleAllocated()) SetCursorPos(cursor_);
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- characters

int TbsSkinPasswordEdit::Snap(int pos) const
{
    // Walks from the start of the text because a trail byte can have the same value as a
    // single-byte character, so a boundary can't be found by looking at one byte. With a two-byte
    // character at offset 0, position 1 gives 0 and position 2 gives 2.
    pos = std::clamp(pos, 0, static_cast<int>(text_.size()));
    int i = 0;
    while (i < pos) {
        const int next = NextChar(i);
        if (next > pos) break;
        i = next;
    }
    return i;
}

int TbsSkinPasswordEdit::NextChar(int pos) const
{
    const int n = static_cast<int>(text_.size());
    if (pos >= n) return n;
    return pos + static_cast<int>(CharLen(text_, size_t(pos)));
}

int TbsSkinPasswordEdit::PrevChar(int pos) const
{
    if (pos <= 0) return 0;
    // One byte back may land inside a two-byte character, and Snap then returns its start: for one
    // at offsets 2 and 3, going back from 4 gives 2.
    return Snap(pos - 1);
}

// ---------------------------------------------------------------- caret and selection

int TbsSkinPasswordEdit::SelStart() const
{
    // The sign of selLength_ tells on which side of selRef_ the selection lies: selRef_ 5 with
    // length -3 covers offsets 2 to 4, so the start is 2.
    if (selLength_ > 0) return selRef_;
    if (selLength_ < 0) return selLength_ + selRef_;
    return cursor_;
}

std::string TbsSkinPasswordEdit::SelText() const
{
    // substr throws when the start is past the end, hence the clamp.
    const int s = std::clamp(SelStart(), 0, static_cast<int>(text_.size()));
    return text_.substr(size_t(s), size_t(SelLength()));
}

void TbsSkinPasswordEdit::SetCursorPos(int pos)
{
    cursor_ = Snap(pos);
    ScrollToCursor();
    // The reference is kept inside the text (a position beyond it would be
    // read by the next selection step).
    if (SelLength() == 0) selRef_ = cursor_;
    if (Focused_()) Invalidate();
}

void TbsSkinPasswordEdit::SetSelectionLength(int length)
{
    if (length == selLength_) return;
    selLength_ = length;
    Invalidate();
}

void TbsSkinPasswordEdit::SetSelectionStart(int pos)
{
    if (pos == selRef_) return;
    // Clearing the length first lets SetCursorPos replace selRef_ with the snapped position, which
    // it does only when nothing is selected.
    SetSelectionLength(0);
    selRef_ = pos;
    SetCursorPos(pos);
    Invalidate();
}

void TbsSkinPasswordEdit::SelectAll()
{
    const int n = static_cast<int>(text_.size());
    // The length is set last because SetSelectionStart clears it.
    SetCursorPos(n);
    SetSelectionStart(0);
    SetSelectionLength(n);
    Invalidate();
}

// ---------------------------------------------------------------- geometry

void TbsSkinPasswordEdit::GetTextRect(RECT& r)
{
    if (SkinElementIndex == -1) {
        r = {2, 2, GetWidth() - 2, GetHeight() - 2};
        return;
    }
    // SkinClientRect is in the element's own coordinates, so its right edge moves by the width the
    // box has beyond the element: 121 against 50 shifts it by 71.
    const int dw = GetWidth() - RectW(SkinRect);
    r = {SkinClientRect.left + 2, SkinClientRect.top, SkinClientRect.right + dw, SkinClientRect.bottom};
    // With the skin's font CalcSize has already made the height equal to the element's, so only
    // the other case needs a correction.
    if (!UseSkinFont) r.bottom += GetHeight() - RectH(SkinRect);
}

int TbsSkinPasswordEdit::GlyphCellWidth()
{
    RECT r;
    GetTextRect(r);
    // The cell width follows from the text height alone: 17 pixels high gives 8 + 3 = 11.
    return RectH(r) / 2 + 3;
}

int TbsSkinPasswordEdit::PosToX(int pos)
{
    RECT r;
    GetTextRect(r);
    const int n = static_cast<int>(text_.size()), cw = GlyphCellWidth();
    int x = r.left;
    // Position 0 stays at the left edge even when the text is scrolled, and DrawContent relies on
    // that for its first visible cell. Other positions count from firstVisible_: with 4 and cells
    // of 11, position 5 lies 22 pixels in, and position 1 lies 22 pixels left of the area.
    if (pos > 0) x += cw * (std::min(pos, n) - firstVisible_ + 1);
    const int area = RectW(r);
    // Alignment matters only while the whole text fits; the unused width then goes before the
    // text, and XToPos must subtract the same amount.
    if (n * cw < area) {
        const int free = area - n * cw;
        if (textAlignment_ == taRightJustify) x += free;
        if (textAlignment_ == taCenter) x += free / 2;
    }
    return x;
}

int TbsSkinPasswordEdit::XToPos(int x)
{
    const int n = static_cast<int>(text_.size());
    if (n == 0) return firstVisible_ - 1;
    RECT r;
    GetTextRect(r);
    const int cw = GlyphCellWidth(), area = RectW(r);
    if (n * cw < area) {
        const int free = area - n * cw;
        if (textAlignment_ == taRightJustify) x -= free;
        if (textAlignment_ == taCenter) x -= free / 2;
    }
    // The division picks the cell under x, and the result is the offset at its left edge. With
    // firstVisible_ 4 and cells of 11, a click 25 pixels in gives 3 + 2 = 5.
    return Snap(std::clamp(firstVisible_ - 1 + (x - r.left) / cw, 0, n));
}

void TbsSkinPasswordEdit::ScrollToCursor()
{
    RECT r;
    GetTextRect(r);
    const int cw = GlyphCellWidth(), area = RectW(r), n = static_cast<int>(text_.size());
    // On the way left, the byte just before the caret becomes the first one shown, so the user
    // sees what Backspace would remove. On the way right, the view advances until the caret fits:
    // 100 pixels, cells of 11 and caret 12 move firstVisible_ from 1 to 4, as 9 cells take 99. The
    // bound on n ends the loop in an area narrower than a cell.
    if (firstVisible_ > cursor_) {
        firstVisible_ = cursor_ == 0 ? 1 : cursor_;
    } else {
        while (cw * (cursor_ - firstVisible_ + 1) > area && firstVisible_ < n) ++firstVisible_;
    }
    Invalidate();
}

void TbsSkinPasswordEdit::GetSelectionRect(RECT& r)
{
    RECT t;
    GetTextRect(t);
    r = t;
    r.left = PosToX(SelStart());
    r.right = PosToX(SelStart() + SelLength());
    // A selection scrolled partly out of view is cut to the text area; with nothing selected both
    // edges coincide and the result is empty.
    IntersectRect(&r, &r, &t);
}

// ---------------------------------------------------------------- editing

void TbsSkinPasswordEdit::InsertText(const std::string& s)
{
    if (ReadOnly) return;
    // Taken before the text changes, because CM_TEXTCHANGED clears the selection and SelStart
    // would then return the caret instead.
    const int start = std::clamp(SelStart(), 0, static_cast<int>(text_.size()));
    std::string t = text_;
    t.erase(size_t(start), size_t(SelLength()));
    t.insert(size_t(start), s);
    // The limit counts bytes, and 0 means none. An insertion that would exceed it is refused
    // whole, not shortened: 6 bytes with 2 selected plus 5 pasted make 9, so a limit of 8 leaves
    // the text unchanged.
    if (maxLength_ == 0 || static_cast<int>(t.size()) <= maxLength_) {
        SetText(t);
        // Must follow SetText, since the position is clamped to the current text and may lie
        // beyond the end of the old one.
        SetCursorPos(start + static_cast<int>(s.size()));
    }
    SetSelectionLength(0);
}

void TbsSkinPasswordEdit::InsertChar(char ch)
{
    if (!ReadOnly) InsertText(std::string(1, ch));
}

void TbsSkinPasswordEdit::DeleteSelection()
{
    if (ReadOnly) return;
    // Read before SetText, which can reset the selection that SelStart is computed from.
    const int start = SelStart();
    std::string t = text_;
    t.erase(size_t(std::clamp(start, 0, static_cast<int>(t.size()))), size_t(SelLength()));
    SetText(t);
    SetCursorPos(start);
    SetSelectionLength(0);
}

void TbsSkinPasswordEdit::PasteFromClipboard()
{
    if (ReadOnly) return;
    InsertText(GetClipboardText());
}

int TbsSkinPasswordEdit::NextWordPos(int p) const
{
    const int n = static_cast<int>(text_.size());
    bool seenSpace = false, seenWord = false;
    p = std::max(p, 0);
    // Passes the rest of the current word and the spaces after it, stopping at the next word: in
    // "ab cd", 0 gives 3. The loop halts on the last byte, so without a space just seen one more
    // step is needed to reach the end: 3 gives 5.
    while (n >= p + 2 && !(text_[size_t(p)] != ' ' && seenSpace && seenWord)) {
        if (text_[size_t(p)] == ' ') {
            seenSpace = true;
        } else {
            seenWord = true;
            seenSpace = false;
        }
        ++p;
    }
    if (!seenSpace) ++p;
    return Snap(std::min(p, n));
}

int TbsSkinPasswordEdit::PrevWordPos(int p) const
{
    bool seenWord = false;
    // Skips spaces to the left, then the word before them: in "ab cd", 5 gives 3 and 3 gives 0.
    while (p > 0) {
        const bool space = text_[size_t(p - 1)] == ' ';
        if (space && seenWord) break;
        if (!space) seenWord = true;
        --p;
    }
    return Snap(p);
}

void TbsSkinPasswordEdit::SelectWord()
{
    SetSelectionStart(PrevWordPos(cursor_));
    // The range runs to the start of the next word, so the spaces after the word are selected with
    // it.
    SetSelectionLength(NextWordPos(SelStart()) - SelStart());
    SetCursorPos(SelStart() + SelLength());
}

// ---------------------------------------------------------------- keys and mouse

void TbsSkinPasswordEdit::KeyDown(WORD& key, TShiftState shift)
{
    TbsSkinCustomControl::KeyDown(key, shift);
    // The caret before the key is handled; the selection step below needs the distance moved.
    const int old = cursor_;
    switch (key) {
    case VK_BACK:
    case VK_DELETE:
        if (ReadOnly) break;
        if (SelLength() > 0) {
            DeleteSelection();
        } else if (!text_.empty()) {
            std::string t = text_;
            if (key == VK_DELETE) {
                t.erase(size_t(cursor_), size_t(NextChar(cursor_) - cursor_));
            } else {
                const int from = PrevChar(cursor_);
                t.erase(size_t(from), size_t(cursor_ - from));
                // The caret goes to the start of the removed character while the old text is still
                // in place: in "abc" with caret 2, it moves to 1 and the text becomes "ac".
                SetCursorPos(from);
            }
            SetText(t);
        }
        break;
    case VK_END: SetCursorPos(static_cast<int>(text_.size())); break;
    case VK_HOME: SetCursorPos(0); break;
    case VK_LEFT: SetCursorPos((shift & ssCtrl) ? PrevWordPos(cursor_) : PrevChar(cursor_)); break;
    case VK_RIGHT: SetCursorPos((shift & ssCtrl) ? NextWordPos(cursor_) : NextChar(cursor_)); break;
    case VK_INSERT:
        // Exactly Shift must be held among these three keys; the mask drops the other state bits,
        // such as mouse buttons.
        if ((shift & (ssShift | ssCtrl | ssAlt)) == ssShift) PasteFromClipboard();
        break;
    case 'V':
        if ((shift & (ssShift | ssCtrl | ssAlt)) == ssCtrl) PasteFromClipboard();
        break;
    default: break;
    }
    if (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT) {
        if (shift & ssShift) {
            // The reference follows the caret, and the signed length stretches back to where the
            // selection began. Shift+Right from 2 gives reference 3 and length -1, so byte 2 is
            // selected; Shift+Left then brings the length back to 0.
            selRef_ = cursor_;
            selLength_ += old - cursor_;
        } else {
            selLength_ = 0;
        }
        Invalidate();
    }
    // The calls in the switch ran with the old selection length, so a reference left behind by a
    // selection just dropped is brought to the caret only here.
    SetCursorPos(cursor_);
}

void TbsSkinPasswordEdit::KeyPress(char& key)
{
    TbsSkinCustomControl::KeyPress(key);
    const unsigned char k = static_cast<unsigned char>(key);
    // Control characters such as Backspace or the one sent by Ctrl+V are handled in KeyDown or
    // ignored, and they also end a half-received character.
    if (k < 32 || ReadOnly) {
        pendingLead_ = -1;
        return;
    }
    if (pendingLead_ >= 0) {
        const std::string both{static_cast<char>(pendingLead_), key};
        pendingLead_ = -1;
        // Both bytes go in together, so the length limit can't split them and the caret never has
        // to stop between them. If the second byte can't be a trail byte, the stored lead is
        // dropped and the key is treated as a new character.
        if (k >= 0x40 && k != 0x7F) {
            InsertText(both);
            return;
        }
    }
    if (IsDBCSLeadByte(k)) {
        pendingLead_ = k; // the trail byte follows in the next character message
        return;
    }
    InsertChar(key);
}

void TbsSkinPasswordEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
    if (button == TMouseButton::mbLeft) selecting_ = true;
    // Focus comes before the caret is placed, because WM_SETFOCUS moves the caret to 0 and may
    // select everything, which would undo the click.
    if (CanFocus()) SetFocus();
    if (button == TMouseButton::mbLeft) {
        SetCursorPos(XToPos(x));
        SetSelectionLength(0);
    }
}

void TbsSkinPasswordEdit::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseMove(shift, x, y);
    if (!selecting_) return;
    RECT r;
    GetTextRect(r);
    int p = XToPos(x);
    // Beyond the right edge the caret goes one character further than the pointer's cell, so the
    // text scrolls as the drag continues.
    if (x > r.right) p = NextChar(p);
    const int old = cursor_;
    SetCursorPos(p);
    selRef_ = cursor_;
    // Same bookkeeping as in KeyDown: dragging from 4 to 1 gives reference 1 and length 3, and
    // back to 2 gives reference 2 and length 2, so the end at 4 stays fixed.
    selLength_ += old - cursor_;
    Invalidate();
}

void TbsSkinPasswordEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
    selecting_ = false;
}

void TbsSkinPasswordEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_SETFOCUS:
        TbsSkinCustomControl::Dispatch(m);
        // A lead byte typed before the focus changed must not join a character typed afterwards.
        pendingLead_ = -1;
        SetCursorPos(0);
        if (autoSelect_) SelectAll();
        Invalidate();
        return;
    case WM_KILLFOCUS:
        TbsSkinCustomControl::Dispatch(m);
        pendingLead_ = -1;
        Invalidate();
        return;
    case WM_GETDLGCODE:
        TbsSkinCustomControl::Dispatch(m);
        // Set after the base call so that its answer is replaced.
        m.Result = kDialogCode;
        return;
    case WM_LBUTTONDBLCLK:
        TbsSkinCustomControl::Dispatch(m);
        // Ends the drag, so that moving the mouse before the button is released leaves the word
        // selection alone.
        selecting_ = false;
        SelectWord();
        return;
    case CM_TEXTCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        // The old offsets refer to the previous text.
        SetSelectionLength(0);
        Invalidate();
        return;
    case CM_ENABLEDCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        if (HandleAllocated()) Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TbsSkinCustomControl::Dispatch(m);
        mouseIn_ = m.Msg == CM_MOUSEENTER;
        // A focused box is already drawn in its active look, so the mouse changes nothing there.
        if (!Focused_()) Invalidate();
        return;
    default: break;
    }
    TbsSkinCustomControl::Dispatch(m);
}

// ---------------------------------------------------------------- painting

void TbsSkinPasswordEdit::CreateControlDefaultImage(TbsBitmap& b)
{
    const int w = GetWidth(), h = GetHeight();
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetColor(clBtnShadow);
    c->FillRect(RECT{0, 0, w, h});
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(RECT{1, 1, w - 1, h - 1});
    // Off, the box looks off, as a plain edit does.
    c->Brush()->SetColor(GetEnabled() ? defaultColor_ : clBtnFace);
    // The two one-pixel borders match the 2-pixel inset GetTextRect uses without a skin.
    c->FillRect(RECT{2, 2, w - 2, h - 2});
    DrawContent(b);
}

void TbsSkinPasswordEdit::CreateControlSkinImage(TbsBitmap& b)
{
    if (!Picture || !Picture->Handle()) {
        CreateControlDefaultImage(b);
        return;
    }
    const RECT src = (mouseIn_ || Focused_()) ? activeSkinRect_ : SkinRect;
    TbsBitmapDC pic(Picture->Handle());
    if (UseSkinFont) {
        BuildHStripImage(leftFrame_, rightFrame_, b, pic, src, GetWidth(), GetHeight(), StretchEffect);
    } else {
        // Here the box may differ in height from the element, so the strip is built at the
        // element's height and then stretched as a whole.
        TbsBitmap strip;
        BuildHStripImage(leftFrame_, rightFrame_, strip, pic, src, GetWidth(), RectH(SkinRect), StretchEffect);
        StretchBlt(b.DC(), 0, 0, GetWidth(), GetHeight(), strip.DC(), 0, 0, strip.Width(), strip.Height(), SRCCOPY);
    }
    DrawContent(b);
}

TColor TbsSkinPasswordEdit::GlyphColor()
{
    if (!GetEnabled()) return SkinElementIndex == -1 ? clGrayText : disabledFontColor_;
    if (SkinElementIndex == -1) return DefaultFont()->GetColor();
    return (mouseIn_ || Focused_()) ? activeFontColor_ : fontColor_;
}

void TbsSkinPasswordEdit::DrawGlyph(TCanvas* c, const RECT& cell, bool selected)
{
    const TColor color = selected && GetEnabled() ? clHighlightText : GlyphColor();
    const int cw = RectW(cell), ch = RectH(cell);
    RECT g = cell;
    // Makes the shape square and centred: a cell of 11 by 17 shrinks by 2 at the sides and 5 above
    // and below, leaving 7 by 7.
    InflateRect(&g, -2, (cw - ch) / 2 - 2);
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(color);
    c->Pen()->SetColor(color);
    switch (passwordKind_) {
    case TbsPasswordKind::pkRoundRect:
        c->RoundRect(g.left, g.top + 1, g.right, g.bottom, RectW(g) / 2, RectW(g) / 2);
        break;
    case TbsPasswordKind::pkRect: c->FillRect(g); break;
    case TbsPasswordKind::pkTriangle: {
        int w = RectW(g);
        // An odd width gives the tip of the triangle a middle column.
        if (w % 2 == 0) ++w;
        const int left = cell.left + (cw - w) / 2, top = cell.top + (ch - w) / 2;
        const POINT pts[3] = {{left + w / 2 + 1, top}, {left + w, top + w}, {left, top + w}};
        c->Polygon(pts, 3);
        break;
    }
    }
}

void TbsSkinPasswordEdit::DrawContent(TbsBitmap& b)
{
    TCanvas* c = b.GetCanvas();
    RECT t;
    GetTextRect(t);
    const bool showSel = Focused_() || !hideSelection_;
    RECT sel{};
    if (showSel) {
        GetSelectionRect(sel);
        if (!IsEmptyRect(sel)) {
            c->Brush()->SetColor(clHighlight);
            c->FillRect(sel);
        }
    }
    const int cw = GlyphCellWidth(), x0 = PosToX(0);
    const int n = static_cast<int>(text_.size()) - firstVisible_ + 1;
    for (int i = 0; i < n; ++i) {
        const RECT cell{x0 + i * cw, t.top, x0 + (i + 1) * cw, t.bottom};
        // A cell that would cross the right edge is left out instead of being cut.
        if (cell.right <= t.right) DrawGlyph(c, cell, false);
    }
    if (showSel && SelLength() > 0) {
        // sel.left is already cut to the text area, so bytes scrolled out on the left must not be
        // counted. With firstVisible_ 4, start 1 and length 5, 2 are hidden and 3 are redrawn over
        // the first pass in the highlight text colour.
        const int hidden = std::max(0, firstVisible_ - 1 - SelStart());
        const int shown = SelLength() - hidden;
        for (int i = 0; i < shown; ++i) {
            const RECT cell{sel.left + i * cw, t.top, sel.left + (i + 1) * cw, t.bottom};
            if (cell.right <= sel.right) DrawGlyph(c, cell, true);
        }
    }
    if (Focused_() && !(ComponentState() & csDesigning)) {
        // The caret is part of the picture, not a system caret, so each move needs the repaint
        // that SetCursorPos requests.
        const int x = PosToX(cursor_);
        c->Brush()->SetColor(GlyphColor());
        c->FillRect(RECT{x, t.top, x + 1, t.bottom});
    }
    c->Refresh();
}
