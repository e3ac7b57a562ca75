/*
 * Builds a modal colour picker window, runs it and copies the result back when it closes with OK.
 * BuildWindow creates the controls, owned by the form, draws the wheel and loads Color. A change
 * made in an edit, a grid or the wheel then travels through its handler to the swatch, the other
 * edits and Model. Lock flags keep the two sets of edits from answering each other, and fromModel_
 * protects Model during wheel input. Markers are toggled on the bitmap, so they are erased before
 * Model changes and drawn again after it.
 */
#include "skin/boxes/bsSkinColorDialog.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/Form.h"
#include "platform/components/Image.h"
#include "skin/boxes/bsSkinColorGrid.h"
#include "skin/boxes/bsSkinTrackEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinStdLabel.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"

#include <cmath>

using namespace win;

namespace {

constexpr int kWheel = 195;
constexpr int kRing = 20;
// Both ends are painted, so the square is 107 pixels wide and the steps from one end to the other
// number 106, the divisor used for saturation and lightness.
constexpr int kSquareLo = 44, kSquareHi = 150;
constexpr double kRad = 0.01745329252;
constexpr double kTiny = 1e-8;

int Nearest(double x) { return static_cast<int>(std::nearbyint(x)); }

// Inside the ellipse of the box (l, t, r, b).
bool InEllipse(int x, int y, int l, int t, int r, int b)
{
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    // A box without width or height would divide by zero below.
    if (rx <= 0 || ry <= 0) return false;
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

bool InRing(int x, int y, int offset)
{
    // The hole's box runs from 20 to 174, so its centre is 97 against 97.5 for the outer ellipse,
    // and the band is 20 pixels thick at the left and 21 at the right.
    return InEllipse(x, y, offset, 0, offset + kWheel, kWheel) &&
           !InEllipse(x, y, offset + kRing, kRing, offset + kWheel - kRing - 1, kWheel - kRing - 1);
}

std::unique_ptr<TFont> ArialFont()
{
    auto f = std::make_unique<TFont>();
    f->SetName("Arial");
    f->SetHeight(14);
    f->SetStyle(0);
    return f;
}

// A 32-bit bitmap pixel has blue in the low byte and red in the third, the reverse of TColor, so a
// TColor can't be written to a scan line directly.
uint32_t Pixel(const TRGBBytes& c) { return 0xFF000000u | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B; }

} // namespace

TbsSkinColorDialog::TbsSkinColorDialog(TComponent* owner)
    : TComponent(owner), labelFont_(ArialFont()), editFont_(ArialFont()), buttonFont_(ArialFont())
{
    KeptColors.fill(clWhite);
}

TbsSkinColorDialog::~TbsSkinColorDialog() = default;

void TbsSkinColorDialog::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // Execute registers for this notice; if the form is destroyed elsewhere, Form becomes null and
    // the delete in Execute does nothing.
    if (component == Form) Form = nullptr;
}

std::string TbsSkinColorDialog::Text(const char* key, const char* fallback)
{
    if (CtrlSkinData && CtrlSkinData->GetResourceStrData()) return CtrlSkinData->GetResourceStrData()->LookupString(key);
    return fallback;
}

// Takes the acute angle from acos, unfolds it by quadrant, then turns it into a bearing. A point
// straight left of c has dx < 0 and dy = 0: acos gives 0, the quadrant step 180, and 90 - 180 =
// -90 wraps to 270.
double TbsSkinColorDialog::HueAngle(POINT p, POINT c)
{
    const double dx = p.x - c.x, dy = c.y - p.y; // y grows upwards here
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (dist < kTiny) return 0;
    // Direction of the line c -> p, counter-clockwise from the right.
    double a = std::acos(std::fabs(dx) / dist) / kRad;
    if (dx < 0 && dy >= 0) a = 180 - a;
    else if (dx < 0 && dy < 0) a = 180 + a;
    else if (dx >= 0 && dy < 0) a = 360 - a;
    // Turned to start straight up and grow clockwise.
    double h = 90 - a;
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
    return h;
}

