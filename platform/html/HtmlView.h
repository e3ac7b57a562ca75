#pragma once
// THtmlView: the HTML view (html::HtmlWindow, class "QuenloHtmlView") as a
// windowed control of the framework, placed, aligned and sized like any
// other. Its window subclasses the view's class, so the view does the
// painting, scrolling, selection and navigation and the framework sees every
// message first.
//
// The window is made on first use. When it is re-made (RecreateWnd, or the
// form's window re-made around it) the document moves to the new window
// with the address and scroll place; a fetch still running starts again
// (and asks OnBeforeNavigate2 again).
//
// No context menu unless OnContextMenu is set: it gets the point (screen
// coordinates, -1,-1 from the keyboard) and shows its own.

#include "platform/components/WinControl.h"
#include "platform/html/HtmlWindow.h"

#include <functional>
#include <memory>
#include <string>

using THtmlBeforeNavigateEvent = std::function<void(TObject* Sender, const std::string& URL, bool& Cancel)>;
using THtmlNavigateEvent = std::function<void(TObject* Sender, const std::string& URL)>;
using THtmlContextMenuEvent = std::function<void(TObject* Sender, win::POINT MousePos, bool& Handled)>;

class THtmlView : public TWinControl {
public:
    explicit THtmlView(TComponent* owner);
    ~THtmlView() override;
    const char* ClassName() const override { return "THtmlView"; }

    // ---- navigation ----
    void Navigate(const std::string& url);
    void Stop();
    bool Busy();
    std::string LocationURL();
    // A whole page from CP936 text (templates; document.write).
    void LoadFromString(const std::string& cp936);
    html::Document& Document();

    // ---- scrolling ----
    int ScrollTop();
    void SetScrollTop(int y);
    void ScrollToBottom();

    // ---- selection ----
    void SelectAll();
    std::string SelectionText(); // CP936
    bool HasSelection();
    bool CopyToClipboard();
    // The height of the laid-out page (at least the client height).
    int ContentHeight();
    // Which picture addresses may load (see html::HtmlWindow::SetImageFilter).
    void SetImageFilter(std::function<bool(const std::string& url)> allow);
    // Long words wrap at the edge (see html::HtmlWindow::SetWrapLongWords).
    void SetWrapLongWords(bool on);

    // The font for text without one of its own (CP936 face, pixels).
    void SetDefaultFont(const std::string& face, int sizePx);
    // For the application's message filter: is h this browser's window or
    // one inside it? False while the browser has no window.
    bool ContainsWindow(win::HWND h) const;

    THtmlBeforeNavigateEvent OnBeforeNavigate2;
    THtmlNavigateEvent OnNavigateComplete2;
    THtmlNavigateEvent OnDocumentComplete;
    THtmlContextMenuEvent OnContextMenu;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;

private:
    html::HtmlWindow& View();

    html::HtmlWindow* view_ = nullptr;
    std::unique_ptr<html::HtmlWindow::PageState> saved_;
    std::string face_;
    std::function<bool(const std::string& url)> imageFilter_;
    int sizePx_ = 0;
    bool wrapLongWords_ = false;
};
