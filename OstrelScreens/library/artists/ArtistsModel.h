#pragma once
// ArtistsModel: the artists page of the library: the server's album artists, fetched once for the
// account, falling back to the artists of the downloaded music when the server cannot be reached or
// when the library shows downloaded music only, with the letter index of the page's jump bar.
//
// served, loaded, fellBack: what the server sent (its order), whether a list was ever applied, and
// whether the page shows downloaded artists because the first load could not reach the server.
// artists(): served, unless the shared downloaded-only switch is on or the model fell back: then the
// downloaded artists sorted by sortName, else name (localized standard order; ties keep the download
// store's order). index(): each index letter -> the first artist with it in artists().
//
// load(token):
//   - downloaded-only: state ready, nothing asked;
//   - loaded: fellBack false, state ready, nothing asked (the list is fetched once);
//   - else generation + 1 (this load's number; applied remembered as its starting mark), state
//     loading, fellBack false, then the server's album artists. An answer applies while its number is
//     above applied and the token is not cancelled: applied, served, loaded, state ready. An error under
//     the same guard: when another load applied meanwhile, it is only reported; unreachable with
//     downloaded artists falls back (fellBack, ready, not reported); anything else is reported and
//     sets unreachable or failed. A stale or cancelled answer or error changes nothing.
// Reporting goes to the context's onServerError, which may sign the user out and end the session: the
// model checks it is still alive after every await and every report. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif
#include "OstrelScreens/library/context/DownloadedOnly.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ostrel {

class ArtistsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model makes its artists model.")
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(bool fellBack READ fellBack NOTIFY fellBackChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QVariantMap index READ indexMap NOTIFY shownChanged)
    Q_PROPERTY(bool showsDownloadedOnly READ showsDownloadedOnly WRITE setShowsDownloadedOnly NOTIFY
                   showsDownloadedOnlyChanged)

public:
    ArtistsModel(LibraryContext context, DownloadedOnly *downloadedOnly, QObject *parent = nullptr);

    const std::vector<Artist> &served() const { return m_served; }
    bool loaded() const { return m_loaded; }
    bool fellBack() const { return m_fellBack; }
    LoadState state() const { return m_state; }
    std::vector<Artist> artists() const;
    std::map<std::string, ItemID> index() const;
    bool showsDownloadedOnly() const { return m_downloadedOnly->isOn(); }
    void setShowsDownloadedOnly(bool on) { m_downloadedOnly->setOn(on); }

    QCoro::Task<void> load(CancelToken token = {});
    // Starts load() in the model's own scope (the page's appearance).
    Q_INVOKABLE void reload();

    QAbstractItemModel *rows() { return &m_rows; }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }
    QVariantMap indexMap() const { return letterIndexMap(index()); }

signals:
    void servedChanged();
    void loadedChanged();
    void fellBackChanged();
    void stateChanged();
    void showsDownloadedOnlyChanged();
    // The shown list (artists(), index()) may have changed.
    void shownChanged();

private:
    void setServed(std::vector<Artist> served);
    void setLoaded(bool loaded);
    void setFellBack(bool fellBack);
    void setState(LoadState state);
    void refreshShown();

    LibraryContext m_context;
    DownloadedOnly *m_downloadedOnly; // the library model's; outlives this model
    std::vector<Artist> m_served;
    bool m_loaded = false;
    bool m_fellBack = false;
    LoadState m_state = LoadState::loading;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    LibraryRows<Artist> m_rows;
    TaskScope m_tasks; // last: its loads end before the state they touch
};

} // namespace ostrel
