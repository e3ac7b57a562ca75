/*
 * Opens a drop-down grid of images, with optional full-width buttons and header rows, and reports
 * which item the user picks. PopupAtRect creates a new window for each opening; that window lays
 * out the cells, sizes itself around them, and then takes mouse input through the capture and keys
 * through an application message hook. Each way of closing ends in ClosePopup, which takes the
 * window off the menu, queues it for deletion and posts the report of the choice. Event handlers
 * may free the menu, so the shared alive flag is checked after they return.
 */
#include "skin/menus/bsSkinImagesMenu.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Screen.h"
#include "platform/components/Timer.h"
#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsMenuPainting.h"
#include "skin/menus/bsSkinHint.h"
#include "skin/menus/bsSkinMenus.h"

#include <algorithm>

using namespace win;

namespace {
// Fill colours for cells drawn without a skin picture: the first for the cell under the pointer,
// the second for a pressed or selected one.
constexpr TColor kHotFill = 0xD2BDB6;
constexpr TColor kDownFill = 0xB59385;

TbsFramePoints SourcePoints(const TbsDataSkinPopupWindow& d)
{
    return TbsFramePoints{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ItemsRect};
}

// Finds a skin control by name and returns null if there is no skin, no such name, or the control
// has another type. The second name is tried only when the first is not in the list, not when its
// type is wrong.
template <class D>
D* ControlNamed(TbsSkinData* sd, const char* a, const char* b = nullptr)
{
    if (!sd) return nullptr;
    int i = sd->IndexOfControl(a);
    if (i < 0 && b) i = sd->IndexOfControl(b);
    return i < 0 ? nullptr : dynamic_cast<D*>(sd->ControlList[static_cast<size_t>(i)].get());
}
} // namespace

// Header, OnClick and CellRect of the target keep their values.
void TbsImagesMenuItem::Assign(const TbsImagesMenuItem& other)
{
    ImageIndex = other.ImageIndex;
    Caption = other.Caption;
    Button = other.Button;
    Hint = other.Hint;
}

// ---- the component ---------------------------------------------------------------------

TbsSkinImagesMenu::TbsSkinImagesMenu(TComponent* owner) : TComponent(owner)
{
    DefaultFont.SetName("Arial");
    DefaultFont.SetHeight(14);
    // Deletes closed drop-downs a moment later. Close runs inside the drop-down's own message
    // handler, so deleting it on the spot would pull the object away beneath running code.
    reaper_ = new TTimer(this);
    reaper_->SetEnabled(false);
    reaper_->SetInterval(1);
    reaper_->SetOnTimer([this](TObject*) {
        // Makes the timer fire once for each time ClosePopup starts it.
        reaper_->SetEnabled(false);
        FreeClosed();
    });
}

// Clearing the alive flag first tells a ClosePopup or ReportChoice still on the stack, and a
// posted command, that the menu is gone.
TbsSkinImagesMenu::~TbsSkinImagesMenu()
{
    *alive_ = false;
    if (DropDown) {
        TbsSkinImagesMenuPopupWindow* d = DropDown;
        DropDown = nullptr;
        delete d;
    }
    FreeClosed();
}

void TbsSkinImagesMenu::FreeClosed()
{
    std::vector<TbsSkinImagesMenuPopupWindow*> dead;
    // The list is emptied before anything is deleted, so a nested call finds nothing to delete a
    // second time.
    dead.swap(closed_);
    for (auto* d : dead) delete d;
}

void TbsSkinImagesMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // Avoids dangling pointers when the image list or hint component is freed first. PopupAtRect
    // registers for these notices.
    if (component == Images) Images = nullptr;
    if (component == SkinHint) SkinHint = nullptr;
}

void TbsSkinImagesMenu::SetColumnsCount(int value)
{
    // Values outside 1 to 50 are ignored and the old count stays, so the layout never gets a row
    // without columns.
    if (value >= 1 && value <= 50) columnsCount_ = value;
}

// Null when nothing is chosen or the index no longer fits the list. The pointer leads into the
// list itself, so it should not be kept across changes to the items.
TbsImagesMenuItem* TbsSkinImagesMenu::GetSelectedItem()
{
    if (ItemIndex < 0 || ItemIndex >= static_cast<int>(ImagesItems.size())) return nullptr;
    return &ImagesItems[static_cast<size_t>(ItemIndex)];
}

