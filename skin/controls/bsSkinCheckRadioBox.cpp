/*
 * Draws and runs a skinned check box that can also act as a radio button, either on a skin face or
 * flat on its parent's background. The value is held in checked_ and state_, which the setters
 * here keep in step. Mouse, space key and accelerator lead to Toggle, or to the grayed step in
 * MouseUp, and the new value is repainted before OnClick runs. GetSkinData copies the element's
 * rectangles and colours, CalcSize turns them into positions for the current size, and Paint
 * rereads the element and draws through DrawFace or PaintFlat. Input handlers set MouseIn first
 * and then call MorphOrRepaint, since painting reads it.
 */
#include "skin/controls/bsSkinCheckRadioBox.h"

#include "platform/components/Canvas.h"
#include "platform/components/Timer.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

namespace {

// Picks the fallback when the skin leaves a rectangle empty. The fallback is read at the call, so
// in GetSkinData the normal rectangles must be assigned before the active and disabled ones that
// lean on them.
win::RECT Or(const win::RECT& r, const win::RECT& fallback) { return IsNullRect(r) ? fallback : r; }

} // namespace

TbsSkinCheckRadioBox::TbsSkinCheckRadioBox(TComponent* owner) : TbsSkinCustomControl(owner)
{
    SetSkinDataName("checkbox");
    SetBounds(GetLeft(), GetTop(), 150, 25);
    SetTabStop(false);
}

TbsSkinCheckRadioBox::~TbsSkinCheckRadioBox()
{
    // The callbacks given to morph_ capture this, so the morph is ended before anything of the box
    // is torn down.
    StopMorph();
    DestroyOwned();
}

// ---------------------------------------------------------------- value

void TbsSkinCheckRadioBox::SetChecked(bool value)
{
    // There is no early return for an unchanged value: setting the same value again still repaints
    // and can fire OnClick. Clearing a grayed box leaves state_ grayed, because only cbChecked is
    // turned into cbUnchecked.
    checked_ = value;
    if (value)
        state_ = TCheckBoxState::cbChecked;
    else if (state_ == TCheckBoxState::cbChecked)
        state_ = TCheckBoxState::cbUnchecked;
    Repaint();
    // Checking one box clears the checked boxes of the same parent and GroupIndex; index 0 means
    // no group. The nested SetChecked(false) cannot come back here, since its checked_ is already
    // false. With A checked and B being set, B is stored first, then A is cleared, then B's
    // OnClick runs and sees a settled group.
    if (checked_ && GroupIndex != 0 && Parent()) {
        TWinControl* p = Parent();
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* other = dynamic_cast<TbsSkinCheckRadioBox*>(p->Controls(i));
            if (other && other != this && other->GroupIndex == GroupIndex && other->checked_)
                other->SetChecked(false);
        }
    }
    // A radio button reports only being checked, so a choice within a group of radio buttons gives
    // one OnClick, from the new choice. A check box reports both directions.
    if (OnClick && (!radio_ || checked_)) OnClick(this);
}

void TbsSkinCheckRadioBox::SetState(TCheckBoxState value)
{
    // checked_ is true for cbChecked alone, so a grayed box counts as unchecked and the next
    // Toggle checks it.
    state_ = value;
    checked_ = value == TCheckBoxState::cbChecked;
    Repaint();
    if (OnClick) OnClick(this);
}

void TbsSkinCheckRadioBox::Toggle()
{
    // A checked radio button ignores the toggle; it is cleared by a sibling of its group or by the
    // program.
    if (!radio_)
        SetChecked(!checked_);
    else if (!checked_)
        SetChecked(true);
}

void TbsSkinCheckRadioBox::SetRadio(bool value)
{
    radio_ = value;
    // Only a change made in the designer picks the matching skin element and group. While loading
    // or at run time SkinDataName and GroupIndex stay as they are, so stored or assigned values
    // are not overwritten.
    if (Designing() && !(ComponentState() & csLoading)) {
        SetSkinDataName(value ? "radiobox" : "checkbox");
        GroupIndex = value ? 1 : 0;
    }
    Repaint();
}

