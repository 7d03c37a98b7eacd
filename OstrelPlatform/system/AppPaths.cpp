/*
 * Turns three base folders into the application's config, data and cache folders and derives the
 * file and subfolder paths from those. The environment and the single-root way both end in the
 * three-folder constructor, which appends the application folder, so the layout below it is the
 * same for both. Only ensureDirectory creates anything on disk; the rest builds path strings.
 */
#include "OstrelPlatform/system/AppPaths.h"

#include <QDir>

namespace ostrel {

namespace {

const QString appFolder = QStringLiteral("ostrel");

QString withoutTrailingSlash(QString path)
{
    // The size check keeps the root folder: "/" stays "/", while "/tmp/x//" becomes "/tmp/x".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The XDG base folder named by variable, or home + fallback when it is unset, empty or relative.
QString xdgBase(const char *variable, const char *fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    // Only an absolute value is used and normalised: "/a/../b/" becomes "/b", while "conf" falls
    // through to the default under the home folder.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return withoutTrailingSlash(QDir::cleanPath(value));
    return withoutTrailingSlash(QDir::homePath()) + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

QString join(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace

AppPaths AppPaths::fromEnvironment()
{
    return AppPaths(xdgBase("XDG_CONFIG_HOME", ".config"), xdgBase("XDG_DATA_HOME", ".local/share"),
                    xdgBase("XDG_CACHE_HOME", ".cache"));
}

// The application folder is added by the constructor delegated to: root "/tmp/t/" gives
// "/tmp/t/config" here and "/tmp/t/config/ostrel" in the end.
AppPaths::AppPaths(const QString &root)
    : AppPaths(join(withoutTrailingSlash(root), QStringLiteral("config")),
               join(withoutTrailingSlash(root), QStringLiteral("data")),
               join(withoutTrailingSlash(root), QStringLiteral("cache")))
{}

AppPaths::AppPaths(const QString &configHome, const QString &dataHome, const QString &cacheHome)
    : m_configDir(join(withoutTrailingSlash(configHome), appFolder)),
      m_dataDir(join(withoutTrailingSlash(dataHome), appFolder)),
      m_cacheDir(join(withoutTrailingSlash(cacheHome), appFolder))
{}

QString AppPaths::settingsFile() const
{
    return join(m_configDir, QStringLiteral("defaults.json"));
}

QString AppPaths::offlineStoreFile() const
{
    return join(m_dataDir, QStringLiteral("Offline.store"));
}

QString AppPaths::downloadsDir() const
{
    return join(m_dataDir, QStringLiteral("Downloads"));
}

QString AppPaths::streamCacheDir() const
{
    return join(m_cacheDir, QStringLiteral("StreamCache"));
}

QString AppPaths::artworkCacheDir() const
{
    return join(m_cacheDir, QStringLiteral("OstrelArtwork"));
}

bool AppPaths::ensureDirectory(const QString &path)
{
    return QDir().mkpath(path);
}

} // namespace ostrel
