// The ribbon's tab strip layout and painting: the strip (tabs, caption and
// MDI buttons, the top border) is composed off screen and copied in one
// piece; the other three borders of the page area come from the element's
// nine-part frame built at the ribbon's size.

#include "skin/ribbon/bsRibbon.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/boxes/bsBoxPaint.h"
#include "skin/boxes/bsButtonFace.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/ribbon/bsRibbonDraw.h"

#include <cmath>

using namespace win;
using ribbondraw::FillSolid;

namespace {

// LineTo leaves out its end point, so a line from y 1 to y 24 colours rows 1 to 23; a caller that
// wants the last row passes one more.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Part src of picture drawn at (x, y), with a fixed transparent colour when asked.
void DrawPart(HDC dc, int x, int y, const TbsSkinPicture& picture, const RECT& src, bool transparent,
              TbsSkinColor transparentColor)
{
    // An empty part draws nothing. Otherwise source and target have one size, so the part is not
    // scaled.
    if (IsNullRect(src)) return;
    TbsBitmapDC source(picture.Handle());
    const int w = RectWidth(src), h = RectHeight(src);
    if (transparent)
        TransparentBlt(dc, x, y, w, h, source.Ref().dc, src.left, src.top, w, h,
                       ::ColorToRGB(TColor(transparentColor)));
    else
        BitBlt(dc, x, y, w, h, source.Ref().dc, src.left, src.top, SRCCOPY);
}

} // namespace

// The extra row is the one above the tabs: CalcTabRects starts them at y 1, so a TabRect 25 high
// gives a strip of 26.
int TbsRibbon::TabStripHeight()
{
    return Skinned() ? RectHeight(tabData_->TabRect) + 1 : 24;
}

// A skin without MDI button faces (the shipped one has none) would leave
// the buttons without size: they take the default look instead.
bool TbsRibbon::SkinnedMDIButtons() { return Skinned() && !IsNullRect(tabData_->MDICloseRect); }

// One size, that of the close face, serves the MDI buttons of each kind.
void TbsRibbon::GetMDIButtonSize(int& w, int& h)
{
    if (SkinnedMDIButtons()) {
        w = RectWidth(tabData_->MDICloseRect);
        h = RectHeight(tabData_->MDICloseRect);
    } else {
        w = h = 22;
    }
}

// The skin's margins, SkinRect less ClientRect, keep their size and the page takes the rest. With
// a SkinRect 100 wide and a ClientRect from 3 to 97, a ribbon 500 wide gets left 3 and width 500 +
// 94 - 100 = 494.
void TbsRibbon::GetPageRect(int& left, int& top, int& width, int& height)
{
    GetSkinData();
    const int tsh = TabStripHeight();
    if (Skinned()) {
        const RECT& c = tabData_->ClientRect;
        const RECT& s = tabData_->SkinRect;
        left = c.left;
        top = tsh + c.top;
        width = GetWidth() + RectWidth(c) - RectWidth(s);
        height = GetHeight() + RectHeight(c) - RectHeight(s) - tsh;
    } else {
        // With the strip at 24, a ribbon 120 high has its page from y 26 to 117, leaving a border
        // of 1 pixel at the sides and 3 at the bottom.
        left = 1;
        top = tsh + 2;
        width = GetWidth() - 2;
        height = GetHeight() - tsh - 5;
    }
}

std::string TbsRibbon::TabCaption(int i) const
{
    const TbsRibbonPage* p = tabs_.Items(i)->page_;
    return p ? p->GetCaption() : std::string();
}

