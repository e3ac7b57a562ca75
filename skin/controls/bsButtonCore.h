#pragma once
// TbsButtonCore: the behaviour the button-like controls share, held by each
// of them (the windowed push and menu buttons, the windowless speed and menu
// speed buttons) and called from their members, so that a rule of the family
// is written once:
//  - the content: glyph strip and its cells, image list image, images menu
//    image and caption, margin, spacing and layout, and its drawing;
//  - the face: cut or stretched from the element, the skin values read from
//    it (TbsButtonSkinValues) with the running frame animation's cell, the
//    morph between the normal and active faces (DrawMorphedFaces);
//  - the state: CheckedMode, GroupIndex and Down, and the group release;
//  - the hot tracking at mouse enter and leave;
//  - of the menu buttons: the popup menu, the track strip and its face, and
//    the opening and close-up of their menus.
// The moving parts (morph, frame animation and repeat timers, and the click
// rules of a press and release) are TbsButtonMotion, which the control
// answers; the check box runs its own morph with a TbsMorphStepper. A control of
// the family derives from TbsButtonFamily, which forwards its published
// members to the core.

#include "platform/components/Control.h"
#include "platform/components/Timer.h"
#include "platform/components/WinControl.h"
#include "skin/controls/bsSkinGeometry.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinIni.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinImagesMenu.h"

#include <functional>
#include <memory>
#include <optional>

class TbsBitmap;
class TbsSkinData;
class TbsSkinPopupMenu;

using TbsButtonPaintEvent = std::function<void(TObject* sender, TCanvas* canvas, win::RECT r, bool aDown,
                                               bool aMouseIn, bool& drawDefault)>;

// The values a button of the family copies from its element (GetSkinData).
struct TbsButtonSkinValues {
    std::string FontName = "Arial";
    TFontStyles FontStyle = 0;
    int32_t FontHeight = 14;
    TbsSkinColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, DisabledFontColor = 0;
    win::RECT ActiveSkinRect{}, DownSkinRect{}, DisabledSkinRect{}, FocusedSkinRect{};
    bool Morphing = false;
    TbsMorphKind MorphKind = mkDefault;
    win::RECT AnimateSkinRect{};
    int32_t FrameCount = 0, AnimateInterval = 25;
    bool ShowFocus = false;
    win::RECT MenuMarkerFlatRect{}, MenuMarkerRect{}, MenuMarkerActiveRect{}, MenuMarkerDownRect{};
    TbsSkinColor MenuMarkerTransparentColor = 0;
    int32_t GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
    int32_t GlowLayerOffsetLeft = 0, GlowLayerOffsetRight = 0, GlowLayerOffsetTop = 0, GlowLayerOffsetBottom = 0;
    int32_t GlowLayerShowOffsetX = 0, GlowLayerShowOffsetY = 0, GlowLayerAlphaBlendValue = 255;


    // Copies d; the empty active, down and marker rectangles fall back as
    // the family does. skinRect is the element's normal face.
    void ReadButtonValues(const TbsDataSkinButtonControl& d, const win::RECT& skinRect);
    // The caption colour of a face: DefaultFont's while enabled without the
    // skin's colours, else the disabled, down, active or normal one.
    TColor FaceColor(bool enabled, bool useSkinFontColor, TColor defaultColor, bool aDown, bool aMouseIn) const;
    // The cell of AnimateSkinRect for frame n (1-based) of FrameCount.
    win::RECT AnimationCell(int n, const win::RECT& skinRect) const;
};

// Cell n (1-based) of count frames laid along strip: across when the strip
// is wider than face, else down.
win::RECT FrameStripCell(const win::RECT& strip, int count, int n, const win::RECT& face);

// Blends `from` towards `to` by kf with kind's routine and draws it at (0,0).
void DrawMorphedFaces(win::HDC dc, const TbsBitmap& from, const TbsBitmap& to, TbsMorphKind kind, double kf);

