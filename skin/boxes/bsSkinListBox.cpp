/*
 * Draws and runs a list box whose look comes from a skin, or from plain system colours when no
 * skin applies. An inner native list keeps the items, selection and scroll position, while its
 * window procedure takes over painting and hides the native frame and bars. The outer container
 * holds the skin's rectangles and fonts, the caption with its three buttons, and scroll bars that
 * it creates and deletes on demand. UpdateScrollBars decides which bars are needed, UpdateLayout
 * places them around the list, and bar changes travel back as WM_VSCROLL or HorzOffset.
 * GetSkinData must run before the skin's rectangles are read.
 */
#include "skin/boxes/bsSkinListBox.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ScrollInfo.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

namespace {
constexpr uintptr_t kRepeatTimer = 1;
constexpr TColor kHotFill = 0xD2BDB6;
constexpr TColor kDownFill = 0xB59385;

// The charset the item and caption fonts take: the skin's resource
// strings' when there are any, else the fallback font's.
uint8_t TextCharset(const TbsSkinData* data, TFont* fallback)
{
    if (data && data->GetResourceStrData()) return data->GetResourceStrData()->CharSet;
    return fallback->GetCharset();
}

void FillSolid(TbsBitmap& b, const RECT& r, TColor color)
{
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(color);
    c->FillRect(r);
    c->Refresh();
}

void FrameSolid(TbsBitmap& b, const RECT& r, TColor color)
{
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(color);
    c->FrameRect(r);
    c->Refresh();
}

// The extent of text on dc; an empty text measures as one blank (its height).
SIZE TextSize(HDC dc, const std::string& text)
{
    const std::string_view t = text.empty() ? std::string_view(" ") : std::string_view(text);
    SIZE sz{};
    GetTextExtentPoint32(dc, t, static_cast<int>(t.size()), &sz);
    if (text.empty()) sz.cx = 0;
    return sz;
}

RECT Moved(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
} // namespace

// Turns the texts of at most ten entries into tab stops. An entry with any character but a digit
// counts as 0 and still takes its place, so later stops keep their column: "40", "x", "90" give
// 40, 0, 90.
std::vector<int> TabPositions(const TStrings& tabWidths)
{
    std::vector<int> tabs;
    for (int i = 0; i < tabWidths.Count() && i < 10; ++i) {
        const std::string& s = tabWidths.Strings(i);
        int v = 0;
        bool digits = true;
        for (char ch : s) {
            if (ch < '0' || ch > '9') {
                digits = false;
                break;
            }
            // The cap below is applied after each digit, so v never exceeds 100000 * 10 + 9 and
            // cannot overflow, however long the text is.
            v = v * 10 + (ch - '0');
            if (v > 100000) v = 100000; // a stop far off the screen is as good as any larger one
        }
        tabs.push_back(digits ? v : 0);
    }
    return tabs;
}

void DrawTabbedItemText(const std::string& text, const TStrings& tabWidths, int offset, const RECT& rect, HDC dc)
{
    const std::vector<int> tabs = TabPositions(tabWidths);
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    const SIZE sz = TextSize(dc, text);
    // Centres the text: a rectangle of 20 from top 0 and a text 16 high give 10 - 8 = 2. For an
    // odd font height the line below moves it up by one, so 15 gives 10 - 7 - 1 = 2 as well.
    int y = rect.top + RectHeight(rect) / 2 - sz.cy / 2;
    if (tm.tmHeight % 2 == 1) --y;
    const int x = offset + rect.left + 2;
    TabbedTextOut(dc, x, y, text, static_cast<int>(text.size()), static_cast<int>(tabs.size()),
                  tabs.empty() ? nullptr : tabs.data(), 0);
}

// ================================================================ inner list

TbsListBox::TbsListBox(TComponent* owner) : TListBox(owner)
{
    ControlStyle = csCaptureMouse | csOpaque | csDoubleClicks;
}

void TbsListBox::CreateParams(TCreateParams& p)
{
    TListBox::CreateParams(p);
    // Border and client edge are removed because the container draws the frame itself.
    p.Style &= ~WS_BORDER;
    p.ExStyle &= ~WS_EX_CLIENTEDGE;
    p.Style |= WS_TABSTOP;
    // Assigned, not or-ed, so the redraw-on-resize class styles are dropped while double clicks
    // still arrive.
    p.WindowClass.style = CS_DBLCLKS;
}

void TbsListBox::CreateWnd()
{
    TListBox::CreateWnd();
    if (SkinListBox) SkinListBox->ListBoxCreateWnd();
}

// The container's hook sees each message first and can swallow it by clearing handled. Painting,
// erasing and the non-client messages are then answered here without the native list; the rest go
// to the base class, and the bars are brought up to date afterwards, once the native list has
// changed.
void TbsListBox::WndProc(TMessage& m)
{
    if (SkinListBox) {
        bool handled = true;
        SkinListBox->ListBoxWProc(m, handled);
        if (!handled) return;
    }
    switch (m.Msg) {
    case WM_NCCALCSIZE: m.Result = 0; return; // no frame and no native bars
    // Answering client area everywhere keeps the mouse away from native scroll bars, which are not
    // drawn.
    case WM_NCHITTEST: m.Result = HTCLIENT; return;
    case WM_PAINT:
        // A device context passed in WParam is painted on directly; BeginPaint and EndPaint belong
        // only to a paint request from the system.
        if (m.WParam) {
            PaintWindow(static_cast<HDC>(m.WParam));
        } else {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(Handle(), &ps);
            if (dc) PaintWindow(dc);
            EndPaint(Handle(), &ps);
        }
        m.Result = 0;
        return;
    case WM_ERASEBKGND:
        if (GetWidth() > 0 && GetHeight() > 0) PaintBGWH(static_cast<HDC>(m.WParam), GetClientRect());
        // A result of 1 reports the background as erased, so the system does not fill it again.
        m.Result = 1;
        // Erasing follows many changes of the list, so it also serves as a moment to match the
        // bars to the native scroll state.
        if (SkinListBox) SkinListBox->UpdateScrollBars();
        return;
    case CM_ENTER:
        if (SkinListBox) SkinListBox->ListBoxEnter();
        break;
    case CM_EXIT:
        if (SkinListBox) SkinListBox->ListBoxExit();
        break;
    default: break;
    }
    TListBox::WndProc(m);
    if (!SkinListBox) return;
    // These cases run after the base class, since the new item count and position can be read only
    // then.
    switch (m.Msg) {
    case WM_LBUTTONDBLCLK: SkinListBox->ListBoxDblClick(); break;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING: SkinListBox->UpdateScrollBars(); break;
    case WM_MOUSEWHEEL:
        if (SkinListBox->VScrollBar) {
            // The high word is a signed wheel distance: 120 scrolls one line up, -120 one line
            // down. Without the cast to int16_t, -120 would read as 65416 and scroll up.
            SendMessage(Handle(), WM_VSCROLL, static_cast<int16_t>(HIWORD(m.WParam)) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
            SkinListBox->UpdateScrollBars();
        } else if (SkinListBox->HScrollBar) {
            TbsSkinScrollBar* h = SkinListBox->HScrollBar;
            const int step = static_cast<int16_t>(HIWORD(m.WParam)) > 0 ? -h->SmallChange : h->SmallChange;
            h->SetPosition(h->GetPosition() + step);
        }
        break;
    default: break;
    }
}

void TbsListBox::SetBounds(int left, int top, int width, int height)
{
    const int oldWidth = GetWidth();
    TListBox::SetBounds(left, top, width, height);
    // Keep the right end of the content in place while scrolled sideways.
    if (width != oldWidth && HorzOffset >= 1) {
        // Scrolled by 30 and widened from 100 to 120, the offset becomes 30 + 100 - 120 = 10. It
        // stops at 0, so the text never starts to the right of its normal place.
        HorzOffset = std::max(0, HorzOffset + oldWidth - width);
        Invalidate();
    }
}

void TbsListBox::KeyDown(WORD& key, TShiftState shift)
{
    if (SkinListBox) {
        // The container's event runs first and may change or zero the key, which then also decides
        // whether the arrows scroll sideways below.
        SkinListBox->ListBoxKeyDown(key, shift);
        if (TbsSkinScrollBar* h = SkinListBox->HScrollBar) {
            if (key == VK_LEFT) {
                h->SetPosition(h->GetPosition() - h->SmallChange);
                // The key is used up here; otherwise the native list would also move its selection
                // on the left arrow.
                key = 0;
            } else if (key == VK_RIGHT) {
                h->SetPosition(h->GetPosition() + h->SmallChange);
                key = 0;
            }
        }
    }
    TListBox::KeyDown(key, shift);
}

void TbsListBox::KeyUp(WORD& key, TShiftState shift)
{
    if (SkinListBox) SkinListBox->ListBoxKeyUp(key, shift);
    TListBox::KeyUp(key, shift);
}

void TbsListBox::KeyPress(char& key)
{
    if (SkinListBox) SkinListBox->ListBoxKeyPress(key);
    TListBox::KeyPress(key);
}

void TbsListBox::Click()
{
    if (SkinListBox) SkinListBox->ListBoxClick();
    TListBox::Click();
}

void TbsListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (SkinListBox) SkinListBox->ListBoxMouseDown(button, shift, x, y);
    TListBox::MouseDown(button, shift, x, y);
}

void TbsListBox::MouseMove(TShiftState shift, int x, int y)
{
    if (SkinListBox) SkinListBox->ListBoxMouseMove(shift, x, y);
    TListBox::MouseMove(shift, x, y);
}

void TbsListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (SkinListBox) SkinListBox->ListBoxMouseUp(button, shift, x, y);
    TListBox::MouseUp(button, shift, x, y);
}

