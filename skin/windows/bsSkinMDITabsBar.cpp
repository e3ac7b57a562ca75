// The MDI tabs bar: tab layout, painting, hover, dragging, close buttons
// and the list menus of the children.

#include "skin/windows/bsSkinMDITabsBar.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/controls/bsSkinMenuSpeedButton.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsMenuPainting.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>

namespace {

// This suffix is also the start of the hidden list's suffix, so each menu has to hand SelectChild
// its own one. Taking the short one off "Child1_SKFCHILDITEMBARHIDE" would leave "Child1HIDE",
// which is not the child's name.
constexpr const char* kListSuffix = "_SKFCHILDITEMBAR";
constexpr const char* kHiddenListSuffix = "_SKFCHILDITEMBARHIDE";

// Removes the first occurrence wherever it stands, not just at the end. Text without the part
// comes back unchanged.
std::string WithoutFirst(std::string s, const std::string& part)
{
    const size_t at = s.find(part);
    if (at != std::string::npos) s.erase(at, part.size());
    return s;
}

void Fill(TCanvas* c, const win::RECT& r, TColor color)
{
    c->Brush()->SetColor(color);
    c->FillRect(r);
}

} // namespace

TbsSkinMDITabsBar::TbsSkinMDITabsBar(TComponent* owner) : TbsSkinControl(owner)
{
    SetSkinDataName("tab");
    defaultFont_.SetName("Arial");
    defaultFont_.SetHeight(14);
    defaultFont_.SetStyle(0);
    SetBounds(GetLeft(), GetTop(), 150, 21);
    listMenu_ = new TbsSkinPopupMenu(this);
    hiddenListMenu_ = new TbsSkinPopupMenu(this);
}

TbsSkinMDITabsBar::~TbsSkinMDITabsBar() { tabs_.clear(); }

// Drops every pointer to a component that is going away. Tabs do not own their children, so a
// freed child has to take its tab with it here.
void TbsSkinMDITabsBar::Notification(TComponent* component, TOperation operation)
{
    TbsSkinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == skinForm_) skinForm_ = nullptr;
    if (component == listButton_) listButton_ = nullptr;
    if (component == hiddenListButton_) hiddenListButton_ = nullptr;
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->Child == component) {
            tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(i));
            // These are positions in tabs_, and the erase has shifted them. Resetting them
            // together with the drag flags keeps later mouse code from indexing the wrong tab.
            ActiveIndex = OldActiveIndex = DragIndex = -1;
            Moving = Pressed = false;
            Invalidate();
            break;
        }
}

// The free notification lets Notification null skinForm_ when the form dies first, so it has to be
// moved along with the pointer.
void TbsSkinMDITabsBar::SetSkinForm(TbsSkinForm* value)
{
    if (skinForm_) skinForm_->RemoveFreeNotification(this);
    skinForm_ = value;
    if (value) value->FreeNotification(this);
}

// Without a tab descriptor both kinds are laid out and painted alike, so there is nothing to
// redraw. The height is not touched here; ChangeSkinData works it out from the kind.
void TbsSkinMDITabsBar::SetTabKind(TbsSkinMDITabKind value)
{
    tabKind_ = value;
    if (Descriptor()) Invalidate();
}

// Takes effect at once only while no tab descriptor is in use. With one, the value is kept for
// ChangeSkinData, which applies it when UseSkinSize is off.
void TbsSkinMDITabsBar::SetDefaultHeight(int value)
{
    defaultHeight_ = value;
    if (!Descriptor() && value > 0) SetHeight(value);
}

void TbsSkinMDITabsBar::SetDefaultFont(const TFont& font)
{
    defaultFont_.Assign(font);
    Invalidate();
}

// Returns null when there is no usable skin, the index is out of range or the element is of
// another type. The layout and painting code takes null as the sign to use the plain look, so
// callers must test the result.
const TbsDataSkinTabControl* TbsSkinMDITabsBar::Descriptor() const
{
    TbsSkinData* sd = UsableSkin(SkinData());
    if (!sd || SkinElementIndex < 0 || SkinElementIndex >= static_cast<int>(sd->ControlList.size())) return nullptr;
    return dynamic_cast<const TbsDataSkinTabControl*>(sd->ControlList[static_cast<size_t>(SkinElementIndex)].get());
}

void TbsSkinMDITabsBar::GetSkinData()
{
    TbsSkinControl::GetSkinData();
    const TbsDataSkinTabControl* d = Descriptor();
    if (!d) {
        SkinElementIndex = -1;
        picture_ = nullptr;
        BottomStripHeight = 0;
        return;
    }
    picture_ = SkinData()->GetActivePicture(d->PictureIndex);
    // The strip under the tabs is as high as the skin's margin above its client area. DrawTabs
    // takes that top margin from the skin and paints it at the bottom of the bar.
    BottomStripHeight = d->ClientRect.top;
}

