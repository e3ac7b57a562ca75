/*
 * Edits a font through a row of controls and keeps it in two forms, the TFont in font_ and the
 * comma-separated FontString. LoadFontString leads from text to font to controls; in the other
 * direction a control's handler changes font_ and calls Changed, which rebuilds the text and fires
 * OnFontChange. Handlers load the default font first when none exists yet. A small modal palette
 * at the end serves as the colour dialog unless dlgColor is replaced.
 */
#include "Client/ClientUI/room/FontFrame.h"

#include "platform/components/ComboBox.h"
#include "platform/components/Screen.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinFontComboBox.h"
#include "platform/components/Panel.h"
#include "platform/components/Strings.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsUtils.h"

#include <charconv>

namespace {

// A whole decimal number, or the fallback.
int32_t Number(const std::string& s, int32_t fallback)
{
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number: "12" gives 12, while "12px", " 12", an empty text and a
    // value too large for int32_t give the fallback.
    return (ec == std::errc() && end == s.data() + s.size() && !s.empty()) ? v : fallback;
}

} // namespace

TframeFont::TframeFont(TComponent* owner) : TFrame(owner)
{
    SetBounds(0, 0, 362, 24);
    // btnColor is read when the dialog opens, not here, where the layout has yet to create it.
    dlgColor = [this](TColor& AColor) { return ChooseColorDialog(AColor, btnColor); };
    BuildFontFrameLayout(*this);
}

void TframeFont::LoadFontString(const std::string& AFontString)
{
    // Later loads reuse this font, so an empty string leaves the current settings as they are.
    if (!font_) {
        font_ = std::make_unique<TFont>();
        font_->SetName("宋体");
        font_->SetSize(9);
        font_->SetColor(0);
    }
    ParseFontString(AFontString);
    UpdateControls();
}

// The fields are name, size, colour, bold, italic and underline, in that order. "宋体,12,255,1,0,1"
// gives 12 points, red (0x0000FF), bold and underlined.
void TframeFont::ParseFontString(const std::string& AFontString)
{
    if (AFontString.empty() || !font_) return;
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t p; (p = AFontString.find(',', at)) != std::string::npos; at = p + 1)
        parts.push_back(AFontString.substr(at, p - at));
    // The text after the last comma is a field too. Empty fields are kept, so "a,,255" still has
    // its colour in third place.
    parts.push_back(AFontString.substr(at));
    // A field past the end reads as empty, so a short string falls back to the defaults for the
    // rest.
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    TFontStyles style = 0;
    if (part(3) == "1") style |= fsBold;
    if (part(4) == "1") style |= fsItalic;
    if (part(5) == "1") style |= fsUnderline;
    // Kept as given, even where a field below falls back; the next BuildFontString writes it in
    // full form.
    FontString = AFontString;
    font_->SetStyle(style);
    font_->SetName(part(0).empty() ? "宋体" : part(0));
    const int32_t size = Number(part(1), 9);
    font_->SetSize(size > 0 && size <= 200 ? size : 9);
    font_->SetColor(static_cast<TColor>(Number(part(2), 0)));
}

void TframeFont::BuildFontString(TFont* AFont)
{
    if (!AFont) return;
    const std::string name = AFont->GetName().empty() ? "宋体" : AFont->GetName();
    const int size = AFont->GetSize();
    const TFontStyles s = AFont->GetStyle();
    // The order must match what ParseFontString reads.
    FontString = name + "," + (size == 0 ? "9" : std::to_string(size)) + "," + std::to_string(AFont->GetColor()) +
                 "," + ((s & fsBold) ? "1" : "0") + "," + ((s & fsItalic) ? "1" : "0") + "," +
                 ((s & fsUnderline) ? "1" : "0");
    // Changed passes font_ itself, which needs no copy. Another font is copied, so the frame keeps
    // no pointer to it.
    if (font_.get() != AFont) {
        if (!font_) font_ = std::make_unique<TFont>();
        font_->Assign(*AFont);
    }
}

void TframeFont::UpdateControls()
{
    if (!font_) return;
    const TFontStyles s = font_->GetStyle();
    btnBold->SetDown((s & fsBold) != 0);
    btnUnderline->SetDown((s & fsUnderline) != 0);
    btnItalic->SetDown((s & fsItalic) != 0);
    // The face list behaves as the skinned font box: a listed face is chosen
    // and announced (cmbFontNameChange); the size list selects quietly.
    const int face = cmbFontName->Items()->IndexOf(font_->GetName());
    // A face that is not listed gives -1 and clears the selection, while font_ keeps its name.
    cmbFontName->SetItemIndex(face);
    // This goes on to Changed, so loading a listed face also fires OnFontChange.
    if (face >= 0) cmbFontNameChange(cmbFontName);
    cmbFontSize->SetItemIndex(cmbFontSize->Items()->IndexOf(std::to_string(font_->GetSize())));
}

