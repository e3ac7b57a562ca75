/*
 * Shared behaviour of skinned buttons: reading skin values, hover and frame effects, press and
 * release, glyph and caption drawing, and attached menus. A control hands its parts to
 * TbsButtonCore, which works on them by reference; TbsButtonMotion holds the mouse and timer state
 * and reaches the control through functions such as ButtonSetDown, MotionClick and MotionRepaint.
 * Pointer changes start a morph, whose factor runs from 0 (normal face) to 1 (active face), or a
 * frame animation, and each tick asks for a repaint. ReadSkin and PaintMorph then turn that state
 * into the face to draw. The timers and menu callbacks point back here, so Release has to run
 * before the button goes.
 */
#include "skin/controls/bsButtonCore.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/controls/bsSkinMenuButton.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

// Creates the timer on first use and reuses it later, so owner matters only the first time. It is
// off while the interval and the handler change, and turning it on again starts a full interval.
void RestartButtonTimer(TTimer*& timer, TComponent* owner, win::UINT interval, TNotifyEvent tick)
{
    if (!timer) timer = new TTimer(owner);
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->SetOnTimer(std::move(tick));
    timer->SetEnabled(true);
}

void DrawMorphedFaces(win::HDC dc, const TbsBitmap& from, const TbsBitmap& to, TbsMorphKind kind, double kf)
{
    // a is both the starting face and the result: each morph changes it in place towards b, and it
    // alone is drawn.
    TbsEffectBmp a = TbsEffectBmp::CreateFromHandle(from.Handle());
    const TbsEffectBmp b = TbsEffectBmp::CreateFromHandle(to.Handle());
    switch (kind) {
    case mkGradient: a.MorphGrad(b, kf); break;
    case mkLeftGradient: a.MorphLeftGrad(b, kf); break;
    case mkRightGradient: a.MorphRightGrad(b, kf); break;
    case mkLeftSlide: a.MorphLeftSlide(b, kf); break;
    case mkRightSlide: a.MorphRightSlide(b, kf); break;
    case mkPush: a.MorphPush(b, kf); break;
    default: a.Morph(b, kf); break;
    }
    a.Draw(dc, 0, 0);
}

void TbsButtonSkinValues::ReadButtonValues(const TbsDataSkinButtonControl& d, const win::RECT& skinRect)
{
    FontName = d.FontName;
    FontStyle = d.FontStyle;
    FontHeight = d.FontHeight;
    FontColor = d.FontColor;
    ActiveFontColor = d.ActiveFontColor;
    DownFontColor = d.DownFontColor;
    // A disabled colour equal to the normal one counts as not given and becomes gray, so that a
    // disabled button can be told apart.
    DisabledFontColor = d.DisabledFontColor == d.FontColor ? TbsSkinColor(clGray) : d.DisabledFontColor;
    // The order matters, since each missing face falls back on the one before it: active on
    // normal, then down on active. With both missing, all three are skinRect. The menu marker
    // rectangles further down form the same chain.
    ActiveSkinRect = IsNullRect(d.ActiveSkinRect) ? skinRect : d.ActiveSkinRect;
    DownSkinRect = IsNullRect(d.DownSkinRect) ? ActiveSkinRect : d.DownSkinRect;
    // The disabled and focused faces get no fallback, so they can stay null and users of them have
    // to test for that.
    DisabledSkinRect = d.DisabledSkinRect;
    FocusedSkinRect = d.FocusedSkinRect;
    Morphing = d.Morphing;
    MorphKind = d.MorphKind;
    AnimateSkinRect = d.AnimateSkinRect;
    FrameCount = d.FrameCount;
    AnimateInterval = d.AnimateInterval;
    ShowFocus = d.ShowFocus;
    MenuMarkerFlatRect = d.MenuMarkerFlatRect;
    MenuMarkerRect = d.MenuMarkerRect;
    MenuMarkerActiveRect = IsNullRect(d.MenuMarkerActiveRect) ? MenuMarkerRect : d.MenuMarkerActiveRect;
    MenuMarkerDownRect = IsNullRect(d.MenuMarkerDownRect) ? MenuMarkerActiveRect : d.MenuMarkerDownRect;
    MenuMarkerTransparentColor = d.MenuMarkerTransparentColor;
    GlowLayerPictureIndex = d.GlowLayerPictureIndex;
    GlowLayerMaskPictureIndex = d.GlowLayerMaskPictureIndex;
    GlowLayerOffsetLeft = d.GlowLayerOffsetLeft;
    GlowLayerOffsetRight = d.GlowLayerOffsetRight;
    GlowLayerOffsetTop = d.GlowLayerOffsetTop;
    GlowLayerOffsetBottom = d.GlowLayerOffsetBottom;
    GlowLayerShowOffsetX = d.GlowLayerShowOffsetX;
    GlowLayerShowOffsetY = d.GlowLayerShowOffsetY;
    GlowLayerAlphaBlendValue = d.GlowLayerAlphaBlendValue;
}