// The unskinned fills of the family: pressed and hot faces in a navy frame.
constexpr TColor kbsButtonDownFill = 0xB59385; // red 133, green 147, blue 181
constexpr TColor kbsButtonHotFill = 0xD2BDB6;  // red 182, green 189, blue 210

// The family's timers: created on first use, stopped (never freed) when done.
void RestartButtonTimer(TTimer*& timer, TComponent* owner, win::UINT interval, TNotifyEvent tick);
inline bool ButtonTimerRunning(const TTimer* t) { return t && t->GetEnabled(); }
inline void StopButtonTimer(TTimer* t)
{
    if (t) t->SetEnabled(false);
}

// Skin effects (morph, frame animation) are on in the usable skin data.
bool SkinEffectsOn(TbsSkinData* data);

// The morph between the normal (kf 0) and active (kf 1) faces: every 20 ms
// kf moves by 0.2 towards the active face while hot, towards the normal one
// otherwise, with a repaint, and stops on its end. A control that cannot
// morph now lands at once, without a repaint. The timer is the owner's.
class TbsMorphStepper {
public:
    explicit TbsMorphStepper(double& kf) : kf_(kf) {}
    struct Hooks {
        std::function<bool()> Hot;
        std::function<bool()> CanMorph;
        std::function<void()> Repaint;
    };
    bool Running() const { return ButtonTimerRunning(timer_); }
    // Nothing while it runs.
    void Start(TComponent* owner, Hooks hooks);
    void Stop() { StopButtonTimer(timer_); }
    // Stopped on the normal face (the control was enabled or disabled).
    void Reset()
    {
        Stop();
        kf_ = 0;
    }

private:
    void Tick();
    double& kf_;
    Hooks hooks_;
    TTimer* timer_ = nullptr;
};

// The family's moving parts: the morph between the normal and active faces
// (five 20 ms steps), the skin frame animation and the repeat clicks (first
// after 500 ms, then every RepeatInterval ms), on timers owned by the
// button; and the click rules of a left press and release. The button
// answers the hooks.
class TbsButtonMotion {
public:
    virtual ~TbsButtonMotion() = default;
    bool RepeatMode = false;
    bool AllowAllUp = false;
    bool JustChecked = false;
    bool MouseIn = false;
    bool MousePressed = false;
    bool UpOnRelease = false;
    double MorphKf = 0;
    int32_t AnimationFrame = 0;
    bool AnimationForward = true;

    bool MorphRunning() const { return morph_.Running(); }
    bool AnimationRunning() const { return ButtonTimerRunning(animationTimer_); }
    bool RepeatRunning() const { return ButtonTimerRunning(repeatTimer_); }
    void StartMorph();
    void StopMorph() { morph_.Stop(); }
    void ResetMorph() { morph_.Reset(); }
    // A speed button answers it: a flat one shows no frames.
    virtual void StartAnimation(bool forward);
    void StopAnimation();
    void StartRepeat();
    void StopRepeat() { StopButtonTimer(repeatTimer_); }

protected:
    // A left press: down (clicking at once when checked or grouped, starting
    // the repeat otherwise), or marking a grouped down button to come up.
    void LeftPress();
    // A left release: the checked button's second click, the plain button's
    // click over it, a grouped button raised with AllowAllUp.
    void LeftRelease();
    virtual bool ButtonIsDown() const = 0;
    virtual void ButtonSetDown(bool value) = 0;
    // Down := False without a repaint.
    virtual void ButtonDropDown() = 0;
    virtual int32_t ButtonGroup() const = 0;
    virtual bool ButtonCheckedMode() const = 0;
    virtual TComponent* MotionOwner() = 0;
    virtual void MotionRepaint() = 0;
    // Skinned and able to morph now.
    virtual bool MotionCanMorph() = 0;
    // The state the morph heads for: the active face when true.
    virtual bool MotionHot() = 0;
    virtual void MotionClick() = 0;
    virtual int32_t MotionFrameCount() const = 0;
    virtual int32_t MotionAnimateInterval() const = 0;
    virtual int32_t MotionRepeatInterval() const = 0;

private:
    void AnimationTick();
    void RepeatTick();
    TbsMorphStepper morph_{MorphKf};
    TTimer* animationTimer_ = nullptr;
    TTimer* repeatTimer_ = nullptr;
    bool repeatDelay_ = false;
};


