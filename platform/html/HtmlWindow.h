#pragma once
// The HTML view: a window class of the platform layer ("QuenloHtmlView")
// with a C++ object holding the document, its layout and the navigation
// state. The object lives as long as its window: it is made at WM_NCCREATE
// and deleted at WM_NCDESTROY, and FromHandle finds it.
//
// Navigation. Every navigation, Navigate itself and link clicks alike,
// first raises OnBeforeNavigate2 with the URL exactly as written
// ("room:…", "id:1234:nick", "rm:agree_5", "buyvip/index.html"); a cancel
// ends it there. Then:
//   - "about:blank" gives an empty document at once;
//   - file addresses and paths (relative ones against the current
//     document) are read at once;
//   - http:// and https:// are fetched on a worker with a time-out; the view
//     is Busy meanwhile and the page (or a plain error page) replaces the
//     document when the result reaches the UI thread;
//   - any other scheme shows the error page.
// OnNavigateComplete2 and OnDocumentComplete follow, always posted: they
// never fire inside Navigate, so a caller may hook them afterwards.
// A document given as text (LoadFromString, Write) replaces the page
// without a navigation and stops one in progress.
//
// Pages never run code: scripts are kept as inert elements.
//
// Scrolling: the vertical bar is window scroll-bar state (SetScrollInfo),
// which skinned owners draw; WM_VSCROLL, the wheel and the keys (arrows,
// Page Up/Down, Home/End) move it. A body with overflow hidden or
// scroll="no" does not scroll. Selection: a drag over text selects it;
// Ctrl+A selects all, Ctrl+C copies.
//
// Forms (HtmlForm.h): a click focuses a text or password field with the
// caret at the character edge nearest the click (Tab: at the end), Tab and
// Shift+Tab move round the page's fields, submit buttons and links (<a href>,
// in document order; a link focused shows a dotted mark and Enter follows it
// as a click does, and the page scrolls to show what is focused). Tab into
// the view focuses the first of them (Shift+Tab: the last); in a dialog, Tab
// past the last (Shift+Tab before the first) goes on to the next control.
// Typed characters (double-byte ones as their two bytes)
// and Backspace, Delete, Left, Right, Home and End edit the focused field.
// A click on a submit button, Enter in a field or Enter or Space on a
// focused button submits the form: its action (resolved against the page)
// with the query of its controls is navigated to like a link, so
// OnBeforeNavigate2 sees the whole address. Only GET forms are sent: a form
// of any other method would need its data in a request body, which this
// view does not send, and putting it in the address instead would expose it.

#include "platform/html/Dom.h"
#include "platform/html/HtmlContainer.h"
#include "platform/html/HtmlLayout.h"
#include "platform/html/UrlFetch.h"
#include "platform/win/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace html {

class HtmlWindow {
public:
    static constexpr const char* kClassName = "QuenloHtmlView";
    // Registers the class once; true when it is registered.
    static bool Register();
    // A new view window (and its object); 0 on failure.
    static win::HWND Create(win::HWND parent, const win::RECT& r,
                            win::DWORD style = win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL, int id = 0);
    // The view of a window of this class, or nullptr.
    static HtmlWindow* FromHandle(win::HWND hwnd);

    win::HWND Handle() const { return hwnd_; }

    // ---- navigation ----
    void Navigate(const std::string& url);
    void Stop();
    bool Busy() const { return fetch_ != nullptr; }
    std::string LocationURL() const { return location_; }
    // A whole page from text (CP936): the resource pack's templates.
    void LoadFromString(std::string_view cp936);
    // document.write of a whole page: the same as LoadFromString.
    void Write(std::string_view cp936) { LoadFromString(cp936); }
    int timeoutMs = 15000;

    std::function<void(const std::string& url, bool& cancel)> OnBeforeNavigate2;
    std::function<void(const std::string& url)> OnNavigateComplete2;
    std::function<void(const std::string& url)> OnDocumentComplete;

    // ---- the document ----
    Document& GetDocument() { return doc_; }
    // The innermost element at a client point, or nullptr.
    Node* ElementAtPoint(win::POINT client);
    // The font for text without one of its own (CP936 face, pixels).
    void SetDefaultFont(const std::string& face, int sizePx);
    // Which picture addresses (resolved: a "/" path or an http(s) URL) may
    // load; all when unset.
    void SetImageFilter(std::function<bool(const std::string& url)> allow);
    // Long words wrap at the view's edge (see Layout::SetWrapLongWords).
    void SetWrapLongWords(bool on);

    // ---- form fields ----
    // The focused field, submit button or link, or nullptr.
    Node* FocusedControl();
    // Focuses a field (caret at the end of its value), submit button or link
    // and the view; anything else (nullptr) leaves none focused.
    void FocusControl(Node* control);
    // Submits the form around control (a field: with the form's first
    // submit button). False when nothing was sent: no GET form, no address.
    bool Submit(Node* control);

