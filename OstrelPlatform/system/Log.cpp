/*
 * Formats each line as "area: message" and hands it to the installed sink or, without one, to the
 * Qt message function for its level. Debug lines are dropped before any text is built. The debug
 * switch is an atomic that is filled on first use, while the sink is shared state behind a mutex.
 */
#include "OstrelPlatform/system/Log.h"

#include <QDebug>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace ostrel::log {

namespace {

std::atomic<int> debugState{-1}; // -1: not read from the environment yet

std::mutex sinkLock;
Sink sink; // guarded by sinkLock

} // namespace

void setDebugEnabled(bool enabled)
{
    debugState.store(enabled ? 1 : 0);
}

bool debugEnabled()
{
    int state = debugState.load();
    // The environment is consulted only while the state is still -1, so a setDebugEnabled call
    // made earlier takes precedence over OSTREL_DEBUG.
    if (state < 0) {
        state = std::getenv("OSTREL_DEBUG") != nullptr ? 1 : 0;
        debugState.store(state);
    }
    return state == 1;
}

void setSink(Sink newSink)
{
    std::lock_guard guard(sinkLock);
    sink = std::move(newSink);
}

void write(Level level, std::string_view area, std::string_view message)
{
    if (level == Level::debug && !debugEnabled())
        return;
    std::string line;
    line.reserve(area.size() + 2 + message.size());
    line.append(area).append(": ").append(message);
    {
        std::lock_guard guard(sinkLock);
        if (sink) {
            sink(level, line);
            return;
        }
    }
    const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    switch (level) {
    case Level::debug:
        qDebug().noquote() << text;
        break;
    case Level::info:
        qInfo().noquote() << text;
        break;
    case Level::warning:
        qWarning().noquote() << text;
        break;
    case Level::error:
        qCritical().noquote() << text;
        break;
    }
}

} // namespace ostrel::log
