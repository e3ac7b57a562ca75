#pragma once
// One fuzz input's run of forms on the headless display: a clean desktop and
// application before, every form freed after, so no input leaves anything
// to the next.

#include "platform/components/Application.h"
#include "platform/components/Screen.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <cstdlib>

inline void BeginHeadlessRun()
{
    static const bool headless = win::headless::Use();
    if (!headless)
        std::abort();
    win::SetScreenGeometryForTests(win::SIZE{1280, 800}, win::RECT{0, 0, 1280, 770});
    win::ResetWindowSystemForTests();
    Application->ResetForTests();
}

inline void EndHeadlessRun()
{
    while (Screen->FormCount() > 0)
        delete Screen->Forms(Screen->FormCount() - 1);
    Application->DestroyComponents();
    Application->ResetForTests();
    win::ResetWindowSystemForTests();
}
