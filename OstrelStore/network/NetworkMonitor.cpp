/*
 * Stores each changed value before its signal goes out, so observers that read back see it.
 */
#include "OstrelStore/network/NetworkMonitor.h"

namespace ostrel {

void NetworkMonitor::update(bool isOnline, NetworkKind kind)
{
    if (isOnline != m_isOnline) {
        m_isOnline = isOnline;
        emit isOnlineChanged();
    }
    if (kind != m_kind) {
        m_kind = kind;
        emit kindChanged();
    }
}

} // namespace ostrel