TColor TbsButtonSkinValues::FaceColor(bool enabled, bool useSkinFontColor, TColor defaultColor, bool aDown,
                                      bool aMouseIn) const
{
    // The default colour replaces the skin's only while the button is enabled; a disabled button
    // takes the skin's disabled colour either way.
    if (enabled && !useSkinFontColor) return defaultColor;
    if (!enabled) return DisabledFontColor;
    // A button that is down with the pointer elsewhere falls through to the normal colour.
    if (aDown && aMouseIn) return DownFontColor;
    return aMouseIn ? ActiveFontColor : FontColor;
}

// n counts from 1 and count must not be 0, since it divides. A strip wider than the face holds its
// frames side by side, otherwise they are stacked. For a strip from 0 to 300 with 3 frames, frame
// 2 is 100..200.
win::RECT FrameStripCell(const win::RECT& strip, int count, int n, const win::RECT& face)
{
    win::RECT cell = strip;
    if (RectWidth(strip) > RectWidth(face)) {
        const int w = RectWidth(strip) / count;
        cell.left = strip.left + w * (n - 1);
        cell.right = strip.left + w * n;
    } else {
        const int h = RectHeight(strip) / count;
        cell.top = strip.top + h * (n - 1);
        cell.bottom = strip.top + h * n;
    }
    return cell;
}

win::RECT TbsButtonSkinValues::AnimationCell(int n, const win::RECT& skinRect) const
{
    return FrameStripCell(AnimateSkinRect, FrameCount, n, skinRect);
}


bool SkinEffectsOn(TbsSkinData* data)
{
    const TbsSkinData* d = UsableSkin(data);
    return d && d->EnableSkinEffects;
}

void TbsMorphStepper::Start(TComponent* owner, Hooks hooks)
{
    // A running morph is not restarted. Tick asks Hot() each time, so a pointer that turns back
    // reverses the fade from where it stands.
    if (Running()) return;
    hooks_ = std::move(hooks);
    RestartButtonTimer(timer_, owner, 20, [this](TObject*) { Tick(); });
}

void TbsMorphStepper::Tick()
{
    const bool hot = hooks_.Hot();
    // When morphing stops being possible midway, the factor jumps to its end value and the timer
    // stops.
    if (!hooks_.CanMorph()) {
        kf_ = hot ? 1 : 0;
        Stop();
        return;
    }
    // Steps of 0.2 land on 1 or 0 within floating-point noise.
    if (hot && kf_ < 1 - 1e-9) {
        // At 20 ms a tick, five ticks lead from 0 to 1, about 100 ms; one more tick settles the
        // value and stops the timer.
        kf_ += 0.2;
    } else if (!hot && kf_ > 1e-9) {
        kf_ -= 0.2;
    } else {
        // Setting the exact end value matters because PaintMorph compares with 0 and 1 without
        // tolerance. The repaint below then shows the plain face.
        kf_ = hot ? 1 : 0;
        Stop();
    }
    hooks_.Repaint();
}

// ---------------------------------------------------------------- motion

