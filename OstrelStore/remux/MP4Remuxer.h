#pragma once
// MP4Remuxer: rewrites a fragmented MP4 file (an empty moov followed by moof boxes and their media data)
// into a plain MP4 file with one moov that holds complete sample tables and one mdat, so that the file
// plays and seeks like any other download.
//
// It handles exactly one track, brands the output "M4A ", and refuses with MP4RemuxError everything it
// does not understand. Stateless and synchronous: the functions block on file I/O, run on the calling
// thread (never the main thread), and may run on several files at once.
//
// Bounds on what a file can make it do:
//   - only the moov and moof bodies are read into memory, each at most maxBodyBytes (else unsupported
//     "<type> of <n> bytes");
//   - at most MP4Movie::maxSampleCount samples in all, the demuxer's own limit (else unsupported
//     "too many samples"); a trun whose count the body cannot hold fails before anything is allocated;
//   - sample bytes are copied in pieces of at most copyPieceBytes;
//   - chunk offsets are 32-bit (stco, 8-byte mdat header) while the whole output file fits in 32 bits,
//     otherwise 64-bit (co64, 16-byte mdat header), so no offset is ever truncated.
//
// Writing: the output goes to "<target>.partial" beside the target, is flushed to disk (fsync) and only
// then renamed over the target. Before that rename the target is untouched, and a failure after the
// partial file was created removes it. The source is only ever read.
//
// Errors: MP4RemuxError for the file's contents; std::system_error (errno) when opening, reading,
// writing, syncing or renaming fails.
#include "OstrelStore/remux/MP4RemuxError.h"

#include <QString>
#include <cstdint>
#include <string>

namespace ostrel::MP4Remuxer {

constexpr int64_t maxBodyBytes = int64_t(32) << 20;
constexpr int64_t copyPieceBytes = int64_t(256) << 10;
constexpr int64_t samplesPerChunk = 32;

// A top-level box found by scanning the file.
struct TopBox {
    std::string type;
    uint64_t offset = 0;     // of the box's first byte in the file
    uint64_t headerSize = 0; // 8 or 16
    uint64_t size = 0;       // the whole box, header included

    friend bool operator==(const TopBox &, const TopBox &) = default;
};

// True when a top-level moof box is found before the scan ends. Never throws: a file that cannot be read,
// or whose top-level headers stop making sense, is not fragmented.
bool isFragmented(const QString &path);

// Rewrites the fragmented file at source into a plain MP4 file at target (replacing a file there).
// notFragmented means the source has no top-level moof; every other error means it could not be rewritten.
void remux(const QString &source, const QString &target);

// Whether the output needs 64-bit chunk offsets: true when a file of an ftyp, a moov of moovBytes (built
// with 32-bit offsets), an 8-byte mdat header and payloadBytes of samples would not fit in 32 bits.
bool needsWideOffsets(uint64_t moovBytes, uint64_t payloadBytes);

} // namespace ostrel::MP4Remuxer
