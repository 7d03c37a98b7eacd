#pragma once
// GenreModel: one genre's page: its albums (an AlbumsModel of the genre's member ids, sorted by name,
// without pinning, compilation list or downloaded-only switch), its album artists, playing the genre
// and starting its radio, and the notice line of the last play or radio start.
//
// load(token): nothing while artists are shown; else generation + 1 and the server's album artists of
// the genre's members. The answer of the latest load is kept (also when its token was cancelled); an
// error of the latest, uncancelled load is reported and changes nothing else. An empty answer or a
// failure leaves the list empty, so the next load asks again. The page loads the albums itself.
// play(order): shuffled stays shuffled, any sorted order plays in the albums section's current sort;
// up to 50 tracks of the genre through the library context, titled with the genre's name; the
// outcome text (none on success) becomes the notice.
// startRadio(): a radio seeded with the genre's own id, titled "<name> Radio"; the player's notice
// afterwards becomes the notice. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/LibraryScope.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif
#include "OstrelScreens/library/albums/AlbumsModel.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class GenreModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A genre page makes its model.")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(ostrel::AlbumsModel *albums READ albums CONSTANT)
    Q_PROPERTY(QAbstractItemModel *artists READ artistRows CONSTANT)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    // For the genre page: how many artists are listed, and the album count line ("12 albums"; empty
    // when the genre has no count).
    Q_PROPERTY(int artistCount READ artistCount NOTIFY artistsChanged)
    Q_PROPERTY(QString albumCountText READ albumCountText CONSTANT)

public:
    GenreModel(LibraryContext context, Genre genre, QObject *parent = nullptr);

    const Genre &genre() const { return m_genre; }
    AlbumsModel *albums() { return &m_albums; }
    const std::vector<Artist> &artists() const { return m_artists.values(); }
    const std::optional<std::string> &notice() const { return m_notice; }

    QCoro::Task<void> load(CancelToken token = {});
    QCoro::Task<void> play(LibraryPlayOrder order);
    QCoro::Task<void> startRadio();

    // For the page: the operations above in the model's own scope.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void playInOrder(bool shuffled);
    Q_INVOKABLE void radio();

    QString name() const { return QString::fromStdString(m_genre.name); }
    QAbstractItemModel *artistRows() { return &m_artists; }
    QString noticeText() const { return QString::fromStdString(m_notice.value_or(std::string())); }
    int artistCount() const { return static_cast<int>(m_artists.values().size()); }
    QString albumCountText() const;

signals:
    void artistsChanged();
    void noticeChanged();

private:
    void setNotice(std::optional<std::string> notice);

    LibraryContext m_context;
    Genre m_genre;
    AlbumsModel m_albums;
    LibraryRows<Artist> m_artists;
    std::optional<std::string> m_notice;
    int64_t m_generation = 0;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
