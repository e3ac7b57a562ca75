/*
 * Measures, fits and paints what skinned controls show on a DC: text, glyphs with captions,
 * arrows, caption-button marks and soft glows. Line shapes borrow their pen from PenScope, and the
 * glyph-and-caption calls share PlaceAndDrawCaption, which gets its positions from
 * CalcButtonLayout. Glow and reflection text is first drawn red on an off-screen bitmap, whose red
 * channel then becomes the alpha of the wanted colour. ParentImage paints what lies behind a
 * control by running the parent and the lower windowless siblings on a shifted DC. State that
 * outlives a call is the Windows version, the table behind User32Entries and the last wide glow of
 * each thread.
 */
#include "skin/data/bsUtils.h"

#include "platform/components/Canvas.h"
#include "platform/components/ImageList.h"

#include "skin/data/bsPngImage.h"
#include "platform/win/Encoding.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/Font.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cstring>
#include <memory>

using win::COLORREF;
using win::HDC;
using win::POINT;
using win::RECT;

// ---- rectangles, numbers, colours ------------------------------------------

bool RectInRect(const RECT& r1, const RECT& r2)
{
    // PtInRect leaves out the right and bottom edges, so r1 must end before r2 does: {0,0,10,10}
    // does not lie in an equal rectangle, because the point (10,10) is outside it.
    return win::PtInRect(&r2, POINT{r1.left, r1.top}) && win::PtInRect(&r2, POINT{r1.right, r1.bottom});
}

bool RectOverlapsVert(const RECT& r1, const RECT& r2)
{
    // Both x values come from r2 itself, so only rows decide. With r2 on rows 10 to 20, an r1
    // whose bottom is 10 counts and an r1 whose top is 20 does not.
    return win::PtInRect(&r2, POINT{r2.left + 1, r1.top}) || win::PtInRect(&r2, POINT{r2.right - 1, r1.bottom});
}

void CenterRectIn(RECT& r, const RECT& bounds, RECT& result)
{
    // r is moved as well as result, so the caller's input changes. A 20 by 10 rectangle in
    // {100,50,200,90} shifts by (40,15) inside the bounds and ends as {140,65,160,75}.
    const int w = RectWidth(r), h = RectHeight(r);
    r = RECT{0, 0, w, h};
    win::OffsetRect(&r, (RectWidth(bounds) - w) / 2, (RectHeight(bounds) - h) / 2);
    win::OffsetRect(&r, bounds.left, bounds.top);
    result = r;
}

COLORREF ColorToRGB(COLORREF color)
{
    // The top bit marks a system colour whose index is in the low byte; other values are already
    // RGB and pass through.
    return (color & 0x80000000u) ? win::GetSysColor(static_cast<int>(color & 0xFF)) : color;
}

COLORREF MiddleColor(COLORREF color1, COLORREF color2)
{
    // System colours are resolved first, since averaging their indexes would mean nothing. The
    // shift rounds down: 255 and 0 give 127.
    const COLORREF a = ColorToRGB(color1), b = ColorToRGB(color2);
    return win::RGB(static_cast<win::BYTE>((win::GetRValue(a) + win::GetRValue(b)) >> 1),
                    static_cast<win::BYTE>((win::GetGValue(a) + win::GetGValue(b)) >> 1),
                    static_cast<win::BYTE>((win::GetBValue(a) + win::GetBValue(b)) >> 1));
}

// ---- versions, monitors, layered windows -------------------------------------

namespace {

// Until SetWindowsVersion is called these defaults hold, so IsWindows7 answers true.
struct Version {
    int major = 6;
    int minor = 1;
};

Version& CurrentVersion()
{
    // Built at the first call, so it can be used during the start-up of other static objects; the
    // setter and all the version tests share this one value.
    static Version v;
    return v;
}

} // namespace

void GetWindowsVersion(int& major, int& minor)
{
    major = CurrentVersion().major;
    minor = CurrentVersion().minor;
}

void SetWindowsVersion(int major, int minor) { CurrentVersion() = Version{major, minor}; }

bool IsWindows7() { return CurrentVersion().major == 6 && CurrentVersion().minor == 1; }
bool IsVistaOrLater() { return CurrentVersion().major > 5; }
bool IsWinXPOrLater()
{
    const auto [major, minor] = CurrentVersion();
    return major > 5 || (major == 5 && minor == 1);
}
bool IsWin2000OrLater()
{
    const auto [major, minor] = CurrentVersion();
    return major > 5 || (major == 5 && minor >= 0 && minor <= 2);
}

void SetLayeredWindowAlpha(win::HWND handle, uint8_t alpha)
{
    // An entry may be unset; the call then does nothing.
    const auto& entries = User32Entries();
    if (entries.SetLayeredWindowAttributes) entries.SetLayeredWindowAttributes(handle, alpha);
}

// The layer has no per-monitor queries, so several monitors are never
// reported even where the display has them.
bool IsMultiMonitor() { return false; }

void GetScreenArea(bool workArea, RECT& r)
{
    const auto& entries = User32Entries();
    // A missing work-area entry falls back to the whole screen, and with neither entry the result
    // is an empty rectangle.
    if (workArea && entries.WorkArea)
        r = entries.WorkArea();
    else if (entries.ScreenRect)
        r = entries.ScreenRect();
    else
        r = RECT{};
    // A full-screen answer is moved to start at (0,0) and keeps its size; a work area keeps its
    // place, because its left and top may be taken up by bars.
    if (!workArea) r = RECT{0, 0, RectWidth(r), RectHeight(r)};
}

void GetMonitorArea(win::HWND /*handle*/, bool workArea, RECT& r)
{
    // With one monitor the screen is the monitor.
    GetScreenArea(workArea, r);
}

POINT PopupPlace(const RECT& anchor, win::SIZE popup, const RECT& work)
{
    // Opens below the anchor and flips above it when the bottom would be passed. For anchor
    // {10,560,90,580}, a 100 by 200 popup and work area {0,0,800,600}, 580 + 200 is past 600, so y
    // becomes 560 - 200 = 360 and the place is (10,360).
    int x = anchor.left, y = anchor.bottom;
    if (y + popup.cy > work.bottom) y = anchor.top - popup.cy;
    // The max comes last, so a popup larger than the work area keeps its left and top edges in
    // view and runs over at the right and bottom.
    x = std::max(std::min(x, static_cast<int>(work.right) - popup.cx), static_cast<int>(work.left));
    y = std::max(std::min(y, static_cast<int>(work.bottom) - popup.cy), static_cast<int>(work.top));
    return POINT{x, y};
}

