/*
 * Draws a skinned form's caption, with its background, text and quick buttons, and handles the
 * mouse over those buttons. Draw paints onto the frame, composing most states in an off-screen
 * bitmap, while DrawOnLayer paints the text and buttons onto a bitmap with alpha. Both place the
 * buttons while drawing, and the mouse methods test the cursor against those stored rectangles, so
 * a button can be hit only where it was last drawn. ActiveQuickButton, DownQuickButton and
 * MenuQuickButton hold the hovered, pressed and menu-owning indexes, with -1 for none.
 */
#include "skin/windows/bsSkinCaptionObject.h"

#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/menus/bsSkinHint.h"
#include "skin/menus/bsSkinMenus.h"

TbsSkinCaptionObject::TbsSkinCaptionObject(TbsSkinForm* form, const TbsDataSkinObject* data)
    : TbsActiveSkinObject(form, data)
{
    const auto* c = dynamic_cast<const TbsDataSkinCaption*>(data);
    // Data of another kind leaves the caption fields at their defaults.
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
    DividerRect = c->DividerRect;
    InActiveDividerRect = c->InActiveDividerRect;
    DividerTransparent = c->DividerTransparent;
    DividerTransparentColor = c->DividerTransparentColor;
    QuickButtonAlphaMaskPictureIndex = c->QuickButtonAlphaMaskPictureIndex;
}

// Stretches the skin's hover or pressed button picture to the size of r. The result is null, with
// face left untouched, when the skin has no fitting control, picture or source rectangle; callers
// then draw no face. Otherwise it returns the control, whose ClientRect the layer version needs
// for the mask.
const TbsDataSkinButtonControl* TbsSkinCaptionObject::BuildQuickButtonFace(TbsBitmap& face, const win::RECT& r,
                                                                          bool pressed)
{
    TbsSkinData* sd = Parent->GetSkinData();
    int i = sd->IndexOfControl("officequickbutton");
    // Skins without the dedicated quick button borrow the look of the tool button.
    if (i < 0) i = sd->IndexOfControl("resizetoolbutton");
    if (i < 0) return nullptr;
    const auto* b = dynamic_cast<const TbsDataSkinButtonControl*>(sd->ControlList[size_t(i)].get());
    const TbsSkinPicture* pic = b ? sd->GetActivePicture(b->PictureIndex) : nullptr;
    if (!pic || !pic->Handle() || IsNullRect(r)) return nullptr;
    const win::RECT src = pressed ? b->DownSkinRect : b->ActiveSkinRect;
    if (IsNullRect(src)) return nullptr;
    face.SetSize(RectWidth(r), RectHeight(r));
    TbsBitmapDC from(pic->Handle());
    BuildStretchedFrameImage(face, from, src, true, b->ClientRect);
    return b;
}

void TbsSkinCaptionObject::DrawQuickButtonFace(TCanvas* cnvs, const win::RECT& r, bool pressed)
{
    TbsBitmap face;
    if (!BuildQuickButtonFace(face, r, pressed)) return;
    win::BitBlt(cnvs->GetHandle(), r.left, r.top, face.Width(), face.Height(), face.DC(), 0, 0, win::SRCCOPY);
}

void TbsSkinCaptionObject::DrawQuickButtonFaceOnLayer(TbsBitmap& layer, const win::RECT& r, bool pressed)
{
    TbsBitmap face;
    const TbsDataSkinButtonControl* b = BuildQuickButtonFace(face, r, pressed);
    if (!b) return;
    // A mask the skin does not hold leaves the face opaque.
    const TbsSkinPicture* mask = QuickButtonAlphaMaskPictureIndex != -1
                                     ? Parent->GetSkinData()->GetActivePicture(QuickButtonAlphaMaskPictureIndex)
                                     : nullptr;
    if (!mask || !mask->Handle()) {
        face.SetAlpha(255);
        face.DrawToBitmap(layer, r.left, r.top);
        return;
    }
    // The mask is stretched like the face, its corners kept as wide as the face's.
    const win::RECT& cl = b->ClientRect;
    const int mw = mask->Width(), mh = mask->Height();
    // Moves the right and bottom client edges so that the mask's margins equal the face's. With a
    // SkinRect 20 wide, ClientRect.right at 16 and a mask 30 wide, the edge becomes 30 + 16 - 20 =
    // 26, which again leaves 4 pixels.
    const win::RECT maskClient{cl.left, cl.top, mw + cl.right - RectWidth(b->SkinRect),
                               mh + cl.bottom - RectHeight(b->SkinRect)};
    TbsBitmap m;
    m.SetSize(face.Width(), face.Height());
    {
        TbsBitmapDC from(mask->Handle());
        BuildStretchedFrameImage(m, from, win::RECT{0, 0, mw, mh}, true, maskClient);
    }
    // Blending with AC_SRC_ALPHA expects colours already multiplied by their alpha, so this must
    // come before the blend.
    AlphaFromMaskPremultiplied(face, m);
    if (!IsMsimg32Loaded()) return;
    win::BLENDFUNCTION blend;
    blend.AlphaFormat = win::AC_SRC_ALPHA;
    AlphaBlendFunc(layer.DC(), r.left, r.top, face.Width(), face.Height(), face.DC(), 0, 0, face.Width(),
                   face.Height(), blend);
}

