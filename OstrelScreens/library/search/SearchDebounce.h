#pragma once
// SearchDebounce: the search page's search as the user types, over the account's SearchModel.
//
// When it is given a model, and at every change of the model's query after that:
//   1. the pending wait (if any) is cancelled;
//   2. the model's generation is raised, so an answer still out for an older text is dropped;
//   3. a query that is not blank after trimming waits 0.3 s on the steady clock (a newer change cancels
//      the wait, and with it this search);
//   4. the model searches (a blank query: the model clears its results without asking the server).
// So three keys typed within 0.3 s of each other send one search, 0.3 s after the last. Taking the
// model away or destroying the object cancels a pending wait; the model keeps its query and results.
// Main thread.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "OstrelScreens/library/search/SearchModel.h"

#ifndef Q_MOC_RUN
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/TaskScope.h"
#endif

#include <QCoro/QCoroTask>

#include <chrono>

namespace ostrel {

class SearchDebounce : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::SearchModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    static constexpr std::chrono::milliseconds pause{300};

    explicit SearchDebounce(QObject *parent = nullptr);
    ~SearchDebounce() override;

    SearchModel *model() const { return m_model; }
    void setModel(SearchModel *model);

    // Tests: the clock the pause runs on (none: the steady clock). Main thread.
    static void setClockForTesting(const Clock *clock);

signals:
    void modelChanged();

private:
    void restart();
    static QCoro::Task<void> run(QPointer<SearchModel> model, CancelToken token);

    QPointer<SearchModel> m_model;
    QMetaObject::Connection m_queryConnection;
    CancelSource m_pending;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
