#pragma once
// TbsSkinColorDialog: a component whose Execute shows a skinned modal window
// to pick a colour: the 48 basic colours, 12 custom colours kept between
// calls, a hue ring around a saturation/lightness square, track edits for
// R, G, B and H, S, L (L holds the HSV value), a swatch, OK, Cancel and
// "Add to Custom Colors". Color holds the result after OK.
//
// The wheel image is 195 x 195: the ring is the ellipse (0, 0, 195, 195)
// less the one 20 pixels inside, drawn about (98, 98); presses and markers
// use (97, 97), as the dialog always has. The square (44..150 both ways)
// shows the model's hue with saturation growing to the right and lightness
// downwards. Markers are drawn in XOR, so drawing them again erases them.

#include "platform/components/Component.h"
#include "platform/components/Control.h" // TMouseButton, TShiftState
#include "platform/components/Graphics.h"
#include "skin/boxes/bsPSPColor.h"

#include <array>
#include <memory>
#include <string>

class TbsSkinData;
class TbsSkinColorGrid;
class TbsSkinCustomColorGrid;
class TbsSkinButton;
class TbsColorViewer;
class TbsSkinTrackEdit;
class TbsSkinStdLabel;
class TbsEmptyControl;
class TImage;
class TForm;
class TFont;

enum class TbsWheelPart { none, ring, square };

class TbsSkinColorDialog : public TComponent {
public:
    explicit TbsSkinColorDialog(TComponent* owner);
    ~TbsSkinColorDialog() override;
    const char* ClassName() const override { return "TbsSkinColorDialog"; }

    bool Execute();

    bool GroupBoxTransparentMode = false;
    TColor Color = 0;
    std::string Caption = "Set color";
    TbsSkinData* SkinData = nullptr;
    TbsSkinData* CtrlSkinData = nullptr;
    std::string ButtonSkinDataName = "button";
    std::string EditSkinDataName = "edit";
    std::string LabelSkinDataName = "stdlabel";
    TFont* DefaultLabelFont() { return labelFont_.get(); }
    TFont* DefaultEditFont() { return editFont_.get(); }
    TFont* DefaultButtonFont() { return buttonFont_.get(); }
    bool AlphaBlend = false;
    bool AlphaBlendAnimation = false;
    uint8_t AlphaBlendValue = 200;
    bool UseSkinFont = true;

    // The window's controls, valid while Execute runs.
    TForm* Form = nullptr;
    TbsSkinColorGrid* BasicGrid = nullptr;
    TbsSkinCustomColorGrid* CustomGrid = nullptr;
    TbsSkinButton *OKBtn = nullptr, *CancelBtn = nullptr, *AddButton = nullptr;
    TbsColorViewer* Swatch = nullptr;
    TbsSkinTrackEdit *RedEdit = nullptr, *GreenEdit = nullptr, *BlueEdit = nullptr;
    TbsSkinTrackEdit *HueEdit = nullptr, *SatEdit = nullptr, *LightEdit = nullptr;
    TbsSkinStdLabel *RedLabel = nullptr, *GreenLabel = nullptr, *BlueLabel = nullptr;
    TbsSkinStdLabel *HueLabel = nullptr, *SatLabel = nullptr, *LightLabel = nullptr;
    TbsEmptyControl* WheelPanel = nullptr;
    TImage* WheelImage = nullptr;
    int RingOffset = 0, SquareOffset = 0;
    TbsWheelPart ClickedPart = TbsWheelPart::none;
    TPSPColor Model;
    std::array<TColor, 12> KeptColors;
    int CustomCount = 0;

    // Where the two markers sit now (image coordinates).
    win::POINT SquareMarker();
    win::POINT RingMarker();
    // Degrees 0..360 of p seen from c, 0 straight up, growing clockwise.
    static double HueAngle(win::POINT p, win::POINT c);

    void RGBChange();
    void HSVChange();
    void BasicGridChange();
    void CustomGridChange();
    void AddCustomColor();
    void WheelMouseDown(TMouseButton button, int x, int y);
    void WheelMouseMove(TShiftState shift, int x, int y);
    void WheelMouseUp(TMouseButton button, int x, int y);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void BuildWindow();
    void GridChange(TColor c);
    void ShowHSVOf(TColor c);
    void UpdateEditsFromModel();
    void DrawWheel();
    void DrawSquare();
    void RedrawSquare();
    void DrawMarkers();
    void PartAction(int x, int y);
    std::string Text(const char* key, const char* fallback);

    bool rgbLock_ = false, hslLock_ = false, fromModel_ = false;
    std::unique_ptr<TFont> labelFont_, editFont_, buttonFont_;
};