// Gives the divider's source rectangle in the skin picture, or an empty one when no divider is to
// be drawn. An inactive caption falls back to the active divider if it has none of its own.
// Placing and drawing both ask here, so the space kept for the divider matches what is painted.
win::RECT TbsSkinCaptionObject::ShownDivider() const
{
    const win::RECT d = Active || IsNullRect(InActiveDividerRect) ? DividerRect : InActiveDividerRect;
    if (IsNullRect(d) || !Parent->QuickButtonsShowDivider || !ObjectPicture || !ObjectPicture->Handle())
        return win::RECT{};
    return d;
}

// Lays the visible buttons out from the left and centres them vertically. Each is the image plus 2
// pixels on every side, with a gap of 4: for 16 pixel images and x at 30, the first spans 30 to 50
// and the next starts at 54. Hidden buttons take no room and keep their old ItemRect, which is why
// hit testing also checks Visible.
void TbsSkinCaptionObject::PlaceQuickButtons()
{
    const win::RECT d = ShownDivider();
    int x = IsNullRect(d) ? ObjectRect.left : ObjectRect.left + RectWidth(d) + 6;
    const int w = Parent->QuickImageList->GetWidth(), h = Parent->QuickImageList->GetHeight();
    const int y = ObjectRect.top + RectHeight(ObjectRect) / 2 - h / 2 - 2;
    for (auto& item : Parent->QuickButtons) {
        if (!item.Visible) continue;
        item.ItemRect = win::RECT{x, y, x + w + 4, y + h + 4};
        x += w + 8;
    }
}

void TbsSkinCaptionObject::DrawQuickButtons(TCanvas* cnvs, bool faces)
{
    if (!Parent->HasQuickButtons()) return;
    IbsImageList* images = Parent->QuickImageList;
    // The divider starts 3 pixels in, and PlaceQuickButtons reserves its width plus 6, which
    // leaves 3 pixels on either side.
    if (const win::RECT d = ShownDivider(); !IsNullRect(d)) {
        TbsBitmapDC from(ObjectPicture->Handle());
        const int dy = ObjectRect.top + RectHeight(ObjectRect) / 2 - RectHeight(d) / 2;
        if (DividerTransparent)
            win::TransparentBlt(cnvs->GetHandle(), ObjectRect.left + 3, dy, RectWidth(d), RectHeight(d), from.Ref().dc,
                                d.left, d.top, RectWidth(d), RectHeight(d), ColorToRGB(DividerTransparentColor));
        else
            win::BitBlt(cnvs->GetHandle(), ObjectRect.left + 3, dy, RectWidth(d), RectHeight(d), from.Ref().dc, d.left,
                        d.top, win::SRCCOPY);
    }
    PlaceQuickButtons();
    for (auto& item : Parent->QuickButtons) {
        if (!item.Visible) continue;
        // With faces false only the images are drawn, because DrawOnLayer has already blended the
        // faces with their alpha.
        if (faces && item.Active) DrawQuickButtonFace(cnvs, item.ItemRect, item.Down);
        if (item.ImageIndex >= 0 && item.ImageIndex < images->GetCount())
            images->Draw(cnvs->GetHandle(), item.ItemRect.left + 2, item.ItemRect.top + 2, item.ImageIndex,
                         item.Enabled);
    }
}