// Recomputes the sizes that depend on the skin and passes the skin on to the list buttons that
// exist at this moment; later ones get it in NewListButton.
void TbsSkinMDITabsBar::ChangeSkinData()
{
    TbsSkinControl::ChangeSkinData();
    const TbsDataSkinTabControl* d = Descriptor();
    CloseButtonSize = d && !IsNullRect(d->CloseButtonRect) ? RectWidth(d->CloseButtonRect) : 14;
    // Only the tab kind has the strip. A TabRect 20 high with a strip of 4 makes the bar 24 high
    // for tabs and 20 for buttons.
    if (d && UseSkinSize)
        SetHeight(RectHeight(d->TabRect) + (tabKind_ == TbsSkinMDITabKind::bstkTab ? BottomStripHeight : 0));
    else if (defaultHeight_ > 0)
        SetHeight(defaultHeight_);
    if (listButton_) listButton_->SetSkinData(SkinData());
    if (hiddenListButton_) hiddenListButton_->SetSkinData(SkinData());
    Realign();
    Invalidate();
}

// Keeps the aligned list buttons off the strip, so they are as high as the tabs beside them.
void TbsSkinMDITabsBar::AdjustClientRect(win::RECT& r)
{
    TbsSkinControl::AdjustClientRect(r);
    if (tabKind_ == TbsSkinMDITabKind::bstkTab && Descriptor()) r.bottom -= BottomStripHeight;
}

// ---- tabs ---------------------------------------------------------------------------

TbsSkinMenuSpeedButton* TbsSkinMDITabsBar::NewListButton(TAlign align, TbsSkinPopupMenu* menu, int arrowKind)
{
    auto* b = new TbsSkinMenuSpeedButton(this);
    b->SkinDataName = "resizetoolbutton";
    b->SetSkinData(SkinData());
    // CalcTabs reserves this width as a literal 15 on the left, and again on the right when tabs
    // are hidden. The values must change together.
    b->SetWidth(15);
    b->SetAlign(align);
    b->SetParent(this);
    b->SetSkinPopupMenu(menu);
    b->ArrowMarker = true;
    b->ArrowMarkerKind = arrowKind;
    // Lets Notification clear the member that holds this button if the button is destroyed by
    // other means than this class.
    b->FreeNotification(this);
    return b;
}

// The list button exists only while there are tabs: the first tab creates it and RemoveTab deletes
// it with the last one. The free notification asked for here is what makes Notification drop the
// tab of a destroyed child.
void TbsSkinMDITabsBar::AddTab(TCustomForm* child)
{
    if (!child) return;
    tabs_.push_back(std::make_unique<TbsMDITab>(this, child));
    child->FreeNotification(this);
    if (!listButton_) {
        listButton_ = NewListButton(TAlign::alLeft, listMenu_, 4);
        // The menu is filled afresh each time it is about to open, so captions and the checked
        // item need no upkeep in between.
        listButton_->OnShowTrackMenu = [this](TObject*) { BuildListMenu(); };
    }
    UpdateActiveTab();
    Invalidate();
}

void TbsSkinMDITabsBar::RemoveTab(TCustomForm* child)
{
    // This has to come before the erase, because OnTabMouseLeave is given the tab object and the
    // erase destroys it.
    if (ActiveIndex >= 0 && ActiveIndex < static_cast<int>(tabs_.size()) &&
        tabs_[static_cast<size_t>(ActiveIndex)]->Child == child) {
        if (OnTabMouseLeave) OnTabMouseLeave(tabs_[static_cast<size_t>(ActiveIndex)].get());
        ActiveIndex = OldActiveIndex = -1;
    }
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->Child == child) {
            tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // A drag in progress is given up, since DragIndex is a position and may now mean another tab.
    DragIndex = -1;
    Moving = Pressed = false;
    if (tabs_.empty() && listButton_) {
        delete listButton_;
        listButton_ = nullptr;
    }
    Invalidate();
}

// Copies the main form's active MDI child into the Active flags. With no main form or no active
// child the flags keep their last state.
void TbsSkinMDITabsBar::UpdateActiveTab()
{
    TCustomForm* main = Application->MainForm;
    TCustomForm* active = main ? main->ActiveMDIChild() : nullptr;
    if (!active) return;
    for (auto& t : tabs_) t->Active = t->Child == active;
    Invalidate();
}

