/*
 * Draws on a device context, selecting the font, pen and brush only when a call needs them.
 * Required makes the DC on first use, selects the tools asked for and notes them in selected_; a
 * changed tool loses its bit, so the next drawing selects it again. Methods that alter pixels call
 * Required first and then put the GDI call between Changing and Changed. The DC is not deleted
 * here; that falls to whoever supplied it through SetHandle.
 */
#include "platform/components/Canvas.h"

#include "platform/components/Graphic.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

using namespace win;

TCanvas::TCanvas()
{
    // The canvas relies on these handlers: if one is replaced, a changed tool keeps its bit in
    // selected_ and drawing goes on with the old object.
    font_.OnChange = [this](TObject*) { DeselectFont(); };
    pen_.OnChange = [this](TObject*) { DeselectPen(); };
    brush_.OnChange = [this](TObject*) { DeselectBrush(); };
}

TCanvas::~TCanvas()
{
    // The tools die with the canvas; the DC must not keep them.
    SetHandle(0);
    // The handlers hold this, and the tools are destroyed only after this body, so they must not
    // call back any more.
    font_.OnChange = nullptr;
    pen_.OnChange = nullptr;
    brush_.OnChange = nullptr;
}

HDC TCanvas::GetHandle()
{
    // CreateHandle may leave dc_ at 0, so callers have to check the result.
    if (!dc_) CreateHandle();
    return dc_;
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == dc_) return;
    // The old DC gets stock objects back before it is let go; setting the same DC again keeps the
    // selection.
    if (dc_) DeselectAll();
    dc_ = dc;
    selected_ = 0;
}

void TCanvas::DeselectFont()
{
    // A stock font takes the place of ours, because a GDI object should not be deleted while a DC
    // has it selected.
    if (dc_ && (selected_ & kFont)) SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    selected_ &= ~kFont;
}

void TCanvas::DeselectPen()
{
    if (dc_ && (selected_ & kPen)) SelectObject(dc_, GetStockObject(BLACK_PEN));
    selected_ &= ~kPen;
}

void TCanvas::DeselectBrush()
{
    if (dc_ && (selected_ & kBrush)) SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    selected_ &= ~kBrush;
}

void TCanvas::DeselectAll()
{
    DeselectFont();
    DeselectPen();
    DeselectBrush();
}

// Makes the next drawing select its tools anew, which also replaces whatever other code has
// selected into the DC.
void TCanvas::Refresh() { DeselectAll(); }

bool TCanvas::Required(unsigned state)
{
    // A state of 0 asks only for a DC and selects nothing.
    HDC dc = GetHandle();
    if (!dc) return false;
    if ((state & kFont) && !(selected_ & kFont)) {
        SelectObject(dc, font_.Handle());
        // The text colour comes with the font, but the background colour and mode come with the
        // brush below, which is why text output asks for both.
        SetTextColor(dc, ColorToRGB(font_.GetColor()));
        selected_ |= kFont;
    }
    if ((state & kPen) && !(selected_ & kPen)) {
        SelectObject(dc, pen_.Handle());
        SetROP2(dc, pen_.Rop2());
        selected_ |= kPen;
    }
    if ((state & kBrush) && !(selected_ & kBrush)) {
        SelectObject(dc, brush_.Handle());
        const bool clear = brush_.GetStyle() == TBrushStyle::bsClear;
        SetBkColor(dc, ColorToRGB(brush_.GetColor()));
        // A clear brush leaves the background showing behind text and in the gaps of broken lines.
        SetBkMode(dc, clear ? TRANSPARENT : OPAQUE);
        selected_ |= kBrush;
    }
    return true;
}

void TCanvas::Changing()
{
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange) OnChange(this);
}

void TCanvas::FillRect(const RECT& r)
{
    if (!Required(kBrush)) return;
    Changing();
    // The win:: is needed: inside the class a plain FillRect would find the method, not the GDI
    // function.
    win::FillRect(dc_, &r, brush_.Handle());
    Changed();
}

void TCanvas::FrameRect(const RECT& r)
{
    if (!Required(kBrush)) return;
    Changing();
    win::FrameRect(dc_, &r, brush_.Handle());
    Changed();
}

