/*
 * Runs a cpp-httplib server on its own thread whose answers keep writing until the client goes
 * away or the server is destroyed. Each registered path gets a chunked content provider that
 * alternates between writing a piece and an interruptible pause. The writers share one state
 * object holding the byte count, the client-gone flag and the stop signal. Destruction raises that
 * signal first, then stops the server and joins its thread.
 */
#include "tests/support/HostileServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ostrel::test {

// Used by the listening thread, cpp-httplib's workers and the test at once: stopping is read and
// written under lock, and the two counters a test polls are atomic.
struct HostileServer::State {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex lock; // guards stopping
    std::condition_variable changed;
    bool stopping = false;
    std::atomic<int64_t> sent{0};
    std::atomic<bool> clientGone{false};

    // Writes bytes; false (and the client noted as gone) when the client went away.
    bool write(httplib::DataSink &sink, const char *data, std::size_t size)
    {
        // Bytes count only once the sink has taken them, so a failed piece adds nothing to sent.
        if (!sink.write(data, size)) {
            clientGone = true;
            return false;
        }
        sent += static_cast<int64_t>(size);
        return true;
    }

    // Waits for interval; false when the server stops meanwhile.
    bool pause(std::chrono::milliseconds interval)
    {
        std::unique_lock guard(lock);
        // wait_for returns the value of stopping at the end, so a stop that came before the wait,
        // or a spurious wakeup, is handled too.
        return !changed.wait_for(guard, interval, [this] { return stopping; });
    }

    bool isStopping()
    {
        std::lock_guard guard(lock);
        return stopping;
    }
};

HostileServer::HostileServer() : m_state(std::make_shared<State>())
{
    m_state->port = m_state->server.bind_to_any_port("127.0.0.1");
    if (m_state->port <= 0) {
        ADD_FAILURE() << "the hostile server cannot bind a port on 127.0.0.1";
        // Thrown before the thread starts, so no joinable thread is left behind; the destructor
        // does not run for an object whose constructor threw.
        throw std::runtime_error("no port");
    }
    m_state->thread = std::thread([state = m_state] { state->server.listen_after_bind(); });
}

HostileServer::~HostileServer()
{
    {
        std::lock_guard guard(m_state->lock);
        // Set under the lock and announced before the join, so a writer in the middle of a long
        // pause ends now instead of sleeping out its interval while the join waits.
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    m_state->server.stop();
    m_state->thread.join();
}

QUrl HostileServer::url(const std::string &path) const
{
    return QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(m_state->port) + path));
}

void HostileServer::endlessBody(const std::string &path, const std::string &contentType)
{
    // A plain pointer, because the handler is stored in the server inside State: a shared_ptr here
    // would make State own itself and never be freed.
    State *state = m_state.get();
    m_state->server.Get(path, [state, contentType](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider(contentType, [state](std::size_t, httplib::DataSink &sink) {
            // 64 KiB a millisecond at most: endless, yet leaving the client's threads the processor.
            const std::string piece(64 * 1024, ' ');
            do {
                if (!state->write(sink, piece.data(), piece.size()))
                    return false;
            } while (state->pause(std::chrono::milliseconds(1)));
            // Returning false makes cpp-httplib abandon the answer, so the chunked body never gets
            // its proper end.
            return false;
        });
    });
}

void HostileServer::trickle(const std::string &path, std::chrono::milliseconds interval)
{
    State *state = m_state.get();
    m_state->server.Get(path, [state, interval](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider("application/json",
                                              [state, interval](std::size_t, httplib::DataSink &sink) {
                                                  // The first byte goes out before any pause, so the
                                                  // client sees the body begin at once however long
                                                  // the interval is. Blanks are legal before a JSON
                                                  // value, so the bytes themselves are no syntax
                                                  // error.
                                                  do {
                                                      if (!state->write(sink, " ", 1))
                                                          return false;
                                                  } while (state->pause(interval));
                                                  return false;
                                              });
    });
}

int64_t HostileServer::bytesSent() const
{
    return m_state->sent;
}

bool HostileServer::clientGone() const
{
    return m_state->clientGone;
}

} // namespace ostrel::test
