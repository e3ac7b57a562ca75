/*
 * Resolves colours and keeps the state of fonts, pens and brushes apart from the GDI objects built
 * from it. A setter or Assign that really alters a field ends in Changed(), which notifies the
 * owner through OnChange and gives up the handle, so the next Handle() call builds a fresh object
 * from the current fields. Handles therefore stay owned by the tool, and a caller must not hold
 * one across a change. Colours stay symbolic until ColorToRGB runs, and the name table at the end
 * serves both listing and parsing.
 */
#include "platform/components/Graphics.h"

#include "platform/win/Encoding.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace win;

COLORREF ColorToRGB(TColor color)
{
    // Both markers must go first: clNone is 0x1FFFFFFF, so the mask below would turn it into
    // white, 0xFFFFFF.
    if (color == clNone || color == clDefault) return 0;
    // The whole top byte must be set; clBtnFace, 0xFF00000F, then looks up index 15.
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
    // Cleared before the notice, so an owner that calls Handle() inside OnChange gets a font built
    // from the new values.
    handle_ = 0;
    TGraphicsObject::Changed();
    if (old) DeleteObject(old);
}

void TFont::Assign(const TFont& s)
{
    // An equal source costs nothing: the handle survives and no notice goes out, which matters to
    // callers that assign on each paint. Otherwise all fields are copied first and one notice
    // covers them. OnChange and the handle stay with their own font.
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

// Returns from the enclosing setter when nothing changes, and expands to several statements, so it
// must stand last in a braced body and never under a bare if.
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
    // Division truncates towards zero, so half the divisor is added to the magnitude and the sign
    // put back: height -12 gives (864 + 48) / 96 = 9, height 12 gives -9.
    return n >= 0 ? (n + PixelsPerInch / 2) / PixelsPerInch : -((-n + PixelsPerInch / 2) / PixelsPerInch);
}
void TFont::SetSize(int points)
{
    const int n = points * PixelsPerInch;
    // Positive points become a negative height, the character height: 10 points give (960 + 36) /
    // 72 = 13, stored as -13, which GetSize reads back as 10.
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
    // Unlike the font, handle_ still names the old pen during the notice. Owners may only deselect
    // it there; a Handle() call would return the object about to be deleted.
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
    // Clamped before the comparison, so SetWidth(0) on a pen of width 1 counts as no change.
    width = std::max(width, 1);
    QUENLO_SETTER(width_, width);
}
void TPen::SetStyle(TPenStyle style) { QUENLO_SETTER(style_, style); }
void TPen::SetMode(TPenMode mode) { QUENLO_SETTER(mode_, mode); }

int TPen::Rop2() const
{
    // Indexed by the mode's ordinal, so the entries must keep the order of TPenMode: pmCopy is 4
    // and picks R2_COPYPEN.
    static constexpr int kRop[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
                                   R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,
                                   R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
    return kRop[static_cast<int>(mode_)];
}

HPEN TPen::Handle()
{
    if (!handle_) {
        int style = PS_SOLID;
        // The three dashed styles share PS_DASH, so psDashDot draws as plain dashes. The mode is
        // no part of the pen object; it is available through Rop2().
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
    // The null brush is a stock object shared by the whole process, so it is only forgotten.
    // GetObjectType returns 0 for a handle that no longer names an object, which skips the delete.
    if (handle_ && GetObjectType(handle_) && handle_ != GetStockObject(NULL_BRUSH)) DeleteObject(handle_);
    handle_ = 0;
}

void TBrush::Changed()
{
    // Same order as the pen: owners deselect the old brush first, then it is deleted.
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
    // Repeating clNone still has work to do if SetStyle made the brush solid in between, because
    // clNone has to end in bsClear.
    if (color == color_ && !(color == clNone && style_ != TBrushStyle::bsClear)) return;
    color_ = color;
    // Colour and style move together: a new real colour on a clear brush makes it solid, so
    // setting clRed is enough to fill again.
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

// ---------------------------------------------------------------- colour names

const TColorName (&ColorNames())[52]
{
    // The size is part of the return type, so adding a name means changing 52 here and in the
    // header. Too few entries would leave null names, which the loops below would read.
    static const TColorName names[52] = {
        {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
        {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
        {"clActiveBorder", SysColor(10)}, {"clActiveCaption", SysColor(2)}, {"clAppWorkSpace", SysColor(12)},
        {"clBackground", SysColor(1)}, {"clBtnFace", SysColor(15)}, {"clBtnHighlight", SysColor(20)},
        {"clBtnShadow", SysColor(16)}, {"clBtnText", SysColor(18)}, {"clCaptionText", SysColor(9)},
        {"clDefault", clDefault}, {"clGradientActiveCaption", SysColor(27)},
        {"clGradientInactiveCaption", SysColor(28)}, {"clGrayText", SysColor(17)}, {"clHighlight", SysColor(13)},
        {"clHighlightText", SysColor(14)}, {"clHotLight", SysColor(26)}, {"clInactiveBorder", SysColor(11)},
        {"clInactiveCaption", SysColor(3)}, {"clInactiveCaptionText", SysColor(19)}, {"clInfoBk", SysColor(24)},
        {"clInfoText", SysColor(23)}, {"clMenu", SysColor(4)}, {"clMenuBar", SysColor(30)},
        {"clMenuHighlight", SysColor(29)}, {"clMenuText", SysColor(7)}, {"clNone", clNone},
        {"clScrollBar", SysColor(0)}, {"cl3DDkShadow", SysColor(21)}, {"cl3DLight", SysColor(22)},
        {"clWindow", SysColor(5)}, {"clWindowFrame", SysColor(6)}, {"clWindowText", SysColor(8)},
    };
    return names;
}

void GetColorValues(const std::function<void(const std::string& name)>& proc)
{
    for (const TColorName& c : ColorNames()) proc(c.Name);
}

bool IdentToColor(const std::string& name, TColor& color)
{
    // Names are tried before numbers, and color is written only on success.
    for (const TColorName& c : ColorNames())
        if (AnsiSameText(name, c.Name)) {
            color = c.Value;
            return true;
        }
    if (name.empty()) return false;
    const bool hex = name[0] == '$';
    const std::string digits = hex ? name.substr(1) : name;
    // Ten characters hold the largest unsigned value, 4294967295, and keep strtoll far from
    // overflow.
    if (digits.empty() || digits.size() > 10) return false;
    char* end = nullptr;
    const long long v = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
    // Leftover text fails. Signed and unsigned spellings of the same 32 bits are both accepted:
    // -16777211 and 4278190085 each give 0xFF000005, clWindow.
    if (*end || v < INT32_MIN || v > UINT32_MAX) return false;
    color = static_cast<TColor>(static_cast<uint32_t>(v));
    return true;
}

TColor StringToColor(const std::string& s)
{
    TColor c = clBlack;
    // Unreadable text and a real "clBlack" look alike here; a caller that must tell them apart
    // needs IdentToColor.
    return IdentToColor(s, c) ? c : clBlack;
}
