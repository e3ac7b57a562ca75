/*
 * Implements a child window that loads, lays out and draws an HTML page and lets the user scroll,
 * select text, follow links and send forms. An address goes through Navigate, either to a
 * background fetch that ends in OnFetched or straight to a file read, and both reach ShowDocument,
 * which replaces the page; a posted message then tells the owner. Changes merely mark the layout
 * and the cached picture as stale: EnsureLayout and PaintCached bring them up to date when
 * positions or pixels are needed. The object is created on WM_NCCREATE, lives in the window's user
 * data and is deleted on WM_NCDESTROY. A navigation number, navSeq_, lets late fetch results and
 * completions be recognised and dropped.
 */
#include "platform/html/HtmlWindow.h"

#include "platform/html/HtmlForm.h"

#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/controls/ScrollInfo.h"

#include <algorithm>

namespace html {

using namespace win;

namespace {

// Carries no data of its own: the addresses wait in completions_, and the message is just the
// nudge to report them.
constexpr UINT WM_HTML_COMPLETE = WM_USER + 0x3A1;
constexpr uintptr_t kAnimTimer = 1;
constexpr UINT kAnimPeriodMs = 30;
// One scroll step in pixels. It is also the strip that stays visible when a whole page is
// scrolled.
constexpr int kLine = 20;

std::string LowerAscii(std::string s) { return win::AsciiLowerCase(s); }

// "x:" with a scheme of two or more letters ("C:" is a drive).
std::string SchemeOf(const std::string& url)
{
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon < 2) return {};
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        // A character that no scheme may hold, found before the colon, means the colon belongs to
        // something else: "a/b:c" stops at the slash and has no scheme.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
    }
    return LowerAscii(url.substr(0, colon));
}

// Pages are CP936 unless the server or the page itself says UTF-8.
bool LooksUtf8(const std::string& contentType, const std::string& body)
{
    // The server's word comes first: a header naming UTF-8 settles it, and a header naming any
    // other charset also settles it, without a look at the page.
    std::string ct = LowerAscii(contentType);
    if (ct.find("charset=utf-8") != std::string::npos || ct.find("charset=utf8") != std::string::npos) return true;
    if (ct.find("charset=") != std::string::npos) return false;
    // With no charset in the header, the first 2048 bytes decide: a byte order mark at the very
    // start, or a charset declaration anywhere among them.
    std::string head = LowerAscii(body.substr(0, 2048));
    if (head.rfind("\xef\xbb\xbf", 0) == 0) return true;
    return head.find("charset=utf-8") != std::string::npos || head.find("charset=\"utf-8\"") != std::string::npos;
}

// An address as it may be drawn: the hall's pages carry the account's
// password hash in their query, and a user name and password may sit before
// the host, so both are left out; scheme, host and path say enough of where.
std::string AddressShown(const std::string& url)
{
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const size_t authority = shown.find("://");
    if (authority != std::string::npos) {
        const size_t start = authority + 3;
        const size_t end = std::min(shown.find('/', start), shown.size());
        const size_t at = shown.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= start) shown.erase(start, at + 1 - start);
    }
    return shown;
}

} // namespace

bool HtmlWindow::Register()
{
    WNDCLASS probe;
    // Create calls this for every window, and registering a class name twice fails, so an existing
    // class counts as success.
    if (GetClassInfo(kClassName, &probe)) return true;
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &HtmlWindow::Proc;
    wc.hCursor = IDC_ARROW;
    wc.lpszClassName = kClassName;
    return RegisterClass(wc) != 0;
}

HWND HtmlWindow::Create(HWND parent, const RECT& r, DWORD style, int id)
{
    if (!Register()) return 0;
    return CreateWindowEx(0, kClassName, "", style, r.left, r.top, RectW(r), RectH(r), parent,
                          static_cast<HMENU>(id), 0, nullptr);
}

HtmlWindow* HtmlWindow::FromHandle(HWND hwnd)
{
    // The user data of a window of another class is not an HtmlWindow pointer, so the class name
    // is checked before the cast.
    if (!IsWindow(hwnd) || GetClassName(hwnd) != kClassName) return nullptr;
    return reinterpret_cast<HtmlWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

HtmlWindow::HtmlWindow(HWND hwnd) : hwnd_(hwnd)
{
    // Nothing is laid out here: the next EnsureLayout hands the changed document to the layout.
    doc_.onChange = [this] {
        // Lines appended to a chat leave the reader's selection alone; any
        // other change makes its places meaningless.
        if (doc_.PendingChanges().full || doc_.PendingChanges().droppedFront) {
            selAll_ = false;
            selA_ = selB_ = TextPos{};
        }
        Repaint();
    };
    images_.fetch = [this](const std::string& url) { FetchImage(url); };
    // The address is just noted while the layout is still working on the click. WM_LBUTTONUP
    // empties it before MouseUp and looks at it afterwards.
    container_.onAnchor = [this](const std::string& href) { clickedHref_ = href; };
}

HtmlWindow::~HtmlWindow()
{
    // The fetch callbacks hold this object's address, so they are cancelled before its members go
    // away; the document's callback is cut for the same reason.
    if (fetch_) fetch_->Cancel();
    for (auto& f : imageFetches_) f->Cancel();
    doc_.onChange = nullptr;
    if (picture_.bitmap) DeleteObject(picture_.bitmap);
}

LRESULT HtmlWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // The object is stored with the first message that can carry it. Messages that arrive earlier
    // find no pointer and get the default handling.
    if (msg == WM_NCCREATE) {
        auto* v = new HtmlWindow(hwnd);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    auto* v = reinterpret_cast<HtmlWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!v) return DefWindowProc(hwnd, msg, wp, lp);
    // The pointer is cleared before the delete, so a message that still comes, and FromHandle,
    // find null instead of a dead object.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        KillTimer(hwnd, kAnimTimer);
        ForgetScrollInfo(hwnd);
        delete v;
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    return v->Handle(msg, wp, lp);
}

