#pragma once
// DownloadLookup: what the player asks of the account's downloads: which tracks are downloaded and
// where their files are. The download store implements it; the player's tests use a fake.
//
// Contract: main thread only; every call answers at once from memory (no disk or network), never
// fails, and reflects the downloads as they are at the moment of the call.
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/Track.h"

#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One downloaded file of an account: the track, the format of the stored file, its name inside the
// downloads folder, its size and when it was added.
struct DownloadedTrack {
    Track track{};
    AudioFormat delivered{};
    std::string fileName{};
    int64_t bytes = 0;
    Date addedAt{};

    // The text after the last "." of the file name; absent when there is none or it is empty.
    std::optional<std::string> fileExtension() const
    {
        const auto dot = fileName.rfind('.');
        if (dot == std::string::npos || dot + 1 >= fileName.size())
            return std::nullopt;
        return fileName.substr(dot + 1);
    }

    bool operator==(const DownloadedTrack &) const = default;
};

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