// Sets Visible, ObjectRect and HiddenCount for the current width. DrawTabs calls it on each
// painting with tabs, so hit tests and DropIndex work with the rectangles of the last painting.
void TbsSkinMDITabsBar::CalcTabs()
{
    if (tabs_.empty()) return;
    HiddenCount = 0;
    const int width = GetWidth();
    const int h = tabKind_ == TbsSkinMDITabKind::bstkButton || !Descriptor() ? GetHeight()
                                                                             : GetHeight() - BottomStripHeight;
    const int n = static_cast<int>(tabs_.size());
    // The tabs share the width right of the list button. A bar 415 wide with four tabs and a
    // DefaultTabWidth of 150 gives min(400 / 4, 150) = 100, so they start at 15, 115, 215 and 315.
    const int w = std::min((width - 15) / n, DefaultTabWidth);
    int limit = width;
    // Once the share falls below the minimum, tabs are hidden from the end instead of shrinking
    // further. With width 330, MinTabWidth 100 and four tabs the share is 78, fit is 300 / 100 =
    // 3, and the fourth tab is hidden. The second 15 pixels are for the hidden list button on the
    // right.
    if (MinTabWidth != 0 && w < MinTabWidth) {
        const int fit = (width - 30) / MinTabWidth;
        for (int i = 0; i < n; ++i) {
            TbsMDITab* t = tabs_[static_cast<size_t>(i)].get();
            t->Visible = i < fit;
            t->ObjectRect = t->Visible ? win::RECT{15 + i * MinTabWidth, 0, 15 + (i + 1) * MinTabWidth, h} : win::RECT{};
            if (!t->Visible) ++HiddenCount;
        }
        limit = width - 15;
    } else {
        for (int i = 0; i < n; ++i) {
            TbsMDITab* t = tabs_[static_cast<size_t>(i)].get();
            t->Visible = true;
            t->ObjectRect = win::RECT{15 + i * w, 0, 15 + (i + 1) * w, h};
        }
        // The last tab takes up what the integer division left over. At width 420 four tabs get
        // 101 each and the last would end at 419, so it is widened to 420. At full default width
        // the rest of the bar stays empty.
        if (w < DefaultTabWidth) tabs_.back()->ObjectRect.right = width;
    }
    // The offset is added to the fresh layout position, not to an already shifted one, so repeated
    // paintings do not add up. std::clamp needs an upper bound not below the lower one, hence the
    // max with 0 for a tab wider than the limit.
    if (Moving && DragIndex >= 0 && DragIndex < n) {
        win::RECT& r = tabs_[static_cast<size_t>(DragIndex)]->ObjectRect;
        const int rw = RectWidth(r);
        int left = std::clamp(static_cast<int>(r.left) + DragOffset, 0, std::max(0, limit - rw));
        r.left = left;
        r.right = left + rw;
    }
}

