#pragma once
// Colours and the three drawing tools of a canvas: TFont, TPen and TBrush.
// Each tool owns the platform object behind it, made on first use of
// Handle() and dropped on every change, and tells its owner through OnChange
// (a canvas deselects the old object there, a control repaints).

#include "platform/components/Forward.h"
#include "platform/components/Object.h"
#include "platform/win/Types.h"

#include <cstdint>
#include <functional>
#include <string>

// ---------------------------------------------------------------- colours

// 0x00BBGGRR, or 0xFF0000nn for system colour nn (COLOR_*), or clNone /
// clDefault.
using TColor = int32_t;

constexpr TColor clSystemColor = int32_t(0xFF000000u);
constexpr TColor SysColor(int index) { return clSystemColor | index; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = SysColor(0);
constexpr TColor clBackground = SysColor(1);
constexpr TColor clActiveCaption = SysColor(2);
constexpr TColor clInactiveCaption = SysColor(3);
constexpr TColor clMenu = SysColor(4);
constexpr TColor clWindow = SysColor(5);
constexpr TColor clWindowFrame = SysColor(6);
constexpr TColor clMenuText = SysColor(7);
constexpr TColor clWindowText = SysColor(8);
constexpr TColor clCaptionText = SysColor(9);
constexpr TColor clAppWorkSpace = SysColor(12);
constexpr TColor clHighlight = SysColor(13);
constexpr TColor clHighlightText = SysColor(14);
constexpr TColor clBtnFace = SysColor(15);
constexpr TColor clBtnShadow = SysColor(16);
constexpr TColor clGrayText = SysColor(17);
constexpr TColor clBtnText = SysColor(18);
constexpr TColor clBtnHighlight = SysColor(20);
constexpr TColor cl3DDkShadow = SysColor(21);
constexpr TColor cl3DLight = SysColor(22);
constexpr TColor clInfoText = SysColor(23);
constexpr TColor clInfoBk = SysColor(24);

// The RGB value: system colours looked up, clNone and clDefault give black.
win::COLORREF ColorToRGB(TColor color);

// The 52 named colours in the framework's order: the 16 standard colours,
// 4 extended ones, then the system colours with clDefault and clNone among
// them ("clBlack" ... "clWindowText").
struct TColorName {
    const char* Name;
    TColor Value;
};
const TColorName (&ColorNames())[52];
// Calls proc with every name of ColorNames in order.
void GetColorValues(const std::function<void(const std::string& name)>& proc);
// The colour a name stands for ("clRed", case ignored) or a number in
// decimal or "$" hexadecimal; false for anything else.
bool IdentToColor(const std::string& name, TColor& color);
// As IdentToColor; clBlack for text that is neither.
TColor StringToColor(const std::string& s);

// ---------------------------------------------------------------- tools

class TGraphicsObject : public TObject {
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

// Text alignment, shared by the framework's controls and the skin library.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
// Reading order of a control's text; the right-to-left modes differ in whether
// the alignment is mirrored too.
enum class TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t; // a set of TFontStyle bits
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TGraphicsObject {
public:
    // "宋体", 9 points (12 pixels), black, default charset.
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    void Assign(const TFont& source);
    bool SameAs(const TFont& other) const;

    std::string GetName() const { return name_; }
    void SetName(const std::string& name);
    // Pixels: negative is the character height, positive the cell height.
    int GetHeight() const { return height_; }
    void SetHeight(int height);
    // Points at 96 pixels per inch: Size = -Height * 72 / 96.
    int GetSize() const;
    void SetSize(int points);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    uint8_t GetCharset() const { return charset_; }
    void SetCharset(uint8_t charset);
    TFontPitch GetPitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);

    // The platform font, made on first use and kept until the next change.
    win::HFONT Handle();

    static constexpr int PixelsPerInch = 96;

protected:
    void Changed() override;

private:
    void FreeHandle();
    std::string name_;
    int height_ = -12;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    uint8_t charset_ = 1;
    TFontPitch pitch_ = TFontPitch::fpDefault;
    win::HFONT handle_ = 0;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                      pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    ~TPen() override;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;
    void Assign(const TPen& source);

    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    int GetWidth() const { return width_; }
    void SetWidth(int width); // below 1 counts as 1
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode GetMode() const { return mode_; }
    void SetMode(TPenMode mode);
    int Rop2() const; // the R2_* of Mode

    win::HPEN Handle();

protected:
    void Changed() override;

private:
    void FreeHandle();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = TPenStyle::psSolid;
    TPenMode mode_ = TPenMode::pmCopy;
    win::HPEN handle_ = 0;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;
    void Assign(const TBrush& source);

    TColor GetColor() const { return color_; }
    // Setting clNone makes the brush clear, as a colour of nothing would.
    void SetColor(TColor color);
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(TBrushStyle style);

    // The null brush for bsClear.
    win::HBRUSH Handle();

protected:
    void Changed() override;

private:
    void FreeHandle();
    TColor color_ = clWhite;
    TBrushStyle style_ = TBrushStyle::bsSolid;
    win::HBRUSH handle_ = 0;
};