// The content fields a button publishes; the core reads them.
struct TbsButtonContentFields {
    const IbsImageList* ImageList = nullptr;
    // The face can show the images menu's chosen image (and caption).
    bool UseImagesMenuImage = false;
    bool UseImagesMenuCaption = false;
    TbsButtonPaintEvent OnPaint;
};

// The core of one button. parts names the control it serves; the control
// owns the core and forwards its published members to it.
struct TbsButtonParts {
    TControl& Control;
    TbsSkinGeometry& Geometry;
    TbsButtonSkinValues& Values;
    TbsButtonMotion& Motion;
    TbsButtonContentFields& Content;
    // The control's SkinElementIndex and skin data.
    const int32_t& Element;
    std::function<TbsSkinData*()> Data;
};

class TbsButtonCore {
public:
    TbsButtonCore(TbsButtonParts parts, int32_t imageIndex);
    // Leaves the images menu's change event and stops the motion's timers:
    // the control calls it first in its destructor, before its owned
    // components (the timers) go.
    void Release();
    TbsButtonCore(const TbsButtonCore&) = delete;
    TbsButtonCore& operator=(const TbsButtonCore&) = delete;

    // ---- state ----
    bool CheckedMode = false;
    int32_t GroupIndex = 0;
    bool Down = false;
    // Sets CheckedMode; the group the control is to take with it (-1 for a
    // checked button, back to 0 when it leaves the mode), or none.
    std::optional<int32_t> SetCheckedMode(bool value);
    // Down := value, the morph landing on the face it shows.
    void SetDown(bool value);
    // Raises the down siblings of self's group (same class, same parent).
    template <class T> static void ReleaseGroup(T* self);

