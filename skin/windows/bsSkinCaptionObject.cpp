#include "skin/windows/bsSkinCaptionObject.h"

#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"

TbsSkinCaptionObject::TbsSkinCaptionObject(TbsSkinForm* form, const TbsDataSkinObject* data)
    : TbsActiveSkinObject(form, data)
{
    const auto* c = dynamic_cast<const TbsDataSkinCaption*>(data);
    if (!c) return;
    FontName = c->FontName;
    FontStyle = c->FontStyle;
    FontHeight = c->FontHeight;
    FontColor = c->FontColor;
    ActiveFontColor = c->ActiveFontColor;
    ShadowColor = c->ShadowColor;
    ActiveShadowColor = c->ActiveShadowColor;
    Shadow = c->Shadow;
    LightColor = c->LightColor;
    ActiveLightColor = c->ActiveLightColor;
    Light = c->Light;
    Alignment = c->Alignment;
    TextRect = c->TextRect;
    FrameRect = c->FrameRect;
    ActiveFrameRect = c->ActiveFrameRect;
    FrameLeftOffset = c->FrameLeftOffset;
    FrameRightOffset = c->FrameRightOffset;
    FrameTextRect = c->FrameTextRect;
    StretchEffect = c->StretchEffect;
    FullFrame = c->FullFrame;
    AnimateSkinRect = c->AnimateSkinRect;
    FrameCount = c->FrameCount;
    AnimateInterval = c->AnimateInterval;
    InActiveAnimation = c->InActiveAnimation;
    VistaGlowEffect = c->VistaGlowEffect;
    VistaGlowInActiveEffect = c->VistaGlowInActiveEffect;
    GlowEffect = c->GlowEffect;
    GlowInActiveEffect = c->GlowInActiveEffect;
    GlowSize = c->GlowSize;
    GlowColor = c->GlowColor;
    GlowActiveColor = c->GlowActiveColor;
    GlowOffset = c->GlowOffset;
    ReflectionEffect = c->ReflectionEffect;
    ReflectionColor = c->ReflectionColor;
    ReflectionActiveColor = c->ReflectionActiveColor;
    ReflectionOffset = c->ReflectionOffset;
}

bool TbsSkinCaptionObject::CanAnimate() const
{
    TbsSkinData* sd = Parent->GetSkinData();
    return FrameCount > 0 && !IsNullRect(AnimateSkinRect) && ObjectPicture && sd && !sd->Empty &&
           sd->EnableSkinEffects;
}

win::RECT TbsSkinCaptionObject::AnimationFrameRect(int n) const
{
    const win::RECT a = AnimateSkinRect;
    if (RectHeight(SkinRect) < RectHeight(a)) {
        const int h = RectHeight(a) / FrameCount;
        return win::RECT{a.left, a.top + h * (n - 1), a.right, a.top + h * n};
    }
    const int w = RectWidth(a) / FrameCount;
    return win::RECT{a.left + w * (n - 1), a.top, a.left + w * n, a.bottom};
}

win::RECT TbsSkinCaptionObject::CalcTextRect() const
{
    win::RECT tr = TextRect;
    if (!IsNullRect(TextRect)) {
        tr.right = RectWidth(ObjectRect) - (RectWidth(SkinRect) - TextRect.right);
        if (Parent->QuickButtonCount > 0 && Parent->QuickImageWidth > 0)
            tr.left += Parent->QuickButtonCount * (Parent->QuickImageWidth + 8);
    }
    if (!IsNullRect(FrameRect)) {
        tr.left += FrameTextRect.left;
        tr.top += FrameTextRect.top;
        tr.right -= RectWidth(FrameRect) - FrameTextRect.right;
    }
    return tr;
}

std::string TbsSkinCaptionObject::CaptionText() const { return Parent->Form()->GetCaption(); }

void TbsSkinCaptionObject::RepaintCaption()
{
    if (Parent->Form()->HandleAllocated()) win::SendMessage(Parent->Form()->Handle(), win::WM_NCPAINT, 0, 0);
}

void TbsSkinCaptionObject::SetCaptionFont(TCanvas* cnvs, TColor color)
{
    TFont* f = cnvs->Font();
    f->SetName(FontName);
    f->SetStyle(FontStyle);
    f->SetHeight(FontHeight);
    f->SetColor(color);
    TbsSkinData* sd = Parent->GetSkinData();
    if (sd && sd->GetResourceStrData())
        f->SetCharset(sd->GetResourceStrData()->CharSet);
    else
        f->SetCharset(Parent->DefCaptionFont()->GetCharset());
}

