#pragma once
// Helpers for tests that talk to the PulseAudio daemon scripts/test starts.
#include <QProcess>
#include <QStringList>
#include <cstdlib>

namespace ostrel::test {

inline constexpr const char *pulseServerHint =
    "these tests need a PulseAudio daemon with a null sink \"ostrel_null\" as its default sink, named by "
    "PULSE_SERVER: run them through scripts/test";

inline bool pulseServerConfigured()
{
    const char *server = std::getenv("PULSE_SERVER");
    return server != nullptr && *server != '\0';
}

// Runs pactl with the arguments; answers its exit code (-1 when it could not run).
inline int runPactl(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess pactl;
    pactl.start("pactl", arguments);
    if (!pactl.waitForFinished(10000))
        return -1;
    if (output)
        *output = pactl.readAllStandardOutput();
    return pactl.exitStatus() == QProcess::NormalExit ? pactl.exitCode() : -1;
}

} // namespace ostrel::test
