/*
 * A combo box of colours whose items hold a caption and the TColor packed into the object pointer.
 * RebuildColorList fills the list from the colour names, cuts it down by the exStyle_ flags and
 * puts the custom entry at index 0; CreateWnd and SetExStyle both call it. Before the window
 * exists only SelectedColor holds the choice, and a later rebuild turns it into an item index.
 * With bscbCustomColor set, closing the list on entry 0 or pressing Enter there opens the colour
 * dialog through SelectCustomColor.
 */
#include "skin/boxes/bsSkinColorComboBox.h"

#include "platform/components/Canvas.h"
#include "skin/boxes/bsSkinColorDialog.h"
#include "platform/win/Messages.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsUtils.h"

using namespace win;

namespace {

// The step through uint32_t keeps a colour with its top bit set from being sign-extended into a
// 64-bit pointer; FromObject cuts it back to 32 bits.
void* AsObject(TColor c) { return reinterpret_cast<void*>(intptr_t(uint32_t(c))); }
TColor FromObject(void* p) { return TColor(uint32_t(reinterpret_cast<intptr_t>(p))); }

} // namespace

TbsSkinColorComboBox::TbsSkinColorComboBox(TComponent* owner) : TbsSkinCustomComboBox(owner)
{
    SetStyle(TbsSkinCustomComboBoxStyle::bscbFixedStyle);
    auto draw = [this](TCanvas* c, int index, int, int, const RECT& r, TOwnerDrawState) { DrawColorItem(c, index, r); };
    SetOnListBoxDrawItem(draw);
    OnComboBoxDrawItem = draw;
    OnCloseUp = [this](TObject*) {
        if ((exStyle_ & bscbCustomColor) && GetItemIndex() == 0) SelectCustomColor();
    };
}

std::string TbsSkinColorComboBox::CustomCaption(bool emptyFallsBack)
{
    TbsSkinData* data = SkinData();
    if (data && data->GetResourceStrData()) {
        const std::string s = data->GetResourceStrData()->LookupString("CUSTOMCOLOR");
        if (!s.empty() || !emptyFallsBack) return s;
    }
    return "Custom...";
}

void TbsSkinColorComboBox::AddColor(const std::string& name)
{
    const TColor value = StringToColor(name);
    std::string text = name;
    if (exStyle_ & bscbPrettyNames) {
        const std::string bare = name.compare(0, 2, "cl") == 0 ? name.substr(2) : name;
        text.clear();
        for (char ch : bare) {
            // clBtnFace becomes "Btn Face": the first capital gets no space because text is still
            // empty.
            if (ch >= 'A' && ch <= 'Z' && !text.empty()) text += ' ';
            text += ch;
        }
    }
    Items()->AddObject(text, AsObject(value));
}

void TbsSkinColorComboBox::RebuildColorList()
{
    if (!HandleAllocated()) return;
    Items()->BeginUpdate();
    try {
        const TColor custom = (exStyle_ & bscbCustomColor) && Items()->Count() > 0 ? GetColor(0) : 0;
        const TColor kept = SelectedColor;
        Items()->Clear();
        GetColorValues([this](const std::string& name) { AddColor(name); });
        // Table positions are counted before anything is taken out.
        if (!(exStyle_ & bscbSystemColors))
            for (int i = Items()->Count() - 1; i >= 20; --i) Items()->Delete(i);
        // The blocks go from the highest positions down (20 and up, 16 to 19, 0 to 15), so a
        // removal does not shift a block still to be checked. The fixed indexes need
        // GetColorValues to deliver at least 20 names, in that order.
        if (!(exStyle_ & bscbExtendedColors))
            for (int i = 19; i >= 16; --i) Items()->Delete(i);
        if (!(exStyle_ & bscbStandardColors))
            for (int i = 15; i >= 0; --i) Items()->Delete(i);
        // Looked up by value, since the deletions above may have moved or already removed the
        // entry.
        if (!(exStyle_ & bscbIncludeNone))
            if (const int i = Items()->IndexOfObject(AsObject(clNone)); i >= 0) Items()->Delete(i);
        if (!(exStyle_ & bscbIncludeDefault))
            if (const int i = Items()->IndexOfObject(AsObject(clDefault)); i >= 0) Items()->Delete(i);
        // Goes in last, because a new entry at index 0 would shift the fixed positions used above.
        if (exStyle_ & bscbCustomColor) Items()->InsertObject(0, CustomCaption(false), AsObject(custom));
        Items()->EndUpdate();
        SetSelected(kept);
    } catch (...) {
        Items()->EndUpdate();
        throw;
    }
}

