/*
 * Keeps one integer, value_, in step between the edit's text and a popup slider. Typed characters
 * pass the filter in KeyPress, and Change then parses the text, clamps the number into value_ and
 * hands it to the slider while that is open. Movement of the slider comes back through
 * SyncFromTrackBar and SetValue, which rewrite the text. The flags settingText_ and correcting_
 * mark text written by the code itself, so that Change does not take it for typing. Losing the
 * focus closes the slider and rewrites the text from value_.
 */
#include "skin/boxes/bsSkinTrackEdit.h"

#include "platform/components/Application.h"
#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsUtils.h"

#include <charconv>
#include <climits>

using namespace win;

// ---------------------------------------------------------------- the slider

TbsSkinPopupTrackBar::TbsSkinPopupTrackBar(TComponent* owner) : TbsSkinTrackBar(owner)
{
    ControlStyle |= csNoDesignVisible | csReplicatable;
    SetSkinDataName("htrackbar");
}

void TbsSkinPopupTrackBar::CreateParams(TCreateParams& p)
{
    TbsSkinTrackBar::CreateParams(p);
    // Replacing the whole style drops the child style, so the slider is a top-level window and is
    // not clipped to the small edit that is its parent.
    p.Style = WS_POPUP;
    p.ExStyle = WS_EX_TOOLWINDOW;
    p.WindowClass.style = CS_SAVEBITS;
    if (IsWinXPOrLater()) p.WindowClass.style |= CS_DROPSHADOW;
}

void TbsSkinPopupTrackBar::Dispatch(TMessage& m)
{
    // If the click activated the popup, the edit would lose the focus and its WM_KILLFOCUS branch
    // would close the slider at once.
    if (m.Msg == WM_MOUSEACTIVATE) {
        m.Result = MA_NOACTIVATE; // a click keeps the focus in the edit
        return;
    }
    TbsSkinTrackBar::Dispatch(m);
}

// ---------------------------------------------------------------- the edit

TbsSkinTrackEdit::TbsSkinTrackEdit(TComponent* owner) : TbsSkinCustomEdit(owner)
{
    SetButtonMode(true);
    // The slider does not exist yet. With settingText_ raised, Change skips the branch that would
    // use it.
    SetTextQuietly("0", settingText_);
    width_ = 120;
    height_ = 20;
    SetSkinDataName("buttonedit");
    OnButtonClick = [this](TObject*) { ToggleTrackBar(); };
    slider_ = new TbsSkinPopupTrackBar(this);
    slider_->SetVisible(false);
    slider_->SetParent(this);
    slider_->TrackEdit = this;
    slider_->OnChange = [this](TObject*) { SyncFromTrackBar(); };
}

TbsSkinTrackEdit::~TbsSkinTrackEdit()
{
    delete slider_;
    slider_ = nullptr;
}

// The flag chooses how Change reacts: settingText_ skips only the parsing and still reaches the
// inherited Change, while correcting_ makes Change return at once.
void TbsSkinTrackEdit::SetTextQuietly(const std::string& text, bool& flag)
{
    flag = true;
    SetText(text);
    flag = false;
}

// Equal bounds mean no limit. With 0..100, 150 becomes 100 and -5 becomes 0; with 0..0 both stay
// as they are.
int TbsSkinTrackEdit::ClampValue(int v) const
{
    if (minValue_ == maxValue_) return v;
    return std::max(minValue_, std::min(maxValue_, v));
}

void TbsSkinTrackEdit::SetValue(int v)
{
    // value_ is stored before the slider is told, so the slider's OnChange finds an equal value in
    // SyncFromTrackBar and the exchange ends there.
    value_ = ClampValue(v);
    SetTextQuietly(std::to_string(value_), settingText_);
    if (slider_ && slider_->GetVisible()) slider_->SetValue(value_);
}

void TbsSkinTrackEdit::SyncFromTrackBar()
{
    if (slider_->GetValue() != value_) SetValue(slider_->GetValue());
}

