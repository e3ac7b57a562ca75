#pragma once
// TbsSkinCustomEdit / TbsSkinEdit: the skinned single-line edit. The frame
// (with an optional push button at the right, ButtonMode) is the window's
// non-client area, drawn from the skin element "edit" (or the one named by
// SkinDataName) or in a plain 2-pixel look without skin; the client area
// behind the native window's transparent text is filled from the centre of
// the same picture. A left and a right image button may sit inside the
// client area (Images with the six indexes).
//
// Painting: every repaint goes through WM_ERASEBKGND, which paints the
// background and the image buttons and then lets the native window draw its
// text into the same DC; the WM_PAINT that follows only validates. A
// WM_PAINT with no erase before it (the native window's own repaints: the
// caret blinking, a selection drag) paints background and text itself, so
// that none of those changes is lost.
//
// Hover: the frame and the font colour follow the pointer; a 100 ms timer
// watches for the pointer leaving. An element without picture is painted in
// the plain look, with the skin's geometry.
//
// Hit codes of the frame: 104 left image, 105 right image, 6 the button,
// 7 the frame outside the text; none of them has a default action.

#include "skin/boxes/bsCustomEdit.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/controls/bsSkinGeometry.h"
#include "skin/windows/bsMDICancelModeTarget.h"

#include <memory>

class TbsSkinData;
class TbsSkinPicture;
class TImageList;
class TCanvas;
class TbsBitmap;
class TbsDataSkinEditControl;

constexpr win::LRESULT HTEDITLEFTIMAGE = 104;
constexpr win::LRESULT HTEDITRIGHTIMAGE = 105;
constexpr win::LRESULT HTEDITBUTTON = 6;
constexpr win::LRESULT HTEDITFRAME = 7;

// The skinned form's skin change reaches it through IbsSkinReapplicable.
class TbsSkinCustomEdit : public TbsCustomEdit, public IbsSkinReapplicable, public IbsMDICancelModeTarget {
public:
    explicit TbsSkinCustomEdit(TComponent* owner);
    ~TbsSkinCustomEdit() override;
    const char* ClassName() const override { return "TbsSkinCustomEdit"; }

    TbsSkinData* SkinData() const override { return binding_.Data(); }
    virtual void SetSkinData(TbsSkinData* value);
    void ChangeSkinData() override;
    const std::string& SkinDataName() const { return binding_.Name; }
    void SetSkinDataName(const std::string& value) { binding_.Name = value; }
    int32_t SkinIndex() const { return binding_.Index; }

    TColor GetDefaultColor() const { return defaultColor_; }
    void SetDefaultColor(TColor value);
    TFont* DefaultFont() { return defaultFont_.get(); }
    void SetDefaultFont(const TFont& value);
    bool UseSkinFont = true;
    int GetDefaultWidth() const { return defaultWidth_; }
    void SetDefaultWidth(int value);
    int GetDefaultHeight() const { return defaultHeight_; }
    void SetDefaultHeight(int value);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool GetButtonMode() const { return buttonMode_; }
    void SetButtonMode(bool value);
    TImageList* GetImages() const { return images_; }
    void SetImages(TImageList* value);
    int GetLeftImageIndex() const { return leftImageIndex_; }
    void SetLeftImageIndex(int value);
    int GetRightImageIndex() const { return rightImageIndex_; }
    void SetRightImageIndex(int value);
    int LeftImageHotIndex = -1, LeftImageDownIndex = -1;
    int RightImageHotIndex = -1, RightImageDownIndex = -1;

    TNotifyEvent OnButtonClick;
    TNotifyEvent OnLeftButtonClick;
    TNotifyEvent OnRightButtonClick;

    // Geometry (window coordinates) and the font-driven height.
    void CalcRects();
    win::RECT TextRect() const { return textRect_; }
    win::RECT ButtonRect() const { return buttonRect_; }
    win::RECT LeftImageRect() const { return leftImageRect_; }
    win::RECT RightImageRect() const { return rightImageRect_; }
    int CalcHeight();
    void AdjustHeight() { SetHeight(CalcHeight()); }
    void LayoutImages(bool setRect);
    bool MouseIn() const { return mouseIn_; }
    bool ButtonHot() const { return buttonHot_; }
    bool ButtonPressed() const { return buttonPressed_; }
    void RedrawFrame();

    void GetSkinData();
    void SetBounds(int left, int top, int width, int height) override;
    void Invalidate() override;
    void Loaded() override;
    void Dispatch(TMessage& message) override;

    // The painters (also used to paint into foreign DCs).
    void PaintStripFrame(TCanvas* canvas);
    void PaintStretchedFrame(TCanvas* canvas);
    void DrawEditButton(TCanvas* canvas, const win::RECT& r);
    void PaintClientBackground(TCanvas* canvas);
    void DrawImages(TCanvas* canvas);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Notification(TComponent* component, TOperation operation) override;
    bool Skinned() const { return binding_.Index != -1; }
    bool HasPicture() const;
    bool Focused_() { return HandleAllocated() && win::GetFocus() == Handle(); }
    TColor ActiveOrNormalColor();
    void DoMouseEnter();
    void DoMouseLeave();
    bool NeedsHoverTimer() const;

    // The skin copy.
    int leftFrame_ = 0, rightFrame_ = 0;
    win::RECT clientRect_{}, skinRect_{}, activeSkinRect_{};
    std::string fontName_ = "Arial";
    TFontStyles fontStyle_ = 0;
    int fontHeight_ = 14;
    TColor fontColor_ = 0, disabledFontColor_ = 0, activeFontColor_ = 0;
    win::RECT skinButtonRect_{}, activeButtonRect_{}, downButtonRect_{}, unenabledButtonRect_{};
    // The skin keeps the button apart from the frame picture (its normal
    // rectangle lies outside the element): it then sits at the right end
    // and every state, the normal one too, is copied onto the frame.
    bool separateButton_ = false;
    win::RECT normalButtonPicture_{};
    bool stretchEffect_ = false;
    win::POINT rightTop_{};
    const TbsSkinPicture* picture_ = nullptr;

private:
    void NCCalcSize(TMessage& m);
    void NCHitTest(TMessage& m);
    void NCButtonDown(TMessage& m, bool dbl);
    void NCButtonUp(TMessage& m);
    void NCMouseMove(TMessage& m);
    void FocusChanged(bool focused);
    void NCPaint(TMessage& m);
    void PaintQuery(TMessage& m);
    void PaintFrame(TCanvas* canvas);
    void EraseBackground(TMessage& m);
    void Paint(TMessage& m);
    void DrawDisabledText(win::HDC dc);
    void NativePaint(win::HDC dc);
    void DefaultFontChanged();
    void TakeFocus();

    TbsSkinBinding binding_{"edit"};
    TColor defaultColor_ = clWindow;
    std::unique_ptr<TFont> defaultFont_;
    int defaultWidth_ = 0, defaultHeight_ = 0;
    TAlignment alignment_ = taLeftJustify;
    bool buttonMode_ = false;
    TImageList* images_ = nullptr;
    int leftImageIndex_ = -1, rightImageIndex_ = -1;
    win::RECT leftImageRect_{}, rightImageRect_{}, textRect_{}, buttonRect_{};
    bool leftHot_ = false, leftPressed_ = false, rightHot_ = false, rightPressed_ = false;
    bool buttonHot_ = false, buttonPressed_ = false;
    bool mouseIn_ = false;
};

class TbsSkinEdit : public TbsSkinCustomEdit {
public:
    using TbsSkinCustomEdit::TbsSkinCustomEdit;
    const char* ClassName() const override { return "TbsSkinEdit"; }
};