// Paints the visible rows into dc and fills what is left below them. Each row is composed in a
// bitmap of its own and copied over, which avoids flicker.
void TbsListBox::PaintWindow(HDC dc)
{
    if (GetWidth() <= 0 || GetHeight() <= 0 || !dc) return;
    const int saved = SaveDC(dc);
    // At least 1, because the height is a divisor below.
    const int h = std::max(1, GetItemHeight());
    const int count = Items()->Count();
    const int top = GetTopIndex();
    // Includes a partly visible last row: a height of 100 with rows of 16 gives top + 6, which is
    // seven rows. An empty list gives -1, so the loop is skipped and the background covers
    // everything.
    const int last = std::min(top + GetHeight() / h, count - 1);
    const int current = GetItemIndex();
    const bool focused = Focused();
    const int selCount = SelCount();
    int bottom = 0;
    for (int i = top; i <= last; ++i) {
        const RECT r = ItemRect(i);
        TOwnerDrawState state = 0;
        if (i == current) {
            state = odSelected;
            // The focus state is given just to the current row, and only while the list has the
            // keyboard focus.
            if (focused) state |= odFocused;
        } else if (selCount >= 1 && GetMultiSelect() && GetSelected(i)) {
            state = odSelected;
        }
        DrawSkinItem(dc, i, r, state);
        bottom = r.bottom;
    }
    if (bottom < GetHeight()) {
        if (SkinListBox) SkinListBox->GetSkinData();
        // Starts at the bottom of the last row drawn, so the rows are not painted over.
        PaintBGWH(dc, RECT{0, bottom, GetWidth(), GetHeight()});
    }
    RestoreDC(dc, saved);
}

void TbsListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state)
{
    DrawSkinItem(Canvas()->GetHandle(), index, rect, state);
}

// Fills r with the skin's client area repeated as tiles, or with the window colour when there is
// no skin picture. It is built in a bitmap first, so dc is written once.
void TbsListBox::PaintBGWH(HDC dc, const RECT& r)
{
    if (!dc || IsNullRect(r)) return;
    TbsSkinCustomListBox* o = SkinListBox;
    if (o) o->GetSkinData();
    if (!o || !o->Skinned() || !o->Picture || !o->Picture->Handle()) {
        TbsBitmap b;
        b.SetSize(RectWidth(r), RectHeight(r));
        FillSolid(b, RECT{0, 0, b.Width(), b.Height()}, clWindow);
        b.DrawToDC(dc, r.left, r.top);
        return;
    }
    const int cw = RectWidth(o->SkinClientRect), ch = RectHeight(o->SkinClientRect);
    if (cw <= 0 || ch <= 0) return; // nothing to tile with
    // SkinClientRect is relative to SkinRect, so it is shifted to get its place in the picture.
    const RECT cell = Moved(o->SkinClientRect, o->SkinRect.left, o->SkinRect.top);
    TbsBitmap b;
    b.SetSize(RectWidth(r), RectHeight(r));
    TbsBitmap tile;
    CopyPictureArea(tile, *o->Picture, cell);
    // Tiles start at the top-left corner and the bitmap's edge cuts the last ones: a width of 120
    // with tiles of 50 takes them at 0, 50 and 100. Zero or negative tile sizes were turned away
    // above, as these loops would not end with them.
    for (int y = 0; y < b.Height(); y += ch)
        for (int x = 0; x < b.Width(); x += cw) tile.DrawToBitmap(b, x, y);
    b.DrawToDC(dc, r.left, r.top);
}

// Chooses the drawing path: plain without a skin, SkinDraw2 when rows have the skin's own height,
// and SkinDraw when the skin's item image must stretch to another height.
void TbsListBox::DrawSkinItem(HDC dc, int index, const RECT& rect, TOwnerDrawState state)
{
    if (index < 0 || index >= Items()->Count() || !dc || IsNullRect(rect)) return;
    TbsSkinCustomListBox* o = SkinListBox;
    if (!o || !o->Skinned())
        DefaultDraw(dc, index, rect, state);
    else if (o->UseSkinItemHeight)
        SkinDraw2(dc, index, rect, state);
    else
        SkinDraw(dc, index, rect, state);
}

// Draws what goes on a finished row background: either the user's OnDrawItem alone, or image and
// text. The caller must already have selected font, text colour and transparent mode into b.
void TbsListBox::DrawContent(TbsBitmap& b, int index, int itemHeight, const RECT& textRect, TOwnerDrawState state)
{
    TbsSkinCustomListBox* o = SkinListBox;
    if (o && o->OnDrawItem) {
        TCanvas* c = b.GetCanvas();
        // A clear brush keeps the handler's text output from painting over the row background.
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        o->OnDrawItem(c, index, b.Width(), itemHeight, textRect, state);
        c->Refresh();
        return;
    }
    int offset = 0;
    if (o && o->GetImages()) {
        TImageList* il = o->GetImages();
        // An image index of 0 or more gives all rows that one image; a negative one uses the row
        // number as the image number.
        const int n = o->GetImageIndex() >= 0 ? o->GetImageIndex() : index;
        if (n < il->Count()) {
            TCanvas* c = b.GetCanvas();
            il->Draw(c, textRect.left - HorzOffset, textRect.top + RectHeight(textRect) / 2 - il->GetHeight() / 2, n,
                     true);
            c->Refresh();
        }
        // The room is reserved even when the row has no image of its own, so texts stay aligned:
        // images 16 wide move the text by 18.
        offset = il->GetWidth() + 2;
    }
    const std::string& text = Items()->Strings(index);
    if (o && o->TabWidths()->Count() > 0)
        DrawTabbedItemText(text, *o->TabWidths(), offset, textRect, b.DC());
    else
        DrawRectTextOffset(b.DC(), text, textRect, offset - HorzOffset);
}