void TbsButtonMotion::LeftPress()
{
    MousePressed = true;
    // Group 0 is an independent button that clicks on release; any other group clicks as soon as
    // it is pressed.
    const int32_t group = ButtonGroup();
    if (!ButtonIsDown()) {
        MouseIn = true;
        ButtonSetDown(true);
        if (ButtonCheckedMode()) {
            // Tells LeftRelease that this press did the checking, so the release belonging to it
            // does not uncheck the button again.
            JustChecked = true;
            MotionClick();
        } else if (RepeatMode && group == 0) {
            StartRepeat();
        } else if (group != 0) {
            MotionClick();
        }
        // The press that put the button down must not also let it up; only a later press on a
        // button already down sets this flag.
        UpOnRelease = false;
    } else if (group != 0) {
        UpOnRelease = true;
    }
}

void TbsButtonMotion::LeftRelease()
{
    MousePressed = false;
    if (ButtonCheckedMode()) {
        if (JustChecked) {
            // The first release after checking only uses up the mark. The release of the next
            // press unchecks and clicks.
            JustChecked = false;
        } else {
            ButtonSetDown(false);
            MotionClick();
        }
    } else if (ButtonGroup() == 0) {
        // Read before ButtonSetDown clears it, as the click depends on the button having been
        // down.
        const bool wasDown = ButtonIsDown();
        if (MouseIn) {
            ButtonSetDown(false);
            if (RepeatRunning()) StopRepeat();
            // In repeat mode this click comes on top of those from the timer: three repeat clicks
            // and a release over the button make four.
            if (wasDown) MotionClick();
        } else {
            // Released away from the button, it comes up without a click.
            ButtonDropDown();
            StopRepeat();
        }
    } else if (ButtonIsDown() && AllowAllUp && UpOnRelease && MouseIn) {
        // A grouped button comes up only if the group may be empty, the press began on a button
        // already down and the pointer is still on it.
        ButtonSetDown(false);
        MotionClick();
    }
}

void TbsButtonMotion::StartMorph()
{
    morph_.Start(MotionOwner(), {[this] { return MotionHot(); }, [this] { return MotionCanMorph(); },
                                 [this] { MotionRepaint(); }});
}

void TbsButtonMotion::StartAnimation(bool forward)
{
    // Has to come first, because it sets AnimationFrame to 0 and the starting frame is chosen
    // afterwards.
    StopAnimation();
    AnimationForward = forward;
    AnimationFrame = forward ? 1 : MotionFrameCount();
    const int32_t interval = MotionAnimateInterval();
    // An interval of zero or less is raised to 1, so no negative number is turned into a huge
    // unsigned one.
    RestartButtonTimer(animationTimer_, MotionOwner(), win::UINT(interval > 0 ? interval : 1),
                       [this](TObject*) { AnimationTick(); });
}

void TbsButtonMotion::StopAnimation()
{
    AnimationFrame = 0;
    StopButtonTimer(animationTimer_);
}

void TbsButtonMotion::AnimationTick()
{
    const int32_t count = MotionFrameCount();
    if (AnimationForward) {
        // With 3 frames the ticks lead from 1 to 2, 3 and 4, and 4 ends the run. ReadSkin shows a
        // frame only within 1..FrameCount, so the last repaint already draws the ordinary face.
        // Backwards the run goes from 3 to 2, 1 and 0.
        if (AnimationFrame <= count) {
            ++AnimationFrame;
            MotionRepaint();
        }
        if (AnimationFrame > count) StopAnimation();
    } else {
        if (AnimationFrame >= 0) {
            --AnimationFrame;
            MotionRepaint();
        }
        if (AnimationFrame <= 0) StopAnimation();
    }
}

void TbsButtonMotion::StartRepeat()
{
    // MouseEntered starts the repeat through here too, so a pointer coming back to a held button
    // waits the full 500 ms again.
    repeatDelay_ = true;
    RestartButtonTimer(repeatTimer_, MotionOwner(), 500, [this](TObject*) { RepeatTick(); });
}

