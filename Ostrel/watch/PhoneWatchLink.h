#pragma once
// PhoneWatchLink: the watch link of this computer, which has no watch: no watch is paired, no watch
// application installed, no status; sync and playlistsChanged return at once without effect, and the
// playlist-starts callback each applied account installs is never called, since no watch message ever
// arrives. The account generation is the account store's, read at each call.
//
// One per process, made by AppModel over its account store and shared by every account's watch
// playlists. Main thread.
#include "OstrelCore/values/PlaylistStart.h"
#include "OstrelScreens/watch/WatchLinking.h"

#include <functional>
#include <vector>

namespace ostrel {

class AccountStore;

class PhoneWatchLink final : public WatchLinking {
public:
    using PlaylistStartsHandler = std::function<void(const std::vector<PlaylistStart> &)>;

    explicit PhoneWatchLink(AccountStore &store) : m_store(store) {}

    std::optional<WatchStatus> status() const override { return m_status; }
    bool isWatchAppInstalled() const override { return false; }
    bool isPaired() const override { return false; }
    int64_t accountGeneration() const override;
    void sync() override {}
    void playlistsChanged() override {}

    PlaylistStartsHandler onPlaylistStarts;

private:
    std::optional<WatchStatus> m_status;
    bool m_isWatchAppInstalled = false;
    AccountStore &m_store;
};

} // namespace ostrel
