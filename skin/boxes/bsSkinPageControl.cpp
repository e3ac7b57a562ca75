/*
 * Lays skinned tabs, close buttons and a scroller over a native tab control and keeps the native
 * layout in step with them. WndProc corrects the native answers about tab and page rectangles, so
 * GetItemRect and the hit tests built on it agree with the skinned layout. An image list without
 * pictures makes the native control leave room for icons and close buttons. Mouse moves go to
 * TrackHotTab, presses and releases to CloseButtonClick, which may end in CloseActivePage.
 * CheckScroll replaces the native scroller with a TbsSkinUpDown whenever the tabs do not fit on
 * one line.
 */
#include "skin/boxes/bsSkinPageControl.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/ImageList.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ImageList.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h" // BSM_SKINPAINTQUERY
#include "skin/boxes/bsSkinUpDown.h"


#include <algorithm>

using namespace win;

namespace {

// Tabs at the left or right run from top to bottom, so room along such a tab is counted in height
// instead of width.
bool Vertical(TTabPosition p) { return p == tpLeft || p == tpRight; }

} // namespace

// ---------------------------------------------------------------- tab sheet

TbsSkinCustomTabSheet::TbsSkinCustomTabSheet(TComponent* owner)
    : TTabSheet(owner), wallPaper_(std::make_unique<TBitmap>())
{
    SetAlign(TAlign::alClient);
    ControlStyle |= csAcceptsControls | csNoDesignVisible;
    // A sheet starts hidden, so that a new one does not cover the active page.
    SetVisible(false);
}

// Detaches the sheet from its page control, which must not keep a pointer to a destroyed page.
TbsSkinCustomTabSheet::~TbsSkinCustomTabSheet() { SetPageControl(nullptr); }

void TbsSkinCustomTabSheet::SetWallPaper(const TBitmap& value)
{
    wallPaper_->Assign(value);
    if (ComponentState() & csDesigning) Repaint();
}

TbsSkinPageControl* TbsSkinCustomTabSheet::SkinPageControl() const
{
    // Null when the sheet has no page control or sits in one of another class; callers have to
    // test it.
    return dynamic_cast<TbsSkinPageControl*>(GetPageControl());
}

void TbsSkinCustomTabSheet::CreateParams(TCreateParams& p)
{
    TTabSheet::CreateParams(p);
    p.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TbsSkinCustomTabSheet::BroadcastBackgroundChanged()
{
    // Only direct children with a window of their own are told. The handle test comes first so
    // that no window is created just to receive the message.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w && w->HandleAllocated())
            SendMessage(w->Handle(), BSM_PARENTBACKGROUNDCHANGED, 0, 0);
}

void TbsSkinCustomTabSheet::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case BSM_SKINPAINTQUERY: m.Result = SkinPaintAnswer; return;
    case WM_ERASEBKGND:
        PaintSheetBackground(static_cast<HDC>(m.WParam));
        // The background has been drawn completely here, so Windows is told that no erasing is
        // left to do.
        m.Result = 1;
        return;
    case WM_SIZE: {
        TTabSheet::Dispatch(m);
        Repaint();
        TbsSkinPageControl* pc = SkinPageControl();
        // With the stretch effect the background depends on the sheet's size, so children that
        // show a part of it have to hear of every resize.
        if (pc && UsableSkin(pc->SkinData()) && pc->StretchEffect) BroadcastBackgroundChanged();
        return;
    }
    default: TTabSheet::Dispatch(m);
    }
}

// ---------------------------------------------------------------- page control

TbsSkinPageControl::TbsSkinPageControl(TComponent* owner)
    : TPageControl(owner), defaultFont_(std::make_unique<TFont>()), ownCanvas_(std::make_unique<TCanvas>())
{
    binding_.Name = SkinDataName;
    for (TFont* f : {defaultFont_.get(), Font()}) {
        f->SetName("Arial");
        f->SetHeight(14);
        f->SetColor(clBtnText);
        f->SetStyle(0);
    }
    // The list is made without images; only its icon size counts. ReserveRoom changes that size to
    // widen the tabs.
    spaceImageList_ = ImageList_Create(1, 1, ILC_COLOR32, 0, 1);
    SetNativeImages(spaceImageList_);
}

TbsSkinPageControl::~TbsSkinPageControl()
{
    // The scroller and the sheets go before the image list the native control holds.
    DestroyOwned();
    // The native control does not own the list, so it is taken away from the control before it is
    // destroyed.
    SetNativeImages(0);
    if (spaceImageList_) ImageList_Destroy(spaceImageList_);
}

void TbsSkinPageControl::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    // The binding is always changed, but the look is applied only for a filled skin outside design
    // mode.
    if (value && !value->Empty && !(ComponentState() & csDesigning)) ChangeSkinData();
}