void TbsSkinCheckRadioBox::SetCanFocused(bool value)
{
    canFocused_ = value;
    SetTabStop(value);
}

void TbsSkinCheckRadioBox::SetWordWrap(bool value)
{
    if (value == wordWrap_) return;
    wordWrap_ = value;
    // Only PaintFlat reads wordWrap_; the other faces draw the caption without wrapping.
    if (flat_) Repaint();
}

void TbsSkinCheckRadioBox::SetAllowGrayed(bool value)
{
    allowGrayed_ = value;
    Repaint();
}

void TbsSkinCheckRadioBox::SetImageIndex(int32_t value)
{
    imageIndex_ = value;
    Repaint();
}

void TbsSkinCheckRadioBox::SetFlat(bool value)
{
    flat_ = value;
    Repaint();
}

// ---------------------------------------------------------------- skin and size

bool TbsSkinCheckRadioBox::CanMorph() const { return Morphing && SkinEffectsOn(SkinData()); }

bool TbsSkinCheckRadioBox::IsFocusedBox() { return canFocused_ && HandleAllocated() && Focused(); }

void TbsSkinCheckRadioBox::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    // Without an element the fields keep their earlier values, so drawing code must test
    // SkinElementIndex before it relies on them.
    if (SkinElementIndex == -1) return;
    const auto* d =
        dynamic_cast<const TbsDataSkinCheckRadioControl*>(SkinData()->ControlList[SkinElementIndex].get());
    if (!d) return;
    FontName = d->FontName;
    FontStyle = d->FontStyle;
    FontHeight = d->FontHeight;
    FontColor = d->FontColor;
    ActiveFontColor = d->ActiveFontColor;
    FrameFontColor = d->FrameFontColor;
    UnEnabledFontColor = d->UnEnabledFontColor;
    ActiveSkinRect = Or(d->ActiveSkinRect, SkinRect);
    CheckImageArea = d->CheckImageArea;
    TextArea = d->TextArea;
    CheckImageRect = d->CheckImageRect;
    UnCheckImageRect = d->UncheckImageRect;
    ActiveCheckImageRect = Or(d->ActiveCheckImageRect, CheckImageRect);
    UnEnabledCheckImageRect = Or(d->UnEnabledCheckImageRect, CheckImageRect);
    ActiveUnCheckImageRect = Or(d->ActiveUncheckImageRect, UnCheckImageRect);
    UnEnabledUnCheckImageRect = Or(d->UnEnabledUncheckImageRect, UnCheckImageRect);
    // The grayed rectangles get no fallback on purpose: an empty one tells DrawGrayedImage to
    // derive the picture from the checked one, or to use the normal grayed one when only the
    // active one is empty.
    GrayedCheckImageRect = d->GrayedCheckImageRect;
    ActiveGrayedCheckImageRect = d->ActiveGrayedCheckImageRect;
    Morphing = d->Morphing;
    MorphKind = d->MorphKind;
    // This must come after the copy from the element, which would otherwise switch morphing back
    // on at each reload.
    if (flat_) {
        Morphing = false;
        MaskPicture = nullptr;
    }
}

void TbsSkinCheckRadioBox::CalcSize(int& w, int& h)
{
    // A flat box takes its size as given and works out its positions in PaintFlat, so NewTextArea
    // and NewCheckImageRect are not kept up for it.
    if (flat_) return;
    TbsSkinCustomControl::CalcSize(w, h);
    // Taken after the base call, which receives w by reference and may adjust it. With a SkinRect
    // 100 wide and w = 150, dw is 50 and the text area grows by 50 on its right.
    const int dw = w - RectWidth(SkinRect);
    NewTextArea = TextArea;
    NewTextArea.right += dw;
    win::RECT area = CheckImageArea;
    // When the text lies left of the mark, the mark's area moves with the right edge; otherwise it
    // keeps its place at the left.
    if (TextArea.right < CheckImageArea.right) {
        area.left += dw;
        area.right += dw;
    }
    // Centres the mark in its area with integer halves: for an area from 2 to 20 and a mark 13
    // wide, x = 2 + 9 - 6 = 5, so the mark covers 5 to 18.
    const int cw = RectWidth(CheckImageRect), ch = RectHeight(CheckImageRect);
    const int x = area.left + RectWidth(area) / 2 - cw / 2;
    const int y = area.top + RectHeight(area) / 2 - ch / 2;
    NewCheckImageRect = {x, y, x + cw, y + ch};
}