// ---- text --------------------------------------------------------------------

namespace {

// Gives lfHeight with its sign, which is negative for a font asked for by character height. A
// failed read gives 0, which the parity tests take as even.
int FontHeight(HDC dc)
{
    win::DcDrawState st;
    win::LOGFONTA lf;
    if (!win::GetDcDrawState(dc, &st)) return 0;
    win::HFONT font = st.font ? st.font : win::GetStockFont(win::SYSTEM_FONT);
    return win::GetFontLogFont(font, &lf) ? lf.lfHeight : 0;
}

void OddHeightRule(HDC dc, RECT& r)
{
    // Compared with 0 and not with 1, because a negative odd height leaves -1: -11 % 2 is -1.
    if (FontHeight(dc) % 2 != 0) r.top -= 1;
}

int TextWidth(HDC dc, std::string_view text)
{
    win::SIZE sz;
    // A failed measurement counts as width 0, so FitTextToWidth then takes the text as fitting any
    // width from 0 up.
    return win::GetTextExtentPoint32(dc, text, static_cast<int>(text.size()), &sz) ? sz.cx : 0;
}

int TextHeight(HDC dc, std::string_view text)
{
    win::SIZE sz;
    return win::GetTextExtentPoint32(dc, text, static_cast<int>(text.size()), &sz) ? sz.cy : 0;
}

// The start of the last whole CP936 character of text.
size_t LastCharStart(std::string_view text)
{
    // Walks from the front, because a trail byte can have the value of a lead byte and a backward
    // step could not tell them apart. Empty text gives 0.
    size_t i = 0, last = 0;
    while (i < text.size()) {
        last = i;
        i += win::CharLen(text, i);
    }
    return last;
}

// The canvas TextRect: clipped to r, the rectangle filled first unless the
// background is transparent.
void TextRect(HDC dc, const RECT& r, int x, int y, std::string_view text)
{
    const win::UINT options = win::ETO_CLIPPED | (win::GetBkMode(dc) == win::OPAQUE ? win::ETO_OPAQUE : 0);
    win::ExtTextOut(dc, x, y, options, &r, text, static_cast<int>(text.size()));
}

void DrawSingleLine(HDC dc, std::string_view text, RECT r, win::UINT format)
{
    // r is a copy, so the moved top never reaches the caller.
    OddHeightRule(dc, r);
    win::DrawText(dc, text, static_cast<int>(text.size()), &r, format);
}

} // namespace

int DrawTextWide(HDC dc, std::u16string_view text, RECT& r, win::UINT format)
{
    // With DT_CALCRECT nothing is drawn and r is resized to the text, which is what WideTextWidth
    // and WideTextHeight read back.
    return win::DrawTextW(dc, text, static_cast<int>(text.size()), &r, format);
}

int WideTextWidth(HDC dc, std::u16string_view text)
{
    RECT r{};
    // DT_SINGLELINE is not given, so line breaks count: the width is that of the widest line.
    DrawTextWide(dc, text, r, win::DT_CALCRECT);
    return RectWidth(r);
}

int WideTextHeight(HDC dc, std::u16string_view text)
{
    RECT r{};
    DrawTextWide(dc, text, r, win::DT_CALCRECT);
    return RectHeight(r);
}

void FitWideTextToWidth(HDC dc, std::u16string& text, int maxWidth)
{
    if (WideTextWidth(dc, text) <= maxWidth) return;
    // The dots are measured together with the text, so the final string fits. If even the dots are
    // too wide, the loop stops at empty text and "..." is the result.
    while (!text.empty() && WideTextWidth(dc, text + u"...") > maxWidth) {
        text.pop_back();
        // A surrogate pair goes as one character.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
    }
    text += u"...";
}

void FitTextToWidth(HDC dc, std::string& text, int maxWidth)
{
    // Text that fits stays as it is, without dots. Otherwise whole CP936 characters are cut from
    // the end, so a double-byte character is never left halved; as in the wide version, bare dots
    // may remain.
    if (TextWidth(dc, text) <= maxWidth) return;
    while (!text.empty() && TextWidth(dc, text + "...") > maxWidth) text.resize(LastCharStart(text));
    text += "...";
}

void DrawTextCentered(HDC dc, std::string_view text, RECT r)
{
    if (text.empty()) return;
    // Two more pixels of width move the centre, and so the text, one pixel to the right.
    if (text[0] == 'W') r.right += 2;
    DrawSingleLine(dc, text, r, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER);
}

void DrawTextVCentered(HDC dc, std::string_view text, RECT r)
{
    if (text.empty()) return;
    DrawSingleLine(dc, text, r, win::DT_SINGLELINE | win::DT_VCENTER);
}

void DrawTextAligned(HDC dc, std::string_view text, RECT r, int alignment)
{
    if (text.empty()) return;
    win::UINT format = win::DT_SINGLELINE | win::DT_VCENTER;
    // 1 is right and 2 is centre; other values keep the left alignment that DrawText uses by
    // default.
    if (alignment == 1) format |= win::DT_RIGHT;
    if (alignment == 2) format |= win::DT_CENTER;
    DrawSingleLine(dc, text, r, format);
}

void DrawMultiLineText(HDC dc, std::string_view text, RECT r, bool breakLongWords)
{
    if (text.empty()) return;
    // Words wider than r are treated character by character before the text is drawn, because
    // DT_WORDBREAK breaks only between words. Each word is measured again as it grows: words that
    // fit are copied unchanged, and a word that is too wide gets a break or dots.
    OddHeightRule(dc, r);
    auto wordWidth = [dc](const std::string& word) {
        RECT m{};
        win::DrawText(dc, word, static_cast<int>(word.size()), &m, win::DT_CALCRECT);
        return RectWidth(m);
    };
    // Result characters are kept whole, so "..." never splits one.
    std::vector<std::string> result;
    std::string word;
    const int width = RectWidth(r);
    bool skipping = false;
    for (size_t i = 0; i < text.size();) {
        const size_t len = win::CharLen(text, i);
        const std::string ch(text.substr(i, len));
        i += len;
        // A space ends the word and also the skipping of a cut word's tail.
        if (ch == " ") {
            skipping = false;
            result.push_back(ch);
            word.clear();
            continue;
        }
        if (skipping) continue;
        word += ch;
        if (wordWidth(word) <= width) {
            result.push_back(ch);
        } else if (breakLongWords) {
            // The added space gives DrawText a place to break inside the long word.
            result.push_back(" ");
            result.push_back(ch);
            word.clear();
        } else {
            // The last three characters give way to the dots. With room for six characters,
            // "abcdefgh" has "abcdef" in result when "g" fails, becomes "abc...", and "h" is
            // skipped. With three characters or fewer in result no dots are added.
            if (result.size() > 3) {
                result.resize(result.size() - 3);
                result.insert(result.end(), {".", ".", "."});
            }
            result.push_back(" ");
            skipping = true;
        }
    }
    std::string out;
    for (const auto& c : result) out += c;
    // DrawText breaks the lines itself, at the spaces of the prepared string.
    win::DrawText(dc, out, static_cast<int>(out.size()), &r, win::DT_WORDBREAK | win::DT_CENTER);
}

