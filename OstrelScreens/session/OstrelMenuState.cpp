#include "OstrelScreens/session/OstrelMenuState.h"

namespace ostrel {

void OstrelMenuState::attach(SessionModel *session)
{
    m_session = session;
    const bool hasSession = session != nullptr;
    if (hasSession == m_hasSession)
        return;
    m_hasSession = hasSession;
    Q_EMIT snapshotChanged();
}

} // namespace ostrel