void TbsSkinCheckRadioBox::ChangeSkinData()
{
    if (!flat_) {
        TbsSkinCustomControl::ChangeSkinData();
        return;
    }
    GetSkinData();
    Repaint();
}

void TbsSkinCheckRadioBox::ParentBackgroundChanged()
{
    // The flat box paints its parent's background into itself, so it is out of date as soon as
    // that background changes.
    if (flat_) Repaint();
}

// ---------------------------------------------------------------- morph

void TbsSkinCheckRadioBox::MorphOrRepaint()
{
    if (CanMorph() && SkinElementIndex != -1)
        StartMorph();
    else
        Repaint();
}

void TbsSkinCheckRadioBox::StartMorph()
{
    // The lambdas read the state when they are called, not when the morph starts, so a hot state,
    // skin or effect setting that changes meanwhile is seen.
    morph_.Start(this, {[this] { return Hot(); }, [this] { return SkinElementIndex != -1 && CanMorph(); },
                        [this] { Repaint(); }});
}

// ---------------------------------------------------------------- painting

void TbsSkinCheckRadioBox::SetupFont(TFont& f, bool skinned)
{
    if (skinned && UseSkinFont) {
        f.SetName(FontName);
        f.SetHeight(FontHeight);
        f.SetStyle(FontStyle);
    } else {
        f.Assign(*DefaultFont());
    }
    // The charset is set last and for both fonts, because Assign would replace one set earlier. It
    // comes from the skin's string data if there is any, else from DefaultFont.
    const TbsSkinData* data = SkinData();
    f.SetCharset(data && data->GetResourceStrData() ? data->GetResourceStrData()->CharSet
                                                    : DefaultFont()->GetCharset());
}

void TbsSkinCheckRadioBox::DrawCheckImage(TbsBitmap& b, int x, int y, const win::RECT& r)
{
    if (Picture) DrawPictureAreaKeyed(b, x, y, *Picture, r);
}

void TbsSkinCheckRadioBox::DrawGrayedImage(TbsBitmap& b, int x, int y, const win::RECT& r)
{
    if (!IsNullRect(GrayedCheckImageRect)) {
        DrawCheckImage(b, x, y,
                       MouseIn && !IsNullRect(ActiveGrayedCheckImageRect) ? ActiveGrayedCheckImageRect
                                                                         : GrayedCheckImageRect);
        return;
    }
    // No grayed picture: the checked one lightened by half.
    if (!Picture || IsNullRect(r)) return;
    TbsBitmap piece;
    CopyPictureArea(piece, *Picture, r);
    if (piece.Empty()) return;
    // The key is taken before lightening, so the background stays out.
    const TbsColor key = *piece.GetPixelPtr(0, piece.Height() - 1) & 0xFFFFFFu;
    // Only the lightened pixels of e are written, while the key test below reads the untouched
    // piece.
    TbsEffectBmp e = TbsEffectBmp::CreateFromHandle(piece.Handle());
    e.ChangeBrightness(0.5);
    for (int j = 0; j < piece.Height(); ++j)
        for (int i = 0; i < piece.Width(); ++i) {
            // Pixels of the key colour are skipped, so what is already in b shows through. The key
            // is the pixel in the first column of the last row, hence a picture must have
            // background there.
            if ((*piece.GetPixelPtr(i, j) & 0xFFFFFFu) == key) continue;
            const int dx = x + i, dy = y + j;
            // The mark may reach past a small control, so each target pixel is checked against b
            // before it is written.
            if (dx >= 0 && dy >= 0 && dx < b.Width() && dy < b.Height())
                *b.GetPixelPtr(dx, dy) = 0xFF000000u | e.Pixel(i, j);
        }
}