// Both edges count as inside, so on a shared border the left tab wins: x = 115 between tabs 15-115
// and 115-215 gives the first. Hidden tabs have an empty rectangle at 0,0 and must be skipped, or
// they would answer for that point.
int TbsSkinMDITabsBar::IndexAt(int x, int y) const
{
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const win::RECT& r = tabs_[i]->ObjectRect;
        if (tabs_[i]->Visible && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Finds the tab whose place the dragged one would take, or -1 for none. A neighbour counts as
// passed when the leading edge of the dragged tab crosses its middle. With tabs 100 wide from 15
// on, dragging the first by 60 puts its right edge at 175, past the second's middle at 165 but
// short of 265, so the result is 1.
int TbsSkinMDITabsBar::DropIndex() const
{
    if (tabs_.empty() || DragOffset == 0 || DragIndex < 0 || DragIndex >= static_cast<int>(tabs_.size())) return -1;
    const win::RECT& d = tabs_[static_cast<size_t>(DragIndex)]->ObjectRect;
    int found = -1;
    if (DragOffset > 0) {
        // The loop runs on after a match, so the farthest tab passed wins. The leftward loop below
        // does the same.
        for (size_t i = static_cast<size_t>(DragIndex) + 1; i < tabs_.size(); ++i) {
            const win::RECT& r = tabs_[i]->ObjectRect;
            if (tabs_[i]->Visible && r.left + RectWidth(r) / 2 < d.right) found = static_cast<int>(i);
        }
    } else {
        for (int i = DragIndex - 1; i >= 0; --i) {
            const win::RECT& r = tabs_[static_cast<size_t>(i)]->ObjectRect;
            if (tabs_[static_cast<size_t>(i)]->Visible && r.left + RectWidth(r) / 2 > d.left) found = i;
        }
    }
    return found;
}

int TbsSkinMDITabsBar::InsertionX() const
{
    const int t = DropIndex();
    if (t == -1) return -1;
    const win::RECT& r = tabs_[static_cast<size_t>(t)]->ObjectRect;
    // The mark stands on the far side of the target as seen from the start of the drag, which is
    // where MouseUp inserts the tab. An offset of 0 cannot get here, as DropIndex has returned -1
    // for it.
    return DragOffset < 1 ? r.left : r.right;
}

// ---- painting ---------------------------------------------------------------------------

void TbsSkinMDITabsBar::Paint()
{
    TbsSkinControl::Paint();
    // HiddenCount is set by CalcTabs while the bar's image is drawn, so the button is created or
    // deleted here to match the layout and not where tabs are added or removed.
    if (HiddenCount > 0 && !hiddenListButton_) {
        hiddenListButton_ = NewListButton(TAlign::alRight, hiddenListMenu_, 2);
        hiddenListButton_->OnShowTrackMenu = [this](TObject*) { BuildHiddenListMenu(); };
        hiddenListButton_->Invalidate();
    } else if (HiddenCount == 0 && hiddenListButton_) {
        delete hiddenListButton_;
        hiddenListButton_ = nullptr;
    }
}

void TbsSkinMDITabsBar::CreateControlDefaultImage(TbsBitmap& b) { DrawTabs(b, false); }
void TbsSkinMDITabsBar::CreateControlSkinImage(TbsBitmap& b) { DrawTabs(b, Descriptor() != nullptr); }

// Paints the background first, then lays out the tabs and draws them. The pressed or dragged tab
// comes last so that it lies over its neighbours, and the insertion mark goes on top of that.
void TbsSkinMDITabsBar::DrawTabs(TbsBitmap& b, bool skinned)
{
    TCanvas c;
    c.SetHandle(b.DC());
    const int W = b.Width(), H = b.Height();
    const TbsDataSkinTabControl* d = skinned ? Descriptor() : nullptr;
    const int tabH = d && tabKind_ == TbsSkinMDITabKind::bstkTab ? H - BottomStripHeight : H;
    if (!d) {
        Fill(&c, win::RECT{0, 0, W, H}, clBtnFace);
    } else if (SkinData()->MDITabsTransparent) {
        PaintParentInto(this, b.DC());
    } else if (picture_ && picture_->Handle()) {
        TbsBitmapDC from(picture_->Handle());
        const int w = RectWidth(d->TabsBGRect);
        // Tiles the background across the bar. Counting up to W / w inclusive covers the
        // remainder: for W 250 and w 100 the tiles start at 0, 100 and 200. The width test also
        // guards the division against 0.
        if (w > 0)
            for (int k = 0; k <= W / w; ++k)
                win::StretchBlt(b.DC(), k * w, 0, w, tabH, from.Ref().dc, d->TabsBGRect.left, d->TabsBGRect.top, w,
                                RectHeight(d->TabsBGRect), win::SRCCOPY);
        if (tabKind_ == TbsSkinMDITabKind::bstkTab && !IsNullRect(d->SkinRect) && BottomStripHeight > 0) {
            const win::RECT& s = d->SkinRect;
            const win::RECT src{s.left + d->LeftTopPoint.x, s.top, s.right - (RectWidth(s) - d->RightTopPoint.x),
                                s.top + d->ClientRect.top};
            TbsBitmap strip;
            BuildHStripImage(d->LeftTopPoint.x, RectWidth(s) - d->RightTopPoint.x, strip, from, src, W,
                             BottomStripHeight, d->TopStretch);
            win::BitBlt(b.DC(), 0, H - BottomStripHeight, W, BottomStripHeight, strip.DC(), 0, 0, win::SRCCOPY);
        }
    }
    if (tabs_.empty()) {
        // The canvas only borrows the bitmap's DC, so it is detached on each way out.
        c.SetHandle(0);
        return;
    }
    CalcTabs();
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->Visible && !(Pressed && static_cast<int>(i) == DragIndex))
            DrawTab(tabs_[i].get(), &c, tabs_[i]->ObjectRect);
    if (Moving && DragIndex >= 0 && DragIndex < static_cast<int>(tabs_.size())) {
        TbsMDITab* t = tabs_[static_cast<size_t>(DragIndex)].get();
        DrawTab(t, &c, t->ObjectRect);
        const int x = InsertionX();
        if (x != -1) {
            // The insertion mark inverts what is under it.
            const int h2 = H / 2;
            for (int dx = -1; dx <= 1; ++dx) win::PatBlt(b.DC(), x + dx, 0, 1, H, win::DSTINVERT);
            // Two small arrowheads point at the line from both sides. Their columns are 1, 3 and 5
            // pixels high, growing with the distance from x.
            for (int k = 0; k < 3; ++k) {
                win::PatBlt(b.DC(), x + 2 + k, h2 - k, 1, 2 * k + 1, win::DSTINVERT);
                win::PatBlt(b.DC(), x - 2 - k, h2 - k, 1, 2 * k + 1, win::DSTINVERT);
            }
        }
    } else if (Pressed && DragIndex >= 0 && DragIndex < static_cast<int>(tabs_.size())) {
        TbsMDITab* t = tabs_[static_cast<size_t>(DragIndex)].get();
        if (t->Visible) DrawTab(t, &c, t->ObjectRect);
    }
    c.SetHandle(0);
}

// Draws the tab's background at 0,0 of its own bitmap and returns the caption area and colour.
// DrawTab places the close button from text.right on, so that edge fixes the button's position
// too.
void TbsSkinMDITabsBar::DrawTabFace(TbsMDITab* tab, TCanvas* c, int w, int h, win::RECT& text, TColor& color)
{
    const TbsDataSkinTabControl* d = Descriptor();
    const bool hot = tab->MouseIn && !tab->Active;
    if (!d || !picture_ || !picture_->Handle()) {
        Fill(c, win::RECT{0, 0, w, h}, hot ? TColor(0xD2BDB6) : tab->Active ? TColor(0xB59385) : clBtnFace);
        // For w 100 and a button size of 14 the caption ends at 81; the button then covers 81 to
        // 95 and leaves 5 pixels free at the right.
        text = ShowCloseButtons ? win::RECT{2, 0, w - CloseButtonSize - 5, h} : win::RECT{2, 0, w - 2, h};
        color = defaultFont_.GetColor();
        return;
    }
    if (tabKind_ == TbsSkinMDITabKind::bstkButton) {
        DrawButtonTabFace(tab, c, w, h, text, color);
        return;
    }
    const win::RECT tabRect = d->TabRect;
    win::RECT face = tabRect;
    color = d->FontColor;
    if (hot) {
        // A skin may leave out the hot and active faces. The plain tab face then stands in, while
        // the font colour still follows the state.
        face = IsNullRect(d->MouseInTabRect) ? tabRect : d->MouseInTabRect;
        color = d->MouseInFontColor;
    } else if (tab->Active) {
        face = IsNullRect(d->ActiveTabRect) ? tabRect : d->ActiveTabRect;
        color = d->FocusFontColor;
    }
    TbsBitmapDC from(picture_->Handle());
    TbsBitmap strip;
    if (!UseSkinSize) {
        // Any height: the face is stretched as a frame round its middle.
        const int q = RectHeight(d->TabRect) / 4;
        strip.SetSize(w, h);
        BuildStretchedFrameImage(strip, from, face, true,
                                 win::RECT{d->TabLeftOffset, q, RectWidth(face) - d->TabRightOffset,
                                           RectHeight(face) - q});
        win::BitBlt(c->GetHandle(), 0, 0, w, h, strip.DC(), 0, 0, win::SRCCOPY);
        text = ShowCloseButtons ? win::RECT{2, 2, w - CloseButtonSize - 5, h} : win::RECT{2, 0, w - 2, h};
        return;
    }
    BuildHStripImage(d->TabLeftOffset, d->TabRightOffset, strip, from, face, w, h, d->TabStretchEffect);
    win::BitBlt(c->GetHandle(), 0, 0, w, h, strip.DC(), 0, 0, win::SRCCOPY);
    text = ShowCloseButtons ? win::RECT{2, 0, w - CloseButtonSize - 5, h}
                            : win::RECT{d->TabLeftOffset, 0, w - d->TabRightOffset, h};
}

// A tab of the button kind: the skin's "resizebutton" at the tab's size, in
// its down face for the active tab and its active face when hot; no face
// without that control.
void TbsSkinMDITabsBar::DrawButtonTabFace(TbsMDITab* tab, TCanvas* c, int w, int h, win::RECT& text, TColor& color)
{
    // Called only after DrawTabFace has found a descriptor, so the skin data is not null here.
    TbsSkinData* sd = SkinData();
    const int i = sd->IndexOfControl("resizebutton");
    const auto* bd = i >= 0 ? dynamic_cast<const TbsDataSkinButtonControl*>(sd->ControlList[static_cast<size_t>(i)].get())
                            : nullptr;
    const TbsSkinPicture* pic = bd ? sd->GetActivePicture(bd->PictureIndex) : nullptr;
    // Set before the early return so that the caller gets a defined, empty caption area when there
    // is no face to draw.
    text = win::RECT{0, 0, 0, 0};
    if (!bd || !pic || !pic->Handle()) return;
    // The faces fall back in a chain: a missing down face uses the active one, and a missing
    // active face uses the normal one.
    const win::RECT active = IsNullRect(bd->ActiveSkinRect) ? bd->SkinRect : bd->ActiveSkinRect;
    const win::RECT down = IsNullRect(bd->DownSkinRect) ? active : bd->DownSkinRect;
    win::RECT face = bd->SkinRect;
    color = bd->FontColor;
    // Active is tested before the mouse, so the active tab keeps its down face while hovered.
    if (tab->Active) {
        face = down;
        color = bd->DownFontColor;
    } else if (tab->MouseIn) {
        face = active;
        color = bd->ActiveFontColor;
    }
    const TbsFramePoints points{bd->LeftTopPoint, bd->RightTopPoint, bd->LeftBottomPoint, bd->RightBottomPoint,
                                bd->ClientRect};
    // The frame points are fitted to the tab by the difference in size: a button 20 wide drawn on
    // a tab of 100 grows by 80. The caption then uses the grown client area.
    const TbsFramePoints grown =
        GrownFramePoints(points, w - RectWidth(bd->SkinRect), h - RectHeight(bd->SkinRect));
    TbsBitmap frame;
    BuildFrameImage(points, grown, frame, TbsBitmapDC(pic->Handle()), face, w, h, true, ElementStretch(*bd));
    win::BitBlt(c->GetHandle(), 0, 0, w, h, frame.DC(), 0, 0, win::SRCCOPY);
    text = grown.Client;
    // DrawTab hands PaintCloseButton an area of the same CloseButtonSize + 3 pixels, so the two
    // sums must stay equal.
    if (ShowCloseButtons) text.right -= CloseButtonSize + 3;
}

// Draws the button at the left of the area, centred in height, and stores its place in ButtonRect.
// That rectangle is relative to the tab, so mouse code has to shift it by ObjectRect before
// testing a point. In an area 21 high a button of 14 starts at 10 - 7 = 3.
void TbsSkinMDITabsBar::PaintCloseButton(TbsMDITab* tab, TCanvas* c, const win::RECT& area)
{
    const TbsDataSkinTabControl* d = Descriptor();
    const int size = CloseButtonSize;
    const int top = area.top + RectHeight(area) / 2 - size / 2;
    tab->ButtonRect = win::RECT{area.left, top, area.left + size, top + size};
    if (d && !IsNullRect(d->CloseButtonRect) && picture_ && picture_->Handle()) {
        win::RECT face = d->CloseButtonRect;
        const win::RECT active = IsNullRect(d->CloseButtonActiveRect) ? face : d->CloseButtonActiveRect;
        const win::RECT down = IsNullRect(d->CloseButtonDownRect) ? active : d->CloseButtonDownRect;
        // The down face needs the mouse to be over the button as well as the press.
        if (tab->ButtonDown && tab->ButtonMouseIn) face = down;
        else if (tab->ButtonMouseIn) face = active;
        // CloseButtonSize is only the width of the skin's button, so the bottom is corrected for
        // faces that are not square.
        tab->ButtonRect.bottom = tab->ButtonRect.top + RectHeight(face);
        TbsBitmapDC from(picture_->Handle());
        win::BitBlt(c->GetHandle(), tab->ButtonRect.left, tab->ButtonRect.top, RectWidth(face), RectHeight(face),
                    from.Ref().dc, face.left, face.top, win::SRCCOPY);
        return;
    }
    DrawCloseGlyph(c->GetHandle(), tab->ButtonRect.left + 2, tab->ButtonRect.top + 2,
                   ColorToRGB(tab->ButtonMouseIn ? clWhite : clBlack));
}

// Builds the whole tab in a bitmap of its own and copies it in one step, so face, button and
// caption appear together.
void TbsSkinMDITabsBar::DrawTab(TbsMDITab* tab, TCanvas* canvas, const win::RECT& at)
{
    const int w = RectWidth(at);
    int h = RectHeight(at);
    // Without the skin's size the active tab may stand taller than the others.
    if (const TbsDataSkinTabControl* td = Descriptor();
        td && !UseSkinSize && tabKind_ == TbsSkinMDITabKind::bstkTab && tab->Active && !IsNullRect(td->ActiveTabRect))
        h += std::max(0, RectHeight(td->ActiveTabRect) - RectHeight(td->TabRect));
    if (w <= 0 || h <= 0 || !tab->Child) return;
    TBitmap b;
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    win::RECT text{};
    TColor color = 0;
    DrawTabFace(tab, c, w, h, text, color);
    const TbsDataSkinTabControl* d = Descriptor();
    if (ShowCloseButtons)
        PaintCloseButton(tab, c,
                         tabKind_ == TbsSkinMDITabKind::bstkButton && d
                             ? win::RECT{text.right, 0, text.right + CloseButtonSize + 3, h}
                             : win::RECT{text.right, 0, w, h});
    TFont* f = c->Font();
    if (d && UseSkinFont) {
        f->SetName(d->FontName);
        f->SetHeight(d->FontHeight);
        f->SetStyle(d->FontStyle);
    } else {
        f->Assign(defaultFont_);
    }
    // Must follow the Assign above, which would overwrite the colour chosen for the tab's state.
    f->SetColor(color);
    TbsSkinData* sd = SkinData();
    f->SetCharset(sd && sd->GetResourceStrData() ? sd->GetResourceStrData()->CharSet : defaultFont_.GetCharset());
    // The handler runs once the font is complete and before its handle and colour are used below,
    // so its changes to the font reach the caption. Skinned tabs at the skin's own size do not
    // raise the event.
    if (OnTabGetDrawParamsEvent && !(d && tabKind_ == TbsSkinMDITabKind::bstkTab && UseSkinSize))
        OnTabGetDrawParamsEvent(tab, c);
    std::u16string caption = win::AnsiToWide(tab->Child->GetCaption());
    const win::HDC dc = c->GetHandle();
    win::HGDIOBJ old = win::SelectObject(dc, f->Handle());
    FitWideTextToWidth(dc, caption, RectWidth(text));
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, ColorToRGB(f->GetColor()));
    DrawTextWide(dc, caption, text,
                 win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | DrawTextBiDiModeFlagsReadingOnly());
    // The font is taken out of the DC again before the local bitmap and its canvas are destroyed.
    win::SelectObject(dc, old);
    win::BitBlt(canvas->GetHandle(), at.left, at.top, w, h, dc, 0, 0, win::SRCCOPY);
}

