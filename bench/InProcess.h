#pragma once
// What the benchmarks that run the library's screens in their own process share: the resident memory
// of the process, a wait that runs the event loop, and their entry point.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <unistd.h>

namespace ostrel::bench {

// The resident memory of this process, in megabytes (0 where /proc cannot be read).
inline double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Runs the event loop until done() holds (true) or the time is up (false).
inline bool waitFor(const std::function<bool()> &done, int milliseconds = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The body of main(): the offscreen platform with the software renderer unless QT_QPA_PLATFORM and
// QT_QUICK_BACKEND say otherwise, the application object, the registered benchmarks, then
// `beforeExit` (whatever holds windows must go before the application object).
inline int runScreenBenchmarks(int argc, char **argv, const std::function<void()> &beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

} // namespace ostrel::bench
