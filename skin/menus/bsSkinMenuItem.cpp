/*
 * Draws and animates the single entries of a popup level and turns mouse and keyboard tracking
 * into engine calls. Enter and Leave keep Hot, the submenu marks and the level's shared
 * AnimationTimer in step, and Enter and Choose pass the entry on to ItemAction. Draw builds an
 * entry off screen and copies it to the canvas: with a descriptor it cuts strips from the skin
 * picture and may show an animation frame or blend the two states, without one it paints in system
 * colors. State changes draw first and then invalidate the entry's area.
 */
#include "skin/menus/bsSkinMenus.h"

#include "platform/components/ImageList.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsMenuPainting.h"

#include <algorithm>

using namespace win;

namespace {

constexpr TColor kHotFill = 0xD2BDB6;
constexpr UINT kTextFlags = DT_CENTER | DT_VCENTER;

// Gates the morph and frame animation alone; with effects switched off an entry still draws from
// the skin.
bool SkinUsable(const TbsSkinData* sd) { return sd && !sd->Empty && sd->EnableSkinEffects; }

// The glyph drawn for the form's own system and tray menu entries.
using GlyphRoutine = void (*)(HDC, int, int, COLORREF);
// Matches the item's component name, not its caption. Other names give nullptr, and
// DrawGlyphOrMark then goes on to the tick.
GlyphRoutine BuiltInGlyph(const std::string& name)
{
    if (name == "SKF_CLOSE" || name == "TRAY_SKF_CLOSE") return DrawCloseGlyph;
    if (name == "SKF_MINITEM") return DrawMinimizeGlyph;
    if (name == "SKF_MAXITEM") return DrawMaximizeGlyph;
    if (name == "SKF_RESTORE" || name == "TRAY_SKF_RESTORE") return DrawRestoreGlyph;
    if (name == "SKF_ROLLUP") return DrawRollUpGlyph;
    if (name == "SKF_MINTOTRAY") return DrawMinToTrayGlyph;
    return nullptr;
}

void ApplyCharset(TFont* f, const TbsSkinMenu* engine)
{
    if (engine->SkinData && engine->SkinData->GetResourceStrData())
        f->SetCharset(engine->SkinData->GetResourceStrData()->CharSet);
    else
        f->SetCharset(engine->DefMenuItemFont.GetCharset());
}

void CopyTo(TCanvas* canvas, const RECT& at, TBitmap& b)
{
    BitBlt(canvas->GetHandle(), at.left, at.top, b.GetWidth(), b.GetHeight(), b.Canvas()->GetHandle(), 0, 0,
           SRCCOPY);
}

// Caption without its first and last character.
std::u16string Inner(const std::u16string& w) { return w.size() >= 2 ? w.substr(1, w.size() - 2) : std::u16string(); }

} // namespace

// Takes in button presses, moves, sizes and changes of activation or focus. Mouse moves and button
// releases are left out, so tracking over the open menu goes on.
bool IsPopupClosingMessage(UINT msg)
{
    switch (msg) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
    case WM_MOUSEACTIVATE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_PARENTNOTIFY: return true;
    default: return false;
    }
}

void DrawMenuCheckMark(TCanvas* c, int x, int y, TColor color)
{
    c->Pen()->SetColor(color);
    // Three strokes, each one pixel higher, give the tick its thickness: at 0,0 the first runs 0,5
    // to 2,7 to 7,2 and the last 0,3 to 2,5 to 7,0.
    for (int i = 0; i <= 2; ++i) {
        c->MoveTo(x, y + 5 - i);
        c->LineTo(x + 2, y + 7 - i);
        c->LineTo(x + 7, y + 2 - i);
    }
}

void DrawMenuArrow(TCanvas* c, int x, int y, TColor color)
{
    c->Pen()->SetColor(color);
    for (int i = 0; i <= 3; ++i) {
        c->MoveTo(x + i, y + i);
        c->LineTo(x + i, y + 7 - i);
    }
}