void TbsSkinPageControl::SetDefaultFont(const TFont& value) { defaultFont_->Assign(value); }

// Copies the skin element into fields that layout and painting read. BGPictureIndex is reset
// first, so a failed lookup leaves no background picture of an earlier skin behind.
void TbsSkinPageControl::GetSkinData()
{
    BGPictureIndex = -1;
    binding_.Name = SkinDataName;
    SkinEntryIndex = binding_.Resolve();
    if (SkinEntryIndex == -1) return;
    const auto* d = binding_.Element<TbsDataSkinTabControl>();
    // An element of another kind is drawn as no skin at all.
    if (!d) {
        SkinEntryIndex = -1;
        return;
    }
    Picture = SkinData()->GetActivePicture(d->PictureIndex);
    // A picture without content is treated as missing, so later code needs to test for null only.
    if (Picture && Picture->Empty()) Picture = nullptr;
    SkinRect = d->SkinRect;
    SkinClientRect = d->ClientRect;
    TabRect = d->TabRect;
    // A skin may leave out the active face; the normal tab then stands in for it.
    ActiveTabRect = IsNullRect(d->ActiveTabRect) ? d->TabRect : d->ActiveTabRect;
    FocusTabRect = IsNullRect(d->FocusTabRect) ? d->ActiveTabRect : d->FocusTabRect;
    MouseInTabRect = d->MouseInTabRect;
    TabsBGRect = d->TabsBGRect;
    LeftTopPoint = d->LeftTopPoint;
    RightTopPoint = d->RightTopPoint;
    LeftBottomPoint = d->LeftBottomPoint;
    RightBottomPoint = d->RightBottomPoint;
    TabLeftOffset = d->TabLeftOffset;
    TabRightOffset = d->TabRightOffset;
    FontName = d->FontName;
    FontStyle = d->FontStyle;
    FontHeight = d->FontHeight;
    FontColor = d->FontColor;
    ActiveFontColor = d->ActiveFontColor;
    FocusFontColor = d->FocusFontColor;
    MouseInFontColor = d->MouseInFontColor;
    UpDownSkinDataName = d->UpDown;
    BGPictureIndex = d->BGPictureIndex;
    TabStretchEffect = d->TabStretchEffect;
    ShowFocus = d->ShowFocus;
    FocusOffsetX = d->FocusOffsetX;
    FocusOffsetY = d->FocusOffsetY;
    LeftStretch = d->LeftStretch;
    TopStretch = d->TopStretch;
    RightStretch = d->RightStretch;
    BottomStretch = d->BottomStretch;
    StretchEffect = d->StretchEffect;
    StretchType = static_cast<TbsStretchType>(d->StretchType);
    // Missing hot and pressed close pictures show the normal one.
    CloseButtonRect = d->CloseButtonRect;
    CloseButtonActiveRect = IsNullRect(d->CloseButtonActiveRect) ? CloseButtonRect : d->CloseButtonActiveRect;
    CloseButtonDownRect = IsNullRect(d->CloseButtonDownRect) ? CloseButtonActiveRect : d->CloseButtonDownRect;
    ButtonTransparent = d->ButtonTransparent;
    ButtonTransparentColor = d->ButtonTransparentColor;
}

// Adds room to each tab, or takes it back with a negative amount, by changing the icon size of the
// empty list. Amounts add up: from a width of 1, a 14-pixel close button gives 15, and -14 brings
// it back to 1. Whoever reserves room must later release the same amount.
void TbsSkinPageControl::ReserveRoom(int amount)
{
    int cx = 1, cy = 1;
    ImageList_GetIconSize(spaceImageList_, &cx, &cy);
    if (Vertical(GetTabPosition()))
        cy = std::max(1, cy + amount);
    else
        cx = std::max(1, cx + amount);
    ImageList_SetIconSize(spaceImageList_, cx, cy);
    // The list is handed over again so that the native control lays its tabs out with the new icon
    // size.
    SetNativeImages(spaceImageList_);
}