// ---- navigation -------------------------------------------------------------------

void HtmlWindow::Navigate(const std::string& url)
{
    bool cancel = false;
    // The owner is asked before anything else happens, so a cancelled navigation leaves the shown
    // page and a running load as they were.
    if (OnBeforeNavigate2) OnBeforeNavigate2(url, cancel);
    if (cancel || !IsWindow(hwnd_)) return;
    Stop();
    std::string u = url;
    while (!u.empty() && (u.back() == ' ' || u.back() == '\r' || u.back() == '\n')) u.pop_back();
    std::string scheme = SchemeOf(u);
    // Script addresses never run, and a jump inside the page loads nothing.
    if (scheme == "javascript" || scheme == "vbscript" || (!u.empty() && u[0] == '#')) return;
    if (LowerAscii(u) == "about:blank" || u.empty()) {
        ShowDocument("", false, "");
        location_ = "about:blank";
        PostComplete(location_);
        return;
    }
    // Relative addresses resolve against the current page.
    std::string target = (scheme.empty() && IsHttpUrl(base_)) ? ResolveUrl(AnsiToUtf8(u), base_) : u;
    if (IsHttpUrl(target)) {
        location_ = url;
        uint32_t seq = ++navSeq_;
        fetch_ = Fetch::Start(target, timeoutMs, [this, seq, target](const FetchResult& r) {
            if (seq != navSeq_) return;
            OnFetched(target, r);
        });
        return;
    }
    // An address that cannot be opened still ends in a completion, so an owner waiting for one is
    // told. The same holds for a missing file.
    if (!scheme.empty() && scheme != "file") {
        ShowError(u, "不支持的地址。");
        location_ = url;
        PostComplete(location_);
        return;
    }
    // Without a current page the path is taken from the current folder.
    std::string path = ResolveUrl(AnsiToUtf8(u), base_.empty() ? CurrentFolder() : base_);
    auto bytes = ReadPageFile(Utf8ToAnsi(path), kMaxPageFileBytes);
    if (!bytes) {
        ShowError(u, "找不到文件。");
    } else {
        // A file has no header, so its own bytes decide the encoding. Its path becomes the base
        // for the relative addresses in it.
        ShowDocument(*bytes, LooksUtf8("", *bytes), path);
    }
    location_ = url;
    PostComplete(location_);
}

// Raising the number disowns the cancelled fetch and also any completion still queued under the
// old number. With no fetch running nothing changes, so the completion of a page already shown is
// still delivered. Image fetches are left alone.
void HtmlWindow::Stop()
{
    if (fetch_) {
        fetch_->Cancel();
        fetch_.reset();
        ++navSeq_;
    }
}

// Shows text handed over by the owner as CP936. The base stays, so relative addresses in it
// resolve as on the page before; location_ is untouched and no completion is posted.
void HtmlWindow::LoadFromString(std::string_view cp936)
{
    Stop();
    ShowDocument(cp936, false, base_);
}

void HtmlWindow::OnFetched(const std::string& url, const FetchResult& r)
{
    // Cleared first, so that a plain Stop after this finds nothing running and does not raise the
    // number under which the completion below is queued.
    fetch_.reset();
    if (!r.ok) {
        ShowError(url, r.error);
    } else {
        ShowDocument(r.body, LooksUtf8(r.contentType, r.body), url);
    }
    // A failed load completes too; location_ still names the address that was asked for, not the
    // error page.
    PostComplete(location_);
}

// Replaces the whole page. The old page's pictures and their fetches go first, so none of them can
// be delivered into the new one, and the focus goes because its serial belonged to the old
// document. Callers set location_ themselves.
void HtmlWindow::ShowDocument(std::string_view text, bool utf8, const std::string& base)
{
    images_.Clear();
    for (auto& f : imageFetches_) f->Cancel();
    imageFetches_.clear();
    base_ = base;
    pageUtf8_ = utf8;
    container_.baseUrl = base;
    container_.field = FieldFocus{};
    pendingLead_ = -1;
    if (utf8) doc_.LoadUtf8(text);
    else doc_.Load(text);
    scrollY_ = scrollX_ = 0;
    layout_.Invalidate();
    Repaint();
}

void HtmlWindow::ShowError(const std::string& url, const std::string& reason)
{
    // A reason quoting the whole address would draw what the address hides.
    const std::string shown = AddressShown(url);
    std::string said = reason;
    // Each search starts behind the text just put in. When nothing had to be hidden, shown equals
    // url and would otherwise be found again without end; an empty url would match everywhere,
    // hence the test for it.
    for (size_t at = said.find(url); !url.empty() && at != std::string::npos; at = said.find(url, at + shown.size()))
        said.replace(at, url.size(), shown);
    // Both texts are escaped so that markup in an address or a reason is shown as text. The empty
    // base means that a relative address opened next starts from the current folder.
    std::string page = "<html><body style=\"font-size:12px\"><p><b>无法显示该网页</b></p><p>" + EscapeHtml(shown) +
                       "</p><p>" + EscapeHtml(said) + "</p></body></html>";
    ShowDocument(page, false, "");
}