void DrawRectText(HDC dc, std::string_view text, const RECT& r) { DrawRectTextOffset(dc, text, r, 0); }

void DrawRectTextOffset(HDC dc, std::string_view text, const RECT& r, int offset)
{
    if (text.empty()) return;
    // With top 10, height 21 and text height 14 this is 10 + 10 - 7 = 13.
    int y = r.top + RectHeight(r) / 2 - TextHeight(dc, text) / 2;
    // The same one-pixel lift that OddHeightRule gives, applied to y because TextRect takes a
    // position; r itself must stay as it is, being also the clip.
    if (FontHeight(dc) % 2 != 0) y -= 1;
    TextRect(dc, r, r.left + offset + 2, y, text);
}

// ---- glyph and caption ---------------------------------------------------------

void CalcButtonLayout(int layout, const RECT& r, int gw, int gh, int tw, int th, int margin, int spacing,
                      POINT& glyph, POINT& text)
{
    // An unknown layout keeps both points at the top left of r.
    glyph = text = POINT{r.left, r.top};
    // Without a glyph there is nothing to keep apart, and a leftover gap would push the caption
    // off centre.
    if (gw == 0) spacing = 0;
    const int cx = r.left + RectWidth(r) / 2, cy = r.top + RectHeight(r) / 2;
    // Half the size of glyph, gap and caption taken as one block; hw serves the side-by-side
    // layouts and hh the stacked ones.
    const int hw = (gw + tw + spacing) / 2, hh = (th + gh + spacing) / 2;
    const int gx0 = cx - gw / 2, tx0 = cx - tw / 2, ty0 = cy - th / 2, gy0 = cy - gh / 2;
    // A margin of -1 centres the block; another value is the glyph's distance from its edge, and
    // the caption follows the glyph.
    const bool centred = margin == -1;
    switch (layout) {
    case blGlyphLeft:
        // Centred in {0,0,100,20} with a 16 by 16 glyph, a 40 by 12 caption and spacing 4, hw is
        // 30: the glyph goes to (20,2) and the caption to (40,4). The glyph ends at 36, which
        // leaves the gap of 4.
        glyph = centred ? POINT{cx - hw, gy0} : POINT{r.left + margin, gy0};
        text = centred ? POINT{cx + hw - tw, ty0} : POINT{r.left + margin + gw + spacing, ty0};
        break;
    case blGlyphRight:
        glyph = centred ? POINT{cx + hw - gw, gy0} : POINT{r.right - gw - margin, gy0};
        // Uses glyph.x, so the glyph has to be placed first; the top and bottom layouts depend on
        // glyph.y in the same way.
        text = centred ? POINT{cx - hw, ty0} : POINT{glyph.x - spacing - tw, ty0};
        break;
    case blGlyphTop:
        glyph = centred ? POINT{gx0, cy - hh} : POINT{gx0, r.top + margin};
        text = centred ? POINT{tx0, cy + hh - th} : POINT{tx0, glyph.y + gh + spacing};
        break;
    case blGlyphBottom:
        glyph = centred ? POINT{gx0, cy + hh - gh} : POINT{gx0, r.bottom - gh - margin};
        text = centred ? POINT{tx0, cy - hh} : POINT{tx0, glyph.y - spacing - th};
        break;
    default:
        break;
    }
}

