/*
 * Ties a model to the page through one history follow and one keyed refresh task. stop() gives up
 * both before another model is taken or the object goes.
 */
#include "OstrelScreens/home/HomeLoads.h"

namespace ostrel {

HomeLoads::HomeLoads(QObject *parent) : QObject(parent) {}

HomeLoads::~HomeLoads()
{
    stop();
}

void HomeLoads::stop()
{
    m_refresh.reset();
    if (m_model)
        m_model->endFollowingHistory();
    m_model = nullptr;
}

void HomeLoads::setModel(HomeModel *model)
{
    if (model == m_model)
        return;
    stop();
    m_model = model;
    if (model) {
        model->beginFollowingHistory();
        const QPointer<HomeModel> guarded(model);
        m_refresh = std::make_unique<KeyedTask<int64_t>>(
            [guarded](int64_t, CancelToken token) -> QCoro::Task<void> {
                // The model may be gone by the time the task runs; an empty coroutine then stands
                // in for the refresh.
                if (!guarded)
                    return []() -> QCoro::Task<void> { co_return; }();
                return guarded->refresh(std::move(token));
            },
            model->lifeToken());
        m_refresh->setKey(m_revision);
    }
    Q_EMIT modelChanged();
}

void HomeLoads::setRevision(qint64 revision)
{
    if (revision == m_revision)
        return;
    // Stored even without a model, so that setModel later keys its first refresh with the current
    // revision.
    m_revision = revision;
    if (m_refresh && m_model)
        m_refresh->setKey(m_revision);
    Q_EMIT revisionChanged();
}

} // namespace ostrel