void TbsListBox::DefaultDraw(HDC dc, int index, const RECT& rect, TOwnerDrawState state)
{
    TbsBitmap b;
    b.SetSize(RectWidth(rect), RectHeight(rect));
    // Built from the control's font but with the charset of the skin's resource strings, so texts
    // in the skin's language show even without a skin picture.
    TFont font;
    TFont* src = SkinListBox ? SkinListBox->Font() : Font();
    font.SetName(src->GetName());
    font.SetStyle(src->GetStyle());
    font.SetHeight(src->GetHeight());
    font.SetCharset(TextCharset(SkinListBox ? SkinListBox->SkinData() : nullptr,
                                SkinListBox ? SkinListBox->DefaultFont() : Font()));
    const bool selected = (state & odSelected) != 0;
    FillSolid(b, RECT{0, 0, b.Width(), b.Height()}, selected ? clHighlight : clWindow);
    font.SetColor(selected ? clHighlightText : src->GetColor());
    const HGDIOBJ old = SelectObject(b.DC(), font.Handle());
    SetTextColor(b.DC(), ColorToRGB(font.GetColor()));
    SetBkMode(b.DC(), TRANSPARENT);
    // The handler draws through the canvas, which does not know the font selected into the DC, so
    // it is handed over separately.
    if (SkinListBox && SkinListBox->OnDrawItem) b.GetCanvas()->Font()->Assign(font);
    DrawContent(b, index, b.Height(), RECT{2, 0, b.Width() - 2, b.Height()}, state);
    // The font goes out of scope at the end of this method and must not be selected in the DC by
    // then.
    SelectObject(b.DC(), old);
    if (state & odFocused) {
        const RECT fr{0, 0, b.Width(), b.Height()};
        DrawFocusRect(b.DC(), &fr);
    }
    b.DrawToDC(dc, rect.left, rect.top);
}

namespace {
void SkinItemFont(TbsSkinCustomListBox* o, TFont& font)
{
    if (o->UseSkinFont) {
        font.SetName(o->FontName);
        font.SetStyle(o->FontStyle);
        font.SetHeight(o->FontHeight);
    } else {
        font.Assign(*o->DefaultFont());
    }
    // Set last, because Assign above would overwrite the charset.
    font.SetCharset(TextCharset(o->SkinData(), o->DefaultFont()));
}

void SkinFocusFrame(TbsSkinCustomListBox* o, TbsBitmap& b)
{
    const TbsSkinData* data = o->SkinData();
    const HBRUSH brush = CreateSolidBrush(ColorToRGB(data ? data->SkinColors.CBtnFace : clBtnFace));
    const HGDIOBJ old = SelectObject(b.DC(), brush);
    DrawSkinFocusRect(b.DC(), RECT{0, 0, b.Width(), b.Height()});
    // The old brush goes back first, since GDI does not delete a brush that is still selected.
    SelectObject(b.DC(), old);
    DeleteObject(brush);
}
} // namespace

// Draws a row whose height may differ from the skin's item image by stretching that image as a
// frame around the text area. Expects a container with a skin; DrawSkinItem checks that.
void TbsListBox::SkinDraw(HDC dc, int index, const RECT& rect, TOwnerDrawState state)
{
    TbsSkinCustomListBox* o = SkinListBox;
    if (!o->Picture || !o->Picture->Handle()) return;
    const int w = RectWidth(rect), h = RectHeight(rect);
    TbsBitmap b;
    b.SetSize(w, h);
    // Focus outranks selection, and selection the normal look; the font colour below follows the
    // same order.
    const RECT part = (state & odFocused) ? o->FocusItemRect : (state & odSelected) ? o->ActiveItemRect : o->SItemRect;
    RECT corner = o->ItemTextRect;
    InflateRect(&corner, -1, -1);
    TbsBitmapDC src(o->Picture->Handle());
    BuildStretchedFrameImage(b, src, part, true, corner);
    RECT textRect = o->ItemTextRect;
    // The text area keeps its margins as the row grows: with an item image 100 wide and a text
    // area ending at 96, a row of 150 ends its text at 146.
    textRect.right += w - RectWidth(o->SItemRect);
    textRect.bottom += h - RectHeight(o->SItemRect);
    TFont font;
    SkinItemFont(o, font);
    font.SetColor((state & odFocused) ? o->FocusFontColor : (state & odSelected) ? o->ActiveFontColor : o->FontColor);
    const HGDIOBJ old = SelectObject(b.DC(), font.Handle());
    SetTextColor(b.DC(), ColorToRGB(font.GetColor()));
    SetBkMode(b.DC(), TRANSPARENT);
    if (o->OnDrawItem) b.GetCanvas()->Font()->Assign(font);
    // Drawn before the content, so the text lies over the frame; a handler draws its own focus
    // instead.
    if (!o->OnDrawItem && (state & odFocused) && o->ShowFocus) SkinFocusFrame(o, b);
    DrawContent(b, index, RectHeight(o->SItemRect), textRect, state);
    SelectObject(b.DC(), old);
    b.DrawToDC(dc, rect.left, rect.top);
}

// Draws a row at the skin's own item height, so the image stretches only sideways between
// ItemLeftOffset and ItemRightOffset. It relies on ChangeSkinData having given the list that same
// height.
void TbsListBox::SkinDraw2(HDC dc, int index, const RECT& rect, TOwnerDrawState state)
{
    TbsSkinCustomListBox* o = SkinListBox;
    if (!o->Picture || !o->Picture->Handle()) return;
    const int w = RectWidth(rect);
    const int h = RectHeight(o->SItemRect);
    if (w <= 0 || h <= 0) return;
    TbsBitmap b;
    b.SetSize(w, h);
    TbsBitmapDC src(o->Picture->Handle());
    const bool focused = (state & odFocused) != 0, selected = (state & odSelected) != 0;
    // Focused without being selected keeps the normal image and shows the focus as a rectangle;
    // with both, the skin's focus image says it.
    if (focused && !selected) {
        BuildHStripImage(o->ItemLeftOffset, o->ItemRightOffset, b, src, o->SItemRect, w, h, o->StretchEffect);
        DrawSkinFocusRect(b.DC(), RECT{0, 0, w, h});
    } else if (focused) {
        BuildHStripImage(o->ItemLeftOffset, o->ItemRightOffset, b, src, o->FocusItemRect, w, h, o->StretchEffect);
    } else if (selected) {
        BuildHStripImage(o->ItemLeftOffset, o->ItemRightOffset, b, src, o->ActiveItemRect, w, h, o->StretchEffect);
    } else {
        BuildHStripImage(o->ItemLeftOffset, o->ItemRightOffset, b, src, o->SItemRect, w, h, false);
    }
    RECT textRect = o->ItemTextRect;
    // Only the right edge moves, since the height equals that of the skin's image.
    textRect.right += w - RectWidth(o->SItemRect);
    TFont font;
    SkinItemFont(o, font);
    font.SetColor(!selected ? o->FontColor : focused ? o->FocusFontColor : o->ActiveFontColor);
    const HGDIOBJ old = SelectObject(b.DC(), font.Handle());
    SetTextColor(b.DC(), ColorToRGB(font.GetColor()));
    SetBkMode(b.DC(), TRANSPARENT);
    if (o->OnDrawItem) b.GetCanvas()->Font()->Assign(font);
    if (!o->OnDrawItem && focused && o->ShowFocus) SkinFocusFrame(o, b);
    DrawContent(b, index, h, textRect, state);
    SelectObject(b.DC(), old);
    b.DrawToDC(dc, rect.left, rect.top);
}

// ================================================================ container

