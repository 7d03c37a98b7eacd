/*
 * Stores what a page publishes about itself and signals changes, so that bindings in the
 * surrounding shell follow. Setters drop values equal to the stored one. The title and subtitle
 * share one signal, as do the actions, their style and their visibility.
 */
#include "OstrelUI/shell/PageChrome.h"

#include "OstrelUI/environment/QmlValues.h"

namespace ostrel {

OstrelPageChrome *OstrelPageChrome::of(QObject *page)
{
    if (!page)
        return nullptr;
    const auto function = QQmlAttachedPropertiesFunc(&OstrelPageChrome::qmlAttachedProperties);
    return qobject_cast<OstrelPageChrome *>(qmlAttachedPropertiesObject(page, function, true));
}

void OstrelPageChrome::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void OstrelPageChrome::setSubtitle(const QVariant &subtitle)
{
    const QVariant plain = plainValue(subtitle);
    // Stored as text or as an invalid variant, so the number 5 and the text "5" count as the same
    // subtitle, while an absent subtitle and an empty one stay different.
    const QVariant value = plain.isValid() ? QVariant(plain.toString()) : QVariant();
    if (value.isValid() == m_subtitle.isValid() && value == m_subtitle)
        return;
    m_subtitle = value;
    emit titleChanged();
}

void OstrelPageChrome::setPushed(bool pushed)
{
    if (pushed == m_pushed)
        return;
    m_pushed = pushed;
    emit pushedChanged();
}

void OstrelPageChrome::setActions(QQmlComponent *actions)
{
    if (actions == m_actions)
        return;
    // Without this, the later destruction of the replaced component would clear the actions that
    // took its place.
    if (m_actions)
        disconnect(m_actions, &QObject::destroyed, this, nullptr);
    m_actions = actions;
    // A page's actions go with the page that made them (Albums' sort menu when Artists takes its place
    // on the same page): a Binding gives nothing back when it is destroyed, so tell the shell here.
    if (actions)
        connect(actions, &QObject::destroyed, this, [this] {
            m_actions = nullptr;
            emit actionsChanged();
        });
    emit actionsChanged();
}

void OstrelPageChrome::setActionStyle(int style)
{
    // A style outside 0 to 2 is ignored and the previous one stays in force.
    if (style < group() || style > bare() || style == m_actionStyle)
        return;
    m_actionStyle = style;
    emit actionsChanged();
}

void OstrelPageChrome::setShowsActions(bool shows)
{
    if (shows == m_showsActions)
        return;
    m_showsActions = shows;
    emit actionsChanged();
}

bool OstrelPageChrome::sameTitle(const QString &title, const QVariant &subtitle) const
{
    const QVariant other = plainValue(subtitle);
    // Validity is compared before the text because an absent subtitle also converts to an empty
    // string and would otherwise match an empty subtitle.
    if (title != m_title || other.isValid() != m_subtitle.isValid())
        return false;
    return !other.isValid() || other.toString() == m_subtitle.toString();
}

} // namespace ostrel
