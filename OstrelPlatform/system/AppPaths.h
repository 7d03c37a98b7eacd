#pragma once
// Every folder and file the application keeps on disk, from one object, so tests can run in a
// temporary folder.
//
//   what                        fromEnvironment()                        AppPaths(root)
//   configDir                   $XDG_CONFIG_HOME/ostrel                  root/config/ostrel
//   settingsFile                configDir/defaults.json                  (same shape)
//   dataDir                     $XDG_DATA_HOME/ostrel                    root/data/ostrel
//   offlineStoreFile            dataDir/Offline.store
//   downloadsDir                dataDir/Downloads
//   cacheDir                    $XDG_CACHE_HOME/ostrel                   root/cache/ostrel
//   streamCacheDir              cacheDir/StreamCache
//   artworkCacheDir             cacheDir/OstrelArtwork
//
// An XDG variable that is unset, empty or not an absolute path is ignored (as the XDG base directory
// rules say) and the default is used: ~/.config, ~/.local/share, ~/.cache. Folder paths end without a
// slash. Nothing is created on construction; ensureDirectory() makes a folder when a caller needs it.
// Immutable after construction: safe to share between threads.
#include <QString>

namespace ostrel {

class AppPaths {
public:
    // The user's folders, from the XDG environment variables and the home folder.
    static AppPaths fromEnvironment();

    // Every folder under root (a test's temporary folder): root/config, root/data, root/cache.
    explicit AppPaths(const QString &root);

    // The three base folders, given directly.
    AppPaths(const QString &configHome, const QString &dataHome, const QString &cacheHome);

    const QString &configDir() const { return m_configDir; }
    QString settingsFile() const;
    const QString &dataDir() const { return m_dataDir; }
    QString offlineStoreFile() const;
    QString downloadsDir() const;
    const QString &cacheDir() const { return m_cacheDir; }
    QString streamCacheDir() const;
    QString artworkCacheDir() const;

    // Creates the folder and its parents when missing. True when it exists afterwards.
    static bool ensureDirectory(const QString &path);

private:
    QString m_configDir;
    QString m_dataDir;
    QString m_cacheDir;
};

} // namespace ostrel
