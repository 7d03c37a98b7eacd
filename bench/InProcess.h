#pragma once
// What the benchmarks that run the library's screens in their own process share: the resident memory
// of the process and a wait that runs the event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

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

} // namespace ostrel::bench
