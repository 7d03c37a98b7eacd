/*
 * Turns query changes of a SearchModel into delayed searches. A changed query or a newly set model
 * leads to restart(), which cancels the previous run() and starts another; run() raises the
 * generation, waits, then hands over to the model's search().
 */
#include "OstrelScreens/library/search/SearchDebounce.h"

#include "OstrelCore/library/NameRules.h"

namespace ostrel {

namespace {

const Clock *searchTestClock = nullptr;

const Clock &pauseClock()
{
    static const SteadyClock steady;
    return searchTestClock ? *searchTestClock : steady;
}

} // namespace

SearchDebounce::SearchDebounce(QObject *parent) : QObject(parent) {}

SearchDebounce::~SearchDebounce()
{
    m_pending.cancel();
}

void SearchDebounce::setClockForTesting(const Clock *clock)
{
    searchTestClock = clock;
}

void SearchDebounce::setModel(SearchModel *model)
{
    if (model == m_model)
        return;
    disconnect(m_queryConnection);
    m_model = model;
    if (m_model)
        m_queryConnection = connect(m_model, &SearchModel::queryChanged, this, &SearchDebounce::restart);
    restart();
    Q_EMIT modelChanged();
}

void SearchDebounce::restart()
{
    m_pending.cancel();
    // run() passes this source's token on to search(), so the next restart cancels the older run
    // whether it is still waiting or already asking the server.
    m_pending = CancelSource(m_tasks.token());
    if (m_model)
        m_tasks.start(run(m_model, m_pending.token()));
}

QCoro::Task<void> SearchDebounce::run(QPointer<SearchModel> model, CancelToken token)
{
    model->raiseGeneration();
    if (!trimmedWhitespaceAndNewlines(model->query()).empty()) {
        try {
            co_await sleepFor(pauseClock(), pause, token);
        } catch (const CancellationError &) {
            co_return;
        }
    }
    // The model can be destroyed during the wait; the QPointer is then null.
    if (token.isCancelled() || !model)
        co_return;
    co_await model->search(token);
}

} // namespace ostrel
