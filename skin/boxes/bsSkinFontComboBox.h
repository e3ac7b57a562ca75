#pragma once
// TbsSkinFontComboBox: a skinned combo box listing the font families of the
// screen (the printer has none here), filtered by Options, each name drawn
// in its own face in the drop-down with a double-T mark before outline
// fonts. FontName selects a family by name, ignoring letter case.
//
// The list is filled once the window exists and again on WM_FONTCHANGE and
// on every change of Device, Options or TrueTypeOnly; the chosen family
// survives a rebuild by name.

#include "skin/boxes/bsSkinComboBox.h"
#include "platform/win/Font.h"

enum class TbsFontDevice { fdScreen, fdPrinter, fdBoth };
enum TbsFontListOption : unsigned {
    foAnsiOnly = 1,
    foTrueTypeOnly = 2,
    foFixedPitchOnly = 4,
    foNoOEMFonts = 8,
    foOEMFontsOnly = 16,
    foScalableOnly = 32,
    foNoSymbolFonts = 64,
};
using TbsFontListOptions = unsigned;

class TbsSkinFontComboBox : public TbsSkinCustomComboBox {
public:
    explicit TbsSkinFontComboBox(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinFontComboBox"; }

    TbsFontDevice GetDevice() const { return device_; }
    void SetDevice(TbsFontDevice value);
    std::string GetFontName() { return GetText(); }
    void SetFontName(const std::string& value);
    TbsFontListOptions GetOptions() const { return options_; }
    void SetOptions(TbsFontListOptions value);
    bool GetTrueTypeOnly() const { return (options_ & foTrueTypeOnly) != 0; }
    void SetTrueTypeOnly(bool value);
    bool GetUseFonts() const { return useFonts_; }
    void SetUseFonts(bool value);

    bool Rebuilding = false;

    void RebuildList();
    void PopulateFontList();
    bool IsValidFont(const win::LOGFONTA& lf, win::DWORD fontType) const;
    // The item's object: the font type bits, plus 0x100 unless a symbol font.
    static int ItemType(const win::LOGFONTA& lf, win::DWORD fontType);

    void Dispatch(TMessage& m) override;

protected:
    void CreateWnd() override;

private:
    void DrawFontItem(TCanvas* c, int index, const win::RECT& r);
    void DrawFontFace(TCanvas* c, int index, const win::RECT& r);
    TbsFontDevice device_ = TbsFontDevice::fdScreen;
    TbsFontListOptions options_ = 0;
    bool useFonts_ = false;
};

// The double-T mark of an outline font: a T 8 pixels wide and 9 high with a
// two-pixel stem, its top-left at (x, y).
void DrawTrueTypeMark(TCanvas* c, int x, int y, TColor color);