// Lays out the strip from both ends: buttons inward from the right edge, then MDI buttons, then
// the tabs in what is left. Captions are measured with the font selected into the canvas, so it
// must be in place before the call. The drawing methods read the rectangles and tabsCompressed_
// stored here.
void TbsRibbon::CalcTabRects(TCanvas* canvas)
{
    const int w = GetWidth();
    if (buttons_.Count() > 0 && buttonsImageList_) {
        const int bw = buttonsImageList_->GetWidth() + 6, bh = TabStripHeight() - 2;
        int x = w - 2;
        // Runs backwards so that the last button is the rightmost. At width 400 with 16-pixel
        // images, two visible buttons take 376 to 398 and 354 to 376, and rightReserve_ becomes
        // 400 - 354 + 2 = 48.
        for (int i = buttons_.Count() - 1; i >= 0; --i) {
            TbsRibbonButtonItem* b = buttons_.Items(i);
            if (!b->GetVisible()) continue;
            b->FButtonRect = RECT{x - bw, 1, x, bh + 1};
            x -= bw;
        }
        rightReserve_ = w - x + 2;
    } else {
        rightReserve_ = 5;
    }
    if (mdiButtons_.Count() > 0) {
        int bw, bh;
        GetMDIButtonSize(bw, bh);
        int x = w - rightReserve_;
        // Here the first button is the rightmost, the reverse of the loop above.
        for (int i = 0; i < mdiButtons_.Count(); ++i) {
            mdiButtons_.Items(i)->FButtonRect = RECT{x - bw, 1, x, bh + 1};
            x -= bw;
        }
        rightReserve_ = w - x + 2;
    }
    const int room = w - tabsLeft_ - rightReserve_;
    const HDC dc = canvas->GetHandle();
    int total = 0;
    for (int i = 0; i < tabs_.Count(); ++i) {
        TbsRibbonTab* t = tabs_.Items(i);
        if (!t->visible_) continue;
        t->FLayoutWidth = ribbondraw::TextWidth(dc, TabCaption(i)) + 30;
        total += t->FLayoutWidth;
    }
    // When the natural widths do not fit, visible tabs shrink by one ratio: 100 and 60 in a room
    // of 80 become 50 and 30, with 15 as the least width. If no tab is visible total is 0, but the
    // loop then skips each tab and does not reach the division.
    tabsCompressed_ = room < total;
    if (tabsCompressed_)
        for (int i = 0; i < tabs_.Count(); ++i) {
            TbsRibbonTab* t = tabs_.Items(i);
            if (!t->visible_) continue;
            t->FLayoutWidth = std::max(15, int(std::trunc(double(room) * t->FLayoutWidth / total)));
        }
    const int bottom = SkinElementIndex != -1 && tabData_ ? 1 + RectHeight(tabData_->TabRect) : 24;
    int x = tabsLeft_;
    for (int i = 0; i < tabs_.Count(); ++i) {
        TbsRibbonTab* t = tabs_.Items(i);
        if (!t->visible_) continue;
        t->FTabRect = RECT{x, 1, x + t->FLayoutWidth, bottom};
        x += t->FLayoutWidth;
    }
}

// The 6 pixels are the 3-pixel margins the callers leave on each side. A caption wider than the
// rest is not centred horizontally.
void TbsRibbon::DrawTabCaption(HDC dc, const std::string& caption, const RECT& r, int tabWidth)
{
    SetBkMode(dc, TRANSPARENT);
    if (ribbondraw::TextWidth(dc, caption) > tabWidth - 6) DrawTextVCentered(dc, caption, r);
    else DrawTextCentered(dc, caption, r);
}

