#!/bin/sh
# Runs a fuzzer for a bounded time over a corpus seeded with small files made by ffmpeg (one per
# container and codec the engine reads) and the crafted seeds of SEEDS_DIR (an MP4 whose chunk offsets
# are 64-bit, an M4A with an iTunSMPB record, a WAV whose LIST chunk claims 3 GB, an MP4 whose fragments
# claim millions of samples sized by the defaults). An input that makes the process grow past 512 MB, or
# asks for one block of more than 256 MB, is a finding: every size read from a file is bounded by what
# the file can hold.
# usage: run-fuzzer.sh FUZZER CORPUS_DIR [SECONDS] [SEEDS_DIR]
set -e
fuzzer="$1"
corpus="$2"
seconds="${3:-60}"
crafted="$4"
mkdir -p "$corpus/seeds" "$corpus/found" "$corpus/artifacts"
seed() {
    name="$1"
    shift
    if [ ! -s "$corpus/seeds/$name" ] && command -v ffmpeg >/dev/null 2>&1; then
        ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
            -i "sine=frequency=440:sample_rate=8000,atrim=end_sample=3000" "$@" "$corpus/seeds/$name" || true
    fi
}
seed aac.m4a -c:a aac -b:a 16k
seed aac-faststart.m4a -c:a aac -b:a 16k -movflags +faststart
seed alac.m4a -c:a alac
seed aac-fragmented.mp4 -c:a aac -b:a 16k -movflags frag_keyframe+empty_moov -frag_duration 100000
seed sine.flac -c:a flac
seed sine.mp3 -c:a libmp3lame -b:a 32k
seed sine.aac -c:a aac -b:a 16k -f adts
seed sine.wav -c:a pcm_s16le
seed sine.aiff -c:a pcm_s16be
if [ -n "$crafted" ] && [ -d "$crafted" ]; then
    cp "$crafted"/* "$corpus/seeds/"
fi
exec "$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=30 -rss_limit_mb=512 -malloc_limit_mb=256 \
    -artifact_prefix="$corpus/artifacts/" "$corpus/found" "$corpus/seeds"