void TbsButtonMotion::RepeatTick()
{
    // The first tick only switches to the repeat interval.
    if (repeatDelay_) {
        repeatDelay_ = false;
        const int32_t interval = MotionRepeatInterval();
        repeatTimer_->SetInterval(win::UINT(interval > 0 ? interval : 1));
        return;
    }
    MotionClick();
}

// ---------------------------------------------------------------- the core

TbsButtonCore::TbsButtonCore(TbsButtonParts parts, int32_t imageIndex)
    : parts_(std::move(parts)), glyph_(std::make_unique<TBitmap>()), imageIndex_(imageIndex)
{
}

void TbsButtonCore::Release()
{
    // The menu's callback holds a pointer to this core and the menu can live longer, so it is
    // taken away; the timers are stopped for the same reason.
    if (imagesMenu_) imagesMenu_->OnInternalChange = nullptr;
    parts_.Motion.StopMorph();
    parts_.Motion.StopRepeat();
    parts_.Motion.StopAnimation();
}

// Returns the group index that goes with the new mode, or nothing if the present one can stay;
// GroupIndex itself is not written here. Turning the mode on gives -1, and turning it off gives 0
// only if the index is still -1, so a group index of 5 is kept.
std::optional<int32_t> TbsButtonCore::SetCheckedMode(bool value)
{
    if (value == CheckedMode) return std::nullopt;
    CheckedMode = value;
    if (value) return -1;
    if (GroupIndex == -1) return 0;
    return std::nullopt;
}

void TbsButtonCore::SetDown(bool value)
{
    Down = value;
    if (CanMorph()) {
        // A press shows the full effect at once and stops any fade. On release the fade starts
        // from 1 and runs down only if the button is no longer hot.
        parts_.Motion.MorphKf = 1;
        if (value)
            parts_.Motion.StopMorph();
        else
            parts_.Motion.StartMorph();
    }
}

void TbsButtonCore::SetGlyph(const TBitmap& value)
{
    glyph_->Assign(value);
    parts_.Control.Repaint();
}

void TbsButtonCore::SetNumGlyphs(TbsNumGlyphs value)
{
    numGlyphs_ = value < 1 ? 1 : value > 4 ? 4 : value;
    parts_.Control.Repaint();
}

void TbsButtonCore::SetMargin(int32_t value)
{
    // Values below -1 are ignored, whereas SetNumGlyphs moves its value to the nearest limit.
    if (value >= -1) Change(margin_, value);
}

void TbsButtonCore::SetSpacing(int32_t value) { Change(spacing_, value); }

void TbsButtonCore::SetLayout(TbsButtonLayout value) { Change(layout_, value); }

void TbsButtonCore::SetImageIndex(int32_t value) { Change(imageIndex_, value); }

void TbsButtonCore::SetImagesMenu(TbsSkinImagesMenu* value)
{
    if (imagesMenu_ == value) return;
    if (imagesMenu_) {
        // The old menu's callback would otherwise go on repainting this control for a menu it no
        // longer uses.
        imagesMenu_->OnInternalChange = nullptr;
        imagesMenu_->RemoveFreeNotification(&parts_.Control);
    }
    imagesMenu_ = value;
    if (value) {
        // Makes the menu report its own destruction to the control, which is when
        // ImagesMenuRemoved drops the pointer.
        value->FreeNotification(&parts_.Control);
        value->OnInternalChange = [this](TObject*) { parts_.Control.Repaint(); };
    }
    parts_.Control.Repaint();
}

bool TbsButtonCore::ImagesMenuRemoved(TComponent* component, TOperation operation)
{
    // The last test matters when no menu is set: a null component would then equal the null
    // pointer. True tells the caller that the menu was the one removed.
    if (operation != TOperation::opRemove || component != imagesMenu_ || !component) return false;
    imagesMenu_ = nullptr;
    return true;
}

int TbsButtonCore::GlyphNumber(bool aDown, bool aMouseIn) const
{
    // The order decides when several states hold: pressed, then hover, then disabled. A state
    // whose picture is missing falls through, so an enabled button with 3 glyphs shows picture 1
    // on hover.
    if (aDown && aMouseIn && numGlyphs_ > 2) return 3;
    if (aMouseIn && numGlyphs_ > 3) return 4;
    if (!parts_.Control.GetEnabled() && numGlyphs_ > 1) return 2;
    return 1;
}