// Painting also redoes the layout, through DrawStripContents, so the tab and button rectangles
// match the current size afterwards. GetSkinData comes before the first use of Skinned and
// tabData_.
void TbsRibbon::PaintRibbon(TCanvas* canvas)
{
    const int w = GetWidth(), h = GetHeight();
    if (w < 1 || h < 1) return;
    GetSkinData();
    TbsSkinData* data = UsableSkin(SkinData());
    const HDC target = canvas->GetHandle();
    const int tsh = TabStripHeight();
    int pl, pt, pw, ph;
    GetPageRect(pl, pt, pw, ph);
    TbsBitmap strip;
    TFont font;
    if (Skinned() && UseSkinFont) {
        font.SetName(tabData_->FontName);
        font.SetStyle(tabData_->FontStyle);
        font.SetHeight(tabData_->FontHeight);
    } else {
        font.Assign(*Font());
    }
    font.SetCharset(boxpaint::TextCharset(data, Font()));

    if (Skinned()) {
        const TbsDataSkinTabControl& d = *tabData_;
        // Undoes GetPageRect: the margins added back round the page give the frame, which works
        // out as (0, tsh, w, h). Its size less SkinRect's is the growth passed to
        // GrownFramePoints.
        const RECT fr{pl - d.ClientRect.left, pt - d.ClientRect.top,
                      pl + pw + (RectWidth(d.SkinRect) - d.ClientRect.right),
                      pt + ph + (RectHeight(d.SkinRect) - d.ClientRect.bottom)};
        const TbsFramePoints old{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint,
                                 d.ClientRect};
        const TbsFramePoints now =
            GrownFramePoints(old, RectWidth(fr) - RectWidth(d.SkinRect), RectHeight(fr) - RectHeight(d.SkinRect));
        TbsBitmap left, top, right, bottom;
        {
            // A picture is selected into one DC at a time: this one goes
            // before the tab faces take their own.
            TbsBitmapDC source(skinPicture_->Handle());
            // A ribbon no higher than its strip has no room for a frame. The border images then
            // stay empty, the strip is tsh rows high and the border copies are skipped.
            if (RectWidth(fr) > 0 && RectHeight(fr) > 0)
                BuildFrameBorders(old, now, left, top, right, bottom, source, d.SkinRect, RectWidth(fr),
                                  RectHeight(fr), d.LeftStretch, d.TopStretch, d.RightStretch, d.BottomStretch);
            strip.SetSize(w, top.Height() + tsh);
            // The top border lies under the tabs in the same bitmap, so a selected face taller
            // than its tab can cover it before anything reaches the target.
            if (!top.Empty()) BitBlt(strip.DC(), 0, tsh, top.Width(), top.Height(), top.DC(), 0, 0, SRCCOPY);
            if (IsNullRect(d.TabsBGRect))
                FillSolid(strip.DC(), RECT{0, 0, w, tsh}, TColor(data->SkinColors.CBtnShadow));
            else
                StretchBlt(strip.DC(), 0, 0, w, tsh, source.Ref().dc, d.TabsBGRect.left, d.TabsBGRect.top,
                           RectWidth(d.TabsBGRect), RectHeight(d.TabsBGRect), SRCCOPY);
        }
        DrawStripContents(strip, font, true);
        if (!left.Empty())
            BitBlt(target, fr.left, fr.top + top.Height(), left.Width(), left.Height(), left.DC(), 0, 0, SRCCOPY);
        if (!right.Empty())
            BitBlt(target, fr.right - right.Width(), fr.top + top.Height(), right.Width(), right.Height(), right.DC(),
                   0, 0, SRCCOPY);
        if (!bottom.Empty())
            BitBlt(target, fr.left, fr.bottom - bottom.Height(), bottom.Width(), bottom.Height(), bottom.DC(), 0, 0,
                   SRCCOPY);
        BitBlt(target, 0, 0, strip.Width(), strip.Height(), strip.DC(), 0, 0, SRCCOPY);
        // The ribbon paints the page area itself only while no tab is visible.
        if (tabs_.Count() == 0 || !HasVisibleTab()) PaintPageArea(canvas, RECT{pl, pt, pl + pw, pt + ph});
        return;
    }

    FillSolid(target, RECT{0, tsh + 2, w, h}, clBtnShadow);
    // The two extra rows belong to the border above the page; the selected tab is drawn down
    // through them.
    strip.SetSize(w, tsh + 2);
    FillSolid(strip.DC(), RECT{0, 0, w, tsh + 2}, clBtnShadow);
    if (tabs_.Count() == 0) FillSolid(target, RECT{pl, pt, pl + pw, pt + ph}, clBtnFace);
    DrawStripContents(strip, font, false);
    BitBlt(target, 0, 0, strip.Width(), strip.Height(), strip.DC(), 0, 0, SRCCOPY);
}

