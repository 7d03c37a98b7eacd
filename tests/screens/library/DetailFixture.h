#pragma once
// The detail pages' fixture: a library context over a scripted server and fake downloads (no player
// unless a test makes one), recording what reached the server-error handler.
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "tests/playback/PlayerFakes.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/ScriptedMusicServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

class DetailFixture : public ::testing::Test {
protected:
    LibraryContext makeLibrary(Player *player = nullptr)
    {
        return LibraryContext::make({.server = server,
                                     .player = player,
                                     .downloads = downloads,
                                     .watch = nullptr,
                                     .onServerError = [this](const ServerError &error) { reported.push_back(error); }});
    }

    // Lets the queued work of the event loop run.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    static std::vector<std::string> ids(const std::vector<Track> &tracks)
    {
        std::vector<std::string> out;
        for (const Track &t : tracks)
            out.push_back(t.id().rawValue);
        return out;
    }

    std::vector<ServerError::Kind> reportedKinds() const
    {
        std::vector<ServerError::Kind> out;
        for (const ServerError &error : reported)
            out.push_back(error.kind());
        return out;
    }

    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::shared_ptr<FakeLibraryDownloads> downloads = std::make_shared<FakeLibraryDownloads>();
    std::vector<ServerError> reported;
};

} // namespace ostrel::test
