#pragma once
// The soft border a skin may give its forms (the skin's LAYERFRAME picture):
// four borderless top-level windows with per-pixel alpha, a top and a bottom
// band and a left and a right side between them, placed right behind the
// form so that only what lies outside the form shows. The picture is cut at
// its corner points; the middle of each band is stretched (the sides are
// tiled, or stretched with "fullstretch") so that the picture's client
// rectangle covers the form.
//
// Two modes, chosen by the skin's "fullborder":
// - halo: the form draws its own skinned frame and the layer is an outer
//   decoration; its windows let every mouse action through.
// - full border: the layer is the form's whole frame. The form keeps no
//   non-client area; the caption and its buttons are laid out on the top
//   piece and drawn into it (pixels they paint become opaque, the rest keep
//   the picture's alpha), and the layer windows turn the mouse over them
//   into frame behaviour: sizing from the edges and corners inside the
//   skin's "borderrect", moving from the caption, hover, press and release
//   of the caption buttons. Without a "borderrect" the windows stay
//   transparent to the mouse in both modes.
// The windows are never activated; a press on them activates the form.
//
// The pieces are rebuilt only when the size or the look changes; a move
// only repositions the four windows.
//
// Where the display cannot blend translucent windows the skin form does not
// show the border at all (an opaque shadow would look broken); a form whose
// skin asks for the full border then draws its own skinned frame.
//
// Across a skin change the skin form keeps the outer edge in place: going
// to a full border the old bounds become the border's outer bounds, and
// back the form takes the outer bounds (TbsSkinForm::SavedOuterBounds).

#include "platform/components/Control.h"
#include "platform/components/Form.h"
#include "platform/win/Types.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"

#include <array>
#include <memory>

class TbsSkinForm;

enum class TbsLayerWindowKind : uint8_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

class TbsFormLayerBorder;
class TbsActiveSkinObject;

// Hit codes of the layer windows.
enum TbsLayerHit : uint8_t {
    lhNone = 0, lhLeft, lhTop, lhRight, lhBottom, lhTopLeft, lhTopRight, lhBottomLeft, lhBottomRight,
    lhCaption, // move the form
    lhObject,  // another frame object
};

// One piece of the border on screen.
class TbsFormLayerWindow {
public:
    TbsFormLayerWindow(TbsFormLayerBorder* border, TbsLayerWindowKind kind, bool stayOnTop, bool clickThrough);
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
    win::POINT Pos() const { return pos_; }

    // The hit code at (x, y), client coordinates of this window (those of
    // the top piece for the top window).
    TbsLayerHit HitTest(int x, int y);
    bool CanSizeFromLayer() const;
    bool Dragging() const { return dragging_; }

    // Mouse input (client coordinates); the window procedure calls these.
    void MouseMove(int x, int y);
    void MouseDown(TMouseButton button, int x, int y);
    void MouseUp(TMouseButton button, int x, int y);
    void DblClick(int x, int y);
    win::LRESULT MouseActivate();

private:
    static win::LRESULT WindowProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
    void DragStep(int dx, int dy);
    bool FullBorder() const;
    TbsFormLayerBorder* border_;
    TbsLayerWindowKind kind_;
    win::HWND handle_ = 0;
    win::POINT pos_{};
    bool dragging_ = false;
    bool tracking_ = false; // mouse-leave requested
    TbsLayerHit hitCode_ = lhNone;
    win::POINT oldCursor_{};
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
    // Shows the border with its active alpha rising from 0 (back from a
    // suspension): about fifteen steps at least 5 ms apart, the first at once.
    // Pending messages are handled first: the form may be gone on return
    // (see Alive).
    void ShowFaded();
    // Expires when the border is freed.
    std::weak_ptr<bool> Alive() const { return alive_; }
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

    // Full-border mode: the layer carries the whole frame.
    bool FullBorder() const { return layerFrame_ && layerFrame_->FullBorder; }
    // Hover tracking of the frame objects on the top piece (top-piece
    // coordinates; (-1, -1) ends any hover).
    void TestActive(int x, int y);
    void ResetButtons();
    // Lays out the caption object and caption buttons on the top piece.
    void ArrangeObjects();
    int ActiveObject() const { return activeObject_; }
    int CaptureObject() const { return captureObject_; }
    void SetCaptureObject(int index) { captureObject_ = index; }
    TbsActiveSkinObject* Object(int index) const;
    TbsSkinForm* SkinForm() const { return skinForm_; }
    TCustomForm* Form() const { return form_; }
    // Sizes of the corner zones that size the form diagonally:
    // left-top, right-top, left-bottom, right-bottom.
    std::array<win::SIZE, 4> HitZones() const { return hitZones_; }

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
    // The skin's layer picture with its alpha, as the pieces are cut from it.
    const TbsBitmap* LayerPicture(bool active) const
    {
        return (active ? activeLayerBitmap_ : inActiveLayerBitmap_).get();
    }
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
    std::array<win::SIZE, 4> hitZones_{};
    int activeObject_ = -1, oldActiveObject_ = -1, captureObject_ = -1;
    // Shared by every form of the same skin load (read only).
    std::shared_ptr<const TbsBitmap> activeLayerBitmap_;
    std::shared_ptr<const TbsBitmap> inActiveLayerBitmap_;
    std::array<std::unique_ptr<TbsBitmap>, 4> pieces_;          // by kind
    std::array<std::unique_ptr<TbsFormLayerWindow>, 4> windows_; // by kind
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
