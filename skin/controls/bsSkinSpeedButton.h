#pragma once
// TbsSkinSpeedButton: the windowless tool button of the button family. It
// shares the push button's faces, glyph cells, group, check and repeat
// modes, morph and frame animation, but takes no focus and has no keys,
// Default, Cancel, ModalResult, glow or region.
//
// Flat: the button is Transparent (it does not claim its rectangle, so the
// parent paints under it) and shows only its content while idle; it turns
// opaque with a face while the mouse is over it or it is down.
//
// Clicks come only from ButtonClick: the control style lacks the
// framework's click events, so a release fires OnClick exactly once.
//
// ShowCaption False hides the caption; when both WidthWithCaption and
// WidthWithoutCaption are set the width switches between them.
//
// What the family shares lives in its TbsButtonCore (Core()); the members
// below forward to it.

#include "skin/controls/bsGraphicSkinControl.h"
#include "skin/controls/bsSkinButton.h"

#include <functional>
#include <memory>

class TTimer;

class TbsSkinSpeedButton : public TbsGraphicSkinCustomControl, public TbsButtonFamily<TbsSkinSpeedButton> {
public:
    explicit TbsSkinSpeedButton(TComponent* owner);
    ~TbsSkinSpeedButton() override;
    const char* ClassName() const override { return "TbsSkinSpeedButton"; }

    TbsButtonCore& Core() { return core_; }
    const TbsButtonCore& Core() const { return core_; }

    // ---- published state ----
    bool GetFlat() const { return flat_; }
    void SetFlat(bool value);
    bool GetTransparent() const { return (ControlStyle & csOpaque) == 0; }
    void SetTransparent(bool value);
    void SetDown(bool value);
    void SetGroupIndex(int32_t value) { core_.GroupIndex = value; }
    bool GetShowCaption() const { return showCaption_; }
    void SetShowCaption(bool value);
    int32_t WidthWithCaption = 0;
    int32_t WidthWithoutCaption = 0;
    TNotifyEvent OnClick;

    // ---- run-time state ----
    // A menu of a menu speed button is open: the down face shows.
    bool MenuTracking = false;

    // ---- operations ----
    virtual void SetTransparentNoRepaint(bool value);
    virtual void CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn);
    virtual void ButtonClick();

    // Nothing for a Flat button.
    void StartAnimation(bool forward) override;
    // A transparent or flat button repaints, never morphs.
    void MorphOrRepaint() { core_.MorphOrRepaint(!GetTransparent() && !flat_); }

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap&) override {}
    void ChangeSkinData() override;
    void CalcSize(int& w, int& h) override;
    void Loaded() override;
    void Dispatch(TMessage& m) override;

protected:
    bool MotionHot() override { return MouseIn; }
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The caption the faces show: empty while ShowCaption is off.
    std::string FaceCaption() { return showCaption_ ? GetCaption() : std::string(); }
    // The skin font (or DefaultFont) with the skin's charset.
    void FaceFont(TFont& font);
    // OnPaint, then the content (images menu image, image-list image when
    // there is no glyph, glyph cell) in r of dc.
    void DrawContent(win::HDC dc, TCanvas* canvas, const win::RECT& r, bool aDown, bool aMouseIn, TColor fontColor,
                     const TFont& font);
    // Transparent idle look: only the content, straight on the canvas.
    void PaintTransparentContent(const win::RECT& r);
    virtual void CMMouseEnter(TMessage& m);
    virtual void CMMouseLeave(TMessage& m);
    // (GroupIndex 0 or not Down) and enabled: hot tracking changes the look.
    bool Changes() const { return (core_.GroupIndex == 0 || !core_.Down) && GetEnabled(); }

private:
    bool noRepaint_ = false;
    bool flat_ = false;
    bool showCaption_ = true;
    TbsButtonCore core_;
};
