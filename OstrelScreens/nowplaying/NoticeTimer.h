#pragma once
// NoticeTimer: how long the Now Playing page shows the player's notice. `shown` is `notice` until it has
// stood for 4 s, then "" (that text is now hidden). A different notice restarts the count; the same
// text raised again after the notice was cleared shows again (clearing forgets the hidden text), while
// the same text standing unchanged stays hidden. The count runs on a steady clock, or on the clock a
// test sets before the timers are made. Main thread.
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/TaskScope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ostrel {

class NoticeTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString shown READ shown NOTIFY shownChanged)

public:
    static constexpr std::chrono::milliseconds shownFor{4000};

    explicit NoticeTimer(QObject *parent = nullptr);
    ~NoticeTimer() override;

    QString notice() const { return m_notice; }
    void setNotice(const QString &notice);
    QString shown() const { return m_notice != m_hidden ? m_notice : QString(); }

    static void setClockForTesting(const Clock *clock);

signals:
    void noticeChanged();
    void shownChanged();

private:
    void setHidden(const QString &hidden);
    QCoro::Task<void> hideLater(QString notice, CancelToken token);

    QString m_notice;
    QString m_hidden;
    std::unique_ptr<TaskScope> m_count; // last: the count ends before the state it touches
};

} // namespace ostrel