void TbsButtonCore::DrawContent(win::HDC dc, TCanvas* canvas, const win::RECT& r, bool aDown, bool aMouseIn,
                                TColor fontColor, const TFont& font, const std::string& caption, bool glyphFirst)
{
    const TbsButtonContentFields& fields = parts_.Content;
    bool drawDefault = true;
    // The handler paints first and can clear drawDefault to replace the standard content;
    // otherwise that is drawn over its work.
    if (fields.OnPaint && canvas) {
        canvas->Font()->Assign(font);
        canvas->Font()->SetColor(fontColor);
        fields.OnPaint(&parts_.Control, canvas, r, aDown, aMouseIn, drawDefault);
        // The code below draws on the DC directly, so the canvas has to release its font and brush
        // first.
        canvas->Refresh();
        if (!drawDefault) return;
    }
    TFont f;
    f.Assign(font);
    const win::HGDIOBJ oldFont = win::SelectObject(dc, f.Handle());
    win::SetTextColor(dc, ColorToRGB(fontColor));
    win::SetBkMode(dc, win::TRANSPARENT);
    const bool enabled = parts_.Control.GetEnabled();
    // The selected item of the images menu comes first, then the image list, then the glyph.
    // glyphFirst lets a glyph that is not empty go before the image list, but not before the menu
    // item. An image index outside the list ends in the glyph branch too.
    const TbsImagesMenuItem* chosen = imagesMenu_ ? imagesMenu_->GetSelectedItem() : nullptr;
    if (chosen && fields.UseImagesMenuImage) {
        // An images menu without images draws the caption alone.
        std::unique_ptr<TbsImageListRef> images;
        if (imagesMenu_->Images) images = std::make_unique<TbsImageListRef>(imagesMenu_->Images);
        DrawImageAndText(dc, r, margin_, 0, false, enabled, false, images.get(), chosen->ImageIndex,
                         fields.UseImagesMenuCaption ? chosen->Caption : caption, layout_, spacing_);
    } else if ((!glyphFirst || glyph_->Empty()) && fields.ImageList && imageIndex_ >= 0 &&
               imageIndex_ < fields.ImageList->GetCount()) {
        DrawImageAndText(dc, r, margin_, 0, false, enabled, false, fields.ImageList, imageIndex_, caption, layout_,
                         spacing_);
    } else {
        DrawGlyphAndText(dc, r, margin_, 0, false, false, GlyphNumber(aDown, aMouseIn), numGlyphs_, GlyphRef(*glyph_),
                         caption, layout_, spacing_);
    }
    // The old font goes back before f is destroyed, since GDI must not lose a font that is still
    // selected into a DC.
    win::SelectObject(dc, oldFont);
}

void TbsButtonCore::FaceFont(TFont& font, bool useSkinFont, const TFont& defaultFont) const
{
    const TbsButtonSkinValues& v = parts_.Values;
    // The skin font needs both the caller's wish and a skin element; without an element the
    // default font is used.
    SkinFaceFont(font, useSkinFont && parts_.Element != -1, v.FontName, v.FontHeight, v.FontStyle, defaultFont,
                 parts_.Data());
}

bool TbsButtonCore::Animates() const
{
    const TbsButtonSkinValues& v = parts_.Values;
    // The test for a positive frame count also protects the division in FrameStripCell.
    return parts_.Element != -1 && SkinEffectsEnabled() && !IsNullRect(v.AnimateSkinRect) && v.FrameCount > 0;
}

