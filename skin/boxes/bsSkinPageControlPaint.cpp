// Everything the page control and its sheets put on the screen: the page
// frame, the tab strip, each tab in its state, glyphs, captions, close
// buttons, turned tabs and the backgrounds. A tab is composed in an
// off-screen picture of the tab's length by its thickness and then drawn,
// turned for tabs on the left or right.

#include "skin/boxes/bsSkinPageControl.h"

#include "skin/boxes/bsButtonFace.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/ImageList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/controls/Controls.h"
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

#include <algorithm>

using namespace win;

namespace {

// Fills of a tab drawn without a skin: the hot one marks a tab under the pointer and also the
// selected tab while the control lacks the focus, the down one the selected tab with the focus.
constexpr TColor kHotFill = 0xD2BDB6;
constexpr TColor kDownFill = 0xB59385;

// ColorToRGB comes first because callers pass system colours such as clBtnFace, which
// CreateSolidBrush does not understand.
void Fill(HDC dc, const RECT& r, TColor color)
{
    HBRUSH b = CreateSolidBrush(::ColorToRGB(color));
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void Opaque(TbsBitmap& b)
{
    b.AlphaBlend = false;
    b.Transparent = false;
}

// A picture's area (w x h) tiled over (0, 0, width, height) of dc.
void Tile(HDC dc, const TbsPictureRef& src, const RECT& area, int width, int height)
{
    const int w = RectWidth(area), h = RectHeight(area);
    // An empty area would make the divisions below divide by zero.
    if (w <= 0 || h <= 0) return;
    // The bound is inclusive so that a partial last tile is drawn: a width of 100 with 30 px tiles
    // gives columns at 0, 30, 60 and 90. The tiles may run past width and height, so the caller
    // relies on the bounds or clipping of dc to cut them off.
    for (int x = 0; x <= width / w; ++x)
        for (int y = 0; y <= height / h; ++y) BitBlt(dc, x * w, y * h, w, h, src.dc, area.left, area.top, SRCCOPY);
}

// The piece (all of src's area) over (0, 0, width, height) by stretch type,
// or tiled without the stretch effect.
void CoverWith(HDC dc, const TbsPictureRef& src, const RECT& area, int width, int height, bool stretch,
               TbsStretchType type)
{
    const int w = RectWidth(area), h = RectHeight(area);
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return;
    if (!stretch) {
        Tile(dc, src, area, width, height);
        return;
    }
    // Here the piece keeps its own width, is stretched to the full height once, and that column is
    // repeated from left to right. The vertical case below does the same with a row: own height,
    // full width, repeated downwards.
    if (type == kbsStretchHorz) {
        TbsBitmap column;
        column.SetSize(w, height);
        StretchBlt(column.DC(), 0, 0, w, height, src.dc, area.left, area.top, w, h, SRCCOPY);
        for (int k = 0; k <= width / w; ++k) BitBlt(dc, k * w, 0, w, height, column.DC(), 0, 0, SRCCOPY);
    } else if (type == kbsStretchVert) {
        TbsBitmap row;
        row.SetSize(width, h);
        StretchBlt(row.DC(), 0, 0, width, h, src.dc, area.left, area.top, w, h, SRCCOPY);
        for (int k = 0; k <= height / h; ++k) BitBlt(dc, 0, k * h, width, h, row.DC(), 0, 0, SRCCOPY);
    } else {
        StretchBlt(dc, 0, 0, width, height, src.dc, area.left, area.top, w, h, SRCCOPY);
    }
}

} // namespace

// ---------------------------------------------------------------- button faces

namespace {

// The down, hot or normal face of a button element at b's size, with the
// matching font colour; false when the skin lacks the element.
bool ButtonFace(TbsSkinData* data, const char* name, TbsBitmap& b, bool down, bool hot, COLORREF& fontColor)
{
    // When the element is missing, b and fontColor stay as the caller set them, so a caller that
    // needs the face has to test the result.
    const TbsButtonElement e = FindButtonElement(data, name);
    if (!e) return false;
    const TbsDataSkinButtonControl& d = *e.data;
    // Down wins over hot, for the colour here and for the face below.
    fontColor = ::ColorToRGB(down ? d.DownFontColor : hot ? d.ActiveFontColor : d.FontColor);
    BuildButtonFace(b, e, hot || down, down, b.Width(), b.Height());
    Opaque(b);
    return true;
}

} // namespace

// ---------------------------------------------------------------- bitmap routines

void DrawRotatedLeft(HDC dc, const TbsBitmap& bitmap, int x, int y)
{
    const TbsEffectBmp src = TbsEffectBmp::CreateFromHandle(bitmap.Handle());
    TbsEffectBmp dest(src.Height(), src.Width());
    src.RotateLeft(dest);
    dest.Draw(dc, x, y);
}

// The target swaps the sides: a 90 x 24 tab picture becomes 24 x 90. The bitmap itself is not
// changed, unlike in RotateBitmapRight.
void DrawRotatedRight(HDC dc, const TbsBitmap& bitmap, int x, int y)
{
    const TbsEffectBmp src = TbsEffectBmp::CreateFromHandle(bitmap.Handle());
    TbsEffectBmp dest(src.Height(), src.Width());
    src.RotateRight(dest);
    dest.Draw(dc, x, y);
}

// Turns the bitmap in place. The turned copy in dest is finished before SetSize changes the
// bitmap, since the old pixels are not to be counted on after that.
void RotateBitmapLeft(TbsBitmap& bitmap)
{
    const TbsEffectBmp src = TbsEffectBmp::CreateFromHandle(bitmap.Handle());
    TbsEffectBmp dest(src.Height(), src.Width());
    src.RotateLeft(dest);
    bitmap.SetSize(dest.Width(), dest.Height());
    dest.Draw(bitmap.DC(), 0, 0);
}

void RotateBitmapRight(TbsBitmap& bitmap)
{
    const TbsEffectBmp src = TbsEffectBmp::CreateFromHandle(bitmap.Handle());
    TbsEffectBmp dest(src.Height(), src.Width());
    src.RotateRight(dest);
    bitmap.SetSize(dest.Width(), dest.Height());
    dest.Draw(bitmap.DC(), 0, 0);
}

// The size stays the same, so the result is drawn straight back. DrawSkinTab uses this for bottom
// tabs before it writes the caption; later it would turn the text upside down as well.
void FlipBitmapVertical(TbsBitmap& bitmap)
{
    const TbsEffectBmp src = TbsEffectBmp::CreateFromHandle(bitmap.Handle());
    TbsEffectBmp dest(src.Width(), src.Height());
    src.FlipVertical(dest);
    dest.Draw(bitmap.DC(), 0, 0);
}

// Centres glyph and caption as one group in w, with 2 px between them, and moves both by yOffset.
// With w 100, a 16 px glyph and a text width of 40 (the 2 spare pixels included), the glyph starts
// at 50 - 58 / 2 = 21 and the caption runs from 39 to 79. The text is measured with the font
// selected in dc, so that must be set beforehand.
void DrawGlyphAndCaption(HDC dc, int w, int h, int yOffset, bool enabled, int imageIndex, const IbsImageList* images,
                         const std::string& caption)
{
    RECT m{0, 0, 0, 0};
    DrawText(dc, caption, -1, &m, DT_CALCRECT);
    const int tw = caption.empty() ? 0 : RectWidth(m) + 2;
    const int th = RectHeight(m);
    const int iw = images ? images->GetWidth() : 0, ih = images ? images->GetHeight() : 0;
    const int gx = w / 2 - (tw + iw + 2) / 2;
    const int gy = h / 2 + yOffset - ih / 2;
    RECT cr;
    cr.left = gx + iw + 2;
    cr.top = h / 2 + yOffset - th / 2;
    cr.right = cr.left + tw;
    cr.bottom = cr.top + th;
    DrawText(dc, caption, -1, &cr, DT_CENTER);
    if (images) images->Draw(dc, gx, gy, imageIndex, enabled);
}

// ---------------------------------------------------------------- geometry

RECT TbsSkinPageControl::DisplayRect()
{
    // The message goes through the control's own WndProc, so the answer includes its corrections.
    // Without a window handle the whole client area is returned.
    RECT d = GetClientRect();
    if (HandleAllocated()) SendMessage(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&d));
    return d;
}

