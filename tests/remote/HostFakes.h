#pragma once
// Fakes of the play-on host's neighbours: a command layer that records every call (and may act on the
// Player or fail), library edits with settable marks, and a KeepAwake whose answers the test gives.
#include "Ostrel/commands/PlaybackCommands.h"
#include "OstrelPlatform/system/KeepAwake.h"
#include "OstrelScreens/library/context/LibraryEdits.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::test {

// Each call is recorded as "name args" (args as short text); a failure scripted for the name throws
// std::runtime_error with that text; `act` (when set) runs first, e.g. to change the Player.
class RecordingCommands final : public PlaybackCommands {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::string> failures; // name -> the error's text
    std::function<QCoro::Task<void>(const std::string &name)> act;
    // The last arguments of the calls that carry more than text shows.
    std::optional<QueueHandoff> lastHandoff;
    std::optional<std::optional<PlayContext>> lastContext;
    std::vector<Track> lastTracks;

    QCoro::Task<void> setPlaying(bool playing) override { return run("setPlaying", flag(playing)); }
    QCoro::Task<void> pause() override { return run("pause", ""); }
    QCoro::Task<void> next() override { return run("next", ""); }
    QCoro::Task<void> previous() override { return run("previous", ""); }
    QCoro::Task<void> setFavourite(bool on) override { return run("setFavourite", flag(on)); }
    QCoro::Task<void> setShuffle(bool on) override { return run("setShuffle", flag(on)); }
    QCoro::Task<void> setRepeat(RepeatMode mode) override { return run("setRepeat", std::string(rawValue(mode))); }
    QCoro::Task<void> skipTo(QUuid token) override { return run("skipTo", token.toString().toStdString()); }
    QCoro::Task<void> seek(double seconds) override { return run("seek", std::to_string(int(seconds))); }
    QCoro::Task<void> play(std::vector<Track> tracks, std::optional<PlayContext> context, bool shuffled,
                           int64_t startIndex) override
    {
        lastContext = context;
        const std::string text = ids(tracks) + " " + flag(shuffled) + " " + std::to_string(startIndex);
        lastTracks = std::move(tracks);
        return run("play", text);
    }
    QCoro::Task<void> playNext(std::vector<Track> tracks) override { return run("playNext", ids(tracks)); }
    QCoro::Task<void> addToQueue(std::vector<Track> tracks) override { return run("addToQueue", ids(tracks)); }
    QCoro::Task<void> move(std::vector<QUuid> tokens, std::optional<QUuid> after) override
    {
        return run("move", std::to_string(tokens.size()) + (after ? " after" : ""));
    }
    QCoro::Task<void> remove(std::vector<QUuid> tokens) override
    {
        return run("remove", std::to_string(tokens.size()));
    }
    QCoro::Task<void> clearUpcoming() override { return run("clearUpcoming", ""); }
    QCoro::Task<void> startRadio(RadioSource, std::optional<PlayContext> context) override
    {
        lastContext = context;
        return run("startRadio", "");
    }
    QCoro::Task<void> takeOver(QueueHandoff handoff) override
    {
        lastHandoff = handoff;
        return run("takeOver", std::to_string(handoff.entries.size()));
    }
    QCoro::Task<void> handBack() override { return run("handBack", ""); }
    QCoro::Task<void> setSpeakerMode(bool on) override { return run("setSpeakerMode", flag(on)); }

private:
    static std::string flag(bool on) { return on ? "true" : "false"; }
    static std::string ids(const std::vector<Track> &tracks)
    {
        std::string out;
        for (const auto &track : tracks)
            out += (out.empty() ? "" : ",") + track.id().rawValue;
        return out;
    }
    QCoro::Task<void> run(std::string name, std::string args)
    {
        calls.push_back(args.empty() ? name : name + " " + args);
        if (act)
            co_await act(name);
        if (const auto failure = failures.find(name); failure != failures.end())
            throw std::runtime_error(failure->second);
    }
};

// The account's edits with marks the test sets directly; no server is ever asked.
class FakeLibraryEdits final : public LibraryEdits {
public:
    FakeLibraryEdits() : LibraryEdits(nullptr, {}) {}

    void mark(const std::string &item, bool on)
    {
        Marks next = marks();
        next[ItemID::jellyfin(item)] = on;
        setMarks(std::move(next));
    }
};

// Records every request; the test answers them in any order.
class FakeKeepAwake final : public KeepAwake {
public:
    struct Request {
        Kind kind;
        QString why;
        Done done;
    };
    // Counts the holds alive (granted and not yet destroyed).
    struct Counter {
        int alive = 0;
    };
    class CountedHold final : public Hold {
    public:
        explicit CountedHold(std::shared_ptr<Counter> counter) : m_counter(std::move(counter)) { ++m_counter->alive; }
        ~CountedHold() override { --m_counter->alive; }

    private:
        std::shared_ptr<Counter> m_counter;
    };

    std::vector<Request> requests;
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    // When set, every request is answered at once: granted (true) or refused (false).
    std::optional<bool> answerAtOnce;

    void hold(Kind kind, QString why, Done done) override
    {
        if (answerAtOnce) {
            done(*answerAtOnce ? std::make_unique<CountedHold>(counter) : nullptr);
            requests.push_back({kind, why, {}});
            return;
        }
        requests.push_back({kind, std::move(why), std::move(done)});
    }
    // Answers request i (granted or refused).
    void answer(std::size_t i, bool granted)
    {
        auto done = std::move(requests.at(i).done);
        done(granted ? std::make_unique<CountedHold>(counter) : nullptr);
    }
    int alive() const { return counter->alive; }
};

} // namespace ostrel::test