// Posted instead of called, so the owner hears of it from the message loop, after Navigate has
// returned, and may navigate again from its handler.
void HtmlWindow::PostComplete(const std::string& url)
{
    uint32_t seq = navSeq_;
    completions_.emplace_back(seq, url);
    PostMessage(hwnd_, WM_HTML_COMPLETE, 0, 0);
}

// Image fetches carry no number: ShowDocument and TakeState cancel the whole list instead.
// Finished ones stay in it until then.
void HtmlWindow::FetchImage(const std::string& url)
{
    imageFetches_.push_back(Fetch::Start(url, timeoutMs, [this, url](const FetchResult& r) {
        // A failed fetch is delivered as an empty body, so the image cache hears of it as well.
        // The layout is invalidated because a picture that arrives can change the sizes around it.
        if (images_.Deliver(url, r.ok ? r.body : std::string())) {
            layout_.Invalidate();
            Repaint();
        }
    }));
}

// ---- layout, painting, scrolling ------------------------------------------------------

void HtmlWindow::SetImageFilter(std::function<bool(const std::string& url)> allow)
{
    images_.allow = std::move(allow);
}

void HtmlWindow::SetWrapLongWords(bool on)
{
    layout_.SetWrapLongWords(on);
    Repaint();
}

void HtmlWindow::SetDefaultFont(const std::string& face, int sizePx)
{
    container_.defaultFace = face;
    container_.defaultSize = std::max(1, sizePx);
    // Every segment's styles depend on the default font: build them afresh.
    layout_.Reset();
    Repaint();
}

// Run before anything reads positions, heights or elements by place. The client size goes to the
// container first, because the layout may ask for it; the width is at least 1, even for a window
// shrunk to nothing. When Sync reports a new layout, the scroll range and the need for a timer may
// have changed, so both are renewed.
void HtmlWindow::EnsureLayout()
{
    RECT rc;
    GetClientRect(hwnd_, &rc);
    container_.clientWidth = RectW(rc);
    container_.clientHeight = RectH(rc);
    if (layout_.Sync(doc_, std::max<LONG>(1, RectW(rc)))) {
        UpdateScrollBar();
        UpdateTimer();
    }
}

