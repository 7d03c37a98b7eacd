#pragma once
// ScriptedAccountService: an AccountService for tests of the sign-in flow. Each operation answers
// from its own queue, in order, with a value or a ServerError; an operation can be held, so that its
// callers wait until it is released. Every call is recorded as text, stamped with the time of the
// clock it was given ("poll s1 @4s").
//
//     service->infos.push_back(ServerInfo{.name = "Home"});
//     service->polls.push_back(std::nullopt);                     // pending
//     service->polls.push_back(ServerError::unreachable());
//     service->hold("serverInfo");   ...   service->release("serverInfo");
//
// Keys of hold/release: serverInfo, startQuickConnect, poll, signIn. A call without a queued answer
// fails the test and throws ServerError::other. Thread: the test's.
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelServer/AccountService.h"

#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace ostrel::test {

class ScriptedAccountService : public AccountService {
public:
    template <typename T>
    using Answer = std::variant<T, ServerError>;

    explicit ScriptedAccountService(std::shared_ptr<const Clock> clock = {}) : m_state(std::make_shared<State>())
    {
        m_state->clock = std::move(clock);
    }

    std::deque<Answer<ServerInfo>> &infos() { return m_state->infos; }
    std::deque<Answer<QuickConnectSession>> &starts() { return m_state->starts; }
    std::deque<Answer<std::optional<Account>>> &polls() { return m_state->polls; }
    std::deque<Answer<Account>> &signIns() { return m_state->signIns; }

    void hold(const std::string &operation) { m_state->held.insert(operation); }
    // Lets the waiting callers of operation go on; later calls are not held.
    void release(const std::string &operation)
    {
        m_state->held.erase(operation);
        auto waiting = std::move(m_state->waiting[operation]);
        m_state->waiting.erase(operation);
        for (auto &sender : waiting)
            sender.send(true);
    }
    std::size_t waitingCount(const std::string &operation) const
    {
        const auto found = m_state->waiting.find(operation);
        return found == m_state->waiting.end() ? 0 : found->second.size();
    }

    const std::vector<std::string> &calls() const { return m_state->calls; }
    std::size_t callCount(const std::string &prefix) const
    {
        std::size_t count = 0;
        for (const auto &call : m_state->calls)
            count += call.starts_with(prefix) ? 1 : 0;
        return count;
    }

    QCoro::Task<ServerInfo> serverInfo(CancelToken token = {}) override
    {
        return respond(m_state, "serverInfo", "serverInfo", &State::infos, std::move(token));
    }
    QCoro::Task<QuickConnectSession> startQuickConnect(CancelToken token = {}) override
    {
        return respond(m_state, "startQuickConnect", "startQuickConnect", &State::starts, std::move(token));
    }
    QCoro::Task<std::optional<Account>> pollQuickConnect(QuickConnectSession session, CancelToken token = {}) override
    {
        return respond(m_state, "poll", "poll " + session.secret, &State::polls, std::move(token));
    }
    QCoro::Task<Account> signIn(std::string userName, std::string password, CancelToken token = {}) override
    {
        return respond(m_state, "signIn", "signIn " + userName + " " + password, &State::signIns, std::move(token));
    }
    QCoro::Task<void> signOut(CancelToken) override
    {
        m_state->calls.push_back("signOut");
        co_return;
    }

private:
    struct State {
        std::shared_ptr<const Clock> clock;
        std::deque<Answer<ServerInfo>> infos;
        std::deque<Answer<QuickConnectSession>> starts;
        std::deque<Answer<std::optional<Account>>> polls;
        std::deque<Answer<Account>> signIns;
        std::set<std::string> held;
        std::map<std::string, std::vector<OneShot<bool>::Sender>> waiting;
        std::vector<std::string> calls;
    };

    template <typename T>
    static QCoro::Task<T> respond(std::shared_ptr<State> state, std::string operation, std::string call,
                                  std::deque<Answer<T>> State::*queue, CancelToken token)
    {
        if (state->clock) {
            const auto at = std::chrono::duration<double>(state->clock->now()).count();
            call += " @" + QString::number(at).toStdString() + "s";
        }
        state->calls.push_back(call);
        if (state->held.contains(operation)) {
            OneShot<bool> released(false);
            state->waiting[operation].push_back(released.sender());
            co_await released.wait(token);
        }
        checkCancelled(token);
        auto &answers = (*state).*queue;
        if (answers.empty()) {
            ADD_FAILURE() << "ScriptedAccountService: no answer for \"" << call << "\"";
            throw ServerError::other();
        }
        Answer<T> answer = std::move(answers.front());
        answers.pop_front();
        if (const auto *error = std::get_if<ServerError>(&answer))
            throw *error;
        co_return std::get<T>(std::move(answer));
    }

    std::shared_ptr<State> m_state;
};

} // namespace ostrel::test