TbsSkinCustomListBox::TbsSkinCustomListBox(TComponent* owner)
    : TbsSkinCustomControl(owner), tabWidths_(std::make_unique<TStringList>()), glyph_(std::make_unique<TBitmap>()),
      defaultCaptionFont_(std::make_unique<TFont>())
{
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks | csReplicatable;
    defaultCaptionFont_->SetName("Arial");
    defaultCaptionFont_->SetHeight(14);
    defaultCaptionFont_->OnChange = [this](TObject*) {
        // The default caption font shows only without a skin and with a caption, so other cases
        // need no repaint.
        if (!Skinned() && captionMode_) Repaint();
    };
    Font()->SetName("Arial");
    Font()->SetHeight(14);
    Font()->SetColor(clWindowText);
    Font()->SetStyle(0);
    SetBounds(GetLeft(), GetTop(), 120, 120);
    SetSkinDataName("listbox");
    ListBox = new TbsListBox(this);
    // Set before the parent, so that a window created from then on finds its container in
    // CreateWnd and WndProc.
    ListBox->SkinListBox = this;
    ListBox->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    ListBox->SetItemHeight(defaultItemHeight_);
    ListBox->SetParent(this);
    ListBox->SetVisible(true);
}

TbsSkinCustomListBox::~TbsSkinCustomListBox()
{
    // The order matters: callbacks into this object are cut first, so nothing the children do
    // while being destroyed reaches a container that is partly gone.
    defaultCaptionFont_->OnChange = nullptr;
    if (ListBox) ListBox->SkinListBox = nullptr;
    if (timerOn_ && HandleAllocated()) KillTimer(Handle(), kRepeatTimer);
    delete VScrollBar;
    VScrollBar = nullptr;
    delete ListBox;
    ListBox = nullptr;
}

void TbsSkinCustomListBox::CreateParams(TCreateParams& p)
{
    TbsSkinCustomControl::CreateParams(p);
    // Without these class styles a resize does not invalidate the whole window; SetBounds repaints
    // the plain look itself.
    p.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TbsSkinCustomListBox::Notification(TComponent* component, TOperation operation)
{
    TbsSkinCustomControl::Notification(component, operation);
    // The image list belongs to someone else and may be freed first; dropping the pointer here
    // keeps later painting from using it.
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

void TbsSkinCustomListBox::SetShowCaptionButtons(bool value)
{
    if (showCaptionButtons_ == value) return;
    showCaptionButtons_ = value;
    Repaint();
}

void TbsSkinCustomListBox::SetTabWidths(const TStrings& value)
{
    tabWidths_->Assign(value);
    if (ListBox->Items()->Count() > 0) ListBox->Invalidate();
}

void TbsSkinCustomListBox::SetHorizontalExtent(bool value)
{
    horizontalExtent_ = value;
    UpdateScrollBars();
}

void TbsSkinCustomListBox::SetRowCount(int value)
{
    rowCount_ = value;
    // A row count of 0 leaves the height alone; any other value ties it to that many rows, and
    // ChangeSkinData computes it again for a new skin.
    if (value != 0) SetHeight(CalcHeightForRows(value));
    UpdateScrollBars();
}

void TbsSkinCustomListBox::SetGlyph(const TBitmap& value)
{
    glyph_->Assign(value);
    Repaint();
}

void TbsSkinCustomListBox::SetNumGlyphs(int value)
{
    numGlyphs_ = value;
    Repaint();
}

void TbsSkinCustomListBox::SetSpacing(int value)
{
    spacing_ = value;
    Repaint();
}

void TbsSkinCustomListBox::SetImages(TImageList* value)
{
    // The notice from the old list is cancelled first, and the new one asked for, so Notification
    // is told when the list in use goes away.
    if (images_) images_->RemoveFreeNotification(this);
    images_ = value;
    if (images_) images_->FreeNotification(this);
    ListBox->Invalidate();
}

void TbsSkinCustomListBox::SetImageIndex(int value)
{
    imageIndex_ = value;
    ListBox->Invalidate();
}

void TbsSkinCustomListBox::SetCaptionMode(bool value)
{
    captionMode_ = value;
    // With a skin the list's place comes from the skin's client area whatever the caption mode, so
    // only the plain look is laid out again.
    if (!Skinned()) {
        UpdateLayout();
        Repaint();
    }
}

void TbsSkinCustomListBox::SetDefaultCaptionHeight(int value)
{
    defaultCaptionHeight_ = value;
    if (!Skinned() && captionMode_) {
        UpdateLayout();
        Repaint();
    }
}

void TbsSkinCustomListBox::SetAlignment(TAlignment value)
{
    if (alignment_ == value) return;
    alignment_ = value;
    if (captionMode_) Repaint();
}

void TbsSkinCustomListBox::SetDefaultItemHeight(int value)
{
    defaultItemHeight_ = value;
    // The value is kept even when the skin sets the row height; ChangeSkinData applies it once the
    // skin is gone.
    if (!Skinned() || !UseSkinItemHeight) ListBox->SetItemHeight(value);
}

void TbsSkinCustomListBox::SetItems(const TStrings& value)
{
    ListBox->Items()->Assign(value);
    UpdateScrollBars();
}

void TbsSkinCustomListBox::SetSorted(bool value)
{
    // The bar is deleted before the list changes; the next UpdateScrollBars creates a new one if
    // the rows still do not fit.
    if (VScrollBar) HideVScrollBar();
    ListBox->SetSorted(value);
}

// Width used for the sideways scroll range, measured with whatever font the caller has set on the
// canvas.
int TbsSkinCustomListBox::GetItemWidth(int index, TCanvas* cnvs) { return cnvs->TextWidth(Items()->Strings(index)); }

void TbsSkinCustomListBox::ListBoxMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnListBoxMouseDown) OnListBoxMouseDown(this, button, shift, x, y);
}
void TbsSkinCustomListBox::ListBoxMouseMove(TShiftState shift, int x, int y)
{
    if (OnListBoxMouseMove) OnListBoxMouseMove(this, shift, x, y);
}
void TbsSkinCustomListBox::ListBoxMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnListBoxMouseUp) OnListBoxMouseUp(this, button, shift, x, y);
}
void TbsSkinCustomListBox::ListBoxClick()
{
    if (OnListBoxClick) OnListBoxClick(this);
}
void TbsSkinCustomListBox::ListBoxDblClick()
{
    if (OnListBoxDblClick) OnListBoxDblClick(this);
}
void TbsSkinCustomListBox::ListBoxKeyDown(WORD& key, TShiftState shift)
{
    if (OnListBoxKeyDown) OnListBoxKeyDown(this, key, shift);
}
void TbsSkinCustomListBox::ListBoxKeyUp(WORD& key, TShiftState shift)
{
    if (OnListBoxKeyUp) OnListBoxKeyUp(this, key, shift);
}
void TbsSkinCustomListBox::ListBoxKeyPress(char& key)
{
    if (OnListBoxKeyPress) OnListBoxKeyPress(this, key);
}
void TbsSkinCustomListBox::ListBoxWProc(TMessage&, bool& handled) { handled = true; }

// ---------------------------------------------------------------- skin

void TbsSkinCustomListBox::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    TbsSkinData* data = SkinData();
    const auto* d = dynamic_cast<const TbsDataSkinListBox*>(data->ControlList[size_t(SkinElementIndex)].get());
    if (!d) return;
    FontName = d->FontName;
    FontStyle = d->FontStyle;
    FontHeight = d->FontHeight;
    SItemRect = d->ItemRect;
    // Looks the skin leaves out fall back to a simpler one: active and focused rows to the normal
    // row, and pressed buttons further down to their active image.
    ActiveItemRect = IsNullRect(d->ActiveItemRect) ? d->ItemRect : d->ActiveItemRect;
    FocusItemRect = IsNullRect(d->FocusItemRect) ? d->ItemRect : d->FocusItemRect;
    ItemLeftOffset = d->ItemLeftOffset;
    ItemRightOffset = d->ItemRightOffset;
    ItemTextRect = d->ItemTextRect;
    FontColor = d->FontColor;
    ActiveFontColor = d->ActiveFontColor;
    FocusFontColor = d->FocusFontColor;
    CaptionRect = d->CaptionRect;
    CaptionFontName = d->CaptionFontName;
    CaptionFontStyle = d->CaptionFontStyle;
    CaptionFontHeight = d->CaptionFontHeight;
    CaptionFontColor = d->CaptionFontColor;
    UpButtonRect = d->UpButtonRect;
    ActiveUpButtonRect = d->ActiveUpButtonRect;
    DownUpButtonRect = IsNullRect(d->DownUpButtonRect) ? d->ActiveUpButtonRect : d->DownUpButtonRect;
    DownButtonRect = d->DownButtonRect;
    ActiveDownButtonRect = d->ActiveDownButtonRect;
    DownDownButtonRect = IsNullRect(d->DownDownButtonRect) ? d->ActiveDownButtonRect : d->DownDownButtonRect;
    CheckButtonRect = d->CheckButtonRect;
    ActiveCheckButtonRect = d->ActiveCheckButtonRect;
    DownCheckButtonRect = IsNullRect(d->DownCheckButtonRect) ? d->ActiveCheckButtonRect : d->DownCheckButtonRect;
    VScrollBarName = d->VScrollBarName;
    HScrollBarName = d->HScrollBarName;
    BothScrollBarName = d->BothScrollBarName;
    ShowFocus = d->ShowFocus;
    ButtonsArea = d->ButtonsArea;
    DisabledButtonsRect = d->DisabledButtonsRect;
}