    // ---- content ----
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap& value);
    TbsNumGlyphs NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(TbsNumGlyphs value);
    int32_t Margin() const { return margin_; }
    void SetMargin(int32_t value);
    int32_t Spacing() const { return spacing_; }
    void SetSpacing(int32_t value);
    TbsButtonLayout Layout() const { return layout_; }
    void SetLayout(TbsButtonLayout value);
    int32_t ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t value);
    TbsSkinImagesMenu* ImagesMenu() const { return imagesMenu_; }
    // Follows the menu's choice with a repaint.
    void SetImagesMenu(TbsSkinImagesMenu* value);
    // True when component was the images menu (now gone).
    bool ImagesMenuRemoved(TComponent* component, TOperation operation);
    // 1-based cell of the Glyph strip for a state.
    int GlyphNumber(bool aDown, bool aMouseIn) const;
    // OnPaint (on canvas, when there is one), then the content in r of dc:
    // the images menu's chosen image, else the image list's image (only
    // without a glyph when glyphFirst), else the glyph cell; with caption.
    void DrawContent(win::HDC dc, TCanvas* canvas, const win::RECT& r, bool aDown, bool aMouseIn, TColor fontColor,
                     const TFont& font, const std::string& caption, bool glyphFirst);
    // The skin font (or defaultFont) with the skin's charset.
    void FaceFont(TFont& font, bool useSkinFont, const TFont& defaultFont) const;

    // ---- face ----
    bool SkinEffectsEnabled() const { return SkinEffectsOn(parts_.Data()); }
    bool CanMorph() const { return parts_.Values.Morphing && SkinEffectsEnabled(); }
    bool Animates() const;
    // The element's button values (d may be another kind: nothing read), the
    // running frame animation's cell in place of a face; when the morph is
    // off for the control (noMorph), Morphing is cleared.
    void ReadSkin(const TbsDataSkinControl* d, bool noMorph);
    // Without UseSkinSize the client area follows the size; false when the
    // control's own fitting applies.
    bool FitClient(bool useSkinSize, int w, int h);
    // r of the picture into b: stretched to b without UseSkinSize (content
    // moved with it, true), else false: the control cuts it.
    bool StretchFace(TbsBitmap& b, const win::RECT& r, bool useSkinSize, win::RECT& content);
    // While the morph runs, the blend of the normal and active faces made by
    // face into dc (true); false otherwise.
    bool PaintMorph(win::HDC dc, int w, int h,
                    const std::function<void(TbsBitmap&, const win::RECT&, bool, bool)>& face);
    // The morph when it may run (skinned, morphing and mayMorph), else a
    // repaint.
    void MorphOrRepaint(bool mayMorph = true);
    // Hot tracking once the mouse came in (MouseIn set here) or went out
    // (MouseIn already set by the control): with changes the look follows
    // the mouse (frames, morph or repaint); the repeat follows a held
    // button in and out.
    void MouseEntered(bool changes, bool mayMorph = true);
    void MouseLeft(bool changes, bool mayMorph = true);
    // The control was enabled or disabled: no morph, not hot.
    void EnabledChanged();
    // Around a change of skin: the morph and frames stop on the normal face
    // (before), then a hot button shows its active face at once (after).
    void StopMotion();
    void LandMorph(bool hot);

    // ---- menu buttons ----
    TbsSkinPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TbsSkinPopupMenu* value);
    bool PopupMenuRemoved(TComponent* component, TOperation operation);
    win::RECT TrackButtonRect{};
    // The element's track rectangle (a menu button element's).
    void ReadTrackRect();
    // TrackButtonRect moved with the size for a three-parts element.
    win::RECT TrackArea() const;
    // A menu to open, and (x, y) on the strip in track mode (edges included);
    // strip: the area when the element gives none (tool and resize faces).
    bool CanMenuTrack(int x, int y, bool trackMode, bool toolFaces, const win::RECT& strip) const;
    // Opens the popup menu, then the images menu, below the control; before
    // each, beforeShow (may be empty) and OnShowTrackMenu. closed runs when
    // the images menu closes (also at once when it cannot show).
    void TrackMenu(const TNotifyEvent& onShow, const std::function<void()>& beforeShow, bool& menuTracking,
                   const std::function<void()>& closed);
    // The images menu closed: its close event is left.
    void LeaveImagesMenu();
    // Builds the track-mode face while the menu is open: the active face made
    // by face, with the track area cut from the down face over it. False
    // when the element has no track or down face.
    bool PaintTrackFace(TbsBitmap& b, const std::function<void(TbsBitmap&, const win::RECT&)>& face);
    // The face rectangle of a part: down, active or normal.
    const win::RECT& PartFace(bool down, bool active) const;
    // One part of the tool and resize faces: source stretched (tool) or cut
    // into part of b.
    void DrawPartFace(TbsBitmap& b, const win::RECT& part, const win::RECT& source, bool tool) const;
    // The tool and resize faces (whole, or body and track strip in track
    // mode) into b.
    void DrawToolParts(TbsBitmap& b, bool aDown, bool aMouseIn, bool tool, bool trackMode, bool menuTracking) const;

private:
    // field := value with a repaint, when it changes.
    template <class V> void Change(V& field, V value)
    {
        if (field == value) return;
        field = value;
        parts_.Control.Repaint();
    }

    TbsButtonParts parts_;
    std::unique_ptr<TBitmap> glyph_;
    TbsNumGlyphs numGlyphs_ = 1;
    int32_t margin_ = -1;
    int32_t spacing_ = 1;
    TbsButtonLayout layout_ = blGlyphLeft;
    int32_t imageIndex_ = -1;
    TbsSkinImagesMenu* imagesMenu_ = nullptr;
    TbsSkinPopupMenu* popupMenu_ = nullptr;
};

template <class T> void TbsButtonCore::ReleaseGroup(T* self)
{
    const TbsButtonCore& core = self->Core();
    TWinControl* p = self->Parent();
    if (core.GroupIndex <= 0 || !core.Down || self->AllowAllUp || !p) return;
    for (int i = 0; i < p->ControlCount(); ++i) {
        auto* other = dynamic_cast<T*>(p->Controls(i));
        if (other && other != self && other->Core().GroupIndex == core.GroupIndex && other->Core().Down)
            other->SetDown(false);
    }
}

