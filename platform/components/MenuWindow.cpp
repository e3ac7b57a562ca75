/*
 * Measures, shows and paints one level of a menu and tells which row is under a point. The
 * constructor picks the visible items once, and ShowAt works out the row tops, the size and the
 * client width that RowRect and RowAt depend on, so ShowAt has to run before these give a row.
 * Captions, check marks and enabled states are read again at each paint, but rows and positions
 * stay as they were measured.
 */
#include "platform/components/MenuWindow.h"
#include "platform/win/Encoding.h"

#include "platform/components/ImageList.h"
#include "platform/components/Menu.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"

#include <algorithm>

using namespace win;

namespace {
// In pixels: the height of a separator row, the least width left of the captions, and the room at
// the right for submenu arrows.
constexpr int kLineHeight = 7;
constexpr int kLeftColumn = 24;
constexpr int kArrowColumn = 16;

// Strips the '&' marks and sets accelAt to the byte offset of the first marked character in the
// result, or -1. "Save &As" gives "Save As" and 5; "A && B" gives "A & B" and -1; a single '&' at
// the end stays.
std::string WithoutAccel(const std::string& caption, int* accelAt)
{
    std::string out;
    *accelAt = -1;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A two-byte character is copied as a unit here, so its second byte is not tested for '&'.
        if (CharLen(caption, i) == 2) {
            out += caption.substr(i, 2);
            ++i;
            continue;
        }
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && *accelAt < 0) *accelAt = static_cast<int>(out.size());
        }
        out += caption[i];
    }
    return out;
}
} // namespace

// The window has no owner to free it, and it keeps plain pointers to the items, which must outlive
// it.
TMenuWindow::TMenuWindow(TMenu* menu, TMenuItem* parent) : TCustomControl(nullptr), menu_(menu), parent_(parent)
{
    ControlStyle = 0;
    SetVisible(false);
    SetColor(clMenu);
    Font()->SetColor(clMenuText);
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Visible) rows_.push_back(parent->Items(i));
}

void TMenuWindow::CreateParams(TCreateParams& p)
{
    TCustomControl::CreateParams(p);
    // Assigned, not added, so the inherited styles are dropped. WS_EX_NOACTIVATE keeps a click on
    // the menu from activating it.
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
}

bool TMenuWindow::Selectable(const TMenuItem* item) { return item && !item->IsLine() && item->Visible; }

int TMenuWindow::RowHeight(const TMenuItem* item) const { return item->IsLine() ? kLineHeight : rowH_; }

void TMenuWindow::ShowAt(int x, int y)
{
    // Measure on a memory DC in the menu's font.
    const HDC dc = CreateCompatibleDC(0);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(*Font());
    const int textH = c.TextHeight("Wg");
    TImageList* images = menu_ ? menu_->GetImages() : nullptr;
    // Rows fit the taller of text and image: text 13 high with images 16 high gives max(19, 20) =
    // 20.
    rowH_ = std::max(textH + 6, images ? images->GetHeight() + 4 : 0);
    int captionW = 0;
    int shortcutW = 0;
    bool arrows = false;
    tops_.clear();
    int top = 0;
    for (TMenuItem* item : rows_) {
        tops_.push_back(top);
        top += RowHeight(item);
        if (item->IsLine()) continue;
        int accel;
        captionW = std::max(captionW, c.TextWidth(WithoutAccel(item->Caption, &accel)));
        shortcutW = std::max(shortcutW, c.TextWidth(ShortCutToText(item->ShortCut)));
        arrows = arrows || item->Count() > 0;
    }
    // One entry more than there are rows, the bottom of the last one. Rows of 20, a separator and
    // 20 give 0, 20, 27, 47.
    tops_.push_back(top);
    // The canvas lets go of the DC before it is deleted.
    c.SetHandle(0);
    DeleteDC(dc);
    const int left = std::max(kLeftColumn, images ? images->GetWidth() + 8 : 0);
    // With a left column of 24, captions 80 wide, shortcuts 40 wide and no arrows: 24 + 80 + 64 +
    // 8 + 2 = 178.
    const int w = left + captionW + (shortcutW ? 24 + shortcutW : 0) + (arrows ? kArrowColumn : 8) + 2;
    const int h = std::max(top, rowH_ / 2) + 2;
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 1920 wide, a menu 200 wide asked for at 1800 moves to 1720. The outer max makes
    // a menu wider than the screen start at 0.
    x = std::max(0, std::min(x, sw - w));
    y = std::max(0, std::min(y, sh - h));
    SetBounds(x, y, w, h);
    const HWND hwnd = Handle();
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    // Shown without activation, so the focus stays where it was.
    ShowWindow(hwnd, SW_SHOWNA);
    clientW_ = ClientWidth();
    Invalidate();
}