void TbsSkinPageControl::ChangeSkinData()
{
    GetSkinData();
    if (showCloseButtons_) {
        // The close button may have another size in the new skin. The old amount is released
        // before CloseSize changes, or the room would no longer add up.
        ReserveRoom(-CloseSize);
        CloseSize = GetCloseSize();
        ReserveRoom(CloseSize);
    }
    TbsSkinData* data = SkinData();
    TbsResourceStrData* strings = data ? data->GetResourceStrData() : nullptr;
    int h = 0;
    if (!Skinned()) {
        Font()->Assign(*defaultFont_);
        if (strings) Font()->SetCharset(strings->CharSet);
        // An explicit tab height wins; otherwise the default height is used here and the height of
        // the skin's tab face further down. With no tab height set and a face 24 high, the tabs
        // become 24 high.
        h = GetTabHeight() > 0 ? GetTabHeight() : defaultItemHeight_;
    } else {
        if (UseSkinFont) {
            Font()->SetName(FontName);
            Font()->SetHeight(FontHeight);
            Font()->SetStyle(FontStyle);
        } else {
            Font()->Assign(*defaultFont_);
        }
        Font()->SetCharset(strings ? strings->CharSet : defaultFont_->GetCharset());
        Font()->SetColor(FontColor);
        h = GetTabHeight() > 0 ? GetTabHeight() : RectHeight(TabRect);
    }
    SetItemSize(GetTabWidth(), h);
    UpdateScrollPosition();
    Realign();
    if (UpDown) {
        // The scroller takes its skin name and data when it is created, so it is made anew instead
        // of being updated. CheckScroll builds it only if it is still needed.
        FreeUpDown();
        CheckScroll();
    }
    if (GetActivePage()) GetActivePage()->Repaint();
}

void TbsSkinPageControl::Loaded()
{
    TPageControl::Loaded();
    GetSkinData();
    // Only the plain look is sized here; the sizes of a skinned control are set in ChangeSkinData.
    if (!Skinned()) {
        SetItemSize(GetTabWidth(), GetTabHeight() > 0 ? GetTabHeight() : defaultItemHeight_);
        UpdateScrollPosition();
        Realign();
    }
}

void TbsSkinPageControl::CreateWnd()
{
    TPageControl::CreateWnd();
    // A new native window may bring its own scroller and has its tabs laid out afresh, so the need
    // for ours is judged again.
    CheckScroll();
}