void DrawRadioMark(TCanvas* c, int x, int y, TColor color)
{
    c->Pen()->SetColor(color);
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(color);
    c->Ellipse(x, y, x + 6, y + 6);
}

TbsSkinMenuItem::TbsSkinMenuItem(TbsSkinPopupWindow* popupWindow, TbsDataSkinMenuItem* descriptor, TMenuItem* item)
    : PopupWindow(popupWindow), Descriptor(descriptor), Item(item)
{
    if (!Descriptor) return;
    const TbsSkinData* sd = PopupWindow->SkinData ? PopupWindow->SkinData : PopupWindow->SkinMenu->SkinData;
    const int index = Descriptor->ActivePictureIndex;
    // The rectangles are cleared in the descriptor itself, so other entries sharing it lose them
    // too; the drawing code takes an empty rectangle as nothing to cut.
    if (!sd || index < 0 || index >= static_cast<int>(sd->ActivePictures.size())) {
        // Nothing can be cut from a picture that is not there.
        Descriptor->SkinRect = RECT{};
        Descriptor->ActiveSkinRect = RECT{};
        Picture = nullptr;
    } else {
        // Points into the skin's vector, so ActivePictures must not be resized or reloaded while
        // the entry lives.
        Picture = &sd->ActivePictures[static_cast<size_t>(index)];
    }
}

bool TbsSkinMenuItem::IsSeparator() const { return Item->Caption == "-"; }

bool TbsSkinMenuItem::IsHeader() const
{
    const std::string& c = Item->Caption;
    // A disabled "-Recent-" is a header. The length test keeps a lone "-" a separator, as its one
    // dash is both first and last character.
    return !Item->Enabled && c.size() >= 2 && c.front() == '-' && c.back() == '-';
}

// Tells whether more morph steps are due: towards 1 while hot or with its submenu open, towards 0
// otherwise. It also has a side effect: an entry that is no longer shown is reset at once, so it
// comes back unlit.
bool TbsSkinMenuItem::IsMorphing()
{
    if (!Shown && MorphFactor != 0) {
        Hot = SubmenuShown = false;
        MorphFactor = 0;
    }
    return Shown && (((Hot || SubmenuShown) && MorphFactor < 1) || (!Hot && !SubmenuShown && MorphFactor > 0));
}

bool TbsSkinMenuItem::MorphApplies() const
{
    return Descriptor && Descriptor->Morphing && SkinUsable(PopupWindow->SkinData);
}

bool TbsSkinMenuItem::FrameAnimationApplies() const
{
    return Descriptor && !IsNullRect(Descriptor->AnimateSkinRect) && Descriptor->FrameCount > 0 &&
           SkinUsable(PopupWindow->SkinData);
}

void TbsSkinMenuItem::SetMorphFactor(double value) { MorphFactor = std::clamp(value, 0.0, 1.0); }

void TbsSkinMenuItem::MorphStep()
{
    // Five steps of 0.2 take a fade from 0 to 1. The clamp lets the factor land on exactly 0 or 1,
    // where IsMorphing ends the animation.
    SetMorphFactor(MorphFactor + ((Hot || SubmenuShown) ? 0.2 : -0.2));
    Draw(PopupWindow->Surface());
    PopupWindow->InvalidateEntry(EntryRect);
}

// Frame animation goes before morphing. The timer serves the whole level, so its interval follows
// the entry started last. With neither effect, or with frames that do not play while inactive, the
// entry is redrawn once without the timer.
void TbsSkinMenuItem::StartAnimation()
{
    TTimer* t = PopupWindow->AnimationTimer;
    if (Descriptor && FrameAnimationApplies()) {
        if (t->GetInterval() != static_cast<unsigned>(Descriptor->AnimateInterval))
            t->SetInterval(static_cast<unsigned>(std::max(1, Descriptor->AnimateInterval)));
        if (Descriptor->InActiveAnimation || Hot) {
            t->SetEnabled(true);
            return;
        }
        FrameIndex = 0;
    } else if (Descriptor && MorphApplies()) {
        if (t->GetInterval() != 20) t->SetInterval(20);
        t->SetEnabled(true);
        return;
    }
    Draw(PopupWindow->Surface());
    PopupWindow->InvalidateEntry(EntryRect);
}