// No erasing is asked for, since the picture covers the whole client area and a cleared background
// would flicker.
void HtmlWindow::Repaint()
{
    picture_.valid = false;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void HtmlWindow::PaintCached(HDC dc, const RECT& paint)
{
    // Comes before the comparison because a new layout can pull scrollY_ back, and the scroll
    // position is part of what identifies the picture.
    EnsureLayout();
    RECT rc;
    GetClientRect(hwnd_, &rc);
    const int w = RectW(rc), h = RectH(rc);
    if (w <= 0 || h <= 0) return;
    // The focus belongs to the comparison too: the caret and the link's mark are drawn just while
    // the window has it.
    const bool focused = GetFocus() == hwnd_;
    Picture& p = picture_;
    const bool same = p.valid && p.width == w && p.height == h && p.version == doc_.Version() &&
                      p.scrollX == scrollX_ && p.scrollY == scrollY_ && p.selA == selA_ && p.selB == selB_ &&
                      p.selAll == selAll_ && p.focused == focused;
    if (!same) {
        if (!p.bitmap || p.width != w || p.height != h) {
            if (p.bitmap) DeleteObject(p.bitmap);
            p.bitmap = CreateCompatibleBitmap(dc, w, h);
            // Without a bitmap the page is drawn straight to the screen. The picture stays
            // invalid, so the next paint tries again.
            if (!p.bitmap) {
                p.valid = false;
                PaintTo(dc, paint);
                return;
            }
        }
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, p.bitmap);
        // The whole client area is drawn, not just the part asked for, so the bitmap can serve any
        // later rectangle without another drawing.
        PaintTo(mem, rc);
        // The bitmap has to leave this DC before the copy below, as GDI lets a bitmap be selected
        // into one DC at a time.
        SelectObject(mem, old);
        DeleteDC(mem);
        p.valid = true;
        // A new number for each drawing lets the check below tell this picture from the one last
        // copied to the same place.
        p.number = NewPictureNumber();
        p.width = w;
        p.height = h;
        p.version = doc_.Version();
        p.scrollX = scrollX_;
        p.scrollY = scrollY_;
        p.selA = selA_;
        p.selB = selB_;
        p.selAll = selAll_;
        p.focused = focused;
    }
    // Still on screen when nothing drew over it since the last copy.
    if (DcShowsPicture(dc, paint, p.number)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, p.bitmap);
    BitBlt(dc, paint.left, paint.top, RectW(paint), RectH(paint), mem, paint.left, paint.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DcNotePicture(dc, paint, p.number);
}

void HtmlWindow::UpdateScrollBar()
{
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int maxY = layout_.NoScroll() ? 0 : std::max(0, layout_.Height() - RectH(rc));
    // A page that became shorter would leave the view beyond its end, so the position is brought
    // back in range.
    scrollY_ = std::clamp(scrollY_, 0, maxY);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range runs to the last pixel and the thumb stops at nMax - nPage + 1. For a page of 1000
    // in a view of 300 that is 999 - 300 + 1 = 700, the same as maxY.
    si.nMax = layout_.NoScroll() ? 0 : std::max(0, layout_.Height() - 1);
    si.nPage = static_cast<UINT>(std::max<LONG>(0, RectH(rc)));
    si.nPos = scrollY_;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

// The common way for keys, wheel, bar and owner to scroll. Positions out of range are clamped, so
// callers may add and subtract freely, and a scroll that goes nowhere causes no repaint.
void HtmlWindow::ScrollTo(int y)
{
    EnsureLayout();
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int maxY = layout_.NoScroll() ? 0 : std::max(0, layout_.Height() - RectH(rc));
    y = std::clamp(y, 0, maxY);
    if (y == scrollY_) return;
    scrollY_ = y;
    UpdateScrollBar();
    Repaint();
}

int HtmlWindow::ScrollTop()
{
    EnsureLayout();
    return scrollY_;
}

void HtmlWindow::SetScrollTop(int y) { ScrollTo(y); }
// Any number beyond the page would do, since ScrollTo clamps it to the last position.
void HtmlWindow::ScrollToBottom() { ScrollTo(INT32_MAX / 2); }

int HtmlWindow::ContentHeight()
{
    EnsureLayout();
    return layout_.Height();
}

void HtmlWindow::PaintTo(HDC dc, const RECT& client)
{
    EnsureLayout();
    // Set before the layout paints, because the drawing works from the container's field state.
    container_.field.active = GetFocus() == hwnd_;
    layout_.Paint(dc, scrollX_, scrollY_, client);
    // The focused link's mark, while the keyboard is here: what Enter follows.
    RECT box;
    if (Node* f = container_.field.active ? FocusedControl() : nullptr;
        f && IsLink(f) && layout_.ElementBox(f->serial, &box)) {
        // The box comes in page coordinates and the DC works in client ones, so the scroll
        // position is taken off.
        OffsetRect(&box, -scrollX_, -scrollY_);
        // A pixel clear of the words, so it never hides a link's underline.
        InflateRect(&box, 1, 1);
        DrawFocusRect(dc, &box);
    }
    // The ends of a select-all are asked for at each drawing, so text appended after it is covered
    // as well. Otherwise two equal ends mean that nothing is selected.
    if (selAll_) layout_.PaintSelection(dc, layout_.TextStart(), layout_.TextEnd(), scrollX_, scrollY_);
    else if (!(selA_ == selB_)) layout_.PaintSelection(dc, selA_, selB_, scrollX_, scrollY_);
}

Node* HtmlWindow::ElementAtPoint(POINT client)
{
    EnsureLayout();
    return layout_.ElementAt(doc_, client.x + scrollX_, client.y + scrollY_);
}

bool HtmlWindow::ContainsWindow(HWND h) const { return h != 0 && (h == hwnd_ || IsChild(hwnd_, h)); }

// Moves the page out so that another window can take it over with RestoreState, and leaves this
// one blank. A load still running is cancelled; its address is handed over in pending, and
// RestoreState does not start it again.
HtmlWindow::PageState HtmlWindow::TakeState()
{
    PageState s;
    if (fetch_) s.pending = location_;
    // Must be gathered before Stop, which may raise the number and so make the current page's
    // completions look stale.
    for (auto& [seq, url] : completions_)
        if (seq == navSeq_) s.completions.push_back(url);
    Stop();
    for (auto& f : imageFetches_) f->Cancel();
    imageFetches_.clear();
    completions_.clear();
    // The callback points to this window, so it stays here while the document moves, and is put
    // onto the fresh one. The moved document's slot is emptied explicitly.
    auto onChange = std::move(doc_.onChange);
    s.doc = std::move(doc_);
    s.doc.onChange = nullptr;
    doc_ = Document();
    doc_.onChange = std::move(onChange);
    s.location = location_;
    s.base = base_;
    s.utf8 = pageUtf8_;
    s.scrollY = scrollY_;
    location_ = "about:blank";
    base_.clear();
    pageUtf8_ = false;
    container_.baseUrl.clear();
    container_.field = FieldFocus{};
    images_.Clear();
    scrollY_ = scrollX_ = 0;
    selAll_ = false;
    selA_ = selB_ = TextPos{};
    layout_.Reset();
    return s;
}

// The counterpart of TakeState. The callback of this window is kept and the document under it
// exchanged; focus and selection start empty.
void HtmlWindow::RestoreState(PageState&& s)
{
    Stop();
    images_.Clear();
    auto onChange = std::move(doc_.onChange);
    doc_ = std::move(s.doc);
    doc_.onChange = std::move(onChange);
    location_ = s.location;
    base_ = s.base;
    pageUtf8_ = s.utf8;
    container_.baseUrl = s.base;
    container_.field = FieldFocus{};
    scrollX_ = scrollY_ = 0;
    selAll_ = false;
    selA_ = selB_ = TextPos{};
    layout_.Reset();
    // Works on the new document's layout, made for this window's width, so the old position is
    // clamped to the height it has here.
    ScrollTo(s.scrollY);
    // Needed besides ScrollTo, which returns without repainting when the position is already
    // right, as with a page left at its top.
    Repaint();
    // Queued again under this window's number, so they pass the check in WM_HTML_COMPLETE.
    for (auto& url : s.completions) PostComplete(url);
}

// The coordinates are read as signed, since a captured mouse may be above or left of the window: y
// = -5 at scroll position 100 is page position 95.
POINT HtmlWindow::DocPoint(LPARAM lp) const { return POINT{GET_X_LPARAM(lp) + scrollX_, GET_Y_LPARAM(lp) + scrollY_}; }

// ---- selection --------------------------------------------------------------------------

void HtmlWindow::SelectAll()
{
    EnsureLayout();
    selAll_ = true;
    Repaint();
}

void HtmlWindow::ClearSelection()
{
    selAll_ = false;
    selA_ = selB_ = TextPos{};
    Repaint();
}

// Select-all on a page without text counts as no selection.
bool HtmlWindow::HasSelection() const
{
    return selAll_ ? !doc_.InnerText(doc_.Body()).empty() : !(selA_ == selB_);
}

std::string HtmlWindow::SelectionText()
{
    EnsureLayout();
    // Select-all copies the body's text as the reader sees it.
    if (selAll_) return doc_.InnerText(doc_.Body());
    return Utf8ToAnsi(layout_.TextBetween(selA_, selB_));
}

bool HtmlWindow::CopyToClipboard()
{
    std::string text = SelectionText();
    // With nothing selected the clipboard keeps what it has.
    if (text.empty()) return false;
    return SetClipboardText(text) != FALSE;
}

// ---- form fields ------------------------------------------------------------------------

Node* HtmlWindow::FocusedControl()
{
    // The focus is kept as a serial and looked up on each call, not as a pointer, so a node
    // removed from the page cannot be used by mistake. Serial 0 means that nothing has the focus.
    FieldFocus& f = container_.field;
    Node* n = f.serial ? doc_.FindBySerial(f.serial) : nullptr;
    if (!IsFocusable(n)) {
        // Gone with a change of the page, or no longer a control.
        f.serial = 0;
        return nullptr;
    }
    return n;
}

// Null, or a node that cannot take the focus, removes it. The caret goes to the end of the value,
// and half a double-byte character typed elsewhere is dropped so that it cannot join the first
// byte typed here.
void HtmlWindow::FocusControl(Node* control)
{
    FieldFocus& f = container_.field;
    pendingLead_ = -1;
    if (IsFocusable(control)) {
        f.serial = control->serial;
        const std::string* v = control->Attr("value");
        f.caret = v ? v->size() : 0;
        // SetFocus sends WM_SETFOCUS before it returns, so the serial has to be in place by now.
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
    } else {
        f.serial = 0;
    }
    Repaint();
}

// Returns false when nothing was sent: no form around the control, a method other than GET, or no
// usable action. A missing or empty method counts as GET.
bool HtmlWindow::Submit(Node* control)
{
    Node* form = FormOf(control);
    if (!form) return false;
    const std::string* method = form->Attr("method");
    if (method && !method->empty() && !AnsiSameText(*method, "get")) return false;
    // A pressed button is sent as itself; for Enter in a field the form's default button stands
    // in.
    Node* submitter = KindOf(control) == ControlKind::Submit ? control : DefaultSubmitter(form);
    std::string action = FormAction(form, base_);
    if (action.empty()) return false;
    std::string url = Utf8ToAnsi(action) + "?" + FormQuery(form, submitter, pageUtf8_);
    // Navigating can replace the document at once, so control and form must not be touched after
    // this call.
    Navigate(url);
    return true;
}

// The caret is a byte offset into the new UTF-8 value, not a count of characters.
void HtmlWindow::EditField(Node* field, const std::string& value, size_t caret)
{
    container_.field.caret = caret;
    doc_.SetAttributeUtf8(field, "value", value);
    Repaint();
}

std::vector<Node*> HtmlWindow::TabOrder()
{
    EnsureLayout();
    std::vector<Node*> all = FocusableControls(doc_);
    // A link the page does not show (display: none) is passed over.
    std::vector<uint32_t> links;
    for (Node* n : all)
        if (IsLink(n)) links.push_back(n->serial);
    // Boxes are asked for in one go for all links, instead of a search of the layout for each.
    // Form controls stay in the list whether shown or not.
    const auto shown = layout_.ElementBoxes(links);
    std::erase_if(all, [&](Node* n) { return IsLink(n) && !shown.count(n->serial); });
    return all;
}

Node* HtmlWindow::NextInTabOrder(bool back, bool wrap)
{
    std::vector<Node*> all = TabOrder();
    if (all.empty()) return nullptr;
    auto it = std::find(all.begin(), all.end(), FocusedControl());
    // Nothing focused, or something outside the list: start at the end from which the user comes.
    if (it == all.end()) return back ? all.back() : all.front();
    if (!back && it + 1 != all.end()) return *(it + 1);
    if (back && it != all.begin()) return *(it - 1);
    // With A, B, C and the focus on C, a step forward gives A when wrapping and null when not.
    // WM_GETDLGCODE takes the null as a sign to let the dialog have the Tab key.
    return wrap ? (back ? all.back() : all.front()) : nullptr;
}

void HtmlWindow::MoveFocus(bool back)
{
    // Past the end only when no dialog took the key first (see WM_GETDLGCODE).
    if (Node* next = NextInTabOrder(back, true)) {
        FocusControl(next);
        ScrollIntoView(next);
    }
}

void HtmlWindow::ScrollIntoView(Node* n)
{
    RECT box, rc;
    if (!layout_.ElementBox(n->serial, &box)) return;
    GetClientRect(hwnd_, &rc);
    // Scrolls no further than needed. In a view of 300 at position 100, a box from 450 to 470
    // gives min(450, 170) = 170, its bottom at the view's edge; one from 450 to 900 is taller than
    // the view and gives min(450, 600) = 450, showing its top.
    if (box.top < scrollY_) ScrollTo(box.top);
    else if (box.bottom > scrollY_ + RectH(rc)) ScrollTo(std::min<int>(box.top, box.bottom - RectH(rc)));
}

void HtmlWindow::FollowLink(const std::string& hrefUtf8)
{
    // The conversion makes a copy, so the argument may be an attribute of the page that this call
    // replaces.
    Navigate(Utf8ToAnsi(hrefUtf8));
}

// True when the key was the control's.
bool HtmlWindow::FieldKey(Node* control, WPARAM vk)
{
    // Keys refused here go on to WM_KEYDOWN, which scrolls the page with them; that is why Up and
    // Down still scroll while a text field has the focus.
    ControlKind k = KindOf(control);
    switch (vk) {
    case VK_TAB:
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return true;
    case VK_RETURN:
        // A link is followed as a click on it is.
        if (IsLink(control)) FollowLink(*control->Attr("href"));
        else Submit(control);
        return true;
    case VK_SPACE:
        // A field takes its blank as a character; a button is pressed; on a
        // link the page scrolls.
        if (IsLink(control)) return false;
        if (k == ControlKind::Submit) Submit(control);
        return true;
    default: break;
    }
    if (!IsEditable(k)) return false;
    const std::string* v = control->Attr("value");
    std::string value = v ? *v : std::string();
    // The value may have changed since the caret was stored, so the offset is adjusted to it
    // before use.
    size_t caret = CharStart(value, container_.field.caret);
    switch (vk) {
    case VK_LEFT: caret = PrevChar(value, caret); break;
    case VK_RIGHT: caret = NextChar(value, caret); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = value.size(); break;
    case VK_DELETE:
        if (caret < value.size()) {
            // Removes all bytes of one character, for example the three of a Chinese character in
            // UTF-8. At the end of the value nothing is removed, but the key still counts as used.
            value.erase(caret, NextChar(value, caret) - caret);
            EditField(control, value, caret);
        }
        return true;
    default: return false;
    }
    container_.field.caret = caret;
    Repaint();
    return true;
}

void HtmlWindow::FieldChar(Node* field, unsigned ch)
{
    // A double-byte character arrives as two messages of one byte each: the first is kept in
    // pendingLead_ and nothing is inserted until the second comes. Under CP936, 0xD6 then 0xD0
    // become one character of three UTF-8 bytes, and the caret moves on by 3.
    ch &= 0xFF;
    const std::string* v = field->Attr("value");
    std::string value = v ? *v : std::string();
    size_t caret = CharStart(value, container_.field.caret);
    std::string ins;
    if (pendingLead_ >= 0) {
        char pair[2] = {static_cast<char>(pendingLead_), static_cast<char>(ch)};
        pendingLead_ = -1;
        // A byte that cannot be a second half discards the stored one and is then treated as a
        // character of its own, so Backspace after a lone first byte still deletes.
        if (ch >= 0x40 && ch <= 0xFE && ch != 0x7F) ins = AnsiToUtf8(std::string_view(pair, 2));
    }
    if (ins.empty()) {
        if (ch == 8) {
            if (caret > 0) {
                size_t from = PrevChar(value, caret);
                value.erase(from, caret - from);
                EditField(field, value, from);
            }
            return;
        }
        // Tab and Enter also arrive as characters after their key message has been handled, and
        // must not end up in the value.
        if (ch < 32 || ch == 127) return;
        if (IsDBCSLeadByte(static_cast<unsigned char>(ch))) {
            pendingLead_ = static_cast<int>(ch);
            return;
        }
        ins = AnsiToUtf8(std::string(1, static_cast<char>(ch)));
    }
    value.insert(caret, ins);
    EditField(field, value, caret + ins.size());
}

// ---- animation --------------------------------------------------------------------------

void HtmlWindow::UpdateTimer()
{
    // Runs the timer just while something moves. Called after each new layout and each tick, so it
    // starts when a marquee or an animated picture appears and stops when the last is gone;
    // timerOn_ keeps it from being set twice.
    bool want = images_.HasAnimations() || !container_.Marquees().empty();
    if (want && !timerOn_) SetTimer(hwnd_, kAnimTimer, kAnimPeriodMs, nullptr);
    if (!want && timerOn_) KillTimer(hwnd_, kAnimTimer);
    timerOn_ = want;
}

void HtmlWindow::Animate()
{
    uint32_t now = GetTickCount();
    // Both calls are made before the results are combined: joined directly with ||, a moving
    // picture would keep the marquees from advancing.
    bool a = images_.Animate(now);
    bool m = container_.AnimateMarquees(now);
    if (a || m) Repaint();
    UpdateTimer();
}

// ---- messages ---------------------------------------------------------------------------

// Painting, size, timers and a finished load.
LRESULT HtmlWindow::OnWindowMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        if (dc) PaintCached(dc, ps.rcPaint);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        // A change of height alone may need no new layout, yet it changes the scroll range, so the
        // bar is updated here in any case.
        EnsureLayout();
        UpdateScrollBar();
        Repaint();
        return 0;
    case WM_TIMER:
        if (wp == kAnimTimer) {
            Animate();
            return 0;
        }
        break;
    case WM_HTML_COMPLETE: {
        // Taken out before the loop, because a handler may navigate and add to the list; what it
        // adds gets a message of its own. The number is read anew for each entry, so a load
        // started by a handler also drops the entries after it.
        auto pending = std::move(completions_);
        completions_.clear();
        for (auto& [seq, url] : pending) {
            if (seq != navSeq_) continue; // a later navigation took over
            if (OnNavigateComplete2) OnNavigateComplete2(url);
            if (!IsWindow(hwnd_)) return 0;
            if (OnDocumentComplete) OnDocumentComplete(url);
            if (!IsWindow(hwnd_)) return 0;
        }
        return 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd_, msg, wp, lp);
}

// The scroll bar and the wheel.
LRESULT HtmlWindow::OnScrollMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_VSCROLL: {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        // A view of 300 moves by 280, which keeps one step of the old text in sight; a very low
        // view still moves by one step.
        int page = std::max<LONG>(kLine, RectH(rc) - kLine);
        switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollTo(scrollY_ - kLine); break;
        case SB_LINEDOWN: ScrollTo(scrollY_ + kLine); break;
        case SB_PAGEUP: ScrollTo(scrollY_ - page); break;
        case SB_PAGEDOWN: ScrollTo(scrollY_ + page); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollToBottom(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(static_cast<int16_t>(HIWORD(wp))); break;
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        int delta = static_cast<int16_t>(HIWORD(wp));
        // One notch of 120 moves 120 * 3 * 20 / 120 = 60 pixels. Multiplying first keeps the finer
        // turns of some wheels: a delta of 40 gives 20, where dividing first would give 0.
        ScrollTo(scrollY_ - delta * 3 * kLine / WHEEL_DELTA);
        return 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd_, msg, wp, lp);
}

// Focus, keys and copying.
LRESULT HtmlWindow::OnKeyboardMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_GETDLGCODE:
        // Tab moves round the page's fields and links; past the last (Shift:
        // the first) it goes on to the dialog's next control.
        // (Asked about another key, the page is not walked.)
        if (wp != 0 && wp != VK_TAB) return DLGC_WANTARROWS | DLGC_WANTCHARS;
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (NextInTabOrder(GetKeyState(VK_SHIFT) < 0, false) ? DLGC_WANTTAB : 0);
    case WM_SETFOCUS:
        // Reached by Tab: the page's first field or link (Shift: its last).
        if (GetKeyState(VK_TAB) < 0) {
            // Forgets the control focused earlier, or the search would go on from there instead of
            // starting at the first or last.
            container_.field.serial = 0;
            MoveFocus(GetKeyState(VK_SHIFT) < 0);
        }
        // The focused field's caret and link's mark show only while the view has the focus.
        if (container_.field.serial) Repaint();
        break;
    case WM_KILLFOCUS:
        if (container_.field.serial) Repaint();
        break;
    case WM_CHAR:
        if (Node* f = FocusedControl(); f && IsEditable(KindOf(f))) {
            FieldChar(f, static_cast<unsigned>(wp));
            return 0;
        }
        break;
    case WM_KEYDOWN: {
        // The focused control has the first say; the page gets what it declines.
        if (Node* f = FocusedControl(); f && FieldKey(f, wp)) return 0;
        RECT rc;
        GetClientRect(hwnd_, &rc);
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        int page = std::max<LONG>(kLine, RectH(rc) - kLine);
        switch (wp) {
        case VK_TAB:
            // Nothing focused yet (a click on the page's text): the first or last.
            MoveFocus(GetKeyState(VK_SHIFT) < 0);
            return 0;
        case VK_UP: ScrollTo(scrollY_ - kLine); return 0;
        case VK_DOWN: ScrollTo(scrollY_ + kLine); return 0;
        case VK_PRIOR: ScrollTo(scrollY_ - page); return 0;
        case VK_NEXT:
        case VK_SPACE: ScrollTo(scrollY_ + page); return 0;
        case VK_HOME: ScrollTo(0); return 0;
        case VK_END: ScrollToBottom(); return 0;
        default: break;
        }
        if (ctrl && wp == 'A') {
            SelectAll();
            return 0;
        }
        if (ctrl && (wp == 'C' || wp == VK_INSERT)) {
            CopyToClipboard();
            return 0;
        }
        return 0;
    }
    case WM_COPY:
        CopyToClipboard();
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd_, msg, wp, lp);
}

