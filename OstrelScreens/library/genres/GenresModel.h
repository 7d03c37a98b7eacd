#pragma once
// GenresModel: the genres page: the library's genres in the server's order, fetched once.
//
// load(token): nothing once ready; else generation + 1 (applied remembered), state loading, the
// server's genres. An answer applies while its number is above applied and the token is not cancelled
// (applied, genres, ready). An error under the same guard is reported, and sets unreachable or failed
// only while no other load applied meanwhile. No fallback to downloaded music. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif

#include <QCoro/QCoroTask>

#include <cstdint>
#include <vector>

namespace ostrel {

class GenresModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model makes its genres model.")
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)

public:
    explicit GenresModel(LibraryContext context, QObject *parent = nullptr);

    const std::vector<Genre> &genres() const { return m_rows.values(); }
    LoadState state() const { return m_state; }

    QCoro::Task<void> load(CancelToken token = {});
    Q_INVOKABLE void reload();

    QAbstractItemModel *rows() { return &m_rows; }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }

signals:
    void genresChanged();
    void stateChanged();

private:
    void setState(LoadState state);

    LibraryContext m_context;
    LoadState m_state = LoadState::loading;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    LibraryRows<Genre> m_rows; // the genres
    TaskScope m_tasks;         // last: its loads end before the state they touch
};

} // namespace ostrel