void TbsSkinImagesMenu::PopupAtRect(const RECT& r)
{
    // Opening again first closes the current drop-down as a cancel; ClosePopup then clears
    // DropDown.
    if (DropDown) DropDown->Close(false);
    // Comes before the checks below, so that the handler can still fill in images and items.
    if (OnMenuPopup) OnMenuPopup(this);
    // The layout reads the image size and the first and last item, so neither list may be empty
    // beyond this point.
    if (!Images || Images->Count() == 0 || ImagesItems.empty()) return;
    // ReportChoice compares with this to decide whether the choice is a change.
    ItemIndexAtOpen = ItemIndex;
    if (Images) Images->FreeNotification(this);
    if (SkinHint) SkinHint->FreeNotification(this);
    DropDown = new TbsSkinImagesMenuPopupWindow(this);
    DropDown->Show(r);
}

void TbsSkinImagesMenu::ClosePopup(bool selected)
{
    if (!DropDown) return;
    // Only queued here, because the caller is a method of this very window.
    closed_.push_back(DropDown);
    DropDown = nullptr;
    reaper_->SetEnabled(true);
    // A local copy of the shared flag outlives the menu, so it can still be read after a handler
    // has freed it.
    const std::shared_ptr<bool> alive = alive_;
    if (OnInternalClose) OnInternalClose(this);
    if (!*alive) return;
    if (OnMenuClose) OnMenuClose(this);
    // A cancel reports nothing, and neither does a confirmation while no item is chosen.
    if (!*alive || !selected || ItemIndex == -1) return;
    // A choice that asks a question runs a modal loop, which frees the
    // closed drop-down: its release handler must have returned by then.
    PostMenuCommand(alive_, this, [this] { ReportChoice(); });
}

void TbsSkinImagesMenu::ReportChoice()
{
    const std::shared_ptr<bool> alive = alive_;
    if (ItemIndex == -1) return;
    if (TbsImagesMenuItem* item = GetSelectedItem()) {
        // The event is copied because the handler may change the item list and destroy the item it
        // came from.
        TNotifyEvent click = item->OnClick;
        if (click) click(this);
        if (!*alive) return;
    }
    if (OnItemClick) OnItemClick(this);
    // Choosing the same item again raises the click events but not the change events: opened at 2
    // and picked 2, the method ends here.
    if (!*alive || ItemIndex == ItemIndexAtOpen) return;
    if (OnInternalChange) OnInternalChange(this);
    if (!*alive) return;
    if (OnChange) OnChange(this);
}

// ---- the drop-down ----------------------------------------------------------------------

TbsSkinImagesMenuPopupWindow::TbsSkinImagesMenuPopupWindow(TbsSkinImagesMenu* menu) : TCustomControl(menu), Menu(menu)
{
    ControlStyle = 0;
    SetVisible(false);
}

TbsSkinImagesMenuPopupWindow::~TbsSkinImagesMenuPopupWindow()
{
    // The hook's lambda holds this window's pointer, so it must not outlive the window. Close has
    // normally removed it already; this covers a menu freed while it is open.
    if (hook_) Application->RemoveMessageHook(hook_);
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    if (HandleAllocated()) DestroyHandle();
    if (Region) DeleteObject(Region);
}

