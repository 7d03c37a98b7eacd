#pragma once
// DownloadRequest: how to download one track for offline play: the complete request (its
// Authorization header carries the access token), the format the bytes will have, and the container
// of those bytes for the engine's container detection ("mp4" for transcodes).
//
// The request holds a secret, so the value never prints it: description() and operator<< give
// exactly "DownloadRequest(<redacted>)".
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelPlatform/http/HttpLoading.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace ostrel {

struct DownloadRequest {
    HttpRequest request{};
    AudioFormat delivered{};
    std::optional<std::string> containerHint{};

    std::string description() const { return "DownloadRequest(<redacted>)"; }
};

std::ostream &operator<<(std::ostream &out, const DownloadRequest &request);

} // namespace ostrel
