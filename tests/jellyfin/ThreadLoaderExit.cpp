// A process that uses the main thread's and a worker thread's HTTP loaders and then ends the way an
// application does, reporting when each loader went: "main: with the application", "worker: with its
// thread". A loader destroyed after the application object, or never, is what LeakSanitizer reports.
#include "OstrelJellyfin/ThreadHttpLoader.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>

using namespace ostrel;

namespace {

const char *when(int state)
{
    switch (state) {
    case 1:
        return "with the application";
    case 2:
        return "after the application";
    case 3:
        return "with its thread";
    default:
        return "never";
    }
}

// Notes into state how the loader of the calling thread ends.
void watchLoader(std::atomic<int> *state, int whileRunning)
{
    auto *object = dynamic_cast<QObject *>(ThreadHttpLoader::forCurrentThread().get());
    QObject::connect(object, &QObject::destroyed,
                     [state, whileRunning] { *state = QCoreApplication::instance() ? whileRunning : 2; });
}

} // namespace

int main(int argc, char **argv)
{
    std::atomic<int> mainState{0};
    std::atomic<int> workerState{0};
    {
        QCoreApplication application(argc, argv);
        watchLoader(&mainState, 1);
        QThread *worker = QThread::create([&workerState] { watchLoader(&workerState, 3); });
        worker->start();
        worker->wait();
        delete worker;
    }
    std::printf("main: %s\nworker: %s\n", when(mainState), when(workerState));
    return mainState == 1 && workerState == 3 ? 0 : 1;
}
