// The yardstick of the start-up benchmark: the least an X program does to
// show a window (connect, create, name, map) and then waits to be killed.

#include <X11/Xlib.h>

#include <unistd.h>

int main()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int s = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, 412, 283, 0, BlackPixel(d, s), WhitePixel(d, s));
    XStoreName(d, w, "bare");
    XMapWindow(d, w);
    XFlush(d);
    for (;;) pause();
}