// SkinClientRect is relative to SkinRect, so its left and top are border widths already, while the
// right and bottom borders are what remains of the skin's size. With a SkinRect 100 wide and a
// client part from 5 to 95, the frame reaches 5 px beyond the display area on both sides.
RECT TbsSkinPageControl::FrameRect()
{
    const RECT d = DisplayRect();
    return RECT{d.left - SkinClientRect.left, d.top - SkinClientRect.top,
                d.right + (RectWidth(SkinRect) - SkinClientRect.right),
                d.bottom + (RectHeight(SkinRect) - SkinClientRect.bottom)};
}

// The selected tab's rectangle, extended towards the page by the extra height of the active tab
// picture. With a TabRect 20 high and an ActiveTabRect 23 high, a top tab gains 3 px at its bottom
// edge. Tab pictures lie horizontally in the skin, so their height is the thickness of side tabs
// too. An empty rectangle means there is no selected tab to show, and callers test for it.
RECT TbsSkinPageControl::GetActiveTabRect()
{
    const int ti = GetTabIndex();
    if (!(ti >= 0 && ti < PageCount()) || PageCount() == 0 || !HasVisibleTabs() || !GetActivePage()) return RECT{};
    RECT r = GetItemRect(ti);
    const int e = RectHeight(ActiveTabRect) - RectHeight(TabRect);
    switch (GetTabPosition()) {
    case tpTop: r.bottom += e; break;
    case tpBottom: r.top -= e; break;
    case tpLeft: r.right += e; break;
    case tpRight: r.left -= e; break;
    }
    return r;
}

