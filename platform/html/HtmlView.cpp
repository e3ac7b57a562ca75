/*
 * Wraps an html::HtmlWindow as a control and passes calls and events between it and the owner.
 * view_ is set only while a window exists: calls that go through View() make the window, while
 * Stop, Busy, ContainsWindow and the setters manage without it. Settings are also kept in members
 * so that CreateWnd can give them to each new window, and the page itself travels through saved_,
 * filled at WM_NCDESTROY and emptied by the next CreateWnd.
 */
#include "platform/html/HtmlView.h"

#include "platform/components/SysUtils.h"

using namespace win;

THtmlView::THtmlView(TComponent* owner) : TWinControl(owner)
{
    // The view takes the mouse itself while selecting: a capture taken and
    // released around it by the framework would end its click early.
    ControlStyle = csDoubleClicks | csOpaque;
    SetBounds(0, 0, 300, 150);
    SetTabStop(true);
}

THtmlView::~THtmlView()
{
    // The window outlives this part of the object: nothing it raises may reach us.
    if (view_) {
        view_->OnBeforeNavigate2 = nullptr;
        view_->OnNavigateComplete2 = nullptr;
        view_->OnDocumentComplete = nullptr;
        view_ = nullptr;
    }
}

void THtmlView::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    if (!html::HtmlWindow::Register()) throw EInvalidOperation("Cannot register the HTML view's window class");
    CreateSubClass(p, html::HtmlWindow::kClassName);
    p.Style |= WS_VSCROLL;
}

void THtmlView::CreateWnd()
{
    TWinControl::CreateWnd();
    view_ = html::HtmlWindow::FromHandle(Handle());
    if (!view_) throw EInvalidOperation("The HTML view's window has no view");
    // The handlers read the public event at the time of the call, so an owner may set or change it
    // after the window exists.
    view_->OnBeforeNavigate2 = [this](const std::string& url, bool& cancel) {
        if (OnBeforeNavigate2) OnBeforeNavigate2(this, url, cancel);
    };
    view_->OnNavigateComplete2 = [this](const std::string& url) {
        if (OnNavigateComplete2) OnNavigateComplete2(this, url);
    };
    view_->OnDocumentComplete = [this](const std::string& url) {
        if (OnDocumentComplete) OnDocumentComplete(this, url);
    };
    // The settings go in before the page is restored, so it is laid out with the right font and
    // wrapping and its pictures meet the filter.
    if (!face_.empty()) view_->SetDefaultFont(face_, sizePx_);
    if (imageFilter_) view_->SetImageFilter(imageFilter_);
    if (wrapLongWords_) view_->SetWrapLongWords(true);
    if (saved_) {
        auto s = std::move(saved_);
        // Copied first, because the state is moved away on the next line.
        const std::string pending = s->pending;
        view_->RestoreState(std::move(*s));
        if (!pending.empty()) view_->Navigate(pending);
    }
}

void THtmlView::Dispatch(TMessage& m)
{
    if (m.Msg == WM_CONTEXTMENU) {
        // The view shows no menu of its own, nor does it pass the request up.
        bool handled = false;
        if (OnContextMenu)
            OnContextMenu(this, POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}, handled);
        m.Result = 0;
        return;
    }
    if (m.Msg == CM_WANTSPECIALKEY && m.WParam == VK_RETURN && view_ && view_->FocusedControl()) {
        // Enter in a page's field submits its form, not the dialog.
        m.Result = 1;
        return;
    }
    // Must come before the base class sees the message, while the view can still hand over its
    // state. Clearing view_ makes the next View() call ask for a new window.
    if (m.Msg == WM_NCDESTROY && view_) {
        // However the window goes, its page stays for the next one.
        saved_ = std::make_unique<html::HtmlWindow::PageState>(view_->TakeState());
        view_ = nullptr;
    }
    TWinControl::Dispatch(m);
}

// HandleNeeded runs CreateWnd when there is no window, and CreateWnd throws rather than leave
// view_ null.
html::HtmlWindow& THtmlView::View()
{
    HandleNeeded();
    return *view_;
}

void THtmlView::Navigate(const std::string& url) { View().Navigate(url); }
void THtmlView::Stop()
{
    if (view_) view_->Stop();
}
bool THtmlView::Busy() { return view_ && view_->Busy(); }
std::string THtmlView::LocationURL() { return View().LocationURL(); }
void THtmlView::LoadFromString(const std::string& cp936) { View().LoadFromString(cp936); }
html::Document& THtmlView::Document() { return View().GetDocument(); }

int THtmlView::ScrollTop() { return View().ScrollTop(); }
void THtmlView::SetScrollTop(int y) { View().SetScrollTop(y); }
void THtmlView::ScrollToBottom() { View().ScrollToBottom(); }

void THtmlView::SelectAll() { View().SelectAll(); }
std::string THtmlView::SelectionText() { return View().SelectionText(); }
bool THtmlView::CopyToClipboard() { return View().CopyToClipboard(); }
bool THtmlView::HasSelection() { return View().HasSelection(); }
int THtmlView::ContentHeight() { return View().ContentHeight(); }

void THtmlView::SetImageFilter(std::function<bool(const std::string& url)> allow)
{
    // One copy stays here for later windows; the other is moved into the present one.
    imageFilter_ = allow;
    if (view_) view_->SetImageFilter(std::move(allow));
}

void THtmlView::SetWrapLongWords(bool on)
{
    wrapLongWords_ = on;
    if (view_) view_->SetWrapLongWords(on);
}

void THtmlView::SetDefaultFont(const std::string& face, int sizePx)
{
    // CreateWnd applies the font only when the face is not empty, so a size without a face does
    // not reach a new window.
    face_ = face;
    sizePx_ = sizePx;
    if (view_) view_->SetDefaultFont(face, sizePx);
}

bool THtmlView::ContainsWindow(HWND h) const { return view_ && view_->ContainsWindow(h); }
