#pragma once
// What another X client sees of our windows: them by title, their stacking,
// their owner hint and the screen's pixels. Xlib stays out of this header:
// its Screen type clashes with the framework's global Screen.

#include "platform/win/Types.h"

#include <string>
#include <vector>

namespace testx {

using XWindowId = unsigned long;

class Observer {
public:
    explicit Observer(const std::string& display);
    ~Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    bool Ok() const { return d_ != nullptr; }

    // The root's child titled `utf8` (_NET_WM_NAME), or 0.
    XWindowId ByTitle(const std::string& utf8);
    // The root's children, bottom first.
    std::vector<XWindowId> Stack();
    bool IsAbove(XWindowId upper, XWindowId lower);
    XWindowId TransientFor(XWindowId w);
    bool Viewable(XWindowId w);
    // Pixels of the screen darker than mid-grey in the rectangle; -1 when it cannot be read.
    int DarkPixels(win::RECT r);
    // A left click the X server delivers to w at a screen position.
    void Click(XWindowId w, win::POINT screen);

private:
    void* d_; // Display*
};

} // namespace testx