// Clicks, selecting by dragging, the pointer and the context menu.
LRESULT HtmlWindow::OnMouseMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd_);
        EnsureLayout();
        POINT p = DocPoint(lp);
        Node* control = ControlOf(layout_.ElementAt(doc_, p.x, p.y));
        ControlKind kind = KindOf(control);
        // The second press of a double click is a press of its own for a
        // control; on text it does nothing more.
        if (msg == WM_LBUTTONDBLCLK && !IsEditable(kind) && kind != ControlKind::Submit) return 0;
        // Two ways from here: a press on a field or button is remembered by the control's serial,
        // while any other press may become a click on a link or a selection. The mouse is captured
        // in both, so that the release arrives even outside the window.
        if (IsEditable(kind) || kind == ControlKind::Submit) {
            // The caret goes where the click was (measured before the focus moves the text).
            size_t caret = SIZE_MAX;
            int left = 0;
            if (IsEditable(kind))
                if (InputElement* in = layout_.FindInput(control->serial, &left)) caret = in->OffsetAt(p.x - left);
            FocusControl(control);
            // FocusControl has just put the caret at the end of the value, so the place of the
            // click is set after it.
            if (caret != SIZE_MAX) container_.field.caret = caret;
            pressedControl_ = control->serial;
            SetCapture(hwnd_);
            return 0;
        }
        FocusControl(nullptr);
        pressed_ = true;
        dragging_ = false;
        downAt_ = p;
        selAll_ = false;
        // Both ends at one place make an empty selection; dragging then moves selB_ and leaves
        // selA_ where the press was.
        selA_ = selB_ = layout_.HitText(p.x, p.y);
        SetCapture(hwnd_);
        if (layout_.MouseDown(p.x, p.y)) Repaint();
        Repaint();
        return 0;
    }
    case WM_MOUSEMOVE: {
        EnsureLayout();
        POINT p = DocPoint(lp);
        if (pressed_) {
            // A shaky hand is allowed for: from x = 100 a move to 102 is still a click, a move to
            // 103 starts a drag.
            if (!dragging_ && (std::abs(p.x - downAt_.x) > 2 || std::abs(p.y - downAt_.y) > 2)) {
                dragging_ = true;
                layout_.MouseLeave(); // a drag is no click
            }
            if (dragging_) {
                // Dragging past the edges scrolls the page along.
                RECT rc;
                GetClientRect(hwnd_, &rc);
                int cy = GET_Y_LPARAM(lp);
                // Scrolls by as much as the pointer is beyond the edge, so moving further out goes
                // faster.
                if (cy < 0) ScrollTo(scrollY_ + cy);
                else if (cy > rc.bottom) ScrollTo(scrollY_ + (cy - rc.bottom));
                // The scroll position may just have changed, so the page position is worked out
                // again.
                p = DocPoint(lp);
                selB_ = layout_.HitText(p.x, p.y);
                Repaint();
            }
            return 0;
        }
        // Windows reports the leaving once per request, so WM_MOUSELEAVE clears the flag and the
        // next move asks again.
        if (!tracking_) {
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = hwnd_;
            tracking_ = TrackMouseEvent(&tme) != FALSE;
        }
        if (layout_.MouseMove(p.x, p.y)) Repaint();
        return 0;
    }
    case WM_LBUTTONUP: {
        if (uint32_t down = pressedControl_) {
            pressedControl_ = 0;
            ReleaseCapture();
            EnsureLayout();
            // A button is clicked when the press ends over it.
            POINT p = DocPoint(lp);
            Node* control = ControlOf(layout_.ElementAt(doc_, p.x, p.y));
            // Compared by serial, since the page may have changed between press and release.
            if (control && control->serial == down && KindOf(control) == ControlKind::Submit) Submit(control);
            return 0;
        }
        if (!pressed_) return 0;
        pressed_ = false;
        ReleaseCapture();
        POINT p = DocPoint(lp);
        if (dragging_) {
            dragging_ = false;
            return 0;
        }
        clickedHref_.clear();
        bool redraw = layout_.MouseUp(p.x, p.y);
        if (redraw) Repaint();
        if (!clickedHref_.empty()) {
            std::string href = std::move(clickedHref_);
            clickedHref_.clear();
            // The layout call has returned: navigating may now replace the page.
            FollowLink(href);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // When another window takes the capture the release may not arrive here, so the press is
        // forgotten.
        pressed_ = dragging_ = false;
        pressedControl_ = 0;
        return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        // A point off the page ends the hover state; during a press it is left alone.
        if (!pressed_ && layout_.MouseMove(-1, -1)) Repaint();
        return 0;
    case WM_SETCURSOR:
        // Over the scroll bar the default handling picks the pointer.
        if (LOWORD(static_cast<uintptr_t>(lp)) == HTCLIENT) {
            SetCursor(container_.cursor == "pointer" ? IDC_HAND : IDC_ARROW);
            return TRUE;
        }
        break;
    case WM_CONTEXTMENU:
        // No menu of our own: owners that want one hook the message first.
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd_, msg, wp, lp);
}

// Routes each group of messages to its handler.
LRESULT HtmlWindow::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_SIZE:
    case WM_TIMER:
    case WM_HTML_COMPLETE:
        return OnWindowMessage(msg, wp, lp);
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        return OnScrollMessage(msg, wp, lp);
    case WM_GETDLGCODE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_COPY:
        return OnKeyboardMessage(msg, wp, lp);
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_MOUSELEAVE:
    case WM_SETCURSOR:
    case WM_CONTEXTMENU:
        return OnMouseMessage(msg, wp, lp);
    default:
        break;
    }
    return DefWindowProc(hwnd_, msg, wp, lp);
}

} // namespace html