void TbsSkinMenuItem::Enter(bool fromKeyboard)
{
    Hot = true;
    if (FrameAnimationApplies()) FrameIndex = 0;
    // One submenu can be open per level, so the mark is taken off the entry that had it.
    for (auto& e : PopupWindow->Items)
        if (e.get() != this && e->SubmenuShown) {
            e->SubmenuShown = false;
            e->StartAnimation();
        }
    TbsSkinMenu* engine = PopupWindow->SkinMenu;
    // The mouse reaching a preselected entry lights it but does not start the submenu delay or
    // close deeper levels.
    if (Preselected && !fromKeyboard) {
        StartAnimation();
    } else if (SubmenuShown) {
        const int n = engine->IndexOfLevel(PopupWindow);
        // This entry's submenu stays and what it opened goes. In level 0 with three levels open, n
        // is 0 and CloseFrom(2) leaves levels 0 and 1; level 1 then unmarks the entry whose
        // submenu has closed.
        if (n + 2 < static_cast<int>(engine->Levels.size())) {
            engine->CloseFrom(n + 2);
            TbsSkinPopupWindow* sub = engine->Levels[static_cast<size_t>(n + 1)];
            for (auto& e : sub->Items)
                if (e->SubmenuShown) {
                    e->SubmenuShown = false;
                    e->StartAnimation();
                }
        }
    } else {
        StartAnimation();
        // With click false ItemAction closes deeper levels at most, so this entry is still there
        // for the lines after it.
        engine->ItemAction(PopupWindow, this, false, fromKeyboard);
    }
    if (PopupWindow->Hint != Item->Hint) PopupWindow->Hint = Item->Hint;
}

void TbsSkinMenuItem::Leave()
{
    Hot = false;
    // One past the last frame, so Draw shows no frame until the index changes. StartAnimation puts
    // it back to 0 if the skin has no inactive animation.
    if (FrameAnimationApplies()) FrameIndex = Descriptor->FrameCount + 1;
    Preselected = false;
    if (!SubmenuShown) StartAnimation();
    TbsSkinMenu* engine = PopupWindow->SkinMenu;
    // Leaving within the delay cancels the submenu that was about to open.
    if (engine->PendingItem == this) {
        engine->SubmenuTimer->SetEnabled(false);
        engine->PendingItem = nullptr;
    }
}

void TbsSkinMenuItem::Choose()
{
    Preselected = false;
    // A click can close the level or even end the engine, so nothing of the entry is used after
    // it.
    if (!SubmenuShown && Item->Enabled) PopupWindow->SkinMenu->ItemAction(PopupWindow, this, true, false);
}

RECT TbsSkinMenuItem::GetFrameRect() const
{
    const RECT a = Descriptor->AnimateSkinRect;
    const int n = std::max(1, Descriptor->FrameCount);
    const int i = FrameIndex;
    // Frames lie below each other if the strip is taller than the entry's skin rectangle, else
    // side by side, and FrameIndex counts from 1. For a strip 0,100,200,180 with 4 frames and a
    // skin height of 20, h is 20 and frame 2 covers rows 120 to 140.
    if (RectHeight(Descriptor->SkinRect) < RectHeight(a)) {
        const int h = RectHeight(a) / n;
        return RECT{a.left, a.top + h * (i - 1), a.right, a.top + h * i};
    }
    const int w = RectWidth(a) / n;
    return RECT{a.left + w * (i - 1), a.top, a.left + w * i, a.bottom};
}