    // ---- scrolling ----
    int ScrollTop();
    void SetScrollTop(int y);
    void ScrollToBottom();
    int ContentHeight();

    // ---- selection ----
    void SelectAll();
    void ClearSelection();
    bool HasSelection() const;
    std::string SelectionText(); // CP936
    // Puts the selection's text on the clipboard; false when nothing is selected.
    bool CopyToClipboard();

    // Paints the visible page into any DC (client coordinates).
    void PaintTo(win::HDC dc, const win::RECT& client);
    // "The window lies inside this browser."
    bool ContainsWindow(win::HWND h) const;

    // The page a view hands on to the window made next for the same owner
    // (a control whose window is re-made keeps its page). The nodes move
    // with the document, so pointers into it stay good.
    struct PageState {
        Document doc;
        std::string location = "about:blank";
        std::string base;
        bool utf8 = false; // the page came as UTF-8
        std::string pending; // an address still being fetched
        std::vector<std::string> completions; // completion events not yet raised
        int scrollY = 0;
    };
    // Stops any fetch and leaves this view on a blank page.
    PageState TakeState();
    void RestoreState(PageState&& state);

    // Window procedure of the class.
    static win::LRESULT Proc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

private:
    explicit HtmlWindow(win::HWND hwnd);
    ~HtmlWindow();
    win::LRESULT Handle(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    win::LRESULT OnWindowMessage(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    win::LRESULT OnScrollMessage(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    win::LRESULT OnKeyboardMessage(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    win::LRESULT OnMouseMessage(win::UINT msg, win::WPARAM wp, win::LPARAM lp);

    void EnsureLayout();
    // Drops the kept picture and invalidates the client: every change of
    // what the page shows goes through here.
    void Repaint();
    // WM_PAINT: the kept picture when nothing it shows has changed.
    void PaintCached(win::HDC dc, const win::RECT& paint);
    void UpdateScrollBar();
    void ScrollTo(int y);
    void ShowDocument(std::string_view text, bool utf8, const std::string& base);
    void ShowError(const std::string& url, const std::string& reason);
    void PostComplete(const std::string& url);
    void OnFetched(const std::string& url, const FetchResult& r);
    void FetchImage(const std::string& url);
    void Animate();
    void UpdateTimer();
    win::POINT DocPoint(win::LPARAM lp) const;
    bool FieldKey(Node* control, win::WPARAM vk);
    void FieldChar(Node* field, unsigned ch);
    void EditField(Node* field, const std::string& value, size_t caret);
    void MoveFocus(bool back);
    // The fields, buttons and shown links Tab visits, in document order.
    std::vector<Node*> TabOrder();
    // What Tab (back: Shift+Tab) focuses next; past either end the other end
    // when wrap, else nullptr.
    Node* NextInTabOrder(bool back, bool wrap);
    void ScrollIntoView(Node* n);
    // A link's address as written (UTF-8), clicked or chosen by Enter.
    void FollowLink(const std::string& hrefUtf8);

    win::HWND hwnd_ = 0;
    ImageStore images_;
    Container container_{images_};
    Layout layout_{container_};
    Document doc_;
    std::string location_ = "about:blank";
    std::string base_;
    bool pageUtf8_ = false;
    std::shared_ptr<Fetch> fetch_;
    std::vector<std::shared_ptr<Fetch>> imageFetches_;
    uint32_t navSeq_ = 0;
    std::vector<std::pair<uint32_t, std::string>> completions_;
    int scrollY_ = 0;
    int scrollX_ = 0;
    bool timerOn_ = false;
    // Selection: anchor and focus in the layout's text; all = Ctrl+A.
    TextPos selA_, selB_;
    bool selAll_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    bool tracking_ = false;
    win::POINT downAt_;
    std::string clickedHref_;
    // Forms: the lead byte of a double-byte character being typed, the
    // submit button under a press.
    int pendingLead_ = -1;
    uint32_t pressedControl_ = 0;
    // The painted client area kept between paints, so that a repaint the
    // page did not ask for (the owner redrawn, a window moved away) is a
    // copy. It holds while the document, scroll position, selection, size
    // and focus are what they were and nothing called Repaint.
    struct Picture {
        win::HBITMAP bitmap = 0;
        bool valid = false;
        uint64_t number = 0; // NewPictureNumber of what the bitmap holds
        int width = 0, height = 0;
        uint64_t version = 0;
        int scrollX = 0, scrollY = 0;
        TextPos selA, selB;
        bool selAll = false;
        bool focused = false;
    } picture_;
};

} // namespace html
