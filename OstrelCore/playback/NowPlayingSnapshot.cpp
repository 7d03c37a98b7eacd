/*
 * Keeps one snapshot in two places: the record in the settings store and the cover in a folder
 * below the data directory. load(), save() and clear() share one settings key, while artworkData()
 * and clear() share directory(). save() writes only the record, which carries the cover's file
 * name and not its bytes. isDeepLink() touches neither place and only compares text.
 */
#include "OstrelCore/playback/NowPlayingSnapshot.h"

#include "OstrelCore/json/JsonSetting.h"
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlatform/system/AppPaths.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"

#include <QDir>
#include <QFile>

namespace ostrel {
namespace {

constexpr std::string_view area = "nowplaying";

// Both views point into the parsed link and must not outlive its text. An absent part is none, not
// an empty view.
struct SchemeAndHost {
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> host;
};

// The scheme (before the first ":", when it is a scheme: a letter, then letters, digits, "+", "-",
// ".") and the host (the authority after "//", without user information and port) as written.
SchemeAndHost schemeAndHost(std::string_view link)
{
    SchemeAndHost parts;
    std::string_view rest = link;
    const std::size_t colon = link.find(':');
    // A colon at position 0 leaves no scheme text, and front() below needs at least one character.
    if (colon != std::string_view::npos && colon > 0) {
        const std::string_view scheme = link.substr(0, colon);
        const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        bool valid = isAlpha(scheme.front());
        for (const char c : scheme)
            valid = valid && (isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
        // Without a valid scheme, rest stays the whole link. "//nowplaying:80" has "//nowplaying"
        // before its colon, which is no scheme, yet its host is still found as "nowplaying".
        if (valid) {
            parts.scheme = scheme;
            rest = link.substr(colon + 1);
        }
    }
    if (rest.substr(0, 2) != "//")
        return parts;
    std::string_view authority = rest.substr(2);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority = authority.substr(at + 1);
    // A bracketed IPv6 address contains colons itself, so it ends at "]" and not at the first
    // colon: "[::1]:80" gives "[::1]". Without a "]" the whole authority is kept.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        authority = authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1);
    } else {
        authority = authority.substr(0, authority.find(':'));
    }
    if (!authority.empty())
        parts.host = authority;
    return parts;
}

} // namespace

bool NowPlayingSnapshot::isDeepLink(std::string_view link)
{
    // The constant goes through the same parser, so both sides follow the same rules.
    // "ostrel:nowplaying" has no "//" and thus no host, and does not match.
    const SchemeAndHost wanted = schemeAndHost(deepLink);
    const SchemeAndHost given = schemeAndHost(link);
    return given.scheme == wanted.scheme && given.host == wanted.host;
}

QString NowPlayingSnapshot::directory(const AppPaths &paths)
{
    return paths.dataDir() + u'/' + QString::fromUtf8(folderName.data(), static_cast<qsizetype>(folderName.size()));
}

std::optional<NowPlayingSnapshot> NowPlayingSnapshot::load(const SettingsStore *store)
{
    if (store == nullptr)
        return std::nullopt;
    return readJsonSetting<NowPlayingSnapshot>(*store, SettingsKey::nowPlaying, area);
}

void NowPlayingSnapshot::save(SettingsStore *store) const
{
    if (store != nullptr)
        writeJsonSetting(*store, SettingsKey::nowPlaying, *this, area);
}

std::optional<QByteArray> NowPlayingSnapshot::artworkData(const AppPaths &paths) const
{
    if (!artworkFileName)
        return std::nullopt;
    const std::optional<QString> path = joinSafePathComponent(directory(paths), *artworkFileName);
    if (!path) {
        log::debug(area, "cover file name is not a plain file name; not read");
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        log::debug(area, "cover not read: " + file.errorString().toStdString());
        return std::nullopt;
    }
    // An empty cover file gives an empty array, which differs from none.
    return file.readAll();
}

void NowPlayingSnapshot::clear(SettingsStore *store, const AppPaths &paths)
{
    if (store != nullptr)
        store->remove(settingsKey(SettingsKey::nowPlaying));
    // The folder is deleted even without a store. With one, the record is removed first, so that a
    // folder which cannot be fully deleted is not left with a record naming its cover.
    QDir folder(directory(paths));
    if (folder.exists() && !folder.removeRecursively())
        log::debug(area, "snapshot folder not fully deleted");
}

} // namespace ostrel