// ---------------------------------------------------------------- the slider's place

void TbsSkinTrackEdit::ShowTrackBar()
{
    // The parent is needed below to turn the edit's position into screen coordinates.
    if (!Parent()) return;
    const int sw = TrackBarWidth > 0 ? TrackBarWidth : GetWidth();
    slider_->SetDefaultHeight(GetHeight());
    slider_->SetSkinDataName(TrackBarSkinDataName);
    slider_->SetSkinData(SkinData());
    slider_->SetMinValue(minValue_);
    slider_->SetMaxValue(maxValue_);
    // SetValue and Change do not update a hidden slider, so it has to catch up with value_ and the
    // limits each time it opens.
    slider_->SetValue(value_);
    slider_->SetBounds(slider_->GetLeft(), slider_->GetTop(), sw, slider_->GetHeight() > 0 ? slider_->GetHeight() : GetHeight());
    POINT anchor{GetLeft(), GetTop()};
    // Lines up the right edges instead of the left ones. An edit at 10 with width 120 and a slider
    // of width 200 give 10 + 120 - 200 = -70, and both end at 130.
    if (PopupKind == TbsTrackBarPopupKind::tbpLeft && sw != GetWidth()) anchor.x = GetLeft() + GetWidth() - sw;
    anchor = Parent()->ClientToScreen(anchor);
    RECT work;
    GetMonitorArea(Handle(), true, work);
    const auto [x, y] = PopupPlace(RECT{anchor.x, anchor.y, anchor.x + sw, anchor.y + GetHeight()},
                                   win::SIZE{sw, slider_->GetHeight()}, work);
    const HWND h = slider_->Handle();
    const bool layered = AlphaBlend && IsWin2000OrLater();
    if (layered) {
        // The layer and its starting alpha are set before the window is shown; otherwise an
        // animated slider would flash up opaque before its fade.
        SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_LAYERED);
        SetLayeredWindowAlpha(h, AlphaBlendAnimation ? 0 : AlphaBlendValue);
    }
    SetWindowPos(h, HWND_TOP, x, y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
    slider_->SetVisible(true);
    if (layered && AlphaBlendAnimation) {
        // The fade runs on the clock (a virtual one in tests moves with Sleep).
        const int step = std::max(1, AlphaBlendValue / 15);
        int alpha = 0;
        Application->ProcessMessages();
        // The call returns only when the fade is done. For AlphaBlendValue 200 the step is 13:
        // fifteen rounds reach 195 and the sixteenth is cut to 200. The minimum step of 1 keeps
        // the loop moving for values below 15.
        while (alpha < AlphaBlendValue) {
            win::Sleep(6);
            alpha = std::min<int>(AlphaBlendValue, alpha + step);
            SetLayeredWindowAlpha(h, static_cast<uint8_t>(alpha));
        }
    }
}

void TbsSkinTrackEdit::HideTrackBar()
{
    if (!slider_ || !slider_->GetVisible()) return;
    if (slider_->HandleAllocated()) {
        SetWindowPos(slider_->Handle(), 0, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        // The layered style is taken off again, so the next ShowTrackBar decides afresh from
        // AlphaBlend.
        if (AlphaBlend && IsWin2000OrLater())
            SetWindowLong(slider_->Handle(), GWL_EXSTYLE,
                          GetWindowLong(slider_->Handle(), GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_LAYERED));
    }
    slider_->SetVisible(false);
}

void TbsSkinTrackEdit::ToggleTrackBar()
{
    // The edit takes the focus first, because its later loss is one of the events that close the
    // slider.
    if (CanFocus()) SetFocus();
    if (slider_->GetVisible())
        HideTrackBar();
    else
        ShowTrackBar();
}

// ---------------------------------------------------------------- typing

bool TbsSkinTrackEdit::IsValidKey(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    // Control characters other than Enter pass, so Backspace and the clipboard keys still reach
    // the inherited edit.
    bool valid = ch == '-' || (ch >= '0' && ch <= '9') || (c < 32 && c != 13);
    // Only a second minus is refused here, not a misplaced one. "12-" can be typed, but
    // IsValidText rejects it and value_ keeps its last number.
    if (valid && ch == '-' && GetText().find('-') != std::string::npos) valid = false;
    if (valid && GetReadOnly() && (c == 8 || c >= 32)) valid = false;
    return valid;
}

bool TbsSkinTrackEdit::IsValidText(const std::string& s) const
{
    // An empty text and a lone minus are normal stages of typing; they must not change value_.
    if (s.empty() || s == "-") return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '-' && i != 0) return false;
        if (s[i] != '-' && (s[i] < '0' || s[i] > '9')) return false;
    }
    return true;
}