void TbsSkinColorComboBox::SetExStyle(TbsColorBoxStyle value)
{
    exStyle_ = value;
    // The None and Default flags do not count: with those alone the box is disabled.
    SetEnabled((value & (bscbStandardColors | bscbExtendedColors | bscbSystemColors | bscbCustomColor)) != 0);
    RebuildColorList();
    if (Items()->Count() > 0 && GetItemIndex() == -1) SetItemIndex(0);
}

void TbsSkinColorComboBox::SetSelected(TColor value)
{
    if (HandleAllocated() && PopupListBox) {
        int i = Items()->IndexOfObject(AsObject(value));
        // A colour missing from the list overwrites the custom entry's colour and selects that
        // entry. clScrollBar is left out because GetSelected returns it for "nothing selected".
        if (i == -1 && (exStyle_ & bscbCustomColor) && value != clScrollBar && Items()->Count() > 0) {
            Items()->SetObjects(0, AsObject(value));
            i = 0;
        }
        SetItemIndex(i);
    }
    SelectedColor = value;
}

TColor TbsSkinColorComboBox::GetSelected()
{
    if (!HandleAllocated()) return SelectedColor;
    const int i = GetItemIndex();
    return i == -1 ? clScrollBar : GetColor(i);
}

TColor TbsSkinColorComboBox::GetColor(int index)
{
    if (index < 0 || index >= Items()->Count()) return clScrollBar;
    return FromObject(Items()->Objects(index));
}

void TbsSkinColorComboBox::SetDefaultColorColor(TColor value)
{
    if (value == defaultColorColor_) return;
    defaultColorColor_ = value;
    Invalidate();
}

void TbsSkinColorComboBox::SetNoneColorColor(TColor value)
{
    if (value == noneColorColor_) return;
    noneColorColor_ = value;
    Invalidate();
}

void TbsSkinColorComboBox::SetShowNames(bool value)
{
    showNames_ = value;
    Repaint();
}

void TbsSkinColorComboBox::SelectCustomColor()
{
    TbsSkinColorDialog dialog(nullptr);
    dialog.SkinData = dialog.CtrlSkinData = SkinData();
    dialog.Color = TColor(::ColorToRGB(GetColor(0)));
    // A cancelled dialog leaves the entry as it was and fires no event.
    if (!dialog.Execute() || Items()->Count() == 0) return;
    Items()->SetObjects(0, AsObject(dialog.Color));
    Invalidate();
    if (OnClick) OnClick(this);
    if (OnChange) OnChange(this);
}

void TbsSkinColorComboBox::CreateWnd()
{
    TbsSkinCustomComboBox::CreateWnd();
    RebuildColorList();
}

void TbsSkinColorComboBox::Loaded()
{
    TbsSkinCustomComboBox::Loaded();
    TbsSkinData* data = SkinData();
    // Captions the custom entry again, now with the built-in text in place of an empty skin
    // string. Without skin strings the caption from the rebuild stays.
    if ((exStyle_ & bscbCustomColor) && data && data->GetResourceStrData() && Items()->Count() > 0)
        Items()->SetStrings(0, CustomCaption(true));
}

void TbsSkinColorComboBox::KeyDown(WORD& key, TShiftState shift)
{
    if ((exStyle_ & bscbCustomColor) && key == VK_RETURN && GetItemIndex() == 0) {
        SelectCustomColor();
        // Cleared so that the inherited handler below does not act on the same Enter.
        key = 0;
    }
    TbsSkinCustomComboBox::KeyDown(key, shift);
}

void TbsSkinColorComboBox::DrawColorItem(TCanvas* c, int index, const RECT& r)
{
    if (index < 0 || index >= Items()->Count()) return;
    // With names shown the swatch is a square: a row 20 high gives left + 2 to left + 18, and the
    // text starts at left + 21, 3 pixels further on. Without names it fills the row but for a 2
    // pixel margin.
    const RECT s = showNames_ ? RECT{r.left + 2, r.top + 2, r.left + RectHeight(r) - 2, r.bottom - 2}
                              : RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(GetColor(index));
    c->FillRect(s);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    SetBkMode(c->GetHandle(), TRANSPARENT);
    if (showNames_)
        DrawRectText(c->GetHandle(), Items()->Strings(index), RECT{r.left + RectWidth(s) + 5, r.top, r.right - 2, r.bottom});
}