namespace {

// Pen (and optionally brush) of one colour for the duration of a shape.
class PenScope {
public:
    PenScope(HDC dc, COLORREF color, bool solidBrush = false, bool nullBrush = false) : dc_(dc)
    {
        pen_ = win::CreatePen(win::PS_SOLID, 1, color);
        oldPen_ = win::SelectObject(dc, pen_);
        // solidBrush wins if both flags are set. With neither, the brush of the DC stays selected
        // and oldBrush_ stays 0, so the destructor leaves it alone.
        if (solidBrush) {
            brush_ = win::CreateSolidBrush(color);
            oldBrush_ = win::SelectObject(dc, brush_);
        } else if (nullBrush) {
            // The stock brush is not put into brush_, so the destructor does not delete it.
            oldBrush_ = win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
        }
    }
    ~PenScope()
    {
        // The old objects go back before the deletes, because GDI does not delete an object that
        // is still selected into a DC.
        if (oldBrush_) win::SelectObject(dc_, oldBrush_);
        if (brush_) win::DeleteObject(brush_);
        if (oldPen_) win::SelectObject(dc_, oldPen_);
        win::DeleteObject(pen_);
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    HDC dc_;
    win::HPEN pen_ = 0;
    win::HBRUSH brush_ = 0;
    win::HGDIOBJ oldPen_ = 0;
    win::HGDIOBJ oldBrush_ = 0;
};

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    // LineTo leaves out its end point, so callers pass one step past the last pixel: x from 2 to 5
    // paints pixels 2, 3 and 4.
    win::MoveToEx(dc, x1, y1, nullptr);
    win::LineTo(dc, x2, y2);
}

// Three horizontal lines of the mark under a glyph or caption.
void MarkLines(HDC dc, COLORREF color, int left, int right, int firstRow)
{
    PenScope pen(dc, color);
    for (int i = 0; i < 3; ++i) Line(dc, left, firstRow + i, right, firstRow + i);
}

void SolidMark(HDC dc, COLORREF color, const RECT& r)
{
    // Pen and brush have the same colour, so the outline melts into the filling; the right and
    // bottom edges of r are not painted.
    PenScope pen(dc, color, true);
    win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// The sizes stay 0 when there is no usable glyph, so the layout code needs no separate case for a
// caption alone.
struct FaceParts {
    int gw = 0, gh = 0;
    bool glyph = false;
};

// Measures the caption, places glyph and caption and draws the caption.
void PlaceAndDrawCaption(HDC dc, const RECT& r, int margin, bool down, std::string_view caption, int layout,
                         int spacing, const FaceParts& g, bool centred, POINT& gp, RECT& captionRect)
{
    int tw = 0, th = 0;
    if (!caption.empty()) {
        // The glyph's share is taken off the side it sits on before measuring, so a long caption
        // wraps beside or under it. Spacing and margin are not taken off.
        RECT m{0, 0, RectWidth(r), RectHeight(r)};
        if (layout == blGlyphLeft || layout == blGlyphRight)
            m.right -= g.gw;
        else
            m.bottom -= g.gh;
        win::DrawText(dc, caption, static_cast<int>(caption.size()), &m,
                      win::DT_CALCRECT | win::DT_EXPANDTABS | win::DT_WORDBREAK);
        tw = RectWidth(m);
        th = RectHeight(m);
    }
    POINT tp;
    CalcButtonLayout(layout, r, g.gw, g.gh, tw, th, margin, spacing, gp, tp);
    // A pressed button moves glyph and caption together by one pixel, after the layout, so their
    // distance stays the same.
    if (down) {
        gp.x += 1;
        gp.y += 1;
        tp.x += 1;
        tp.y += 1;
    }
    // Two pixels wider than measured. The caller gets this rectangle without the odd-height shift,
    // which goes only to the copy cr, so mark lines placed by it do not depend on the font. For an
    // empty caption it has no height, and callers do not use it then.
    captionRect = RECT{tp.x, tp.y, tp.x + tw + 2, tp.y + th};
    if (caption.empty()) return;
    RECT cr = captionRect;
    OddHeightRule(dc, cr);
    win::DrawText(dc, caption, static_cast<int>(caption.size()), &cr,
                  win::DT_EXPANDTABS | win::DT_WORDBREAK | win::DT_VCENTER | (centred ? win::DT_CENTER : 0));
}

void ImageAndText(HDC dc, const RECT& r, int margin, COLORREF markColor, bool showMark, bool enabled, bool down,
                  const IbsImageList* list, int index, std::string_view caption, int layout, int spacing,
                  bool centred)
{
    FaceParts g;
    // A null list or an index out of range, such as -1, means no glyph; the mark then goes to the
    // caption.
    if (list && index >= 0 && index < list->GetCount()) {
        g.gw = list->GetWidth();
        g.gh = list->GetHeight();
        g.glyph = true;
    }
    win::SetBkMode(dc, win::TRANSPARENT);
    POINT gp;
    RECT cr;
    PlaceAndDrawCaption(dc, r, margin, down, caption, layout, spacing, g, centred, gp, cr);
    if (g.glyph) {
        list->Draw(dc, gp.x, gp.y, index, enabled);
        // A 16-pixel glyph at y 10 fills rows 10 to 25 and the mark takes rows 24 to 26: two over
        // its foot and one below.
        if (showMark) MarkLines(dc, markColor, gp.x, gp.x + list->GetWidth(), gp.y + list->GetHeight() - 2);
    } else if (showMark) {
        // With neither glyph nor caption there is nothing to underline, so the mark fills the face
        // of the button instead.
        if (!caption.empty())
            MarkLines(dc, markColor, cr.left, cr.right, cr.bottom - 1);
        else
            SolidMark(dc, markColor, RECT{r.left + 4, r.top + 4, r.right - 2, r.bottom - 4});
    }
}

} // namespace

void DrawImageAndText(HDC dc, const RECT& r, int margin, COLORREF markColor, bool showMark, bool enabled, bool down,
                      const IbsImageList* imageList, int imageIndex, std::string_view caption, int layout,
                      int spacing)
{
    ImageAndText(dc, r, margin, markColor, showMark, enabled, down, imageList, imageIndex, caption, layout, spacing,
                 true);
}

void DrawImageAndTextLeft(HDC dc, const RECT& r, int margin, COLORREF markColor, bool showMark, bool enabled,
                          bool down, const IbsImageList* imageList, int imageIndex, std::string_view caption,
                          int layout, int spacing)
{
    ImageAndText(dc, r, margin, markColor, showMark, enabled, down, imageList, imageIndex, caption, layout, spacing,
                 false);
}

void DrawGlyphAndText(HDC dc, const RECT& r, int margin, COLORREF markColor, bool showMark, bool down,
                      int glyphIndex, TbsNumGlyphs numGlyphs, const TbsPictureRef& glyph, std::string_view caption,
                      int layout, int spacing)
{
    FaceParts g;
    // The test for numGlyphs stands before the division, and a strip narrower than its frame count
    // is taken as no glyph. A strip 64 wide with 4 frames gives frames of 16.
    if (!glyph.Empty() && numGlyphs > 0 && glyph.width / numGlyphs > 0) {
        g.gw = glyph.width / numGlyphs;
        g.gh = glyph.height;
        g.glyph = true;
    }
    if (!caption.empty()) win::SetBkMode(dc, win::TRANSPARENT);
    POINT gp;
    RECT cr;
    PlaceAndDrawCaption(dc, r, margin, down, caption, layout, spacing, g, true, gp, cr);
    if (g.glyph) {
        DrawGlyphStripFrame(dc, gp.x, gp.y, glyphIndex, numGlyphs, glyph);
        if (showMark) MarkLines(dc, markColor, gp.x, gp.x + g.gw, gp.y + g.gh - 2);
    } else if (showMark) {
        // The same choice as in ImageAndText, except that here the filled mark of a pressed button
        // sits one row lower.
        if (!caption.empty())
            MarkLines(dc, markColor, cr.left, cr.right, cr.bottom - 1);
        else if (down)
            SolidMark(dc, markColor, RECT{r.left + 4, r.top + 5, r.right - 2, r.bottom - 3});
        else
            SolidMark(dc, markColor, RECT{r.left + 4, r.top + 4, r.right - 2, r.bottom - 4});
    }
}

// ---- parent background ---------------------------------------------------------

namespace {

// csPaintCopy on a control for a scope, removed also when painting throws.
class PaintCopyScope {
public:
    // The control must not be null. The end of the scope sets the flag to false rather than to its
    // former value, so two scopes on one control must not nest.
    explicit PaintCopyScope(IbsPaintControl* c) : c_(c) { c_->SetPaintCopy(true); }
    ~PaintCopyScope() { c_->SetPaintCopy(false); }
    PaintCopyScope(const PaintCopyScope&) = delete;
    PaintCopyScope& operator=(const PaintCopyScope&) = delete;

private:
    IbsPaintControl* c_;
};

// Saves origin, clip and selected objects together. Restoring by the saved number also drops any
// saves that painting code left on top.
class DcStateScope {
public:
    explicit DcStateScope(HDC dc) : dc_(dc), saved_(win::SaveDC(dc)) {}
    ~DcStateScope() { win::RestoreDC(dc_, saved_); }
    DcStateScope(const DcStateScope&) = delete;
    DcStateScope& operator=(const DcStateScope&) = delete;

private:
    HDC dc_;
    int saved_;
};

// Paints onto dc what would show if control were not there: the parent's background first, then
// the windowless siblings beneath it, in list order. The point shift of the control lands on the
// origin of dc. A null control or one without a parent paints nothing.
void ParentImage(IbsPaintControl* control, POINT shift, HDC dc)
{
    if (!control) return;
    IbsPaintControl* parent = control->GetParent();
    if (!parent) return;
    PaintCopyScope parentCopy(parent);
    const RECT bounds = control->GetBoundsRect();
    {
        DcStateScope state(dc);
        // For a control at (30,40) in its parent and no shift the origin becomes (-30,-40), so
        // parent pixel (30,40) falls on (0,0). The origin is set and not added to, so one the
        // caller had set does not count here.
        win::SetViewportOrgEx(dc, -bounds.left - shift.x, -bounds.top - shift.y, nullptr);
        const win::SIZE client = parent->GetClientSize();
        // Clipped after the origin is set, because the clip is given in the parent's client
        // coordinates.
        win::IntersectClipRect(dc, 0, 0, client.cx, client.cy);
        parent->EraseBackground(dc);
        // A form gives only its erased background; another parent also paints its own face.
        if (!parent->IsForm()) parent->PaintWindow(dc);
    }
    for (int i = 0, n = parent->GetControlCount(); i < n; ++i) {
        IbsPaintControl* sibling = parent->GetControl(i);
        // Siblings after the control in the list are not painted, since they lie above it.
        if (sibling == control) break;
        // Only windowless siblings draw on the parent's surface; one with a window of its own
        // shows itself.
        if (!sibling || !sibling->IsVisible() || !sibling->IsWindowless()) continue;
        const RECT sb = sibling->GetBoundsRect();
        RECT common;
        // Both rectangles are in parent coordinates, so siblings that do not touch the control are
        // skipped before any state is saved.
        if (!win::IntersectRect(&common, &sb, &bounds)) continue;
        PaintCopyScope siblingCopy(sibling);
        DcStateScope state(dc);
        // Each sibling paints from its own (0,0). One at (50,40) behind a control at (30,40) gets
        // origin (20,0), and the clip keeps it within its own size.
        win::SetViewportOrgEx(dc, sb.left - bounds.left - shift.x, sb.top - bounds.top - shift.y, nullptr);
        win::IntersectClipRect(dc, 0, 0, RectWidth(sb), RectHeight(sb));
        sibling->PaintTo(dc);
    }
}

} // namespace

void DrawParentImage(IbsPaintControl* control, HDC dc) { ParentImage(control, POINT{0, 0}, dc); }

void DrawParentImageRect(IbsPaintControl* control, const RECT& r, HDC dc)
{
    // r is in the control's coordinates; only its top left is used, so the caller clips dc if the
    // size matters.
    ParentImage(control, POINT{r.left, r.top}, dc);
}

// ---- small shapes and caption-button glyphs ------------------------------------

void DrawSmallDownArrow(HDC dc, const RECT& r, COLORREF color)
{
    PenScope pen(dc, color);
    // Rows of 5, 3 and 1 pixels, centred on cx.
    const int cx = r.left + RectWidth(r) / 2, cy = r.top + RectHeight(r) / 2;
    Line(dc, cx - 2, cy, cx + 3, cy);
    Line(dc, cx - 1, cy + 1, cx + 2, cy + 1);
    Line(dc, cx, cy + 2, cx + 1, cy + 2);
}

namespace {

void Arrow(HDC dc, const RECT& r, COLORREF color, int kind, int n)
{
    // Tested before PenScope, so an unknown kind makes no pen.
    if (kind < 1 || kind > 4) return;
    PenScope pen(dc, color);
    const int cx = r.left + RectWidth(r) / 2, cy = r.top + RectHeight(r) / 2;
    // Each pass adds a line two pixels longer, starting with a single pixel at the tip: n = 4
    // gives 1, 3, 5 and 7. Kinds 1 to 4 point left, right, up and down.
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 1: Line(dc, cx + i - 2, cy - i, cx + i - 2, cy + i + 1); break;
        case 2: Line(dc, cx - i + 2, cy - i, cx - i + 2, cy + i + 1); break;
        case 3: Line(dc, cx - i, cy + i - 2, cx + i + 1, cy + i - 2); break;
        default: Line(dc, cx - i, cy - i + 2, cx + i + 1, cy - i + 2); break;
        }
    }
}

} // namespace

