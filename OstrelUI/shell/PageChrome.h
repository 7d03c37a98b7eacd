#pragma once
// OstrelPageChrome: what a page contributes to the window around it, attached to the page's root
// item. The shell reads it from the current page of the selected tab (see ShellLayout.h):
//
//     Item {   // a page pushed onto a tab's stack
//         OstrelPageChrome.title: "Albums"
//         OstrelPageChrome.pushed: true
//         OstrelPageChrome.actionStyle: OstrelPageChrome.group
//         OstrelPageChrome.actions: Component { Row { OstrelSymbol { symbol: "ellipsis" } } }
//     }
//
// `showsActions` false publishes no actions (as if none were given). Two titles are equal when title
// and subtitle are (an absent subtitle equals only an absent one). Main thread only.
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QVariant>
#include <QtQml/qqml.h>

namespace ostrel {

class OstrelPageChrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OstrelPageChrome is an attached type")
    QML_ATTACHED(OstrelPageChrome)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QVariant subtitle READ subtitle WRITE setSubtitle NOTIFY titleChanged)
    Q_PROPERTY(bool pushed READ pushed WRITE setPushed NOTIFY pushedChanged)
    Q_PROPERTY(QQmlComponent *actions READ actions WRITE setActions NOTIFY actionsChanged)
    Q_PROPERTY(int actionStyle READ actionStyle WRITE setActionStyle NOTIFY actionsChanged)
    Q_PROPERTY(bool showsActions READ showsActions WRITE setShowsActions NOTIFY actionsChanged)
    Q_PROPERTY(bool hasActions READ hasActions NOTIFY actionsChanged)
    Q_PROPERTY(int group READ group CONSTANT)
    Q_PROPERTY(int single READ single CONSTANT)
    Q_PROPERTY(int bare READ bare CONSTANT)

public:
    using QObject::QObject;
    static OstrelPageChrome *qmlAttachedProperties(QObject *page) { return new OstrelPageChrome(page); }
    // The chrome of a page, made when missing; null for no page.
    static OstrelPageChrome *of(QObject *page);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QVariant subtitle() const { return m_subtitle; }
    void setSubtitle(const QVariant &subtitle);
    bool pushed() const { return m_pushed; }
    void setPushed(bool pushed);
    QQmlComponent *actions() const { return m_actions; }
    void setActions(QQmlComponent *actions);
    int actionStyle() const { return m_actionStyle; }
    void setActionStyle(int style);
    bool showsActions() const { return m_showsActions; }
    void setShowsActions(bool shows);
    bool hasActions() const { return m_actions && m_showsActions; }

    static int group() { return 0; }
    static int single() { return 1; }
    static int bare() { return 2; }

    // Window titles compare by title and subtitle.
    Q_INVOKABLE bool sameTitle(const QString &title, const QVariant &subtitle) const;

signals:
    void titleChanged();
    void pushedChanged();
    void actionsChanged();

private:
    QString m_title;
    QVariant m_subtitle;
    bool m_pushed = false;
    QPointer<QQmlComponent> m_actions;
    int m_actionStyle = 0;
    bool m_showsActions = true;
};

} // namespace ostrel