// Tabs, caption buttons and MDI buttons on the strip, with the captions' font.
void TbsRibbon::DrawStripContents(TbsBitmap& strip, const TFont& font, bool skinned)
{
    TCanvas* sc = strip.GetCanvas();
    sc->Font()->Assign(font);
    // The font has to be selected before CalcTabRects, which measures through this canvas. With
    // another font the tab widths would not suit the captions drawn below.
    SelectObject(strip.DC(), sc->Font()->Handle());
    CalcTabRects(sc);
    if (HasVisibleTab())
        for (int i = 0; i < tabs_.Count(); ++i) {
            // CalcTabRects passes over hidden tabs, so their rectangles may be out of date.
            if (!tabs_.Items(i)->visible_) continue;
            if (skinned) DrawSkinTab(sc, i);
            else DrawDefaultTab(sc, i);
        }
    if (buttons_.Count() > 0 && buttonsImageList_)
        for (int i = 0; i < buttons_.Count(); ++i)
            if (buttons_.Items(i)->GetVisible()) DrawButton(sc, i);
    for (int i = 0; i < mdiButtons_.Count(); ++i) DrawMDIButton(sc, i);
}

void TbsRibbon::DrawDefaultTab(TCanvas* canvas, int i)
{
    const TbsRibbonTab* t = tabs_.Items(i);
    const RECT r = t->FTabRect;
    const int tw = RectWidth(r);
    const HDC dc = canvas->GetHandle();
    if (i == tabIndex_) {
        TbsBitmap b;
        // Two rows taller than the tab's rectangle: 1 to 24 becomes 1 to 26, which covers the
        // border and joins the selected tab to the page.
        b.SetSize(tw, RectHeight(r) + 2);
        FillSolid(b.DC(), RECT{0, 0, b.Width(), b.Height()}, clBtnFace);
        TCanvas* bc = b.GetCanvas();
        bc->Font()->Assign(*canvas->Font());
        SelectObject(b.DC(), bc->Font()->Handle());
        SetTextColor(b.DC(), ::ColorToRGB(clBtnText));
        DrawTabCaption(b.DC(), TabCaption(i), RECT{3, 0, b.Width() - 3, b.Height() - 1}, tw);
        BitBlt(dc, r.left, r.top, b.Width(), b.Height(), b.DC(), 0, 0, SRCCOPY);
        return;
    }
    SetTextColor(dc, ::ColorToRGB(clBtnHighlight));
    DrawTabCaption(dc, TabCaption(i), RECT{r.left + 3, r.top, r.right - 3, r.bottom}, tw);
    // Only squeezed tabs are parted by a line. The added 1 makes it take in row r.bottom.
    if (tabsCompressed_) Line(dc, r.right, r.top, r.right, r.bottom + 1, ::ColorToRGB(cl3DDkShadow));
}