void TbsSkinImagesMenuPopupWindow::CreateParams(TCreateParams& p)
{
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP;
    // WS_EX_NOACTIVATE leaves the focus with the form, which is why keys have to come in through
    // AppMessage.
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

void TbsSkinImagesMenuPopupWindow::Layout()
{
    // A cell is the image with 5 pixels around it, so 16 by 16 images give cells of 26 by 26.
    // DrawItems uses the same 5 as its offset.
    const int cw = Menu->Images->GetWidth() + 10, ch = Menu->Images->GetHeight() + 10;
    const int rw = Menu->GetColumnsCount() * cw;
    int left = 5, top = 5;
    if (Skinned) {
        left = Menu->SkinData->PopupWindow.ItemsRect.left;
        top = Menu->SkinData->PopupWindow.ItemsRect.top;
    }
    auto* label = ControlNamed<TbsDataSkinLabelControl>(Menu->SkinData, "label");
    // Header rows take the height of the skin's label, which DrawHeaderRow draws with, or that of
    // a normal cell without one.
    const int hh = label && Menu->SkinData && !Menu->SkinData->Empty ? RectHeight(label->SkinRect) : ch;
    int x = left, y = top;
    for (TbsImagesMenuItem& it : Menu->ImagesItems) {
        if (it.Header || it.Button) {
            // A header or button fills a whole row, so a partly filled row is finished first. At
            // the start of a row nothing is skipped, and no empty row appears.
            if (x != left) {
                x = left;
                y += ch + 1;
            }
            const int h = it.Header ? hh : ch;
            it.CellRect = RECT{left, y, left + rw, y + h};
            y += h + 1;
            continue;
        }
        it.CellRect = RECT{x, y, x + cw, y + ch};
        x += cw;
        // Wraps when another cell would not fit. With 4 columns of 26 starting at 5, the row ends
        // at 109: after the third cell x is 83, and 83 + 26 just fits; after the fourth it is 109,
        // and the next row begins.
        if (x + cw > left + rw) {
            x = left;
            y += ch + 1;
        }
    }
}

void TbsSkinImagesMenuPopupWindow::SetSize()
{
    TbsSkinData* sd = Menu->SkinData;
    // Must be settled before Layout, which picks its starting corner by it.
    Skinned = sd && !sd->Empty && sd->PopupWindow.WindowPictureIndex != -1 &&
              sd->GetActivePicture(sd->PopupWindow.WindowPictureIndex);
    Layout();
    const int rw = Menu->GetColumnsCount() * (Menu->Images->GetWidth() + 10);
    // Measured from the placed cells, so Layout must have run and the list must not be empty.
    const int contentH = Menu->ImagesItems.back().CellRect.bottom - Menu->ImagesItems.front().CellRect.top;
    if (!Skinned) {
        SetBounds(GetLeft(), GetTop(), rw + 10, contentH + 10);
        return;
    }
    const TbsDataSkinPopupWindow& d = sd->PopupWindow;
    WindowPicture = sd->GetActivePicture(d.WindowPictureIndex);
    MaskPicture = d.MaskPictureIndex != -1 ? sd->GetActivePicture(d.MaskPictureIndex) : nullptr;
    const int picW = WindowPicture->Width(), picH = WindowPicture->Height();
    // Keeps the picture's borders and swaps its items area for the real content. A picture 100
    // wide with an items area of 80 and cells 104 wide gives 124, so the border total stays 20.
    const int w = picW + rw - RectWidth(d.ItemsRect), h = picH + contentH - RectHeight(d.ItemsRect);
    SetBounds(GetLeft(), GetTop(), w, h);
    NewLeftTop = d.LeftTopPoint;
    // Points on the right and bottom keep their distance to those edges; the others stay as the
    // skin has them.
    NewRightTop = POINT{w + d.RightTopPoint.x - picW, d.RightTopPoint.y};
    NewLeftBottom = POINT{d.LeftBottomPoint.x, h + d.LeftBottomPoint.y - picH};
    NewRightBottom = POINT{w + d.RightBottomPoint.x - picW, h + d.RightBottomPoint.y - picH};
    NewItemsRect = RECT{d.ItemsRect.left, d.ItemsRect.top, w + d.ItemsRect.right - picW, h + d.ItemsRect.bottom - picH};
    // Needs both the new bounds and the points just computed.
    if (MaskPicture) SetRegion();
}

void TbsSkinImagesMenuPopupWindow::SetRegion()
{
    if (!MaskPicture) return;
    const TbsFramePoints np{NewLeftTop, NewRightTop, NewLeftBottom, NewRightBottom, NewItemsRect};
    ApplyElementRegion(Handle(), Region, MaskPicture, SourcePoints(Menu->SkinData->PopupWindow), np, GetWidth(),
                       GetHeight(), TRUE);
}

void TbsSkinImagesMenuPopupWindow::Show(const RECT& r)
{
    // The size has to be known before PopupPlace can fit the window into the monitor area.
    SetSize();
    RECT area{};
    TCustomForm* ref = Screen->ActiveForm();
    if (!ref && Application->MainForm && Application->MainForm->GetVisible()) ref = Application->MainForm;
    HWND h = ref && ref->HandleAllocated() ? ref->Handle() : 0;
    // With neither an active form nor a visible main form, the form that owns the menu decides the
    // monitor.
    if (!ref)
        if (auto* f = dynamic_cast<TCustomForm*>(Menu->Owner()); f && f->HandleAllocated()) h = f->Handle();
    GetMonitorArea(h, true, area);
    const auto [x, y] = PopupPlace(r, win::SIZE{GetWidth(), GetHeight()}, area);
    SetBounds(x, y, GetWidth(), GetHeight());
    const HWND hwnd = Handle();
    const bool fade = IsWin2000OrLater() && Menu->AlphaBlend && Menu->AlphaBlendAnimation;
    if (IsWin2000OrLater() && Menu->AlphaBlend) {
        SetWindowLong(hwnd, GWL_EXSTYLE, GetWindowLong(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        // Set before the window is shown, so a fading drop-down does not flash up at full
        // strength.
        SetLayeredWindowAlpha(hwnd, fade ? 0 : Menu->AlphaBlendValue);
    }
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
    if (fade) {
        // Lets the window paint while it is still transparent, so the fade reveals a finished
        // picture.
        Application->ProcessMessages();
        FadeInLayered(hwnd, Menu->AlphaBlendValue, 10, 5);
    }
    Application->HookMessages();
    // The hook and the capture come after the fade, so the user can operate the drop-down only
    // once it is fully shown.
    hook_ = Application->AddMessageHook([this](MSG& m) { return AppMessage(m); });
    // Brings presses outside the window here as well, where WndProc closes the drop-down.
    SetCapture(hwnd);
}

void TbsSkinImagesMenuPopupWindow::HideHint()
{
    if (Menu->ShowHints && Menu->SkinHint) Menu->SkinHint->HideHint();
}

void TbsSkinImagesMenuPopupWindow::Close(bool selected)
{
    HideHint();
    if (HandleAllocated())
        SetWindowPos(Handle(), 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetVisible(false);
    if (hook_) {
        Application->RemoveMessageHook(hook_);
        // Zeroed so that the destructor does not remove the hook a second time.
        hook_ = 0;
    }
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    // Must stay last. Handlers called from here may free the menu and this window with it, so
    // callers of Close should return without touching members.
    Menu->ClosePopup(selected);
}

bool TbsSkinImagesMenuPopupWindow::AppMessage(MSG& m)
{
    if (!GetVisible()) return false;
    // While the drop-down is open every key press is reported as handled, even one that KeyDown
    // has no use for.
    if (m.message == WM_KEYDOWN) {
        KeyDown(static_cast<WORD>(m.wParam));
        return true;
    }
    // The menus' closing messages (a left press comes through the capture)
    // and the system keys close the drop-down.
    const UINT msg = m.message;
    // A left press is left out because it comes in through the capture, and WndProc still has to
    // tell whether it hit this window.
    const bool closing = (IsPopupClosingMessage(msg) && msg != WM_LBUTTONDOWN) || msg == WM_SYSKEYDOWN ||
                         msg == WM_SYSCHAR;
    if (!closing || m.hwnd == Handle()) return false;
    Close(false);
    // System keys are used up by closing; a press elsewhere closes the drop-down and is still
    // passed on.
    return msg == WM_SYSKEYDOWN || msg == WM_SYSCHAR;
}

void TbsSkinImagesMenuPopupWindow::WndProc(TMessage& m)
{
    switch (m.Msg) {
    // A click selects an item without taking activation from the form.
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_ERASEBKGND: m.Result = 1; return;
    case CM_MOUSELEAVE:
        HideHint();
        // Both are reset, so returning to the same cell counts as a new one and brings its
        // highlight and hint back.
        HotIndex = LastHotIndex = -1;
        Invalidate();
        return;
    default: break;
    }
    // The second of two quick presses arrives as a double click and must be able to close the
    // drop-down too.
    const bool press = m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK;
    POINT at{};
    if (press) {
        // With the capture, presses outside arrive here too.
        at = POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        win::ClientToScreen(Handle(), &at);
    }
    TCustomControl::WndProc(m);
    // The press is outside if another window lies at that screen point. Visibility is checked
    // because the base handling may already have closed the drop-down.
    if (press && GetVisible() && WindowFromPoint(at) != Handle()) Close(false);
}

int TbsSkinImagesMenuPopupWindow::ItemAtPoint(POINT p) const
{
    for (size_t i = 0; i < Menu->ImagesItems.size(); ++i) {
        const TbsImagesMenuItem& it = Menu->ImagesItems[i];
        // Header rows are never hit, so they can be neither highlighted nor chosen; they give -1
        // just like the gaps between cells.
        if (!it.Header && IsPointInRect(it.CellRect, p)) return static_cast<int>(i);
    }
    return -1;
}

void TbsSkinImagesMenuPopupWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    HideHint();
    MouseWasDown = true;
    PressedOnCell = ItemAtPoint(POINT{x, y}) != -1;
    Invalidate();
}

void TbsSkinImagesMenuPopupWindow::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    HotTrack(x, y);
}

void TbsSkinImagesMenuPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    const int i = ItemAtPoint(POINT{x, y});
    // A press must have been seen here first, so letting go of the button that opened the menu
    // chooses nothing. The cell under the release counts, even if the press was on another.
    if (MouseWasDown && i != -1) {
        Menu->ItemIndex = i;
        Close(true);
        return;
    }
    if (GetCapture() == Handle()) ReleaseCapture();
    // Taken again after a release that chose nothing, since without the capture the drop-down
    // would miss the next press outside.
    SetCapture(Handle());
}

void TbsSkinImagesMenuPopupWindow::HotTrack(int x, int y)
{
    HotIndex = ItemAtPoint(POINT{x, y});
    if (Menu->SkinHint && HotIndex == -1) Menu->SkinHint->HideHint();
    // Moving within one cell ends here, so the hint's pause is not restarted with each mouse move.
    if (HotIndex == LastHotIndex) return;
    LastHotIndex = HotIndex;
    Invalidate();
    if (Menu->ShowHints && HotIndex != -1 && Menu->SkinHint) {
        Menu->SkinHint->HideHint();
        const std::string& hint = Menu->ImagesItems[static_cast<size_t>(HotIndex)].Hint;
        if (!hint.empty()) Menu->SkinHint->ShowDelayedHint(hint);
    }
}

void TbsSkinImagesMenuPopupWindow::KeyDown(WORD key)
{
    const auto& items = Menu->ImagesItems;
    const int n = static_cast<int>(items.size());
    const int h = HotIndex;
    auto header = [&](int i) { return items[static_cast<size_t>(i)].Header; };
    // The first item that can be highlighted at the start of the list: 1 if item 0 is a header and
    // more items follow, otherwise 0.
    auto first = [&] { return n > 1 && header(0) ? 1 : 0; };
    int next = h;
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        // With nothing highlighted, ItemIndex keeps its value and that earlier choice is reported
        // again.
        if (HotIndex != -1) Menu->ItemIndex = HotIndex;
        Close(true);
        return;
    case VK_ESCAPE: Close(false); return;
    case VK_RIGHT:
        // Right from the last item, or with nothing highlighted, goes to the start; otherwise
        // headers are stepped over.
        if (h == -1 || h == n - 1) {
            next = first();
        } else {
            for (int i = h + 1; i < n; ++i)
                if (!header(i)) {
                    next = i;
                    break;
                }
        }
        break;
    case VK_LEFT:
        // Left wraps to the end from the first item, and also from the second when the first is
        // only a header.
        if (h == -1 || h == 0 || (h == 1 && header(0) && n > 1)) {
            next = n - 1;
        } else {
            for (int i = h - 1; i >= 0; --i)
                if (!header(i)) {
                    next = i;
                    break;
                }
        }
        break;
    case VK_UP:
        if (h == -1) {
            next = n - 1;
        } else {
            const RECT c = items[static_cast<size_t>(h)].CellRect;
            for (int i = h - 1; i >= 0; --i) {
                const TbsImagesMenuItem& it = items[static_cast<size_t>(i)];
                // Takes the nearest earlier item in a higher row that is a button or starts at the
                // same left edge. With 4 columns and item 5 highlighted, 4 is in the same row, 3
                // and 2 are in other columns, and 1 matches. If nothing fits, the highlight stays.
                // Down mirrors this.
                if (!it.Header && it.CellRect.top < c.top && (it.Button || it.CellRect.left == c.left)) {
                    next = i;
                    break;
                }
            }
        }
        break;
    case VK_DOWN:
        if (h == -1) {
            next = first();
        } else {
            const RECT c = items[static_cast<size_t>(h)].CellRect;
            for (int i = h + 1; i < n; ++i) {
                const TbsImagesMenuItem& it = items[static_cast<size_t>(i)];
                if (!it.Header && it.CellRect.top > c.top && (it.Button || it.CellRect.left == c.left)) {
                    next = i;
                    break;
                }
            }
        }
        break;
    default: return;
    }
    if (next != HotIndex) {
        HotIndex = next;
        Invalidate();
    }
}