void DrawArrowImage(HDC dc, const RECT& r, COLORREF color, int kind) { Arrow(dc, r, color, kind, 4); }
void DrawBigArrowImage(HDC dc, const RECT& r, COLORREF color, int kind) { Arrow(dc, r, color, kind, 6); }

void DrawSquareMark(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color, true);
    // Covers x to x + 5 and y to y + 5, since Rectangle leaves out the far edges.
    win::Rectangle(dc, x, y, x + 6, y + 6);
}

void DrawCheckMark(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color);
    // The same tick three times, each one row higher, makes strokes three pixels thick. The second
    // LineTo goes on from the foot of the tick, so the two strokes join.
    for (int i = 0; i < 3; ++i) {
        win::MoveToEx(dc, x, y + 5 - i, nullptr);
        win::LineTo(dc, x + 2, y + 7 - i);
        win::LineTo(dc, x + 7, y + 2 - i);
    }
}

void DrawFrame3D(HDC dc, RECT r, COLORREF topLeftColor, COLORREF bottomRightColor)
{
    // Turns the exclusive right and bottom into the last column and row that are painted.
    r.right -= 1;
    r.bottom -= 1;
    {
        PenScope pen(dc, topLeftColor);
        // Polyline leaves out its last point, so the top right pixel is left to the second pen,
        // whose line starts there.
        const POINT pts[] = {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}};
        win::Polyline(dc, pts, 3);
    }
    PenScope pen(dc, bottomRightColor);
    // Ends one step past the left edge, so the bottom left pixel is painted too, over the first
    // colour.
    const POINT pts[] = {{r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom}};
    win::Polyline(dc, pts, 3);
}