// Tries the focused, active and hot faces in that order, passing over one whose rectangle the skin
// leaves empty. While AppMenuShown() holds, the selected tab gets neither of the first two and
// looks like the others. With no face the caption goes straight onto the strip.
void TbsRibbon::DrawSkinTab(TCanvas* canvas, int i)
{
    const TbsDataSkinTabControl& d = *tabData_;
    const TbsRibbonTab* t = tabs_.Items(i);
    const RECT r = t->FTabRect;
    const int tw = RectWidth(r);
    const HDC dc = canvas->GetHandle();
    const bool selected = i == tabIndex_;
    const bool menuShown = AppMenuShown();
    const RECT* face = nullptr;
    TbsSkinColor color = d.FontColor;
    bool lowered = true; // the caption keeps off the face's last row
    if (selected && Focused() && !IsNullRect(d.FocusTabRect) && !menuShown) {
        face = &d.FocusTabRect;
        color = d.FocusFontColor;
    } else if (selected && !IsNullRect(d.ActiveTabRect) && !menuShown) {
        face = &d.ActiveTabRect;
        color = d.ActiveFontColor;
    } else if (t->FHot && !IsNullRect(d.MouseInTabRect)) {
        face = &d.MouseInTabRect;
        color = d.MouseInFontColor;
        lowered = false;
    }
    if (!face) {
        SetTextColor(dc, ::ColorToRGB(TColor(t->FHot ? d.MouseInFontColor : d.FontColor)));
        DrawTabCaption(dc, TabCaption(i), RECT{r.left + 3, r.top, r.right - 3, r.bottom}, tw);
        if (!tabsCompressed_) return;
        // The skin's divider is set into the tab's lower right corner; without one a line is drawn
        // at the right edge.
        if (IsNullRect(d.DividerRect))
            Line(dc, r.right, r.top, r.right, r.bottom, ::ColorToRGB(TColor(SkinData()->SkinColors.CBtnShadow)));
        else
            DrawPart(dc, r.right - RectWidth(d.DividerRect), r.bottom - RectHeight(d.DividerRect), *skinPicture_,
                     d.DividerRect, d.DividerTransparent, d.DividerTransparentColor);
        return;
    }
    TbsBitmap b;
    // Opened only after the branch above has returned, because DrawPart there selects the same
    // picture into a DC of its own.
    TbsBitmapDC source(skinPicture_->Handle());
    BuildHStripImage(d.TabLeftOffset, d.TabRightOffset, b, source, *face, tw, RectHeight(*face), d.TabStretchEffect);
    if (b.Empty()) return;
    TCanvas* bc = b.GetCanvas();
    bc->Font()->Assign(*canvas->Font());
    SelectObject(b.DC(), bc->Font()->Handle());
    SetTextColor(b.DC(), ::ColorToRGB(TColor(color)));
    DrawTabCaption(b.DC(), TabCaption(i), RECT{3, 0, b.Width() - 3, b.Height() - (lowered ? 1 : 0)}, tw);
    BitBlt(dc, r.left, r.top, b.Width(), b.Height(), b.DC(), 0, 0, SRCCOPY);
}

// Only a hot button gets a background, and the pressed look needs it to be hot as well. The image
// is drawn with or without one.
void TbsRibbon::DrawButton(TCanvas* canvas, int i)
{
    const TbsRibbonButtonItem* item = buttons_.Items(i);
    const RECT r = item->FButtonRect;
    const int w = RectWidth(r), h = RectHeight(r);
    const HDC dc = canvas->GetHandle();
    if (item->FHot && w > 0 && h > 0) {
        const bool pressed = item->FPressed;
        TbsBitmap b;
        b.SetSize(w, h);
        bool drawn = false;
        if (SkinElementIndex != -1) {
            // If no element is found, drawn stays false and the unpainted bitmap is not copied
            // over the strip.
            if (const TbsButtonElement e = FindButtonElement(SkinData(), "officeribbonbutton", "resizetoolbutton")) {
                TbsBitmapDC source(e.picture->Handle());
                BuildStretchedFrameImage(b, source, pressed ? e.data->DownSkinRect : e.data->ActiveSkinRect, true,
                                         e.data->ClientRect);
                drawn = true;
            }
        } else {
            FillSolid(b.DC(), RECT{0, 0, w, h}, pressed ? cl3DDkShadow : clBtnFace);
            drawn = true;
        }
        if (drawn) BitBlt(dc, r.left, r.top, w, h, b.DC(), 0, 0, SRCCOPY);
    }
    const IbsImageList* list = buttonsImageList_;
    // An index outside the list means no image. A 16 by 16 image in a 22 by 22 button lands 3
    // across and 11 - 8 + 1 = 4 down.
    if (list && item->GetImageIndex() >= 0 && item->GetImageIndex() < list->GetCount())
        list->Draw(dc, r.left + w / 2 - list->GetWidth() / 2, r.top + h / 2 - list->GetHeight() / 2 + 1,
                   item->GetImageIndex(), item->GetEnabled());
}

