/*
 * Checks that TRegistry keeps its values in a store shared between objects, here a file picked by
 * the fixture. SetUp selects that file before the test creates a TRegistry. One object writes
 * values, reads them back and meets missing and mistyped ones; a second object then finds the same
 * data by other paths and spellings.
 */
#include "platform/components/Registry.h"

#include "platform/win/Registry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using testutil::TempDir;

namespace {

struct Reg : ::testing::Test {
    TempDir dir;
    void SetUp() override { win::RegistryStore::SetFileForTests(dir / "registry.ini"); }
    // TearDown runs before dir is destroyed, so the store's file is switched while the directory
    // still exists.
    void TearDown() override { win::RegistryStore::SetFileForTests(""); }
};

} // namespace

TEST_F(Reg, OpenWriteReadAndMissingValues)
{
    TRegistry reg;
    EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.OpenKey("\\Software\\ZaruZode", false));
    EXPECT_FALSE(reg.KeyExists("\\Software\\ZaruZode"));
    EXPECT_THROW(reg.WriteInteger("NetType", 1), ERegistryException); // no key open
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZaruZode", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\ZaruZode");
    reg.WriteInteger("NetType", 2);
    reg.WriteString("Name", "房间");
    EXPECT_TRUE(reg.ValueExists("nettype"));
    EXPECT_EQ(reg.ReadInteger("NetType"), 2);
    EXPECT_EQ(reg.ReadString("Name"), "房间");
    // Written as a try block because the message is checked too; FAIL() covers a read that does
    // not throw.
    try {
        reg.ReadInteger("VideoDrvIndex");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Failed to get data for 'VideoDrvIndex'");
    }
    EXPECT_THROW(reg.ReadInteger("Name"), ERegistryException); // not an integer
    EXPECT_EQ(reg.ReadString("Missing"), "");
    reg.CloseKey();
    EXPECT_FALSE(reg.ValueExists("NetType"));

    // Another object sees the values; key names ignore letter case; relative
    // keys open below the open key.
    TRegistry other;
    EXPECT_TRUE(other.KeyExists("\\SOFTWARE\\zaruzode"));
    ASSERT_TRUE(other.OpenKey("\\Software", false));
    ASSERT_TRUE(other.OpenKey("ZaruZode", false));
    EXPECT_EQ(other.ReadInteger("NetType"), 2);
    EXPECT_TRUE(other.OpenKey("Sub", true));
    EXPECT_EQ(other.CurrentPath(), "Software\\ZaruZode\\Sub");

    // Only the current user's root exists.
    other.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(other.OpenKey("\\Software\\ZaruZode", false));
    EXPECT_FALSE(other.KeyExists("\\Software\\ZaruZode"));
}