void TbsButtonCore::ReadSkin(const TbsDataSkinControl* element, bool noMorph)
{
    TbsButtonSkinValues& v = parts_.Values;
    TbsButtonMotion& m = parts_.Motion;
    TbsSkinGeometry& g = parts_.Geometry;
    const auto* d = dynamic_cast<const TbsDataSkinButtonControl*>(element);
    if (!d) return; // another kind of element: the previous button values stay
    // Geometry has to hold this element's SkinRect already, as it is the fallback for a missing
    // active face.
    v.ReadButtonValues(*d, g.SkinRect);
    if (noMorph) v.Morphing = false;
    // The running frame animation shows its current cell in place of a face.
    if (SkinEffectsEnabled() && m.AnimationRunning() && m.AnimationFrame >= 1 && m.AnimationFrame <= v.FrameCount &&
        v.FrameCount > 0) {
        // Forwards, the cell takes the place of the active face, and backwards that of the normal
        // one, as the pointer has then left. The down face was settled earlier and is not
        // affected. The values are overwritten, so ReadSkin has to run again for the next frame.
        const win::RECT cell = v.AnimationCell(m.AnimationFrame, g.SkinRect);
        if (m.AnimationForward)
            v.ActiveSkinRect = cell;
        else
            g.SkinRect = cell;
    }
}

bool TbsButtonCore::FitClient(bool useSkinSize, int w, int h)
{
    TbsSkinGeometry& g = parts_.Geometry;
    if (useSkinSize || g.ResizeMode == 1) return false;
    // The margins around the client area keep their size while the face grows. With a face 50 wide
    // and a client area ending at 45, a control 120 wide gives 45 + 70 = 115, again 5 from the
    // edge. On false NewClientRect is left as it was.
    g.NewClientRect = g.SkinClientRect;
    g.NewClientRect.right += w - RectWidth(g.SkinRect);
    g.NewClientRect.bottom += h - RectHeight(g.SkinRect);
    return true;
}

bool TbsButtonCore::StretchFace(TbsBitmap& b, const win::RECT& r, bool useSkinSize, win::RECT& content)
{
    const TbsSkinGeometry& g = parts_.Geometry;
    // False means that nothing was drawn and content was not set, so the caller has to paint the
    // face in another way.
    if (useSkinSize || g.ResizeMode == 1) return false;
    TbsBitmapDC src(g.Picture->Handle());
    if (g.ResizeMode == 0) {
        win::StretchBlt(b.DC(), 0, 0, b.Width(), b.Height(), src.Ref().dc, r.left, r.top, RectWidth(r), RectHeight(r),
                        win::SRCCOPY);
    } else {
        BuildStretchedFrameImage(b, src, r, true, g.SkinClientRect);
    }
    // The content area grows by the difference between the bitmap and the source face, as in
    // FitClient.
    content = g.SkinClientRect;
    content.right += b.Width() - RectWidth(r);
    content.bottom += b.Height() - RectHeight(r);
    return true;
}

bool TbsButtonCore::PaintMorph(win::HDC dc, int w, int h,
                               const std::function<void(TbsBitmap&, const win::RECT&, bool, bool)>& face)
{
    const double kf = parts_.Motion.MorphKf;
    // At either end there is nothing to mix. False lets the caller draw the plain face and saves
    // building two bitmaps.
    if (!CanMorph() || kf <= 0 || kf >= 1) return false;
    TbsBitmap from, to;
    from.SetSize(w, h);
    to.SetSize(w, h);
    // Both faces are drawn as not pressed; only the pointer flag and the source rectangle differ.
    face(from, parts_.Geometry.SkinRect, false, false);
    face(to, parts_.Values.ActiveSkinRect, false, true);
    DrawMorphedFaces(dc, from, to, parts_.Values.MorphKind, kf);
    return true;
}

void TbsButtonCore::MorphOrRepaint(bool mayMorph)
{
    // Starting the morph needs no repaint of its own, because its ticks ask for one.
    if (mayMorph && CanMorph() && parts_.Element != -1)
        parts_.Motion.StartMorph();
    else
        parts_.Control.Repaint();
}

void TbsButtonCore::MouseEntered(bool changes, bool mayMorph)
{
    TbsButtonMotion& m = parts_.Motion;
    m.MouseIn = true;
    if (changes) {
        // A button that is down skips the fade and the frame animation and shows the full effect
        // at once.
        if (Down) {
            if (CanMorph()) m.MorphKf = 1;
            parts_.Control.Repaint();
        } else {
            if (Animates()) m.StartAnimation(true);
            MorphOrRepaint(mayMorph);
        }
    }
    // Still down on entering means the press is being held, so the repeat that stopped in
    // MouseLeft starts again.
    if (Down && m.RepeatMode && GroupIndex == 0) m.StartRepeat();
}

