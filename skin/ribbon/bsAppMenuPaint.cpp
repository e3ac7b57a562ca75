// Painting of the application menu and of its entry pages' background:
// skinned from the "appmenu" element, composed in one off-screen bitmap, or
// in system colours without a skin.

#include "skin/ribbon/bsRibbon.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "skin/boxes/bsBoxPaint.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/ribbon/bsRibbonDraw.h"

using namespace win;
using ribbondraw::FillSolid;

// Expects the caller to have selected the font and text colour into dc already; only the
// background mode is set here. The item's kind picks the image list: one list serves items with a
// page, the other the rest.
void TbsAppMenu::DrawItemContent(HDC dc, int i, const RECT& r, bool plainNoImageInset)
{
    const TbsAppMenuItem* it = items_.Items(i);
    const IbsImageList* list = it->GetPage() ? itemPageImageList_ : itemImageList_;
    const int index = it->GetImageIndex();
    SetBkMode(dc, TRANSPARENT);
    // An index outside the list falls through to the caption alone: with 4 images, 0 to 3 draw an
    // image, while -1 and 4 do not.
    if (index != -1 && list && index >= 0 && index < list->GetCount()) {
        DrawImageAndText(dc, r, -1, 0, false, it->GetEnabled(), false, list, index, it->GetCaption(), blGlyphLeft,
                         5);
        return;
    }
    RECT t = r;
    // The inset touches only the caption without an image: a rectangle from 0 to 100 is centred
    // within 3 to 97.
    if (plainNoImageInset) {
        t.left += 3;
        t.right -= 3;
    }
    DrawTextCentered(dc, it->GetCaption(), t);
}

// GetSkinData comes before the Skinned() test and before menuData_ is read. The skinned look is
// built in layers, each covering the one before: background, frame round the active page, items,
// top line, size gripper.
void TbsAppMenu::PaintAppMenu(TCanvas* canvas)
{
    const int w = GetWidth(), h = GetHeight();
    if (w < 1 || h < 1) return;
    GetSkinData();
    const HDC target = canvas->GetHandle();
    if (!Skinned()) {
        FillSolid(target, RECT{0, 0, w, h}, clBtnShadow);
        // The item painters read FItemRect, so the rectangles have to be worked out before the
        // loop.
        CalcItemRects();
        canvas->Font()->Assign(*Font());
        SelectObject(target, canvas->Font()->Handle());
        for (int i = 0; i < items_.Count(); ++i)
            if (items_.Items(i)->GetVisible()) DrawDefaultItem(canvas, i);
        return;
    }
    const TbsDataSkinAppMenu& d = *menuData_;
    TbsBitmap b;
    b.SetSize(w, h);
    if (bgPicture_)
        ribbondraw::CoverArea(b.DC(), *bgPicture_, RECT{0, 0, bgPicture_->Width(), bgPicture_->Height()}, w, h,
                              d.BGStretchEffect, kbsStretchFull);
    const RECT pr = ActivePageRect();
    if (!IsNullRect(pr)) {
        // A picture is selected into one DC at a time: each user takes its own.
        TbsBitmapDC source(skinPicture_->Handle());
        // Places the frame so that the opening described by ClientRect falls exactly on the page.
        // With a SkinRect of 100 by 80, a ClientRect of (10, 5, 90, 70) and a page at (150, 20,
        // 450, 320), the frame is (140, 15, 460, 330).
        const RECT fr{pr.left - d.ClientRect.left, pr.top - d.ClientRect.top,
                      pr.right + RectWidth(d.SkinRect) - d.ClientRect.right,
                      pr.bottom + RectHeight(d.SkinRect) - d.ClientRect.bottom};
        const TbsFramePoints old{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint,
                                 d.ClientRect};
        // The frame points move by the growth over the skin's own size; in the example above that
        // is 220 across and 235 down.
        const TbsFramePoints now =
            GrownFramePoints(old, RectWidth(fr) - RectWidth(d.SkinRect), RectHeight(fr) - RectHeight(d.SkinRect));
        TbsBitmap left, top, right, bottom;
        BuildFrameBorders(old, now, left, top, right, bottom, source, d.SkinRect, RectWidth(fr), RectHeight(fr),
                          d.LeftStretch, d.TopStretch, d.RightStretch, d.BottomStretch);
        auto put = [&](const TbsBitmap& part, int x, int y) {
            if (!part.Empty()) BitBlt(b.DC(), x, y, part.Width(), part.Height(), part.DC(), 0, 0, SRCCOPY);
        };
        // The side strips start below the top strip, so its height offsets both. The right and
        // bottom strips are placed back from the far edges by their own size.
        put(top, fr.left, fr.top);
        put(left, fr.left, fr.top + top.Height());
        put(right, fr.right - right.Width(), fr.top + top.Height());
        put(bottom, fr.left, fr.bottom - bottom.Height());
    }
    CalcItemRects();
    for (int i = 0; i < items_.Count(); ++i)
        if (items_.Items(i)->GetVisible()) DrawSkinItem(b.GetCanvas(), i);
    // Opened only after the item loop, because DrawSkinItem selects the same picture into a DC of
    // its own.
    TbsBitmapDC source(skinPicture_->Handle());
    if (!IsNullRect(d.TopLineRect)) {
        TbsBitmap line;
        BuildHStripImage(d.TopLineOffset1, d.TopLineOffset2, line, source, d.TopLineRect, w,
                         RectHeight(d.TopLineRect), true);
        if (!line.Empty()) BitBlt(b.DC(), 0, 0, line.Width(), line.Height(), line.DC(), 0, 0, SRCCOPY);
    }
    if (SizeGripVisible() && !IsNullRect(d.GripperRect)) {
        const int gw = RectWidth(d.GripperRect), gh = RectHeight(d.GripperRect);
        // The gripper sits in the bottom right corner: a grip 12 wide in a menu 400 wide starts at
        // 388. Pixels of the transparent colour leave the layers below visible.
        TransparentBlt(b.DC(), w - gw, h - gh, gw, gh, source.Ref().dc, d.GripperRect.left, d.GripperRect.top, gw, gh,
                       ::ColorToRGB(TColor(d.GripperTransparentColor)));
    }
    BitBlt(target, 0, 0, w, h, b.DC(), 0, 0, SRCCOPY);
}

