/*
 * Keeps a copy of the stored play-on settings, writes edits back to the store and follows changes
 * made there. The setters copy the current settings, change one field and pass the result to
 * update, which stores it and signals a difference. Store observers queue a reload onto the
 * model's thread, where the stored values are read again. The computer's name is held in memory
 * and serves as the fallback for the player name.
 */
#include "OstrelScreens/settings/RemoteSettingsModel.h"

#include "OstrelScreens/library/context/AssignChanged.h"

#include <QMetaObject>
#include <QPointer>

#include <array>

namespace ostrel {

namespace {

// The keys RemoteSettings keeps its three values under.
constexpr std::array<const char *, 3> settingsKeys = {"remoteAvailable", "remotePlayerName", "remoteSpeakerMode"};

} // namespace

// The settings and the device id are loaded through m_store, so it has to be declared, and thus
// initialised, before them. The store must not be null.
RemoteSettingsModel::RemoteSettingsModel(std::shared_ptr<SettingsStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_settings(RemoteSettings::load(*m_store)),
      m_deviceID(RemoteSettings::deviceID(*m_store))
{
    for (const char *key : settingsKeys) {
        const auto id = m_store->observe(key, [self = QPointer(this)](const std::string &) {
            // Changes may come from any thread; the model lives on the main thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    // The model may be destroyed between the queuing and the run of this call; the
                    // QPointer is null then.
                    if (self)
                        self->reload();
                },
                Qt::QueuedConnection);
        });
        m_observers.push_back(id);
    }
}

RemoteSettingsModel::~RemoteSettingsModel()
{
    // The store is shared and can outlive the model, so its callbacks are taken back here.
    for (const auto id : m_observers)
        m_store->unobserve(id);
}

void RemoteSettingsModel::setAvailable(bool on)
{
    RemoteSettings next = m_settings;
    next.available = on;
    update(std::move(next));
}

void RemoteSettingsModel::setCustomName(std::optional<std::string> name)
{
    RemoteSettings next = m_settings;
    next.customName = std::move(name);
    update(std::move(next));
}

void RemoteSettingsModel::setSpeakerMode(bool on)
{
    RemoteSettings next = m_settings;
    next.speakerMode = on;
    update(std::move(next));
}

void RemoteSettingsModel::update(RemoteSettings next)
{
    const bool differs = next != m_settings;
    m_settings = std::move(next);
    // The member is replaced before the save, so a reload set off by this very save compares
    // against the new values.
    m_settings.save(*m_store);
    if (differs)
        emit changed();
}

QString RemoteSettingsModel::customNameText() const
{
    return m_settings.customName ? QString::fromStdString(*m_settings.customName) : QString();
}

QString RemoteSettingsModel::playerName() const
{
    return QString::fromStdString(m_settings.playerName(m_computerName.toStdString()));
}

void RemoteSettingsModel::setComputerName(const QString &name)
{
    // An empty name is ignored, which keeps the last known one, or the initial "Computer", as the
    // fallback.
    if (name.isEmpty() || name == m_computerName)
        return;
    m_computerName = name;
    emit changed();
}

QString RemoteSettingsModel::commitPlayerName(const QString &draft)
{
    const QString trimmed = draft.trimmed();
    // "  Den " is stored as "Den"; a draft of nothing but spaces clears the custom name.
    setCustomName(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed.toStdString()));
    return customNameText();
}

void RemoteSettingsModel::reload()
{
    RemoteSettings stored = RemoteSettings::load(*m_store);
    // The signal depends on this answer, so a reload that brings nothing new stays silent, even
    // when one save queued several.
    if (!assignChanged(m_settings, std::move(stored)))
        return;
    emit changed();
}

} // namespace ostrel
