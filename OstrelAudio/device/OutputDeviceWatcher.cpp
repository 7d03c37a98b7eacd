/*
 * Builds snapshots through a chain of asynchronous requests: read() asks for the server info, its
 * answer gives the default sink's name and starts the sink listing, and the end of that listing
 * delivers the snapshot. The parts gather in m_pending, so m_reading lets only one chain run at a
 * time. A lost connection delivers an empty snapshot instead. The first delivery also wakes a
 * caller blocked in waitFirstSnapshot().
 */
#include "OstrelAudio/device/OutputDeviceWatcher.h"

#include "OstrelPlatform/system/Log.h"

#include <pulse/subscribe.h>

namespace ostrel {

using pulse::PulseConnection;

OutputDeviceWatcher::OutputDeviceWatcher(std::string threadName, Handler onSnapshot)
    : m_onSnapshot(std::move(onSnapshot))
{
    m_connection = std::make_unique<PulseConnection>(
        "Ostrel output devices", std::move(threadName),
        PulseConnection::Callbacks{
            [this](pa_context *context) { connectionReady(context); }, [this] { connectionLost(); }, {}});
    // It never hands the server audio: no memory to share.
    PulseConnection::Lock lock(*m_connection);
    m_connection->setSharedMemory(false);
}

OutputDeviceWatcher::~OutputDeviceWatcher()
{
    // The connection's callbacks use members declared after m_connection, which are destroyed
    // before it, so the thread has to stop while they still exist.
    m_connection->stop();
}

void OutputDeviceWatcher::start()
{
    m_connection->start();
}

std::optional<OutputDeviceSnapshot> OutputDeviceWatcher::waitFirstSnapshot(std::chrono::milliseconds limit)
{
    PulseConnection::Lock lock(*m_connection);
    // Woken by the signal in deliver(). The empty snapshot of a lost connection counts as a first
    // one too, so a result can be present and still hold no device; none means the limit passed.
    m_connection->waitFor([this] { return m_first.has_value(); }, limit);
    return m_first;
}

void OutputDeviceWatcher::connectionReady(pa_context *context)
{
    // Set before subscribing, so that no event can arrive without a handler.
    pa_context_set_subscribe_callback(context, &OutputDeviceWatcher::onSubscription, this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
    pulse::release(pa_context_subscribe(context, mask, nullptr, nullptr));
    // A read begun on an earlier connection may never have finished; with m_reading left true,
    // read() would only note another request and return.
    m_reading = false;
    m_readAgain = false;
    read();
}

void OutputDeviceWatcher::connectionLost()
{
    m_reading = false;
    m_readAgain = false;
    deliver(OutputDeviceSnapshot{}); // no server: no device
}

void OutputDeviceWatcher::onSubscription(pa_context *, pa_subscription_event_type_t, uint32_t, void *self)
{
    // The kind of event and the sink's index are ignored, as each change leads to a full new read.
    static_cast<OutputDeviceWatcher *>(self)->read();
}

void OutputDeviceWatcher::read()
{
    // However many changes arrive during a read, they set one flag: three events cause one further
    // read, not three.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    pa_context *context = m_connection->context();
    if (context == nullptr)
        return;
    // Starts from nothing, so that sinks gathered by an unfinished listing do not show up in this
    // one.
    m_pending = {};
    m_defaultName.clear();
    pa_operation *operation = pa_context_get_server_info(context, &OutputDeviceWatcher::onServerInfo, this);
    if (operation == nullptr) {
        log::debug("audio", "output devices: the server could not be asked");
        return;
    }
    m_reading = true;
    pulse::release(operation);
}

void OutputDeviceWatcher::onServerInfo(pa_context *context, const pa_server_info *info, void *self)
{
    auto *watcher = static_cast<OutputDeviceWatcher *>(self);
    watcher->m_defaultName = (info && info->default_sink_name) ? info->default_sink_name : "";
    pa_operation *operation = pa_context_get_sink_info_list(context, &OutputDeviceWatcher::onSinkInfo, self);
    if (operation == nullptr) {
        // The chain ends here without a delivery; the flag is cleared so that the next event can
        // start a new read.
        watcher->m_reading = false;
        log::debug("audio", "output devices: the sinks could not be listed");
        return;
    }
    pulse::release(operation);
}

void OutputDeviceWatcher::onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *self)
{
    auto *watcher = static_cast<OutputDeviceWatcher *>(self);
    if (eol != 0) {
        if (eol < 0)
            log::debug("audio", "output devices: listing the sinks failed");
        // Cleared before the read() below, which would otherwise take this finished chain for a
        // running one and start nothing.
        watcher->m_reading = false;
        watcher->deliver(watcher->m_pending);
        if (watcher->m_readAgain) {
            watcher->m_readAgain = false;
            watcher->read();
        }
        return;
    }
    if (info == nullptr || info->name == nullptr)
        return;
    watcher->m_pending.devices.emplace_back(info->name);
    // Other sinks contribute only their names; the full reading is made for the default sink
    // alone.
    if (watcher->m_defaultName != info->name)
        return;
    pulse::noteDefaultDeviceFormat(info->sample_spec.format);
    auto property = [info](const char *key) {
        const char *value = pa_proplist_gets(info->proplist, key);
        return std::string(value ? value : "");
    };
    OutputDeviceReading reading;
    reading.name = info->name;
    if (info->sample_spec.rate >= 1)
        reading.nominalRate = static_cast<double>(info->sample_spec.rate);
    if (info->active_port) {
        // Stored even when the server calls the type unknown; headphonesActive() then falls back
        // to the port's name.
        reading.activePortType = info->active_port->type;
        reading.activePortName = info->active_port->name ? info->active_port->name : "";
    }
    reading.description = property(PA_PROP_DEVICE_DESCRIPTION);
    // The sink's own description stands in when the property is missing or empty.
    if (reading.description.empty() && info->description)
        reading.description = info->description;
    reading.bus = property(PA_PROP_DEVICE_BUS);
    reading.deviceClass = property(PA_PROP_DEVICE_CLASS);
    reading.driver = info->driver ? info->driver : "";
    watcher->m_pending.defaultDevice = std::move(reading);
}

void OutputDeviceWatcher::deliver(const OutputDeviceSnapshot &snapshot)
{
    // m_first is kept from the first delivery and not refreshed, while the handler gets each
    // snapshot.
    if (!m_first) {
        m_first = snapshot;
        m_connection->signal();
    }
    if (m_onSnapshot)
        m_onSnapshot(snapshot);
}

} // namespace ostrel