// ---- painting -----------------------------------------------------------------------------

void TbsSkinImagesMenuPopupWindow::Paint()
{
    TbsSkinData* sd = Menu->SkinData;
    // Checked again at each paint because the skin can be emptied while the window exists.
    Skinned = sd && !sd->Empty && sd->PopupWindow.WindowPictureIndex != -1 && WindowPicture;
    // With -1 no item matches, so the current choice is not marked.
    const int selected = Menu->ShowSelectedItem ? Menu->ItemIndex : -1;
    const int w = GetWidth(), h = GetHeight();
    TBitmap g;
    g.SetPixelFormat(TPixelFormat::pf32bit);
    g.SetSize(w, h);
    TCanvas* c = g.Canvas();
    if (Skinned) {
        const TbsFramePoints np{NewLeftTop, NewRightTop, NewLeftBottom, NewRightBottom, NewItemsRect};
        DrawElementFrame(c->GetHandle(), *WindowPicture, SourcePoints(sd->PopupWindow), np, w, h, true,
                         ElementStretch(sd->PopupWindow));
    } else {
        c->Pen()->SetColor(clBtnShadow);
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->Brush()->SetColor(clWindow);
        c->Rectangle(0, 0, w, h);
    }
    DrawItems(HotIndex, selected, c);
    BitBlt(Canvas()->GetHandle(), 0, 0, w, h, c->GetHandle(), 0, 0, SRCCOPY);
}