// ---------------------------------------------------------------- window

bool TbsSkinColorDialog::Execute()
{
    auto* form = new TForm(Application);
    Form = form;
    form->FreeNotification(this);
    bool ok = false;
    try {
        BuildWindow();
        ok = form->ShowModal() == mrOk;
        // Cancel leaves Color and the custom colours as they were, so colours added to the custom
        // grid in a cancelled run are dropped. The values are read here because deleting the form
        // destroys the controls.
        if (ok) {
            Color = Swatch->GetColorValue();
            KeptColors = CustomGrid->ColorSlots;
            CustomCount = CustomGrid->NextSlot;
        }
    } catch (...) {
        delete Form;
        Form = nullptr;
        throw;
    }
    delete Form;
    Form = nullptr;
    BasicGrid = nullptr;
    CustomGrid = nullptr;
    OKBtn = CancelBtn = AddButton = nullptr;
    Swatch = nullptr;
    RedEdit = GreenEdit = BlueEdit = HueEdit = SatEdit = LightEdit = nullptr;
    RedLabel = GreenLabel = BlueLabel = HueLabel = SatLabel = LightLabel = nullptr;
    WheelPanel = nullptr;
    WheelImage = nullptr;
    return ok;
}

void TbsSkinColorDialog::BuildWindow()
{
    TForm* f = Form;
    f->SetBorderStyle(TFormBorderStyle::bsDialog);
    f->SetCaption(Caption);
    f->Position = TPosition::poScreenCenter;
    auto* skinForm = new TbsSkinForm(f);
    skinForm->SetBorderIcons(0);
    skinForm->SetSkinData(SkinData);
    skinForm->MenusSkinData = CtrlSkinData;
    skinForm->SetAlphaBlend(AlphaBlend);
    skinForm->AlphaBlendAnimation = AlphaBlendAnimation;
    skinForm->SetAlphaBlendValue(AlphaBlendValue);
    f->SetClientSize(378, f->ClientHeight());

    auto grid = [&](auto* g, int top, int w, int h, const char* key, const char* fallback) {
        g->SetParent(f);
        g->SetBounds(5, top, w, h);
        g->SetCaptionMode(true);
        g->SetTransparentMode(GroupBoxTransparentMode);
        g->SetSkinDataName("groupbox");
        g->SetSkinData(CtrlSkinData);
        g->SetCaption(CtrlSkinData && CtrlSkinData->GetResourceStrData() ? Text(key, fallback) : fallback);
    };
    BasicGrid = new TbsSkinColorGrid(f);
    grid(BasicGrid, 5, 167, 195, "COLORGRID_CAP", "Basic colors");
    BasicGrid->SetRowCount(8);
    BasicGrid->SetColCount(6);
    BasicGrid->OnChange = [this](TObject*) { BasicGridChange(); };
    CustomGrid = new TbsSkinCustomColorGrid(f);
    grid(CustomGrid, BasicGrid->GetTop() + BasicGrid->GetHeight() + 10, 167, 68, "CUSTOMCOLORGRID_CAP",
         "Custom colors");
    CustomGrid->OnChange = [this](TObject*) { CustomGridChange(); };
    CustomGrid->ColorSlots = KeptColors;
    CustomGrid->NextSlot = CustomCount;

    WheelPanel = new TbsEmptyControl(f);
    WheelPanel->SetParent(f);
    WheelPanel->SetBounds(BasicGrid->GetLeft() + BasicGrid->GetWidth() + 5, 5, kWheel, kWheel);
    WheelImage = new TImage(f);
    WheelImage->SetParent(WheelPanel);
    WheelImage->SetBounds(0, 0, kWheel, kWheel);
    WheelImage->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { WheelMouseDown(b, x, y); };
    WheelImage->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { WheelMouseMove(s, x, y); };
    WheelImage->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { WheelMouseUp(b, x, y); };
    TBitmap* bmp = WheelImage->Picture()->Bitmap();
    // DrawWheel and DrawSquare write whole uint32_t values into the scan lines, which needs 4
    // bytes a pixel.
    bmp->SetPixelFormat(TPixelFormat::pf32bit);
    bmp->SetSize(kWheel, kWheel);
    ClickedPart = TbsWheelPart::none;
    Model.SetRGB(0);
    RingOffset = SquareOffset = (kWheel - kWheel) / 2;

    const int gridBottom = BasicGrid->GetTop() + BasicGrid->GetHeight();
    const int panelLeft = WheelPanel->GetLeft();
    auto label = [&](const char* text, int x, int y) {
        auto* l = new TbsSkinStdLabel(f);
        l->SetParent(f);
        l->SetDefaultFont(*labelFont_);
        l->UseSkinFont = UseSkinFont;
        l->SetSkinData(CtrlSkinData);
        l->SetCaption(text);
        l->SetLeft(x);
        l->SetTop(y);
        return l;
    };
    // The edits go with the window (the dialog component would keep six
    // parentless edits alive after every call).
    auto edit = [&](int max, int trackWidth, bool rgb, int x, int y) {
        auto* e = new TbsSkinTrackEdit(f);
        e->SetParent(f);
        e->PopupKind = TbsTrackBarPopupKind::tbpLeft;
        e->SetBounds(x, y, 50, 21);
        e->SetMinValue(0);
        e->SetMaxValue(max);
        // Set before OnChange is attached, so the handlers don't run while the other edits are
        // still missing.
        e->SetValue(0);
        e->TrackBarWidth = trackWidth;
        e->SetSkinData(CtrlSkinData);
        e->SetJumpWhenClick(true);
        e->OnChange = [this, rgb](TObject*) {
            if (rgb) RGBChange();
            else HSVChange();
        };
        return e;
    };
    auto right = [](TControl* c) { return c->GetLeft() + c->GetWidth(); };
    auto bottom = [](TControl* c) { return c->GetTop() + c->GetHeight(); };
    RedLabel = label("R:", panelLeft, gridBottom + 12);
    RedEdit = edit(255, 200, true, right(RedLabel) + 5, gridBottom + 10);
    GreenLabel = label("G:", panelLeft, bottom(RedEdit) + 12);
    GreenEdit = edit(255, 200, true, RedEdit->GetLeft(), bottom(RedEdit) + 10);
    BlueLabel = label("B:", panelLeft, bottom(GreenEdit) + 12);
    BlueEdit = edit(255, 200, true, RedEdit->GetLeft(), bottom(GreenEdit) + 10);
    HueLabel = label("H:", right(RedEdit) + 5, gridBottom + 12);
    HueEdit = edit(359, 250, false, right(HueLabel) + 5, gridBottom + 10);
    SatLabel = label("S:", right(RedEdit) + 5, bottom(HueEdit) + 12);
    SatEdit = edit(100, 120, false, HueEdit->GetLeft(), bottom(HueEdit) + 10);
    LightLabel = label("L:", right(RedEdit) + 5, bottom(SatEdit) + 12);
    LightEdit = edit(100, 120, false, HueEdit->GetLeft(), bottom(SatEdit) + 10);

    Swatch = new TbsColorViewer(f);
    Swatch->SetParent(f);
    const int vx = right(HueEdit) + 5, vs = right(WheelPanel) - vx;
    Swatch->SetBounds(vx, bottom(WheelPanel) + 10, vs, vs);

    const int y = bottom(LightEdit) + 15;
    auto button = [&](const char* key, const char* fallback, int x, int w) {
        auto* b = new TbsSkinButton(f);
        b->SetParent(f);
        b->SetDefaultFont(*buttonFont_);
        b->UseSkinFont = UseSkinFont;
        b->SetSkinDataName(ButtonSkinDataName);
        b->SetSkinData(CtrlSkinData);
        b->SetDefaultHeight(25);
        b->SetCaption(Text(key, fallback));
        b->SetBounds(x, y, w, 25);
        return b;
    };
    OKBtn = button("MSG_BTN_OK", "确定", 5, 70);
    OKBtn->ModalResult = mrOk;
    OKBtn->SetDefault(true);
    CancelBtn = button("MSG_BTN_CANCEL", "取消", 90, 70);
    CancelBtn->ModalResult = mrCancel;
    CancelBtn->Cancel = true;
    AddButton = button("ADDCUSTOMCOLORBUTTON_CAP", "Add to Custom Colors", panelLeft, WheelPanel->GetWidth());
    AddButton->OnClick = [this](TObject*) { AddCustomColor(); };
    f->SetClientSize(378, bottom(AddButton) + 10);

    // The wheel has to come first: it puts the markers on the bitmap and leaves the canvas in XOR
    // mode, and the colour changes below start by erasing those markers.
    DrawWheel();
    Swatch->SetColorValue(Color);
    BasicGrid->SetColorValue(Color);
    const TRGBBytes c = ColorToRGBBytes(Color);
    RedEdit->SetValue(c.R);
    GreenEdit->SetValue(c.G);
    BlueEdit->SetValue(c.B);
    RGBChange(); // also when every byte was already 0
}