// An item without a face is only text, written straight onto the shared canvas. One with a face is
// composed in its own bitmap, which is then copied to the item's top left corner.
void TbsAppMenu::DrawSkinItem(TCanvas* canvas, int i)
{
    const TbsDataSkinAppMenu& d = *menuData_;
    const TbsAppMenuItem* it = items_.Items(i);
    const RECT r = it->FItemRect;
    const bool page = it->GetPage() != nullptr;
    const bool pageActive = page && activePage_ && it->GetPage() == activePage_;
    // Being selected gives a face only to an enabled item; being hot or owning the active page is
    // enough by itself.
    bool face = it->FHot || pageActive || (i == selectedIndex_ && it->GetEnabled());
    // A page item whose top is above 30 stays plain even when hot or active: 29 gives no face, 30
    // allows one.
    if (page && r.top < 30) face = false;
    TFont font;
    if (UseSkinFont) {
        font.SetName(d.FontName);
        font.SetStyle(d.FontStyle);
    } else {
        font.Assign(*Font());
    }
    // Set after the branch above, since Assign would replace a charset set earlier. Height and
    // colour also come later, and from the skin in both cases.
    font.SetCharset(boxpaint::TextCharset(SkinData(), Font()));
    const HDC dc = canvas->GetHandle();
    if (!face) {
        font.SetHeight(page ? d.FontPageHeight : d.FontHeight);
        TbsSkinColor color = page ? d.FontPageColor : d.FontColor;
        if (!it->GetEnabled()) color = d.DisabledFontColor;
        canvas->Font()->Assign(font);
        SelectObject(dc, canvas->Font()->Handle());
        SetTextColor(dc, ::ColorToRGB(TColor(color)));
        DrawItemContent(dc, i, r, true);
        return;
    }
    TbsBitmap b;
    TbsBitmapDC source(skinPicture_->Handle());
    RECT textRect;
    if (page) {
        const RECT& src = pageActive ? d.PageItemActiveRect : d.PageItemRect;
        BuildHStripImage(d.PageItemOffset1, d.PageItemOffset2, b, source, src, RectWidth(r), RectHeight(src), true);
        font.SetHeight(d.FontPageHeight);
        font.SetColor(TColor(d.ActiveFontPageColor));
        // The height is that of the normal face even when the active one is drawn. With faces 30
        // and 34 high, the caption is centred within 30 both times and does not shift on
        // activation.
        textRect = RECT{0, 0, b.Width(), RectHeight(d.PageItemRect)};
    } else {
        BuildHStripImage(d.ItemOffset1, d.ItemOffset2, b, source, d.ItemRect, RectWidth(r), RectHeight(d.ItemRect),
                         true);
        font.SetHeight(d.FontHeight);
        font.SetColor(TColor(d.ActiveFontColor));
        textRect = RECT{0, 0, b.Width(), b.Height()};
    }
    if (b.Empty()) return;
    TCanvas* bc = b.GetCanvas();
    bc->Font()->Assign(font);
    SelectObject(b.DC(), bc->Font()->Handle());
    SetTextColor(b.DC(), ::ColorToRGB(font.GetColor()));
    DrawItemContent(b.DC(), i, textRect, false);
    BitBlt(dc, r.left, r.top, b.Width(), b.Height(), b.DC(), 0, 0, SRCCOPY);
}