void DrawSkinFocusRect(HDC dc, const RECT& r)
{
    const int w = r.right - 1 - r.left, h = r.bottom - 1 - r.top;
    // Both are the distance from first to last pixel, so 0 is a side one pixel long and only an
    // empty or inverted r is turned away.
    if (w < 0 || h < 0) return;
    const COLORREF color = win::GetTextColor(dc);
    // Clockwise from the top-left, every other pixel; a corner ends one edge
    // and starts the next in the same state. The walk starts off only when
    // both inner sides are even, so the dots meet at the corners.
    bool on = !(w % 2 == 0 && h % 2 == 0);
    // len steps visit len + 1 pixels but change the state only len times, so the next edge paints
    // the shared corner the same way again.
    auto edge = [&](int x, int y, int dx, int dy, int len) {
        for (int i = 0; i <= len; ++i) {
            if (on) win::SetPixel(dc, x + dx * i, y + dy * i, color);
            if (i < len) on = !on;
        }
    };
    edge(r.left, r.top, 1, 0, w);
    edge(r.left + w, r.top, 0, 1, h);
    edge(r.left + w, r.top + h, -1, 0, w);
    edge(r.left, r.top + h, 0, -1, h);
}

void DrawCloseGlyph(HDC dc, int x, int y, COLORREF color)
{
    // Each diagonal is drawn twice, one column apart, to make it two pixels thick. The cross
    // covers columns x + 1 to x + 9 and rows y + 1 to y + 8.
    PenScope pen(dc, color);
    Line(dc, x + 1, y + 1, x + 9, y + 9);
    Line(dc, x + 9, y + 1, x + 1, y + 9);
    Line(dc, x + 2, y + 1, x + 10, y + 9);
    Line(dc, x + 8, y + 1, x, y + 9);
}

void DrawCloseGlyphCentered(HDC dc, const RECT& r, COLORREF color)
{
    // Takes the glyph as a box of 10 by 10, so half of it is 5.
    DrawCloseGlyph(dc, r.left + RectWidth(r) / 2 - 5, r.top + RectHeight(r) / 2 - 5, color);
}

void DrawSysMenuGlyph(HDC dc, int x, int y, COLORREF color)
{
    // The null brush keeps the caption background visible inside the outline, which is 8 pixels
    // wide and 3 high.
    PenScope pen(dc, color, false, true);
    win::Rectangle(dc, x + 1, y + 3, x + 9, y + 6);
}

void DrawMinimizeGlyph(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color);
    Line(dc, x + 1, y + 8, x + 9, y + 8);
    Line(dc, x + 1, y + 9, x + 9, y + 9);
}

void DrawMaximizeGlyph(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color, false, true);
    win::Rectangle(dc, x, y, x + 11, y + 10);
    // A rectangle two rows high has no inside, so it thickens the top edge into a title bar.
    win::Rectangle(dc, x, y, x + 11, y + 2);
}

void DrawRestoreGlyph(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color, false, true);
    // Two small windows, the rear one up and to the right, each with a thick top. With the null
    // brush the front one hides nothing, so the lines of the rear one show through it.
    win::Rectangle(dc, x + 2, y, x + 10, y + 6);
    win::Rectangle(dc, x + 2, y, x + 10, y + 2);
    win::Rectangle(dc, x, y + 4, x + 7, y + 10);
    win::Rectangle(dc, x, y + 4, x + 7, y + 6);
}

void DrawRollUpGlyph(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color);
    // Rows of 8, 6, 4 and 2 pixels from y + 6 upwards form a triangle that points up; at i = 4
    // both ends meet and the line is empty.
    for (int i = 0; i <= 4; ++i) Line(dc, x + 1 + i, y + 6 - i, x + 9 - i, y + 6 - i);
}

void DrawRollDownGlyph(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color);
    // The mirror case: at i = 0 the line is empty, then rows of 2, 4, 6 and 8 pixels follow
    // upwards, so the tip points down.
    for (int i = 0; i <= 4; ++i) Line(dc, x + 5 - i, y + 6 - i, x + 5 + i, y + 6 - i);
}

void DrawMinToTrayGlyph(HDC dc, int x, int y, COLORREF color)
{
    PenScope pen(dc, color, true);
    win::Rectangle(dc, x + 2, y + 2, x + 7, y + 7);
}

// ---- glow and reflection text, PNG copy ------------------------------------------

