#pragma once
// The computer's name, as the user knows it: the "pretty" host name of systemd-hostnamed
// (org.freedesktop.hostname1 PrettyHostname on the system bus), else the network host name, else
// "Computer". The device name of this player (the play-on list, the server's session list) and the
// settings pages show it.
//
// The question to hostnamed is asynchronous and answered within `timeout` (1 s): no hostnamed, no
// system bus, an error or an empty name falls back at once. Call on a thread with an event loop;
// the result resumes there.
#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <chrono>

namespace ostrel {

// The fallback when neither name is there.
inline const QString computerNameFallback = QStringLiteral("Computer");

// The first of the pretty name and the host name that has text (trimmed), else "Computer".
QString chooseComputerName(const QString &prettyName, const QString &hostName);

QCoro::Task<QString> computerName(QDBusConnection bus = QDBusConnection::systemBus(),
                                  std::chrono::milliseconds timeout = std::chrono::seconds(1));

} // namespace ostrel
