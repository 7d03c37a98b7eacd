/*
 * Sends typed characters and the Up and Down keys to one target among the registered lists,
 * whichever item holds the focus. An event filter on the application sees presses at the window
 * before any item does: a left click picks the target, a key press extends the shared prefix and
 * selects the matching row. Lists can lose their view or window while registered, so the entries
 * are pruned before each use, which may also choose a new target. Whenever another list is
 * clicked, the prefix starts afresh.
 */
#include "OstrelUI/table/TypeSelectCenter.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace ostrel {

namespace {

bool isShownIn(const QQuickItem *view, const QWindow *window)
{
    return view != nullptr && view->window() == window && view->isVisible();
}

// A text field or text area holds the focus: the focused object takes input-method text.
bool isTyping()
{
    QObject *focus = QGuiApplication::focusObject();
    if (focus == nullptr)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    // sendEvent returns after the object has answered, so the query can be read at once; an object
    // that ignores it leaves the value invalid, which reads as false.
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The focus sits inside a popup (a dialog, a menu): its keys are its own.
bool popupHasFocus(const QWindow *window)
{
    const auto *quickWindow = qobject_cast<const QQuickWindow *>(window);
    // Climbs from the focused item through its visual parents; a window that is not a QQuickWindow
    // has no start item and answers false.
    for (QQuickItem *item = quickWindow ? quickWindow->activeFocusItem() : nullptr; item; item = item->parentItem())
        if (item->inherits("QQuickPopupItem"))
            return true;
    return false;
}

QQuickItem *activeFocusItem(const QWindow *window)
{
    const auto *quickWindow = qobject_cast<const QQuickWindow *>(window);
    return quickWindow ? quickWindow->activeFocusItem() : nullptr;
}

// A control outside the list's view holds the keyboard focus (a tab stop: a sidebar row, a grid
// cell): the arrow keys are its own.
bool focusIsElsewhere(QQuickItem *focus, const QQuickItem *view)
{
    // An item that is no tab stop does not claim the arrow keys, so they stay with the list.
    if (focus == nullptr || !focus->activeFocusOnTab())
        return false;
    // The walk starts at the focused item itself, so a focused view counts as inside.
    for (const QQuickItem *item = focus; item; item = item->parentItem())
        if (item == view)
            return false;
    return true;
}

} // namespace

TypeSelectCenter::TypeSelectCenter() = default;

TypeSelectCenter *TypeSelectCenter::shared()
{
    static auto *center = new TypeSelectCenter; // alive for the whole process
    return center;
}

TypeSelectCenter *TypeSelectCenter::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership of the object returned by create() and
    // delete it with itself, while C++ still uses it.
    QJSEngine::setObjectOwnership(shared(), QJSEngine::CppOwnership);
    return shared();
}

void TypeSelectCenter::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
}

void TypeSelectCenter::setClockForTesting(std::function<Date()> now)
{
    m_now = std::move(now);
}

Date TypeSelectCenter::now() const
{
    return m_now ? m_now() : Date::now();
}

bool TypeSelectCenter::isRegistered(const TypeSelectList *list) const
{
    return std::any_of(m_lists.begin(), m_lists.end(), [&](const auto &entry) { return entry == list; });
}

void TypeSelectCenter::registerList(TypeSelectList *list)
{
    // Installed with the first registration that finds an application object; the flag keeps later
    // ones from installing it again.
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    prune();
    if (!isRegistered(list))
        m_lists.emplace_back(list);
    // The first list becomes the target even while hidden; handleKey checks visibility at each
    // key.
    if (!m_target)
        setTarget(list);
}

void TypeSelectCenter::unregisterList(TypeSelectList *list)
{
    // Erased before prune() runs, which would otherwise be able to choose this list again.
    std::erase_if(m_lists, [&](const auto &entry) { return entry == list; });
    if (m_target == list) {
        m_target = nullptr; // the list may be going away: it is not told
        resetBuffer();
    }
    prune();
}

void TypeSelectCenter::prune()
{
    std::erase_if(m_lists, [](const auto &entry) { return !entry || !entry->view() || !entry->view()->window(); });
    // Only a missing view or window costs a list its role. A hidden target keeps it, and its keys
    // pass through until it is shown again.
    if (m_target && (!m_target->view() || !m_target->view()->window()))
        setTarget(nullptr);
    if (!m_target) {
        for (const auto &entry : m_lists) {
            if (entry->view()->isVisible()) {
                setTarget(entry);
                break;
            }
        }
    }
}

