/*
 * Checks that GetTickCount and Sleep follow a virtual clock while its guard lives, and real time
 * once it is gone.
 */
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

using namespace win;

TEST(Clock, VirtualClockDrivesTickCountAcrossTheWrap)
{
    ScopedVirtualClock clock(0xFFFFFFF0u);
    DWORD start = GetTickCount();
    Sleep(0x20);
    DWORD now = GetTickCount();
    // 0xFFFFFFF0 + 0x20 is 0x100000010; the low 32 bits leave 0x10.
    EXPECT_EQ(now, 0x10u);
    // Elapsed time is the unsigned 32-bit difference, right across the wrap.
    EXPECT_EQ(static_cast<DWORD>(now - start), 0x20u);
    // One short of a full 32-bit turn, so the count drops by one, from 0x10 to 0x0F.
    clock->Advance(0xFFFFFFFFu);
    EXPECT_EQ(GetTickCount(), 0x0Fu);
}

TEST(Clock, GuardRestoresTheSystemClock)
{
    {
        ScopedVirtualClock clock(5);
        EXPECT_EQ(&CurrentClock(), &*clock);
    }
    DWORD a = GetTickCount();
    Sleep(15);
    DWORD elapsed = GetTickCount() - a;
    EXPECT_GE(elapsed, 15u);
    EXPECT_LT(elapsed, 60000u);
}