void TbsSkinMenuItem::Draw(TCanvas* canvas)
{
    if (!Shown || !canvas) return;
    if (!Descriptor) {
        DrawDefault(canvas);
        return;
    }
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf32bit);
    if (IsSeparator()) {
        const int w = RectWidth(EntryRect);
        const RECT dr = Descriptor->DividerRect;
        b.SetSize(w, std::max(1, RectHeight(dr)));
        if (Picture && Picture->Handle() && !IsNullRect(dr)) {
            TbsBitmapDC from(Picture->Handle());
            TbsBitmap strip;
            BuildHStripImage(Descriptor->DividerLeftOffset, Descriptor->DividerRightOffset, strip, from, dr, w,
                             RectHeight(dr), Descriptor->DividerStretchEffect);
            strip.DrawToDC(b.Canvas()->GetHandle(), 0, 0);
        }
    } else {
        const bool sel = Hot || SubmenuShown;
        // FrameIndex 0 and FrameCount + 1 mean no frame; they fall through to the plain or morph
        // drawing.
        if (FrameAnimationApplies() && FrameIndex >= 1 && FrameIndex <= Descriptor->FrameCount) {
            DrawSkinned(b, sel, true);
        } else if (MorphApplies()) {
            if (sel && MorphFactor >= 1) {
                DrawSkinned(b, true, false);
            } else if (sel || MorphFactor != 0) {
                // Mid-fade both states are drawn in full and blended by MorphFactor; at the two
                // ends one drawing is enough.
                TBitmap b2;
                b2.SetPixelFormat(TPixelFormat::pf32bit);
                DrawSkinned(b, false, false);
                DrawSkinned(b2, true, false);
                TbsEffectBmp from = TbsEffectBmp::CreateFromHandle(b.Handle());
                const TbsEffectBmp to = TbsEffectBmp::CreateFromHandle(b2.Handle());
                switch (Descriptor->MorphKind) {
                case mkGradient: from.MorphGrad(to, MorphFactor); break;
                case mkLeftGradient: from.MorphLeftGrad(to, MorphFactor); break;
                case mkRightGradient: from.MorphRightGrad(to, MorphFactor); break;
                case mkLeftSlide: from.MorphLeftSlide(to, MorphFactor); break;
                case mkRightSlide: from.MorphRightSlide(to, MorphFactor); break;
                case mkPush: from.MorphPush(to, MorphFactor); break;
                default: from.Morph(to, MorphFactor); break;
                }
                from.Draw(b.Canvas()->GetHandle(), 0, 0);
            } else {
                DrawSkinned(b, false, false);
            }
        } else {
            DrawSkinned(b, sel, false);
        }
    }
    CopyTo(canvas, EntryRect, b);
}