// ---------------------------------------------------------------- keeping in step

void TbsSkinColorDialog::RGBChange()
{
    if (rgbLock_ || !RedEdit || !GreenEdit || !BlueEdit || !HueEdit) return;
    const TColor c = RGBBytesToColor(uint8_t(RedEdit->GetValue()), uint8_t(GreenEdit->GetValue()),
                                     uint8_t(BlueEdit->GetValue()));
    Swatch->SetColorValue(c);
    ShowHSVOf(c);
}

// The H, S, L edits, the model and the wheel for c; a grey keeps its hue.
void TbsSkinColorDialog::ShowHSVOf(TColor c)
{
    // Filling H, S and L would otherwise run HSVChange, which would compute R, G and B back from
    // rounded values and could alter the colour just entered.
    hslLock_ = true;
    const TRGBBytes b = ColorToRGBBytes(c);
    int h = HueEdit->GetValue(), s = 0, v = 0;
    RGBToHSV(b.R, b.G, b.B, h, s, v);
    HueEdit->SetValue(h);
    SatEdit->SetValue(s);
    LightEdit->SetValue(v);
    // The first DrawMarkers erases at the old position, so it must come before Model changes.
    // During wheel input Model is the source and PartAction handles the markers, so this block is
    // skipped.
    if (!fromModel_) {
        DrawMarkers();
        Model.SetRGB(c);
        RedrawSquare();
    }
    hslLock_ = false;
}

