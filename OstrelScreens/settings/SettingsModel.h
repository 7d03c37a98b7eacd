#pragma once
// SettingsModel: what the settings pages of one session read and change. It keeps no setting itself
// but the home rows and the chosen icon: the playback settings live with the Player (each write saves
// and applies them), the storage limit with the DownloadStore, the watch quality with the watch
// playlists, the play-on settings with the application's RemoteSettingsModel. So a change takes effect
// at once and a change made elsewhere shows here.
//
//   setQuality(q, setting)  wifi, cellular, downloads: that field of the player's settings; watch: the
//                           watch playlists' quality (the player's settings untouched).
//   setStorageLimit(l)      starts the download store's change and returns; the row follows the store.
//   setRow(row, shown)      changes the home settings in place (observers always told) and saves them.
//   moveRows(from, to)      moves one row to an offset of the order before the move, normalised,
//                           observers always told, saved.
//   dropRow(dragged, onto)  a row's raw value dropped on another row: the dragged row takes its place;
//                           false (nothing changes) for a text that names no row or a row onto itself.
//   setAppIcon(choice)      records a different choice after one turn of the event loop and applies it
//                           to the running application (the window's and the desktop's icon); the
//                           choice is not stored, so every session starts at "Pandan".
//   signOut()               the session's sign-out, at once.
// The texts are SettingsText's. Observation: playbackChanged follows the Player's settings,
// downloadsChanged the download store's revision, homeChanged every home change. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelCore/home/HomeSettings.h"
#include "OstrelCore/playback/PlaybackSettings.h"
#include "OstrelCore/values/Account.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/settings/SettingsRoute.h"
#endif
#include "OstrelScreens/settings/HomeRowsModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ostrel {

class DownloadStore;
class Player;
class SettingsStore;
class WatchPlaylistsModel;

class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the settings model.")
    Q_PROPERTY(bool sweetFades READ sweetFades WRITE setSweetFades NOTIFY playbackChanged)
    Q_PROPERTY(double fadeSeconds READ fadeSeconds WRITE setFadeSeconds NOTIFY playbackChanged)
    Q_PROPERTY(bool gaplessWithinAlbums READ gaplessWithinAlbums WRITE setGaplessWithinAlbums NOTIFY playbackChanged)
    Q_PROPERTY(bool levelling READ levelling WRITE setLevelling NOTIFY playbackChanged)
    Q_PROPERTY(int cacheAhead READ cacheAhead WRITE setCacheAhead NOTIFY playbackChanged)
    Q_PROPERTY(QString fadeText READ fadeText NOTIFY playbackChanged)
    Q_PROPERTY(QString sweetFadesSummary READ sweetFadesSummaryText NOTIFY playbackChanged)
    Q_PROPERTY(QString gaplessFootnote READ gaplessFootnote NOTIFY playbackChanged)
    Q_PROPERTY(QVariantList cacheAheadChoices READ cacheAheadChoices CONSTANT)
    // The quality settings offered: "wifi", "downloads", and "watch" while a watch is paired.
    Q_PROPERTY(QStringList qualityRows READ qualityRows NOTIFY qualityChanged)
    Q_PROPERTY(QString qualityFootnote READ qualityFootnote NOTIFY qualityChanged)
    Q_PROPERTY(bool showsWatch READ showsWatch NOTIFY qualityChanged)
    Q_PROPERTY(QString storageLimit READ storageLimitName WRITE setStorageLimitName NOTIFY downloadsChanged)
    Q_PROPERTY(QString storageSummary READ storageSummaryText NOTIFY downloadsChanged)
    Q_PROPERTY(QVariantList storageChoices READ storageChoices CONSTANT)
    Q_PROPERTY(ostrel::HomeRowsModel *homeRows READ homeRows CONSTANT)
    Q_PROPERTY(QString homeSummary READ homeSummaryText NOTIFY homeChanged)
    Q_PROPERTY(QString appIcon READ appIconName NOTIFY appIconChanged)
    Q_PROPERTY(ostrel::RemoteSettingsModel *remote READ remote CONSTANT)
    Q_PROPERTY(QString serverName READ serverNameText CONSTANT)
    Q_PROPERTY(QString serverAddress READ serverAddress CONSTANT)
    Q_PROPERTY(QString userName READ userName CONSTANT)

