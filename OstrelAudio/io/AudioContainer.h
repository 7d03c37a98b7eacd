#pragma once
// AudioContainer: the container of an item's bytes, recognised from their first bytes and the
// source's container hint.
#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class AudioContainer { mp4, flac, mp3, adts, wav, aiff, unknown };

// "mp4", "flac", ... (the case names).
std::string_view rawValue(AudioContainer container);

// Recognises the container from the first 16 bytes of the data (fewer when head is shorter),
// falling back to the hint (a file extension such as "m4a", compared without case) when no magic
// test matches. Pure.
AudioContainer sniffContainer(const QByteArray &head, const std::optional<std::string> &hint);

} // namespace ostrel