void TbsSkinColorDialog::HSVChange()
{
    if (hslLock_ || !HueEdit || !SatEdit || !LightEdit || !RedEdit) return;
    const TRGBBytes b = HSVToRGB(HueEdit->GetValue(), SatEdit->GetValue(), LightEdit->GetValue());
    const TColor c = RGBBytesToColor(b.R, b.G, b.B);
    Swatch->SetColorValue(c);
    // Without the lock, writing R, G and B would run ShowHSVOf and overwrite the H, S and L values
    // the user is setting with ones recomputed from bytes.
    rgbLock_ = true;
    RedEdit->SetValue(b.R);
    GreenEdit->SetValue(b.G);
    BlueEdit->SetValue(b.B);
    if (!fromModel_) {
        DrawMarkers();
        Model.SetRGB(c);
        RedrawSquare();
    }
    rgbLock_ = false;
}

void TbsSkinColorDialog::GridChange(TColor c)
{
    // The three writes pass through mixed colours: going from black to white, red alone would be
    // 255 first. The lock lets ShowHSVOf run once, with the finished colour.
    rgbLock_ = true;
    const TRGBBytes b = ColorToRGBBytes(c);
    RedEdit->SetValue(b.R);
    GreenEdit->SetValue(b.G);
    BlueEdit->SetValue(b.B);
    rgbLock_ = false;
    Swatch->SetColorValue(c);
    ShowHSVOf(c);
}