void TbsSkinMenuItem::DrawSkinned(TBitmap& b, bool active, bool animationFrame)
{
    TbsDataSkinMenuItem& d = *Descriptor;
    TbsSkinPopupWindow* level = PopupWindow;
    TbsSkinMenu* engine = level->SkinMenu;
    const std::string shortcut = Item->ShortCut != 0 ? ShortCutToText(Item->ShortCut) : std::string();
    const int w = RectWidth(EntryRect);

    RECT src = active ? d.ActiveSkinRect : d.SkinRect;
    bool stretch = active ? d.StretchEffect : d.InActiveStretchEffect;
    // If the skin stretches the active state alone, an inactive entry stretches its animation
    // frames but not its resting picture.
    if (!active && !d.InActiveStretchEffect && d.StretchEffect) stretch = animationFrame;
    if (animationFrame) src = GetFrameRect();

    if (!active && d.InActiveTransparent && level->BackImage) {
        b.SetSize(w, RectHeight(EntryRect));
        // Copies the piece of the level's background under the entry, so it looks see-through
        // without blending.
        BitBlt(b.Canvas()->GetHandle(), 0, 0, w, RectHeight(EntryRect), level->BackImage->Canvas()->GetHandle(),
               EntryRect.left, EntryRect.top, SRCCOPY);
    } else {
        b.SetSize(w, std::max(1, RectHeight(src)));
        if (Picture && Picture->Handle() && !IsNullRect(src)) {
            TbsBitmapDC from(Picture->Handle());
            TbsBitmap strip;
            BuildHStripImage(d.ItemLeftOffset, d.ItemRightOffset, strip, from, src, w, RectHeight(src), stretch);
            strip.DrawToDC(b.Canvas()->GetHandle(), 0, 0);
        }
    }

    int col = level->Images ? level->ImageColumnWidth : 16;
    // The skin gives the image a place of its own, so the caption needs no column beside it.
    if (!IsNullRect(d.ImageRect)) col = 0;
    RECT t = d.TextRect;
    // Keeps the right margin of the skin at the entry's real width: with a skin 100 wide, text
    // ending at 90 and an entry 180 wide, 180 + 90 - 100 puts it at 170, still 10 from the edge.
    t.right = b.GetWidth() + d.TextRect.right - RectWidth(d.SkinRect);

    TCanvas* c = b.Canvas();
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    TFont* f = c->Font();
    if (engine->UseSkinFontInMenu) {
        f->SetName(d.FontName);
        f->SetStyle(d.FontStyle);
        f->SetHeight(d.FontHeight);
    } else {
        f->Assign(engine->DefMenuItemFont);
    }
    ApplyCharset(f, engine);
    TColor color = active ? d.ActiveFontColor : Item->Enabled ? d.FontColor : d.UnEnabledFontColor;
    f->SetColor(color);
    const HDC dc = MenuTextDC(c);
    const bool odd = (std::abs(f->GetHeight()) % 2) == 1;

    const std::u16string text = AnsiToWide(Item->Caption);
    if (IsHeader()) {
        DrawHeader(c, RECT{0, 0, b.GetWidth(), b.GetHeight()}, text);
        return;
    }
    RECT r{t.left + col, 0, t.right - 16, 0};
    DrawTextWide(dc, text, r, DT_CALCRECT);
    // The first pass measured from row 0, so r.bottom is the text height. A text area 20 high from
    // row 2 and a text of 14 give 10 + 2 - 7, so the text starts at row 5.
    OffsetRect(&r, 0, RectHeight(t) / 2 + t.top - r.bottom / 2);
    r.right += 2;
    if (odd) r.top -= 1;
    if (!text.empty()) DrawTextWide(dc, text, r, kTextFlags);
    if (!shortcut.empty()) {
        const std::u16string s = AnsiToWide(shortcut);
        RECT m{0, 0, 0, 0};
        DrawTextWide(dc, s, m, DT_CALCRECT);
        // Right-aligned, 16 short of the text area, which leaves the arrow its room, and on the
        // caption's rows.
        RECT sr{t.right - RectWidth(m) - 16, r.top, t.right - 16, r.bottom};
        DrawTextWide(dc, s, sr, kTextFlags);
    }
    if (Item->Count() > 0) {
        if (IsNullRect(d.ArrowImageRect))
            DrawMenuArrow(c, t.right - 7, RectHeight(t) / 2 + t.top - 4, color);
        else
            DrawMarkImage(c, RECT{t.right - RectWidth(d.ArrowImageRect) - 5, t.top, t.right, t.bottom},
                          d.ArrowImageRect, d.ActiveArrowImageRect, active);
    }
    // Changed after the caption and arrow are drawn, so the image color reaches the glyph or mark
    // alone.
    if (d.UseImageColor) color = active ? d.ActiveImageColor : d.ImageColor;
    int ax, ay;
    if (IsNullRect(d.ImageRect)) {
        ax = t.left + 2;
        ay = RectHeight(t) / 2 + t.top - 4;
    } else {
        ax = RectWidth(d.ImageRect) / 2 + d.ImageRect.left - 4;
        ay = RectHeight(d.ImageRect) / 2 + d.ImageRect.top - 4;
    }
    DrawGlyphOrMark(c, t, ax, ay, ax, ay, color, active);
}