// Finds the button under the cursor, brings the hover flags in line with it and repaints only if
// something changed. Disabled and hidden buttons cannot be hovered. The coordinates must be frame
// coordinates, like ItemRect.
void TbsSkinCaptionObject::UpdateQuickButtonHover(int x, int y)
{
    if (!Parent->HasQuickButtons()) return;
    auto& items = Parent->QuickButtons;
    OldActiveQuickButton = ActiveQuickButton;
    ActiveQuickButton = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Enabled && items[i].Visible && win::PtInRect(&items[i].ItemRect, win::POINT{x, y})) {
            ActiveQuickButton = int(i);
            break;
        }
    // The two flags differ on purpose: moved means another index than last time, changed also
    // covers a hover flag that was out of step. MouseLeave relies on this, as it resets both
    // indexes first and so gets changed without moved.
    const bool moved = ActiveQuickButton != OldActiveQuickButton;
    bool changed = moved;
    for (size_t i = 0; i < items.size(); ++i) {
        // The button whose menu is open keeps its highlight wherever the cursor goes;
        // ReleaseMenuQuickButton clears it.
        if (int(i) == MenuQuickButton) continue;
        const bool a = int(i) == ActiveQuickButton;
        if (items[i].Active != a) {
            items[i].Active = a;
            changed = true;
        }
    }
    if (changed) RepaintCaption();
    TbsSkinHint* hint = Parent->QuickButtonsShowHint ? Parent->SkinHint : nullptr;
    if (!hint) return;
    // The hint starts only on arrival at a button, so moving about inside the same one does not
    // restart its delay.
    if (moved && ActiveQuickButton >= 0 && !items[size_t(ActiveQuickButton)].Hint.empty())
        hint->ShowDelayedHint(items[size_t(ActiveQuickButton)].Hint);
    else if (changed && ActiveQuickButton < 0)
        hint->HideHint();
}

void TbsSkinCaptionObject::TrackQuickButtonMenu(const win::RECT& r, TbsSkinPopupMenu* menu)
{
    Parent->GlowLayer()->Hide();
    Parent->MenuGlowLayer()->Hide();
    win::RECT s = r;
    // PopupAtRect takes screen coordinates, while r counts from the form's corner. With the form
    // at 200, 100, a button at 8, 6 becomes 208, 106.
    win::OffsetRect(&s, Parent->Form()->GetLeft(), Parent->Form()->GetTop());
    menu->PopupAtRect(s, false);
}

void TbsSkinCaptionObject::ReleaseMenuQuickButton()
{
    auto& items = Parent->QuickButtons;
    if (MenuQuickButton < 0) return;
    // The button list may have shrunk while the menu was open, so the remembered index is checked
    // before use.
    if (MenuQuickButton < int(items.size())) {
        items[size_t(MenuQuickButton)].Down = false;
        items[size_t(MenuQuickButton)].Active = false;
    }
    MenuQuickButton = -1;
    RepaintCaption();
}

void TbsSkinCaptionObject::MouseMove(int x, int y)
{
    TbsActiveSkinObject::MouseMove(x, y);
    UpdateQuickButtonHover(x, y);
}

// Marks the button under the cursor as pressed and clears the others. A button with a menu becomes
// MenuQuickButton instead of DownQuickButton, so a release elsewhere does not lift it.
void TbsSkinCaptionObject::MouseDown(int x, int y, TMouseButton button)
{
    Parent->DoMouseDownEvent(IDName, x, y, ObjectRect, button);
    if (!Parent->HasQuickButtons() || button != TMouseButton::mbLeft) return;
    UpdateQuickButtonHover(x, y);
    auto& items = Parent->QuickButtons;
    int track = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (int(i) == ActiveQuickButton) {
            items[i].Down = true;
            // Pressing the button that already owns the open menu does not open the menu a second
            // time.
            if (items[i].PopupMenu && MenuQuickButton != int(i)) {
                MenuQuickButton = int(i);
                DownQuickButton = -1;
                track = int(i);
            } else {
                DownQuickButton = int(i);
            }
        } else {
            items[i].Down = false;
            items[i].Active = false;
        }
    }
    RepaintCaption();
    if (Parent->QuickButtonsShowHint && Parent->SkinHint) Parent->SkinHint->HideHint();
    // The menu opens last, once the indexes are set, the pressed face is painted and the hint is
    // gone.
    if (track >= 0) TrackQuickButtonMenu(items[size_t(track)].ItemRect, items[size_t(track)].PopupMenu);
}