void TbsButtonCore::MouseLeft(bool changes, bool mayMorph)
{
    TbsButtonMotion& m = parts_.Motion;
    if (changes) {
        // The frames run backwards on leaving. Unlike MouseEntered, this method does not touch
        // MouseIn, which is left to the caller.
        if (Animates()) m.StartAnimation(false);
        MorphOrRepaint(mayMorph);
    }
    if (Down && m.RepeatMode && m.RepeatRunning() && GroupIndex == 0) m.StopRepeat();
}

void TbsButtonCore::EnabledChanged()
{
    TbsButtonMotion& m = parts_.Motion;
    if (CanMorph()) m.ResetMorph();
    // Forgets the pointer, because GlyphNumber tests it before the disabled state and would go on
    // choosing the hover picture.
    m.MouseIn = false;
    parts_.Control.Repaint();
}

void TbsButtonCore::StopMotion()
{
    TbsButtonMotion& m = parts_.Motion;
    m.StopMorph();
    m.StopAnimation();
    // Comes after the morph timer has stopped, so no tick can move the factor away from the normal
    // face again.
    m.MorphKf = 0;
}

void TbsButtonCore::LandMorph(bool hot)
{
    // Puts a hot button straight at the end of its fade, without running the timer.
    if (CanMorph() && parts_.Element != -1 && hot) parts_.Motion.MorphKf = 1;
}

// ---------------------------------------------------------------- menu buttons

void TbsButtonCore::SetPopupMenu(TbsSkinPopupMenu* value)
{
    // The old menu is unregistered first. Setting the same menu again just removes and renews the
    // registration.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(&parts_.Control);
    popupMenu_ = value;
    if (value) value->FreeNotification(&parts_.Control);
}

bool TbsButtonCore::PopupMenuRemoved(TComponent* component, TOperation operation)
{
    if (operation != TOperation::opRemove || component != popupMenu_ || !component) return false;
    popupMenu_ = nullptr;
    return true;
}

void TbsButtonCore::ReadTrackRect()
{
    TbsSkinData* data = parts_.Data();
    if (parts_.Element == -1 || !data) return;
    // An element that is not a menu button leaves TrackButtonRect at its earlier value.
    if (const auto* d = dynamic_cast<const TbsDataSkinMenuButtonControl*>(data->ControlList[parts_.Element].get()))
        TrackButtonRect = d->TrackButtonRect;
}

win::RECT TbsButtonCore::TrackArea() const
{
    return MovedTrackArea(TrackButtonRect, parts_.Geometry, parts_.Control.GetWidth(), parts_.Control.GetHeight());
}