void TbsSkinCustomListBox::ChangeSkinData()
{
    TbsSkinCustomControl::ChangeSkinData();
    // While this is set, UpdateScrollBars takes the horizontal bar away instead of measuring
    // items; the call after it is cleared brings the bar back if it is needed.
    InChangeSkinData = true;
    if (!Skinned()) {
        ListBox->SetItemHeight(defaultItemHeight_);
        Font()->Assign(*DefaultFont());
    } else if (UseSkinItemHeight) {
        ListBox->SetItemHeight(RectHeight(SItemRect)); // a height below 1 is ignored by the list
    }
    if (VScrollBar) {
        VScrollBar->SetSkinDataName(Skinned() ? VScrollBarName : std::string());
        VScrollBar->SetSkinData(SkinData());
    }
    if (HScrollBar) {
        if (!Skinned()) {
            // The horizontal bar has two skin looks: one for standing alone, and one for sharing
            // the corner with a vertical bar. The choice depends on whether the vertical bar
            // exists at this moment.
            HScrollBar->SetSkinDataName("");
        } else if (VScrollBar) {
            HScrollBar->BothSkinDataName = BothScrollBarName;
            HScrollBar->SetSkinDataName(BothScrollBarName);
        } else {
            HScrollBar->BothSkinDataName = HScrollBarName;
            HScrollBar->SetSkinDataName(HScrollBarName);
        }
        HScrollBar->SetSkinData(SkinData());
    }
    // Done after the item height and the bars' skins are set, because the result depends on both.
    if (rowCount_ != 0) SetHeight(CalcHeightForRows(rowCount_));
    UpdateLayout();
    InChangeSkinData = false;
    UpdateScrollBars();
    ListBox->Invalidate();
}

void TbsSkinCustomListBox::DefaultFontChanged()
{
    if (!Skinned()) Font()->Assign(*DefaultFont());
}

void TbsSkinCustomListBox::SetBounds(int left, int top, int width, int height)
{
    TbsSkinCustomControl::SetBounds(left, top, width, height);
    if (!Skinned()) Repaint();
}

// Gives the control height that shows exactly rows items, including frame, caption and an existing
// horizontal bar. Plain, 5 rows of 20 need 5 * 20 + 4 = 104, and a caption of 20 makes it 124;
// with a skin, the frame is the difference between SkinRect and SkinClientRect.
int TbsSkinCustomListBox::CalcHeightForRows(int rows)
{
    GetSkinData();
    const int ih = ListBox->GetItemHeight();
    int h;
    if (!Skinned())
        h = rows * ih + 4 + (captionMode_ ? defaultCaptionHeight_ : 0);
    else
        h = RectHeight(SkinRect) - RectHeight(SkinClientRect) + rows * ih;
    if (HScrollBar) h += HScrollBar->GetHeight();
    return h;
}

// ---------------------------------------------------------------- layout and bars

void TbsSkinCustomListBox::UpdateLayout()
{
    GetSkinData();
    const int w = GetWidth(), h = GetHeight();
    int top = 1;
    if (!Skinned()) {
        top = captionMode_ ? defaultCaptionHeight_ : 1;
    } else {
        const int dx = w - RectWidth(SkinRect), dy = h - RectHeight(SkinRect);
        // The client area keeps its distance from the right and bottom edges: in a skin 100 wide
        // with the client ending at 95, a control of 150 ends it at 145.
        ContentRect = SkinClientRect;
        ContentRect.right += dx;
        ContentRect.bottom += dy;
    }
    int hb = 0;
    if (HScrollBar && HScrollBar->GetVisible()) {
        if (!Skinned()) {
            HScrollBar->SetBounds(1, h - 20, w - 2, 19);
            // One less than the bar's height, so the vertical bar overlaps the horizontal one by a
            // pixel and their borders fall together.
            hb = HScrollBar->GetHeight() - 1;
        } else {
            HScrollBar->SetBounds(ContentRect.left, ContentRect.bottom - HScrollBar->GetHeight(), RectWidth(ContentRect),
                                  HScrollBar->GetHeight());
            hb = HScrollBar->GetHeight();
        }
    }
    if (VScrollBar && VScrollBar->GetVisible()) {
        if (!Skinned()) {
            VScrollBar->SetBounds(w - 20, top, 19, h - top - hb - 1);
            ListBoxRect = RECT{2, top + 1, VScrollBar->GetLeft(), h - hb - 2};
        } else {
            VScrollBar->SetBounds(ContentRect.right - VScrollBar->GetWidth(), ContentRect.top, VScrollBar->GetWidth(),
                                  RectHeight(ContentRect) - hb);
            ListBoxRect = ContentRect;
            ListBoxRect.right -= VScrollBar->GetWidth();
            ListBoxRect.bottom -= hb;
        }
    } else if (!Skinned()) {
        ListBoxRect = RECT{2, top + 1, w - 2, h - hb - 2};
    } else {
        ListBoxRect = ContentRect;
        ListBoxRect.bottom -= hb;
    }
    // In a very small control the rectangle can turn negative, so both sizes are held at 0 or
    // more.
    ListBox->SetBounds(ListBoxRect.left, ListBoxRect.top, std::max(0, RectWidth(ListBoxRect)),
                       std::max(0, RectHeight(ListBoxRect)));
}

