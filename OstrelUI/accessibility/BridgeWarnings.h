#pragma once
// Qt's accessibility bridge on Linux hands every key to the screen reader before the window sees it, and
// waits 100 ms for the reader's answer. For each key the reader did not answer in time it writes a
// warning ("QSpiApplication::keyEventError … NoReply"), then delivers the key as usual: a busy reader
// fills the log with one such line per key, and nothing is wrong. The folding handler lets the first
// of these warnings through and counts the others; the count is written as one line when the handler
// is removed (at quit). Every other message goes on unchanged to the handler installed before.
//
//     BridgeWarningFold fold;   // in main, before the first window
//     ...                       // at the end of main the fold writes its count and goes
//
// Any thread may log while it is installed. One fold at a time.
#include <QString>
#include <QtGlobal>

namespace ostrel {

// Whether the message is the bridge's warning of a key the screen reader did not answer.
bool isUnansweredKeyWarning(QtMsgType type, const QString &message);

class BridgeWarningFold {
public:
    BridgeWarningFold();
    ~BridgeWarningFold();
    BridgeWarningFold(const BridgeWarningFold &) = delete;
    BridgeWarningFold &operator=(const BridgeWarningFold &) = delete;

    // The warnings held back so far (every one after the first).
    static int heldBack();
};

} // namespace ostrel