void TbsSkinMDITabsBar::PaintTab(TbsMDITab* tab, TCanvas* canvas)
{
    if (!tab || RectWidth(tab->ObjectRect) <= 0) return;
    DrawTab(tab, canvas, tab->ObjectRect);
}

// Repaints the whole bar and not just the one tab, which also runs CalcTabs again. Nothing happens
// for a bad index, a hidden tab or a bar without a window handle.
void TbsSkinMDITabsBar::RedrawTab(int index)
{
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || !HandleAllocated()) return;
    if (tabs_[static_cast<size_t>(index)]->Visible) Repaint();
}

// ---- hover and mouse ----------------------------------------------------------------------

void TbsSkinMDITabsBar::TestActive(int x, int y)
{
    // ActiveIndex is the tab under the mouse, not the active MDI child; that one is marked by the
    // Active flag of its tab.
    ActiveIndex = IndexAt(x, y);
    const bool changed = ActiveIndex != OldActiveIndex;
    if (changed) {
        // The range is checked because tabs may have been removed since the last mouse move.
        if (OldActiveIndex >= 0 && OldActiveIndex < static_cast<int>(tabs_.size())) {
            TbsMDITab* t = tabs_[static_cast<size_t>(OldActiveIndex)].get();
            if (t->Visible) {
                t->MouseIn = false;
                RedrawTab(OldActiveIndex);
                if (OnTabMouseLeave) OnTabMouseLeave(t);
            }
        }
        if (ActiveIndex >= 0) {
            TbsMDITab* t = tabs_[static_cast<size_t>(ActiveIndex)].get();
            t->MouseIn = true;
            RedrawTab(ActiveIndex);
            if (OnTabMouseEnter) OnTabMouseEnter(t);
        }
        OldActiveIndex = ActiveIndex;
    }
    if (!ShowCloseButtons) return;
    if (ActiveIndex >= 0) {
        TbsMDITab* t = tabs_[static_cast<size_t>(ActiveIndex)].get();
        win::RECT br = t->ButtonRect;
        win::OffsetRect(&br, t->ObjectRect.left, t->ObjectRect.top);
        const bool in = win::PtInRect(&br, win::POINT{x, y});
        if (in != t->ButtonMouseIn) {
            t->ButtonMouseIn = in;
            // Leaving the button cancels its press, so coming back shows the hover face and not
            // the down face.
            if (!in) t->ButtonDown = false;
            RedrawTab(ActiveIndex);
        }
    }
    // The test above looks only at the tab now under the mouse. When the mouse jumps from one
    // tab's button to another tab, the old button is put out here.
    if (changed) {
        bool any = false;
        for (size_t i = 0; i < tabs_.size(); ++i)
            if (static_cast<int>(i) != ActiveIndex && tabs_[i]->ButtonMouseIn) {
                tabs_[i]->ButtonMouseIn = tabs_[i]->ButtonDown = false;
                any = true;
            }
        if (any) Invalidate();
    }
}

void TbsSkinMDITabsBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseDown(button, shift, x, y);
    const int i = IndexAt(x, y);
    if (i == -1) return;
    TbsMDITab* t = tabs_[static_cast<size_t>(i)].get();
    TCustomForm* child = t->Child;
    if (button == TMouseButton::mbLeft) {
        // A minimized child is restored first, then shown. A child without a skin form is only
        // shown.
        if (TbsSkinForm* cf = ::GetSkinForm(child); cf && cf->GetWindowState() == TWindowState::wsMinimized)
            cf->SetWindowState(TWindowState::wsNormal);
        child->Show();
        Pressed = true;
        // With MoveTabs off the index stays -1, and MouseMove then never starts a drag.
        if (MoveTabs) DragIndex = i;
        DragStartX = x;
        DragOffset = 0;
        if (OnTabMouseDown) OnTabMouseDown(button, shift, t);
        if (ShowCloseButtons) {
            win::RECT br = t->ButtonRect;
            win::OffsetRect(&br, t->ObjectRect.left, t->ObjectRect.top);
            if (win::PtInRect(&br, win::POINT{x, y})) {
                // Clearing Pressed keeps a press on the close button from turning into a drag. The
                // child is closed in MouseUp, if the mouse is still over the button.
                Pressed = false;
                t->ButtonMouseIn = t->ButtonDown = true;
            } else {
                t->ButtonMouseIn = t->ButtonDown = false;
            }
        }
        Invalidate();
        return;
    }
    if (button == TMouseButton::mbRight) {
        TbsSkinForm* cf = ::GetSkinForm(child);
        if (SupportChildMenus && cf && skinForm_) {
            // The menu wants a rectangle to open at; an empty one at the cursor's screen position
            // makes it open there.
            win::POINT p{};
            win::GetCursorPos(&p);
            skinForm_->SkinMenuOpen();
            skinForm_->SkinMenu()->OpenMenu(Parent(), skinForm_->GetMenuSkinData(), 0, win::RECT{p.x, p.y, p.x, p.y},
                                            cf->GetSystemMenuItems(), false);
        }
        if (OnTabMouseDown) OnTabMouseDown(button, shift, t);
    }
}