void TbsSkinPageControl::Notification(TComponent* component, TOperation operation)
{
    TPageControl::Notification(component, operation);
    // Any removed component may be one the tab picture was drawn from, so the picture is dropped
    // without asking which.
    if (operation == TOperation::opRemove) DropTabPicture();
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

void TbsSkinPageControl::Change()
{
    // Selecting a tab can scroll the native strip to bring it into view, so the scroller is set to
    // the position that resulted.
    if (UpDown) UpDown->SetPosition(GetScrollPosition());
    TPageControl::Change();
    Invalidate();
    if (GetActivePage()) GetActivePage()->Invalidate();
}

RECT TbsSkinPageControl::GetItemRect(int tabIndex)
{
    RECT r{};
    if (!HandleAllocated()) return r;
    // The message passes through this control's own WndProc, which corrects the native rectangle.
    // The result is therefore already shifted for centred or offset tabs. Without a window the
    // rectangle stays all zero.
    SendMessage(Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(tabIndex), reinterpret_cast<LPARAM>(&r));
    if (tabIndex == 0 && !GetMultiLine()) ++r.left;
    return r;
}

void TbsSkinPageControl::SetItemSize(int w, int h)
{
    if (!HandleAllocated()) return;
    SendMessage(Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(w, h));
}

int TbsSkinPageControl::GetCloseSize()
{
    // Without a skin, or when the skin has no close button, the button is 14 pixels wide.
    if (!Skinned() || IsNullRect(CloseButtonRect)) return 14;
    return RectWidth(CloseButtonRect);
}

// How far the strip is moved to the right. A set offset wins over centring. Otherwise the visible
// tabs are centred: a control 400 wide with three tabs of 80 gives 200 - 120 = 80. Tabs wider than
// the control give 0, and so does an automatic tab width, where there is no common width to
// multiply.
int TbsSkinPageControl::GetTabStripOffset()
{
    if (tabsOffset_ > 0) return tabsOffset_;
    if (GetTabWidth() == 0) return 0;
    int visible = 0;
    for (int i = 0; i < PageCount(); ++i)
        if (Pages(i)->GetTabVisible()) ++visible;
    return std::max(0, GetWidth() / 2 - (GetTabWidth() * visible) / 2);
}

bool TbsSkinPageControl::HasVisibleTabs() const
{
    for (int i = 0; i < PageCount(); ++i)
        if (Pages(i)->GetTabVisible()) return true;
    return false;
}

TbsSkinCustomTabSheet* TbsSkinPageControl::SkinPage(int pageIndex) const
{
    // The range test also covers the value PageCount(), which TrackHotTab leaves in HotPageIndex
    // when no tab is under the pointer.
    if (pageIndex < 0 || pageIndex >= PageCount()) return nullptr;
    return dynamic_cast<TbsSkinCustomTabSheet*>(Pages(pageIndex));
}

// ---------------------------------------------------------------- properties

void TbsSkinPageControl::SetTabExtededDraw(bool value)
{
    tabExtededDraw_ = value;
    Invalidate();
}

void TbsSkinPageControl::SetTabMargin(int value)
{
    // -1 is the lowest value accepted; anything below it is ignored.
    if (value == tabMargin_ || value < -1) return;
    tabMargin_ = value;
    Repaint();
}

void TbsSkinPageControl::SetTabSpacing(int value)
{
    if (value == tabSpacing_) return;
    tabSpacing_ = value;
    Repaint();
}

void TbsSkinPageControl::SetTabLayout(TbsButtonLayout value)
{
    if (value == tabLayout_) return;
    tabLayout_ = value;
    Repaint();
}

void TbsSkinPageControl::SetTextInHorizontal(bool value)
{
    textInHorizontal_ = value;
    Invalidate();
}

void TbsSkinPageControl::SetTabsInCenter(bool value)
{
    // Centring multiplies the tab width by the number of tabs, so it needs a fixed width and is
    // switched off without one.
    if (GetTabWidth() == 0) {
        tabsInCenter_ = false;
        return;
    }
    tabsInCenter_ = value;
    if (value) {
        // The strip is shifted only for a single row at the top, so the other settings are brought
        // in line. Turning centring off again does not restore them.
        if (GetTabPosition() != tpTop) SetTabPosition(tpTop);
        if (GetMultiLine()) SetMultiLine(false);
        SetTabsBGTransparent(true);
    }
    Invalidate();
}

void TbsSkinPageControl::SetTabsOffset(int value)
{
    tabsOffset_ = value;
    // Only a positive offset moves the strip; zero or less switches the shift off. No fixed tab
    // width is needed here, as the offset is used as it stands.
    if (value > 0) {
        if (GetTabPosition() != tpTop) SetTabPosition(tpTop);
        if (GetMultiLine()) SetMultiLine(false);
        SetTabsBGTransparent(true);
    }
    Invalidate();
}

void TbsSkinPageControl::SetShowCloseButtons(bool value)
{
    // Room is reserved or released only on a real change; setting the same value twice would
    // otherwise widen the tabs twice.
    if (value != showCloseButtons_) {
        showCloseButtons_ = value;
        ReserveRoom(value ? CloseSize : -CloseSize);
    }
    Invalidate();
}

void TbsSkinPageControl::SetTabsBGTransparent(bool value)
{
    if (value == tabsBGTransparent_) return;
    tabsBGTransparent_ = value;
    Invalidate();
}

void TbsSkinPageControl::SetImages(TImageList* value)
{
    const bool vertical = Vertical(GetTabPosition());
    if (images_) {
        // The room of the old list is released before that of the new one is added: going from
        // 16-pixel to 24-pixel icons is -16 and then +24.
        ReserveRoom(-(vertical ? images_->GetHeight() : images_->GetWidth()));
        images_->RemoveFreeNotification(this);
    }
    images_ = value;
    if (images_) {
        // Asks to be told when the list is destroyed, so that Notification can clear the pointer.
        images_->FreeNotification(this);
        ReserveRoom(vertical ? images_->GetHeight() : images_->GetWidth());
    }
    Invalidate();
}

void TbsSkinPageControl::SetDefaultItemHeight(int value)
{
    defaultItemHeight_ = value;
    GetSkinData();
    // With a skin the tab height comes from ChangeSkinData, so the new default is stored but not
    // applied to the tabs.
    if (!Skinned()) {
        SetItemSize(GetTabWidth(), value);
        UpdateScrollPosition();
        Realign();
    }
}

// ---------------------------------------------------------------- scroller

// Only the tabs the native control holds count: while the tabs are made
// again, pages without one yet have no rectangle to judge.
int TbsSkinPageControl::NativeTabCount()
{
    return HandleAllocated() ? static_cast<int>(SendMessage(Handle(), TCM_GETITEMCOUNT, 0, 0)) : 0;
}

int TbsSkinPageControl::GetScrollPosition()
{
    int n = 0;
    // A tab whose right edge is at or left of zero has been scrolled out completely, so their
    // number is the scroll position.
    for (int tab = 0; tab < NativeTabCount(); ++tab)
        if (GetItemRect(tab).right <= 0) ++n;
    return n;
}

int TbsSkinPageControl::GetScrollMax()
{
    int n = 0;
    for (int tab = 0; tab < NativeTabCount(); ++tab) {
        const RECT r = GetItemRect(tab);
        // Counts the tabs cut off at the right together with those already scrolled out at the
        // left, so the maximum stays steady while scrolling. In a control 300 wide, right edges at
        // 90, 180, 270, 360 and 450 give 2; scrolled by two tabs they are -90, 0, 90, 180 and 270,
        // which again gives 2.
        if (r.right > GetWidth() - 3 || r.right <= 0) ++n;
    }
    return n;
}

void TbsSkinPageControl::DestroyNativeUpDown()
{
    if (!HandleAllocated()) return;
    for (HWND c = GetWindow(Handle(), GW_CHILD); c;) {
        // The next sibling is fetched before the window is destroyed, because a destroyed window
        // can no longer be asked for it.
        HWND next = GetWindow(c, GW_HWNDNEXT);
        if (GetClassName(c) == "msctls_updown32") DestroyWindow(c);
        c = next;
    }
}

void TbsSkinPageControl::PlaceUpDown()
{
    // The scroller stands at the right end of the strip: at the upper edge for tabs at the top, at
    // the lower edge for the other positions.
    UpDown->SetBounds(GetWidth() - UpDown->GetWidth(), GetTabPosition() == tpTop ? 0 : GetHeight() - UpDown->GetHeight(),
                      UpDown->GetWidth(), UpDown->GetHeight());
}

void TbsSkinPageControl::CheckScroll()
{
    // Creating, placing or destroying a scroller can send messages that lead back here through
    // WndProc. The flag makes such a nested call do nothing.
    if (checkingScroll_) return;
    checkingScroll_ = true;
    DestroyNativeUpDown();
    const int n = GetScrollMax();
    // A scroller exists only while some tab does not fit and the tabs stand in one row. An
    // existing one is kept and just gets the new maximum and place.
    if ((n == 0 || GetMultiLine()) && UpDown) FreeUpDown();
    else if (n > 0 && !UpDown && !GetMultiLine()) CreateUpDown();
    if (UpDown) {
        UpDown->SetMax(n);
        PlaceUpDown();
    }
    checkingScroll_ = false;
}

void TbsSkinPageControl::CreateUpDown()
{
    UpDown = new TbsSkinUpDown(this);
    UpDown->SetBounds(0, 0, 2 * defaultItemHeight_, defaultItemHeight_);
    UpDown->SetMin(0);
    UpDown->SetMax(GetScrollMax());
    UpDown->SetPosition(GetScrollPosition());
    UpDown->SetIncrement(1);
    // The handler is attached after range and position are set, so setting them does not scroll
    // the strip.
    UpDown->OnChange = [this](TObject* s) { UpDownChange(s); };
    // The element name is given before the skin data, so that it is in place when the data
    // arrives.
    UpDown->SetSkinDataName(UpDownSkinDataName);
    UpDown->SetParent(this);
    UpDown->SetSkinData(SkinData());
    PlaceUpDown();
    UpDown->SetVisible(true);
}

void TbsSkinPageControl::UpDownChange(TObject*)
{
    if (!UpDown || !HandleAllocated()) return;
    // The maximum is refreshed first, and then the native strip is told which tab to scroll to.
    // The message also passes through Dispatch, where WM_HSCROLL repaints the control.
    UpDown->SetMax(GetScrollMax());
    SendMessage(Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, UpDown->GetPosition()), 0);
}

