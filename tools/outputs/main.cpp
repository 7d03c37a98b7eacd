// ostrel-outputs: prints what the engine and the player are told about the sound server's output;
// see usageText below.
#include "OstrelAudio/device/AudioOutputRoute.h"
#include "OstrelAudio/device/OutputRouteObserver.h"
#include "OstrelAudio/engine/AudioSessionController.h"
#include "tools/common/ToolMessages.h"

#include <QCoreApplication>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <iostream>

using namespace ostrel;

namespace {

constexpr const char *usageText = R"(usage: ostrel-outputs [--seconds N]
       ostrel-outputs --help

Watches the sound server's output the way the engine and the player do and prints what they would
be told, one JSON line each, until interrupted (or for N seconds):
    {"initialRate":44100}                                           (null: no default output device)
    {"route":{"kind":"usb","name":"Desk","title":"USB · Desk"}}     (or {"route":null}: no route)
    {"session":"outputRate","rate":48000}
    {"session":"routeLost"}
Route kinds: builtIn, headphones, bluetooth, airPlay, hdmi, usb, other.

Options:
  --seconds N  stop after N seconds, a whole number from 1 to 86400 (default: run until interrupted)
  --help       print this text

Exit status: 0, 1 when no sound server answers, 2 on bad usage.
)";

constexpr const char *toolName = "ostrel-outputs";

int usageError(const std::string &why)
{
    return tool::usageError(toolName, why);
}

// dump() without an indent keeps the whole object on one line, and std::endl flushes it, so a
// reader at the far end of a pipe gets each event as it happens and an interrupt loses nothing
// already printed.
void print(const nlohmann::json &line)
{
    std::cout << line.dump() << std::endl;
}

// The switch has no default, so a compiler that checks enum switches can point at this function
// when a kind is added. Each std::get names the alternative that belongs to the kind of its case;
// a mismatch would throw std::bad_variant_access.
nlohmann::json sessionLine(const AudioSessionEvent &event)
{
    switch (event.kind()) {
    case AudioSessionEvent::Kind::outputRate:
        return {{"session", "outputRate"}, {"rate", std::get<AudioSessionEvent::OutputRate>(event.value()).rate}};
    case AudioSessionEvent::Kind::routeLost:
        return {{"session", "routeLost"}};
    case AudioSessionEvent::Kind::interruptionBegan:
        return {{"session", "interruptionBegan"}};
    case AudioSessionEvent::Kind::interruptionEnded:
        return {{"session", "interruptionEnded"},
                {"shouldResume", std::get<AudioSessionEvent::InterruptionEnded>(event.value()).shouldResume}};
    case AudioSessionEvent::Kind::mediaServicesReset:
        return {{"session", "mediaServicesReset"}};
    case AudioSessionEvent::Kind::outputRateMayHaveChanged:
        return {{"session", "outputRateMayHaveChanged"}};
    }
    // Reached only by a value outside the enumerators; the empty braces make a JSON null, which
    // print would write as null.
    return {};
}

nlohmann::json routeLine(const std::optional<OutputRoute> &route)
{
    if (!route)
        return {{"route", nullptr}};
    nlohmann::json value{{"kind", std::string(OutputRoute::rawValue(route->kind))}, {"title", route->title()}};
    // A route without a name still gets the key, as null, so the object keeps its three fields.
    // Keys are stored sorted, so name comes out between kind and title although it is added last.
    value["name"] = route->name ? nlohmann::json(*route->name) : nlohmann::json(nullptr);
    return {{"route", value}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Zero stands for no time limit; the check below refuses 0 from the user, so the two cannot be
    // confused.
    int seconds = 0;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << usageText;
            return 0;
        }
        if (argument != "--seconds")
            return usageError(argument.startsWith("-") ? "unknown option " + argument.toStdString()
                                                       : "unexpected argument " + argument.toStdString());
        if (i + 1 >= arguments.size())
            return usageError("--seconds needs a value");
        bool ok = false;
        const QString value = arguments[++i];
        seconds = value.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 86400)
            return usageError("--seconds wants a whole number from 1 to 86400, not \"" + value.toStdString() + "\"");
    }

    AudioSessionController controller([](const AudioSessionEvent &event) { print(sessionLine(event)); });
    if (!controller.serverAnswered()) {
        // Read only to word the message. Unset and empty both come back as an empty QByteArray and
        // are reported as the default server.
        const QByteArray server = qgetenv("PULSE_SERVER");
        return tool::failure(
            toolName, "no sound server answers" +
                          (server.isEmpty() ? std::string(" (the user's default server); check that "
                                                          "PulseAudio or PipeWire is running")
                                            : " at " + server.toStdString() + " (PULSE_SERVER); check that address"));
    }
    print({{"initialRate",
            controller.initialRate() ? nlohmann::json(*controller.initialRate()) : nlohmann::json(nullptr)}});
    // The initial rate is printed before the observer is set up, so that line comes ahead of every
    // route line. The observer stays in a local so that it lives until the event loop returns.
    auto observer = AudioOutputRoute::observe([](const std::optional<OutputRoute> &route) { print(routeLine(route)); });
    // The limit of 86400 seconds makes 86,400,000 milliseconds, which fits a 32-bit int.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