void TbsSkinCaptionObject::MouseUp(int x, int y, TMouseButton button)
{
    Parent->DoMouseUpEvent(IDName, x, y, ObjectRect, button);
    auto& items = Parent->QuickButtons;
    if (Parent->HasQuickButtons())
        UpdateQuickButtonHover(x, y);
    else
        ActiveQuickButton = -1;
    // The release came away from every button, so the one that was pressed is lifted here. The
    // range check covers a list that became shorter between press and release.
    if (ActiveQuickButton < 0 && DownQuickButton >= 0 && DownQuickButton < int(items.size())) {
        items[size_t(DownQuickButton)].Down = false;
        items[size_t(DownQuickButton)].Active = false;
    }
    DownQuickButton = -1;
    if (ActiveQuickButton >= 0 && button == TMouseButton::mbLeft) {
        // All buttons are lifted except one under the cursor whose menu is open; that one stays
        // down until its menu closes.
        for (size_t i = 0; i < items.size(); ++i)
            if (!(int(i) == ActiveQuickButton && int(i) == MenuQuickButton)) items[i].Down = false;
        RepaintCaption();
        // The handler may change the buttons: call a copy.
        const TNotifyEvent click = items[size_t(ActiveQuickButton)].OnClick;
        if (click) click(Parent);
    }
}

// AnimationFrameRect divides by FrameCount, so the test for a positive count has to hold before it
// is called.
bool TbsSkinCaptionObject::CanAnimate() const
{
    TbsSkinData* sd = Parent->GetSkinData();
    return FrameCount > 0 && !IsNullRect(AnimateSkinRect) && ObjectPicture && sd && !sd->Empty &&
           sd->EnableSkinEffects;
}

// The strip's direction follows from its shape: if it is taller than the caption picture, the
// frames are stacked, otherwise they lie side by side. With a caption 30 high, a strip 300 high
// and 10 frames, frame 3 covers 60 to 90 from the strip's top.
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

// Gives the room for the text relative to the caption's own corner. The right margin of the skin
// picture is kept as the caption stretches: with SkinRect 200 wide, TextRect.right at 180 and the
// object 500 wide, the right edge becomes 480. The quick buttons then push the left edge in, and a
// text plate takes off its own margins.
win::RECT TbsSkinCaptionObject::CalcTextRect() const
{
    win::RECT tr = TextRect;
    if (!IsNullRect(TextRect)) {
        tr.right = RectWidth(ObjectRect) - (RectWidth(SkinRect) - TextRect.right);
        tr.left += Parent->QuickButtonsWidth();
    }
    if (!IsNullRect(FrameRect)) {
        tr.left += FrameTextRect.left;
        tr.top += FrameTextRect.top;
        tr.right -= RectWidth(FrameRect) - FrameTextRect.right;
    }
    return tr;
}

std::string TbsSkinCaptionObject::CaptionText() const { return Parent->FrameCaptionText(); }