// ---------------------------------------------------------------- frame

void TbsSkinPageControl::DropTabPicture()
{
    // The counter goes up even when no picture is kept, because PaintWindow holds a new picture
    // outside tabPicture_ while drawing it and learns of a change only from this count.
    tabPicture_.reset();
    ++tabPictureDrops_;
}

void TbsSkinPageControl::Invalidate()
{
    DropTabPicture();
    TPageControl::Invalidate();
}

// The look is drawn once into a kept picture and copied while nothing that
// shapes it changed. Tabs over the parent's picture or drawn by the owner
// depend on more than the control's state: those are drawn each time.
void TbsSkinPageControl::PaintWindow(HDC dc)
{
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return;
    // Refreshes the copied skin fields before anything below depends on them.
    GetSkinData();
    if (tabsBGTransparent_ || OnDrawSkinTab || (ComponentState() & csDesigning)) {
        DropTabPicture();
        PaintLook(dc);
        return;
    }
    // The model pointer is only compared, not followed, when the kept picture is tested. The
    // generation is needed as well, because the same model object can change its contents.
    const TbsSkinData* data = SkinData();
    const uint32_t generation = data ? data->Generation() : 0;
    TabPicture* p = tabPicture_.get();
    if (!p || p->picture.Width() != w || p->picture.Height() != h || p->data != data ||
        p->generation != generation) {
        auto made = std::make_unique<TabPicture>();
        made->picture.SetSize(w, h);
        // If a bitmap of this size could not be made, the look is drawn directly on the window and
        // nothing is kept.
        if (made->picture.Width() != w || made->picture.Height() != h) {
            DropTabPicture();
            PaintLook(dc);
            return;
        }
        made->data = data;
        made->generation = generation;
        // Pixels the look leaves alone keep what the window shows.
        BitBlt(made->picture.DC(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
        // Painting can run code that calls DropTabPicture. Comparing the count afterwards keeps a
        // picture that is already out of date from being stored.
        const uint32_t drops = tabPictureDrops_;
        PaintLook(made->picture.DC());
        BitBlt(dc, 0, 0, w, h, made->picture.DC(), 0, 0, SRCCOPY);
        // A change while painting: shown once, drawn again next time.
        if (drops == tabPictureDrops_) tabPicture_ = std::move(made);
        return;
    }
    BitBlt(dc, 0, 0, w, h, p->picture.DC(), 0, 0, SRCCOPY);
}

// Draws frame first and tabs second, so that the selected tab can cover the frame's edge. The
// shared canvas is attached to dc only for this call and let go before RestoreDC, which puts back
// the font and other objects selected meanwhile.
void TbsSkinPageControl::PaintLook(HDC dc)
{
    const int saved = SaveDC(dc);
    TCanvas* c = ownCanvas_.get();
    c->SetHandle(dc);
    c->Font()->Assign(*Font());
    if (!Skinned()) PaintDefaultFrame(c);
    else PaintSkinFrame(c);
    DrawTabs(c);
    c->SetHandle(0);
    RestoreDC(dc, saved);
}

// The border is drawn 1 px outside the display area, so it is not on the part that belongs to the
// page.
void TbsSkinPageControl::PaintDefaultFrame(TCanvas* canvas)
{
    HDC dc = canvas->GetHandle();
    Fill(dc, GetClientRect(), clBtnFace);
    RECT r = DisplayRect();
    InflateRect(&r, 1, 1);
    const COLORREF shadow = ::ColorToRGB(clBtnShadow);
    DrawFrame3D(dc, r, shadow, shadow);
}

void TbsSkinPageControl::PaintSkinFrame(TCanvas* canvas)
{
    GetSkinData();
    if (!Picture) return;
    HDC dc = canvas->GetHandle();
    const RECT f = FrameRect();
    const int fw = RectWidth(f), fh = RectHeight(f);
    if (fw <= 0 || fh <= 0) return;
    // How much larger the frame is than its skin picture. With a SkinRect 100 wide and a frame 300
    // wide, dx is 200: the right corner points and the client's right edge move by 200, while the
    // left top point stays. The corners thus keep their size and only the stretches between them
    // grow.
    const int dx = fw - RectWidth(SkinRect), dy = fh - RectHeight(SkinRect);
    const TbsFramePoints old{LeftTopPoint, RightTopPoint, LeftBottomPoint, RightBottomPoint, SkinClientRect};
    TbsFramePoints now = old;
    now.RightTop.x += dx;
    now.LeftBottom.y += dy;
    now.RightBottom.x += dx;
    now.RightBottom.y += dy;
    now.Client.right += dx;
    now.Client.bottom += dy;
    TbsBitmap left, top, right, bottom;
    TbsBitmapDC source(Picture->Handle());
    BuildFrameBorders(old, now, left, top, right, bottom, source, SkinRect, fw, fh, LeftStretch, TopStretch,
                      RightStretch, BottomStretch);
    for (TbsBitmap* b : {&left, &top, &right, &bottom}) Opaque(*b);
    // The clip set below must be undone before returning, since DrawTabs later draws the selected
    // tab on the same dc, in exactly the area left out here.
    const int saved = SaveDC(dc);
    const RECT a = GetActiveTabRect();
    if (!IsNullRect(a) && GetStyle() == tsTabs) ExcludeClipRect(dc, a.left, a.top, a.right, a.bottom);
    top.DrawToDC(dc, f.left, f.top);
    // The side pieces start below the top piece, and the right and bottom ones are placed back
    // from the far edges by their own size.
    left.DrawToDC(dc, f.left, f.top + top.Height());
    right.DrawToDC(dc, f.left + fw - right.Width(), f.top + top.Height());
    bottom.DrawToDC(dc, f.left, f.top + fh - bottom.Height());
    RestoreDC(dc, saved);
}

// Covers the control with the skin's background picture, or with the client part of the "tab"
// element when BGPictureIndex is -1. Without a usable skin it draws nothing.
void TbsSkinPageControl::PaintSkinBackground(HDC dc)
{
    if (GetWidth() < 1 || GetHeight() < 1) return;
    TbsSkinData* data = UsableSkin(SkinData());
    if (!data) return;
    if (BGPictureIndex == -1) {
        if (!Picture) return;
        TbsBitmapDC source(Picture->Handle());
        // SkinClientRect counts from the corner of SkinRect, so both are added to get a position
        // in the picture.
        const RECT area{SkinRect.left + SkinClientRect.left, SkinRect.top + SkinClientRect.top,
                        SkinRect.left + SkinClientRect.right, SkinRect.top + SkinClientRect.bottom};
        CoverWith(dc, source, area, GetWidth(), GetHeight(), StretchEffect, StretchType);
        return;
    }
    const TbsSkinPicture* bg = data->GetActivePicture(BGPictureIndex);
    if (!bg || bg->Empty()) return;
    TbsBitmapDC source(bg->Handle());
    CoverWith(dc, source, RECT{0, 0, bg->Width(), bg->Height()}, GetWidth(), GetHeight(), StretchEffect,
              StretchType);
}

// The first source that applies wins: the sheet's own wallpaper, the skin's background picture,
// plain grey when there is no skinned page control around it, and last the client part of the
// "tab" element.
void TbsSkinCustomTabSheet::PaintSheetBackground(HDC dc)
{
    if (GetWidth() < 1 || GetHeight() < 1 || !Parent() || !dc) return;
    TbsSkinPageControl* pc = SkinPageControl();
    // A sheet may be painted before its page control, so the skin fields read below are refreshed
    // here.
    if (pc) pc->GetSkinData();
    if (!wallPaper_->Empty()) {
        TbsBitmapDC source(wallPaper_->Handle());
        Tile(dc, source, RECT{0, 0, wallPaper_->GetWidth(), wallPaper_->GetHeight()}, GetWidth(), GetHeight());
        return;
    }
    // A non-null data implies a non-null pc, which the next condition relies on.
    TbsSkinData* data = pc ? UsableSkin(pc->SkinData()) : nullptr;
    if (data && pc->Skinned() && pc->BGPictureIndex != -1) {
        const TbsSkinPicture* bg = data->GetActivePicture(pc->BGPictureIndex);
        if (bg && !bg->Empty()) {
            TbsBitmapDC source(bg->Handle());
            CoverWith(dc, source, RECT{0, 0, bg->Width(), bg->Height()}, GetWidth(), GetHeight(), pc->StretchEffect,
                      pc->StretchType);
        }
        return;
    }
    if (!pc || !pc->Skinned() || !pc->Picture) {
        Fill(dc, RECT{0, 0, GetWidth(), GetHeight()}, clBtnFace);
        return;
    }
    const RECT& sr = pc->SkinRect;
    const RECT& cr = pc->SkinClientRect;
    const RECT area{sr.left + cr.left, sr.top + cr.top, sr.left + cr.right, sr.top + cr.bottom};
    TbsBitmapDC source(pc->Picture->Handle());
    // Stretched over the page control's size, as the skins were drawn for it.
    if (pc->StretchEffect)
        CoverWith(dc, source, area, pc->GetWidth(), pc->GetHeight(), true, pc->StretchType);
    else
        Tile(dc, source, area, GetWidth(), GetHeight());
}

// ---------------------------------------------------------------- tabs

void TbsSkinPageControl::DrawTabs(TCanvas* canvas)
{
    // Without a skin, each visible tab is drawn straight on the canvas. With one, the unselected
    // tabs are collected on a strip bitmap that is copied once, and the selected tab follows on
    // its own, over strip and frame.
    if (PageCount() == 0 || !HandleAllocated()) return;
    const int selected = GetTabIndex();
    if (!Skinned()) {
        // Two counters run side by side: i counts pages, tab counts visible ones. Item rectangles,
        // the selection and HotTabIndex use the second. With pages A, B and C and B hidden, C is
        // page 2 but tab 1.
        int tab = 0;
        for (int i = 0; i < PageCount(); ++i) {
            if (!Pages(i)->GetTabVisible()) continue;
            DrawSkinTab(i, GetItemRect(tab), tab == selected, tab == HotTabIndex, canvas);
            ++tab;
        }
        return;
    }
    GetSkinData();
    if (!Picture) return;
    const RECT f = FrameRect();
    const TTabPosition pos = GetTabPosition();
    const int w = GetWidth(), h = GetHeight();
    // The band between the control's edge and the frame on the tab side. Its left top corner is
    // where the strip is taken from in the parent's picture below.
    RECT area{};
    switch (pos) {
    case tpTop: area = RECT{0, 0, w, f.top}; break;
    case tpBottom: area = RECT{0, f.bottom, w, h}; break;
    case tpLeft: area = RECT{0, 0, f.left, f.bottom}; break;
    case tpRight: area = RECT{f.right, 0, w, h}; break;
    }
    const int sw = pos == tpLeft ? f.left : pos == tpRight ? w - f.right : w;
    const int sh = pos == tpTop ? f.top : pos == tpBottom ? h - f.bottom : h;
    // A skin without a strip background uses the client part of the frame. The offset turns it
    // into picture coordinates, as Tile expects.
    if (TabsBGRect.right <= TabsBGRect.left || TabsBGRect.bottom <= TabsBGRect.top) {
        TabsBGRect = SkinClientRect;
        OffsetRect(&TabsBGRect, SkinRect.left, SkinRect.top);
    }
    int selectedPage = 0;
    if (sw > 0 && sh > 0) {
        TbsBitmap s;
        s.SetSize(sw, sh);
        if (tabsBGTransparent_) {
            // The parent is painted at the control's full size and the band cut out of it, so its
            // picture runs on without a jump under the tabs.
            TbsBitmap whole;
            whole.SetSize(w, h);
            PaintParentInto(this, whole.DC());
            BitBlt(s.DC(), 0, 0, sw, sh, whole.DC(), area.left, area.top, SRCCOPY);
        } else {
            TbsBitmapDC source(Picture->Handle());
            Tile(s.DC(), source, TabsBGRect, sw, sh);
        }
        TCanvas* sc = s.GetCanvas();
        sc->Font()->Assign(*Font());
        int tab = 0;
        for (int i = 0; i < PageCount(); ++i) {
            if (!Pages(i)->GetTabVisible()) continue;
            // The selected tab is left out here, but it must still be counted, or the tabs after
            // it would get the wrong rectangles. Its page index is kept for the last step.
            if (tab == selected) {
                selectedPage = i;
                ++tab;
                continue;
            }
            // Item rectangles are in control coordinates, while the strip of bottom or right tabs
            // starts at the frame's far edge. With f.bottom at 200, a tab at 202 goes to 2 in the
            // strip, which is later copied to y 200.
            RECT r = GetItemRect(tab);
            if (pos == tpBottom) OffsetRect(&r, 0, -f.bottom);
            if (pos == tpRight) OffsetRect(&r, -f.right, 0);
            DrawSkinTab(i, r, false, tab == HotTabIndex, sc);
            ++tab;
        }
        Opaque(s);
        HDC dc = canvas->GetHandle();
        const int saved = SaveDC(dc);
        const RECT a = GetActiveTabRect();
        // Leaving out the selected tab's area keeps the strip from showing there before that tab
        // is drawn. The saved state removes the clip again in time for it.
        if (!IsNullRect(a)) ExcludeClipRect(dc, a.left, a.top, a.right, a.bottom);
        const int x = pos == tpRight ? w - sw : 0;
        const int y = pos == tpBottom ? h - sh : 0;
        s.DrawToDC(dc, x, y);
        RestoreDC(dc, saved);
    } else {
        // No room for a strip, but the page behind the selected tab is still needed.
        int tab = 0;
        for (int i = 0; i < PageCount(); ++i)
            if (Pages(i)->GetTabVisible() && tab++ == selected) selectedPage = i;
    }
    if (selected >= 0 && selected < PageCount()) {
        RECT r = GetItemRect(selected);
        // DrawSkinTab draws from the left top corner and its picture for the active tab is thicker
        // by e. Top and left tabs thereby grow towards the page; bottom and right ones need their
        // corner moved first. With e 3, a 20 px bottom tab at 200 is drawn from 197 to 220.
        if (RectHeight(TabRect) != RectHeight(ActiveTabRect)) {
            const int e = GetStyle() == tsTabs ? RectHeight(ActiveTabRect) - RectHeight(TabRect) : 0;
            if (pos == tpBottom) OffsetRect(&r, 0, -e);
            if (pos == tpRight) OffsetRect(&r, -e, 0);
        }
        DrawSkinTab(selectedPage, r, true, selected == HotTabIndex, canvas);
    }
}

// For the button styles the selected tab takes the down face, and the hot face is used only on a
// tab that is not selected.
void TbsSkinPageControl::DrawButtonTab(TbsBitmap& b, bool active, bool mouseIn, COLORREF& fontColor)
{
    ButtonFace(UsableSkin(SkinData()), ButtonTabSkinDataName.c_str(), b, active, mouseIn && !active, fontColor);
}

// Composes one tab in an upright picture: background, font, focus mark, glyph and caption, close
// button. Then it is copied to r, turned for side tabs. pageIndex counts pages, not visible tabs;
// r is in the coordinates of canvas, which may be the strip or the control.
void TbsSkinPageControl::DrawSkinTab(int pageIndex, const RECT& r, bool active, bool mouseIn, TCanvas* canvas)
{
    if (pageIndex >= PageCount() || pageIndex < 0) return;
    TTabSheet* page = Pages(pageIndex);
    TbsSkinCustomTabSheet* skinPage = SkinPage(pageIndex);
    // An index outside the image list counts as no glyph.
    const bool hasGlyph = images_ && page->ImageIndex >= 0 && page->ImageIndex < images_->Count();
    const std::string caption = page->GetCaption();
    const TTabPosition pos = GetTabPosition();
    const bool vertical = pos == tpLeft || pos == tpRight;
    // Length and thickness, independent of the side: a left tab 24 wide and 90 high is composed as
    // 90 x 24.
    const int l = vertical ? RectHeight(r) : RectWidth(r);
    const int t = vertical ? RectWidth(r) : RectHeight(r);
    if (l <= 0 || t <= 0) return;
    const bool focused = HandleAllocated() && GetFocus() == Handle();
    TbsSkinData* data = SkinData();
    TbsResourceStrData* strings = UsableSkin(data) ? data->GetResourceStrData() : nullptr;

    TbsBitmap b;
    b.SetSize(l, t);
    RECT tr{0, 0, l, t};
    TFont tabFont;
    HDC dc = b.DC();
    COLORREF textColor = ::ColorToRGB(Font()->GetColor());
    if (!Skinned()) {
        if (mouseIn && !active) {
            Fill(dc, tr, kHotFill);
        } else if (active) {
            DrawFrame3D(dc, tr, ::ColorToRGB(clNavy), ::ColorToRGB(clNavy));
            RECT in = tr;
            InflateRect(&in, -1, -1);
            Fill(dc, in, focused ? kDownFill : kHotFill);
        } else {
            Fill(dc, tr, clBtnFace);
        }
        tabFont.Assign(*Font());
        if (strings) tabFont.SetCharset(strings->CharSet);
    } else {
        if (GetStyle() != tsTabs) {
            DrawButtonTab(b, active, mouseIn, textColor);
        } else {
            RECT sr = TabRect;
            if (mouseIn && !active && !IsNullRect(MouseInTabRect)) sr = MouseInTabRect;
            else if (active && focused) sr = FocusTabRect;
            else if (!active) sr = TabRect;
            else sr = ActiveTabRect;
            TbsBitmapDC source(Picture->Handle());
            if (GetTabHeight() > 0) {
                // The upper and lower quarter of the tab picture keep their height and the middle
                // is stretched. With a TabRect 20 high, q is 5. A thicker active or focused
                // picture enlarges b by the difference, so the tab can reach over the frame.
                const int q = RectHeight(TabRect) / 4;
                if (active && RectHeight(TabRect) < RectHeight(ActiveTabRect))
                    b.SetSize(l, t + RectHeight(ActiveTabRect) - RectHeight(TabRect));
                else if (active && focused && RectHeight(TabRect) < RectHeight(FocusTabRect))
                    b.SetSize(l, t + RectHeight(FocusTabRect) - RectHeight(TabRect));
                BuildStretchedFrameImage(b, source, sr, true,
                                         RECT{TabLeftOffset, q, RectWidth(sr) - TabRightOffset, RectHeight(sr) - q});
            } else {
                // With no tab height set, the picture keeps its own height and only the length
                // follows the tab.
                BuildHStripImage(TabLeftOffset, TabRightOffset, b, source, sr, l, RectHeight(sr), TabStretchEffect);
            }
            Opaque(b);
        }
        // Tab pictures are made for tabs above the page. The flip comes before any text is drawn,
        // so only the background is mirrored.
        if (pos == tpBottom) FlipBitmapVertical(b);
        if (UseSkinFont) {
            tabFont.SetName(FontName);
            tabFont.SetStyle(FontStyle);
            tabFont.SetHeight(FontHeight);
        } else {
            tabFont.Assign(*Font());
        }
        // The skin's character set replaces the font's own one even when UseSkinFont is off.
        tabFont.SetCharset(strings ? strings->CharSet : Font()->GetCharset());
        // The button styles keep the colour that DrawButtonTab returned.
        if (GetStyle() == tsTabs) {
            TbsSkinColor c = FontColor;
            if (mouseIn && !active) c = MouseInFontColor;
            else if (active && focused) c = FocusFontColor;
            else if (active) c = ActiveFontColor;
            textColor = ::ColorToRGB(c);
        }
    }
    // For horizontal text on side tabs the background is turned now and the caption written on the
    // turned picture. Otherwise the finished picture, caption included, is turned at the end.
    if (textInHorizontal_ && vertical) {
        if (pos == tpLeft) RotateBitmapLeft(b);
        else RotateBitmapRight(b);
    }
    // The caption's font goes on the finished picture's DC.
    dc = b.DC();
    b.GetCanvas()->Font()->Assign(tabFont);
    SelectObject(dc, b.GetCanvas()->Font()->Handle());
    // Taken anew, since the picture may have grown for the active tab or swapped its sides.
    tr = RECT{0, 0, b.Width(), b.Height()};
    if (Skinned() && ShowFocus && focused && active) {
        RECT fr = tr;
        InflateRect(&fr, -FocusOffsetX, -FocusOffsetY);
        TbsSkinData* usable = UsableSkin(data);
        HBRUSH brush = CreateSolidBrush(::ColorToRGB(usable ? usable->SkinColors.CBtnFace : clBtnFace));
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        DrawSkinFocusRect(dc, fr);
        // The old brush goes back first, because GDI does not delete an object properly while it
        // is selected in a DC.
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    // Unselected tabs are thinner than the selected one, so their contents move 2 px towards the
    // page side of the picture. In a tab 20 high with d 2, DrawGlyphAndCaption centres on 12; the
    // close button's area then runs from 4 to 20, so its centre is 12 as well.
    int g = 0;
    if (Skinned() && RectHeight(TabRect) != RectHeight(ActiveTabRect) && !active) {
        const int d = (pos == tpTop || pos == tpLeft) ? 2 : -2;
        tr.top += d;
        if (hasGlyph) g = d;
    }
    // Room taken from the right end for the close button. With CloseSize 14 this is 16, and 19
    // with a skin, so on a skinned tab 100 long the button starts at 81.
    const int c = showCloseButtons_ ? CloseSize + 2 : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    if (OnDrawSkinTab) {
        // The handler gets a canvas of its own with the tab's font and colour. It is detached
        // before it is destroyed, and the font and background mode are set again because the
        // handler may have changed them.
        TCanvas owner;
        owner.SetHandle(dc);
        owner.Font()->Assign(tabFont);
        owner.Font()->SetColor(TColor(textColor));
        OnDrawSkinTab(pageIndex, RECT{0, 0, b.Width(), b.Height()}, active, mouseIn, &owner);
        owner.SetHandle(0);
        SelectObject(dc, b.GetCanvas()->Font()->Handle());
        SetBkMode(dc, TRANSPARENT);
        // The close button keeps its room at the right end of an owner-drawn tab too.
        if (c) tr.right -= Skinned() ? c + 3 : c;
    } else if (hasGlyph || tabExtededDraw_) {
        // images_ may be null here when only the extended drawing is on, so that call passes a
        // null list. The other branch is reached only with a valid glyph.
        TbsImageListRef list(images_);
        RECT cr = tr;
        cr.right -= c;
        if (tabExtededDraw_)
            DrawImageAndText(dc, cr, tabMargin_, 0, false, page->GetEnabled(), false, images_ ? &list : nullptr,
                             page->ImageIndex, caption, tabLayout_, tabSpacing_);
        else
            DrawGlyphAndCaption(dc, b.Width() - c, b.Height(), g, page->GetEnabled(), page->ImageIndex, &list,
                                caption);
        if (c) tr.right -= Skinned() ? c + 3 : c;
    } else {
        // The room is taken off before drawing, so the caption is centred in what is left.
        if (c) tr.right -= Skinned() ? c + 3 : c;
        DrawText(dc, caption, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (showCloseButtons_ && skinPage) {
        // Once the pointer is off the tab it cannot be over its button, and a flag left set would
        // keep the button looking hot.
        if (!mouseIn) skinPage->CloseButtonMouseIn = false;
        PaintCloseButton(dc, RECT{tr.right, tr.top + g, b.Width(), tr.bottom}, pageIndex, b.Width(), b.Height());
    }
    Opaque(b);
    HDC target = canvas->GetHandle();
    if (pos == tpLeft && !textInHorizontal_) DrawRotatedLeft(target, b, r.left, r.top);
    else if (pos == tpRight && !textInHorizontal_) DrawRotatedRight(target, b, r.left, r.top);
    else b.DrawToDC(target, r.left, r.top);
}

// Centres the button vertically in r, starting at r.left, and records on the page where it ended
// up. w and h are the size of the tab picture before its final turn, needed to convert that
// rectangle.
void TbsSkinPageControl::PaintCloseButton(HDC dc, const RECT& r, int pageIndex, int w, int h)
{
    TbsSkinCustomTabSheet* page = SkinPage(pageIndex);
    if (!page) return;
    RECT cb{};
    if (!Skinned()) {
        // A 14 px button, so 7 is half of it: in an area from 0 to 20 it starts at 3.
        const int y = RectHeight(r) / 2 + r.top - 7;
        cb = RECT{r.left, y, r.left + 14, y + 14};
        DrawCloseGlyph(dc, cb.left + 2, cb.top + 2, page->CloseButtonMouseIn ? RGB(255, 255, 255) : RGB(0, 0, 0));
    } else if (IsNullRect(CloseButtonRect)) {
        TbsBitmap button;
        button.SetSize(CloseSize, CloseSize);
        COLORREF color = 0;
        if (!ButtonFace(UsableSkin(SkinData()), "resizetoolbutton", button,
                             page->CloseButtonDown && page->CloseButtonMouseIn, page->CloseButtonMouseIn, color))
            return;
        DrawCloseGlyph(button.DC(), button.Width() / 2 - 5, button.Height() / 2 - 5, color);
        const int y = RectHeight(r) / 2 + r.top - button.Height() / 2;
        cb = RECT{r.left, y, r.left + button.Width(), y + button.Height()};
        button.DrawToDC(dc, r.left, y);
    } else {
        // The down picture needs the pointer over the button as well, so a pressed button looks
        // normal while the pointer is dragged off it.
        const RECT src = page->CloseButtonDown && page->CloseButtonMouseIn ? CloseButtonDownRect
                         : page->CloseButtonMouseIn                        ? CloseButtonActiveRect
                                                                           : CloseButtonRect;
        const int y = RectHeight(r) / 2 + r.top - RectHeight(src) / 2;
        cb = RECT{r.left, y, r.left + RectWidth(src), y + RectHeight(src)};
        if (Picture) {
            TbsBitmapDC source(Picture->Handle());
            if (ButtonTransparent)
                TransparentBlt(dc, cb.left, cb.top, RectWidth(src), RectHeight(src), source.Ref().dc, src.left,
                               src.top, RectWidth(src), RectHeight(src), ::ColorToRGB(ButtonTransparentColor));
            else
                BitBlt(dc, cb.left, cb.top, RectWidth(src), RectHeight(src), source.Ref().dc, src.left, src.top,
                       SRCCOPY);
        }
    }
    const TTabPosition pos = GetTabPosition();
    // The picture is turned after this method, so the rectangle is turned here in the same way.
    // With w 90 and h 24, a button at (71, 5, 85, 19) becomes (5, 5, 19, 19) on a left tab and (5,
    // 71, 19, 85) on a right one. With horizontal text the picture was turned before, and nothing
    // needs converting.
    if (!textInHorizontal_ && pos == tpLeft) cb = RECT{cb.top, w - cb.right, cb.bottom, w - cb.left};
    else if (!textInHorizontal_ && pos == tpRight) cb = RECT{h - cb.bottom, cb.left, h - cb.top, cb.right};
    page->CloseButtonRect = cb;
}
