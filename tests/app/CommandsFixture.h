#pragma once
// The command layer's test fixture: SessionCommands over a real Player (fake engine, scripted server,
// fake stores), the library context with the account's edits, the play-on settings and downloads given
// by the test.
#include "Ostrel/commands/IntentFailure.h"
#include "Ostrel/commands/SessionCommands.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/screens/library/FakeLibraryDownloads.h"

namespace ostrel::test {

class CommandsFixture : public PlayerFixture {
protected:
    void makeCommands()
    {
        if (!player)
            makePlayer();
        // The edits report to their own handler, the commands to theirs, to tell who reported what.
        LibraryContext library = LibraryContext::make({
            .server = server,
            .player = player.get(),
            .downloads = libraryDownloads,
            .watch = nullptr,
            .onServerError = [this](const ServerError &error) { editReports.push_back(error); },
        });
        edits = library.edits;
        remoteSettings = std::make_shared<RemoteSettingsModel>(defaults);
        SessionCommands::Services services;
        services.player = player.get();
        services.server = server;
        services.library = std::move(library);
        services.onServerError = [this](ServerError error) { reports.push_back(error); };
        services.remoteSettings = remoteSettings;
        services.onTakenOver = [this] { ++takenOver; };
        services.groupDefaults = defaults;
        services.clock = wall;
        commands = SessionCommands::create(std::move(services));
    }

    void TearDown() override
    {
        commands.reset();
        PlayerFixture::TearDown();
    }

    // The failure the task ended with; none when it succeeded.
    template <typename T>
    static std::optional<IntentFailure::Kind> failureOf(QCoro::Task<T> task)
    {
        try {
            awaitBlocking(std::move(task));
        } catch (const IntentFailure &failure) {
            return failure.kind();
        }
        return std::nullopt;
    }

    static Playlist playlistNamed(const std::string &raw, const std::string &name)
    {
        Playlist playlist;
        playlist.id = ItemID::jellyfin(raw);
        playlist.name = name;
        return playlist;
    }

    std::shared_ptr<ManualClock> wall = std::make_shared<ManualClock>(std::chrono::hours(1000));
    std::shared_ptr<FakeLibraryDownloads> libraryDownloads = std::make_shared<FakeLibraryDownloads>();
    std::shared_ptr<LibraryEdits> edits;
    std::shared_ptr<RemoteSettingsModel> remoteSettings;
    std::shared_ptr<SessionCommands> commands;
    std::vector<ServerError> reports;     // given to the session's server-error handler
    std::vector<ServerError> editReports; // given to the library context's (and its edits') handler
    int takenOver = 0;
};

} // namespace ostrel::test
