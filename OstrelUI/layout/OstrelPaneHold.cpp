/*
 * Answers a width decision from the held answers when they have its kind, else from the threshold,
 * and notes either answer in the shared memo, from which a scope takes its next held answers.
 */
#include "OstrelUI/layout/OstrelPaneHold.h"

#include <QMetaEnum>

namespace ostrel {

bool OstrelPaneHold::decide(Decision kind, double width, double threshold) const
{
    const auto held = m_held.find(kind);
    const bool result = held != m_held.end() ? held->second : width >= threshold;
    if (m_memo)
        m_memo->last[kind] = result;
    return result;
}

std::function<void(const QString &)> &OstrelPaneHold::log()
{
    // Created on first use and returned by reference, so assigning to log() sets the one sink that
    // all holds share.
    static std::function<void(const QString &)> sink;
    return sink;
}

QString describe(const OstrelPaneHold::Answers &answers)
{
    const auto names = QMetaEnum::fromType<OstrelPaneHold::Decision>();
    QStringList parts;
    for (const auto &[kind, answer] : answers)
        parts << QStringLiteral("%1: %2").arg(QLatin1String(names.valueToKey(int(kind))),
                                              answer ? QStringLiteral("true") : QStringLiteral("false"));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace ostrel
