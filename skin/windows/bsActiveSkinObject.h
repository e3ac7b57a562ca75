#pragma once
// The root of the live objects laid over a skinned form's frame (caption
// buttons, caption, user areas): where the object lies in the frame, its
// normal, active and inactive faces in the skin's pictures, the hover state
// with its morph between the faces, the glow frame beside it, and the
// mouse calls the form dispatches to it, reported through the form's
// object events.
//
// Coordinates: ObjectRect and the X, Y of the mouse calls are frame
// coordinates (0, 0 = the window's top-left corner). HitTestMask takes
// coordinates relative to ObjectRect.
//
// A glow picture or mask index outside the skin's picture list shows no glow.

#include "platform/components/Canvas.h"
#include "platform/components/Control.h"
#include "platform/win/Types.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"

#include <functional>
#include <string>

class TbsSkinForm;

class TbsActiveSkinObject {
public:
    // data may be nullptr (the form's default buttons): only the first step
    // of the creation applies then.
    TbsActiveSkinObject(TbsSkinForm* form, const TbsDataSkinObject* data);
    virtual ~TbsActiveSkinObject() = default;
    TbsActiveSkinObject(const TbsActiveSkinObject&) = delete;
    TbsActiveSkinObject& operator=(const TbsActiveSkinObject&) = delete;

    TbsSkinForm* Parent;
    double MorphFactor = 0.0;
    bool MouseIn = false;
    const TbsSkinPicture* Picture = nullptr;
    const TbsSkinPicture* ObjectPicture = nullptr;
    const TbsSkinPicture* ObjectMaskPicture = nullptr;
    TbsSkinData* SkinData = nullptr;
    std::string IDName;
    std::string Hint;
    win::RECT SkinRect{};
    win::RECT ActiveSkinRect{};
    win::RECT InActiveSkinRect{};
    win::RECT ObjectRect{};
    bool Active = false;
    bool Morphing = false;
    TbsMorphKind MorphKind = mkDefault;
    bool Enabled = true;
    bool Visible = true;
    bool SkinRectInAPicture = false;
    int GlowLayerPictureIndex = -1;
    int GlowLayerMaskPictureIndex = -1;
    int GlowLayerOffsetX = 0;
    int GlowLayerOffsetY = 0;
    int GlowLayerAlphaBlendValue = 255;

    virtual bool HitTestMask(int x, int y);
    virtual void ShowGlowLayer();
    virtual void HideGlowLayer();
    virtual void PrepareLayerImages() {}
    // Draws the object into the layered border's 32-bit picture at
    // ObjectRect (layer coordinates then): pixels it paints become opaque,
    // the others keep the picture's alpha.
    virtual void DrawOnLayer(TbsBitmap& layer);
    virtual bool IsMorphing();
    virtual void Draw(TCanvas* cnvs, bool update);
    virtual void DblClick() {}
    virtual void MouseDown(int x, int y, TMouseButton button);
    virtual void MouseUp(int x, int y, TMouseButton button);
    virtual void MouseMove(int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();

    bool CanMorph();
    void StartMorph();
    void MorphStep();
    void SetMorphFactor(double value);
    // Where the object lies on the screen.
    win::RECT ObjectScreenRect();

protected:
    bool SkinLoaded() const;
    // Runs paint on the layer's canvas and makes opaque what it changed
    // inside r; every other pixel keeps its colour and alpha.
    void PaintOnLayer(TbsBitmap& layer, const win::RECT& r, const std::function<void(TCanvas*)>& paint);
    // Copies src of pic, stretched, into ObjectRect; nothing without a picture.
    void CopyFace(TCanvas* cnvs, const TbsSkinPicture* pic, const win::RECT& src);
    // The morph frame between the face `from` of fromPic and the face `to`
    // of ObjectPicture at MorphFactor, drawn at ObjectRect.
    void DrawMorphFrame(TCanvas* cnvs, const TbsSkinPicture* fromPic, const win::RECT& from, const win::RECT& to);
    bool MorphUnfinished() const { return Active ? MorphFactor != 1.0 : MorphFactor != 0.0; }
    void ShowGlowIn(bool menuLayer);
    void HideGlowIn(bool menuLayer);
};
