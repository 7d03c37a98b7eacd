#pragma once
// OstrelMenuState: what the menu commands of the window show, published as one snapshot that follows
// the attached session: with no session every flag is off. The assembly attaches each new session
// and detaches (attach(nullptr)) before dropping one. Main thread.
#include "OstrelScreens/session/SessionModel.h"

#include <QObject>
#include <QPointer>

namespace ostrel {

class OstrelMenuState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY snapshotChanged)

public:
    using QObject::QObject;

    void attach(SessionModel *session);
    SessionModel *session() const { return m_session; }
    // The session-dependent items (sign-out, the library and playback menus) are enabled.
    bool hasSession() const { return m_hasSession; }

signals:
    void snapshotChanged();

private:
    QPointer<SessionModel> m_session;
    bool m_hasSession = false;
};

} // namespace ostrel
