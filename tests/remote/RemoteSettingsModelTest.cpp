// The play-on settings model: its setters save at once, a change made through the store by anyone else
// is picked up and announced once, and the device id stays what it was.
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "tests/remote/RemoteTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::turnEvents;

TEST(RemoteSettingsModel, settersSaveAtOnceAndAnnounceOnce)
{
    const struct {
        const char *name;
        std::function<void(RemoteSettingsModel &)> set;
        RemoteSettings expected;
    } cases[] = {
        {"available", [](auto &m) { m.setAvailable(true); }, {true, std::nullopt, false}},
        {"name", [](auto &m) { m.setCustomName("Kitchen"); }, {false, "Kitchen", false}},
        {"speaker", [](auto &m) { m.setSpeakerMode(true); }, {false, std::nullopt, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<MemorySettingsStore>();
        RemoteSettingsModel model(store);
        QSignalSpy changed(&model, &RemoteSettingsModel::changed);
        c.set(model);
        // Saved before anything else runs.
        EXPECT_EQ(RemoteSettings::load(*store), c.expected);
        EXPECT_EQ(model.settings(), c.expected);
        EXPECT_EQ(changed.count(), 1);
        // The store's own notices of the write announce nothing more, and an equal value changes nothing.
        turnEvents();
        c.set(model);
        turnEvents();
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(RemoteSettingsModel, anEmptiedNameIsRemovedFromTheStore)
{
    auto store = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel model(store);
    model.setCustomName("Kitchen");
    model.setCustomName(std::nullopt);
    EXPECT_FALSE(store->stringValue("remotePlayerName").has_value());
}

TEST(RemoteSettingsModel, aChangeThroughTheStoreIsPickedUpAndAnnouncedOnce)
{
    auto store = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel model(store);
    RemoteSettingsModel settingsScreen(store);
    QSignalSpy changed(&model, &RemoteSettingsModel::changed);
    // Three keys written in one go.
    RemoteSettings{true, "Study", true}.save(*store);
    EXPECT_EQ(changed.count(), 0); // told on the model's own thread, from the event loop
    turnEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.settings(), (RemoteSettings{true, "Study", true}));

    // Another model over the same store.
    settingsScreen.setAvailable(false);
    turnEvents();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(model.available());
}

TEST(RemoteSettingsModel, theDeviceIdIsStable)
{
    auto store = std::make_shared<MemorySettingsStore>();
    QUuid first;
    {
        RemoteSettingsModel model(store);
        first = model.deviceID();
        EXPECT_FALSE(first.isNull());
        model.setAvailable(true);
        EXPECT_EQ(model.deviceID(), first);
    }
    RemoteSettingsModel again(store);
    EXPECT_EQ(again.deviceID(), first);

    // An unreadable id is replaced once, and the new one kept.
    auto damaged = std::make_shared<MemorySettingsStore>();
    damaged->setString("remoteDeviceID", "not-a-uuid");
    RemoteSettingsModel replaced(damaged);
    EXPECT_FALSE(replaced.deviceID().isNull());
    EXPECT_EQ(RemoteSettingsModel(damaged).deviceID(), replaced.deviceID());
}

} // namespace
} // namespace ostrel
