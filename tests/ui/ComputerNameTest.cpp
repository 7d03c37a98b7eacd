// The computer name: hostnamed's pretty name when it answers, else the host name, else "Computer".
// A stand-in hostnamed is served on the test's private session bus.
#include "OstrelPlatform/system/ComputerName.h"
#include "tests/support/AwaitBlocking.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Answers as hostnamed does: the class info sets the D-Bus interface name, and the property is
// readable over the bus because the object is registered with its properties exported. Q_OBJECT in
// a source file is why the .moc file is included at the end.
class FakeHostnamed : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.hostname1")
    Q_PROPERTY(QString PrettyHostname READ prettyHostname)
public:
    QString pretty;
    QString prettyHostname() const { return pretty; }
};

// Serves a FakeHostnamed under hostnamed's name on the session bus while it lives.
class ServedHostnamed {
public:
    // Registers the object before claiming the name, so whoever finds the name finds the object
    // too. The chain stops at the first failure, which served() then reports.
    explicit ServedHostnamed(const QString &pretty) : m_bus(QDBusConnection::sessionBus())
    {
        m_service.pretty = pretty;
        m_served = m_bus.isConnected() &&
                   m_bus.registerObject(QStringLiteral("/org/freedesktop/hostname1"), &m_service,
                                        QDBusConnection::ExportAllProperties) &&
                   m_bus.registerService(QStringLiteral("org.freedesktop.hostname1"));
    }
    ~ServedHostnamed()
    {
        // The name goes before the object, in the reverse order of the constructor. Without this
        // the name would stay on the shared session bus, and a later test would not find hostnamed
        // missing.
        m_bus.unregisterService(QStringLiteral("org.freedesktop.hostname1"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/hostname1"));
    }
    bool served() const { return m_served; }

private:
    QDBusConnection m_bus;
    FakeHostnamed m_service;
    bool m_served = false;
};

} // namespace

TEST(ComputerName, firstNameWithTextWins)
{
    // Both names are trimmed before they are judged: three spaces count as no text, and "
    // anna-laptop\n" loses its space and line break.
    const struct {
        const char *pretty;
        const char *host;
        const char *chosen;
    } cases[] = {
        {"Anna's Laptop", "anna-laptop", "Anna's Laptop"},
        {"", "anna-laptop", "anna-laptop"},
        {"   ", " anna-laptop\n", "anna-laptop"},
        {"", "", "Computer"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseComputerName(QString::fromUtf8(c.pretty), QString::fromUtf8(c.host)).toStdString(), c.chosen);
}

TEST(ComputerName, readsThePrettyNameFromHostnamed)
{
    const ServedHostnamed hostnamed(QStringLiteral("Studio Desk"));
    if (!hostnamed.served())
        GTEST_SKIP() << "no session bus (scripts/test starts one)";
    EXPECT_EQ(test::awaitBlocking(computerName(QDBusConnection::sessionBus())), QStringLiteral("Studio Desk"));
}

TEST(ComputerName, fallsBackToTheHostNameWhenHostnamedIsMissingOrEmpty)
{
    // The expected name passes through the same choice, so the test also holds on a machine
    // without a host name, where both sides give "Computer".
    const QString hostName = chooseComputerName(QString(), QSysInfo::machineHostName());
    if (QDBusConnection::sessionBus().isConnected()) {
        EXPECT_EQ(test::awaitBlocking(computerName(QDBusConnection::sessionBus())), hostName);
        const ServedHostnamed hostnamed(QString());
        EXPECT_EQ(test::awaitBlocking(computerName(QDBusConnection::sessionBus())), hostName);
    }
    // A connection to a socket that does not exist covers having no bus at all. It needs no
    // session bus, so this part runs everywhere.
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("ostrel-no-bus"));
    EXPECT_EQ(test::awaitBlocking(computerName(nowhere)), hostName);
}

#include "ComputerNameTest.moc"