bool TbsSkinTrackEdit::NeedsCorrection(int v, int n) const
{
    // v is the clamped number and n the typed one. With 10..100, typing 150 gives v = 100 < 150
    // and is replaced, while 5 gives v = 10, which is not below 5, and stays so that 50 can still
    // be typed. For two negative numbers the test is turned round: with -100..-10, -500 gives -100
    // > -500 and is replaced.
    const bool beyond = (v < 0 && n < 0) ? v > n : v < n;
    return beyond || (minValue_ > 0 && n < 0) || (minValue_ < 0 && n > 0);
}

void TbsSkinTrackEdit::Change()
{
    if (correcting_) return;
    if (!settingText_) {
        const std::string text = GetText();
        if (IsValidText(text)) {
            long long wide = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), wide);
            // On overflow from_chars leaves wide untouched at 0, so the sign of the text has to
            // choose the end of the range.
            if (r.ec == std::errc::result_out_of_range) wide = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
            const int n = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, wide)));
            const int v = ClampValue(n);
            value_ = v;
            if (slider_ && slider_->GetVisible()) slider_->SetValue(v);
            if (NeedsCorrection(v, n)) {
                SetTextQuietly(std::to_string(v), correcting_);
                SetSelStart(static_cast<int>(GetText().size()));
            }
        }
    }
    // Runs after a correction, so one typed character leads to one notification, with the final
    // text already in place.
    TbsSkinCustomEdit::Change();
}

void TbsSkinTrackEdit::KeyPress(char& key)
{
    if (!IsValidKey(key)) {
        key = 0;
        MessageBeep(0);
    }
    TbsSkinCustomEdit::KeyPress(key);
}

void TbsSkinTrackEdit::Step(int by)
{
    // An open slider is moved first and its OnChange brings the new value back to the text; a
    // closed one is bypassed.
    if (slider_->GetVisible())
        slider_->SetValue(slider_->GetValue() + by);
    else
        SetValue(value_ + by);
}

void TbsSkinTrackEdit::KeyDown(WORD& key, TShiftState shift)
{
    TbsSkinCustomEdit::KeyDown(key, shift);
    if (!SupportUpDownKeys) return;
    if (key == VK_UP) Step(Increment);
    if (key == VK_DOWN) Step(-Increment);
}

void TbsSkinTrackEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_KILLFOCUS:
        TbsSkinCustomEdit::Dispatch(m);
        HideTrackBar();
        // Clears away what typing may have left, such as a lone minus or a number below the
        // minimum.
        SetTextQuietly(std::to_string(value_), settingText_);
        return;
    case WM_MOUSEWHEEL:
        // The wheel distance is in the high word, so the sign of the low 32 bits gives the
        // direction. A forward turn of 120 is 0x00780000, positive, and steps by -Increment.
        Step(static_cast<int32_t>(static_cast<uint32_t>(m.WParam)) <= 0 ? Increment : -Increment);
        return;
    case CM_CANCELMODE:
        // LParam names the control that caused the message; the slider's own clicks must not close
        // it.
        if (reinterpret_cast<TControl*>(m.LParam) != slider_) HideTrackBar();
        return;
    default: break;
    }
    TbsSkinCustomEdit::Dispatch(m);
}
