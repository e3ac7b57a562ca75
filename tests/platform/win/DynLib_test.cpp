#include "platform/win/DynLib.h"

#include "platform/win/Files.h"

#include <gtest/gtest.h>

using namespace win;

namespace {
// Built beside the test binary (in its folder "probe").
const char* kProbe = "Probe\\LIBQUENLOPROBE.so";
} // namespace

TEST(DynLib, LoadsFromTheExeFolderAndLooksUpSymbols)
{
    ASSERT_EQ(GetModuleHandle(kProbe), nullptr);
    HMODULE h = LoadLibrary(kProbe);
    ASSERT_NE(h, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(h, "QuenloProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(h, "NoSuchSymbol"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "QuenloProbeAnswer"), nullptr);

    // Already loaded: the same module, by relative or absolute name.
    EXPECT_EQ(GetModuleHandle(kProbe), h);
    EXPECT_EQ(GetModuleHandle(ExeFolder() + "probe/libQuenloProbe.so"), h);
    auto next = reinterpret_cast<int (*)()>(GetProcAddress(h, "QuenloProbeNext"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next(), 1);
    HMODULE again = LoadLibrary(kProbe);
    EXPECT_EQ(again, h);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(next(), 2); // still loaded: one reference left

    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandle(kProbe), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynLib, RelativeNamesNeverComeFromTheSystemPath)
{
    // "libc.so.6" is loaded in every process, but not from our folder.
    EXPECT_EQ(LoadLibrary("libc.so.6"), nullptr);
    EXPECT_EQ(LoadLibrary("missing.so"), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    SetExeFolderForTests("/nonexistent/");
    EXPECT_EQ(LoadLibrary(kProbe), nullptr);
    SetExeFolderForTests("");
}
