// The machine registry's two views over the settings store.
#include "hostcore/RegistryView.h"

#include <gtest/gtest.h>

TEST(RegistryView, TheTwoViewsAreSeparateSubtreesOfTheStore)
{
    const QString key = QStringLiteral("SOFTWARE\\JavaSoft\\JDK");
    TMachineRegistry v64(rv64);
    ASSERT_TRUE(v64.OpenKey(key, true));
    v64.WriteString("CurrentVersion", "17");
    ASSERT_TRUE(v64.OpenKey("17", true)); // relative to the open key
    v64.WriteString("JavaHome", "/usr/lib/jvm/java-17");

    TMachineRegistry reader(rv64);
    ASSERT_TRUE(reader.OpenKeyReadOnly(key));
    EXPECT_EQ(reader.ReadString("CurrentVersion"), "17");
    EXPECT_EQ(reader.ReadString("Missing"), QString());
    EXPECT_EQ(reader.GetKeyNames(), QStringList({"17"}));
    ASSERT_TRUE(reader.OpenKeyReadOnly("17"));
    EXPECT_EQ(reader.ReadString("JavaHome"), "/usr/lib/jvm/java-17");
    // A key starting with "\" is taken from the view's root again.
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\" + key));
    EXPECT_TRUE(reader.ValueExists("CurrentVersion"));

    TMachineRegistry v32(rv32);
    EXPECT_FALSE(v32.OpenKeyReadOnly(key));
    EXPECT_FALSE(v32.KeyExists(key));
    EXPECT_EQ(v32.ReadString("CurrentVersion"), QString());
    // Where the views live in the store, apart from the user's settings.
    EXPECT_TRUE(kx::SettingsStore::instance().keyExists(TMachineRegistry::RootKey(rv64) + "\\" + key));
    EXPECT_NE(TMachineRegistry::RootKey(rv64), TMachineRegistry::RootKey(rv32));
    // A read-only key takes no values.
    EXPECT_THROW(reader.WriteString("x", "y"), ERegistryException);
    EXPECT_TRUE(v64.DeleteKey("SOFTWARE"));
    EXPECT_FALSE(TMachineRegistry(rv64).KeyExists(key));
}