void TbsSkinCheckRadioBox::DrawStateImage(TbsBitmap& b, int x, int y)
{
    // The marks follow MouseIn, not the active argument of DrawFace. Both faces of a morph
    // therefore carry the same mark: it changes at once while the face and the text colour blend.
    const bool grayed = state_ == TCheckBoxState::cbGrayed;
    if (GetEnabled() && MouseIn) {
        if (grayed)
            DrawGrayedImage(b, x, y, ActiveCheckImageRect);
        else
            DrawCheckImage(b, x, y, checked_ ? ActiveCheckImageRect : ActiveUnCheckImageRect);
    } else if (GetEnabled()) {
        if (grayed)
            DrawGrayedImage(b, x, y, CheckImageRect);
        else
            DrawCheckImage(b, x, y, checked_ ? CheckImageRect : UnCheckImageRect);
    } else {
        if (grayed)
            DrawGrayedImage(b, x, y, UnEnabledCheckImageRect);
        else
            DrawCheckImage(b, x, y, checked_ ? UnEnabledCheckImageRect : UnEnabledUnCheckImageRect);
    }
}

void TbsSkinCheckRadioBox::DrawFace(TbsBitmap& b, const win::RECT& r, bool active)
{
    CreateSkinControlImage(b, Picture, r);
    DrawStateImage(b, NewCheckImageRect.left, NewCheckImageRect.top);
    TFont f;
    SetupFont(f, true);
    // Disabled wins over active, so a disabled box keeps its own text colour whichever face is
    // drawn.
    const TColor color = !GetEnabled() ? UnEnabledFontColor : active ? ActiveFontColor : FontColor;
    const win::HGDIOBJ old = win::SelectObject(b.DC(), f.Handle());
    win::SetTextColor(b.DC(), ::ColorToRGB(color));
    win::SetBkMode(b.DC(), win::TRANSPARENT);
    DrawTextVCentered(b.DC(), GetCaption(), NewTextArea);
    // The old font goes back before f leaves scope, as a font should not be freed while selected
    // into a DC.
    win::SelectObject(b.DC(), old);
}

void TbsSkinCheckRadioBox::Paint()
{
    GetSkinData();
    if (flat_) {
        if (GetWidth() > 0 && GetHeight() > 0) PaintFlat();
        return;
    }
    if (!FitForPaint()) return;
    const win::HDC dc = Canvas()->GetHandle();
    // Strictly between 0 and 1 two full faces are built and blended; at either end a single face,
    // picked by Hot, is enough.
    if (CanMorph() && MorphKf > 0 && MorphKf < 1) {
        TbsBitmap from, to;
        from.SetSize(GetWidth(), GetHeight());
        to.SetSize(GetWidth(), GetHeight());
        DrawFace(from, SkinRect, false);
        DrawFace(to, ActiveSkinRect, true);
        DrawMorphedFaces(dc, from, to, MorphKind, MorphKf);
        return;
    }
    TbsBitmap b;
    b.SetSize(GetWidth(), GetHeight());
    const bool hot = Hot();
    DrawFace(b, hot ? ActiveSkinRect : SkinRect, hot);
    b.DrawToDC(dc, 0, 0);
}

void TbsSkinCheckRadioBox::DrawPlainBox(TbsBitmap& b)
{
    TCanvas* c = b.GetCanvas();
    const int h = GetHeight();
    // A square of 14 pixels around the middle line: at height 25, h / 2 is 12 and the box runs
    // from 5 to 19, with the check mark starting at 8.
    const win::RECT box{3, h / 2 - 7, 17, h / 2 + 7};
    c->Brush()->SetColor(MouseIn ? clNavy : clBtnShadow);
    c->FrameRect(box);
    c->Refresh();
    const win::COLORREF mark = ::ColorToRGB(GetEnabled() ? clBlack : clBtnShadow);
    // A radio button has no grayed mark; in that state checked_ is false and its box stays empty.
    if (state_ == TCheckBoxState::cbGrayed && !radio_)
        DrawCheckMark(b.DC(), 7, h / 2 - 4, ::ColorToRGB(clGrayText));
    else if (checked_ && radio_)
        DrawSquareMark(b.DC(), 7, h / 2 - 3, mark);
    else if (checked_)
        DrawCheckMark(b.DC(), 7, h / 2 - 4, mark);
}