void TframeFont::Changed()
{
    if (!font_) LoadFontString(kDefaultFontString);
    BuildFontString(font_.get());
    if (OnFontChange) OnFontChange(font_.get(), FontString);
}

void TframeFont::StyleFollows(TbsSkinSpeedButton* AButton, TFontStyle AStyle)
{
    if (!font_) LoadFontString(kDefaultFontString);
    TFontStyles s = font_->GetStyle();
    // The button's state decides: down sets this style bit, up clears it, and the other bits stay.
    s = AButton->GetDown() ? (s | AStyle) : (s & ~AStyle);
    font_->SetStyle(s);
    Changed();
}

void TframeFont::btnBoldClick(TObject*) { StyleFollows(btnBold, fsBold); }
void TframeFont::btnItalicClick(TObject*) { StyleFollows(btnItalic, fsItalic); }
void TframeFont::btnUnderlineClick(TObject*) { StyleFollows(btnUnderline, fsUnderline); }

void TframeFont::btnColorClick(TObject*)
{
    if (!font_) LoadFontString(kDefaultFontString);
    TColor c = font_->GetColor();
    // The dialog works on a copy, so cancelling changes nothing and announces nothing.
    if (!dlgColor || !dlgColor(c)) return;
    font_->SetColor(c);
    Changed();
}

void TframeFont::cmbFontNameChange(TObject*)
{
    if (!font_) LoadFontString(kDefaultFontString);
    const int i = cmbFontName->GetItemIndex();
    if (i < 0) return;
    font_->SetName(cmbFontName->Items()->Strings(i));
    Changed();
}

void TframeFont::cmbFontSizeChange(TObject*)
{
    if (!font_) LoadFontString(kDefaultFontString);
    const int i = cmbFontSize->GetItemIndex();
    const int32_t size = Number(i >= 0 ? cmbFontSize->Items()->Strings(i) : std::string(), 8);
    font_->SetSize(size > 0 ? size : 8);
    Changed();
}

// Writes AColor and returns true only when a swatch is clicked. The swatch handlers refer to dlg
// and chosen on this stack frame, which is sound because ShowModal returns before either goes.
bool ChooseColorDialog(TColor& AColor, TControl* AAt)
{
    // The basic colours of a colour dialog, 0x00BBGGRR.
    static constexpr TColor kColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                           0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                           0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    TForm dlg(nullptr);
    dlg.SetBorderStyle(TFormBorderStyle::bsDialog);
    dlg.SetCaption("颜色");
    dlg.SetClientSize(8 * 26 + 8, 2 * 26 + 12);
    if (AAt) {
        // At the button that opened it, as a drop-down opens at its box.
        const win::POINT topLeft = AAt->ClientToScreen({0, 0});
        const win::RECT at{topLeft.x, topLeft.y, topLeft.x + AAt->GetWidth(), topLeft.y + AAt->GetHeight()};
        const win::POINT p =
            PopupPlace(at, {dlg.GetWidth(), dlg.GetHeight()}, Screen->WorkAreaRect());
        // Keeps the coordinates set on the next line instead of centring the dialog.
        dlg.Position = TPosition::poDesigned;
        dlg.SetBounds(p.x, p.y, dlg.GetWidth(), dlg.GetHeight());
    } else {
        dlg.Position = TPosition::poScreenCenter;
    }
    TColor chosen = AColor;
    for (int i = 0; i < 16; ++i) {
        auto* swatch = new TPanel(&dlg);
        swatch->SetParent(&dlg);
        swatch->SetBevelOuter(TPanelBevel::bvLowered);
        swatch->SetCaption("");
        // Eight swatches to a row, 22 pixels wide in steps of 26. Swatch 10 is column 2, row 1, at
        // (58, 32).
        swatch->SetBounds(6 + (i % 8) * 26, 6 + (i / 8) * 26, 22, 22);
        swatch->SetColor(kColors[i]);
        swatch->OnClick = [&dlg, &chosen, i](TObject*) {
            chosen = kColors[i];
            // Setting a modal result is what ends ShowModal below.
            dlg.ModalResult = mrOk;
        };
    }
    if (dlg.ShowModal() != mrOk) return false;
    AColor = chosen;
    return true;
}