void TCanvas::Rectangle(int l, int t, int r, int b)
{
    if (!Required(kPen | kBrush)) return;
    Changing();
    win::Rectangle(dc_, l, t, r, b);
    Changed();
}

void TCanvas::Ellipse(int l, int t, int r, int b)
{
    if (!Required(kPen | kBrush)) return;
    Changing();
    win::Ellipse(dc_, l, t, r, b);
    Changed();
}

void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h)
{
    if (!Required(kPen | kBrush)) return;
    Changing();
    win::RoundRect(dc_, l, t, r, b, w, h);
    Changed();
}

void TCanvas::Polygon(const win::POINT* points, int count)
{
    if (!Required(kPen | kBrush)) return;
    Changing();
    win::Polygon(dc_, points, count);
    Changed();
}

void TCanvas::MoveTo(int x, int y)
{
    // Moving the pen alters no pixels, so neither tools nor change events are needed.
    if (!Required(0)) return;
    MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    // The brush is asked for because its background colour and mode decide how the gaps of a
    // dashed pen look.
    if (!Required(kPen | kBrush)) return;
    Changing();
    win::LineTo(dc_, x, y);
    Changed();
}

POINT TCanvas::PenPos()
{
    POINT p;
    if (Required(0)) GetCurrentPositionEx(dc_, &p);
    return p;
}

void TCanvas::DrawFocusRect(const RECT& r)
{
    if (!Required(kBrush)) return;
    Changing();
    win::DrawFocusRect(dc_, &r);
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (!Required(kFont | kBrush)) return;
    Changing();
    win::TextOut(dc_, x, y, text, static_cast<int>(text.size()));
    Changed();
}

void TCanvas::TextRect(const RECT& r, int x, int y, const std::string& text)
{
    if (!Required(kFont | kBrush)) return;
    Changing();
    // With a clear brush the rectangle is not filled first; the text is clipped to it either way.
    const UINT options = ETO_CLIPPED | (brush_.GetStyle() == TBrushStyle::bsClear ? 0 : ETO_OPAQUE);
    ExtTextOut(dc_, x, y, options, &r, text, static_cast<int>(text.size()));
    Changed();
}

SIZE TCanvas::TextExtent(const std::string& text)
{
    SIZE s;
    if (Required(kFont)) GetTextExtentPoint32(dc_, text, static_cast<int>(text.size()), &s);
    return s;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (!graphic || graphic->Empty() || !Required(0)) return;
    Changing();
    // No tools are selected, since the graphic draws itself. The right and bottom edges are
    // exclusive: 16 pixels wide at x = 10 gives 10 to 26.
    graphic->Draw(this, RECT{x, y, x + graphic->GetWidth(), y + graphic->GetHeight()});
    Changed();
}

void TCanvas::StretchDraw(const RECT& r, TGraphic* graphic)
{
    if (!graphic || graphic->Empty() || !Required(0)) return;
    Changing();
    graphic->Draw(this, r);
    Changed();
}

void TCanvas::CopyRect(const RECT& dest, TCanvas* canvas, const RECT& src)
{
    // CopyMode can be a raster operation that mixes in the brush, so the brush has to be selected.
    if (!canvas || !Required(kBrush)) return;
    HDC from = canvas->GetHandle();
    if (!from) return;
    Changing();
    StretchBlt(dc_, dest.left, dest.top, RectW(dest), RectH(dest), from, src.left, src.top, RectW(src), RectH(src),
               CopyMode);
    Changed();
}

TColor TCanvas::GetPixel(int x, int y)
{
    if (!Required(0)) return clNone;
    const COLORREF c = win::GetPixel(dc_, x, y);
    // GDI answers CLR_INVALID for a point outside the clipping region, which callers see as
    // clNone.
    return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (!Required(0)) return;
    Changing();
    win::SetPixel(dc_, x, y, ColorToRGB(color));
    Changed();
}

RECT TCanvas::ClipRect()
{
    RECT r;
    if (Required(0)) GetClipBox(dc_, &r);
    return r;
}
