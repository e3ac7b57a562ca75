/*
 * Presents the text of a multi-line edit as a list of lines and turns the memo's settings into
 * window styles. The line list stores no text: a read splits the memo's current text, and a change
 * splits it, edits the lines and joins them again, so a loop over the lines pays for a full split
 * at each step. Key handling decides whether Enter and Tab belong to the text or are left to the
 * form.
 */
#include "platform/components/Memo.h"

#include "platform/components/SysUtils.h"
#include "platform/win/controls/Controls.h"

#include <vector>

using namespace win;

namespace {

// The memo's text seen as lines; every change goes back through SetText.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TMemo* memo) : memo_(memo) {}

    int Count() const override { return static_cast<int>(Split().size()); }
    std::string Strings(int index) const override
    {
        const auto lines = Split();
        Check(index, lines.size());
        return lines[static_cast<size_t>(index)];
    }
    void SetStrings(int index, const std::string& s) override
    {
        auto lines = Split();
        Check(index, lines.size());
        lines[static_cast<size_t>(index)] = s;
        Join(lines);
    }
    void Insert(int index, const std::string& s) override
    {
        auto lines = Split();
        // One past the last line is allowed, so that Insert can append: with 3 lines, index 3 is
        // accepted and 4 throws.
        Check(index, lines.size() + 1);
        lines.insert(lines.begin() + index, s);
        Join(lines);
    }
    void Delete(int index) override
    {
        auto lines = Split();
        Check(index, lines.size());
        lines.erase(lines.begin() + index);
        Join(lines);
    }
    void Clear() override { memo_->SetText(""); }

private:
    static void Check(int index, size_t count)
    {
        if (index < 0 || static_cast<size_t>(index) >= count)
            throw EStringListError(Format("List index out of bounds (%d)", index));
    }
    // An empty text has no lines; a final line break adds none.
    std::vector<std::string> Split() const
    {
        const std::string t = memo_->GetText();
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < t.size()) {
            size_t end = t.find_first_of("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back(t.substr(start));
                break;
            }
            lines.push_back(t.substr(start, end - start));
            // CR LF is one break, and so is a lone CR or LF: "a\r\n\nb" gives "a", "" and "b".
            start = end + ((t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1);
        }
        return lines;
    }
    void Join(const std::vector<std::string>& lines)
    {
        std::string t;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Breaks go between lines only, so a break that ended the old text is gone after a
            // change.
            if (i) t += "\r\n";
            t += lines[i];
        }
        memo_->SetText(t);
    }
    TMemo* memo_;
};

} // namespace

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this))
{
    width_ = 185;
    height_ = 89;
}

TMemo::~TMemo() = default;

void TMemo::CreateParams(TCreateParams& p)
{
    TCustomEdit::CreateParams(p);
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    // Word wrap breaks lines at the window's width, so it cannot scroll sideways.
    if (wordWrap_) p.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) p.Style |= WS_VSCROLL;
    // Under word wrap the horizontal bar is left out, so ssBoth then gives just the vertical one.
    if (!wordWrap_ && (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth))
        p.Style |= WS_HSCROLL;
}

void TMemo::SetWordWrap(bool on)
{
    if (on == wordWrap_) return;
    wordWrap_ = on;
    // The styles are applied when the window is made, so an existing one must be made again;
    // without one, CreateParams picks the value up later.
    if (HandleAllocated()) RecreateWnd();
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    if (style == scrollBars_) return;
    scrollBars_ = style;
    if (HandleAllocated()) RecreateWnd();
}

void TMemo::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // The default answer comes first because the lines below only adjust its bits.
        DefaultHandler(m);
        if (!WantReturns) m.Result &= ~DLGC_WANTALLKEYS;
        if (WantTabs) m.Result |= DLGC_WANTTAB;
        return;
    case CM_WANTSPECIALKEY:
        if (m.WParam == VK_RETURN && WantReturns) m.Result = 1;
        if (m.WParam == VK_TAB && WantTabs) m.Result = 1;
        return;
    case WM_CHAR:
        // Returning here drops the character, so it stays out of the text even if the key reached
        // the memo.
        if ((m.WParam == '\t' && !WantTabs) || (m.WParam == '\r' && !WantReturns)) return;
        break;
    default: break;
    }
    TCustomEdit::Dispatch(m);
}