namespace {

// A bitmap whose DC draws red text in the font of dc on a clear background.
void PrepareRedText(TbsBitmap& bmp, HDC dc)
{
    win::DcDrawState st;
    // If the state cannot be read or no font is set, the bitmap's DC keeps its own font.
    if (win::GetDcDrawState(dc, &st) && st.font) win::SelectObject(bmp.DC(), st.font);
    win::SetTextColor(bmp.DC(), win::RGB(255, 0, 0));
    win::SetBkMode(bmp.DC(), win::TRANSPARENT);
}

// Every pixel: alpha from its red channel, colour the glow colour.
void TintByRed(TbsBitmap& bmp, COLORREF glowColor)
{
    const TbsColor rgb = ColorToBsColor(glowColor) & 0x00FFFFFFu;
    TbsColor* p = bmp.Bits();
    // The cast comes before the multiplication, so a large bitmap does not overflow int.
    const size_t n = static_cast<size_t>(bmp.Width()) * bmp.Height();
    // A pixel with red 0x80 and the glow colour 0x00FF00 becomes 0x8000FF00; the old green, blue
    // and alpha are dropped.
    for (size_t i = 0; i < n; ++i) p[i] = (((p[i] >> 16) & 0xFF) << 24) | rgb;
    bmp.AlphaBlend = true;
}

RECT Moved(RECT r, int dx, int dy)
{
    win::OffsetRect(&r, dx, dy);
    return r;
}

int DrawTextA(HDC dc, std::string_view text, RECT r, win::UINT format)
{
    // r is a copy, so a format with DT_CALCRECT does not change the caller's rectangle.
    return win::DrawText(dc, text, static_cast<int>(text.size()), &r, format);
}

int DrawTextW(HDC dc, std::u16string_view text, RECT r, win::UINT format) { return DrawTextWide(dc, text, r, format); }

// The glow of the Vista caption style: size g, blur radius g / 2 twice.
int VistaGlow(HDC dc, RECT r, std::u16string_view text, COLORREF glowColor, win::UINT format, bool large)
{
    const int g = large ? 12 : 10;
    TbsBitmap bmp;
    // The border of g on each side gives the blur room to spread past the text.
    bmp.SetSize(RectWidth(r) + 2 * g, RectHeight(r) + 2 * g);
    if (!bmp.Empty()) {
        PrepareRedText(bmp, dc);
        const RECT t{g, g, bmp.Width() - g, bmp.Height() - g};
        // A solid red box under the text keeps the middle of the glow dense. The large style makes
        // it 3 wider on each side and 2 lower at top and bottom; the small one draws it in by 3
        // all round.
        RECT box = large ? RECT{t.left - 3, t.top + 2, t.right + 3, t.bottom - 2}
                         : RECT{t.left + 3, t.top + 3, t.right - 3, t.bottom - 3};
        win::HBRUSH red = win::CreateSolidBrush(win::RGB(255, 0, 0));
        win::FillRect(bmp.DC(), &box, red);
        win::DeleteObject(red);
        // Drawing the text at nine small shifts thickens the strokes, so they are still strong
        // after two blurs.
        const POINT shifts[] = {{-1, -1}, {-2, -2}, {-1, 0}, {-2, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 0}};
        for (POINT s : shifts) DrawTextW(bmp.DC(), text, Moved(t, s.x, s.y), format);
        BlurBitmap(bmp, g / 2);
        BlurBitmap(bmp, g / 2);
        TintByRed(bmp, glowColor);
        // Set back by g, so the text area of the bitmap lies exactly over r.
        bmp.DrawToDC(dc, r.left - g, r.top - g);
    }
    // The sharp text comes last, on top of the glow, and gives the returned height. The background
    // mode of dc is left as the caller set it.
    return DrawTextW(dc, text, r, format);
}

} // namespace

int DrawGlowText(HDC dc, RECT r, std::string_view text, int glowSize, COLORREF glowColor, int glowOffset,
                 win::UINT format)
{
    // A negative size would make the bitmap smaller than the text rectangle; 0 gives one of the
    // same size.
    glowSize = std::max(glowSize, 0);
    TbsBitmap bmp;
    bmp.SetSize(RectWidth(r) + 2 * glowSize, RectHeight(r) + 2 * glowSize);
    if (!bmp.Empty()) {
        PrepareRedText(bmp, dc);
        const RECT t{glowSize, glowSize, bmp.Width() - glowSize, bmp.Height() - glowSize};
        DrawTextA(bmp.DC(), text, t, format);
        // Four copies shifted by one pixel thicken the strokes before the blur thins them out.
        DrawTextA(bmp.DC(), text, Moved(t, -1, 0), format);
        DrawTextA(bmp.DC(), text, Moved(t, 1, 0), format);
        DrawTextA(bmp.DC(), text, Moved(t, 0, -1), format);
        DrawTextA(bmp.DC(), text, Moved(t, 0, 1), format);
        BlurBitmap(bmp, glowSize);
        TintByRed(bmp, glowColor);
        // glowOffset moves only the glow. With r.left 50, size 8 and offset 2 the bitmap starts at
        // 44 and its text at 52, while the sharp text stays at 50.
        bmp.DrawToDC(dc, r.left + glowOffset - glowSize, r.top + glowOffset - glowSize);
    }
    win::SetBkMode(dc, win::TRANSPARENT);
    return DrawTextA(dc, text, r, format);
}

