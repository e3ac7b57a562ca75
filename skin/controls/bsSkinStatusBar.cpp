/*
 * Adds a corner grip to a panel: it takes room from the client area, is painted from the skin
 * picture or as diagonal lines, and is reported to the system as a sizing corner. AdjustClientRect
 * reserves the space on the right, and GetGripRect works from the adjusted rectangle, so layout,
 * painting and hit testing share one position. All of this depends on GripExists.
 */
#include "skin/controls/bsSkinStatusBar.h"

#include "platform/components/Canvas.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

TbsSkinStatusBar::TbsSkinStatusBar(TComponent* owner) : TbsSkinPanel(owner)
{
    SetSkinDataName("statusbar");
    SetAlign(TAlign::alBottom);
    SetHeight(21);
    SetBorderStyle(bvNone);
    DrawFrameInParts = false;
}

void TbsSkinStatusBar::SetSizeGrip(bool value)
{
    sizeGrip_ = value;
    Repaint();
    // The grip takes space from the client area, so the children must be laid out again when it
    // appears or goes.
    Realign();
}

void TbsSkinStatusBar::SetSizeGripVisible(bool value)
{
    sizeGripVisible_ = value;
    Repaint();
    Realign();
}

void TbsSkinStatusBar::SetSkinData(TbsSkinData* value)
{
    TbsSkinPanel::SetSkinData(value);
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* c = dynamic_cast<TbsSkinControl*>(Controls(i))) c->SetSkinData(value);
}

void TbsSkinStatusBar::GetSkinData()
{
    TbsSkinPanel::GetSkinData();
    // The gripper fields keep their old values here, which is why the layout code tests
    // SkinElementIndex as well as the rectangle.
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinPanelControl*>(SkinData()->ControlList[SkinElementIndex].get());
    if (!d) return;
    GripperRect = d->GripperRect;
    GripperTransparent = d->GripperTransparent;
    GripperTransparentColor = d->GripperTransparentColor;
}

void TbsSkinStatusBar::AdjustClientRect(win::RECT& r)
{
    TbsSkinPanel::AdjustClientRect(r);
    if (!GripExists()) return;
    // The plain grip reserves a square: a client height of 21 takes 21 from the width.
    if (SkinElementIndex == -1 || IsNullRect(GripperRect))
        r.right -= RectHeight(r);
    else
        r.right -= RectWidth(GripperRect);
}

void TbsSkinStatusBar::GetGripRect(win::RECT& g)
{
    win::RECT a;
    GetAdjustedClientRect(a);
    // The adjusted right edge is where the reserved space begins, so the grip lies just beyond it.
    // With that corner at 285, 21 and a gripper of 15 by 12, the result is 285, 9, 300, 21.
    if (SkinElementIndex != -1 && !IsNullRect(GripperRect))
        g = {a.right, a.bottom - RectHeight(GripperRect), a.right + RectWidth(GripperRect), a.bottom};
    else
        g = {a.right + 2, a.top, a.right + RectHeight(a), a.bottom - 2};
}

void TbsSkinStatusBar::DrawGripLines(const win::RECT& g, TCanvas* c, TColor shadow, TColor light)
{
    int d = 3;
    for (int i = 0; i < RectWidth(g) / 3 + 1; ++i) {
        // Once a pair no longer fits, d stops growing and the remaining rounds are skipped as
        // well. At a width of 19 the pairs start at 3, 6, 9, 12 and 15; 18 + 2 exceeds 19.
        if (g.left + d + 2 > g.right) continue;
        c->Pen()->SetColor(shadow);
        c->MoveTo(g.left + d, g.bottom);
        c->LineTo(g.right, g.top + d);
        c->Pen()->SetColor(light);
        c->MoveTo(g.left + d + 1, g.bottom);
        c->LineTo(g.right, g.top + d + 1);
        d += 3;
    }
    c->Refresh();
}

void TbsSkinStatusBar::CreateControlDefaultImage(TbsBitmap& b)
{
    TbsSkinPanel::CreateControlDefaultImage(b);
    if (!GripExists()) return;
    win::RECT g;
    GetGripRect(g);
    DrawGripLines(g, b.GetCanvas(), clBtnShadow, clBtnHighlight);
}

void TbsSkinStatusBar::CreateControlSkinImage(TbsBitmap& b)
{
    TbsSkinPanel::CreateControlSkinImage(b);
    if (!GripExists()) return;
    win::RECT g;
    GetGripRect(g);
    // A skin without a gripper piece still gets the lines, in the skin's own colours.
    if (IsNullRect(GripperRect) || !Picture) {
        const TbsSkinData* data = SkinData();
        DrawGripLines(g, b.GetCanvas(), data->SkinColors.CBtnShadow, data->SkinColors.CBtnHighlight);
        return;
    }
    TbsBitmap piece;
    CopyPictureArea(piece, *Picture, GripperRect);
    if (piece.Empty()) return;
    if (GripperTransparent) {
        piece.SetTransparentColor(ColorToBsColor(::ColorToRGB(GripperTransparentColor)));
        piece.Transparent = true;
    }
    piece.DrawToDC(b.DC(), g.left, g.top);
}

void TbsSkinStatusBar::Dispatch(TMessage& m)
{
    if (m.Msg == win::WM_NCHITTEST && !Designing() && GripExists()) {
        // The casts to int16_t keep the sign, since screen coordinates can be negative with
        // several monitors: 0xFFF6 is -10, not 65526.
        const win::POINT screen{int16_t(m.LParam & 0xFFFF), int16_t((m.LParam >> 16) & 0xFFFF)};
        const win::POINT p = ScreenToClient(screen);
        win::RECT g;
        GetGripRect(g);
        // While the grip exists, each other point is answered as client area without asking the
        // panel.
        m.Result = IsPointInRect(g, p) ? win::HTBOTTOMRIGHT : win::HTCLIENT;
        return;
    }
    TbsSkinPanel::Dispatch(m);
}