void TbsSkinMDITabsBar::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseMove(shift, x, y);
    // Any horizontal movement starts the drag; a purely vertical one does not.
    if (Pressed && DragIndex != -1 && !Moving && x != DragStartX) Moving = true;
    if (Moving) {
        DragOffset = x - DragStartX;
        Invalidate();
        // Hover is not tracked during a drag, as the tab rectangles are shifting under the mouse.
        return;
    }
    TestActive(x, y);
}

void TbsSkinMDITabsBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseUp(button, shift, x, y);
    Pressed = false;
    if (Moving) {
        Moving = false;
        // DropIndex reads the rectangles as last painted, with the dragged tab still shifted, and
        // needs DragIndex and DragOffset. Both may therefore be reset only after the move.
        const int target = DropIndex();
        if (target != -1 && target != DragIndex) {
            auto moved = std::move(tabs_[static_cast<size_t>(DragIndex)]);
            // Inserting at the target's old index after the erase is right in both directions. In
            // A B C D, moving A to index 2 gives B C A D, and moving D to index 1 gives A D B C.
            // The index is at most the new size, so it is always valid for the insert.
            tabs_.erase(tabs_.begin() + DragIndex);
            tabs_.insert(tabs_.begin() + target, std::move(moved));
        }
        DragIndex = -1;
        DragStartX = DragOffset = 0;
        Invalidate();
        return;
    }
    DragIndex = -1;
    const int i = IndexAt(x, y);
    if (i == -1) {
        Invalidate();
        return;
    }
    TbsMDITab* t = tabs_[static_cast<size_t>(i)].get();
    if (OnTabMouseUp) OnTabMouseUp(button, shift, t);
    if (button == TMouseButton::mbLeft && ShowCloseButtons) {
        win::RECT br = t->ButtonRect;
        win::OffsetRect(&br, t->ObjectRect.left, t->ObjectRect.top);
        if (win::PtInRect(&br, win::POINT{x, y})) {
            t->ButtonMouseIn = true;
            t->ButtonDown = false;
            RedrawTab(i);
            t->Child->Close();
            // Closing may destroy the child, and Notification then erases its tab. The state is
            // updated and redrawn before Close, and t must not be used after it.
            return;
        }
        t->ButtonMouseIn = t->ButtonDown = false;
    }
    Invalidate();
}

