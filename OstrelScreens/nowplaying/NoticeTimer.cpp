/*
 * Shows a notice for a limited time by remembering which text has been hidden. setNotice()
 * replaces the running count with a new one, and hideLater() ends it by marking its text as
 * hidden, which makes shown() empty.
 */
#include "OstrelScreens/nowplaying/NoticeTimer.h"

#include "OstrelPlatform/async/OwnerGuard.h"

namespace ostrel {

namespace {

const Clock *noticeTestClock = nullptr;

const Clock &noticeClock()
{
    static const SteadyClock steady;
    return noticeTestClock ? *noticeTestClock : steady;
}

} // namespace

NoticeTimer::NoticeTimer(QObject *parent) : QObject(parent) {}

NoticeTimer::~NoticeTimer() = default;

void NoticeTimer::setClockForTesting(const Clock *clock)
{
    noticeTestClock = clock;
}

void NoticeTimer::setNotice(const QString &notice)
{
    if (notice == m_notice)
        return;
    const QString before = shown();
    m_notice = notice;
    // The old count goes first: with A set at 0 s and B at 3 s, A's count ends unfinished and B is
    // hidden at 7 s.
    m_count.reset();
    if (notice.isEmpty()) {
        m_hidden.clear();
    } else {
        m_count = std::make_unique<TaskScope>();
        m_count->start(hideLater(notice, m_count->token()));
    }
    emit noticeChanged();
    if (shown() != before)
        emit shownChanged();
}

void NoticeTimer::setHidden(const QString &hidden)
{
    const QString before = shown();
    m_hidden = hidden;
    if (shown() != before)
        emit shownChanged();
}

// The notice is taken by value because the coroutine outlives the caller's reference.
QCoro::Task<void> NoticeTimer::hideLater(QString notice, CancelToken token)
{
    OwnerGuard guard(this, token);
    co_await sleepFor(noticeClock(), shownFor, token);
    guard.check();
    setHidden(notice);
}

} // namespace ostrel