// Creates, updates or deletes both bars from the current items and the native list's scroll state.
// It can be called at any time, since it returns before the list has a window. Showing or hiding a
// bar runs UpdateLayout, which resizes the list.
void TbsSkinCustomListBox::UpdateScrollBars()
{
    if (!ListBox || !ListBox->HandleAllocated()) return;
    GetSkinData();
    // Sideways range from the widest item.
    if (!horizontalExtent_ || InChangeSkinData) {
        if (HScrollBar && HScrollBar->GetVisible()) HideHScrollBar();
    } else {
        TCanvas* c = ListBox->Canvas();
        // The canvas must measure with the font the rows are drawn in, or the range would not
        // match the text.
        if (Skinned() && UseSkinFont) {
            c->Font()->SetName(FontName);
            c->Font()->SetStyle(FontStyle);
            c->Font()->SetHeight(FontHeight);
        } else {
            c->Font()->Assign(*ListBox->Font());
        }
        int maxWidth = 0;
        for (int i = 0; i < Items()->Count(); ++i) maxWidth = std::max(maxWidth, GetItemWidth(i, c));
        // The width left for text inside a row: a list of 200 with an item image of 100 and a text
        // area of 90 gives 200 + 90 - 100 = 190. Images 16 wide take another 20 off it.
        int visible = Skinned() ? ListBox->GetWidth() + RectWidth(ItemTextRect) - RectWidth(SItemRect)
                                : ListBox->GetWidth() - 4;
        if (images_) visible -= images_->GetWidth() + 4;
        if (visible < maxWidth) {
            if (!HScrollBar) ShowHScrollBar();
            // The range ends at the widest text with the visible width as page size, and the
            // present position is passed on so that an update does not scroll back to the start.
            HScrollBar->SetRange(0, maxWidth, TbsScrollPageSize{visible}, TbsScrollPosition{HScrollBar->GetPosition()});
            // One step is the width of a digit in the font just measured with.
            HScrollBar->SmallChange = c->TextWidth("0");
            HScrollBar->LargeChange = HScrollBar->SmallChange;
        } else if (HScrollBar && HScrollBar->GetVisible()) {
            HideHScrollBar();
        }
    }
    // Rows.
    if (rowCount_ < 1 || rowCount_ != Items()->Count()) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_POS;
        // The native list still keeps its own range and position although its bar is never drawn;
        // the skinned bar copies them.
        GetScrollInfo(ListBox->Handle(), SB_VERT, &si);
        const int rows = ListBox->GetHeight() / std::max(1, ListBox->GetItemHeight());
        // Both must hold: the native list reports a range, and fewer whole rows fit than there are
        // items. A height of 100 with rows of 16 fits 6, so 7 items bring the bar.
        if (si.nMin < si.nMax && si.nMax >= si.nPos && rows < Items()->Count()) {
            if (!VScrollBar) ShowVScrollBar();
            VScrollBar->SetRange(si.nMin, si.nMax, TbsScrollPageSize{rows}, TbsScrollPosition{si.nPos});
            VScrollBar->LargeChange = rows;
            // Leaves before the line that hides the bar, which is meant for the cases where it is
            // not needed.
            return;
        }
    }
    if (VScrollBar && VScrollBar->GetVisible()) HideVScrollBar();
}

void TbsSkinCustomListBox::ShowVScrollBar()
{
    VScrollBar = new TbsSkinScrollBar(this);
    VScrollBar->SetKind(TScrollBarKind::sbVertical);
    VScrollBar->SetHeight(100);
    VScrollBar->SetWidth(20);
    VScrollBar->SetPageSize(0);
    VScrollBar->SetMin(0);
    VScrollBar->SetPosition(0);
    VScrollBar->OnChange = [this](TObject*) { VScrollBarChange(); };
    VScrollBar->SetSkinDataName(Skinned() ? VScrollBarName : std::string());
    VScrollBar->SetSkinData(SkinData());
    // An existing horizontal bar now has to share the corner, so it changes to the look made for
    // two bars.
    if (HScrollBar) {
        if (!Skinned()) {
            HScrollBar->SetSkinDataName("");
            HScrollBar->SetBoth(true);
            HScrollBar->SetBothMarkerWidth(19);
        } else {
            HScrollBar->BothSkinDataName = BothScrollBarName;
            HScrollBar->SetSkinDataName(BothScrollBarName);
            HScrollBar->SetBoth(true);
        }
        HScrollBar->SetSkinData(SkinData());
    }
    VScrollBar->SetParent(this);
    UpdateLayout();
    VScrollBar->SetVisible(true);
    Repaint();
}

void TbsSkinCustomListBox::ShowHScrollBar()
{
    HScrollBar = new TbsSkinScrollBar(this);
    HScrollBar->SetKind(TScrollBarKind::sbHorizontal);
    HScrollBar->SetHeight(100);
    HScrollBar->SetWidth(20);
    HScrollBar->SetPageSize(0);
    HScrollBar->SetMin(0);
    HScrollBar->SetPosition(0);
    HScrollBar->OnChange = [this](TObject*) { HScrollBarChange(); };
    // The same choice of looks as in ShowVScrollBar, made here from the side of the horizontal
    // bar.
    if (!Skinned()) {
        HScrollBar->SetSkinDataName("");
        if (VScrollBar) {
            HScrollBar->SetBoth(true);
            HScrollBar->SetBothMarkerWidth(19);
        }
    } else if (VScrollBar) {
        HScrollBar->BothSkinDataName = BothScrollBarName;
        HScrollBar->SetSkinDataName(BothScrollBarName);
        HScrollBar->SetBoth(true);
    } else {
        HScrollBar->BothSkinDataName = HScrollBarName;
        HScrollBar->SetSkinDataName(HScrollBarName);
        HScrollBar->SetBoth(false);
    }
    HScrollBar->SetSkinData(SkinData());
    HScrollBar->SetParent(this);
    HScrollBar->SetVisible(true);
    UpdateLayout();
    Repaint();
}

void TbsSkinCustomListBox::HideVScrollBar()
{
    if (!VScrollBar) return;
    VScrollBar->SetVisible(false);
    TbsSkinScrollBar* bar = VScrollBar;
    // Cleared before the delete, so that code reached while the bar is destroyed finds no bar.
    // UpdateLayout then gives its room back to the list.
    VScrollBar = nullptr;
    delete bar;
    UpdateLayout();
}

void TbsSkinCustomListBox::HideHScrollBar()
{
    if (!HScrollBar) return;
    // Without a bar the user could not scroll back, so the rows return to their unshifted place.
    ListBox->HorzOffset = 0;
    HScrollBar->SetVisible(false);
    TbsSkinScrollBar* bar = HScrollBar;
    HScrollBar = nullptr;
    delete bar;
    UpdateLayout();
    ListBox->Invalidate();
}

void TbsSkinCustomListBox::VScrollBarChange()
{
    // Hands the new position to the native list as if its own bar's thumb had been dropped there;
    // the list then sets its top row from it.
    const WPARAM wp = MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(VScrollBar->GetPosition()));
    SendMessage(ListBox->Handle(), WM_VSCROLL, wp, 0);
    ListBox->Invalidate();
}

void TbsSkinCustomListBox::HScrollBarChange()
{
    // The native list knows nothing of this offset; DrawContent subtracts it when placing text and
    // images.
    ListBox->HorzOffset = HScrollBar->GetPosition();
    ListBox->Invalidate();
}

// ---------------------------------------------------------------- caption

void TbsSkinCustomListBox::CaptionFont(TFont& f)
{
    if (Skinned()) {
        f.SetName(CaptionFontName);
        f.SetHeight(CaptionFontHeight);
        f.SetColor(CaptionFontColor);
        f.SetStyle(CaptionFontStyle);
        f.SetCharset(TextCharset(SkinData(), defaultCaptionFont_.get()));
    } else {
        f.Assign(*defaultCaptionFont_);
        if (SkinData() && SkinData()->GetResourceStrData()) f.SetCharset(SkinData()->GetResourceStrData()->CharSet);
    }
}

void TbsSkinCustomListBox::DrawCaptionContent(HDC dc, const RECT& r, int y, int x0, bool skinned)
{
    // The glyph bitmap holds its frames side by side, so a strip 32 wide with 2 frames has cells
    // of 16. The lower limit of 1 protects the division.
    const int n = std::max(1, numGlyphs_);
    const bool hasGlyph = !glyph_->Empty();
    const int gw = hasGlyph ? glyph_->GetWidth() / n : 0;
    int x = x0;
    if (hasGlyph) {
        int gy = r.top + RectHeight(r) / 2 - glyph_->GetHeight() / 2;
        if (!skinned) gy -= 1;
        // With two frames, the second one shows the disabled state.
        const int cell = (numGlyphs_ == 2 && !GetEnabled()) ? 2 : 1;
        DrawGlyphStripFrame(dc, x, gy, cell, n, GlyphRef(*glyph_));
        // The caption starts after the glyph, so without a glyph it begins right at x0.
        x += gw + spacing_;
    }
    const std::string caption = GetCaption();
    ExtTextOut(dc, x, y, ETO_CLIPPED, &r, caption);
}

