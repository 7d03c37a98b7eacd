#pragma once
// DownloadLookup: what the player asks of the account's downloads: which tracks are downloaded and
// where their files are. The download store implements it; the player's tests use a fake.
//
// Contract: main thread only; every call answers at once from memory (no disk or network), never
// fails, and reflects the downloads as they are at the moment of the call.
#include "OstrelCore/values/ItemID.h"
#include "OstrelStore/index/DownloadedTrack.h"

#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class DownloadLookup {
public:
    virtual ~DownloadLookup() = default;

    // The account's downloads, oldest first.
    virtual std::vector<DownloadedTrack> downloads() const = 0;
    // The download of the track with that id, or none.
    virtual std::optional<DownloadedTrack> downloadedTrack(const ItemID &track) const = 0;
    // The downloads folder joined with the download's file name.
    virtual QUrl fileURL(const DownloadedTrack &download) const = 0;
};

} // namespace ostrel