void TbsSkinImagesMenuPopupWindow::DrawItems(int hot, int selected, TCanvas* c)
{
    TImageList* images = Menu->Images;
    for (size_t k = 0; k < Menu->ImagesItems.size(); ++k) {
        const int i = static_cast<int>(k);
        const TbsImagesMenuItem& it = Menu->ImagesItems[k];
        const RECT cr = it.CellRect;
        if (it.Header) {
            DrawHeaderRow(c, cr, it.Caption);
            continue;
        }
        // The chosen item looks pressed only until the mouse goes down on a cell; from then on the
        // cell under the pointer takes over that look. Other cells get no face at all.
        if (i == selected && !PressedOnCell)
            DrawCell(cr, c, true);
        else if (i == hot)
            DrawCell(cr, c, PressedOnCell);
        int offset = 0;
        if (images && it.ImageIndex >= 0 && it.ImageIndex < images->Count()) {
            images->Draw(c, cr.left + 5, cr.top + 5, it.ImageIndex, true);
            offset = images->GetWidth() + 5;
        }
        if (it.Button && !it.Caption.empty()) {
            // Repeats the conditions used for the cell's face above, so text colour and face
            // agree; a change to one needs the other.
            const bool down = (i == selected && !PressedOnCell) || (i == hot && PressedOnCell);
            const bool active = i == hot && !PressedOnCell;
            RECT tr = cr;
            tr.left += offset;
            DrawButtonText(it.Caption, tr, down, active, c);
        }
    }
}