// What a control of the family is besides its kind of control: the skin
// values, the motion it answers, the content fields, and the published
// members forwarded to the core of T (its Core()). T adds SetDown and
// SetGroupIndex: they differ by control.
template <class T>
class TbsButtonFamily : public TbsButtonSkinValues, public TbsButtonMotion, public TbsButtonContentFields {
public:
    bool GetCheckedMode() const { return ButtonCore().CheckedMode; }
    // A checked button leaves its group (-1) and comes back to none (0).
    void SetCheckedMode(bool value)
    {
        if (const auto group = ButtonCore().SetCheckedMode(value)) static_cast<T*>(this)->SetGroupIndex(*group);
    }
    bool GetDown() const { return ButtonCore().Down; }
    int32_t GetGroupIndex() const { return ButtonCore().GroupIndex; }
    TBitmap* Glyph() { return ButtonCore().Glyph(); }
    void SetGlyph(const TBitmap& value) { ButtonCore().SetGlyph(value); }
    TbsNumGlyphs GetNumGlyphs() const { return ButtonCore().NumGlyphs(); }
    void SetNumGlyphs(TbsNumGlyphs value) { ButtonCore().SetNumGlyphs(value); }
    int32_t GetMargin() const { return ButtonCore().Margin(); }
    void SetMargin(int32_t value) { ButtonCore().SetMargin(value); }
    int32_t GetSpacing() const { return ButtonCore().Spacing(); }
    void SetSpacing(int32_t value) { ButtonCore().SetSpacing(value); }
    TbsButtonLayout GetLayout() const { return ButtonCore().Layout(); }
    void SetLayout(TbsButtonLayout value) { ButtonCore().SetLayout(value); }
    int32_t GetImageIndex() const { return ButtonCore().ImageIndex(); }
    void SetImageIndex(int32_t value) { ButtonCore().SetImageIndex(value); }
    // The face follows the images menu's choice (UseImagesMenuImage).
    TbsSkinImagesMenu* GetSkinImagesMenu() const { return ButtonCore().ImagesMenu(); }
    void SetSkinImagesMenu(TbsSkinImagesMenu* value) { ButtonCore().SetImagesMenu(value); }
    // 1-based cell of the Glyph strip for a state.
    int GetGlyphNumber(bool aDown, bool aMouseIn) const { return ButtonCore().GlyphNumber(aDown, aMouseIn); }
    bool SkinEffectsEnabled() const { return ButtonCore().SkinEffectsEnabled(); }
    bool CanMorph() const { return ButtonCore().CanMorph(); }
    bool Animates() const { return ButtonCore().Animates(); }
    bool UseSkinSize = true;
    bool UseSkinFontColor = true;
    int32_t RepeatInterval = 100;

protected:
    // The motion's hooks, answered alike by every button (T answers
    // MotionHot).
    bool ButtonIsDown() const override { return ButtonCore().Down; }
    void ButtonSetDown(bool value) override { Self().SetDown(value); }
    void ButtonDropDown() override { ButtonCore().Down = false; }
    int32_t ButtonGroup() const override { return ButtonCore().GroupIndex; }
    bool ButtonCheckedMode() const override { return ButtonCore().CheckedMode; }
    TComponent* MotionOwner() override { return &Self(); }
    void MotionRepaint() override { Self().Repaint(); }
    bool MotionCanMorph() override { return Self().SkinElementIndex != -1 && CanMorph(); }
    void MotionClick() override { Self().ButtonClick(); }
    int32_t MotionFrameCount() const override { return FrameCount; }
    int32_t MotionAnimateInterval() const override { return AnimateInterval; }
    int32_t MotionRepeatInterval() const override { return RepeatInterval; }

private:
    T& Self() { return *static_cast<T*>(this); }
    TbsButtonCore& ButtonCore() { return static_cast<T*>(this)->Core(); }
    const TbsButtonCore& ButtonCore() const { return static_cast<const T*>(this)->Core(); }
};
