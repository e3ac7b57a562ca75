/*
 * Draws box, frame and line bevels from two colours straight onto the canvas, without an
 * off-screen bitmap. ChangeSkinData chooses the colours from the bound element or the system, and
 * Paint hands them to the upper-left and lower-right sides according to the style. The setters
 * store a value and ask for a repaint, so Paint works from the stored fields and the design state
 * alone.
 */
#include "skin/controls/bsSkinBevel.h"

#include "skin/data/bsDataSkinControl.h"

using namespace win;

TbsSkinBevel::TbsSkinBevel(TComponent* owner) : TGraphicControl(owner)
{
    ControlStyle |= csReplicatable;
    width_ = 50;
    height_ = 50;
}

void TbsSkinBevel::SetShape(TBevelShape v)
{
    if (v == shape_) return;
    shape_ = v;
    Invalidate();
}

void TbsSkinBevel::SetStyle(TBevelStyle v)
{
    if (v == style_) return;
    style_ = v;
    Invalidate();
}

void TbsSkinBevel::SetDividerMode(bool v)
{
    dividerMode_ = v;
    Repaint();
}

void TbsSkinBevel::SetSkinData(TbsSkinData* value)
{
    skin_.Set(value);
    // This also runs for a null model, where the lookup gives -1 and the system colours come back.
    ChangeSkinData();
}

void TbsSkinBevel::ChangeSkinData()
{
    // Resolve has to come first, since Element reads the index it stores.
    if (skin_.Resolve() < 0) {
        light_ = clBtnHighlight;
        dark_ = clBtnShadow;
    } else if (const auto* d = skin_.Element<TbsDataSkinBevel>()) {
        light_ = d->LightColor;
        dark_ = d->DarkColor;
    }
    Repaint();
}

void TbsSkinBevel::Paint()
{
    TCanvas* c = Canvas();
    const int w = width_, h = height_;
    if (ComponentState() & csDesigning) {
        // A spacer draws nothing at run time, so at design time a dotted outline shows where it
        // is.
        if (shape_ == TBevelShape::bsSpacer) {
            c->Pen()->SetStyle(TPenStyle::psDot);
            c->Pen()->SetMode(TPenMode::pmXor);
            c->Pen()->SetColor(TColor(0xFFD8CE));
            c->Brush()->SetStyle(TBrushStyle::bsClear);
            c->Rectangle(0, 0, w, h);
            return;
        }
        // An earlier spacer paint may have left the pen dotted and in Xor mode, so both are put
        // back before a visible shape is drawn.
        c->Pen()->SetStyle(TPenStyle::psSolid);
        c->Pen()->SetMode(TPenMode::pmCopy);
        c->Pen()->SetColor(clBlack);
    }
    c->Pen()->SetWidth(1);
    // Lowered puts the dark colour on the upper-left side and the light one opposite, which reads
    // as sunken; raised swaps them.
    const TColor c1 = style_ == TBevelStyle::bsLowered ? dark_ : light_;
    const TColor c2 = style_ == TBevelStyle::bsLowered ? light_ : dark_;
    // Each polyline leaves its last point undrawn, so the top-left half of a
    // frame takes the corners at bottom-left and top-right from the other.
    auto frame = [&](RECT r, TColor a, TColor b) {
        c->Pen()->SetColor(a);
        c->MoveTo(r.left, r.bottom);
        c->LineTo(r.left, r.top);
        c->LineTo(r.right, r.top);
        c->Pen()->SetColor(b);
        c->LineTo(r.right, r.bottom);
        c->LineTo(r.left, r.bottom);
    };
    auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    if (dividerMode_) {
        switch (shape_) {
        case TBevelShape::bsTopLine:
        // With w and h at 50 the rectangle is 2, 24, 48, 25: row 24 is drawn in c1 and row 25 in
        // c2, apart from the end pixels, giving the two-pixel line.
        case TBevelShape::bsBottomLine: frame({2, h / 2 - 1, w - 2, h / 2}, c1, c2); break;
        case TBevelShape::bsSpacer: break;
        // Box and frame shapes land here too, so in divider mode they become a vertical line.
        default: frame({w / 2 - 1, 2, w / 2, h - 2}, c1, c2); break;
        }
        return;
    }
    switch (shape_) {
    case TBevelShape::bsBox: frame({0, 0, w - 1, h - 1}, c1, c2); break;
    case TBevelShape::bsFrame:
        // Two one-colour rectangles, one pixel apart, make the etched groove. The c1 rectangle is
        // drawn second and wins where they cross.
        frame({1, 1, w - 1, h - 1}, c2, c2);
        frame({0, 0, w - 2, h - 2}, c1, c1);
        break;
    case TBevelShape::bsTopLine:
        // The end point is not drawn, so ending at w still paints the last column, w - 1.
        line(c1, 0, 0, w, 0);
        line(c2, 0, 1, w, 1);
        break;
    case TBevelShape::bsBottomLine:
        // For h at 50 the two lines fall on rows 48 and 49, the last ones inside the control.
        line(c1, 0, h - 2, w, h - 2);
        line(c2, 0, h - 1, w, h - 1);
        break;
    case TBevelShape::bsLeftLine:
        line(c1, 0, 0, 0, h);
        line(c2, 1, 0, 1, h);
        break;
    case TBevelShape::bsRightLine:
        line(c1, w - 2, 0, w - 2, h);
        line(c2, w - 1, 0, w - 1, h);
        break;
    case TBevelShape::bsSpacer: break;
    }
}