namespace {

// The last glow drawn, and what it was drawn from: a caption painted again
// with the same text, size, font and colour blurs nothing again.
struct KeptGlow {
    std::u16string text;
    // The -1 sizes keep an entry from matching a normal request.
    int width = -1, height = -1, glowSize = -1;
    win::UINT format = 0;
    COLORREF color = 0;
    win::LOGFONTA font{};
    std::unique_ptr<TbsBitmap> bmp;
};

// Compares raw bytes, including those after the end of the face name. A difference there only
// costs another blur and never passes one font off as another.
bool SameLogFont(const win::LOGFONTA& a, const win::LOGFONTA& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

int DrawGlowTextW(HDC dc, RECT r, std::u16string_view text, int glowSize, COLORREF glowColor, int glowOffset,
                  win::UINT format)
{
    glowSize = std::max(glowSize, 0);
    const int w = RectWidth(r) + 2 * glowSize, h = RectHeight(r) + 2 * glowSize;
    // The font the text is drawn in; a font that cannot be read back is
    // never taken as the kept one's.
    win::LOGFONTA font{};
    win::DcDrawState st;
    // No readable state or no font also counts as known: PrepareRedText then selects nothing, and
    // the zeroed font stands for that case. Only a font that is set but cannot be read in full is
    // unknown.
    const bool known = !win::GetDcDrawState(dc, &st) || !st.font ||
                       win::GetObject(st.font, static_cast<int>(sizeof font), &font) == static_cast<int>(sizeof font);
    // Kept per thread and never freed: bitmaps must not outlive the drawing
    // layer at exit.
    thread_local KeptGlow* kept = new KeptGlow;
    // Each input that changes the pixels is compared. glowOffset is left out because it only
    // decides where the finished bitmap goes.
    if (!known || !kept->bmp || kept->text != text || kept->width != w || kept->height != h ||
        kept->glowSize != glowSize || kept->format != format || kept->color != glowColor ||
        !SameLogFont(kept->font, font)) {
        auto bmp = std::make_unique<TbsBitmap>();
        bmp->SetSize(w, h);
        // An empty bitmap is kept as well, and the drawing step below passes over it.
        if (!bmp->Empty()) {
            PrepareRedText(*bmp, dc);
            DrawTextW(bmp->DC(), text, RECT{glowSize, glowSize, bmp->Width() - glowSize, bmp->Height() - glowSize},
                      format);
            BlurBitmap(*bmp, glowSize);
            TintByRed(*bmp, glowColor);
        }
        *kept = KeptGlow{std::u16string(text), w, h, glowSize, format, glowColor, font, std::move(bmp)};
        if (!known) kept->width = -1; // drawn, not kept
    }
    // bmp cannot be null here, since the block above runs whenever it is and fills it.
    if (!kept->bmp->Empty()) kept->bmp->DrawToDC(dc, r.left + glowOffset - glowSize, r.top + glowOffset - glowSize);
    win::SetBkMode(dc, win::TRANSPARENT);
    return DrawTextW(dc, text, r, format);
}

int DrawVistaGlowText(HDC dc, RECT r, std::u16string_view text, COLORREF glowColor, win::UINT format)
{
    return VistaGlow(dc, r, text, glowColor, format, false);
}

int DrawVistaGlowTextLarge(HDC dc, RECT r, std::u16string_view text, COLORREF glowColor, win::UINT format)
{
    return VistaGlow(dc, r, text, glowColor, format, true);
}

void DrawReflectionText(HDC dc, RECT r, std::string_view text, COLORREF color, int offset, win::UINT format)
{
    TbsBitmap bmp;
    bmp.SetSize(RectWidth(r), RectHeight(r));
    if (!bmp.Empty()) {
        PrepareRedText(bmp, dc);
        RECT m{0, 0, bmp.Width(), bmp.Height()};
        DrawTextA(bmp.DC(), text, m, format);
        // Measured after the drawing, because this call shrinks m to the text and the drawing
        // needs the full rectangle. The text is measured again on dc for its place under the real
        // caption.
        win::DrawText(bmp.DC(), text, static_cast<int>(text.size()), &m, format | win::DT_CALCRECT);
        RECT measured = r;
        win::DrawText(dc, text, static_cast<int>(text.size()), &measured, format | win::DT_CALCRECT);
        const int t = m.top, b = m.bottom;
        // Text without height would make the divisor below 0; the reflection is then left out.
        if (b > t) {
            const TbsColor rgb = ColorToBsColor(color) & 0x00FFFFFFu;
            for (int i = 0; i < bmp.Height(); ++i) {
                TbsColor* row = bmp.GetScanLine(i);
                if (i < t || i > b) {
                    std::fill(row, row + bmp.Width(), 0u);
                    continue;
                }
                // Fades from the foot of the text upwards. With t = 0 and b = 20 row 20 gets 0.7,
                // row 10 gets 0.2, and from row 6 up nothing is left.
                float f = 0.7f - static_cast<float>(b + t - i) / static_cast<float>(b - t);
                if (f < 0) f = 0;
                for (int x = 0; x < bmp.Width(); ++x) {
                    const uint32_t a = static_cast<uint32_t>(static_cast<float>((row[x] >> 16) & 0xFF) * f);
                    row[x] = (std::min(a, 255u) << 24) | rgb;
                }
            }
            // Turns the rows upside down, so the strongest one, at the foot of the text, comes out
            // on top. The middle row of an odd height stays where it is.
            for (int i = 0; i < bmp.Height() / 2; ++i)
                std::swap_ranges(bmp.GetScanLine(i), bmp.GetScanLine(i) + bmp.Width(),
                                 bmp.GetScanLine(bmp.Height() - 1 - i));
            bmp.AlphaBlend = true;
            // After the flip the last text row, b - 1, is at Height - b, so it lands on
            // measured.bottom + offset, right under the caption when offset is 0.
            bmp.DrawToDC(dc, r.left, measured.bottom + b + offset - bmp.Height());
        }
    }
    win::SetBkMode(dc, win::TRANSPARENT);
    DrawTextA(dc, text, r, format);
}

void CopyPngToBitmap(TbsBitmap& bitmap, const TbsPngImage& png)
{
    // An empty image leaves the bitmap as it was.
    if (png.Empty()) return;
    bitmap.SetSize(png.Width(), png.Height());
    // The copy writes every source pixel, so a bitmap that did not get the asked size would be
    // overrun.
    if (bitmap.Width() != png.Width() || bitmap.Height() != png.Height()) return;
    std::copy(png.Image().pixels.begin(), png.Image().pixels.end(), bitmap.Bits());
    bitmap.CheckAlphaBlend();
}

// ---- unit state ----------------------------------------------------------------

namespace {

// The entries the window layer offers.
TbsUser32Entries LookUpUser32()
{
    TbsUser32Entries e;
    e.UpdateLayeredWindow = [](win::HWND hwnd, POINT pos, win::SIZE size, HDC src, uint8_t alpha) {
        const POINT origin{0, 0};
        win::BLENDFUNCTION_ULW blend;
        // The alpha of each pixel is combined with the constant one, and this mode expects colours
        // in src already multiplied by their alpha.
        blend.BlendOp = win::AC_SRC_OVER;
        blend.SourceConstantAlpha = alpha;
        blend.AlphaFormat = win::AC_SRC_ALPHA;
        return win::UpdateLayeredWindow(hwnd, 0, &pos, &size, src, &origin, 0, &blend, win::ULW_ALPHA) != 0;
    };
    e.SetLayeredWindowAttributes = [](win::HWND hwnd, uint8_t alpha) {
        // The 0 is the colour key, which has no effect because only LWA_ALPHA is passed.
        return win::SetLayeredWindowAttributes(hwnd, 0, alpha, win::LWA_ALPHA) != 0;
    };
    e.ScreenRect = [] {
        const win::SIZE s = win::ScreenSize();
        return RECT{0, 0, s.cx, s.cy};
    };
    e.WorkArea = [] { return win::WorkArea(); };
    return e;
}

} // namespace

TbsUser32Entries& User32Entries()
{
    // Filled at the first call and then shared. The reference can be written to, so a caller may
    // replace or empty an entry; users here test an entry before they call it.
    static TbsUser32Entries entries = LookUpUser32();
    return entries;
}

// ---- image lists ------------------------------------------------------------------

int TbsImageListRef::GetWidth() const { return list_->GetWidth(); }
int TbsImageListRef::GetHeight() const { return list_->GetHeight(); }
int TbsImageListRef::GetCount() const { return list_->Count(); }

void TbsImageListRef::Draw(win::HDC dc, int x, int y, int index, bool enabled) const
{
    TCanvas c;
    // The canvas only borrows dc, and taking the handle out again after the drawing leaves it with
    // the caller when the canvas is destroyed.
    c.SetHandle(dc);
    list_->Draw(&c, x, y, index, enabled);
    c.SetHandle(0);
}