// Image-list glyph, else the built-in glyph, else the tick mark.
void TbsSkinMenuItem::DrawGlyphOrMark(TCanvas* c, const RECT& t, int anchorX, int anchorY, int markX, int markY,
                                      TColor color, bool active)
{
    TImageList* images = PopupWindow->Images;
    const bool glyph = images && Item->ImageIndex >= 0 && Item->ImageIndex < images->Count();
    const TbsDataSkinMenuItem* d = Descriptor;
    if (glyph) {
        const int gw = images->GetWidth(), gh = images->GetHeight();
        int x, y;
        if (!d || IsNullRect(d->ImageRect)) {
            x = t.left + 2;
            y = RectHeight(t) / 2 + t.top - gh / 2;
        } else {
            x = RectWidth(d->ImageRect) / 2 + d->ImageRect.left - gw / 2;
            y = RectHeight(d->ImageRect) / 2 + d->ImageRect.top - gh / 2;
        }
        // The image takes the tick's place, so a checked entry shows a frame around it.
        if (Item->GetChecked()) {
            c->Brush()->SetStyle(TBrushStyle::bsClear);
            c->Pen()->SetColor(color);
            c->Rectangle(x - 1, y - 1, x + gw + 1, y + gh + 1);
        }
        images->Draw(c, x, y, Item->ImageIndex, Item->Enabled);
        return;
    }
    if (GlyphRoutine g = BuiltInGlyph(Item->GetName())) {
        g(c->GetHandle(), anchorX, anchorY, ColorToRGB(color));
        return;
    }
    if (!Item->GetChecked()) return;
    RECT cell{};
    if (d) {
        cell = d->ImageRect;
        // Without an image rectangle the mark is centered in 14 pixels that begin 2 inside the
        // text area.
        if (IsNullRect(cell)) cell = RECT{d->TextRect.left + 2, d->TextRect.top, d->TextRect.left + 16, d->TextRect.bottom};
    }
    if (Item->RadioItem) {
        if (d && !IsNullRect(d->RadioImageRect))
            DrawMarkImage(c, cell, d->RadioImageRect, d->ActiveRadioImageRect, active);
        else
            DrawRadioMark(c, markX, markY + 1, color);
    } else {
        if (d && !IsNullRect(d->CheckImageRect))
            DrawMarkImage(c, cell, d->CheckImageRect, d->ActiveCheckImageRect, active);
        else
            DrawMenuCheckMark(c, markX, markY, color);
    }
}

void TbsSkinMenuItem::DrawMarkImage(TCanvas* canvas, const RECT& cell, const RECT& rect, const RECT& activeRect,
                                    bool active)
{
    RECT src = active && !IsNullRect(activeRect) ? activeRect : rect;
    if (!Picture || !Picture->Handle() || IsNullRect(src)) return;
    TBitmap m;
    m.SetPixelFormat(TPixelFormat::pf32bit);
    m.SetSize(RectWidth(src), RectHeight(src));
    TbsBitmapDC from(Picture->Handle());
    BitBlt(m.Canvas()->GetHandle(), 0, 0, RectWidth(src), RectHeight(src), from.Ref().dc, src.left, src.top, SRCCOPY);
    m.SetTransparent(true);
    // Centered, but a mark larger than its cell starts at the cell's edge: a cell from 2, 14 wide,
    // and a mark of 20 give 7 + 2 - 10 = -1, raised to 2.
    const int x = std::max(static_cast<int>(cell.left), RectWidth(cell) / 2 + static_cast<int>(cell.left) - m.GetWidth() / 2);
    const int y = std::max(static_cast<int>(cell.top), RectHeight(cell) / 2 + static_cast<int>(cell.top) - m.GetHeight() / 2);
    canvas->Draw(x, y, &m);
}