void TbsSkinCaptionObject::BuildCaptionBackground(TBitmap& bitmap, const win::RECT& src, const TbsSkinPicture* pic)
{
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    bitmap.SetSize(w, h);
    if (!pic || !pic->Handle() || IsNullRect(src)) return;
    TbsSkinData* sd = Parent->GetSkinData();
    const int l = std::max(0, static_cast<int>(sd->LeftTopPoint.x - SkinRect.left));
    const int r = std::max(0, static_cast<int>(SkinRect.right - sd->RightTopPoint.x));
    TbsBitmapDC from(pic->Handle());
    if (l != 0 || r != 0) {
        TbsBitmap strip;
        BuildHStripImage(l, r, strip, from, src, w, RectHeight(src), StretchEffect);
        win::StretchBlt(bitmap.Canvas()->GetHandle(), 0, 0, w, h, strip.DC(), 0, 0, strip.Width(), strip.Height(),
                        win::SRCCOPY);
    } else {
        win::StretchBlt(bitmap.Canvas()->GetHandle(), 0, 0, w, h, from.Ref().dc, src.left, src.top, RectWidth(src),
                        RectHeight(src), win::SRCCOPY);
    }
}

void TbsSkinCaptionObject::ApplyInactiveEffect(TBitmap& bitmap)
{
    TbsSkinData* sd = Parent->GetSkinData();
    if (!sd->AutoRenderingInActiveImage || !bitmap.Handle()) return;
    TbsEffectBmp e = TbsEffectBmp::CreateFromHandle(bitmap.Handle());
    switch (sd->InActiveEffect) {
    case ieBrightness: e.ChangeBrightness(0.5); break;
    case ieDarkness: e.ChangeDarkness(0.3); break;
    case ieGrayScale: e.GrayScale(); break;
    case ieNoise: e.AddNoise(50); break;
    case ieSplitBlur: e.SplitBlur(1); break;
    case ieInvert: e.Invert(); break;
    }
    e.Draw(bitmap.Canvas()->GetHandle(), 0, 0);
}

void TbsSkinCaptionObject::DrawCaptionText(TCanvas* cnvs, int x0, int y0, bool active)
{
    if (Parent->OnCaptionPaint) {
        Parent->OnCaptionPaint(cnvs, ObjectRect, active);
        return;
    }
    std::string text = CaptionText();
    if (text.empty() || IsNullRect(TextRect)) return;
    const win::RECT tr = CalcTextRect();
    const win::HDC dc = cnvs->GetHandle();
    cnvs->Font()->Handle();
    win::HGDIOBJ oldFont = win::SelectObject(dc, cnvs->Font()->Handle());
    FitTextToWidth(dc, text, RectWidth(tr));
    win::SIZE sz{};
    win::GetTextExtentPoint32(dc, text, -1, &sz);
    win::SelectObject(dc, oldFont);
    int x;
    if (Parent->QuickButtonCount > 0 || Alignment == taCenter)
        x = tr.left + RectWidth(tr) / 2 - sz.cx / 2;
    else if (Alignment == taLeftJustify)
        x = tr.left;
    else
        x = tr.right - sz.cx;
    int y = tr.top + RectHeight(tr) / 2 - sz.cy / 2;
    x += x0;
    y += y0;
    if (FontHeight % 2 != 0) --y;
    cnvs->Brush()->SetStyle(TBrushStyle::bsClear);
    if (!IsNullRect(FrameRect) && ObjectPicture && ObjectPicture->Handle()) {
        const win::RECT src = active && !IsNullRect(ActiveFrameRect) ? ActiveFrameRect : FrameRect;
        TbsBitmapDC from(ObjectPicture->Handle());
        TbsBitmap plate;
        int px = 0, pw = 0;
        if (FullFrame) {
            pw = RectWidth(ObjectRect) - 2 * Parent->ButtonsOffset;
            px = x0 + Parent->ButtonsOffset;
        } else {
            pw = RectWidth(FrameRect) + sz.cx - RectWidth(FrameTextRect);
            px = x - FrameTextRect.left;
        }
        if (pw > 0) {
            BuildHStripImage(FrameLeftOffset, FrameRightOffset, plate, from, src, pw, RectHeight(src), false);
            win::BitBlt(dc, px, y - FrameTextRect.top, plate.Width(), plate.Height(), plate.DC(), 0, 0, win::SRCCOPY);
        }
    }
    const TColor main = cnvs->Font()->GetColor();
    if (Light) {
        cnvs->Font()->SetColor(active ? ActiveLightColor : LightColor);
        cnvs->TextOut(x - 1, y - 1, text);
    }
    if (Shadow) {
        cnvs->Font()->SetColor(active ? ActiveShadowColor : ShadowColor);
        cnvs->TextOut(x + 1, y + 1, text);
    }
    cnvs->Font()->SetColor(main);
    DrawMainText(cnvs, x, y, text, active);
}