void TbsSkinImagesMenuPopupWindow::DrawCell(const RECT& r, TCanvas* c, bool down)
{
    auto* b = Skinned ? ControlNamed<TbsDataSkinButtonControl>(Menu->SkinData, "menuitembutton", "resizebutton")
                      : nullptr;
    const TbsSkinPicture* pic = b ? Menu->SkinData->GetActivePicture(b->PictureIndex) : nullptr;
    if (b && pic && pic->Handle()) {
        // A skin without a pressed image falls back to its active one, and without that to the
        // normal one.
        RECT src = down && !IsNullRect(b->DownSkinRect) ? b->DownSkinRect : b->ActiveSkinRect;
        if (IsNullRect(src)) src = b->SkinRect;
        // Growth against the normal image, by which right and bottom points move. A cell of 26 on
        // an image 40 wide gives -14, so a corner at 34 goes to 20.
        const int dx = RectWidth(r) - RectWidth(b->SkinRect), dy = RectHeight(r) - RectHeight(b->SkinRect);
        const TbsFramePoints sp{b->LeftTopPoint, b->RightTopPoint, b->LeftBottomPoint, b->RightBottomPoint,
                                b->ClientRect};
        const TbsFramePoints np{b->LeftTopPoint,
                                POINT{b->RightTopPoint.x + dx, b->RightTopPoint.y},
                                POINT{b->LeftBottomPoint.x, b->LeftBottomPoint.y + dy},
                                POINT{b->RightBottomPoint.x + dx, b->RightBottomPoint.y + dy},
                                RECT{b->ClientRect.left, b->ClientRect.top, b->ClientRect.right + dx,
                                     b->ClientRect.bottom + dy}};
        TbsFrameStretch st;
        st.Left = b->LeftStretch;
        st.Top = b->TopStretch;
        st.Right = b->RightStretch;
        st.Bottom = b->BottomStretch;
        st.Effect = b->StretchEffect;
        st.Type = static_cast<TbsStretchType>(b->StretchType);
        TbsBitmapDC from(pic->Handle());
        TbsBitmap face;
        BuildFrameImage(sp, np, face, from, src, RectWidth(r), RectHeight(r), true, st);
        face.DrawToDC(c->GetHandle(), r.left, r.top);
        return;
    }
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(clNavy);
    // Fills the whole cell first; the second fill is one pixel smaller on each side and leaves
    // this colour as a frame.
    c->FillRect(r);
    c->Brush()->SetColor(down ? kDownFill : kHotFill);
    c->FillRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

void TbsSkinImagesMenuPopupWindow::DrawButtonText(const std::string& text, const RECT& r, bool down, bool active,
                                                  TCanvas* c)
{
    TbsSkinData* sd = Menu->SkinData;
    auto* b = Skinned ? ControlNamed<TbsDataSkinButtonControl>(sd, "menuitembutton", "resizebutton") : nullptr;
    TbsDataSkinMenuItem* mi = nullptr;
    if (Skinned) {
        int i = sd->IndexOfObject("menuitem");
        if (i < 0) i = sd->IndexOfObject("MENUITEM");
        if (i >= 0) mi = dynamic_cast<TbsDataSkinMenuItem*>(sd->ObjectList[static_cast<size_t>(i)].get());
    }
    TFont* f = c->Font();
    // Both are needed: the button gives the font and the pressed and active colours, the menu item
    // the normal colour.
    if (b && mi) {
        if (Menu->UseSkinFont) {
            f->SetName(b->FontName);
            f->SetHeight(b->FontHeight);
            f->SetStyle(b->FontStyle);
        } else {
            f->Assign(Menu->DefaultFont);
        }
        f->SetCharset(sd->GetResourceStrData() ? sd->GetResourceStrData()->CharSet : Menu->DefaultFont.GetCharset());
        f->SetColor(down ? b->DownFontColor : active ? b->ActiveFontColor : mi->FontColor);
    } else {
        f->Assign(Menu->DefaultFont);
        f->SetColor(clWindowText);
    }
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    const HDC dc = MenuTextDC(c);
    RECT m{0, 0, 0, 0};
    DrawText(dc, text, -1, &m, DT_CALCRECT | DT_SINGLELINE);
    RECT tr = r;
    // Text wider than its space starts at the left so its beginning stays readable; text that fits
    // is centred. With 83 pixels free, a text of 90 is left-aligned and one of 60 is centred.
    DrawText(dc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | (RectWidth(r) < RectWidth(m) ? 0u : DT_CENTER));
}

void TbsSkinImagesMenuPopupWindow::DrawHeaderRow(TCanvas* c, const RECT& r, const std::string& text)
{
    TbsSkinData* sd = Menu->SkinData;
    auto* l = sd && !sd->Empty ? ControlNamed<TbsDataSkinLabelControl>(sd, "label") : nullptr;
    const TbsSkinPicture* pic = l ? sd->GetActivePicture(l->PictureIndex) : nullptr;
    // Without a usable label picture the caption is drawn straight onto the background in the
    // default font.
    if (!l || !pic || !pic->Handle()) {
        c->Font()->Assign(Menu->DefaultFont);
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        RECT tr = r;
        DrawText(MenuTextDC(c), text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        return;
    }
    TBitmap hb;
    // Builds the strip as wide as the row. Its height fits because Layout took the row height from
    // the same label.
    BuildLabelStrip(hb, *l, *pic, RectWidth(r), AnsiToWide(text), c->Font()->GetCharset());
    BitBlt(c->GetHandle(), r.left, r.top, hb.GetWidth(), hb.GetHeight(), hb.Canvas()->GetHandle(), 0, 0, SRCCOPY);
}
