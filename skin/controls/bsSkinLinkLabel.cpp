/*
 * Draws a label that behaves as a link: it follows the mouse through the enter and leave messages,
 * derives font and colour from that state and the skin element, and opens its address after a
 * click. DoDrawText leaves pure measuring to the base class; for real drawing it has
 * SelectLinkFont prepare the canvas font first and then writes to the device context. The hot flag
 * joins the parts: Dispatch sets it and repaints, and the drawing code reads it.
 */
#include "skin/controls/bsSkinLinkLabel.h"

#include "platform/components/Canvas.h"
#include "platform/components/Screen.h"
#include "platform/win/Gdi.h"
#include "platform/win/Shell.h"
#include "platform/win/Text.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

// ====================================================================== link label

TbsSkinLinkLabel::TbsSkinLinkLabel(TComponent* AOwner) : TbsSkinStdLabel(AOwner)
{
    TFont* f = DefaultFont();
    f->SetName("Arial");
    f->SetHeight(14);
    f->SetStyle(fsUnderline);
    Font()->Assign(*f);
    Cursor = crHandPoint;
}

void TbsSkinLinkLabel::SetUseUnderLine(bool AValue)
{
    if (AValue == useUnderLine_) return;
    useUnderLine_ = AValue;
    Invalidate();
}

void TbsSkinLinkLabel::Click()
{
    // A handler may close the form and free the label with it.
    const std::string url = URL;
    // Once this returns, no member may be read; only the local copy is used.
    TbsSkinStdLabel::Click();
    if (!url.empty()) ShellOpen(url);
}

void TbsSkinLinkLabel::Dispatch(TMessage& Message)
{
    TbsSkinStdLabel::Dispatch(Message);
    // The base class sees the message first. In the designer the label never turns hot.
    if ((Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) && !(ComponentState() & csDesigning)) {
        hot_ = Message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
}

void TbsSkinLinkLabel::SelectLinkFont(TCanvas* C, const TbsDataSkinStdLabelControl* D)
{
    TFont* f = C->Font();
    if (!D) {
        f->Assign(UseSkinFont ? *DefaultFont() : *Font());
        if (hot_) f->SetColor(DefaultActiveFontColor);
    } else {
        f->Assign(*Font());
        if (UseSkinFont) {
            f->SetName(D->FontName);
            f->SetStyle(D->FontStyle);
            f->SetHeight(D->FontHeight);
        }
        // With a glow, skinned text keeps its normal colour while hot, as the active colour goes
        // to the glow instead.
        f->SetColor(hot_ && !GlowEffect ? TColor(D->ActiveFontColor) : TColor(D->FontColor));
    }
    // One rule in every state, skinned or not: underlined exactly when asked.
    f->SetStyle(useUnderLine_ ? TFontStyles(f->GetStyle() | fsUnderline) : TFontStyles(f->GetStyle() & ~fsUnderline));
    f->SetCharset(SkinCharset(SkinData(), *DefaultFont()));
}

void TbsSkinLinkLabel::DoDrawText(RECT& R, UINT Flags)
{
    // Shifted before the measuring branch, so measuring and drawing start equally low, 7 pixels
    // down by default.
    if (GlowEffect) OffsetRect(&R, 0, GlowSize);
    // The underline does not change the text's extent: the std label measures.
    if (Flags & DT_CALCRECT) {
        TbsSkinStdLabel::DoDrawText(R, Flags);
        return;
    }
    const auto* d = FindSkinElement<TbsDataSkinStdLabelControl>(SkinData(), SkinDataName());
    std::string text = GetText();
    if (!ShowAccelChar) Flags |= DT_NOPREFIX;
    TCanvas* c = Canvas();
    SelectLinkFont(c, d);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    RealizeCanvasFont(c);
    const HDC dc = c->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    if (GetEnabled()) {
        if (hot_ && GlowEffect) {
            SetTextColor(dc, ColorToRGB(c->Font()->GetColor()));
            DrawGlowText(dc, R, text, GlowSize, ColorToRGB(d ? TColor(d->ActiveFontColor) : DefaultActiveFontColor), 0,
                         Flags);
            return;
        }
        DrawTextIn(dc, text, R, Flags, c->Font()->GetColor());
        return;
    }
    TbsSkinData* data = d ? SkinData() : nullptr;
    RECT moved = R;
    // Disabled text is embossed: the light copy goes one pixel right and down, and the dark one
    // must follow so that it lies on top.
    OffsetRect(&moved, 1, 1);
    DrawTextIn(dc, text, moved, Flags, data ? TColor(data->SkinColors.CBtnHighlight) : clBtnHighlight);
    DrawTextIn(dc, text, R, Flags, data ? TColor(data->SkinColors.CBtnShadow) : clBtnShadow);
}

