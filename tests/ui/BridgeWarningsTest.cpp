/*
 * Checks that BridgeWarningFold lets the first unanswered-key warning through, counts the repeats
 * and leaves other messages alone. The recording handler has to be installed before the fold is
 * constructed, so that what the fold passes on ends up in the shared list the tests read. Each
 * test empties that list first and puts the earlier handler back after the fold's scope has
 * closed.
 */
#include "OstrelUI/accessibility/BridgeWarnings.h"

#include <QDebug>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

QStringList written;

void record(QtMsgType, const QMessageLogContext &, const QString &message)
{
    written << message;
}

void unansweredKey()
{
    // As the bridge writes it.
    qWarning() << "QSpiApplication::keyEventError " << QStringLiteral("org.freedesktop.DBus.Error.NoReply")
               << QStringLiteral("Did not receive a reply.");
}

TEST(BridgeWarningFold, theFirstUnansweredKeyIsWrittenTheOthersCountedAndEverythingElseGoesOn)
{
    written.clear();
    const QtMessageHandler before = qInstallMessageHandler(record);
    {
        BridgeWarningFold fold;
        unansweredKey();
        qWarning("the window's own warning");
        unansweredKey();
        unansweredKey();
        // Same text but at information level: the message type has to match too, so this line is
        // written and not counted.
        qInfo("QSpiApplication::keyEventError as information"); // not the bridge's warning
        EXPECT_EQ(BridgeWarningFold::heldBack(), 2);
        ASSERT_EQ(written.size(), 3) << written.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(isUnansweredKeyWarning(QtWarningMsg, written[0]));
        EXPECT_EQ(written[1], QStringLiteral("the window's own warning"));
    }
    // Closing the scope destroys the fold, which then writes one summary for the two warnings it
    // held back: 3 lines become 4.
    ASSERT_EQ(written.size(), 4);
    EXPECT_TRUE(written[3].startsWith(QStringLiteral("2 more keys went to the window"))) << written[3].toStdString();
    unansweredKey();
    EXPECT_EQ(written.size(), 5) << "once the fold is gone, every warning is written";
    qInstallMessageHandler(before);
}

TEST(BridgeWarningFold, writesNoCountWhenNothingWasHeldBack)
{
    written.clear();
    const QtMessageHandler before = qInstallMessageHandler(record);
    {
        BridgeWarningFold fold;
        unansweredKey();
    }
    EXPECT_EQ(written.size(), 1);
    qInstallMessageHandler(before);
}

} // namespace
} // namespace ostrel
