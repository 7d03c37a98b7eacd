// The output device decisions (OutputDeviceTracker) and the route of a sink (AudioOutputRoute).
#include "OstrelAudio/device/AudioOutputRoute.h"
#include "OstrelAudio/device/OutputDeviceTracker.h"

#include <gtest/gtest.h>

#include <pulse/def.h>

using namespace ostrel;

namespace {

// Readings made here differ in name, rate and port type alone. Bus, class and description are
// fixed, so an event seen by a test cannot come from those. A test that recognises a port by its
// name sets activePortName itself.
OutputDeviceReading device(std::string name, double rate = 44100, std::optional<uint32_t> port = std::nullopt)
{
    OutputDeviceReading reading;
    reading.name = std::move(name);
    reading.nominalRate = rate;
    reading.activePortType = port;
    reading.bus = "pci";
    reading.deviceClass = "sound";
    reading.description = "Built-in Audio";
    return reading;
}

// A snapshot whose default device is `current` and whose device list holds it and `others`.
OutputDeviceSnapshot snapshot(std::optional<OutputDeviceReading> current, std::vector<std::string> others = {})
{
    OutputDeviceSnapshot result;
    // The name is copied into the list before current is moved into the result; the other order
    // would read a moved-from reading. Since the default is listed here, a snapshot whose default
    // is missing from its own list has to be built by hand, as a later test does.
    if (current)
        result.devices.push_back(current->name);
    result.devices.insert(result.devices.end(), others.begin(), others.end());
    result.defaultDevice = std::move(current);
    return result;
}

using Events = std::vector<AudioSessionEvent>;
const auto routeLost = AudioSessionEvent::routeLost();
const auto rateChange = [](double r) { return AudioSessionEvent::outputRate(r); };

} // namespace

TEST(OutputDeviceTracker, pullingHeadphonesLosesTheRouteOncePluggingThemInSaysNothing)
{
    // The tracker is given 44100 up front, so starting on a device at that rate yields no event.
    // The port then goes speaker, headphones, speaker, speaker: the loss belongs to the step away
    // from headphones, and the repeated last snapshot must not report it again.
    OutputDeviceTracker tracker(44100);
    EXPECT_EQ(tracker.start(snapshot(device("analog", 44100, PA_DEVICE_PORT_TYPE_SPEAKER))), Events{});
    EXPECT_EQ(tracker.update(snapshot(device("analog", 44100, PA_DEVICE_PORT_TYPE_HEADPHONES))), Events{});
    EXPECT_EQ(tracker.update(snapshot(device("analog", 44100, PA_DEVICE_PORT_TYPE_SPEAKER))), Events{routeLost});
    EXPECT_EQ(tracker.update(snapshot(device("analog", 44100, PA_DEVICE_PORT_TYPE_SPEAKER))), Events{});

    OutputDeviceReading named = device("analog"); // a server that gives no port types
    named.activePortType = PA_DEVICE_PORT_TYPE_UNKNOWN;
    named.activePortName = "analog-output-headphones";
    // This result is not checked. The call puts the tracker on headphones known by port name, so
    // that the next update has a route to lose.
    tracker.update(snapshot(named));
    named.activePortName = "analog-output-speaker";
    EXPECT_EQ(tracker.update(snapshot(named)), Events{routeLost});
}

TEST(OutputDeviceTracker, followsTheDefaultDeviceAndLosesTheRouteOnlyWhenTheOldOneIsGone)
{
    struct Case {
        const char *what;
        OutputDeviceSnapshot next;
        Events expected;
    };
    // The route counts as lost when usb is missing from the new list, not when the default merely
    // moves: hdmi with usb still listed gives no loss, analog alone does. If the rate changes too,
    // the loss comes first, and the event vectors compare in order.
    const Case cases[] = {
        {"another output chosen while the old one stays", snapshot(device("hdmi", 44100), {"usb"}), Events{}},
        {"another output at another rate", snapshot(device("hdmi", 48000), {"usb"}), Events{rateChange(48000)}},
        {"the old output disappeared", snapshot(device("analog", 44100)), Events{routeLost}},
        {"it disappeared and the new one runs at another rate", snapshot(device("analog", 96000)),
         Events{routeLost, rateChange(96000)}},
        {"no output is left", snapshot(std::nullopt), Events{routeLost}},
        {"the default is unchanged", snapshot(device("usb", 44100), {"analog"}), Events{}},
    };
    for (const auto &c : cases) {
        // A new tracker for each case, because update changes what the next snapshot is compared
        // with.
        OutputDeviceTracker tracker(44100);
        tracker.start(snapshot(device("usb", 44100), {"analog"}));
        EXPECT_EQ(tracker.update(c.next), c.expected) << c.what;
    }
}