void TbsSkinCaptionObject::RepaintCaption()
{
    // SendMessage returns only after the frame has been painted, so the flags must be set before
    // this call.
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

// Fills the bitmap, sized to the caption, with the picture part src. If the picture or src is
// missing, the bitmap gets its size but nothing is painted into it.
void TbsSkinCaptionObject::BuildCaptionBackground(TBitmap& bitmap, const win::RECT& src, const TbsSkinPicture* pic)
{
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    bitmap.SetSize(w, h);
    if (!pic || !pic->Handle() || IsNullRect(src)) return;
    TbsSkinData* sd = Parent->GetSkinData();
    // These are the widths of the ends that keep their shape, measured from the caption's edges to
    // the skin's corner points. With SkinRect.left at 10 and LeftTopPoint.x at 40, the left end is
    // 30 pixels. A corner point beyond the caption's edge gives 0 instead of a negative width.
    const int l = std::max(0, static_cast<int>(sd->LeftTopPoint.x - SkinRect.left));
    const int r = std::max(0, static_cast<int>(SkinRect.right - sd->RightTopPoint.x));
    TbsBitmapDC from(pic->Handle());
    if (l != 0 || r != 0) {
        TbsBitmap strip;
        // The strip reaches the full width at the source's height; the StretchBlt after it adjusts
        // the height alone.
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
    // The effect is worked out in the effect bitmap, so it has to be drawn back to show in the
    // caption's bitmap.
    e.Draw(bitmap.Canvas()->GetHandle(), 0, 0);
}

// Draws the text, and the plate behind it if the skin has one, with x0 and y0 as the caption's
// corner on the canvas: 0, 0 for an off-screen bitmap, the corner of ObjectRect when drawing
// straight onto the frame. An OnCaptionPaint handler replaces all of this.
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
    // Fitting may shorten the text, so it must come before the measuring that the alignment and
    // the plate depend on.
    FitTextToWidth(dc, text, RectWidth(tr));
    win::SIZE sz{};
    win::GetTextExtentPoint32(dc, text, -1, &sz);
    win::SelectObject(dc, oldFont);
    int x;
    // With quick buttons present the text is centred in the remaining room, whatever Alignment
    // says.
    if (!Parent->QuickButtons.empty() || Alignment == taCenter)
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
            // The plate grows or shrinks with the text while its margins stay. With FrameRect 60
            // wide, FrameTextRect from 10 to 50 and text 100 wide, it becomes 60 + 100 - 40 = 120
            // and starts 10 pixels left of the text.
            pw = RectWidth(FrameRect) + sz.cx - RectWidth(FrameTextRect);
            px = x - FrameTextRect.left;
        }
        if (pw > 0) {
            BuildHStripImage(FrameLeftOffset, FrameRightOffset, plate, from, src, pw, RectHeight(src), false);
            win::BitBlt(dc, px, y - FrameTextRect.top, plate.Width(), plate.Height(), plate.DC(), 0, 0, win::SRCCOPY);
        }
    }
    DrawTextPasses(cnvs, x, y, text, active, false);
}

void TbsSkinCaptionObject::DrawTextPasses(TCanvas* cnvs, int x, int y, const std::string& text, bool active,
                                          bool effectsAlways)
{
    // The light and shadow passes change the font's colour, and DrawMainText reads its colour from
    // the font, so it is kept here and put back before the last pass.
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
    DrawMainText(cnvs, x, y, text, active, effectsAlways);
}

void TbsSkinCaptionObject::DrawMainText(TCanvas* cnvs, int x, int y, const std::string& text, bool active,
                                        bool effectsAlways)
{
    const bool reflection = ReflectionEffect;
    // One effect at most is used: reflection first, then the Vista glow, then the plain glow.
    // VistaGlowEffect rules out the plain glow even where the Vista glow itself is not shown, as
    // on an inactive caption without VistaGlowInActiveEffect; the text is then drawn plainly.
    const bool vista = !reflection && VistaGlowEffect && (active || effectsAlways || VistaGlowInActiveEffect);
    const bool glow = !reflection && !VistaGlowEffect && GlowEffect && (active || effectsAlways || GlowInActiveEffect);
    if (!reflection && !vista && !glow) {
        cnvs->TextOut(x, y, text);
        return;
    }
    const win::HDC dc = cnvs->GetHandle();
    // The font, text colour and background mode are set directly on the DC, so its state is saved
    // here and restored after the effect is drawn.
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
    // The effect comes before the text, so it dulls the background only and the text keeps its own
    // colours.
    if (inactiveEffect) ApplyInactiveEffect(b);
    SetCaptionFont(b.Canvas(), textActive ? ActiveFontColor : FontColor);
    DrawCaptionText(b.Canvas(), 0, 0, textActive);
    win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, b.GetWidth(), b.GetHeight(),
                b.Canvas()->GetHandle(), 0, 0, win::SRCCOPY);
}

void TbsSkinCaptionObject::Draw(TCanvas* cnvs, bool)
{
    // DrawCaption returns early on several paths; drawing the buttons out here makes them appear
    // after each of them.
    DrawCaption(cnvs);
    // Drawn last so that no caption background covers them.
    if (SkinLoaded() && !IsNullRect(ObjectRect)) DrawQuickButtons(cnvs);
}