// Relies on PaintAppMenu having set the canvas font, which is copied for the raised look. While
// designing, selection alone does not raise an item.
void TbsAppMenu::DrawDefaultItem(TCanvas* canvas, int i)
{
    const TbsAppMenuItem* it = items_.Items(i);
    const RECT r = it->FItemRect;
    const bool pageActive = it->GetPage() && activePage_ && it->GetPage() == activePage_;
    const HDC dc = canvas->GetHandle();
    if (!it->FHot && !pageActive && (i != selectedIndex_ || Designing())) {
        SetTextColor(dc, ::ColorToRGB(it->GetEnabled() ? clBtnHighlight : cl3DDkShadow));
        DrawItemContent(dc, i, r, true);
        return;
    }
    TbsBitmap b;
    // The face is two pixels taller than the item: one at top 40 with height 24 covers 40 up to
    // 66.
    b.SetSize(RectWidth(r), RectHeight(r) + 2);
    if (b.Empty()) return;
    const RECT all{0, 0, b.Width(), b.Height()};
    FillSolid(b.DC(), all, clBtnFace);
    TCanvas* bc = b.GetCanvas();
    bc->Font()->Assign(*canvas->Font());
    SelectObject(b.DC(), bc->Font()->Handle());
    SetTextColor(b.DC(), ::ColorToRGB(clBtnText));
    if (!it->GetPage()) DrawFrame3D(b.DC(), all, ::ColorToRGB(cl3DDkShadow), ::ColorToRGB(cl3DDkShadow));
    DrawItemContent(b.DC(), i, all, false);
    // The arrow uses clWindow, the colour PaintBackground gives an unskinned page, so the item
    // visually joins its page.
    if (pageActive)
        DrawBigArrowImage(b.DC(), RECT{b.Width() - 5, 0, b.Width(), b.Height()}, ::ColorToRGB(clWindow), 1);
    BitBlt(dc, r.left, r.top, b.Width(), b.Height(), b.DC(), 0, 0, SRCCOPY);
}

// The page has no skin lookup of its own and takes everything from the owning menu. With no menu,
// no skin or no usable picture it is filled with clWindow.
void TbsAppMenuPage::PaintBackground(HDC dc)
{
    const int w = ClientWidth(), h = GetClientRect().bottom;
    const TbsDataSkinAppMenu* d = nullptr;
    const TbsSkinPicture* picture = nullptr;
    if (ownerMenu_) {
        ownerMenu_->GetSkinData();
        if (ownerMenu_->Skinned()) {
            d = ownerMenu_->MenuData();
            picture = UsableSkin(ownerMenu_->SkinData())->GetActivePicture(d->PictureIndex);
        }
    }
    if (!d || !picture || picture->Empty()) {
        FillSolid(dc, RECT{0, 0, w, h}, clWindow);
        return;
    }
    const RECT& s = d->SkinRect;
    const RECT& c = d->ClientRect;
    // ClientRect is relative to SkinRect, so the skin's corner is added: a SkinRect starting at
    // (20, 40) with a ClientRect of (10, 5, 90, 70) reads (30, 45, 110, 110) from the picture.
    ribbondraw::CoverArea(dc, *picture, RECT{s.left + c.left, s.top + c.top, s.left + c.right, s.top + c.bottom}, w,
                          h, d->StretchEffect && w > 0 && h > 0, d->StretchType);
}
