#pragma once
// TbsSkinMenuButton: a push button that drops down a popup menu. Either the
// whole button opens it, or (TrackButtonMode) only its track area, a
// 15-pixel strip at the right (or the element's TrackButtonRect), while the
// rest acts as an ordinary button. The button stays down while its menu is
// open and is raised when the menu reports its close-up (BSM_SKINMENUCLOSED,
// exactly one per opening). An images menu (SkinImagesMenu) opens with it,
// after the popup menu.
//
// Shared with the menu speed button: the track strip, the close-up message,
// the marker and the unskinned look with its arrow strip.

#include "skin/controls/bsSkinButton.h"
#include "skin/menus/bsSkinMenus.h"

class TbsBitmap;


// Width of the track strip of a menu button.
constexpr int kbsTrackStrip = 15;

// Opens menu beside the screen rectangle r (below it) for control; the
// menu reports its close-up to control by BSM_SKINMENUCLOSED. A menu that
// cannot show (its form has no skinned frame) reports it at once, so the
// control is not left waiting down.
void PopupMenuAtControlRect(TbsSkinPopupMenu* menu, TControl* control, const win::RECT& r);
// Tells control that its menu closed (sent to a window, performed on a
// windowless control).
void TellMenuClosed(TControl* control);

// TrackButtonRect (element coordinates) moved with the size of g's control
// (w x h) for a three-parts element; unchanged otherwise.
win::RECT MovedTrackArea(const win::RECT& trackButtonRect, const TbsSkinGeometry& g, int w, int h);
// The sections whose menu faces are built at any size (tool and resize faces).
bool IsToolMenuSection(const std::string& name);
bool IsResizeMenuSection(const std::string& name);

// The pressed/hot/idle parts of the unskinned menu button look: the frame
// and fill of one area, the family's colours.
enum class TbsMenuFaceState { Normal, Hot, Down, HotTrack, FlatIdle };
void FillMenuButtonArea(TCanvas* c, const win::RECT& r, TbsMenuFaceState s);

// The marker picture (MenuMarker*Rect of picture) drawn centred in r with
// the element's fixed transparent colour.
void DrawMenuMarkerPicture(win::HDC dc, const win::RECT& r, const class TbsSkinPicture* picture,
                           const win::RECT& source, TColor transparentColor);

class TbsSkinMenuButton : public TbsSkinButton {
public:
    explicit TbsSkinMenuButton(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinMenuButton"; }

    TNotifyEvent OnShowTrackMenu;
    TNotifyEvent OnHideTrackMenu;
    bool GetTrackButtonMode() const { return trackButtonMode_; }
    void SetTrackButtonMode(bool value);
    TbsSkinPopupMenu* GetSkinPopupMenu() const { return Core().PopupMenu(); }
    void SetSkinPopupMenu(TbsSkinPopupMenu* value) { Core().SetPopupMenu(value); }
    bool MenuTracking = false;

    virtual bool CanMenuTrack(int x, int y);
    virtual void TrackMenu();
    // Opens the menu from code or the keyboard.
    void DropDown();
    // TrackButtonRect moved with the size for a three-parts element.
    void GetTrackArea(win::RECT& r) const { r = Core().TrackArea(); }
    void DrawMenuMarker(win::HDC dc, const win::RECT& r, bool aPressed, bool aActive);

    void GetSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn) override;
    void WndProc(TMessage& m) override;
    void Dispatch(TMessage& m) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void StartTracking();
    void MenuClosed(bool morph);
    void ImagesMenuClosed();
    // The faces of the tool and resize sections (built at any size).
    void DrawToolFaces(TbsBitmap& b, bool aDown, bool aMouseIn, bool tool);
    bool ToolSection() const;
    bool ResizeSection() const;

    bool trackButtonMode_ = false;
};
