/*
 * Turns scripts into deck audio: the starter records each start and, unless the script is deferred
 * or absent, fills the buffer at once through writeFrom. For deferred scripts the test calls
 * write, which finds the newest deck of the token and goes through the same function. Both paths
 * share the per-token count in m_written, so a partial write resumes where the last one stopped.
 */
#include "ScriptedDecks.h"

#include <algorithm>

namespace ostrel::test {

namespace {
// The flag is shared with the Started record, so a test can still read it after the task is
// destroyed.
class ScriptedTask final : public DeckTask {
public:
    explicit ScriptedTask(std::shared_ptr<bool> cancelled) : m_cancelled(std::move(cancelled)) {}
    void cancel() override { *m_cancelled = true; }

private:
    std::shared_ptr<bool> m_cancelled;
};
} // namespace

DeckStarter ScriptedDecks::starter()
{
    // The lambda captures this, so the ScriptedDecks object must outlive the starter it hands out.
    return [this](const AudioItem &item, std::shared_ptr<DeckBuffer> buffer, int64_t) -> std::unique_ptr<DeckTask> {
        const std::string token = item.token.rawValue;
        auto cancelled = std::make_shared<bool>(false);
        const int64_t startFrame = buffer->snapshot().nextFrame;
        started.push_back({token, startFrame, buffer, cancelled});
        // A token started again counts from zero, because the count belongs to its latest deck.
        m_written[token] = 0;
        const auto script = scripts.find(token);
        if (script != scripts.end() && !script->second.deferred)
            writeFrom(started.back(), script->second, -1, true);
        return std::make_unique<ScriptedTask>(cancelled);
    };
}

void ScriptedDecks::writeFrom(Started &deck, const DeckScript &script, int64_t maxFrames, bool end)
{
    int64_t &written = m_written[deck.token];
    if (written == 0 && script.knownLength)
        deck.buffer->setTotalFrames(script.frames);
    // Position in the script, not in the buffer: a deck started at frame 100 with 50 written
    // continues at 150, and the right channel counts from there.
    const int64_t from = deck.startFrame + written;
    // A start beyond the script's end gives zero frames instead of a negative count.
    int64_t count = std::max<int64_t>(0, script.frames - from);
    if (maxFrames >= 0)
        count = std::min(count, maxFrames);
    std::vector<float> samples;
    samples.reserve(size_t(count * 2));
    for (int64_t f = from; f < from + count; ++f) {
        samples.push_back(left(script));
        samples.push_back(right(script, f));
    }
    written += count;
    deck.buffer->append(std::move(samples));
    // Reached with nothing left to write too, so an empty script still finishes or fails its deck.
    if (end && deck.startFrame + written >= script.frames) {
        if (script.failure)
            deck.buffer->fail(script.failure);
        else
            deck.buffer->finish();
    }
}

void ScriptedDecks::write(const std::string &token, int64_t maxFrames, bool end)
{
    // Searching backwards finds the newest deck. A token that was not started is ignored, while
    // one started without a script makes scripts.at throw.
    for (auto it = started.rbegin(); it != started.rend(); ++it) {
        if (it->token == token) {
            writeFrom(*it, scripts.at(token), maxFrames, end);
            return;
        }
    }
}

// The pointer leads into the started vector, so a later start may invalidate it.
const ScriptedDecks::Started *ScriptedDecks::latest(const std::string &token) const
{
    for (auto it = started.rbegin(); it != started.rend(); ++it) {
        if (it->token == token)
            return &*it;
    }
    return nullptr;
}

int ScriptedDecks::startCount(const std::string &token) const
{
    return int(std::count_if(started.begin(), started.end(), [&](const Started &s) { return s.token == token; }));
}

AudioItem scriptedItem(const std::string &token, TrackTransition transition, std::optional<double> gainDecibels)
{
    AudioItem item;
    item.token = AudioItemToken{token};
    item.source = std::make_shared<ScriptSource>();
    item.gainDecibels = gainDecibels;
    item.transition = transition;
    return item;
}

} // namespace ostrel::test
