#pragma once
// DownloadWait: why queued downloads wait: offline, or on a cellular network with cellular
// downloads not allowed. reason() gives none when downloads may run.
#include "OstrelCore/playback/PlaybackSettings.h"

#include <optional>

namespace ostrel {

enum class DownloadWait { offline, wifiOnly };

constexpr std::optional<DownloadWait> downloadWaitReason(bool online, NetworkKind network, bool downloadsOnCellular)
{
    if (!online)
        return DownloadWait::offline;
    if (network == NetworkKind::cellular && !downloadsOnCellular)
        return DownloadWait::wifiOnly;
    return std::nullopt;
}

} // namespace ostrel
