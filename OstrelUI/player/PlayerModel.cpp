/*
 * Stores player values and announces real changes, and supplies a fake player with sample tracks
 * and a call log.
 */
#include "OstrelUI/player/PlayerModel.h"

#include "OstrelUI/environment/QmlValues.h"

#include <QVariantMap>

namespace ostrel {

void PlayerModel::assignVariant(QVariant &field, const QVariant &value)
{
    // Converted before comparing, so the stored and the new value have the same form. Validity is
    // compared too, which makes absent and present differ.
    const QVariant plain = plainValue(value);
    if (plain.isValid() == field.isValid() && plain == field)
        return;
    field = plain;
    emit changed();
}

void FakePlayerModel::setPositionSeconds(double seconds)
{
    if (seconds == m_position)
        return;
    m_position = seconds;
    emit positionSecondsChanged();
}

double FakePlayerModel::position()
{
    // Only this read is counted; positionSeconds() returns the same value uncounted.
    ++m_positionReads;
    emit positionRead();
    return m_position;
}

void FakePlayerModel::setState(const QString &state)
{
    if (state != m_sample) {
        m_sample = state;
        emit sampleChanged();
    }
    // Any state but "idle" loads the sample track, and any but "playing" leaves it paused.
    // Repeating a state refills the values without sampleChanged().
    const bool idle = state == QLatin1String("idle");
    setHasTrack(!idle);
    setPlaying(state == QLatin1String("playing"));
    setBuffering(false);
    if (idle) {
        setTitle({});
        setArtist({});
        setDetail({});
        setArtwork({});
        setDuration({});
        setPositionSeconds(0);
        return;
    }
    setTitle(QStringLiteral("Harbour Lights"));
    setArtist(QStringLiteral("The Tidewater Band"));
    setDetail(QStringLiteral("The Tidewater Band \u2014 Low Tide"));
    setArtwork(
        QVariantMap{{QStringLiteral("item"), QStringLiteral("album-1")}, {QStringLiteral("tag"), QStringLiteral("t")}});
    setDuration(241.0);
    setPositionSeconds(83);
}

void FakePlayerModel::clearCalls()
{
    // positionReads keeps its count.
    m_calls.clear();
    emit callsChanged();
}

void FakePlayerModel::record(const QString &call)
{
    m_calls << call;
    emit callsChanged();
}

} // namespace ostrel
