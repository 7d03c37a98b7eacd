#pragma once
// Cancellation for QCoro tasks: a shared flag with callbacks.
//
// A CancelSource owns the right to cancel; the CancelTokens it hands out only observe. Work that can
// be aborted (a network reply, a sleep, a child source) registers a callback with onCancel(); cancel()
// runs every registered callback once, in registration order, on the thread that called cancel().
//
//     CancelSource source;                       // or CancelSource child(parentToken);
//     auto registration = source.token().onCancel([reply] { ... });
//     source.cancel();                           // runs the callback now, on this thread
//
// Thread-safety: every member may be used from any thread. Callbacks run on the cancelling thread
// (or at once on the registering thread when the token is already cancelled), so a callback that
// must touch a thread-affine object posts to it (see Post.h). A callback never throws.
// Destroying a registration unregisters its callback; when the callback is running on another
// thread at that moment, the destructor waits for it to return, so nothing it captured is freed
// under it (do not hold a lock the callback needs while destroying its registration).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace ostrel {

// Thrown into work that was cancelled, or whose owner went away.
class CancellationError : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

namespace detail {
class CancelState;
}

// Keeps a callback registered with a CancelToken; destroying it (or reset()) unregisters it.
class [[nodiscard]] CancelRegistration {
public:
    CancelRegistration() noexcept = default;
    CancelRegistration(CancelRegistration &&other) noexcept;
    CancelRegistration &operator=(CancelRegistration &&other) noexcept;
    CancelRegistration(const CancelRegistration &) = delete;
    CancelRegistration &operator=(const CancelRegistration &) = delete;
    ~CancelRegistration();

    // Unregisters now; afterwards the callback is neither running nor will it run.
    void reset() noexcept;
    // True while a callback is registered and has not run yet.
    explicit operator bool() const noexcept { return m_state != nullptr; }

private:
    friend class CancelToken;
    CancelRegistration(std::shared_ptr<detail::CancelState> state, uint64_t id) noexcept;

    std::shared_ptr<detail::CancelState> m_state;
    uint64_t m_id = 0;
};

// Observes a CancelSource. Copyable and cheap. A default-constructed token is never cancelled.
class CancelToken {
public:
    CancelToken() noexcept = default;

    bool isCancelled() const noexcept;
    // False for a default-constructed token (nothing can ever cancel it).
    bool canBeCancelled() const noexcept { return m_state != nullptr; }

    // Registers callback to run once when the token is cancelled. When it already is, the callback
    // runs at once on this thread and the returned registration is empty. On a token that can never
    // be cancelled nothing is registered.
    CancelRegistration onCancel(std::function<void()> callback) const;

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<detail::CancelState> state) noexcept : m_state(std::move(state)) {}

    std::shared_ptr<detail::CancelState> m_state;
};

// The cancelling side. Copies share one flag. Cancelling is one-way and idempotent.
class CancelSource {
public:
    CancelSource();
    // A child: cancelled when parent is cancelled (at once if it already is), or by its own cancel().
    // Cancelling the child does not cancel the parent.
    explicit CancelSource(const CancelToken &parent);

    CancelToken token() const noexcept { return CancelToken(m_state); }
    void cancel() noexcept;
    bool isCancelled() const noexcept;

private:
    std::shared_ptr<detail::CancelState> m_state;
};

// Throws CancellationError when token is cancelled.
void checkCancelled(const CancelToken &token);

} // namespace ostrel