void TbsSkinMDITabsBar::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_MOUSELEAVE:
        TbsSkinControl::Dispatch(m);
        // No tab contains -1,-1, so this ends the hover on tab and button. During a drag it is
        // left out, since the mouse may leave the bar while a tab is being moved.
        if (!Moving) TestActive(-1, -1);
        return;
    case BSM_PARENTBACKGROUNDCHANGED:
        // A transparent bar shows its parent's image, so it has to be redrawn when that changes.
        if (Descriptor() && SkinData()->MDITabsTransparent) Invalidate();
        return;
    case win::WM_MOVE:
        TbsSkinControl::Dispatch(m);
        // Moving a transparent bar changes which part of the parent lies behind it. Only an
        // unaligned bar is redrawn for this.
        if (Descriptor() && SkinData()->MDITabsTransparent && GetAlign() == TAlign::alNone) Invalidate();
        return;
    default: TbsSkinControl::Dispatch(m);
    }
}

// ---- list menus --------------------------------------------------------------------------

void TbsSkinMDITabsBar::BuildListMenu()
{
    TMenuItem* items = listMenu_->Items();
    items->Clear();
    for (auto& t : tabs_) {
        auto* mi = new TMenuItem(nullptr); // names of equal children must not clash
        mi->SetName(t->Child->GetName() + kListSuffix);
        mi->Caption = t->Child->GetCaption();
        mi->RadioItem = true;
        mi->GroupIndex = 0;
        mi->SetChecked(t->Active);
        mi->OnClick = [this](TObject* sender) {
            // The item carries only the child's name. SelectChild looks the child up when the item
            // is clicked, so no pointer to it is kept in the menu.
            SelectChild(static_cast<TMenuItem*>(sender)->GetName(), kListSuffix);
        };
        items->Add(mi);
    }
}

void TbsSkinMDITabsBar::BuildHiddenListMenu()
{
    TMenuItem* items = hiddenListMenu_->Items();
    items->Clear();
    for (auto& t : tabs_) {
        // Visible dates from the last CalcTabs, so the menu lists just the tabs that did not fit
        // at the last painting.
        if (t->Visible) continue;
        auto* mi = new TMenuItem(nullptr); // names of equal children must not clash
        mi->SetName(t->Child->GetName() + kHiddenListSuffix);
        mi->Caption = t->Child->GetCaption();
        mi->RadioItem = true;
        mi->SetChecked(t->Active);
        mi->OnClick = [this](TObject* sender) {
            SelectChild(static_cast<TMenuItem*>(sender)->GetName(), kHiddenListSuffix);
        };
        items->Add(mi);
    }
}

// Turns an item name back into the child's name and searches the MDI children of the skin form's
// form. Nothing happens without a skin form or when no child has that name any more.
void TbsSkinMDITabsBar::SelectChild(const std::string& itemName, const std::string& suffix)
{
    if (!skinForm_) return;
    const std::string name = WithoutFirst(itemName, suffix);
    TCustomForm* parent = skinForm_->Form();
    for (int i = 0; i < parent->MDIChildCount(); ++i) {
        TCustomForm* child = parent->MDIChildren(i);
        if (child->GetName() != name) continue;
        if (TbsSkinForm* cf = ::GetSkinForm(child); cf && cf->GetWindowState() == TWindowState::wsMinimized)
            cf->SetWindowState(TWindowState::wsNormal);
        child->Show();
    }
}
