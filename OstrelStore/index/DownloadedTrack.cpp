/*
 * Reads the extension from a stored name: "a.b.flac" gives "flac", while "song." and ".flac" give
 * none.
 */
#include "OstrelStore/index/DownloadedTrack.h"

namespace ostrel {

std::optional<std::string> DownloadedTrack::fileExtension() const
{
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == fileName.size())
        return std::nullopt;
    return fileName.substr(dot + 1);
}

} // namespace ostrel