public:
    struct Setup {
        QPointer<Player> player;
        std::shared_ptr<WatchPlaylistsModel> watch; // none: no watch quality
        std::shared_ptr<DownloadStore> downloads;   // none: nothing downloaded, limit gb8
        Account account;
        RemoteSettingsModel *remote = nullptr; // the application's; outlives the model
        std::shared_ptr<SettingsStore> defaults;
        std::function<void()> signOut;
        // Shows the chosen icon as the running application's; none: the choice is only recorded.
        std::function<void(AppIconChoice)> applyIcon;
    };

    explicit SettingsModel(Setup setup, QObject *parent = nullptr);
    ~SettingsModel() override;

    // --- playback (the Player's settings) ---
    PlaybackSettings playback() const;
    bool sweetFades() const { return playback().sweetFades; }
    void setSweetFades(bool on);
    double fadeSeconds() const { return playback().fadeSeconds; }
    void setFadeSeconds(double seconds);
    bool gaplessWithinAlbums() const { return playback().gaplessWithinAlbums; }
    void setGaplessWithinAlbums(bool on);
    bool levelling() const { return playback().levelling; }
    void setLevelling(bool on);
    int cacheAhead() const { return int(playback().cacheAhead); }
    void setCacheAhead(int count);
    QString fadeText() const;
    QString sweetFadesSummaryText() const;
    QString gaplessFootnote() const;
    static QVariantList cacheAheadChoices();

    // --- quality ---
    Quality quality(QualitySetting setting) const;
    void setQuality(Quality quality, QualitySetting setting);
    bool showsWatch() const;
    QStringList qualityRows() const;
    QString qualityFootnote() const;
    // The current quality's raw value of a setting's raw value ("" for an unknown setting).
    Q_INVOKABLE QString qualityOf(const QString &setting) const;
    Q_INVOKABLE void setQualityNamed(const QString &quality, const QString &setting);
    // {value, label} of each quality a setting offers (no "original" for the watch).
    Q_INVOKABLE QVariantList qualityChoices(const QString &setting) const;
    Q_INVOKABLE static QString qualitySettingTitleOf(const QString &setting);

    // --- downloads ---
    StorageLimit storageLimit() const;
    void setStorageLimit(StorageLimit limit);
    QString storageLimitName() const;
    void setStorageLimitName(const QString &raw);
    QString storageSummaryText() const;
    static QVariantList storageChoices();

    // --- home rows ---
    const HomeSettings &home() const { return m_home; }
    HomeRowsModel *homeRows() { return &m_homeRows; }
    void setRow(HomeRow row, bool shown);
    Q_INVOKABLE void setRowNamed(const QString &row, bool shown);
    Q_INVOKABLE void moveRows(int from, int destination);
    Q_INVOKABLE bool dropRow(const QString &dragged, const QString &onto);
    QString homeSummaryText() const;

    // --- icon ---
    AppIconChoice appIcon() const { return m_appIcon; }
    QString appIconName() const;
    QCoro::Task<void> setAppIcon(AppIconChoice choice);
    Q_INVOKABLE void chooseAppIcon(const QString &raw);

    // --- account and play-on ---
    RemoteSettingsModel *remote() const { return m_setup.remote; }
    const Account &account() const { return m_setup.account; }
    QString serverNameText() const;
    QString serverAddress() const;
    QString userName() const;
    Q_INVOKABLE void signOut();

signals:
    void playbackChanged();
    void qualityChanged();
    void downloadsChanged();
    void homeChanged();
    void appIconChanged();

private:
    void editPlayback(const std::function<void(PlaybackSettings &)> &edit);
    void storeHome(HomeSettings home);

    Setup m_setup;
    HomeSettings m_home;
    HomeRowsModel m_homeRows;
    AppIconChoice m_appIcon = AppIconChoice::pandan;
    TaskScope m_tasks; // after the members its tasks use
};

} // namespace ostrel
