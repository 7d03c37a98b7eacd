#pragma once
// What the library model tests share: a scripted server whose answers are held and released in any
// order, the account's downloads as a test lays them out, a library context whose server-error handler
// records what it hears, and a way to start a model's load without waiting for it.
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/RunEventsUntil.h"
#include "tests/support/ScriptedMusicServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

class LibraryModelRig : public ::testing::Test {
public:
    static Playlist playlistNamed(const std::string &raw, const std::string &name)
    {
        Playlist made;
        made.id = ItemID::jellyfin(raw);
        made.name = name;
        return made;
    }

protected:
    // Starts a load and lets it run to its first wait; its end is seen by finished.
    void start(QCoro::Task<void> task) { running(std::move(task), finishedCount); }
    // Runs the event loop a little, so released answers reach the models.
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Whether count loads started with start() have ended.
    bool finished(int count)
    {
        return runEventsUntil([&] { return *finishedCount >= count; }, std::chrono::seconds(10));
    }

    static Album album(const std::string &raw, const std::string &title, std::optional<std::string> artist = {},
                       std::optional<int64_t> year = {})
    {
        Album made;
        made.id = ItemID::jellyfin(raw);
        made.title = title;
        made.artist = std::move(artist);
        made.year = year;
        return made;
    }
    static Artist artist(const std::string &raw, const std::string &name, std::optional<std::string> sortName = {})
    {
        Artist made;
        made.id = ItemID::jellyfin(raw);
        made.name = name;
        made.sortName = std::move(sortName);
        return made;
    }
    static Playlist playlist(const std::string &raw, const std::string &name) { return playlistNamed(raw, name); }
    template <typename T>
    static std::vector<std::string> ids(const std::vector<T> &values)
    {
        std::vector<std::string> out;
        for (const T &value : values)
            if constexpr (std::is_same_v<T, Track>)
                out.push_back(value.id().rawValue);
            else
                out.push_back(value.id.rawValue);
        return out;
    }

    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::shared_ptr<FakeLibraryDownloads> downloads = std::make_shared<FakeLibraryDownloads>();
    std::shared_ptr<std::vector<ServerError::Kind>> reported = std::make_shared<std::vector<ServerError::Kind>>();
    LibraryContext context = LibraryContext::make(
        {.server = server,
         .player = nullptr,
         .downloads = downloads,
         .watch = nullptr,
         .onServerError = [reported = reported](const ServerError &error) { reported->push_back(error.kind()); }});

private:
    static QCoro::Task<void> running(QCoro::Task<void> task, std::shared_ptr<int> finished)
    {
        co_await task;
        ++*finished;
    }

    std::shared_ptr<int> finishedCount = std::make_shared<int>(0);
};

} // namespace ostrel::test
