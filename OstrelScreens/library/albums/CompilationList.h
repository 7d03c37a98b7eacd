#pragma once
// CompilationList: the server's compilation albums (by various artists, in name order) with the set of
// their ids, filled once per account and shared by the main albums list (which pins compilations to
// the top) and the artists browser.
//
// load(token): nothing once state is ready; else joins the fill that is running, or starts one. The
// fill asks the server for the albums of the compilations filter, sorted by name. An answer is always
// applied (albums, ids, state ready); an error is reported to onServerError and, only while no albums
// are held, sets unreachable or failed; the next load then fills again. However many pages ask at once,
// one request is out. A caller whose token is cancelled leaves at once; the fill goes on while anyone
// waits for it and ends with the list. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/SharedOperation.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif

#include <QCoro/QCoroTask>

#include <unordered_set>
#include <vector>

namespace ostrel {

class CompilationList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model makes the compilation list.")
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)

public:
    explicit CompilationList(LibraryContext context, QObject *parent = nullptr);

    const std::vector<Album> &albums() const { return *m_albums; }
    LoadState state() const { return m_state; }
    const std::unordered_set<ItemID> &ids() const { return m_ids; }
    // Whether a fill is out.
    bool isFilling() const { return m_filling; }

    QCoro::Task<void> load(CancelToken token = {});

    QAbstractItemModel *rows() { return &m_rows; }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }

signals:
    void albumsChanged();
    void stateChanged();
    void idsChanged();

private:
    // The one request of a fill; runs under the fill's own token (cancelled when every caller left or
    // the list went away).
    QCoro::Task<void> fill(CancelToken token);
    void setState(LoadState state);

    LibraryContext m_context;
    AlbumList m_albums = std::make_shared<const std::vector<Album>>(); // the server's answer, shared
    LoadState m_state = LoadState::loading;
    std::unordered_set<ItemID> m_ids;
    bool m_filling = false;
    LibraryRows<Album> m_rows;
    SharedOperation<void> m_running; // last: the fill ends before the state it touches
};

} // namespace ostrel
