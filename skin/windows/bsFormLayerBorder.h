#pragma once
// The soft border a skin may give its forms (the skin's LAYERFRAME picture):
// four borderless top-level windows with per-pixel alpha, a top and a bottom
// band and a left and a right side between them, placed right behind the
// form so that only what lies outside the form shows. The picture is cut at
// its corner points; the middle of each band is stretched (the sides are
// tiled, or stretched with "fullstretch") so that the picture's client
// rectangle covers the form.
//
// The windows only decorate: they let every mouse action through and are
// never activated. The form's own skinned frame stays in place (the border
// is drawn as a halo around it whatever the skin's "fullborder" says).
//
// The pieces are rebuilt only when the size or the look changes; a move
// only repositions the four windows.
//
// Where the display cannot blend translucent windows the skin form does not
// show the border at all (an opaque shadow would look broken).

#include "platform/components/Form.h"
#include "platform/win/Types.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"

#include <array>
#include <memory>

class TbsSkinForm;

enum class TbsLayerWindowKind : uint8_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// One piece of the border on screen.
class TbsFormLayerWindow {
public:
    TbsFormLayerWindow(TbsLayerWindowKind kind, bool stayOnTop);
    ~TbsFormLayerWindow();
    TbsFormLayerWindow(const TbsFormLayerWindow&) = delete;
    TbsFormLayerWindow& operator=(const TbsFormLayerWindow&) = delete;

    TbsLayerWindowKind Kind() const { return kind_; }
    win::HWND Handle() const { return handle_; }
    // Whether the piece has rows (an empty side piece keeps its window hidden).
    bool Visible = false;
    void Push(const TbsBitmap& piece, uint8_t alpha);
    // Moves the window to (x, y) and puts it right behind `behind` (0: on
    // top; restack false: it keeps its place in the stacking).
    void Place(int x, int y, win::HWND behind, bool show, bool restack = true);

private:
    static win::LRESULT WindowProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
    TbsLayerWindowKind kind_;
    win::HWND handle_ = 0;
    win::POINT pos_{};
};

class TbsFormLayerBorder {
public:
    explicit TbsFormLayerBorder(TbsSkinForm* skinForm);
    ~TbsFormLayerBorder();
    TbsFormLayerBorder(const TbsFormLayerBorder&) = delete;
    TbsFormLayerBorder& operator=(const TbsFormLayerBorder&) = delete;

    // Binds the border to a skin; without a LAYERFRAME picture it stays
    // unbound and every operation below does nothing.
    void LoadSkin(TbsSkinData* skinData, TCustomForm* form);
    const TbsDataSkinLayerFrame* LayerFrame() const { return layerFrame_; }

    // The layer rectangle (screen; right and bottom exclusive) around a form
    // with the given bounds; captionOnly: the form shows only its caption.
    win::RECT LayerRect(int left, int top, int width, int height, bool captionOnly) const;

    void Show();
    void ShowAt(int x, int y, int width, int height);
    void UpdateBorder();
    void UpdateBounds(int left, int top, int width, int height);
    void UpdateAt(int x, int y, int width, int height);
    void MoveTo(int left, int top);
    // restack false: the windows only move and keep their stacking.
    void FollowForm(bool restack = true);
    void RefreshLayer();
    void ApplyAlpha();
    // Scales both of the skin's alpha values by value / 255 (ties to even).
    void SetAlphaBlendValue(int value, bool apply);
    void SetActive(bool value, bool refresh);
    void Hide();

    bool Showing() const { return showing_; }
    bool Active() const { return active_; }
    int ActiveAlpha() const { return activeAlpha_; }
    int InActiveAlpha() const { return inActiveAlpha_; }
    int AlphaInUse() const { return active_ ? activeAlpha_ : inActiveAlpha_; }
    int LayerWidth() const { return layerWidth_; }
    int LayerHeight() const { return layerHeight_; }
    win::RECT Margins() const { return win::RECT{leftMargin_, topMargin_, rightMargin_, bottomMargin_}; }
    // Pieces and windows by kind (nullptr while hidden).
    const TbsBitmap* Piece(TbsLayerWindowKind kind) const { return pieces_[size_t(kind)].get(); }
    const TbsFormLayerWindow* Window(TbsLayerWindowKind kind) const { return windows_[size_t(kind)].get(); }

private:
    const TbsBitmap& Source() const;
    win::RECT FormLayerRect() const;
    void BuildPieces(int width, int height);
    void PushPieces();
    void Place(int x, int y, bool show, bool restack = true);

    TbsSkinForm* skinForm_;
    TCustomForm* form_ = nullptr;
    TbsSkinData* skinData_ = nullptr;
    const TbsDataSkinLayerFrame* layerFrame_ = nullptr;
    bool showing_ = false;
    bool active_ = true;
    int activeAlpha_ = 255;
    int inActiveAlpha_ = 255;
    int layerWidth_ = 0;
    int layerHeight_ = 0;
    int leftMargin_ = 0, topMargin_ = 0, rightMargin_ = 0, bottomMargin_ = 0;
    std::unique_ptr<TbsBitmap> activeLayerBitmap_;
    std::unique_ptr<TbsBitmap> inActiveLayerBitmap_;
    std::array<std::unique_ptr<TbsBitmap>, 4> pieces_;          // by kind
    std::array<std::unique_ptr<TbsFormLayerWindow>, 4> windows_; // by kind
};
