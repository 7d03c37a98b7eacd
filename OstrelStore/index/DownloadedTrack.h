#pragma once
// DownloadedTrack: one downloaded file of an account, as the offline index hands it out: the track,
// the format of the stored file as it was delivered, the file's name inside the index's "Downloads"
// folder, its size and when it was added. The name's extension is the container hint of the file.
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/Track.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct DownloadedTrack {
    Track track{};
    AudioFormat delivered{};
    std::string fileName{};
    int64_t bytes = 0;
    Date addedAt{};

    // The text after the last "." of the file name; none when that text is empty or there is no dot.
    // A leading dot alone (".flac") is a hidden file's name, not an extension.
    std::optional<std::string> fileExtension() const;

    bool operator==(const DownloadedTrack &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("track", &DownloadedTrack::track),
                          jsonField("delivered", &DownloadedTrack::delivered),
                          jsonField("fileName", &DownloadedTrack::fileName),
                          jsonField("bytes", &DownloadedTrack::bytes), jsonField("addedAt", &DownloadedTrack::addedAt)};
    }
};

} // namespace ostrel