void TbsSkinPageControl::UpdateScrollPosition()
{
    if (UpDown) UpDown->SetPosition(GetScrollPosition());
    Invalidate();
}

void TbsSkinPageControl::FreeUpDown()
{
    TbsSkinUpDown* u = UpDown;
    // The pointer is cleared before the delete, so messages that arrive while the scroller goes
    // down find no scroller instead of a half-destroyed one.
    UpDown = nullptr;
    delete u;
}

// ---------------------------------------------------------------- paging and hot tabs

void TbsSkinPageControl::SelectNextVisiblePage()
{
    const int a = GetActivePageIndex();
    if (a < 0 || a >= PageCount() - 1) return;
    // Hidden pages are skipped and there is no wrap at the end: with page 1 hidden, page 0 is
    // followed by page 2, and from the last page nothing happens.
    for (int i = a + 1; i < PageCount(); ++i)
        if (Pages(i)->GetTabVisible()) {
            SetActivePage(Pages(i));
            return;
        }
}

void TbsSkinPageControl::SelectPriorVisiblePage()
{
    const int a = GetActivePageIndex();
    if (a <= 0) return;
    for (int i = a - 1; i >= 0; --i)
        if (Pages(i)->GetTabVisible()) {
            SetActivePage(Pages(i));
            return;
        }
}

void TbsSkinPageControl::RedrawTabs()
{
    // The kept picture shows the old hover and button state, so it has to go before the tabs are
    // drawn again.
    DropTabPicture();
    if (!HandleAllocated() || !Showing()) return;
    HDC dc = GetDC(Handle());
    if (!dc) return;
    // The canvas only borrows the DC; it is detached before the DC is released.
    ownCanvas_->SetHandle(dc);
    ownCanvas_->Font()->Assign(*Font());
    DrawTabs(ownCanvas_.get());
    ownCanvas_->SetHandle(0);
    ReleaseDC(Handle(), dc);
}

