#pragma once
// The commands ostrel-player reads on standard input, one per line, and the radio sources it takes
// on its command line. Each command runs one Player operation; a bad line prints an "error" line
// naming the problem and changes nothing.
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelStore/ports/NetworkStatus.h"

#include <QUuid>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
class Player;
}

namespace ostrel::tool {

// The usage lines of the standard-input commands and the radio sources.
extern const char *const commandUsage;
extern const char *const radioUsage;

struct CommandContext {
    Player *player = nullptr;
    TaskScope *tasks = nullptr;                        // the commands that wait for the server
    std::function<void(const nlohmann::json &)> print; // one JSON line
    std::function<void()> printState;                  // every observed value
    std::function<void()> quit;                        // ends the program
    std::function<void(bool)> setOnline;               // the network's online state
    // The play-on target: a player by device id, or this process (none); empty without --serve.
    std::function<void(std::optional<QUuid>)> choose;
};

// Runs one line of standard input.
void runCommand(const std::string &line, const CommandContext &context);

// A radio source ("track:ID", "artist:ID", "station:library|deepCuts|favourites", "decade:YEAR") and
// the context it plays in; none when the text is none of these.
struct RadioStart {
    RadioSource source;
    PlayContext context;
};
std::optional<RadioStart> parseRadio(const std::string &text);

// The whole number the text is, exactly; none otherwise.
std::optional<int64_t> wholeNumber(const std::string &text);

// Tracks known only by their server ids (the title is the id).
std::vector<Track> tracksFromIDs(const std::vector<std::string> &ids);

// The network the Player sees: the given one's state unless the "online" command set one.
class SwitchableNetwork final : public NetworkStatus {
public:
    explicit SwitchableNetwork(std::shared_ptr<NetworkStatus> base);
    bool isOnline() const override { return m_forced.value_or(m_base->isOnline()); }
    NetworkKind kind() const override { return m_base->kind(); }
    void setOnline(bool online);

private:
    std::shared_ptr<NetworkStatus> m_base;
    std::optional<bool> m_forced;
};

// The lyrics line: {"type":"lyrics","loading":B,"unavailable":B,"synced":B,"lines":[{"text":T,"start":S}]}.
nlohmann::json lyricsLine(const Player &player);

} // namespace ostrel::tool
