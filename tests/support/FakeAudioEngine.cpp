/*
 * Turns each player command into a line in m_commands, then applies what it can to a small
 * in-memory model: load, replaceUpcoming, swapSource, setGain, setTransition and stop edit
 * m_items, while play, pause and jump are recorded only. State, token and position go through
 * setters that signal only on a real change, and both commands and test calls use them. Events
 * take a separate path: events() hands out one queue at a time, and emitEvent pushes into the
 * latest one.
 */
#include "tests/support/FakeAudioEngine.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ostrel::test {

namespace {

// Default stream formatting drops trailing zeros and keeps six significant digits, so 0.0 reads
// "0" and 0.5 reads "0.5"; expected command lines in tests must be written that way.
std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

FakeAudioEngine::~FakeAudioEngine()
{
    if (m_events)
        m_events->finish();
}

std::string FakeAudioEngine::describe(const TrackTransition &transition)
{
    if (const auto *fade = std::get_if<TrackTransition::Fade>(&transition.value))
        return "fade " + number(fade->seconds);
    return "gapless";
}

std::string FakeAudioEngine::tokens(const std::vector<AudioItem> &items) const
{
    std::string text;
    for (const auto &item : items) {
        if (!text.empty())
            text += ",";
        text += item.token.rawValue;
    }
    // An empty list still fills its place in the line: loading nothing at 0, paused, gives "load -
    // 0 pause 0".
    return text.empty() ? "-" : text;
}

void FakeAudioEngine::setVolume(double volume)
{
    // NaN and both infinities become full volume before the clamp. A NaN let through would compare
    // unequal to m_volume each time and signal forever.
    const double clamped = std::clamp(std::isfinite(volume) ? volume : 1.0, 0.0, 1.0);
    m_commands.push_back("volume " + number(clamped));
    if (clamped != m_volume) {
        m_volume = clamped;
        Q_EMIT volumeChanged();
    }
}

AudioEngineControl::EventStream FakeAudioEngine::events()
{
    // The earlier stream is finished before it is replaced, since later events reach only the new
    // one.
    if (m_events)
        m_events->finish();
    m_events = std::make_shared<AsyncQueue<AudioEngineEvent>>();
    ++m_streams;
    return m_events;
}

void FakeAudioEngine::load(std::vector<AudioItem> items, int64_t startIndex, bool play, double seconds)
{
    // The line is built before the loop below moves the items away, and it shows startIndex as
    // given, even when negative.
    m_commands.push_back("load " + tokens(items) + " " + std::to_string(startIndex) + (play ? " play " : " pause ") +
                         number(seconds));
    m_items.clear();
    // Items before the start are dropped: a, b, c with start 1 leaves b, c. A negative start
    // counts as 0, and one past the end leaves the queue empty.
    for (size_t i = size_t(std::max<int64_t>(startIndex, 0)); i < items.size(); ++i)
        m_items.push_back(std::move(items[i]));
    if (!m_diagnostics.empty()) {
        m_diagnostics.clear();
        Q_EMIT diagnosticsChanged();
    }
    // Nothing is current after a load until the test calls emitStarted or setCurrentToken.
    setCurrentToken(std::nullopt);
    setAudibleSeconds(seconds);
}

void FakeAudioEngine::replaceUpcoming(std::vector<AudioItem> items, TrackTransition currentTransition)
{
    m_commands.push_back("replaceUpcoming " + tokens(items) + " " + describe(currentTransition));
    if (m_items.empty())
        return;
    m_items.front().transition = currentTransition;
    // The new queue is built beside the old one because the search below still needs the old
    // entries. With a, b, c queued, replacing with c, d gives a, c, d, where c has its old source
    // but the new gain and transition.
    std::vector<AudioItem> next{m_items.front()};
    for (auto &item : items) {
        // A token the engine already holds keeps its source.
        const auto held = std::find_if(m_items.begin() + 1, m_items.end(),
                                       [&](const AudioItem &queued) { return queued.token == item.token; });
        if (held != m_items.end())
            item.source = held->source;
        next.push_back(std::move(item));
    }
    m_items = std::move(next);
}

QCoro::Task<bool> FakeAudioEngine::swapSource(std::shared_ptr<AudioSource> source, AudioItemToken token)
{
    m_commands.push_back("swapSource " + token.rawValue);
    const bool swapped = swapAnswer;
    if (swapped) {
        // Starts at 1, so the front item keeps its source even when its token matches.
        for (size_t i = 1; i < m_items.size(); ++i)
            if (m_items[i].token == token)
                m_items[i].source = source;
    }
    co_return swapped;
}

void FakeAudioEngine::setGain(std::optional<double> gainDecibels, AudioItemToken token)
{
    m_commands.push_back("setGain " + token.rawValue + " " + (gainDecibels ? number(*gainDecibels) : "none"));
    for (auto &item : m_items)
        if (item.token == token)
            item.gainDecibels = gainDecibels;
}

void FakeAudioEngine::setTransition(TrackTransition transition, AudioItemToken token)
{
    m_commands.push_back("setTransition " + token.rawValue + " " + describe(transition));
    for (auto &item : m_items)
        if (item.token == token)
            item.transition = transition;
}

void FakeAudioEngine::play()
{
    m_commands.push_back("play");
}

void FakeAudioEngine::pause()
{
    m_commands.push_back("pause");
}

void FakeAudioEngine::seek(double seconds)
{
    m_commands.push_back("seek " + number(seconds));
    // The position moves at once, without waiting for the test.
    setAudibleSeconds(seconds);
}

void FakeAudioEngine::jump(AudioItemToken token)
{
    m_commands.push_back("jump " + token.rawValue);
}

void FakeAudioEngine::stop()
{
    m_commands.push_back("stop");
    m_items.clear();
    setCurrentToken(std::nullopt);
    setAudibleSeconds(0);
    if (!m_diagnostics.empty()) {
        m_diagnostics.clear();
        Q_EMIT diagnosticsChanged();
    }
}

void FakeAudioEngine::emitEvent(AudioEngineEvent event)
{
    // Without an earlier call to events() the event is dropped.
    if (m_events)
        m_events->push(std::move(event));
}

void FakeAudioEngine::emitStarted(const AudioItemToken &token)
{
    // Token and position change before the event is pushed, so whoever handles the event already
    // sees the new item at 0.
    setCurrentToken(token);
    setAudibleSeconds(0);
    emitEvent(AudioEngineEvent::itemStarted(token));
}

void FakeAudioEngine::emitEnded(const AudioItemToken &token)
{
    emitEvent(AudioEngineEvent::itemEnded(token));
}

void FakeAudioEngine::emitFailed(const AudioItemToken &token, AudioFailure failure)
{
    emitEvent(AudioEngineEvent::itemFailed(token, failure));
}

void FakeAudioEngine::setState(AudioEngineState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void FakeAudioEngine::setCurrentToken(std::optional<AudioItemToken> token)
{
    if (token == m_currentToken)
        return;
    m_currentToken = std::move(token);
    Q_EMIT currentTokenChanged();
}

void FakeAudioEngine::setAudibleSeconds(double seconds)
{
    if (seconds == m_audibleSeconds)
        return;
    m_audibleSeconds = seconds;
    Q_EMIT audibleSecondsChanged();
}

void FakeAudioEngine::setDiagnostic(const AudioItemToken &token, AudioItemDiagnostic diagnostic)
{
    // Replaces an earlier diagnostic for the same token and signals even if the content is equal.
    m_diagnostics[token] = std::move(diagnostic);
    Q_EMIT diagnosticsChanged();
}

} // namespace ostrel::test
