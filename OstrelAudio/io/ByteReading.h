#pragma once
// ByteReading: how the packet sources pull the bytes of one item.
//
// Lifecycle: the deck loader makes a new reader for every decode attempt of an item (a
// ReadAheadCache over a source that answers byte ranges, a SequentialReader over a source that can
// only stream), hands it to the packet source, and calls close() once the attempt has ended,
// whether it succeeded or failed. close() never closes the AudioSource itself (the engine core
// closes sources).
//
// Threads: read() BLOCKS the calling thread (the item's decode thread) until the bytes are there.
// A reader used by a decode thread is given that thread's std::stop_token; once stop is requested a
// blocked or later read() throws CancellationError at once. A reader is used by one decode thread
// at a time; close() may be called from the same thread after the attempt.
//
// Errors: read() throws what the AudioSource threw (ServerError, a file error, ...),
// AudioReadError::notSeekable() for a SequentialReader read before its buffer, or
// ReadAbandoned (ReadAbandoned.h) when the reader was closed under a waiting read.
#include <QByteArray>
#include <cstdint>
#include <optional>

namespace ostrel {

class ByteReading {
public:
    virtual ~ByteReading() = default;

    // The total number of bytes, when known (absent for a stream).
    virtual std::optional<int64_t> length() const = 0;

    // At most count bytes starting at offset: fewer at the end of the data, none past it. An
    // offset below 0 or a count of 0 or less answers no bytes.
    virtual QByteArray read(int64_t offset, int64_t count) = 0;

    // Releases what the reader holds: fetches are cancelled, buffers dropped. Never throws.
    virtual void close() = 0;
};

} // namespace ostrel
