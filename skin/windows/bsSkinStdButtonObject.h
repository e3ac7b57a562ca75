#pragma once
// The caption command buttons: close, maximise/restore, minimise, system
// menu, roll-up, minimise to tray, or a free command. While the command's
// state is in effect (maximised, minimised, rolled up) the button shows its
// restore faces and hint. Buttons made without a skin (the form's default
// buttons) draw a built-in look with the command's glyph.
//
// A command runs when the button is released with the cursor on it.

#include "skin/windows/bsSkinButtonObject.h"

#include <memory>

class TbsSkinStdButtonObject : public TbsSkinButtonObject {
public:
    TbsSkinStdButtonObject(TbsSkinForm* form, const TbsDataSkinObject* data);

    bool Skinned = false;
    TbsStdCommand Command = cmDefault;
    win::RECT RestoreRect{};
    win::RECT RestoreActiveRect{};
    win::RECT RestoreInActiveRect{};
    win::RECT RestoreDownRect{};
    std::string RestoreHint;
    std::string NormalHint;
    // Skin pictures whose grey level is the alpha of the faces on the
    // layered border (-1: opaque): the normal and restore faces, the active
    // and pressed ones (restore ones too), the two inactive ones.
    int AlphaMaskPictureIndex = -1;
    int AlphaMaskActivePictureIndex = -1;
    int AlphaMaskInActivePictureIndex = -1;
    // The faces as drawn on the layered border (premultiplied alpha); made by
    // PrepareLayerImages, nullptr for a face the skin does not give.
    std::unique_ptr<TbsBitmap> NormalLayerImage;
    std::unique_ptr<TbsBitmap> ActiveLayerImage;
    std::unique_ptr<TbsBitmap> DownLayerImage;
    std::unique_ptr<TbsBitmap> RestoreLayerImage;
    std::unique_ptr<TbsBitmap> RestoreActiveLayerImage;
    std::unique_ptr<TbsBitmap> RestoreDownLayerImage;
    std::unique_ptr<TbsBitmap> InActiveLayerImage;
    std::unique_ptr<TbsBitmap> RestoreInActiveLayerImage;

    // The command's state is in effect.
    bool RestoreFace();
    // The small icon stands for the system-menu button.
    bool IconCase();
    void ExecuteCommand();
    void DrawDefault(TCanvas* cnvs);

    bool HitTestMask(int x, int y) override;
    void ShowGlowLayer() override;
    void HideGlowLayer() override;
    bool IsMorphing() override;
    void PrepareLayerImages() override;
    // The layer image of the face in use, blended over the layer at
    // ObjectRect; the system-menu button with the icon shown draws the icon.
    void DrawOnLayer(TbsBitmap& layer) override;
    void Draw(TCanvas* cnvs, bool update) override;
    void DblClick() override;
    void MouseDown(int x, int y, TMouseButton button) override;
    void MouseUp(int x, int y, TMouseButton button) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    TbsBitmap* LayerImage();
    void DrawIconOnLayer(TbsBitmap& layer);
};
