#pragma once
// TbsSkinMenuSpeedButton: a speed button with a drop-down menu, as the menu
// button has it: the whole button or (TrackButtonMode) its 15-pixel track
// strip opens the menu, at the right or, in the new style with bstpBottom,
// at the bottom. The face stays down while the menu is open; after the
// close-up the button is drawn idle, even with the mouse still over it
// (the menu took the mouse, so nothing says where it is until it moves).

#include "skin/controls/bsSkinSpeedButton.h"

class TbsSkinPopupMenu;

enum TbsTrackPosition { bstpRight, bstpBottom };

class TbsSkinMenuSpeedButton : public TbsSkinSpeedButton {
public:
    explicit TbsSkinMenuSpeedButton(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinMenuSpeedButton"; }

    TNotifyEvent OnShowTrackMenu;
    TNotifyEvent OnHideTrackMenu;
    bool TrackButtonMode = false;
    TbsSkinPopupMenu* GetSkinPopupMenu() const { return Core().PopupMenu(); }
    void SetSkinPopupMenu(TbsSkinPopupMenu* value) { Core().SetPopupMenu(value); }
    bool NewStyle = false;
    TbsTrackPosition TrackPosition = bstpRight;
    bool ArrowMarker = false;
    int32_t ArrowMarkerKind = 4;

    bool CanMenuTrack(int x, int y);
    void TrackMenu();
    void GetTrackArea(win::RECT& r) const { r = Core().TrackArea(); }
    // MenuMarkerDownRect when pressed, else the active, flat or plain one.
    void DrawMenuMarker(win::HDC dc, const win::RECT& r, bool aFlat, bool aPressed, bool aActive);

    void GetSkinData() override;
    void CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn) override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void Dispatch(TMessage& m) override;

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMMouseEnter(TMessage& m) override;
    void CMMouseLeave(TMessage& m) override;

private:
    bool BottomStrip() const { return NewStyle && TrackPosition == bstpBottom; }
    // The track strip (right or bottom) and the content area beside it.
    win::RECT Strip() const;
    win::RECT ContentBeside(const win::RECT& r) const;
    bool ToolSection() const;
    bool ResizeSection() const;
    void DrawMarker(win::HDC dc, const win::RECT& strip, bool aFlat, bool aPressed, bool aActive, TColor color);
    void DrawElementFace(TbsBitmap& b, const win::RECT& part, int elementIndex, bool pressed, bool active);
    void DrawNewStyleFace(TbsBitmap& b, bool aDown, bool aMouseIn);
    void DrawToolFaces(TbsBitmap& b, bool aDown, bool aMouseIn, bool tool);
    void MenuClosed();
    void ImagesMenuClosed();
};
