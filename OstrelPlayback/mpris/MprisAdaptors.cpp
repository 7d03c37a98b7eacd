/*
 * Turns D-Bus property reads, writes and method calls into calls on the service or its Player.
 * Values that need MPRIS wording, units or track checks go through the service; plain ones such as
 * shuffle and volume go straight to the Player. The transport methods become MediaCommands, so
 * they take the Player's media-command path instead of calling playback functions directly.
 * Nothing is cached here: a read asks for the state of that moment.
 */
#include "OstrelPlayback/mpris/MprisAdaptors.h"

#include "OstrelPlayback/Player.h"
#include "OstrelPlayback/mpris/MprisService.h"

namespace ostrel {

MprisRootAdaptor::MprisRootAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::identity() const
{
    return m_service->options().identity;
}

void MprisRootAdaptor::Raise()
{
    // Calling an empty std::function throws, so an unset handler has to be caught here; Raise then
    // does nothing.
    if (m_service->options().onRaise)
        m_service->options().onRaise();
}

void MprisRootAdaptor::Quit()
{
    if (m_service->options().onQuit)
        m_service->options().onQuit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_service->playbackStatus();
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return m_service->loopStatus();
}

void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    m_service->setLoopStatus(status);
}

bool MprisPlayerAdaptor::shuffle() const
{
    return m_service->player()->shuffle();
}

void MprisPlayerAdaptor::setShuffle(bool on)
{
    // Nothing is reported from here: the Player's change signal brings the service to send
    // PropertiesChanged.
    m_service->player()->setShuffle(on);
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_service->player()->volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    m_service->player()->setVolume(volume);
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_service->positionMicroseconds();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_service->player()->hasNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    // Asks for a current entry, not for an earlier one, so Previous stays on offer at the start of
    // the queue.
    return m_service->player()->hasCurrentEntry();
}

bool MprisPlayerAdaptor::hasCurrent() const
{
    return m_service->player()->hasCurrentEntry();
}

void MprisPlayerAdaptor::Next()
{
    m_service->player()->handleMediaCommand({MediaCommand::Kind::next});
}

void MprisPlayerAdaptor::Previous()
{
    m_service->player()->handleMediaCommand({MediaCommand::Kind::previous});
}

void MprisPlayerAdaptor::Pause()
{
    m_service->player()->handleMediaCommand({MediaCommand::Kind::pause});
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service->player()->handleMediaCommand({MediaCommand::Kind::togglePlayPause});
}

void MprisPlayerAdaptor::Stop()
{
    // Stop pauses: the queue and the position stay, as they do for the system's other media controls.
    m_service->player()->handleMediaCommand({MediaCommand::Kind::pause});
}

void MprisPlayerAdaptor::Play()
{
    m_service->player()->handleMediaCommand({MediaCommand::Kind::play});
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    m_service->seekBy(offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    m_service->setPosition(trackId, position);
}

} // namespace ostrel
