#pragma once
// TbsSkinImagesMenu: a picker that drops a grid of image cells (with full
// width button and header rows) below a rectangle; the user picks one cell
// with the mouse or the keys, and the choice is reported through the
// chosen item's OnClick and the menu's events.
//
// The drop-down (TbsSkinImagesMenuPopupWindow) is a top-most window that
// never activates; while open it holds the mouse capture and one of the
// application's chained message hooks, which takes the keys and closes the
// drop-down on a press elsewhere, a move, a size or a change of activation.
// Other messages still reach the application's own handler.

#include "platform/components/Component.h"
#include "platform/components/CustomControl.h"
#include "platform/components/ImageList.h"
#include "platform/components/Graphics.h"
#include "platform/win/Types.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsUtils.h"

#include <memory>
#include <string>
#include <vector>

class TbsSkinHint;
class TbsSkinImagesMenu;

struct TbsImagesMenuItem {
    int ImageIndex = -1;
    std::string Caption;
    TNotifyEvent OnClick;
    bool Button = false;
    bool Header = false;
    std::string Hint;
    win::RECT CellRect{};
    // Copies ImageIndex, Caption, Button and Hint (not Header nor OnClick).
    void Assign(const TbsImagesMenuItem& other);
};

class TbsSkinImagesMenuPopupWindow : public TCustomControl {
public:
    explicit TbsSkinImagesMenuPopupWindow(TbsSkinImagesMenu* menu);
    ~TbsSkinImagesMenuPopupWindow() override;
    const char* ClassName() const override { return "TbsSkinImagesMenuPopupWindow"; }

    bool Skinned = false;
    TbsSkinImagesMenu* Menu;
    win::HRGN Region = 0;
    win::POINT NewLeftTop{}, NewRightTop{}, NewLeftBottom{}, NewRightBottom{};
    win::RECT NewItemsRect{};
    const TbsSkinPicture* WindowPicture = nullptr;
    const TbsSkinPicture* MaskPicture = nullptr;
    int HotIndex = -1;
    int LastHotIndex = -1;
    bool MouseWasDown = false;
    bool PressedOnCell = false;

    void Show(const win::RECT& r);
    void Close(bool selected);
    using TCustomControl::KeyDown; // the framework's key event stays reachable
    void KeyDown(win::WORD key);
    void HotTrack(int x, int y);
    int ItemAtPoint(win::POINT p) const;
    void Layout();
    void SetSize();

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    bool AppMessage(win::MSG& msg);
    void DrawItems(int hot, int selected, TCanvas* c);
    void DrawCell(const win::RECT& r, TCanvas* c, bool down);
    void DrawButtonText(const std::string& text, const win::RECT& r, bool down, bool active, TCanvas* c);
    void DrawHeaderRow(TCanvas* c, const win::RECT& r, const std::string& text);
    void SetRegion();
    void HideHint();
    int hook_ = 0;
};

class TbsSkinImagesMenu : public TComponent {
public:
    explicit TbsSkinImagesMenu(TComponent* owner);
    ~TbsSkinImagesMenu() override;
    const char* ClassName() const override { return "TbsSkinImagesMenu"; }

    TImageList* Images = nullptr;
    std::vector<TbsImagesMenuItem> ImagesItems;
    int ItemIndex = -1;
    int GetColumnsCount() const { return columnsCount_; }
    // Only 1..50 are taken.
    void SetColumnsCount(int value);
    TNotifyEvent OnItemClick;
    TbsSkinData* SkinData = nullptr;
    TbsSkinImagesMenuPopupWindow* DropDown = nullptr;
    bool ShowSelectedItem = true;
    int ItemIndexAtOpen = -1;
    TNotifyEvent OnChange;
    bool AlphaBlend = false;
    bool AlphaBlendAnimation = false;
    uint8_t AlphaBlendValue = 200;
    TNotifyEvent OnInternalChange;
    TNotifyEvent OnMenuClose;
    TNotifyEvent OnMenuPopup;
    TNotifyEvent OnInternalClose;
    TFont DefaultFont;
    bool UseSkinFont = true;
    TbsSkinHint* SkinHint = nullptr;
    bool ShowHints = true;

    TbsImagesMenuItem* GetSelectedItem();
    void PopupAtRect(const win::RECT& r);
    void ClosePopup(bool selected);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    int columnsCount_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // A closed drop-down is freed once the handler that closed it returned.
    std::vector<TbsSkinImagesMenuPopupWindow*> closed_;
    class TTimer* reaper_ = nullptr;
    void FreeClosed();
    // The chosen item's OnClick, OnItemClick and the change events (posted by ClosePopup).
    void ReportChoice();
};