void TypeSelectCenter::setTarget(TypeSelectList *list)
{
    if (list == m_target)
        return;
    TypeSelectList *old = m_target;
    // Stored before either signal, so slots that ask for the target already see the new one.
    m_target = list;
    if (old)
        emit old->isTargetChanged();
    if (list)
        emit list->isTargetChanged();
}

void TypeSelectCenter::resetBuffer()
{
    if (m_buffer == TypeSelectBuffer{})
        return;
    m_buffer.reset();
    emit prefixChanged();
}

// True consumes the key; false lets it travel on to the focused item. The checks run from the
// window down to the character, so the buffer is touched only once the key is known to belong to
// the list.
bool TypeSelectCenter::handleKey(QWindow *window, const QKeyEvent &event)
{
    if (m_paused || window == nullptr || window != QGuiApplication::focusWindow())
        return false;
    const QWindow *modal = QGuiApplication::modalWindow();
    if ((modal != nullptr && modal != window) || popupHasFocus(window))
        return false;
    // Shift is left out of the mask, so capitals and shifted signs still type.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (isTyping())
        return false;
    prune();
    TypeSelectList *target = m_target;
    if (target == nullptr || !isShownIn(target->view(), window))
        return false;
    if (target->hasStep() && (event.key() == Qt::Key_Up || event.key() == Qt::Key_Down)) {
        // Unless the list was clicked while that control held the focus: the click was the later choice.
        QQuickItem *focus = activeFocusItem(window);
        // m_focusAtClick is the item that had the focus when the list was last clicked; if it
        // still has it, the arrows step the list, and once the focus moves to another outside
        // control they go there.
        if (focusIsElsewhere(focus, target->view()) && focus != m_focusAtClick)
            return false;
        // Stepping ends the prefix, so the next letter starts a new search.
        resetBuffer();
        target->step(event.key() == Qt::Key_Up ? -1 : 1);
        return true;
    }
    // Counted in code points, so a character stored as a surrogate pair is one; a lone Shift has
    // no text and is refused here.
    const QList<uint> characters = event.text().toUcs4();
    if (characters.size() != 1)
        return false;
    const uint c = characters.front();
    // Return, Tab and Escape arrive as control characters, such as 0x0D for Return, and must reach
    // the focused item.
    const bool isFunctionKey = c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF);
    if (isFunctionKey)
        return false;
    const Date time = now();
    // A space belongs to the prefix only while typing continues, as in "abbey r"; otherwise it
    // stays free for the focused control.
    if (c == 0x20 && !m_buffer.continues(time))
        return false;
    const std::string prefix = m_buffer.type(event.text().toStdString(), time);
    emit prefixChanged();
    const int64_t count = target->count();
    // The key has already changed the prefix, so it is consumed even when the list is empty or no
    // row matches.
    if (count <= 0)
        return true;
    const auto name = [target](int64_t row) { return target->key(row); };
    const std::optional<int64_t> row =
        target->hasListedFirst() ? TypeSelectBuffer::firstMatchSkipping(
                                       prefix, 0, count, [target](int64_t r) { return target->listedFirst(r); }, name)
                                 : TypeSelectBuffer::firstMatch(prefix, 0, count, name);
    if (row)
        target->select(*row);
    return true;
}

void TypeSelectCenter::handleClick(QWindow *window, QPointF scenePosition)
{
    prune();
    TypeSelectList *winner = nullptr;
    double winnerArea = 0;
    for (const auto &entry : m_lists) {
        QQuickItem *view = entry->view();
        if (!isShownIn(view, window))
            continue;
        const QRectF area = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
        if (!area.contains(scenePosition))
            continue;
        const double size = area.width() * area.height();
        // The smallest view under the pointer wins, so a nested list beats its container: 200×600
        // (120000) beats 800×600 (480000). With equal areas the earlier entry stays.
        if (winner == nullptr || size < winnerArea) {
            winner = entry;
            winnerArea = size;
        }
    }
    // The filter runs before the click is delivered, so this is the focus from before the click. A
    // click outside the lists clears it.
    m_focusAtClick = winner != nullptr ? activeFocusItem(window) : nullptr;
    // Clicking the current target again keeps its prefix.
    if (winner != nullptr && winner != m_target) {
        setTarget(winner);
        resetBuffer();
    }
}

bool TypeSelectCenter::eventFilter(QObject *watched, QEvent *event)
{
    // Each event reaches the filter once for its window and again for each item it is delivered
    // to; only the window's delivery counts.
    if (!watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    if (event->type() == QEvent::KeyPress)
        return handleKey(window, *static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The press is only observed: the filter goes on to return false, so the clicked item
        // still receives it.
        if (mouse->button() == Qt::LeftButton)
            handleClick(window, mouse->scenePosition());
    }
    return false;
}

} // namespace ostrel