// Finds the tab under the pointer and redraws the strip only when the hot tab or the state of its
// close button has changed. The previous hot tab moves to the old pair first.
void TbsSkinPageControl::TrackHotTab(int x, int y)
{
    OldHotPageIndex = HotPageIndex;
    OldHotTabIndex = HotTabIndex;
    HotPageIndex = -1;
    HotTabIndex = -1;
    int tab = -1, page = 0;
    // Two counts run side by side, because the native control holds only the visible pages. With
    // the second of three pages hidden, the pointer over the last one gives tab 1 but page 2.
    for (; page < PageCount(); ++page) {
        if (!Pages(page)->GetTabVisible()) continue;
        ++tab;
        const RECT r = GetItemRect(tab);
        if (PtInRect(&r, POINT{x, y})) {
            HotTabIndex = tab;
            break;
        }
    }
    HotPageIndex = page;
    if (HotTabIndex == -1) HotPageIndex = PageCount();
    const int selected = GetTabIndex();
    if (HotTabIndex != OldHotTabIndex) {
        // The page test guards against pages removed since the last move. The tab left behind also
        // loses its hover and pressed state, so a press does not survive leaving the tab.
        if (OldHotTabIndex != -1 && OldHotTabIndex != selected && OldHotPageIndex < PageCount()) {
            if (auto* p = SkinPage(OldHotPageIndex)) {
                p->CloseButtonMouseIn = false;
                p->CloseButtonDown = false;
            }
            RedrawTabs();
        }
        if (HotTabIndex != -1 && HotTabIndex != selected) RedrawTabs();
    }
    if (HotTabIndex == -1 || !showCloseButtons_) return;
    auto* p = SkinPage(HotPageIndex);
    if (!p) return;
    const RECT item = GetItemRect(HotTabIndex);
    RECT r = p->CloseButtonRect;
    // The close button's rectangle is kept relative to its tab, so it is moved to the tab's place
    // before the test.
    OffsetRect(&r, item.left, item.top);
    const bool in = PtInRect(&r, POINT{x, y});
    if (in && !p->CloseButtonMouseIn) {
        p->CloseButtonMouseIn = true;
        RedrawTabs();
    } else if (!in && p->CloseButtonMouseIn) {
        // Leaving the button also cancels a press: moving out and back in before the release
        // closes nothing.
        p->CloseButtonMouseIn = false;
        p->CloseButtonDown = false;
        RedrawTabs();
    }
}

void TbsSkinPageControl::MouseMove(TShiftState shift, int x, int y)
{
    TPageControl::MouseMove(shift, x, y);
    if (!(ComponentState() & csDesigning)) TrackHotTab(x, y);
}

void TbsSkinPageControl::CloseButtonClick(TMouseButton button, int x, int y, bool down)
{
    if (button != TMouseButton::mbLeft) return;
    // For shifted tabs WndProc has already moved the click back by the strip offset, while the tab
    // rectangles include it. Tracking with such a point would find the wrong tab, so the hot tab
    // of the last mouse move is kept.
    if (!(ComponentState() & csDesigning) && !tabsInCenter_ && tabsOffset_ <= 0) TrackHotTab(x, y);
    if (HotTabIndex == -1 || !showCloseButtons_) return;
    auto* p = SkinPage(HotPageIndex);
    if (!p) return;
    const RECT item = GetItemRect(HotTabIndex);
    RECT r = p->CloseButtonRect;
    int ox = item.left;
    // Takes the offset out of the tab's place again, so that it matches the moved click. With an
    // offset of 80 and a tab at 160, a click at 165 arrives as 85 and is compared with a tab at
    // 80.
    if (tabsInCenter_ || tabsOffset_ > 0) ox -= GetTabStripOffset();
    OffsetRect(&r, ox, item.top);
    if (!PtInRect(&r, POINT{x, y})) {
        p->CloseButtonMouseIn = false;
        p->CloseButtonDown = false;
        return;
    }
    if (down) {
        p->CloseButtonMouseIn = true;
        p->CloseButtonDown = true;
        RedrawTabs();
        return;
    }
    // A release over a button that was not pressed here closes nothing.
    const bool wasDown = p->CloseButtonDown;
    p->CloseButtonMouseIn = true;
    p->CloseButtonDown = false;
    RedrawTabs();
    // The flags are settled and drawn before closing, because the page may be gone afterwards.
    if (wasDown) CloseActivePage();
}

void TbsSkinPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TPageControl::MouseDown(button, shift, x, y);
    CloseButtonClick(button, x, y, true);
}

void TbsSkinPageControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TPageControl::MouseUp(button, shift, x, y);
    CloseButtonClick(button, x, y, false);
}

// Asks OnClose, which can refuse through canClose. On consent the tab is hidden, the page is
// destroyed if FreeOnClose is set, and OnAfterClose follows. That last event gets the control,
// since the page may no longer exist.
void TbsSkinPageControl::CloseActivePage()
{
    TTabSheet* page = GetActivePage();
    if (!page) return;
    bool canClose = true;
    if (OnClose) OnClose(page, canClose);
    if (canClose) {
        page->SetTabVisible(false);
        if (FreeOnClose) delete page;
        if (OnAfterClose) OnAfterClose(this);
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // After a refusal the button still looks hovered. That is right only while the pointer is over
    // this control; if it is now elsewhere, the flags are cleared and the tabs redrawn.
    if (!HandleAllocated() || WindowFromPoint(cursor) != Handle()) {
        if (auto* p = dynamic_cast<TbsSkinCustomTabSheet*>(page)) {
            p->CloseButtonMouseIn = false;
            p->CloseButtonDown = false;
        }
        RedrawTabs();
    }
}

// ---------------------------------------------------------------- messages

bool TbsSkinPageControl::Focused_() { return HandleAllocated() && GetFocus() == Handle(); }

namespace {

// Besides those of every skinned control, the tab queries leave the tab
// strip as it is.
bool KeepsTabPicture(UINT msg)
{
    // Measuring the tabs sends these queries again and again, through GetItemRect and
    // NativeTabCount for example, and the picture must outlast them.
    switch (msg) {
    case TCM_GETITEMCOUNT:
    case TCM_GETITEM:
    case TCM_GETITEMRECT:
    case TCM_GETCURSEL:
    case TCM_HITTEST:
    case TCM_ADJUSTRECT:
    case TCM_GETROWCOUNT: return true;
    default: return KeepsPaintCache(msg);
    }
}

} // namespace

void TbsSkinPageControl::WndProc(TMessage& m)
{
    if (!KeepsTabPicture(m.Msg)) DropTabPicture();
    const bool shifted = tabsInCenter_ || tabsOffset_ > 0;
    if (shifted) {
        switch (m.Msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TPageControl::WndProc(m);
            // The native control knows only the unshifted places, so the area it repaints on a
            // focus change may miss the shifted tabs; the whole control is repainted.
            Invalidate();
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_NCHITTEST:
            // Moves the point back to where the native control believes its tabs are: with an
            // offset of 80, a click at 200 becomes 120. Mouse moves are not changed, so
            // TrackHotTab works with real positions.
            m.LParam = MAKELPARAM(GET_X_LPARAM(m.LParam) - GetTabStripOffset(), GET_Y_LPARAM(m.LParam));
            break;
        default: break;
        }
    }
    // Refreshed before the base call, because laying out the pages during it can ask for
    // TCM_ADJUSTRECT, which reads SkinRect and SkinClientRect.
    if (m.Msg == WM_SIZE) GetSkinData();
    TPageControl::WndProc(m);
    switch (m.Msg) {
    case TCM_ADJUSTRECT: {
        // Only the question for the page area is corrected; a non-zero WParam asks the opposite,
        // the window size for a given page area.
        if (!m.LParam || m.WParam) break;
        RECT& r = *reinterpret_cast<RECT*>(m.LParam);
        const int cw = ClientWidth(), ch = ClientHeight();
        if (!Skinned()) {
            switch (GetTabPosition()) {
            case tpTop: r = RECT{1, r.top - 5, cw - 1, ch - 1}; break;
            case tpBottom: r = RECT{1, 1, cw - 1, r.bottom + 3}; break;
            case tpLeft: r = RECT{r.left - 3, r.top - 5, cw - 1, ch - 1}; break;
            case tpRight: r = RECT{r.left - 3, r.top - 5, r.right + 3, ch - 1}; break;
            }
        } else {
            const int cl = SkinClientRect.left, ct = SkinClientRect.top;
            // The right and lower borders of the skin face: a face 100 wide whose client part ends
            // at 95 gives rb = 5, so in a control 300 wide the page ends at 295.
            const int rb = RectWidth(SkinRect) - SkinClientRect.right;
            const int bb = RectHeight(SkinRect) - SkinClientRect.bottom;
            switch (GetTabPosition()) {
            case tpTop: r = RECT{cl, r.top + ct - 6, cw - rb, ch - bb}; break;
            case tpBottom: r = RECT{cl, r.top + ct - 4, cw - rb, r.bottom - bb + 4}; break;
            case tpLeft: r = RECT{r.left + cl - 4, r.top + ct - 4, cw - rb, ch - bb}; break;
            case tpRight: r = RECT{cl, r.top + ct - 4, r.right - rb + 4, ch - bb}; break;
            }
        }
        break;
    }
    case TCM_GETITEMRECT: {
        // A failed query leaves the rectangle as it was, and the corrections below apply to the
        // plain tab style only.
        if (!m.LParam || !m.Result || GetStyle() != tsTabs) break;
        RECT& r = *reinterpret_cast<RECT*>(m.LParam);
        switch (GetTabPosition()) {
        case tpTop:
            if (!GetMultiLine()) OffsetRect(&r, -2, 0);
            OffsetRect(&r, 0, -2);
            // The shift is added for tabs at the top only, the position that both SetTabsInCenter
            // and SetTabsOffset bring about.
            if (shifted) OffsetRect(&r, GetTabStripOffset(), 0);
            break;
        case tpBottom:
            if (!GetMultiLine()) OffsetRect(&r, -2, 0);
            OffsetRect(&r, 0, 2);
            break;
        case tpLeft: OffsetRect(&r, -2, 0); break;
        case tpRight: OffsetRect(&r, 2, 0); break;
        }
        break;
    }
    case WM_SIZE:
    case TCM_INSERTITEM:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case TCM_SETITEMSIZE:
    case TCM_SETIMAGELIST:
        // The native control makes its own scroller at every layout; ours replaces it.
        if (!GetMultiLine() && !(ComponentState() & csDesigning)) CheckScroll();
        break;
    default: break;
    }
}

void TbsSkinPageControl::WMPaint(TMessage& m)
{
    if (m.WParam) {
        // The caller has supplied a DC, so the control paints into it without BeginPaint and
        // EndPaint.
        PaintHandler(m);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Handle(), &ps);
    // PaintHandler is given the DC in WParam in both cases. It is cleared afterwards, since the DC
    // is no longer valid after EndPaint.
    m.WParam = dc;
    PaintHandler(m);
    EndPaint(Handle(), &ps);
    m.WParam = 0;
}

void TbsSkinPageControl::Dispatch(TMessage& m)
{
    if (!KeepsTabPicture(m.Msg)) DropTabPicture();
    switch (m.Msg) {
    case WM_PAINT: WMPaint(m); return;
    case WM_ERASEBKGND:
        // With a visible tab the erase is reported as done and the drawing is left to WM_PAINT,
        // which avoids flicker. Without one the background is drawn right here.
        if (PageCount() > 0 && HasVisibleTabs()) {
            m.Result = 1;
            return;
        }
        GetSkinData();
        if (!Skinned()) {
            TPageControl::Dispatch(m);
            return;
        }
        PaintSkinBackground(static_cast<HDC>(m.WParam));
        m.Result = 1;
        return;
    case TCM_SETCURSEL:
        TPageControl::Dispatch(m);
        if (!(ComponentState() & csLoading)) Invalidate();
        return;
    case WM_MOUSEWHEEL: {
        TPageControl::Dispatch(m);
        if (!MouseWheelSupport || !Focused_()) return;
        // The distance is the signed high word; turning the wheel towards the user makes it
        // negative and moves on to the next visible page.
        const int delta = static_cast<int16_t>(HIWORD(m.WParam));
        if (delta < 0) SelectNextVisiblePage();
        else SelectPriorVisiblePage();
        return;
    }
    case BSM_SKINPAINTQUERY: m.Result = SkinPaintAnswer; return;
    case BSM_PARENTBACKGROUNDCHANGED:
        // A transparent strip shows the parent's background, so it has to be drawn again when that
        // changes.
        if (tabsBGTransparent_) Repaint();
        return;
    case CM_MOUSELEAVE: {
        TPageControl::Dispatch(m);
        // A point outside the client area stands for a pointer that has left, so the tab that was
        // hot becomes the old one.
        TrackHotTab(-1, -1);
        const int selected = GetTabIndex();
        if (OldHotTabIndex != -1 && OldHotTabIndex != selected && OldHotTabIndex < PageCount()) {
            OldHotTabIndex = -1;
            OldHotPageIndex = -1;
            RedrawTabs();
        }
        if (HotTabIndex != -1 && HotTabIndex != selected && HotTabIndex < PageCount()) {
            HotTabIndex = -1;
            HotPageIndex = -1;
            RedrawTabs();
        }
        return;
    }
    case WM_HSCROLL:
        TPageControl::Dispatch(m);
        // The native control moves its tabs by its own rules, so the skinned strip is drawn again
        // in full after a scroll.
        Repaint();
        return;
    default: TPageControl::Dispatch(m);
    }
}
