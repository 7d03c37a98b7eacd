#pragma once
// Keyring: secrets kept in the Secret Service (GNOME Keyring, KWallet) through QtKeychain, under one
// service name. QtKeychain's plain-text fallback stays off: a secret is never written anywhere else.
//
// Secret Service calls are asynchronous. The operations of one Keyring (and of its copies, which share
// its queue) run one at a time in the order they were asked, so a delete asked after a write can never
// overtake it. A write replaces the item of that key in one step.
//
//     Keyring keyring("dev.tolvane.ostrel");
//     co_await keyring.write("account", json);        // replaces the item
//     auto read = co_await keyring.read("account");   // read.status == Keyring::Status::ok
//
// Failures are results, not exceptions: notFound when no item has the key, failed (with QtKeychain's
// words) when the keyring is missing, locked or refused. The secret itself is never logged.
// Thread: the main thread (QtKeychain's jobs report through its event loop).
#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace ostrel {

class Keyring {
public:
    enum class Status { ok, notFound, failed };
    struct Result {
        Status status = Status::failed;
        QByteArray data{};  // the secret read (read only)
        std::string reason; // why it failed, in QtKeychain's words
    };

    explicit Keyring(std::string service);

    const std::string &service() const;

    QCoro::Task<Result> read(std::string key) const;
    QCoro::Task<Result> write(std::string key, QByteArray data) const;
    // Deleting a key that has no item is ok.
    QCoro::Task<Result> remove(std::string key) const;
    // Completes once every operation asked before it has finished.
    QCoro::Task<void> idle() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel
