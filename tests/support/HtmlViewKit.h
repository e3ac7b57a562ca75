#pragma once
// Reaching the parts of a page the way the mouse does: the element with a
// given link address, and a client point of the view over an element.

#include "platform/html/Dom.h"
#include "platform/html/HtmlView.h"
#include "platform/html/HtmlWindow.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <functional>
#include <optional>
#include <string>

namespace testhtml {

// The first link under n whose href is AHref (as written), or nullptr.
inline const html::Node* LinkTo(const html::Node* n, const std::string& AHref)
{
    if (!n) return nullptr;
    for (const auto& c : n->children) {
        if (!c->IsElement()) continue;
        if (const std::string* href = c->Attr("href"); c->tag == "a" && href && *href == AHref) return c.get();
        if (const html::Node* found = LinkTo(c.get(), AHref)) return found;
    }
    return nullptr;
}

// The first link under n whose href stands for AAddress as AAddressOf reads
// it (a chat view's own action keys), or nullptr.
inline const html::Node* LinkActing(const html::Node* n,
                                    const std::function<std::string(const std::string&)>& AAddressOf,
                                    const std::string& AAddress)
{
    if (!n) return nullptr;
    for (const auto& c : n->children) {
        if (!c->IsElement()) continue;
        if (const std::string* href = c->Attr("href"); c->tag == "a" && href && AAddressOf(*href) == AAddress)
            return c.get();
        if (const html::Node* found = LinkActing(c.get(), AAddressOf, AAddress)) return found;
    }
    return nullptr;
}

// A client point of the view over n or an element inside it (the view finds
// it by point), or nothing when n is not on the screen.
inline std::optional<win::POINT> PointOver(THtmlView* wb, const html::Node* n)
{
    html::HtmlWindow* v = html::HtmlWindow::FromHandle(wb->Handle());
    for (int y = 1; y < wb->GetHeight(); y += 3)
        for (int x = 1; x < wb->GetWidth(); x += 3)
            for (const html::Node* at = v->ElementAtPoint(win::POINT{x, y}); at; at = at->parent)
                if (at == n) return win::POINT{x + 2, y + 2};
    return std::nullopt;
}

// A left click of the mouse at a client point of the view, delivered to its
// window wherever the window lies on the screen.
inline void ClickAt(THtmlView* wb, win::POINT p)
{
    const win::LPARAM at = win::MAKELPARAM(p.x, p.y);
    win::SendMessage(wb->Handle(), win::WM_MOUSEMOVE, 0, at);
    win::SendMessage(wb->Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessage(wb->Handle(), win::WM_LBUTTONUP, 0, at);
}

} // namespace testhtml