void TbsSkinCaptionObject::DrawMainText(TCanvas* cnvs, int x, int y, const std::string& text, bool active)
{
    const bool reflection = ReflectionEffect;
    const bool vista = !reflection && VistaGlowEffect && (active || VistaGlowInActiveEffect);
    const bool glow = !reflection && !VistaGlowEffect && GlowEffect && (active || GlowInActiveEffect);
    if (!reflection && !vista && !glow) {
        cnvs->TextOut(x, y, text);
        return;
    }
    const win::HDC dc = cnvs->GetHandle();
    const int saved = win::SaveDC(dc);
    win::SelectObject(dc, cnvs->Font()->Handle());
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, ColorToRGB(cnvs->Font()->GetColor()));
    win::SIZE sz{};
    win::GetTextExtentPoint32(dc, text, -1, &sz);
    const win::RECT r{x, y, x + sz.cx, y + sz.cy};
    const win::UINT format = win::DT_LEFT | win::DT_SINGLELINE | win::DT_NOPREFIX;
    if (reflection)
        DrawReflectionText(dc, r, text, ColorToRGB(active ? ReflectionActiveColor : ReflectionColor), ReflectionOffset,
                           format);
    else if (vista)
        DrawVistaGlowTextLarge(dc, r, win::AnsiToWide(text), ColorToRGB(active ? GlowActiveColor : GlowColor), format);
    else
        DrawGlowTextW(dc, r, win::AnsiToWide(text), GlowSize, ColorToRGB(active ? GlowActiveColor : GlowColor),
                      GlowOffset, format);
    win::RestoreDC(dc, saved);
    cnvs->Refresh();
}

void TbsSkinCaptionObject::DrawOnBackground(TCanvas* cnvs, const win::RECT& src, const TbsSkinPicture* pic,
                                            bool textActive, bool inactiveEffect)
{
    TBitmap b;
    BuildCaptionBackground(b, src, pic);
    if (inactiveEffect) ApplyInactiveEffect(b);
    SetCaptionFont(b.Canvas(), textActive ? ActiveFontColor : FontColor);
    DrawCaptionText(b.Canvas(), 0, 0, textActive);
    win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, b.GetWidth(), b.GetHeight(),
                b.Canvas()->GetHandle(), 0, 0, win::SRCCOPY);
}

void TbsSkinCaptionObject::Draw(TCanvas* cnvs, bool)
{
    if (!SkinLoaded() || IsNullRect(ObjectRect)) return;
    SetCaptionFont(cnvs, Active ? ActiveFontColor : FontColor);
    if (CanAnimate() && AnimateFrame >= 1 && AnimateFrame <= FrameCount) {
        DrawOnBackground(cnvs, AnimationFrameRect(AnimateFrame), ObjectPicture, !Active, false);
        return;
    }
    if (((Active && MorphFactor < 1) || (!Active && MorphFactor > 0)) && CanMorph()) {
        TBitmap a, b;
        BuildCaptionBackground(a, SkinRect, Picture);
        SetCaptionFont(a.Canvas(), FontColor);
        DrawCaptionText(a.Canvas(), 0, 0, false);
        BuildCaptionBackground(b, ActiveSkinRect, ObjectPicture);
        SetCaptionFont(b.Canvas(), ActiveFontColor);
        DrawCaptionText(b.Canvas(), 0, 0, true);
        TbsEffectBmp ea = TbsEffectBmp::CreateFromHandle(a.Handle());
        TbsEffectBmp eb = TbsEffectBmp::CreateFromHandle(b.Handle());
        ea.Morph(eb, MorphFactor);
        ea.Draw(a.Canvas()->GetHandle(), 0, 0);
        if (!Active) ApplyInactiveEffect(a);
        win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, a.GetWidth(), a.GetHeight(),
                    a.Canvas()->GetHandle(), 0, 0, win::SRCCOPY);
        return;
    }
    if (IsNullRect(ActiveSkinRect) || (!Active && !CanMorph() && !StretchEffect && !CanAnimate())) {
        DrawCaptionText(cnvs, ObjectRect.left, ObjectRect.top, Active);
        return;
    }
    if (!Active)
        DrawOnBackground(cnvs, SkinRect, Picture, false, true);
    else
        DrawOnBackground(cnvs, ActiveSkinRect, ObjectPicture, true, false);
}

void TbsSkinCaptionObject::MouseEnter()
{
    MouseIn = true;
    Parent->DoMouseEnterEvent(IDName);
}

void TbsSkinCaptionObject::MouseLeave()
{
    MouseIn = false;
    Parent->DoMouseLeaveEvent(IDName);
}
