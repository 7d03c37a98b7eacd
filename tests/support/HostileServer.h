#pragma once
// A server on 127.0.0.1 that misbehaves the way a broken or hostile server (or proxy) can, for tests
// of the limits a client keeps: answers that never end and answers that trickle. Misbehaving answers
// of a fixed form (a redirect to another server, a 206 to a request without Range, a Content-Range
// claiming 2^63-1 bytes) are scripted on FakeJellyfin; this server holds those that need a running
// writer.
//
// Threads: every member may be called from any thread. The destructor stops the server, ends every
// answer still being written and waits for its threads.
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace ostrel::test {

class HostileServer {
public:
    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer &) = delete;
    HostileServer &operator=(const HostileServer &) = delete;

    // "http://127.0.0.1:<port>" + path.
    QUrl url(const std::string &path) const;

    // GET path answers 200, chunked, a 64 KiB piece every millisecond (or as fast as the client takes
    // them), without end.
    void endlessBody(const std::string &path, const std::string &contentType = "application/json");
    // GET path answers 200, chunked, one byte every interval, without end.
    void trickle(const std::string &path, std::chrono::milliseconds interval);

    // Body bytes written so far by endless and trickling answers.
    int64_t bytesSent() const;
    // Whether a client went away while an answer was being written.
    bool clientGone() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace ostrel::test
