#pragma once
// KeepAwake: keeps the display and the computer from going to sleep when the user is idle, for as long
// as a hold lives. Two kinds, asked for separately:
//   display    the desktop's screen saver is inhibited: org.freedesktop.ScreenSaver.Inhibit on the
//              session bus, released with UnInhibit(cookie)
//   idleSleep  logind's idle inhibitor: Inhibit("idle", "Ostrel", why, "block") on the system bus,
//              released by closing the descriptor it returns. "idle", not "sleep": a suspend the user
//              asks for (the lid, the menu) still happens.
//
// hold() asks asynchronously and never blocks: done is called later on the calling thread with the hold
// (destroying it releases what it holds) or with null when the service refused or is missing. A failure
// is logged at debug level and otherwise silent. done is not called when the KeepAwake is destroyed
// first.
//
// Thread: the thread that made it (it runs an event loop); done runs there too.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace ostrel {

class KeepAwake {
public:
    enum class Kind { display, idleSleep };

    // What is held; destroying it releases it.
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    using Done = std::function<void(std::unique_ptr<Hold>)>;

    virtual ~KeepAwake() = default;
    // Asks for one hold of that kind; why is shown by the desktop next to the application's name.
    virtual void hold(Kind kind, QString why, Done done) = 0;
};

// The desktop's services over D-Bus.
class DBusKeepAwake final : public QObject, public KeepAwake {
public:
    // The session bus carries the screen saver, the system bus logind.
    explicit DBusKeepAwake(QDBusConnection sessionBus = QDBusConnection::sessionBus(),
                           QDBusConnection systemBus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    void hold(Kind kind, QString why, Done done) override;

    inline static const QString applicationName = QStringLiteral("Ostrel");

private:
    void holdDisplay(QString why, Done done);
    void holdIdleSleep(QString why, Done done);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
};

} // namespace ostrel
