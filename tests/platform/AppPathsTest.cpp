// Where the application keeps its files.
#include "OstrelPlatform/system/AppPaths.h"

#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ostrel;

using test::ScopedEnvironment;

// Checks how AppPaths lays out the config, data and cache folders, either below one given root or
// below base folders taken from the environment, and how it creates them. Paths are compared as
// exact strings, so a changed folder name fails here before it can strand files that users already
// have. Only the last test touches the disk, inside a temporary folder.
TEST(AppPaths, aRootFolderHoldsEveryPath)
{
    // The trailing slash must not be doubled in the results: /tmp/t/ gives /tmp/t/config/ostrel.
    const AppPaths paths(QStringLiteral("/tmp/t/"));
    EXPECT_EQ(paths.configDir(), QStringLiteral("/tmp/t/config/ostrel"));
    EXPECT_EQ(paths.settingsFile(), QStringLiteral("/tmp/t/config/ostrel/defaults.json"));
    EXPECT_EQ(paths.dataDir(), QStringLiteral("/tmp/t/data/ostrel"));
    EXPECT_EQ(paths.offlineStoreFile(), QStringLiteral("/tmp/t/data/ostrel/Offline.store"));
    EXPECT_EQ(paths.downloadsDir(), QStringLiteral("/tmp/t/data/ostrel/Downloads"));
    EXPECT_EQ(paths.cacheDir(), QStringLiteral("/tmp/t/cache/ostrel"));
    EXPECT_EQ(paths.streamCacheDir(), QStringLiteral("/tmp/t/cache/ostrel/StreamCache"));
    EXPECT_EQ(paths.artworkCacheDir(), QStringLiteral("/tmp/t/cache/ostrel/OstrelArtwork"));
}

TEST(AppPaths, theEnvironmentNamesTheBaseFolders)
{
    ScopedEnvironment environment;
    environment.set("HOME", "/home/ada");
    environment.set("XDG_CONFIG_HOME", "/x/config/");
    environment.set("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
    environment.set("XDG_CACHE_HOME", nullptr);
    const AppPaths paths = AppPaths::fromEnvironment();
    EXPECT_EQ(paths.settingsFile(), QStringLiteral("/x/config/ostrel/defaults.json"));
    // The fallback is built from HOME, so /home/ada gives /home/ada/.local/share.
    EXPECT_EQ(paths.dataDir(), QStringLiteral("/home/ada/.local/share/ostrel"));
    EXPECT_EQ(paths.cacheDir(), QStringLiteral("/home/ada/.cache/ostrel"));
}

TEST(AppPaths, ensureDirectoryMakesParents)
{
    QTemporaryDir root;
    const AppPaths paths(root.path());
    // Building the paths creates nothing, so the later existence check really tests
    // ensureDirectory.
    EXPECT_FALSE(QDir(paths.downloadsDir()).exists());
    EXPECT_TRUE(AppPaths::ensureDirectory(paths.downloadsDir()));
    EXPECT_TRUE(QDir(paths.downloadsDir()).exists());
    EXPECT_TRUE(AppPaths::ensureDirectory(paths.downloadsDir())) << "an existing folder is fine";
}