void TbsSkinCheckRadioBox::CreateControlDefaultImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlDefaultImage(b);
    TCanvas* c = b.GetCanvas();
    if (IsFocusedBox() || MouseIn) {
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(win::RECT{0, 0, GetWidth(), GetHeight()});
        c->Refresh();
    }
    TFont f;
    SetupFont(f, false);
    const win::HGDIOBJ old = win::SelectObject(b.DC(), f.Handle());
    win::SetTextColor(b.DC(), ::ColorToRGB(GetEnabled() ? f.GetColor() : clBtnShadow));
    win::SetBkMode(b.DC(), win::TRANSPARENT);
    // The plain box ends at 17, so the caption starts 2 pixels after it.
    DrawTextVCentered(b.DC(), GetCaption(), win::RECT{19, 0, GetWidth(), GetHeight()});
    win::SelectObject(b.DC(), old);
    DrawPlainBox(b);
}

void TbsSkinCheckRadioBox::PaintFlat()
{
    TbsBitmap b;
    b.SetSize(GetWidth(), GetHeight());
    // The parent's picture has to go in first, as everything after it is drawn on top.
    PaintParentInto(this, b.DC());
    const bool skinned = SkinElementIndex != -1 && Picture && Picture->Handle();
    int x;
    if (skinned) {
        DrawStateImage(b, 3, (GetHeight() - RectHeight(CheckImageRect)) / 2);
        // The mark starts at 3, so this leaves 4 pixels after it: a mark 13 wide ends at 16 and
        // the next item starts at 20.
        x = RectWidth(CheckImageRect) + 7;
    } else {
        DrawPlainBox(b);
        x = 22;
    }
    win::RECT imageRect{};
    // An index outside the list means no image; imageRect then stays empty and x does not move.
    if (Images && imageIndex_ >= 0 && imageIndex_ < Images->GetCount()) {
        const int iy = (GetHeight() - Images->GetHeight()) / 2;
        Images->Draw(b.DC(), x, iy, imageIndex_, GetEnabled());
        imageRect = {x, iy, x + Images->GetWidth(), iy + Images->GetHeight()};
        x += Images->GetWidth() + (skinned ? 8 : 5);
    }
    TFont f;
    SetupFont(f, skinned);
    TColor color;
    if (!skinned)
        color = GetEnabled() ? f.GetColor() : clBtnShadow;
    else if (!GetEnabled())
        color = UnEnabledFontColor;
    else
        color = UseSkinFontColor ? FrameFontColor : DefaultFont()->GetColor();
    const win::HDC dc = b.DC();
    const win::HGDIOBJ old = win::SelectObject(dc, f.Handle());
    win::SetTextColor(dc, ::ColorToRGB(color));
    win::SetBkMode(dc, win::TRANSPARENT);
    const std::string caption = GetCaption();
    win::RECT tr{x, 0, 0, 0};
    if (!wordWrap_) {
        // DT_CALCRECT only measures, here from x with no width limit. The right edge is then
        // capped 2 pixels inside the control. At height 25 a text 13 high gets the rows 6 to 19.
        win::DrawText(dc, caption, -1, &tr, win::DT_CALCRECT);
        const int th = RectHeight(tr);
        tr = {x, (GetHeight() - th) / 2, std::min(tr.right, GetWidth() - 2), (GetHeight() - th) / 2 + th};
        DrawTextVCentered(dc, caption, tr);
    } else {
        // Wrapping needs the real width before measuring. Both calls use the same tab and break
        // flags, so the drawn lines match the measured height.
        tr = {x, 0, GetWidth(), GetHeight()};
        win::DrawText(dc, caption, -1, &tr, win::DT_CALCRECT | win::DT_EXPANDTABS | win::DT_WORDBREAK);
        const int th = RectHeight(tr);
        // Text taller than the control starts at 0, so its end is cut off and not its beginning.
        const int top = std::max(0, (GetHeight() - th) / 2);
        tr = {x, top, tr.right, top + th};
        win::DrawText(dc, caption, -1, &tr, win::DT_EXPANDTABS | win::DT_WORDBREAK);
    }
    win::SelectObject(dc, old);
    if (IsFocusedBox()) {
        const TbsSkinData* data = SkinData();
        const win::HBRUSH brush =
            win::CreateSolidBrush(::ColorToRGB(skinned && data ? data->SkinColors.CBtnFace : clBtnFace));
        const win::HGDIOBJ ob = win::SelectObject(dc, brush);
        // The focus frame surrounds the caption, using the rectangle left in tr by either branch
        // above; with no caption it surrounds the image, and with neither no frame is drawn.
        if (!caption.empty())
            DrawSkinFocusRect(dc, win::RECT{tr.left - 2, tr.top - 1, tr.right + 2, tr.bottom + 1});
        else if (!IsNullRect(imageRect))
            DrawSkinFocusRect(dc, win::RECT{imageRect.left - 1, imageRect.top - 1, imageRect.right + 1,
                                            imageRect.bottom + 1});
        // The brush must be out of the DC before it is deleted.
        win::SelectObject(dc, ob);
        win::DeleteObject(brush);
    }
    b.DrawToDC(Canvas()->GetHandle(), 0, 0);
}

