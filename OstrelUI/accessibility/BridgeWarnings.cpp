/*
 * Replaces the repeats of one Qt warning with a count. While a BridgeWarningFold lives, fold
 * stands before the earlier message handler, passing messages on or counting them; the destructor
 * reports the count. The state is file-wide and atomic because a handler is a plain function
 * called on the logging thread.
 */
#include "OstrelUI/accessibility/BridgeWarnings.h"

#include <QByteArray>
#include <QMessageLogContext>

#include <algorithm>
#include <atomic>

namespace ostrel {

namespace {
std::atomic<QtMessageHandler> previousHandler{nullptr};
std::atomic<int> seen{0};

void pass(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QtMessageHandler previous = previousHandler.load())
        previous(type, context, message);
}

void fold(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // fetch_add returns the count before this warning: the first gets 0 and passes, the second
    // gets 1 and stops here.
    if (isUnansweredKeyWarning(type, message) && seen.fetch_add(1) > 0)
        return;
    pass(type, context, message);
}
} // namespace

bool isUnansweredKeyWarning(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("QSpiApplication::keyEventError"));
}

BridgeWarningFold::BridgeWarningFold()
{
    seen = 0;
    previousHandler = qInstallMessageHandler(fold);
}

BridgeWarningFold::~BridgeWarningFold()
{
    qInstallMessageHandler(previousHandler.load());
    if (const int held = heldBack(); held > 0) {
        const QString line = QStringLiteral("%1 more keys went to the window without the screen reader's answer "
                                            "(the accessibility bridge waits 100 ms for it)")
                                 .arg(held);
        qInfo("%s", qPrintable(line));
    }
    previousHandler = nullptr;
}

int BridgeWarningFold::heldBack()
{
    // Five warnings seen give 4 held back; with none seen, max turns -1 into 0.
    return std::max(0, seen.load() - 1);
}

} // namespace ostrel
