#pragma once
// AudioSource: the one interface through which the audio engine gets the bytes of an item it plays.
//
// Implementations: LocalFileSource (a downloaded or stream-cache file), CachedStreamSource (a server
// stream that a finished stream-cache copy can take over) and the server's byte-range and transcoded
// sources of the Jellyfin client. The player chooses the source of each item; the engine reads it in
// one of two ways, told by access():
//   - byteRanges(length): any range within 0..length is read with read(); seeking is reading elsewhere;
//   - restartAtTime: ranges cannot be read; to play from a point the engine asks stream() for a fresh
//     byte stream starting at a time.
//
// Lifecycle and threads:
//   - Sources are shared (std::shared_ptr<AudioSource>) and immutable after construction apart from
//     what an implementation guards itself; every member may be called from any thread, and any
//     number of reads may run at once on one source.
//   - read(), stream() and close() are coroutines that run on the calling thread's event loop (the
//     engine calls them from its audio network thread). Whoever calls them keeps the source alive
//     (holds its shared_ptr) until the returned task or generator has finished or been destroyed.
//   - Cancellation: read() and stream() take a CancelToken; a cancelled token makes them fail with
//     CancellationError (OstrelPlatform/async/Cancellation.h). Destroying a stream's generator ends its
//     transfer.
//   - close() releases what the source holds; the engine calls it once, in a task of its own, when it
//     drops an item or replaces its source. It never fails.
//   - localCopy() is asked after a read failed, before a retry: a LocalFileSource with the same bytes
//     when one exists at that moment, else none. The answer may change between calls.
//
// Errors: a local file fails with std::filesystem::filesystem_error; a server source with ServerError
// (a source that can only stream answers read() with ServerError::other()).
#include "OstrelPlatform/async/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace ostrel {

class LocalFileSource;

// How a source can be read. Equal when both are restartAtTime, or both byteRanges of equal length.
struct AudioSourceAccess {
    struct ByteRanges {
        int64_t length = 0; // the total number of bytes
        friend bool operator==(const ByteRanges &, const ByteRanges &) = default;
    };
    struct RestartAtTime {
        friend bool operator==(const RestartAtTime &, const RestartAtTime &) = default;
    };
    enum class Kind { byteRanges, restartAtTime };

    std::variant<ByteRanges, RestartAtTime> value;

    static AudioSourceAccess byteRanges(int64_t length) { return {ByteRanges{length}}; }
    static AudioSourceAccess restartAtTime() { return {RestartAtTime{}}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // The length of a byteRanges source; none for restartAtTime.
    std::optional<int64_t> length() const
    {
        if (const auto *ranges = std::get_if<ByteRanges>(&value))
            return ranges->length;
        return std::nullopt;
    }

    friend bool operator==(const AudioSourceAccess &, const AudioSourceAccess &) = default;
};

class AudioSource {
public:
    virtual ~AudioSource() = default;

    // A short text naming the source for diagnostics. A source that holds a token or a server URL
    // shows it as "<redacted>".
    virtual std::string description() const = 0;

    // How the source can be read; fixed for the source's life.
    virtual AudioSourceAccess access() const = 0;

    // The lower-case kind of container the bytes are in ("mp4", "flac", a file's extension), as a
    // hint for container detection; none when the source cannot tell.
    virtual std::optional<std::string> containerHint() const = 0;

    // The bytes of [lower, upper) (upper excluded): fewer when the range runs past the end of the
    // source, none past it.
    virtual QCoro::Task<QByteArray> read(int64_t lower, int64_t upper, CancelToken token) = 0;

    // A sequence of byte chunks of the item played from startSeconds; it may end with a failure.
    // A source read by byte ranges answers a sequence that ends at once.
    virtual QCoro::AsyncGenerator<QByteArray> stream(double startSeconds, CancelToken token) = 0;

    // Releases what the source holds. Never fails.
    virtual QCoro::Task<> close() = 0;

    // A complete local copy of the same item, asked at call time; none by default.
    virtual std::shared_ptr<LocalFileSource> localCopy() const { return nullptr; }
};

} // namespace ostrel
