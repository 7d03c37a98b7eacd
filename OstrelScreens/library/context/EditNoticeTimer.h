#pragma once
// EditNoticeTimer: how long an edit notice stays. While `edits` holds a notice, the timer runs for
// `interval` (4 s) and then clears it. A new notice text restarts it, so each distinct text shows for
// the full time; the same text written again is no change (the edits tell nobody) and does not restart
// it; a notice cleared meanwhile stops it. EditNotice.qml shows the pill and runs one of these while the
// page is shown. Main thread.
#include "OstrelScreens/library/context/LibraryEdits.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class EditNoticeTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::LibraryEdits *edits READ edits WRITE setEdits NOTIFY editsChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    static constexpr int noticeMilliseconds = 4000;

    explicit EditNoticeTimer(QObject *parent = nullptr);
    ~EditNoticeTimer() override;

    LibraryEdits *edits() const { return m_edits; }
    void setEdits(LibraryEdits *edits);
    int interval() const { return m_timer.interval(); }
    void setInterval(int milliseconds);
    bool isRunning() const { return m_timer.isActive(); }
    // Milliseconds until the notice clears; -1 when not running.
    int remainingTime() const { return m_timer.remainingTime(); }

signals:
    void editsChanged();
    void intervalChanged();
    void runningChanged();

private:
    void follow();
    void expire();

    QPointer<LibraryEdits> m_edits;
    QMetaObject::Connection m_watch;
    QTimer m_timer;
};

} // namespace ostrel