void TbsRibbon::DrawMDIButton(TCanvas* canvas, int i)
{
    const TbsRibbonButtonItem* item = mdiButtons_.Items(i);
    const RECT r = item->FButtonRect;
    const HDC dc = canvas->GetHandle();
    if (SkinnedMDIButtons()) {
        const TbsDataSkinTabControl& d = *tabData_;
        const RECT* normal = &d.MDICloseRect;
        const RECT* hot = &d.MDICloseActiveRect;
        const RECT* down = &d.MDICloseDownRect;
        if (item->FMDIKind == 2) {
            normal = &d.MDIRestoreRect;
            hot = &d.MDIRestoreActiveRect;
            down = &d.MDIRestoreDownRect;
        } else if (item->FMDIKind == 3) {
            normal = &d.MDIMinRect;
            hot = &d.MDIMinActiveRect;
            down = &d.MDIMinDownRect;
        }
        // The hot face is settled first, since an absent down face takes it over, and it may by
        // then be the normal one.
        if (IsNullRect(*hot)) hot = normal;
        if (IsNullRect(*down)) down = hot;
        const RECT& src = item->FHot && item->FPressed ? *down : item->FHot ? *hot : *normal;
        DrawPart(dc, r.left, r.top, *skinPicture_, src, d.MDIButtonsTransparent, d.MDIButtonsTransparentColor);
        return;
    }
    const COLORREF color = ::ColorToRGB(item->FHot || item->FPressed ? clBtnHighlight : clBtnText);
    const int x = r.left + RectWidth(r) / 2 - 5, y = r.top + RectHeight(r) / 2 - 4;
    if (item->FMDIKind == 1) DrawCloseGlyph(dc, x, y, color);
    else if (item->FMDIKind == 2) DrawRestoreGlyph(dc, x, y, color);
    else if (item->FMDIKind == 3) DrawMinimizeGlyph(dc, x, y, color);
}

void TbsRibbon::PaintPageArea(TCanvas* canvas, const RECT& r)
{
    if (GetWidth() < 1 || GetHeight() < 1) return;
    const HDC dc = canvas->GetHandle();
    GetSkinData();
    if (!Skinned()) return;
    const TbsDataSkinTabControl& d = *tabData_;
    const TbsSkinPicture* picture = skinPicture_;
    // ClientRect is relative to SkinRect, so the offsets add up: a SkinRect starting at (10, 20)
    // and a ClientRect starting at (3, 3) put the part at (13, 23).
    RECT part{d.SkinRect.left + d.ClientRect.left, d.SkinRect.top + d.ClientRect.top,
              d.SkinRect.left + d.ClientRect.right, d.SkinRect.top + d.ClientRect.bottom};
    // A separate background picture replaces the inside of the frame and is used whole.
    if (d.BGPictureIndex != -1) {
        picture = SkinData()->GetActivePicture(d.BGPictureIndex);
        if (!picture || picture->Empty()) return;
        part = RECT{0, 0, picture->Width(), picture->Height()};
    }
    TbsBitmap area;
    // CoverArea paints from the DC's origin, so the area is built at (0, 0) and then copied to r.
    area.SetSize(RectWidth(r), RectHeight(r));
    ribbondraw::CoverArea(area.DC(), *picture, part, RectWidth(r), RectHeight(r), d.StretchEffect, d.StretchType);
    BitBlt(dc, r.left, r.top, area.Width(), area.Height(), area.DC(), 0, 0, SRCCOPY);
}
