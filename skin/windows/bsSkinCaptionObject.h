#pragma once
// The stretch of the title bar that carries the form's caption text: its
// background (the frame picture's, or its own inactive and active faces,
// cross-faded or animated through a strip of frames when the form's
// activation changes) and the text with an optional plate, light and
// shadow passes. Active means the form is the active window, not hover.
//
// The text is cut to the text rectangle with a trailing "...".

#include "platform/components/Bitmap.h"
#include "skin/windows/bsActiveSkinObject.h"

class TbsSkinPopupMenu;
class TbsDataSkinButtonControl;

class TbsSkinCaptionObject : public TbsActiveSkinObject {
public:
    TbsSkinCaptionObject(TbsSkinForm* form, const TbsDataSkinObject* data);

    std::string FontName = "Arial";
    TFontStyles FontStyle = 0;
    int FontHeight = 14;
    TColor FontColor = 0;
    TColor ActiveFontColor = 0;
    TColor ShadowColor = 0;
    TColor ActiveShadowColor = 0;
    bool Shadow = false;
    TColor LightColor = 0;
    TColor ActiveLightColor = 0;
    bool Light = false;
    TAlignment Alignment = taCenter;
    win::RECT TextRect{};
    win::RECT FrameRect{};
    win::RECT ActiveFrameRect{};
    int FrameLeftOffset = 0;
    int FrameRightOffset = 0;
    win::RECT FrameTextRect{};
    bool StretchEffect = false;
    bool FullFrame = false;
    int AnimateTickCount = 0;
    win::RECT AnimateSkinRect{};
    int FrameCount = 0;
    int AnimateInterval = 25;
    int AnimateFrame = 0;
    bool InActiveAnimation = false;
    bool VistaGlowEffect = false;
    bool VistaGlowInActiveEffect = false;
    bool GlowEffect = false;
    bool GlowInActiveEffect = false;
    int GlowSize = 3;
    TColor GlowColor = 0;
    TColor GlowActiveColor = 0;
    int GlowOffset = 0;
    bool ReflectionEffect = false;
    TColor ReflectionColor = 0;
    TColor ReflectionActiveColor = 0;
    int ReflectionOffset = 0;
    win::RECT DividerRect{};
    win::RECT InActiveDividerRect{};
    bool DividerTransparent = false;
    TColor DividerTransparentColor = 0;
    // Skin picture whose grey level is the alpha of the quick buttons' hover
    // and pressed faces on the layered border (-1: opaque).
    int QuickButtonAlphaMaskPictureIndex = -1;
    // Quick-button state: hovered, pressed (without a menu), -1 none.
    int ActiveQuickButton = -1;
    int OldActiveQuickButton = -1;
    int DownQuickButton = -1;
    // The quick button whose menu is open, -1 none.
    int MenuQuickButton = -1;
    void TrackQuickButtonMenu(const win::RECT& r, TbsSkinPopupMenu* menu);
    // The menu closed: its button comes up.
    void ReleaseMenuQuickButton();

    bool CanAnimate() const;
    win::RECT AnimationFrameRect(int n) const;
    // The text rectangle relative to the caption's top-left corner.
    win::RECT CalcTextRect() const;
    std::string CaptionText() const;
    void RepaintCaption();

    void UpdateQuickButtonHover(int x, int y);

    void Draw(TCanvas* cnvs, bool update) override;
    // On the layered border only the text and the quick buttons are drawn;
    // the glow effects show in both states there.
    void DrawOnLayer(TbsBitmap& layer) override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseUp(int x, int y, TMouseButton button) override;
    void MouseMove(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void SetCaptionFont(TCanvas* cnvs, TColor color);
    void BuildCaptionBackground(TBitmap& bitmap, const win::RECT& src, const TbsSkinPicture* pic);
    void DrawCaptionText(TCanvas* cnvs, int x0, int y0, bool active);
    void DrawOnBackground(TCanvas* cnvs, const win::RECT& src, const TbsSkinPicture* pic, bool textActive,
                          bool inactiveEffect);
    void ApplyInactiveEffect(TBitmap& bitmap);
    void DrawCaption(TCanvas* cnvs);
    // The divider shown left of the quick buttons; empty for none.
    win::RECT ShownDivider() const;
    // Sets the ItemRect of every visible quick button.
    void PlaceQuickButtons();
    // faces: also the hovered and pressed faces.
    void DrawQuickButtons(TCanvas* cnvs, bool faces = true);
    // The skin's quick-button face for r; the descriptor it came from, or
    // nullptr when the skin has none (face left untouched then).
    const TbsDataSkinButtonControl* BuildQuickButtonFace(TbsBitmap& face, const win::RECT& r, bool pressed);
    void DrawQuickButtonFace(TCanvas* cnvs, const win::RECT& r, bool pressed);
    void DrawQuickButtonFaceOnLayer(TbsBitmap& layer, const win::RECT& r, bool pressed);
    void DrawMainText(TCanvas* cnvs, int x, int y, const std::string& text, bool active, bool effectsAlways = false);
    void DrawCaptionTextOnLayer(TCanvas* cnvs, bool active);
    // Light, shadow and the main text (with its effect) at (x, y).
    void DrawTextPasses(TCanvas* cnvs, int x, int y, const std::string& text, bool active, bool effectsAlways);
};
