#include "platform/components/Graphics.h"

#include "platform/win/Font.h"
#include "platform/win/Gdi.h"

#include <algorithm>

using namespace win;

COLORREF ColorToRGB(TColor color)
{
    if (color == clNone || color == clDefault) return 0;
    if ((color & clSystemColor) == clSystemColor) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}

void TGraphicsObject::Changed()
{
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TFont

TFont::TFont() : name_("宋体") {}

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle()
{
    if (handle_) DeleteObject(handle_);
    handle_ = 0;
}

// Owners deselect the old font (or hand a window the new one) in OnChange,
// so the old handle goes only after they have let go of it.
void TFont::Changed()
{
    const HFONT old = handle_;
    handle_ = 0;
    TGraphicsObject::Changed();
    if (old) DeleteObject(old);
}

void TFont::Assign(const TFont& s)
{
    if (&s == this || SameAs(s)) return;
    name_ = s.name_;
    height_ = s.height_;
    style_ = s.style_;
    color_ = s.color_;
    charset_ = s.charset_;
    pitch_ = s.pitch_;
    Changed();
}

bool TFont::SameAs(const TFont& o) const
{
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_;
}

#define QUENLO_SETTER(field, value) \
    if (field == value) return;     \
    field = value;                  \
    Changed()

void TFont::SetName(const std::string& name)
{
    if (name.empty()) return; // a font needs a face; keep the old one
    QUENLO_SETTER(name_, name);
}
void TFont::SetHeight(int height) { QUENLO_SETTER(height_, height); }
int TFont::GetSize() const
{
    // Rounded to the nearest point, as -MulDiv(Height, 72, 96) does.
    const int n = -height_ * 72;
    return n >= 0 ? (n + PixelsPerInch / 2) / PixelsPerInch : -((-n + PixelsPerInch / 2) / PixelsPerInch);
}
void TFont::SetSize(int points)
{
    const int n = points * PixelsPerInch;
    SetHeight(n >= 0 ? -((n + 36) / 72) : (-n + 36) / 72);
}
void TFont::SetStyle(TFontStyles style) { QUENLO_SETTER(style_, style); }
void TFont::SetColor(TColor color) { QUENLO_SETTER(color_, color); }
void TFont::SetCharset(uint8_t charset) { QUENLO_SETTER(charset_, charset); }
void TFont::SetPitch(TFontPitch pitch) { QUENLO_SETTER(pitch_, pitch); }

HFONT TFont::Handle()
{
    if (!handle_) {
        LOGFONTA lf;
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
        lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = charset_;
        lf.lfPitchAndFamily = pitch_ == TFontPitch::fpFixed      ? FIXED_PITCH
                              : pitch_ == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                                 : DEFAULT_PITCH;
        SetLogFontFace(&lf, name_);
        handle_ = CreateFontIndirectA(&lf);
    }
    return handle_;
}

// ---------------------------------------------------------------- TPen

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle()
{
    if (handle_) DeleteObject(handle_);
    handle_ = 0;
}

void TPen::Changed()
{
    TGraphicsObject::Changed();
    FreeHandle();
}

void TPen::Assign(const TPen& s)
{
    if (&s == this) return;
    if (color_ == s.color_ && width_ == s.width_ && style_ == s.style_ && mode_ == s.mode_) return;
    color_ = s.color_;
    width_ = s.width_;
    style_ = s.style_;
    mode_ = s.mode_;
    Changed();
}

void TPen::SetColor(TColor color) { QUENLO_SETTER(color_, color); }
void TPen::SetWidth(int width)
{
    width = std::max(width, 1);
    QUENLO_SETTER(width_, width);
}
void TPen::SetStyle(TPenStyle style) { QUENLO_SETTER(style_, style); }
void TPen::SetMode(TPenMode mode) { QUENLO_SETTER(mode_, mode); }

int TPen::Rop2() const
{
    static constexpr int kRop[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
                                   R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,
                                   R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
    return kRop[static_cast<int>(mode_)];
}

HPEN TPen::Handle()
{
    if (!handle_) {
        int style = PS_SOLID;
        switch (style_) {
        case TPenStyle::psClear: style = PS_NULL; break;
        case TPenStyle::psDot: style = PS_DOT; break;
        case TPenStyle::psDash:
        case TPenStyle::psDashDot:
        case TPenStyle::psDashDotDot: style = PS_DASH; break;
        case TPenStyle::psInsideFrame: style = PS_INSIDEFRAME; break;
        case TPenStyle::psSolid: break;
        }
        handle_ = CreatePen(style, width_, ColorToRGB(color_));
    }
    return handle_;
}

// ---------------------------------------------------------------- TBrush

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle()
{
    if (handle_ && GetObjectType(handle_) && handle_ != GetStockObject(NULL_BRUSH)) DeleteObject(handle_);
    handle_ = 0;
}

void TBrush::Changed()
{
    TGraphicsObject::Changed();
    FreeHandle();
}

void TBrush::Assign(const TBrush& s)
{
    if (&s == this || (color_ == s.color_ && style_ == s.style_)) return;
    color_ = s.color_;
    style_ = s.style_;
    Changed();
}

void TBrush::SetColor(TColor color)
{
    if (color == color_ && !(color == clNone && style_ != TBrushStyle::bsClear)) return;
    color_ = color;
    if (color == clNone) style_ = TBrushStyle::bsClear;
    else if (style_ == TBrushStyle::bsClear) style_ = TBrushStyle::bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) { QUENLO_SETTER(style_, style); }

HBRUSH TBrush::Handle()
{
    if (!handle_)
        handle_ = style_ == TBrushStyle::bsClear ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(ColorToRGB(color_));
    return handle_;
}
