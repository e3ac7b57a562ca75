/*
 * Draws and measures a label's text in the skin's font through one routine, DoDrawText, so the
 * size found and the text painted agree. Paint measures first when the text is not at the top,
 * then draws; AdjustSkinBounds measures to fit the control. Each pass re-reads the skin element
 * and then has SelectTextFont load the canvas font, since a measurement in another font would give
 * wrong bounds.
 */
#include "skin/controls/bsSkinStdLabel.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"

using namespace win;

TbsSkinStdLabel::TbsSkinStdLabel(TComponent* owner) : TLabel(owner), defaultFont_(std::make_unique<TFont>())
{
    SetTransparent(true);
}

void TbsSkinStdLabel::SetEllipsType(TbsEllipsType v)
{
    if (v == ellipsType_) return;
    ellipsType_ = v;
    Invalidate();
}

void TbsSkinStdLabel::SetSkinData(TbsSkinData* value)
{
    skin_.Set(value);
    if (value) ChangeSkinData();
}

void TbsSkinStdLabel::GetSkinData()
{
    skin_.Resolve();
    // Without a matching element the font fields keep their last values, at first Arial with
    // height 14.
    if (const auto* d = skin_.Element<TbsDataSkinStdLabelControl>()) {
        fontName_ = d->FontName;
        fontColor_ = d->FontColor;
        fontStyle_ = d->FontStyle;
        fontHeight_ = d->FontHeight;
    }
}

void TbsSkinStdLabel::ChangeSkinData()
{
    GetSkinData();
    if (GetAutoSize()) AdjustSkinBounds();
    Repaint();
}

void TbsSkinStdLabel::SelectTextFont(TCanvas* c)
{
    TFont* f = c->Font();
    if (!Skinned()) {
        f->Assign(UseSkinFont ? *defaultFont_ : *Font());
    } else {
        if (UseSkinFont) {
            // The label's own font supplies whatever the skin does not set; name, style and height
            // must follow the Assign or it would overwrite them.
            f->Assign(*Font());
            f->SetName(fontName_);
            f->SetStyle(fontStyle_);
            f->SetHeight(fontHeight_);
        } else {
            f->Assign(*Font());
        }
        f->SetColor(UseSkinColor ? fontColor_ : Font()->GetColor());
    }
    TbsSkinData* data = skin_.Data();
    // Set last for the same reason: both branches above assign a whole font, charset included.
    f->SetCharset(data && data->GetResourceStrData() ? data->GetResourceStrData()->CharSet
                                                     : defaultFont_->GetCharset());
}

void TbsSkinStdLabel::DoDrawText(RECT& r, UINT flags)
{
    GetSkinData();
    std::string text = GetText();
    // Empty text, or a lone "&" taken as a prefix, would measure without a line's height; the
    // added blank keeps an auto-sized label one line high.
    if ((flags & DT_CALCRECT) && (text.empty() || (ShowAccelChar && text == "&"))) text += ' ';
    if (!ShowAccelChar) flags |= DT_NOPREFIX;
    if (ellipsType_ == bsetEndEllips) flags |= DT_END_ELLIPSIS;
    else if (ellipsType_ == bsetPathEllips) flags |= DT_PATH_ELLIPSIS;

    if (flags & DT_CALCRECT) {
        // Measured off screen: the label may have no parent to draw on yet.
        TCanvas m;
        HDC mdc = CreateCompatibleDC(0);
        m.SetHandle(mdc);
        SelectTextFont(&m);
        // Puts the font into the memory DC; without it DrawText would measure in the DC's default
        // font.
        m.TextExtent("");
        DrawText(mdc, text, -1, &r, flags);
        m.SetHandle(0);
        DeleteDC(mdc);
        return;
    }
    TCanvas* c = Canvas();
    SelectTextFont(c);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    HDC dc = c->GetHandle();
    c->TextExtent(""); // selects the font into the DC
    SetBkMode(dc, TRANSPARENT);
    if (GetEnabled()) {
        SetTextColor(dc, ColorToRGB(c->Font()->GetColor()));
        DrawText(dc, text, -1, &r, flags);
        return;
    }
    TbsSkinData* data = Skinned() ? skin_.Data() : nullptr;
    RECT moved = r;
    OffsetRect(&moved, 1, 1);
    SetTextColor(dc, ColorToRGB(data ? TColor(data->SkinColors.CBtnHighlight) : clBtnHighlight));
    DrawText(dc, text, -1, &moved, flags);
    SetTextColor(dc, ColorToRGB(data ? TColor(data->SkinColors.CBtnShadow) : clBtnShadow));
    DrawText(dc, text, -1, &r, flags);
}

void TbsSkinStdLabel::Paint()
{
    TCanvas* c = Canvas();
    const RECT client{0, 0, width_, height_};
    if (!GetTransparent()) {
        c->Brush()->SetColor(GetColor());
        c->FillRect(client);
    }
    RECT r = client;
    if (GetLayout() != TTextLayout::tlTop) {
        RECT calc = client;
        DoDrawText(calc, DrawFlags() | DT_CALCRECT);
        // In a label 40 high with text 16 high, 24 are spare: centred text starts at 12, bottom
        // text at 24.
        const int spare = RectH(client) - RectH(calc);
        r.top += GetLayout() == TTextLayout::tlCenter ? spare / 2 : spare;
    }
    DoDrawText(r, DrawFlags());
}

void TbsSkinStdLabel::AdjustSkinBounds()
{
    if (!GetAutoSize() || (ComponentState() & csLoading)) return;
    // With word wrap the width is fixed and only the height is measured; otherwise the width
    // starts at 0 and DrawText widens it to the text.
    RECT r{0, 0, GetWordWrap() ? width_ : 0, 0};
    DoDrawText(r, DrawFlags() | DT_CALCRECT);
    int left = left_;
    // Keeps the right edge in place: at left 10 and width 100, text 60 wide moves left to 50, and
    // the edge stays at 110.
    if (GetAlignment() == TAlignment::taRightJustify) left = left_ + width_ - RectW(r);
    SetBounds(left, top_, RectW(r), RectH(r));
}

void TbsSkinStdLabel::Dispatch(TMessage& m)
{
    TLabel::Dispatch(m);
    // The framework measured in the label's own font; measure again in the
    // font this label draws with.
    if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) AdjustSkinBounds();
}
