/*
 * Treats the window as covered while a set of cover objects is not empty, and signals only when
 * that answer flips. A CoversWindow enters the set when activated and leaves it when deactivated
 * or destroyed, so no dangling pointer to it stays behind.
 */
#include "OstrelUI/shell/ModalCover.h"

namespace ostrel {

ModalCover *ModalCover::shared()
{
    static ModalCover *const instance = new ModalCover();
    return instance;
}

ModalCover *ModalCover::create(QQmlEngine *, QJSEngine *)
{
    // The static pointer keeps this object for the whole process, so the QML engine must not
    // delete it.
    QJSEngine::setObjectOwnership(shared(), QJSEngine::CppOwnership);
    return shared();
}

void ModalCover::setCovering(const QObject *cover, bool covers)
{
    const bool was = covering();
    if (covers)
        m_covers.insert(cover);
    else
        m_covers.remove(cover);
    if (was != covering())
        emit coveringChanged();
}

CoversWindow::CoversWindow(QObject *parent) : QObject(parent) {}

CoversWindow::~CoversWindow()
{
    if (m_active)
        ModalCover::shared()->setCovering(this, false);
}

void CoversWindow::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    ModalCover::shared()->setCovering(this, active);
    emit activeChanged();
}

} // namespace ostrel
