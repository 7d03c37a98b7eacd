/*
 * Gives the settings pages one object to read and edit, while most values stay with the objects
 * that own them. Getters ask the player, the download store or the watch playlists on each call,
 * and setters pass the change on; the owners' signals, forwarded from the constructor, tell QML to
 * read again. Home rows and the icon choice are held here and signalled directly. The text-based
 * methods convert raw values to enums first, and a text that names no case changes nothing.
 */
#include "OstrelScreens/settings/SettingsModel.h"

#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/settings/SettingsText.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelStore/downloads/DownloadStore.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

namespace ostrel {

namespace {

QString qt(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

template <typename E>
QString rawText(E value)
{
    return qt(rawValue(value));
}

template <typename E>
std::optional<E> fromText(const QString &raw)
{
    // Gives no value for a text that matches no case, which the callers use to reject unknown
    // input.
    return fromRawValue<E>(raw.toStdString());
}

// The order here is the order in which the page lists the choices; qualityChoices drops the first
// for the watch.
constexpr std::array allQualities{Quality::original, Quality::high, Quality::medium, Quality::low};
constexpr std::array allStorageLimits{StorageLimit::gb8,  StorageLimit::gb16,  StorageLimit::gb32,
                                      StorageLimit::gb64, StorageLimit::gb128, StorageLimit::none};

} // namespace

// The home settings are read through m_setup.defaults, so that store is required and m_setup must
// be initialised first. Player, downloads and watch may be missing.
SettingsModel::SettingsModel(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_home(HomeSettings::load(*m_setup.defaults))
{
    m_homeRows.setHome(m_home);
    if (m_setup.player) {
        connect(m_setup.player.data(), &Player::settingsChanged, this, &SettingsModel::playbackChanged);
        // The Wi-Fi, cellular and download qualities are fields of the player's settings, so one
        // player signal stands for both groups. The watch quality lives elsewhere and needs its
        // own connection below.
        connect(m_setup.player.data(), &Player::settingsChanged, this, &SettingsModel::qualityChanged);
    }
    if (m_setup.downloads)
        connect(m_setup.downloads.get(), &DownloadStore::revisionChanged, this, &SettingsModel::downloadsChanged);
    if (m_setup.watch)
        connect(m_setup.watch.get(), &WatchPlaylistsModel::qualityChanged, this, &SettingsModel::qualityChanged);
}

SettingsModel::~SettingsModel() = default;

PlaybackSettings SettingsModel::playback() const
{
    // Without a player the pages show default-constructed settings, and edits are dropped by
    // editPlayback.
    return m_setup.player ? m_setup.player->settings() : PlaybackSettings{};
}

void SettingsModel::editPlayback(const std::function<void(PlaybackSettings &)> &edit)
{
    if (!m_setup.player)
        return;
    // Settings go back to the player as a whole, so the edit works on a fresh copy and the fields
    // it leaves alone keep their current values. The model emits nothing itself; the player's
    // settingsChanged does that.
    PlaybackSettings settings = m_setup.player->settings();
    edit(settings);
    m_setup.player->setSettings(std::move(settings));
}

void SettingsModel::setSweetFades(bool on)
{
    editPlayback([on](PlaybackSettings &s) { s.sweetFades = on; });
}

void SettingsModel::setFadeSeconds(double seconds)
{
    editPlayback([seconds](PlaybackSettings &s) { s.fadeSeconds = seconds; });
}

void SettingsModel::setGaplessWithinAlbums(bool on)
{
    editPlayback([on](PlaybackSettings &s) { s.gaplessWithinAlbums = on; });
}

void SettingsModel::setLevelling(bool on)
{
    editPlayback([on](PlaybackSettings &s) { s.levelling = on; });
}

void SettingsModel::setCacheAhead(int count)
{
    editPlayback([count](PlaybackSettings &s) { s.cacheAhead = count; });
}

QString SettingsModel::fadeText() const
{
    return QString::fromStdString(secondsText(fadeSeconds()));
}

QString SettingsModel::sweetFadesSummaryText() const
{
    return QString::fromStdString(sweetFadesSummary(playback()));
}

QString SettingsModel::gaplessFootnote() const
{
    const PlaybackSettings settings = playback();
    // This test comes first because the album setting has no bearing on the text while crossfade
    // is off.
    if (!settings.sweetFades)
        return QStringLiteral("Every track plays without a gap while Smart crossfade is off.");
    if (settings.gaplessWithinAlbums)
        return QStringLiteral("Tracks that follow each other on an album play without a gap, so live albums and DJ "
                              "mixes are never cut.");
    return QStringLiteral("Tracks that follow each other on an album fade like any others.");
}

QVariantList SettingsModel::cacheAheadChoices()
{
    QVariantList choices;
    // The count is narrowed to int to match the type of the cacheAhead property it is compared
    // with and written to.
    for (const int64_t count : PlaybackSettings::cacheAheadChoices)
        choices.append(QVariantMap{{"value", int(count)}, {"label", QString::fromStdString(tracksText(count))}});
    return choices;
}

Quality SettingsModel::quality(QualitySetting setting) const
{
    const PlaybackSettings settings = playback();
    switch (setting) {
    case QualitySetting::wifi:
        return settings.streamQualityWiFi;
    case QualitySetting::cellular:
        return settings.streamQualityCellular;
    case QualitySetting::downloads:
        return settings.downloadQuality;
    case QualitySetting::watch:
        // With no watch playlists the answer is High, one of the qualities offered for the watch,
        // where Original is not.
        return m_setup.watch ? m_setup.watch->quality() : Quality::high;
    }
    // Reached only by a value outside the enum, since the cases above all return.
    return Quality::original;
}

void SettingsModel::setQuality(Quality quality, QualitySetting setting)
{
    switch (setting) {
    case QualitySetting::wifi:
        editPlayback([quality](PlaybackSettings &s) { s.streamQualityWiFi = quality; });
        break;
    case QualitySetting::cellular:
        editPlayback([quality](PlaybackSettings &s) { s.streamQualityCellular = quality; });
        break;
    case QualitySetting::downloads:
        editPlayback([quality](PlaybackSettings &s) { s.downloadQuality = quality; });
        break;
    case QualitySetting::watch:
        if (m_setup.watch)
            m_setup.watch->setQuality(quality);
        break;
    }
}

bool SettingsModel::showsWatch() const
{
    // Both are needed: watch playlists in the setup and a link that reports a paired watch.
    return m_setup.watch && m_setup.watch->link().isPaired();
}

QStringList SettingsModel::qualityRows() const
{
    // The cellular setting can be read and written by name but gets no row here.
    QStringList rows{QStringLiteral("wifi"), QStringLiteral("downloads")};
    if (showsWatch())
        rows.append(QStringLiteral("watch"));
    return rows;
}

QString SettingsModel::qualityFootnote() const
{
    if (showsWatch())
        return QStringLiteral("MP3 and AAC files are always sent as they are.");
    return QStringLiteral("MP3 and AAC files are always sent as they are. APE, WavPack and DSD play at High where "
                          "Original is chosen.");
}

QString SettingsModel::qualityOf(const QString &setting) const
{
    const auto which = fromText<QualitySetting>(setting);
    return which ? rawText(quality(*which)) : QString();
}

void SettingsModel::setQualityNamed(const QString &quality, const QString &setting)
{
    const auto which = fromText<QualitySetting>(setting);
    // Both texts must be known; one bad name leaves the quality as it was.
    const auto chosen = fromText<Quality>(quality);
    if (which && chosen)
        setQuality(*chosen, *which);
}

QVariantList SettingsModel::qualityChoices(const QString &setting) const
{
    // Compared as text, so an unknown setting is not refused but gets the full list of four;
    // "watch" gets high, medium and low.
    const bool forWatch = setting == QLatin1String("watch");
    QVariantList choices;
    for (const Quality quality : allQualities) {
        if (forWatch && quality == Quality::original)
            continue;
        choices.append(QVariantMap{{"value", rawText(quality)},
                                   {"label", QString::fromStdString(qualityTitle(quality))},
                                   {"detail", QString::fromStdString(qualityDetail(quality))}});
    }
    return choices;
}

QString SettingsModel::qualitySettingTitleOf(const QString &setting)
{
    const auto which = fromText<QualitySetting>(setting);
    return which ? QString::fromStdString(qualitySettingTitle(*which)) : QString();
}

StorageLimit SettingsModel::storageLimit() const
{
    // Without a download store the limit reads as gb8, and setting another has no effect.
    return m_setup.downloads ? m_setup.downloads->storageLimit() : StorageLimit::gb8;
}

void SettingsModel::setStorageLimit(StorageLimit limit)
{
    // The change is a coroutine, so m_tasks holds it while it runs. The property is not signalled
    // here; downloadsChanged follows when the store raises its revision.
    if (m_setup.downloads)
        m_tasks.start(m_setup.downloads->setStorageLimit(limit));
}

QString SettingsModel::storageLimitName() const
{
    return rawText(storageLimit());
}

void SettingsModel::setStorageLimitName(const QString &raw)
{
    if (const auto limit = fromText<StorageLimit>(raw))
        setStorageLimit(*limit);
}

QString SettingsModel::storageSummaryText() const
{
    const int64_t used = m_setup.downloads ? m_setup.downloads->totalBytes() : 0;
    return QString::fromStdString(storageSummary(used, storageLimit()));
}

QVariantList SettingsModel::storageChoices()
{
    QVariantList choices;
    for (const StorageLimit limit : allStorageLimits)
        choices.append(QVariantMap{{"value", rawText(limit)}, {"label", QString::fromStdString(limitTitle(limit))}});
    return choices;
}

void SettingsModel::storeHome(HomeSettings home)
{
    m_home = std::move(home);
    // Saved before anyone is told, so an observer that reads the stored settings reads these.
    m_home.save(*m_setup.defaults);
    // The row model is brought up to date before homeChanged, so a handler of that signal finds
    // rows, summary and stored settings in agreement.
    m_homeRows.setHome(m_home);
    Q_EMIT homeChanged();
}

void SettingsModel::setRow(HomeRow row, bool shown)
{
    // Edits are made on a copy because storeHome replaces m_home and compares the result with what
    // the row model still shows.
    HomeSettings home = m_home;
    home.setShown(row, shown);
    storeHome(std::move(home));
}

void SettingsModel::setRowNamed(const QString &row, bool shown)
{
    if (const auto which = fromText<HomeRow>(row))
        setRow(*which, shown);
}

void SettingsModel::moveRows(int from, int destination)
{
    HomeSettings home = m_home;
    // The destination counts offsets in the order before the move, so it must be taken from the
    // same order that is passed here.
    home.setOrder(movedRows(home.order, from, destination));
    storeHome(std::move(home));
}

bool SettingsModel::dropRow(const QString &dragged, const QString &onto)
{
    // The target is parsed here, while the dragged text goes on as it is; homeRowDrop gives no
    // move when the drop is not valid.
    const auto target = fromText<HomeRow>(onto);
    if (!target)
        return false;
    const auto move = homeRowDrop(m_home.order, dragged.toStdString(), *target);
    if (!move)
        return false;
    // Both offsets come from the current m_home.order, which nothing changes between the lookup
    // and this call.
    moveRows(move->from, move->destination);
    return true;
}

QString SettingsModel::homeSummaryText() const
{
    return QString::fromStdString(homeSummary(m_home));
}

QString SettingsModel::appIconName() const
{
    return rawText(m_appIcon);
}

// Waits one turn of the event loop before it records a new choice, so the caller's handler can
// finish before the icon changes. The signal and the applied icon follow in that order.
QCoro::Task<void> SettingsModel::setAppIcon(AppIconChoice choice)
{
    if (choice == m_appIcon)
        co_return;
    // Made before the wait, because the model can be destroyed while the coroutine is suspended.
    OwnerGuard guard(this);
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    // The guard is asked first, since m_appIcon may be read only while the model lives. The choice
    // is compared again because another call may have finished meanwhile: if the same icon is
    // picked twice within one turn, both calls pass the first test and the later one stops here,
    // giving one signal.
    if (!guard.isAlive() || choice == m_appIcon)
        co_return;
    m_appIcon = choice;
    Q_EMIT appIconChanged();
    if (m_setup.applyIcon)
        m_setup.applyIcon(choice);
}

void SettingsModel::chooseAppIcon(const QString &raw)
{
    // The coroutine does nothing until its timer fires, so m_tasks has to keep it after this
    // method returns.
    if (const auto choice = fromText<AppIconChoice>(raw))
        m_tasks.start(setAppIcon(*choice));
}

QString SettingsModel::serverNameText() const
{
    return QString::fromStdString(serverName(m_setup.account));
}

QString SettingsModel::serverAddress() const
{
    // Percent-encoded, so the address appears in its ASCII form rather than with decoded
    // characters.
    return m_setup.account.serverURL.toString(QUrl::FullyEncoded);
}

QString SettingsModel::userName() const
{
    return QString::fromStdString(m_setup.account.userName);
}

void SettingsModel::signOut()
{
    // A setup without a sign-out function makes this a no-op; calling an empty std::function would
    // throw.
    if (m_setup.signOut)
        m_setup.signOut();
}

} // namespace ostrel
