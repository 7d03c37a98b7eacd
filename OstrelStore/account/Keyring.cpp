/*
 * Runs each keyring operation as one QtKeychain job while it holds a turn. Reading, writing and
 * removing build their job and give it to runJob, which waits for the turn, runs the job,
 * translates its error into a Result and passes the turn on. Coroutines hold the shared State
 * themselves, so the queue lives on while they run, even if the Keyring goes away.
 */
#include "OstrelStore/account/Keyring.h"

#include "OstrelPlatform/async/OneShot.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <deque>

namespace ostrel {

struct Keyring::State {
    std::string service;
    bool busy = false;                         // an operation holds the turn
    std::deque<OneShot<bool>::Sender> waiting; // operations waiting for the turn, in order
};

namespace {

using State = Keyring::State;

// Waits until the operations asked earlier have finished; the caller then holds the turn.
QCoro::Task<void> takeTurn(std::shared_ptr<State> state)
{
    if (!state->busy) {
        state->busy = true;
        co_return;
    }
    OneShot<bool> turn(true);
    state->waiting.push_back(turn.sender());
    co_await turn.wait();
}

// With someone waiting, busy stays true and the turn goes straight to the front of the queue, so a
// newcomer cannot slip in between. If A runs while B and C wait, A wakes B, B wakes C, and C finds
// the queue empty and clears busy.
void passTurn(State &state)
{
    if (state.waiting.empty()) {
        state.busy = false;
        return;
    }
    auto next = std::move(state.waiting.front());
    state.waiting.pop_front();
    next.send(true);
}

QCoro::Task<Keyring::Result> runJob(std::shared_ptr<State> state, std::unique_ptr<QKeychain::Job> job)
{
    co_await takeTurn(state);
    // The unique_ptr owns the job. Left on, auto-delete would have the job delete itself as well,
    // and its error and data are still read after finished.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);

    Keyring::Result result;
    switch (job->error()) {
    case QKeychain::NoError:
        result.status = Keyring::Status::ok;
        // The cast gives null for write and delete jobs, whose data stays empty.
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(job.get()))
            result.data = reading->binaryData();
        break;
    case QKeychain::EntryNotFound:
        result.status = Keyring::Status::notFound;
        break;
    default:
        result.status = Keyring::Status::failed;
        result.reason = job->errorString().toStdString();
        if (result.reason.empty())
            result.reason = "the Secret Service refused (error " + std::to_string(int(job->error())) + ")";
        break;
    }
    // Each case above must reach this line: a return before it would leave busy set and the
    // waiting operations stuck.
    passTurn(*state);
    co_return result;
}

} // namespace

Keyring::Keyring(std::string service) : m_state(std::make_shared<State>())
{
    m_state->service = std::move(service);
}

const std::string &Keyring::service() const
{
    return m_state->service;
}

QCoro::Task<Keyring::Result> Keyring::read(std::string key) const
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(QString::fromStdString(m_state->service));
    job->setKey(QString::fromStdString(key));
    co_return co_await runJob(m_state, std::move(job));
}

QCoro::Task<Keyring::Result> Keyring::write(std::string key, QByteArray data) const
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(QString::fromStdString(m_state->service));
    job->setKey(QString::fromStdString(key));
    job->setBinaryData(data);
    co_return co_await runJob(m_state, std::move(job));
}

QCoro::Task<Keyring::Result> Keyring::remove(std::string key) const
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(QString::fromStdString(m_state->service));
    job->setKey(QString::fromStdString(key));
    auto result = co_await runJob(m_state, std::move(job));
    // The item is gone either way, so callers can treat every status but ok as a failure.
    if (result.status == Status::notFound)
        result.status = Status::ok;
    co_return result;
}

QCoro::Task<void> Keyring::idle() const
{
    // Taking a turn without a job completes only after everything queued earlier. The local copy
    // keeps the State alive through the wait.
    auto state = m_state;
    co_await takeTurn(state);
    passTurn(*state);
}

} // namespace ostrel
