/*
 * Fills a combo box with the screen's font families and keeps the chosen family by name while the
 * list is rebuilt. PopulateFontList clears the list and has Windows call AddFamily per family;
 * that callback asks IsValidFont whether to keep it and stores ItemType's bits as the item's
 * object, which DrawFontItem later reads to decide on the mark. CreateWnd and RebuildList both
 * raise Rebuilding around the refill, so that SetFontName selects the old name without firing
 * OnChange. Names set before the window exists wait as plain text until CreateWnd looks them up.
 */
#include "skin/boxes/bsSkinFontComboBox.h"

#include "platform/components/Canvas.h"
#include "platform/win/Encoding.h"
#include "platform/win/Messages.h"
#include "skin/data/bsUtils.h"

using namespace win;

namespace {

// Enumeration callback; lParam carries the combo box. It returns 1 even for a family it rejects,
// because returning 0 would end the enumeration early.
int AddFamily(const LOGFONTA* lf, const void*, DWORD fontType, LPARAM lParam)
{
    auto* box = reinterpret_cast<TbsSkinFontComboBox*>(lParam);
    if (!lf) return 1;
    const std::string name = lf->lfFaceName;
    // A family already in the list is skipped, so a name reported twice gets one row, with the
    // type bits of its first accepted report.
    if (box->Items()->IndexOf(name) == -1 && box->IsValidFont(*lf, fontType))
        box->Items()->AddObject(name, reinterpret_cast<void*>(intptr_t(TbsSkinFontComboBox::ItemType(*lf, fontType))));
    return 1;
}

} // namespace

TbsSkinFontComboBox::TbsSkinFontComboBox(TComponent* owner) : TbsSkinCustomComboBox(owner)
{
    SetOnListBoxDrawItem([this](TCanvas* c, int index, int, int, const RECT& r, TOwnerDrawState) {
        DrawFontItem(c, index, r);
    });
    OnComboBoxDrawItem = [this](TCanvas* c, int index, int, int, const RECT& r, TOwnerDrawState) {
        DrawFontFace(c, index, r);
    };
    SetSorted(true);
}

int TbsSkinFontComboBox::ItemType(const LOGFONTA& lf, DWORD fontType)
{
    // A TrueType text font gives 4 | 0x100 = 0x104, a TrueType symbol font just 4.
    return int(fontType) | (lf.lfCharSet != SYMBOL_CHARSET ? 0x100 : 0);
}

bool TbsSkinFontComboBox::IsValidFont(const LOGFONTA& lf, DWORD fontType) const
{
    // The options combine with AND, so contradictory ones such as foOEMFontsOnly with foNoOEMFonts
    // leave the list empty.
    bool ok = true;
    if (options_ & foAnsiOnly) ok = ok && lf.lfCharSet == ANSI_CHARSET;
    if (options_ & foTrueTypeOnly) ok = ok && (fontType & TRUETYPE_FONTTYPE);
    if (options_ & foFixedPitchOnly) ok = ok && (lf.lfPitchAndFamily & FIXED_PITCH);
    if (options_ & foOEMFontsOnly) ok = ok && lf.lfCharSet == OEM_CHARSET;
    if (options_ & foNoOEMFonts) ok = ok && lf.lfCharSet != OEM_CHARSET;
    if (options_ & foNoSymbolFonts) ok = ok && lf.lfCharSet != SYMBOL_CHARSET;
    if (options_ & foScalableOnly) ok = ok && !(fontType & RASTER_FONTTYPE);
    return ok;
}

