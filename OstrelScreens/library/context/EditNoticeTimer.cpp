/*
 * Ties one restartable single-shot timer to the notice of a LibraryEdits: noticeChanged leads to
 * follow, which starts or stops the timer, and the timeout leads to expire, which clears the
 * notice.
 */
#include "OstrelScreens/library/context/EditNoticeTimer.h"

#include "OstrelScreens/library/context/LibraryEdits.h"

namespace ostrel {

EditNoticeTimer::EditNoticeTimer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a restart is exact: a new text gets its full time
    m_timer.setInterval(noticeMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &EditNoticeTimer::expire);
}

EditNoticeTimer::~EditNoticeTimer() = default;

void EditNoticeTimer::setEdits(LibraryEdits *edits)
{
    if (edits == m_edits)
        return;
    // The old edits are let go first, or their notices would go on driving the timer.
    disconnect(m_watch);
    m_edits = edits;
    if (m_edits)
        m_watch = connect(m_edits, &LibraryEdits::noticeChanged, this, &EditNoticeTimer::follow);
    follow();
    Q_EMIT editsChanged();
}

void EditNoticeTimer::setInterval(int milliseconds)
{
    if (milliseconds == m_timer.interval())
        return;
    m_timer.setInterval(milliseconds);
    Q_EMIT intervalChanged();
}

void EditNoticeTimer::follow()
{
    const bool wasRunning = m_timer.isActive();
    if (m_edits && m_edits->notice())
        m_timer.start(); // restarts a running timer: a new text gets the full time
    else
        m_timer.stop();
    if (wasRunning != m_timer.isActive())
        Q_EMIT runningChanged();
}

void EditNoticeTimer::expire()
{
    // A single-shot timer is already inactive at its timeout, so follow would see no change; the
    // signal has to come from here.
    Q_EMIT runningChanged();
    if (m_edits)
        m_edits->clearNotice();
}

} // namespace ostrel