// Tries the ways to paint in order: a running animation frame, a morph in progress, text alone,
// and last a full background with text. Text alone is used when there is no active picture, or
// when the caption is inactive and neither morph, stretching nor animation applies; it goes
// straight over what the canvas already shows.
void TbsSkinCaptionObject::DrawCaption(TCanvas* cnvs)
{
    if (!SkinLoaded() || IsNullRect(ObjectRect)) return;
    SetCaptionFont(cnvs, Active ? ActiveFontColor : FontColor);
    if (CanAnimate() && AnimateFrame >= 1 && AnimateFrame <= FrameCount) {
        DrawOnBackground(cnvs, AnimationFrameRect(AnimateFrame), ObjectPicture, !Active, false);
        return;
    }
    // An active caption morphs until the factor reaches 1, an inactive one until it falls to 0.
    // Both images are built complete with their text, so the text colours blend along with the
    // backgrounds.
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

void TbsSkinCaptionObject::DrawCaptionTextOnLayer(TCanvas* cnvs, bool active)
{
    if (Parent->OnCaptionPaint) {
        Parent->OnCaptionPaint(cnvs, ObjectRect, active);
        return;
    }
    std::string text = CaptionText();
    if (text.empty()) return;
    // The whole caption is the text's room, less the quick buttons and the
    // room the glow needs at both ends.
    win::RECT r{0, 0, RectWidth(ObjectRect), RectHeight(ObjectRect)};
    if (Parent->HasQuickButtons()) {
        const int count = int(Parent->QuickButtons.size()), iw = Parent->QuickImageList->GetWidth();
        // Each button takes its image width plus 8. Three 16 pixel buttons without a divider move
        // the text's left edge by 3 * 24 + 5 = 77.
        r.left += IsNullRect(DividerRect) ? count * (iw + 8) + 5 : RectWidth(DividerRect) + count * (iw + 8) + 6;
    }
    if (VistaGlowEffect)
        win::InflateRect(&r, -6, 0);
    else if (GlowEffect)
        win::InflateRect(&r, -3, 0);
    const win::HDC dc = cnvs->GetHandle();
    win::HGDIOBJ oldFont = win::SelectObject(dc, cnvs->Font()->Handle());
    // A narrow caption full of buttons can leave a negative width, which is passed on as 0.
    FitTextToWidth(dc, text, std::max(RectWidth(r), 0));
    win::SIZE sz{};
    win::GetTextExtentPoint32(dc, text, -1, &sz);
    win::SelectObject(dc, oldFont);
    int x = Alignment == taLeftJustify ? r.left : Alignment == taRightJustify ? r.right - sz.cx
                                                                              : r.left + RectWidth(r) / 2 - sz.cx / 2;
    int y = r.top + RectHeight(r) / 2 - sz.cy / 2;
    // The layout so far counts from the caption's corner; the layer uses frame coordinates.
    x += ObjectRect.left;
    y += ObjectRect.top;
    cnvs->Brush()->SetStyle(TBrushStyle::bsClear);
    // On the layer the glow is drawn for an inactive form too, hence effectsAlways is true.
    DrawTextPasses(cnvs, x, y, text, active, true);
}

void TbsSkinCaptionObject::DrawOnLayer(TbsBitmap& layer)
{
    if (!SkinLoaded() || IsNullRect(ObjectRect)) return;
    // The hovered and pressed faces go first, with their own alpha; the
    // images drawn over them become opaque.
    if (Parent->HasQuickButtons()) {
        // The faces need their rectangles now, before DrawQuickButtons places the buttons again.
        PlaceQuickButtons();
        for (auto& item : Parent->QuickButtons)
            if (item.Visible && item.Active) DrawQuickButtonFaceOnLayer(layer, item.ItemRect, item.Down);
    }
    PaintOnLayer(layer, ObjectRect, [this](TCanvas* c) {
        const bool active = Parent->FormActive();
        SetCaptionFont(c, active ? ActiveFontColor : FontColor);
        DrawCaptionTextOnLayer(c, active);
        DrawQuickButtons(c, false);
    });
}

// Active is left alone, since here it selects the caption's look and hovering must not change
// that.
void TbsSkinCaptionObject::MouseEnter()
{
    MouseIn = true;
    Parent->DoMouseEnterEvent(IDName);
}

void TbsSkinCaptionObject::MouseLeave()
{
    MouseIn = false;
    Parent->DoMouseLeaveEvent(IDName);
    if (Parent->HasQuickButtons()) {
        // Both indexes are reset, and the point -1, -1 then serves as a position off the buttons:
        // hover flags still set are cleared, the caption repaints and the hint is hidden.
        ActiveQuickButton = OldActiveQuickButton = -1;
        UpdateQuickButtonHover(-1, -1);
    }
}