// Paints the look without a skin and at the same time sets the button rectangles that
// TestActiveButton uses for the mouse, so hit testing follows the last image built.
void TbsSkinCustomListBox::CreateControlDefaultImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlDefaultImage(b);
    const int w = GetWidth();
    // The buttons sit side by side from the right: up, down, check. With a caption height of 20
    // and a width of 120, a is 17, the up button spans 101 to 118, the check button starts at 67,
    // and the caption text ends at 66.
    const int a = (captionMode_ && showCaptionButtons_) ? std::min(defaultCaptionHeight_ - 3, 17) : 0;
    Buttons[0].R = RECT{w - a - 2, 2, w - 2, a + 1};
    Buttons[1].R = RECT{Buttons[0].R.left - a, 2, Buttons[0].R.left, a + 1};
    Buttons[2].R = RECT{Buttons[1].R.left - a, 2, Buttons[1].R.left, a + 1};
    FrameSolid(b, RECT{0, 0, w, GetHeight()}, clBtnShadow);
    if (!captionMode_) return;
    const RECT tr = showCaptionButtons_ ? RECT{3, 2, w - 3 * a - 3, defaultCaptionHeight_ - 2}
                                        : RECT{3, 2, w - 2, defaultCaptionHeight_ - 2};
    TFont f;
    CaptionFont(f);
    const HDC dc = b.DC();
    const HGDIOBJ old = SelectObject(dc, f.Handle());
    SetTextColor(dc, ColorToRGB(f.GetColor()));
    SetBkMode(dc, TRANSPARENT);
    const std::string caption = GetCaption();
    const SIZE sz = TextSize(dc, caption);
    const int tw = sz.cx;
    // Glyph, gap and text are aligned as one block, so their joint width is needed before x can be
    // chosen.
    const int content = tw + (glyph_->Empty() ? 0 : glyph_->GetWidth() / std::max(1, numGlyphs_) + spacing_);
    int x = tr.left;
    if (alignment_ == taRightJustify) x = tr.right - content;
    else if (alignment_ == taCenter) x = tr.left + RectWidth(tr) / 2 - content / 2;
    const int y = (defaultCaptionHeight_ - 2) / 2 - sz.cy / 2;
    DrawCaptionContent(dc, tr, y, x, false);
    SelectObject(dc, old);
    // The separating line takes the last pixel row of the caption; the list starts below it.
    FillSolid(b, RECT{1, defaultCaptionHeight_ - 1, w - 1, defaultCaptionHeight_}, clBtnShadow);
    if (showCaptionButtons_)
        for (int i = 0; i < 3; ++i) DrawButton(dc, i);
}

// Adds caption and buttons to the stretched skin frame and records where the buttons ended up. If
// the skin's frame already contains button images that are not wanted, they are covered first.
void TbsSkinCustomListBox::CreateControlSkinImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlSkinImage(b);
    if (!Picture || !Picture->Handle()) return;
    const int w = GetWidth(), h = GetHeight();
    const int dx = w - RectWidth(SkinRect), dy = h - RectHeight(SkinRect);
    TbsBitmapDC src(Picture->Handle());
    if (!showCaptionButtons_ && !IsNullRect(UpButtonRect)) {
        if (!IsNullRect(DisabledButtonsRect)) {
            // The skin brings an image for the area without buttons; adding dx keeps it at the
            // same distance from the right edge.
            BitBlt(b.DC(), ButtonsArea.left + dx, ButtonsArea.top, RectWidth(DisabledButtonsRect),
                   RectHeight(DisabledButtonsRect), src.Ref().dc, DisabledButtonsRect.left, DisabledButtonsRect.top,
                   SRCCOPY);
        } else {
            const int x1 = NewLeftTopPoint.x, x2 = NewRightTopPoint.x;
            const int hh = std::max(0, SkinClientRect.top);
            // Where the up button would end in the resized control: 150 + 95 - 100 = 145 for a
            // skin 100 wide whose button ends at 95.
            const int newRight = w + UpButtonRect.right - RectWidth(SkinRect);
            if (x2 > x1 && hh > 0 && newRight > x1) {
                TbsBitmap strip;
                strip.SetSize(x2 - x1, hh);
                // The strip goes through a bitmap of its own, because it is stretched over the
                // very area it was taken from.
                BitBlt(strip.DC(), 0, 0, x2 - x1, hh, b.DC(), x1, 0, SRCCOPY);
                StretchBlt(b.DC(), x1, 0, newRight - x1, hh, strip.DC(), 0, 0, x2 - x1, hh, SRCCOPY);
            }
        }
    }
    ContentRect = SkinClientRect;
    ContentRect.right += dx;
    ContentRect.bottom += dy;
    if (!captionMode_) return;
    CaptionTextRect = CaptionRect;
    const RECT skinButtons[3] = {UpButtonRect, DownButtonRect, CheckButtonRect};
    if (showCaptionButtons_) {
        // The caption grows with the control only if it reaches the right corner of the skin; one
        // that ends earlier keeps its width.
        if (CaptionRect.right >= RightTopPoint.x) CaptionTextRect.right += dx;
        for (int i = 0; i < 3; ++i) {
            RECT r = skinButtons[i];
            // A button below the top-left corner point belongs to the lower edge and moves with
            // dy; one beyond the right corner point also moves with dx. So buttons stay with the
            // corner they were drawn in.
            if (r.top > LeftTopPoint.y) {
                r = Moved(r, 0, dy);
                if (RightBottomPoint.x < skinButtons[i].left) r = Moved(r, dx, 0);
            } else if (RightTopPoint.x < skinButtons[i].left) {
                r = Moved(r, dx, 0);
            }
            Buttons[i].R = IsNullRect(skinButtons[i]) ? RECT{} : r;
        }
    } else {
        // Without buttons the text gets the same margin on both sides: a caption starting at 5 in
        // a width of 150 ends at 145.
        CaptionTextRect.right = w - CaptionRect.left;
        // Empty rectangles make TestActiveButton and DrawButton pass over the buttons.
        for (auto& bt : Buttons) bt.R = RECT{};
    }
    if (!IsNullRect(CaptionRect)) {
        TFont f;
        CaptionFont(f);
        const HDC dc = b.DC();
        const HGDIOBJ old = SelectObject(dc, f.Handle());
        SetTextColor(dc, ColorToRGB(f.GetColor()));
        SetBkMode(dc, TRANSPARENT);
        const std::string caption = GetCaption();
        const SIZE sz = TextSize(dc, caption);
        const int tw = sz.cx;
        const int content = tw + (glyph_->Empty() ? 0 : glyph_->GetWidth() / std::max(1, numGlyphs_) + spacing_);
        const RECT& r = CaptionTextRect;
        int x = r.left + 2;
        if (alignment_ == taRightJustify) x = r.right - content - 2;
        else if (alignment_ == taCenter) x = r.left + 2 + RectWidth(r) / 2 - content / 2;
        const int y = r.top + RectHeight(r) / 2 - sz.cy / 2;
        DrawCaptionContent(dc, r, y, x, true);
        SelectObject(dc, old);
    }
    if (showCaptionButtons_)
        for (int i = 0; i < 3; ++i) DrawButton(b.DC(), i);
}

