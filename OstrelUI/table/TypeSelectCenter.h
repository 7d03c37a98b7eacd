#pragma once
// TypeSelectCenter: the one application-wide type-to-select coordinator. It watches key presses and
// mouse presses of every window (an event filter on the application, installed with the first list
// and kept for the life of the process), chooses which registered TypeSelectList receives the typed
// letters, keeps the typed prefix (TypeSelectBuffer: keystrokes less than a second apart join) and
// asks that list to select the first row whose key starts with the prefix.
//
// The target: the list last clicked in (the smallest list under the click, so a table inside a
// larger list wins), else the first registered list whose view is visible. A key is taken only when
// type-to-select is not paused, its window is the focus window and no other window is modal, no
// popup holds the focus, Ctrl, Alt and Meta are up (Shift may be down), no text is being typed (the
// focused item takes input-method text), and the target's view is visible in that window. Then: Up
// and Down step the target (when it steps; not while a control outside its view holds the keyboard
// focus, whose arrow keys they are, unless the list was clicked since) and reset the prefix; control characters and function
// keys are left alone; a space is taken only while a prefix is being typed; any other character
// extends or starts the prefix, and the key is taken whether or not a row matches. Lists are held
// through weak pointers: a list or view that goes away is dropped.
//
// Main thread only.
// moc reads headers as C++17 and cannot parse the JSON codec's concepts; it needs none of these.
#ifndef Q_MOC_RUN
#include "OstrelCore/library/TypeSelectBuffer.h"
#endif
#include "OstrelUI/table/TypeSelectList.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWindow;

namespace ostrel {

class TypeSelectCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool paused READ isPaused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(QString prefix READ prefixText NOTIFY prefixChanged)

public:
    static TypeSelectCenter *shared();
    static TypeSelectCenter *create(QQmlEngine *, QJSEngine *);

    void registerList(TypeSelectList *list);
    void unregisterList(TypeSelectList *list);
    TypeSelectList *target() const { return m_target; }
    bool isRegistered(const TypeSelectList *list) const;

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    QString prefixText() const { return QString::fromStdString(m_buffer.prefix); }

    // The clock of the one-second join; tests set their own (none restores the wall clock).
    void setClockForTesting(std::function<Date()> now);

    // The two handlers, as the event filter calls them: whether the key was taken.
    bool handleKey(QWindow *window, const QKeyEvent &event);
    void handleClick(QWindow *window, QPointF scenePosition);

signals:
    void pausedChanged();
    void prefixChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TypeSelectCenter();
    void prune();
    void setTarget(TypeSelectList *list);
    void resetBuffer();
    Date now() const;

    std::vector<QPointer<TypeSelectList>> m_lists;
    QPointer<TypeSelectList> m_target;
    // The item that held the keyboard focus when a list was last clicked (none after a click elsewhere).
    QPointer<QQuickItem> m_focusAtClick;
    TypeSelectBuffer m_buffer;
    bool m_filterInstalled = false;
    bool m_paused = false;
    std::function<Date()> m_now;
};

} // namespace ostrel