void TbsSkinMenuItem::DrawHeader(TCanvas* canvas, const RECT& r, const std::u16string& text)
{
    TbsSkinData* sd = PopupWindow->SkinData;
    if (!sd) return;
    // A skin without its own header style falls back to its label style. If neither is found the
    // method returns and the strip drawn before remains.
    int i = sd->IndexOfControl("menuheader");
    if (i < 0) i = sd->IndexOfControl("label");
    if (i < 0) return;
    auto* l = dynamic_cast<TbsDataSkinLabelControl*>(sd->ControlList[static_cast<size_t>(i)].get());
    if (!l) return;
    const TbsSkinPicture* pic = sd->GetActivePicture(l->PictureIndex);
    if (!pic) return;
    TBitmap h;
    BuildLabelStrip(h, *l, *pic, RectWidth(r), Inner(text), canvas->Font()->GetCharset());
    BitBlt(canvas->GetHandle(), r.left, RectHeight(r) / 2 + r.top - h.GetHeight() / 2, h.GetWidth(), h.GetHeight(),
           h.Canvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TbsSkinMenuItem::DrawDefault(TCanvas* canvas)
{
    TbsSkinMenu* engine = PopupWindow->SkinMenu;
    const int w = RectWidth(EntryRect), h = RectHeight(EntryRect);
    if (w <= 0 || h <= 0) return;
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    const int col = PopupWindow->Images ? PopupWindow->ImageColumnWidth : 19;
    c->Font()->Assign(engine->DefMenuItemFont);
    ApplyCharset(c->Font(), engine);
    const bool sel = (Hot || SubmenuShown) && !IsSeparator();
    TColor color = clWindowText;
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    if (sel) {
        c->Brush()->SetColor(clNavy);
        c->FillRect(RECT{0, 0, w, h});
        c->Brush()->SetColor(kHotFill);
        c->FillRect(RECT{1, 1, w - 1, h - 1});
    } else {
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(RECT{0, 0, col, h});
        c->Brush()->SetColor(clWindow);
        c->FillRect(RECT{col, 0, w, h});
        if (!Item->Enabled) color = clBtnShadow;
    }
    if (IsSeparator()) {
        c->Pen()->SetColor(clBtnShadow);
        // Starts at the image column, so the band on the left runs on unbroken.
        c->MoveTo(col, h / 2);
        c->LineTo(w, h / 2);
        CopyTo(canvas, EntryRect, b);
        return;
    }
    const RECT t{2, 2, w - 2, h - 2};
    const std::u16string text = AnsiToWide(Item->Caption);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    if (IsHeader()) {
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->Brush()->SetColor(clBtnShadow);
        // Painted over the whole entry, so neither the image column nor a highlight shows behind a
        // header.
        c->FillRect(RECT{0, 0, w, h});
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        c->Font()->SetColor(clBtnHighlight);
        RECT hr = t;
        DrawTextWide(MenuTextDC(c), Inner(text), hr, kTextFlags | DT_SINGLELINE);
        CopyTo(canvas, EntryRect, b);
        return;
    }
    c->Font()->SetColor(color);
    const HDC dc = MenuTextDC(c);
    RECT r{t.left + col, 0, t.right - 19, 0};
    DrawTextWide(dc, text, r, DT_CALCRECT);
    OffsetRect(&r, 0, RectHeight(t) / 2 + t.top - r.bottom / 2);
    r.right += 2;
    if (!text.empty()) DrawTextWide(dc, text, r, kTextFlags);
    if (Item->ShortCut != 0) {
        const std::u16string s = AnsiToWide(ShortCutToText(Item->ShortCut));
        RECT m{0, 0, 0, 0};
        DrawTextWide(dc, s, m, DT_CALCRECT);
        RECT sr{t.right - RectWidth(m) - 19, r.top, t.right - 19, r.bottom};
        DrawTextWide(dc, s, sr, kTextFlags);
    }
    if (Item->Count() > 0) DrawMenuArrow(c, t.right - 7, RectHeight(t) / 2 + t.top - 4, color);
    // The tick sits one pixel further right than a built-in glyph, so the two positions are passed
    // apart.
    DrawGlyphOrMark(c, t, t.left + 2, RectHeight(t) / 2 + t.top - 4, t.left + 3, RectHeight(t) / 2 + t.top - 4,
                    color, sel);
    CopyTo(canvas, EntryRect, b);
}
