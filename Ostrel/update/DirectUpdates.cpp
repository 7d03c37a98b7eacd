/*
 * Carries the updater's can-check reports to a property on the main thread. Construction starts
 * the updater; its handler queues each report, and the setter stores it and signals a real change.
 * Check requests go straight to the updater.
 */
#include "Ostrel/update/DirectUpdates.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace ostrel {

DirectUpdates::DirectUpdates(QObject *parent) : DirectUpdates(std::make_unique<NullUpdater>(), parent) {}

DirectUpdates::DirectUpdates(std::unique_ptr<SoftwareUpdater> updater, QObject *parent)
    : QObject(parent), m_updater(std::move(updater))
{
    QPointer<DirectUpdates> self(this);
    // NullUpdater calls this handler inside start(), yet the queued call runs later, and its false
    // equals the initial flag, so nothing is signalled.
    m_updater->start([self](std::optional<bool> value) {
        const bool canCheck = value.value_or(false);
        // A QPointer is only read on the main thread: post first, check there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, canCheck] {
                if (self)
                    self->setCanCheckForUpdates(canCheck);
            },
            Qt::QueuedConnection);
    });
}

DirectUpdates::~DirectUpdates() = default;

void DirectUpdates::checkForUpdates()
{
    m_updater->checkForUpdates();
}

void DirectUpdates::setCanCheckForUpdates(bool value)
{
    if (value == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = value;
    Q_EMIT canCheckForUpdatesChanged();
}

} // namespace ostrel