void TbsSkinFontComboBox::PopulateFontList()
{
    if (!HandleAllocated()) return;
    // The selection is put back by position here; after a refill that position may hold another
    // family, so callers follow up with SetFontName.
    const int old = GetItemIndex();
    Items()->BeginUpdate();
    try {
        Items()->Clear();
        // This system has no printer: only the screen lists families.
        if (device_ == TbsFontDevice::fdScreen || device_ == TbsFontDevice::fdBoth)
            EnumFontFamilies(0, nullptr, AddFamily, reinterpret_cast<LPARAM>(this));
    } catch (...) {
        // BeginUpdate must be balanced on the failing path too, or the items would stay locked
        // against updates.
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
    if (old < Items()->Count()) SetItemIndex(old);
}

void TbsSkinFontComboBox::SetFontName(const std::string& value)
{
    // A name that was shown but left the list is looked up again.
    if (GetFontName() == value && (GetItemIndex() != -1 || GetStyle() != TbsSkinCustomComboBoxStyle::bscbFixedStyle ||
                                   value.empty()))
        return;
    // While loading, the name is just kept as text; CreateWnd reads it back and selects the
    // matching item.
    if (ComponentState() & csLoading) {
        SetText(value);
        return;
    }
    HandleNeeded();
    const bool quiet = (ComponentState() & csReading) || Rebuilding;
    // The comparison ignores case, so "arial" selects an item listed as "Arial".
    for (int i = 0; i < Items()->Count(); ++i)
        if (win::AnsiSameText(Items()->Strings(i), value)) {
            SetItemIndex(i);
            if (!quiet && OnChange) OnChange(this);
            return;
        }
    if (GetStyle() == TbsSkinCustomComboBoxStyle::bscbFixedStyle) {
        SetItemIndex(-1);
        // Nothing is shown, so the name reads empty; the one OnChange follows.
        TNotifyEvent keep = std::move(OnChange);
        OnChange = nullptr;
        SetText("");
        OnChange = std::move(keep);
    } else {
        // An editable box keeps a name that no item matches.
        SetText(value);
    }
    if (!quiet && OnChange) OnChange(this);
}

void TbsSkinFontComboBox::RebuildList()
{
    if (!HandleAllocated()) return;
    // Silences SetFontName during the refill; a single OnChange follows below if the name really
    // ended up different.
    Rebuilding = true;
    const std::string old = GetFontName();
    try {
        PopulateFontList();
        SetFontName(old);
    } catch (...) {
        Rebuilding = false;
        throw;
    }
    Rebuilding = false;
    if (GetFontName() != old && !(ComponentState() & csReading) && OnChange) OnChange(this);
}

void TbsSkinFontComboBox::CreateWnd()
{
    const std::string name = GetFontName();
    TbsSkinCustomComboBox::CreateWnd();
    Rebuilding = true;
    try {
        PopulateFontList();
        // Emptying the text first keeps SetFontName from returning early on an equal name, which
        // would leave no item selected.
        SetText("");
        SetFontName(name);
    } catch (...) {
        Rebuilding = false;
        throw;
    }
    Rebuilding = false;
}

void TbsSkinFontComboBox::SetDevice(TbsFontDevice value)
{
    if (value == device_) return;
    device_ = value;
    RebuildList();
}

void TbsSkinFontComboBox::SetOptions(TbsFontListOptions value)
{
    if (value == options_) return;
    options_ = value;
    RebuildList();
}

void TbsSkinFontComboBox::SetTrueTypeOnly(bool value)
{
    if (value == GetTrueTypeOnly()) return;
    options_ = value ? options_ | foTrueTypeOnly : options_ & ~unsigned(foTrueTypeOnly);
    RebuildList();
}

void TbsSkinFontComboBox::SetUseFonts(bool value)
{
    if (value == useFonts_) return;
    useFonts_ = value;
    Invalidate();
}

void TbsSkinFontComboBox::Dispatch(TMessage& m)
{
    TbsSkinCustomComboBox::Dispatch(m);
    // The base class handles the message first, then the list is read again because installed
    // fonts have changed.
    if (m.Msg == WM_FONTCHANGE) RebuildList();
}

void DrawTrueTypeMark(TCanvas* c, int x, int y, TColor color)
{
    c->Pen()->SetColor(color);
    auto line = [&](int x1, int y1, int x2, int y2) {
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    c->MoveTo(x, y);
    c->LineTo(x + 7, y);
    c->LineTo(x + 7, y + 3);
    line(x, y, x, y + 3);
    line(x + 1, y, x + 1, y + 1);
    line(x + 6, y, x + 6, y + 1);
    line(x + 3, y, x + 3, y + 8);
    line(x + 4, y, x + 4, y + 8);
    line(x + 2, y + 8, x + 6, y + 8);
}

void TbsSkinFontComboBox::DrawFontItem(TCanvas* c, int index, const RECT& txt)
{
    if (index < 0 || index >= Items()->Count()) return;
    RECT r = txt;
    const auto type = reinterpret_cast<intptr_t>(Items()->Objects(index));
    if (type & TRUETYPE_FONTTYPE) {
        // The two marks together are 13 pixels high, so starting 7 above the middle centres them:
        // a row of 20 puts them at 3 to 15.
        const int y = RectHeight(r) / 2 + r.top - 7;
        DrawTrueTypeMark(c, r.left, y, clGray);
        DrawTrueTypeMark(c, r.left + 4, y + 4, clBlack);
    }
    // The second mark ends 12 pixels from the left, so text at 15 clears it; fonts without a mark
    // are indented alike to keep the names aligned.
    r.left += 15;
    c->Font()->SetName(Items()->Strings(index));
    c->Font()->SetStyle(0);
    DrawRectText(c->GetHandle(), Items()->Strings(index), r);
}

void TbsSkinFontComboBox::DrawFontFace(TCanvas* c, int index, const RECT& txt)
{
    if (index < 0 || index >= Items()->Count()) return;
    RECT r = txt;
    r.left += 2;
    DrawRectText(c->GetHandle(), Items()->Strings(index), r);
}
