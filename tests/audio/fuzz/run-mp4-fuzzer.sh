#!/bin/sh
# Runs the MP4 parser fuzzer for a bounded time over a corpus seeded with small files made by ffmpeg.
# usage: run-mp4-fuzzer.sh FUZZER CORPUS_DIR [SECONDS]
set -e
fuzzer="$1"
corpus="$2"
seconds="${3:-60}"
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
exec "$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$corpus/artifacts/" "$corpus/found" "$corpus/seeds"
