// ostrel-outputs [--seconds N]
//
// Watches the sound server's output the way the engine and the player do and prints what they would
// be told, one JSON line each, until interrupted (or for N seconds):
//     {"initialRate":44100}
//     {"route":{"kind":"usb","name":"Desk","title":"USB · Desk"}}     (or {"route":null}: no route)
//     {"session":"outputRate","rate":48000}
//     {"session":"routeLost"}
// Exit status 0, or 2 on bad usage.
#include "OstrelAudio/device/AudioOutputRoute.h"
#include "OstrelAudio/device/OutputRouteObserver.h"
#include "OstrelAudio/engine/AudioSessionController.h"

#include <QCoreApplication>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <iostream>

using namespace ostrel;

namespace {

void print(const nlohmann::json &line)
{
    std::cout << line.dump() << std::endl;
}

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
    return {};
}

nlohmann::json routeLine(const std::optional<OutputRoute> &route)
{
    if (!route)
        return {{"route", nullptr}};
    nlohmann::json value{{"kind", std::string(OutputRoute::rawValue(route->kind))}, {"title", route->title()}};
    value["name"] = route->name ? nlohmann::json(*route->name) : nlohmann::json(nullptr);
    return {{"route", value}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    int seconds = 0;
    if (arguments.size() == 3 && arguments[1] == "--seconds") {
        bool ok = false;
        seconds = arguments[2].toInt(&ok);
        if (!ok || seconds < 1) {
            std::cerr << "usage: ostrel-outputs [--seconds N]\n";
            return 2;
        }
    } else if (arguments.size() != 1) {
        std::cerr << "usage: ostrel-outputs [--seconds N]\n";
        return 2;
    }

    AudioSessionController controller([](const AudioSessionEvent &event) { print(sessionLine(event)); });
    print({{"initialRate",
            controller.initialRate() ? nlohmann::json(*controller.initialRate()) : nlohmann::json(nullptr)}});
    auto observer = AudioOutputRoute::observe([](const std::optional<OutputRoute> &route) { print(routeLine(route)); });
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