void TbsSkinColorDialog::BasicGridChange()
{
    if (BasicGrid && RedEdit) GridChange(BasicGrid->GetColorValue());
}

void TbsSkinColorDialog::CustomGridChange()
{
    if (CustomGrid && RedEdit) GridChange(CustomGrid->GetColorValue());
}

void TbsSkinColorDialog::AddCustomColor() { CustomGrid->AddColor(Swatch->GetColorValue()); }

// Writing the edits runs RGBChange, which updates the swatch and H, S, L; fromModel_ stops it from
// setting Model again from bytes and from toggling the markers, which the caller has already
// erased.
void TbsSkinColorDialog::UpdateEditsFromModel()
{
    fromModel_ = true;
    RedEdit->SetValue(Model.FRGB.R);
    GreenEdit->SetValue(Model.FRGB.G);
    BlueEdit->SetValue(Model.FRGB.B);
    fromModel_ = false;
}

// ---------------------------------------------------------------- wheel

void TbsSkinColorDialog::DrawWheel()
{
    TBitmap* bmp = WheelImage->Picture()->Bitmap();
    TCanvas* c = bmp->Canvas();
    std::array<TRGBBytes, 360> hues;
    for (int k = 0; k < 360; ++k) hues[size_t(k)] = TPSPColor::HSLToRGBBytes(THSLValue{k / 359.0, 1.0, 0.47});
    c->Pen()->SetColor(clBtnFace);
    c->Brush()->SetColor(clBtnFace);
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Pen()->SetMode(TPenMode::pmCopy);
    c->Rectangle(0, 0, kWheel, kWheel);
    for (int y = 0; y < kWheel; ++y) {
        uint32_t* row = bmp->ScanLine(y);
        for (int x = 0; x < kWheel; ++x) {
            if (!InRing(x, y, 0)) continue;
            // HueAngle grows clockwise while the hues run counter-clockwise, hence 359 - v below:
            // a pixel straight left has v = 270 and takes entry 89.
            int v = Nearest(HueAngle(POINT{x, y}, POINT{98, 98}));
            // Angles from 359.5 up round to 360, which would give index -1.
            if (v == 360) v = 0;
            if (x + RingOffset < kWheel) row[x + RingOffset] = Pixel(hues[size_t(359 - v)]);
        }
    }
    DrawSquare();
    // These pen and brush settings stay on the bitmap's canvas; DrawMarkers doesn't set them and
    // depends on them.
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetMode(TPenMode::pmXor);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    DrawMarkers();
    WheelImage->Invalidate();
}

void TbsSkinColorDialog::DrawSquare()
{
    TBitmap* bmp = WheelImage->Picture()->Bitmap();
    for (int y = kSquareLo; y <= kSquareHi; ++y) {
        uint32_t* row = bmp->ScanLine(y);
        for (int x = kSquareLo; x <= kSquareHi; ++x) {
            // Column 97 is 53 steps from 44, so its saturation is 53 / 106 = 0.5; the rows give
            // lightness the same way, 0 at the top.
            const TRGBBytes rgb = TPSPColor::HSLToRGBBytes(
                THSLValue{Model.FHSL.H, (x - kSquareLo) / 106.0, (y - kSquareLo) / 106.0});
            if (x + SquareOffset < kWheel) row[x + SquareOffset] = Pixel(rgb);
        }
    }
}