// Draws button i (0 up, 1 down, 2 check) in its present state at the place stored in its
// rectangle, which the image methods must have set before.
void TbsSkinCustomListBox::DrawButton(HDC dc, int i)
{
    if (i < 0 || i > 2 || !dc) return;
    const TbsListBoxCaptionButton& bt = Buttons[size_t(i)];
    if (IsNullRect(bt.R)) return;
    if (!Skinned()) {
        TbsBitmap b;
        b.SetSize(RectWidth(bt.R), RectHeight(bt.R));
        const RECT all{0, 0, b.Width(), b.Height()};
        // The pressed look needs the mouse over the button too, so dragging off a held button
        // shows it released.
        if (bt.MouseIn && bt.Down) {
            FillSolid(b, all, clNavy);
            FillSolid(b, RECT{1, 1, all.right - 1, all.bottom - 1}, kDownFill);
        } else if (bt.MouseIn) {
            FillSolid(b, all, clNavy);
            FillSolid(b, RECT{1, 1, all.right - 1, all.bottom - 1}, kHotFill);
        } else {
            FillSolid(b, all, clBtnFace);
        }
        if (i == 0) DrawArrowImage(b.DC(), all, 0, 3);
        else if (i == 1) DrawArrowImage(b.DC(), all, 0, 4);
        else DrawCheckMark(b.DC(), 4, 4, 0);
        b.DrawToDC(dc, bt.R.left, bt.R.top);
        return;
    }
    if (!Picture || !Picture->Handle()) return;
    const RECT normal[3] = {UpButtonRect, DownButtonRect, CheckButtonRect};
    const RECT active[3] = {ActiveUpButtonRect, ActiveDownButtonRect, ActiveCheckButtonRect};
    const RECT down[3] = {DownUpButtonRect, DownDownButtonRect, DownCheckButtonRect};
    RECT part{};
    if (bt.MouseIn && bt.Down) part = down[i];
    else if (bt.MouseIn) part = active[i];
    // A state the skin has no image for falls back to the normal one. That rectangle is relative
    // to SkinRect and must be shifted into the picture, whereas the active and pressed ones are
    // used as they are.
    if (IsNullRect(part)) part = Moved(normal[i], SkinRect.left, SkinRect.top);
    TbsBitmapDC src(Picture->Handle());
    BitBlt(dc, bt.R.left, bt.R.top, RectWidth(part), RectHeight(part), src.Ref().dc, part.left, part.top, SRCCOPY);
}

void TbsSkinCustomListBox::RedrawButton(int i)
{
    if (!HandleAllocated() || !captionMode_ || !showCaptionButtons_) return;
    InvalidateRect(Handle(), &Buttons[size_t(i)].R, FALSE);
}

// Returned by reference so that callers can both test whether a handler is set and call it.
TNotifyEvent& TbsSkinCustomListBox::ButtonEvent(int i)
{
    return i == 0 ? OnUpButtonClick : i == 1 ? OnDownButtonClick : OnCheckButtonClick;
}

// Finds the button under the point, moves the highlight there and pauses or resumes the repeat
// timer. A point outside every button, such as (-1, -1), clears the highlight.
void TbsSkinCustomListBox::TestActiveButton(int x, int y)
{
    if (Skinned() && IsNullRect(UpButtonRect) && IsNullRect(DownButtonRect)) return;
    OldActiveButton = ActiveButton;
    ActiveButton = -1;
    for (int i = 0; i < 3; ++i)
        if (!IsNullRect(Buttons[size_t(i)].R) && PtInRect(&Buttons[size_t(i)].R, POINT{x, y})) {
            ActiveButton = i;
            break;
        }
    // While one button is held, another one under the mouse does not light up; only the held one
    // can become active again.
    if (DownButton != -1 && ActiveButton != DownButton) ActiveButton = -1;
    if (ActiveButton == OldActiveButton) return;
    if (OldActiveButton != -1) {
        Buttons[size_t(OldActiveButton)].MouseIn = false;
        RedrawButton(OldActiveButton);
        // Leaving a held button stops the scrolling, but RepeatDirection stays, so coming back
        // starts the timer again below.
        if (RepeatDirection != 0 && timerOn_) {
            KillTimer(Handle(), kRepeatTimer);
            timerOn_ = false;
        }
    }
    if (ActiveButton != -1) {
        Buttons[size_t(ActiveButton)].MouseIn = true;
        RedrawButton(ActiveButton);
        if (RepeatDirection != 0 && Buttons[size_t(ActiveButton)].Down) {
            SetTimer(Handle(), kRepeatTimer, 50, nullptr);
            timerOn_ = true;
        }
    }
}

void TbsSkinCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (captionMode_ && showCaptionButtons_) {
        TestActiveButton(x, y);
        if (ActiveButton != -1) {
            DownButton = ActiveButton;
            auto& bt = Buttons[size_t(DownButton)];
            bt.MouseIn = true;
            bt.Down = true;
            RedrawButton(DownButton);
            // Only up and down repeat, and only without a handler of their own, since a handler
            // replaces the built-in step through the items.
            if (!ButtonEvent(DownButton) && DownButton < 2) {
                RepeatDirection = DownButton == 0 ? 1 : 2;
                FirstRepeat = true;
                // Half a second passes before repeating, so a short click makes just the one step
                // in MouseUp.
                SetTimer(Handle(), kRepeatTimer, 500, nullptr);
                timerOn_ = true;
            }
        }
    }
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
}

void TbsSkinCustomListBox::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseMove(shift, x, y);
    if (captionMode_ && showCaptionButtons_) TestActiveButton(x, y);
}

void TbsSkinCustomListBox::StopRepeat()
{
    if (timerOn_ && HandleAllocated()) KillTimer(Handle(), kRepeatTimer);
    timerOn_ = false;
    // A direction of 0 also keeps TestActiveButton from starting the timer again.
    RepeatDirection = 0;
}

void TbsSkinCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (DownButton != -1) {
        const int i = DownButton;
        auto& bt = Buttons[size_t(i)];
        bt.Down = false;
        if (ActiveButton != i) bt.MouseIn = false;
        RedrawButton(i);
        // Timer and DownButton are reset before any handler runs, so a handler that opens a window
        // does not find a button still held.
        StopRepeat();
        DownButton = -1;
        // A release away from the button does nothing, as with any button.
        if (bt.MouseIn && ButtonEvent(i)) {
            ButtonEvent(i)(this);
        } else if (bt.MouseIn) {
            const int index = GetItemIndex();
            // With nothing selected the index is -1: up does nothing, while down selects the first
            // item if there is one. At either end the selection stays.
            if (i == 0 && index > 0) SetItemIndex(index - 1);
            else if (i == 1 && index < Items()->Count() - 1) SetItemIndex(index + 1);
            else if (i == 2) ListBox->Click();
        }
        FirstRepeat = false;
    }
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
}

void TbsSkinCustomListBox::RepeatTick()
{
    // The first tick only shortens the interval from 500 to 100 ms and moves nothing, so the first
    // repeated step comes about 600 ms after the press.
    if (FirstRepeat) {
        FirstRepeat = false;
        SetTimer(Handle(), kRepeatTimer, 100, nullptr);
        timerOn_ = true;
        return;
    }
    const int index = GetItemIndex();
    // The timer runs on at the ends of the list, but the limits keep the index inside it.
    if (RepeatDirection == 1 && index >= 1) SetItemIndex(index - 1);
    else if (RepeatDirection == 2 && index < Items()->Count() - 1) SetItemIndex(index + 1);
}

void TbsSkinCustomListBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_SIZE:
        // The base class goes first; the layout then fits list and bars to the new size, and the
        // bars are checked last because the number of visible rows depends on that layout.
        TbsSkinCustomControl::Dispatch(m);
        UpdateLayout();
        UpdateScrollBars();
        if (VScrollBar) VScrollBar->Invalidate();
        return;
    case WM_TIMER:
        // Other timers are left to the base class.
        if (m.WParam == kRepeatTimer) {
            RepeatTick();
            return;
        }
        break;
    case CM_MOUSEENTER:
        TbsSkinCustomControl::Dispatch(m);
        if (captionMode_ && showCaptionButtons_) TestActiveButton(-1, -1);
        return;
    case CM_MOUSELEAVE: {
        TbsSkinCustomControl::Dispatch(m);
        bool any = false;
        for (auto& bt : Buttons)
            if (bt.MouseIn) {
                bt.MouseIn = false;
                any = true;
            }
        ActiveButton = -1;
        // One repaint covers whatever buttons were lit, and none happens when nothing changed.
        if (any) Repaint();
        return;
    }
    case CM_TEXTCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        // The caption is part of the painted image, so a new text shows only after a repaint.
        if (captionMode_) Repaint();
        return;
    default: break;
    }
    TbsSkinCustomControl::Dispatch(m);
}
