#pragma once
// The font strip above a chat input: bold, italic, underline and colour
// buttons, a face list and a size list. It keeps a font and its font string
// "face,size,colour,bold,italic,underline" (colour in signed decimal, flags
// "1" or "0"), the form in which chat fonts are kept in the user's settings.
//
// The settings file is the user's to edit: a string with missing or
// unreadable parts takes the default of "宋体,9,0,0,0,0" for each of them.

#include "platform/components/Form.h"
#include "platform/components/Graphics.h"

#include <functional>
#include <memory>
#include <string>

class TbsSkinSpeedButton;
class TbsSkinFontComboBox;
class TbsSkinComboBox;

using TFontChangeEvent = std::function<void(TFont* AFont, const std::string& AFontString)>;

class TframeFont : public TFrame {
public:
    explicit TframeFont(TComponent* owner);
    const char* ClassName() const override { return "TframeFont"; }

    static constexpr const char* kDefaultFontString = "宋体,9,0,0,0,0";

    TbsSkinSpeedButton* btnBold = nullptr;
    TbsSkinSpeedButton* btnItalic = nullptr;
    TbsSkinSpeedButton* btnUnderline = nullptr;
    TbsSkinSpeedButton* btnColor = nullptr;
    TbsSkinFontComboBox* cmbFontName = nullptr;
    TbsSkinComboBox* cmbFontSize = nullptr;

    // The colour dialog: true and the colour when confirmed. Tests answer it.
    std::function<bool(TColor& AColor)> dlgColor;

    TFont* Font() { return font_.get(); }
    std::string FontString;
    TFontChangeEvent OnFontChange;

    void LoadFontString(const std::string& AFontString);
    void ParseFontString(const std::string& AFontString);
    void BuildFontString(TFont* AFont);
    void UpdateControls();

    void btnBoldClick(TObject* Sender);
    void btnItalicClick(TObject* Sender);
    void btnUnderlineClick(TObject* Sender);
    void btnColorClick(TObject* Sender);
    void cmbFontNameChange(TObject* Sender);
    void cmbFontSizeChange(TObject* Sender);

private:
    void StyleFollows(TbsSkinSpeedButton* AButton, TFontStyle AStyle);
    void Changed();
    std::unique_ptr<TFont> font_;
};

// Builds the strip's controls (ChatLayout.cpp).
void BuildFontFrameLayout(TframeFont& F);
// A small modal palette of the basic colours, opened below AAt (kept within
// the work area; centred on the screen without AAt); true when one was chosen.
bool ChooseColorDialog(TColor& AColor, TControl* AAt);
