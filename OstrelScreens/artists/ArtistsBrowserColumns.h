#pragma once
// ArtistsBrowserColumns: what the artists browser screen (ArtistsBrowserScreen.qml) draws from the
// session's ArtistsBrowserModel, worked out here so the QML only binds: the two columns of the column
// browser, the track table's tracks and album blocks with their headings, and the status line.
//
// Artists column: "Artists"; its first row "All (N artists)" once the list is ready or not empty,
// else "All"; the pinned "Compilations" row (id "ostrel.compilations") only while the compilation
// list holds albums; one row per artist (id "jellyfin:<raw id>", key its sort name or name).
// Albums column: "Albums"; "All (N albums)" once what it lists is ready or not empty, else "All";
// under an artist one row per block (detail "Compilation" for an album the artist only takes part
// in, and the year, joined by " · "); under All or Compilations one row per shown album (detail the
// year), the compilations listed first under All.
// choose(column, id): the column browser's pick ("" for a column's All row); an id that no row
// carries does nothing.
//
// Block metas (headings of the track table's album blocks), longest first, each the present parts
// joined by " · ": own album [year, N songs, duration], [N songs, duration], [N songs]; an album the
// artist takes part in [album artist, year, songs], [year, songs], [songs], where songs is "N songs"
// or, when the album's own count is known, "N of M songs".
//
// Status text: under All or Compilations without a chosen album "N albums" (none for no album);
// otherwise, with visible blocks, songs · duration · albums · the size downloaded (downloadedBytes).
// Lists are worked out once per change (`changed`), never per read: QML reads an entry of a list
// property by reading the property again. Main thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/library/ArtistAlbumBlock.h"
#include "OstrelPlatform/async/TaskScope.h"
#endif
#include "OstrelScreens/artists/ArtistsBrowserModel.h"
#include "OstrelScreens/library/albums/CompilationList.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"

#include <optional>
#include <vector>

namespace ostrel {

// The pure texts of the browser, for tests.
struct ArtistsBrowserTexts {
    static constexpr const char *compilationsID = "ostrel.compilations";
    static QStringList blockMetas(const ArtistAlbumBlock &block);
    static QString allTitle(bool counted, int64_t count, const char *noun);
};

class ArtistsBrowserColumns : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ArtistsBrowserModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(ostrel::CompilationList *compilations READ compilations WRITE setCompilations NOTIFY modelChanged)
    // [artists column, albums column] as OstrelColumnBrowser takes them.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    // The visible blocks' tracks, in order (the model's list, kept up to date by it).
    Q_PROPERTY(ostrel::TrackList *tracks READ tracks NOTIFY modelChanged)
    // Moves with every change of what the browser shows.
    Q_PROPERTY(qint64 revision READ revision NOTIFY changed)
    // {id, count, revision, accessorySize} per visible block; the accessory side is given by the page.
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY changed)
    Q_PROPERTY(double coverSide READ coverSide WRITE setCoverSide NOTIFY coverSideChanged)
    Q_PROPERTY(double gutter READ gutter WRITE setGutter NOTIFY coverSideChanged)
    // The size of the visible tracks' downloaded copies, as the page reads it (undefined: none). The page
    // works it out from tracks, so a change of it tells only the status text, never the tracks.
    Q_PROPERTY(QVariant downloadedBytes READ downloadedBytes WRITE setDownloadedBytes NOTIFY downloadedBytesChanged)
    Q_PROPERTY(bool hasCompilations READ hasCompilations NOTIFY changed)
    Q_PROPERTY(int artistCount READ artistCount NOTIFY changed)
    Q_PROPERTY(int shownAlbumCount READ shownAlbumCount NOTIFY changed)
    // The photo of the artist on screen (undefined without one).
    Q_PROPERTY(QVariant artistPhoto READ artistPhoto NOTIFY changed)

public:
    explicit ArtistsBrowserColumns(QObject *parent = nullptr);
    ~ArtistsBrowserColumns() override;

    ArtistsBrowserModel *model() const { return m_model; }
    void setModel(ArtistsBrowserModel *model);
    CompilationList *compilations() const { return m_compilations; }
    void setCompilations(CompilationList *compilations);
    double coverSide() const { return m_coverSide; }
    void setCoverSide(double side);
    double gutter() const { return m_gutter; }
    void setGutter(double gutter);
    QVariant downloadedBytes() const { return m_downloadedBytes; }
    void setDownloadedBytes(const QVariant &bytes);

    QVariantList columns() const;
    QString statusText() const;
    TrackList *tracks() const;
    qint64 revision() const { return m_revision; }
    QVariantList blocks() const;
    bool hasCompilations() const;
    int artistCount() const { return m_model ? int(m_model->artists().size()) : 0; }
    int shownAlbumCount() const { return m_model ? int(m_model->shownAlbums().size()) : 0; }
    QVariant artistPhoto() const;

    Q_INVOKABLE void choose(int column, const QString &id);
    // {title, isCompilation, metas, albumID, artwork} of a visible block; empty outside.
    Q_INVOKABLE QVariantMap block(int index) const;
    // The track table's play: the tracks as shown (JSON forms) from index.
    Q_INVOKABLE void playShown(const QVariant &tracks, int index);
    // Opens the album page of a visible block on the navigator (nothing without one).
    Q_INVOKABLE void openAlbum(int index, ostrel::LibraryNavigator *navigator) const;

signals:
    void modelChanged();
    void changed();
    void coverSideChanged();
    void downloadedBytesChanged();
    void statusTextChanged();

private:
    QPointer<ArtistsBrowserModel> m_model;
    QPointer<CompilationList> m_compilations;
    double m_coverSide = 128;
    double m_gutter = 168;
    QVariant m_downloadedBytes;
    qint64 m_revision = 0;
    // What the reads work out, until the next change.
    mutable std::optional<QVariantList> m_columns;
    mutable std::optional<QVariantList> m_blocks;
    mutable std::optional<std::vector<ArtistAlbumBlock>> m_visible;
    const std::vector<ArtistAlbumBlock> &visibleBlocks() const;
    TaskScope m_tasks; // last
};

} // namespace ostrel