TEST(OutputDeviceTracker, reportsEachRateChangeOnce)
{
    OutputDeviceTracker tracker(44100);
    tracker.start(snapshot(device("analog", 44100)));
    EXPECT_EQ(tracker.update(snapshot(device("analog", 48000))), Events{rateChange(48000)});
    EXPECT_EQ(tracker.update(snapshot(device("analog", 48000))), Events{});
    // Rates are compared with the last one reported, not with the one given at construction, so
    // going back to 44100 is news again.
    EXPECT_EQ(tracker.update(snapshot(device("analog", 44100))), Events{rateChange(44100)});
    EXPECT_EQ(tracker.deviceRate(), 44100);
}

TEST(OutputDeviceTracker, withoutAnyDeviceNothingIsReportedUntilOneAppears)
{
    // With nullopt no rate is known yet. That is why 44100 is reported below, while a tracker
    // built with 44100 stays silent at that same rate.
    OutputDeviceTracker tracker(std::nullopt);
    EXPECT_EQ(tracker.start(snapshot(std::nullopt)), Events{});
    EXPECT_EQ(tracker.update(snapshot(std::nullopt)), Events{});
    EXPECT_FALSE(tracker.device().has_value());
    EXPECT_EQ(tracker.update(snapshot(device("analog", 44100))), Events{rateChange(44100)})
        << "the first device's rate is news when none was known";
}

TEST(OutputDeviceTracker, aDefaultDeviceMissingFromTheListIsLostOnce)
{
    OutputDeviceTracker tracker(44100);
    tracker.start(snapshot(device("usb")));
    OutputDeviceSnapshot stale;
    stale.defaultDevice = device("usb");
    // The snapshot contradicts itself: usb is still the default, but the list holds just analog.
    // The list decides, so the loss is reported now. The later move of the default to analog is
    // part of the same loss and must stay silent.
    stale.devices = {"analog"};
    EXPECT_EQ(tracker.update(stale), Events{routeLost});
    EXPECT_EQ(tracker.update(stale), Events{});
    EXPECT_EQ(tracker.update(snapshot(device("analog"))), Events{}) << "already reported for that device";
}

TEST(AudioOutputRoute, routeOfEachKindOfSink)
{
    // The defaults describe an ALSA card sink with no known port, so a case spells out the fields
    // that decide its route.
    auto sink = [](std::string bus, std::string deviceClass = "sound", std::optional<uint32_t> port = std::nullopt,
                   std::string portName = "", std::string driver = "module-alsa-card.c") {
        OutputDeviceReading reading;
        reading.name = "sink";
        reading.bus = std::move(bus);
        reading.deviceClass = std::move(deviceClass);
        reading.activePortType = port;
        reading.activePortName = std::move(portName);
        reading.driver = std::move(driver);
        reading.description = "Speakers";
        return reading;
    };
    using Kind = OutputRoute::Kind;
    const std::string name = "Speakers";
    struct Case {
        const char *what;
        std::optional<OutputDeviceReading> reading;
        std::optional<OutputRoute> expected;
    };
    // Some cases set fields that pull in different directions. The USB DAC has a headphones port
    // and is still usb, so the bus outranks the port there, while on pci the port type or port
    // name decides. Built-in headphones carry no name even though the reading has a description.
    const Case cases[] = {
        {"no default sink", std::nullopt, std::nullopt},
        {"a null sink", sink("", "abstract"), std::nullopt},
        {"built-in speakers", sink("pci", "sound", PA_DEVICE_PORT_TYPE_SPEAKER), OutputRoute{Kind::builtIn, name}},
        {"built-in headphones", sink("pci", "sound", PA_DEVICE_PORT_TYPE_HEADPHONES),
         OutputRoute{Kind::headphones, std::nullopt}},
        {"headphones on a system-on-chip",
         sink("platform", "sound", PA_DEVICE_PORT_TYPE_UNKNOWN, "analog-output-headphones"),
         OutputRoute{Kind::headphones, std::nullopt}},
        {"HDMI on the graphics card", sink("pci", "sound", PA_DEVICE_PORT_TYPE_HDMI), OutputRoute{Kind::hdmi, name}},
        {"HDMI known by its port name", sink("pci", "sound", std::nullopt, "hdmi-output-1"),
         OutputRoute{Kind::hdmi, name}},
        {"a USB DAC", sink("usb", "sound", PA_DEVICE_PORT_TYPE_HEADPHONES), OutputRoute{Kind::usb, name}},
        {"Bluetooth headphones", sink("bluetooth"), OutputRoute{Kind::bluetooth, name}},
        {"an AirPlay receiver", sink("", "sound", std::nullopt, "", "module-raop-sink.c"),
         OutputRoute{Kind::airPlay, name}},
        {"a network tunnel", sink("", "sound", std::nullopt, "", "module-tunnel-sink-new.c"),
         OutputRoute{Kind::other, name}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AudioOutputRoute::route(c.reading), c.expected) << c.what;

    OutputDeviceReading unnamed = sink("usb");
    unnamed.description.clear();
    EXPECT_EQ(AudioOutputRoute::route(unnamed), (OutputRoute{Kind::usb, std::nullopt})) << "an empty name is no name";
}