// ---------------------------------------------------------------- input and messages

void TbsSkinCheckRadioBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == TMouseButton::mbLeft) MousePressed = true;
    // A press can arrive while MouseIn is false, for instance after CM_ENABLEDCHANGED cleared it.
    // Setting it here lets the release count as a click.
    if (!MouseIn) {
        MouseIn = true;
        MorphOrRepaint();
    }
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
}

void TbsSkinCheckRadioBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
    // A click needs a left press on this box and a release while MouseIn still holds.
    if (button != TMouseButton::mbLeft || !MouseIn || !MousePressed) return;
    MousePressed = false;
    // With allowGrayed_ the clicks run unchecked, grayed, checked, unchecked. This branch makes
    // only the first step; checked_ is already false there, so state_ alone changes, and Toggle
    // does the others.
    if (!radio_ && state_ == TCheckBoxState::cbUnchecked && allowGrayed_) {
        state_ = TCheckBoxState::cbGrayed;
        Repaint();
        if (OnClick) OnClick(this);
    } else {
        Toggle();
    }
}

void TbsSkinCheckRadioBox::WndProc(TMessage& m)
{
    if (canFocused_) {
        // Acting on the key's release gives one toggle per press, as a held key repeats WM_KEYDOWN
        // but not WM_KEYUP. The message still goes on to the base.
        if (m.Msg == win::WM_KEYUP && m.WParam == win::VK_SPACE && HandleAllocated() && Focused()) Toggle();
        // A true result means the message is used up, so it must not reach the base.
        if (FocusOnClick(*this, Designing(), ClicksDisabled, m)) return;
    }
    TbsSkinCustomControl::WndProc(m);
}

void TbsSkinCheckRadioBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TbsSkinCustomControl::Dispatch(m);
        if (Designing()) return;
        MouseIn = m.Msg == CM_MOUSEENTER;
        MorphOrRepaint();
        return;
    case CM_TEXTCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        Repaint();
        return;
    case CM_DIALOGCHAR:
        // An accepted accelerator toggles the box and ends the message, so the base does not
        // handle the same character again.
        if (AccelFocus(m, canFocused_)) {
            Toggle();
            return;
        }
        TbsSkinCustomControl::Dispatch(m);
        return;
    case CM_ENABLEDCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        // Changing the enabled state drops the hover look at once instead of fading it; MouseIn
        // returns with the next enter or press.
        if (CanMorph()) morph_.Reset();
        MouseIn = false;
        Repaint();
        return;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
        TbsSkinCustomControl::Dispatch(m);
        if (canFocused_) {
            if (flat_)
                Invalidate();
            else
                MorphOrRepaint();
        }
        return;
    case win::WM_MOVE:
        TbsSkinCustomControl::Dispatch(m);
        // The copied background depends on where the box stands over its parent, so a move needs a
        // new copy.
        if (flat_) Repaint();
        return;
    case win::WM_ERASEBKGND:
        EraseMessage(m, !flat_);
        return;
    default: TbsSkinCustomControl::Dispatch(m);
    }
}
