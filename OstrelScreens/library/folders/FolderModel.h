#pragma once
// FolderModel: one folder of the folder browser (or, without a folder, the root, which lists the
// user's music libraries): its sub-folders and tracks, the jump bar's letters, and playing its tracks.
//
// load(token): nothing once contents arrived (a folder is listed once); else generation + 1 (applied
// remembered), state loading, the server's folder contents. An answer applies while its number is
// above applied and the token is not cancelled (applied, contents, ready). An error under the same
// guard is reported, and sets unreachable or failed only while no other load applied meanwhile.
// title: the folder's name, "Folders" for the root. index(): none without contents, without
// sub-folders or with tracks; else each letter of a sub-folder (sortName, else name) -> the first
// sub-folder with it.
// play(start) plays the tracks from start, in order; shuffle() plays them shuffled; both titled with
// title and recorded in the history. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FolderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model and the folder pages make their folder models.")
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QAbstractItemModel *folders READ folderRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *tracks READ trackRows CONSTANT)
    Q_PROPERTY(bool hasContents READ hasContents NOTIFY contentsChanged)
    Q_PROPERTY(QVariant index READ indexValue NOTIFY contentsChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    // For the folder pages: the tracks in the track table's form (their JSON forms), how many there
    // are and the sum of their known durations.
    Q_PROPERTY(int trackCount READ trackCount NOTIFY contentsChanged)
    Q_PROPERTY(int folderCount READ folderCount NOTIFY contentsChanged)
    Q_PROPERTY(QStringList folderIDs READ folderIDs NOTIFY contentsChanged)
    Q_PROPERTY(QStringList folderKeys READ folderKeys NOTIFY contentsChanged)
    Q_PROPERTY(double knownSeconds READ knownSeconds NOTIFY contentsChanged)

public:
    static constexpr const char *rootTitle = "Folders";

    // folder: none for the root.
    FolderModel(std::optional<MusicFolder> folder, LibraryContext context, QObject *parent = nullptr);

    const std::optional<MusicFolder> &folder() const { return m_folder; }
    const std::optional<FolderContents> &contents() const { return m_contents; }
    LoadState state() const { return m_state; }
    std::string title() const;
    std::vector<Track> tracks() const;
    std::optional<std::map<std::string, ItemID>> index() const;

    QCoro::Task<void> load(CancelToken token = {});
    QCoro::Task<void> play(int64_t startIndex);
    QCoro::Task<void> shuffle();

    Q_INVOKABLE void reload();
    Q_INVOKABLE void playFrom(int startIndex);
    Q_INVOKABLE void playShuffled();

    QString titleText() const { return QString::fromStdString(title()); }
    QAbstractItemModel *folderRows() { return &m_folders; }
    QAbstractItemModel *trackRows() { return &m_tracks; }
    bool hasContents() const { return m_contents.has_value(); }
    QVariant indexValue() const;
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }
    int trackCount() const { return m_contents ? static_cast<int>(m_contents->tracks.size()) : 0; }
    int folderCount() const { return m_contents ? static_cast<int>(m_contents->folders.size()) : 0; }
    double knownSeconds() const;
    // The sub-folders' ids (raw texts), in order.
    QStringList folderIDs() const;
    // What type-to-select matches of each sub-folder: its sort name, else its name.
    QStringList folderKeys() const;

signals:
    void contentsChanged();
    void stateChanged();

private:
    void setContents(FolderContents contents);
    void setState(LoadState state);

    std::optional<MusicFolder> m_folder;
    LibraryContext m_context;
    std::optional<FolderContents> m_contents;
    LoadState m_state = LoadState::loading;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    LibraryRows<MusicFolder> m_folders;
    LibraryRows<Track> m_tracks;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