RECT TMenuWindow::RowRect(int row) const
{
    // Also covers the time before ShowAt, when tops_ is empty.
    if (row < 0 || row + 1 >= static_cast<int>(tops_.size())) return RECT{};
    return RECT{0, tops_[static_cast<size_t>(row)], clientW_, tops_[static_cast<size_t>(row) + 1]};
}

int TMenuWindow::RowAt(POINT p) const
{
    if (p.x < 0 || p.x >= clientW_) return -1;
    for (size_t i = 0; i + 1 < tops_.size(); ++i)
        if (p.y >= tops_[i] && p.y < tops_[i + 1]) return static_cast<int>(i);
    return -1;
}

void TMenuWindow::SetHot(int row)
{
    if (row == hot_) return;
    hot_ = row;
    Invalidate();
}

void TMenuWindow::Paint()
{
    TCanvas* c = Canvas();
    TImageList* images = menu_ ? menu_->GetImages() : nullptr;
    // Must match the sum in ShowAt, or the captions no longer fit the measured width.
    const int left = std::max(kLeftColumn, images ? images->GetWidth() + 8 : 0);
    const int w = ClientWidth();
    c->Font()->Assign(*Font());
    for (size_t i = 0; i < rows_.size(); ++i) {
        TMenuItem* item = rows_[i];
        const RECT r = RowRect(static_cast<int>(i));
        if (item->IsLine()) {
            const int y = (r.top + r.bottom) / 2;
            // A dark line with a light one below it looks like a groove.
            c->Pen()->SetColor(clBtnShadow);
            c->MoveTo(2, y);
            c->LineTo(w - 2, y);
            c->Pen()->SetColor(clBtnHighlight);
            c->MoveTo(2, y + 1);
            c->LineTo(w - 2, y + 1);
            continue;
        }
        const bool hot = static_cast<int>(i) == hot_;
        c->Brush()->SetColor(hot ? clHighlight : clMenu);
        c->FillRect(r);
        // Disabled wins over hot: such a row gets the highlight behind it but keeps grey text.
        const TColor fg = !item->Enabled ? clGrayText : hot ? clHighlightText : clMenuText;
        const int midY = (r.top + r.bottom) / 2;
        // The left column: the image, else a check mark or a radio dot.
        if (images && item->ImageIndex >= 0) {
            images->Draw(c, (left - images->GetWidth()) / 2, midY - images->GetHeight() / 2, item->ImageIndex,
                         item->Enabled);
        } else if (item->GetChecked()) {
            c->Pen()->SetColor(fg);
            c->Brush()->SetColor(fg);
            const int cx = left / 2;
            if (item->RadioItem) {
                c->Ellipse(cx - 3, midY - 3, cx + 4, midY + 4);
            } else {
                // Drawn twice, one pixel apart, to thicken the mark.
                for (int k = 0; k < 2; ++k) {
                    c->MoveTo(cx - 4, midY - 1 + k);
                    c->LineTo(cx - 1, midY + 2 + k);
                    c->LineTo(cx + 5, midY - 4 + k);
                }
            }
        }
        int accel;
        const std::string caption = WithoutAccel(item->Caption, &accel);
        c->Font()->SetColor(fg);
        // A clear brush lets the row's fill show behind the text; it is made solid again below for
        // the next row's FillRect.
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        const int th = c->TextHeight("Wg");
        const int ty = midY - th / 2;
        c->TextOut(left, ty, caption);
        if (accel >= 0) {
            // The underline starts after the width of the text before the marked character, "Save
            // " in "Save As".
            const int ax = left + c->TextWidth(caption.substr(0, static_cast<size_t>(accel)));
            const int aw = c->TextWidth(caption.substr(static_cast<size_t>(accel), 1));
            c->Pen()->SetColor(fg);
            c->MoveTo(ax, ty + th - 1);
            c->LineTo(ax + aw, ty + th - 1);
        }
        const std::string sc = ShortCutToText(item->ShortCut);
        if (!sc.empty()) c->TextOut(w - kArrowColumn - c->TextWidth(sc), ty, sc);
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        if (item->Count() > 0) {
            // A small triangle pointing right.
            c->Pen()->SetColor(fg);
            const int ax = w - kArrowColumn + 6;
            // Four columns of 7, 5, 3 and 1 pixels, as LineTo leaves out its end point.
            for (int k = 0; k < 4; ++k) {
                c->MoveTo(ax + k, midY - 3 + k);
                c->LineTo(ax + k, midY + 4 - k);
            }
        }
    }
}