bool TbsButtonCore::CanMenuTrack(int x, int y, bool trackMode, bool toolFaces, const win::RECT& strip) const
{
    if (!popupMenu_ && !imagesMenu_) return false;
    // Without track mode the whole button opens the menu. With it, only the skin's track area
    // does, or the given strip when there is no element or tool faces are used.
    if (!trackMode) return true;
    const win::RECT area = parts_.Element != -1 && !toolFaces ? TrackArea() : strip;
    // Right and bottom edges included.
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

void TbsButtonCore::TrackMenu(const TNotifyEvent& onShow, const std::function<void()>& beforeShow,
                              bool& menuTracking, const std::function<void()>& closed)
{
    TControl& c = parts_.Control;
    const win::POINT o = c.ClientOrigin();
    // The menus are placed by screen coordinates, so the control's rectangle is built from its
    // screen origin.
    const win::RECT r{o.x, o.y, o.x + c.GetWidth(), o.y + c.GetHeight()};
    if (popupMenu_) {
        if (beforeShow) beforeShow();
        if (onShow) onShow(&c);
        // Only the images menu below is given the closed callback; the end of this popup is not
        // reported through it.
        PopupMenuAtControlRect(popupMenu_, &c, r);
    }
    if (TbsSkinImagesMenu* images = imagesMenu_) {
        if (beforeShow) beforeShow();
        if (onShow) onShow(&c);
        // closed is copied into the handler, because the picker can still be open after this call
        // has returned.
        images->OnInternalClose = [closed](TObject*) { closed(); };
        images->PopupAtRect(r);
        // A picker without images shows nothing and never closes.
        if (!images->DropDown && menuTracking) closed();
    }
}

void TbsButtonCore::LeaveImagesMenu()
{
    // Cuts the link to the caller's closed function, so a picker closing later no longer calls
    // into it.
    if (imagesMenu_) imagesMenu_->OnInternalClose = nullptr;
}

bool TbsButtonCore::PaintTrackFace(TbsBitmap& b, const std::function<void(TbsBitmap&, const win::RECT&)>& face)
{
    const TbsButtonSkinValues& v = parts_.Values;
    // Without a track area or a down face nothing is drawn, and false leaves the painting to the
    // caller.
    if (IsNullRect(TrackButtonRect) || IsNullRect(v.DownSkinRect)) return false;
    face(b, v.ActiveSkinRect);
    // The track rectangle is relative to the face, so the down face's origin is added: a track
    // area of 80..100 and a down face at 200 read 280..300 from the picture. That piece is pasted
    // over the active face, so only the track part looks pressed.
    win::RECT src = TrackButtonRect;
    src.left += v.DownSkinRect.left;
    src.right += v.DownSkinRect.left;
    src.top += v.DownSkinRect.top;
    src.bottom += v.DownSkinRect.top;
    const win::RECT dst = TrackArea();
    TbsBitmap part;
    CopyPictureArea(part, *parts_.Geometry.Picture, src);
    part.DrawToBitmap(b, dst.left, dst.top);
    return true;
}

const win::RECT& TbsButtonCore::PartFace(bool down, bool active) const
{
    const TbsButtonSkinValues& v = parts_.Values;
    // Down goes before active when both are set.
    return down ? v.DownSkinRect : active ? v.ActiveSkinRect : parts_.Geometry.SkinRect;
}

void TbsButtonCore::DrawPartFace(TbsBitmap& b, const win::RECT& part, const win::RECT& source, bool tool) const
{
    const TbsSkinGeometry& g = parts_.Geometry;
    TbsBitmap p;
    p.SetSize(RectWidth(part), RectHeight(part));
    TbsBitmapDC src(g.Picture->Handle());
    // Tool faces are stretched as a frame around the client area; other faces are cut to size by
    // the geometry's own rules.
    if (tool)
        BuildStretchedFrameImage(p, src, source, true, g.SkinClientRect);
    else
        g.CutImage(p, src, source, RectWidth(part), RectHeight(part));
    p.DrawToBitmap(b, part.left, part.top);
}

void TbsButtonCore::DrawToolParts(TbsBitmap& b, bool aDown, bool aMouseIn, bool tool, bool trackMode,
                                  bool menuTracking) const
{
    const int w = parts_.Control.GetWidth(), h = parts_.Control.GetHeight();
    if (!trackMode) {
        DrawPartFace(b, win::RECT{0, 0, w, h}, PartFace(aDown && aMouseIn, aMouseIn), tool);
        return;
    }
    // Starts from both parts being active. An open menu presses only the track part and keeps the
    // main part active even if the pointer is elsewhere; a press with the pointer inside takes
    // both down, and a pointer outside returns both to normal.
    bool mainDown = false, mainActive = true, trackDown = false, trackActive = true;
    if (menuTracking) {
        trackDown = true;
    } else if (aDown && aMouseIn) {
        mainDown = trackDown = true;
    } else if (!aMouseIn) {
        mainActive = trackActive = false;
    }
    DrawPartFace(b, win::RECT{0, 0, w - kbsTrackStrip, h}, PartFace(mainDown, mainActive), tool);
    DrawPartFace(b, win::RECT{w - kbsTrackStrip, 0, w, h}, PartFace(trackDown, trackActive), tool);
}