// Expects the old markers to be erased already: painting the square covers the square's marker,
// but a ring marker left in place would stay beside the new one.
void TbsSkinColorDialog::RedrawSquare()
{
    if (!WheelImage) return;
    DrawSquare();
    DrawMarkers();
    WheelImage->Invalidate();
}

POINT TbsSkinColorDialog::SquareMarker()
{
    return POINT{Nearest(106 * Model.FHSL.S + 44 + SquareOffset), Nearest(106 * Model.FHSL.L + 44)};
}

POINT TbsSkinColorDialog::RingMarker()
{
    // The radius 87 runs about the middle of the ring. Hue 0.25 becomes 90 degrees, so the marker
    // sits at (10, 97), straight left, matching the ring's counter-clockwise colours.
    const double a = Nearest(Model.FHSL.H * 360) * kRad;
    return POINT{Nearest(97 - 87 * std::sin(a)), Nearest(97 - 87 * std::cos(a))};
}

void TbsSkinColorDialog::DrawMarkers()
{
    if (!WheelImage) return;
    TCanvas* c = WheelImage->Picture()->Bitmap()->Canvas();
    // The positions come from Model at this moment, so an erasing call reaches the old markers if
    // Model hasn't changed since they were drawn. Calls must pair up, or a marker is left behind
    // or missing.
    for (POINT p : {SquareMarker(), RingMarker()}) c->Ellipse(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
}

void TbsSkinColorDialog::PartAction(int x, int y)
{
    // ClickedPart, not the pointer position, picks the branch, so a drag begun on the ring goes on
    // turning the hue after the pointer leaves the ring.
    if (ClickedPart == TbsWheelPart::ring) {
        int v = Nearest(HueAngle(POINT{x, y}, POINT{97, 97}));
        if (v == 360) v = 0;
        // Scales to the byte the model stores: at (10, 97) v is 270, and 89 / 359 * 255 = 63.2
        // gives 63.
        const int h = Nearest((359 - v) / 359.0 * 255);
        // Must return before the markers are erased, or they would stay off the image.
        if (h == Model.HSLBytes.R) return;
        DrawMarkers();
        Model.SetHSLBytes(h | Model.HSLBytes.G << 8 | Model.HSLBytes.B << 16);
        UpdateEditsFromModel();
        RedrawSquare();
    } else if (ClickedPart == TbsWheelPart::square) {
        x = std::clamp(x, kSquareLo + SquareOffset, kSquareHi + SquareOffset);
        y = std::clamp(y, kSquareLo, kSquareHi);
        DrawMarkers();
        const int s = Nearest((x - SquareOffset - kSquareLo) / 106.0 * 255);
        const int l = Nearest((y - kSquareLo) / 106.0 * 255);
        Model.SetHSLBytes(Model.HSLBytes.R | s << 8 | l << 16);
        UpdateEditsFromModel();
        // The hue byte stays the same, so the square isn't painted again; the markers alone move.
        DrawMarkers();
        WheelImage->Invalidate();
    }
}

void TbsSkinColorDialog::WheelMouseDown(TMouseButton button, int x, int y)
{
    if (x >= kSquareLo + SquareOffset && x < kSquareHi + SquareOffset && y >= kSquareLo && y < kSquareHi)
        ClickedPart = TbsWheelPart::square;
    else if (InRing(x, y, RingOffset))
        ClickedPart = TbsWheelPart::ring;
    else
        ClickedPart = TbsWheelPart::none;
    if (button == TMouseButton::mbLeft) PartAction(x, y);
}

void TbsSkinColorDialog::WheelMouseMove(TShiftState shift, int x, int y)
{
    if (shift & ssLeft) PartAction(x, y);
}

void TbsSkinColorDialog::WheelMouseUp(TMouseButton button, int x, int y)
{
    // The release point counts as a last move, so the part is cleared after it.
    if (button == TMouseButton::mbLeft) PartAction(x, y);
    ClickedPart = TbsWheelPart::none;
}
