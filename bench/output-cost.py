#!/usr/bin/env python3
"""Sound-server and client CPU of ostrel-play against FFmpeg playing the same file.

usage: bench/output-cost.py [--build DIR] [--tests DIR] [--seconds N] [--runs N] [--file FILE]
       bench/output-cost.py --help

Starts a private PulseAudio daemon with a null sink (nothing is heard), makes an N-second stereo FLAC
at 44100 Hz with ffmpeg (or takes --file), and plays it in turn with
    ffmpeg -i FILE -f pulse     (FFmpeg's own PulseAudio output, its default buffering)
    ostrel-play FILE            (our engine, from DIR/bin; use a Release build for the figures)
For each it reads the daemon's CPU time before and after (the time its threads ran, in nanoseconds, from
/proc/PID/task/*/schedstat; where the kernel keeps no such count, /proc/PID/stat in clock ticks of 10 ms,
too coarse for the few tens of milliseconds a play costs the daemon), and the player's own CPU time from
its resource usage. The players take turns within each round (ffmpeg first in one round, ostrel-play
first in the next), so a slow phase of the machine falls on both. It prints one line per player with the
median over the runs:
    player  wall s  server CPU s  client CPU s  client %  start-up CPU s  playing %
The daemon's CPU while idle over the same time is printed too and subtracted from the server figures.
"start-up CPU s" is the client's CPU for a one-second file (starting and stopping cost most of it);
"playing %" is the client's CPU per second of playback beyond that, in % of one core. A last line gives
ostrel-play's server, client and total CPU as a multiple of ffmpeg's.

Then it measures how soon a pause, a seek, a volume change and a flush of audio the server holds are
heard, on the same daemon: DIR/bin/audioPulseOutputTest (from --tests) plays a ramp through the sound-
server sink, makes the change and records the null sink's monitor; the figure is how far past the
playhead at the change the last frame heard before it lies, in ms (0 to 100 is prompt).

Options:
  --build DIR   the build folder holding bin/ostrel-play (default: build-release)
  --tests DIR   the build folder holding bin/audioPulseOutputTest (default: build-test; none: skip)
  --seconds N   length of the generated file, 5 to 600 (default: 30)
  --runs N      plays per player, 1 to 9 (default: 3)
  --file FILE   play this file instead of a generated one
  --help        print this text

Needs pulseaudio, pactl and ffmpeg. Exit status 0, 1 when a player or the daemon fails, 2 on bad usage.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
FFMPEG = "ffmpeg -f pulse"  # the players' names in the table
OURS = "ostrel-play"


def fail(message):
    print(f"output-cost: {message}", file=sys.stderr)
    sys.exit(1)


def cpu_seconds(pid):
    """CPU time of a running process so far, in seconds: the run time of its threads where the kernel
    counts it, else its user plus system time in clock ticks."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # Fields 14 and 15 of the stat line (utime, stime); the split drops the first two.
    return (int(fields[11]) + int(fields[12])) / TICKS


def start_daemon(folder):
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700)
    socket = os.path.join(runtime, "native")
    log = open(os.path.join(folder, "pulse.log"), "w")
    daemon = subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
         f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}",
         "--load=module-null-sink sink_name=bench_null rate=44100",
         "--load=module-always-sink"],
        stdout=log, stderr=subprocess.STDOUT, env=dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=folder))
    server = f"unix:{socket}"
    for _ in range(100):
        if subprocess.run(["pactl", "--server", server, "info"], capture_output=True).returncode == 0:
            return daemon, server
        time.sleep(0.1)
    daemon.kill()
    fail("the PulseAudio daemon did not start (see pulse.log)")


def ratio(ours, theirs):
    """ours as a multiple of theirs, as the summary line prints it."""
    return f"{ours / theirs:.2f}x" if theirs > 0 else "n/a"


def play(command, daemon, server):
    """Runs one player; gives (wall seconds, server CPU seconds, client CPU seconds)."""
    env = dict(os.environ, PULSE_SERVER=server)
    before = cpu_seconds(daemon.pid)
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - started
    after = cpu_seconds(daemon.pid)
    if os.waitstatus_to_exitcode(status) != 0:
        fail(f"{command[0]} failed: {process.stderr.read().decode(errors='replace').strip()}")
    return wall, after - before, usage.ru_utime + usage.ru_stime


def promptness(tests, server, folder):
    """Runs the sink's promptness test against the daemon and prints its figures."""
    program = os.path.join(tests, "bin", "audioPulseOutputTest")
    if not os.access(program, os.X_OK):
        fail(f"cannot run {program}: build audioPulseOutputTest there first (or give --tests none)")
    report = os.path.join(folder, "promptness.json")
    run = subprocess.run([program, "--gtest_filter=*HeardAtOnce*", f"--gtest_output=json:{report}"],
                         env=dict(os.environ, PULSE_SERVER=server), capture_output=True, timeout=300)
    if run.returncode != 0 or not os.path.exists(report):
        fail(f"{program} failed: {run.stdout.decode(errors='replace')[-2000:]}")
    with open(report) as file:
        cases = [case for suite in json.load(file)["testsuites"] for case in suite["testsuite"]]
    figures = {key: value for case in cases for key, value in case.items() if key.endswith("Ms")}
    print("heard after the change (ms past the playhead): " +
          ", ".join(f"{key[:-2]} {value}" for key, value in figures.items()))


def main():
    parser = argparse.ArgumentParser(add_help=False, usage=__doc__.split("\n\n")[1])
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--tests", default="build-test")
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--file")
    parser.add_argument("--help", action="store_true")
    options, unknown = parser.parse_known_args()
    if options.help:
        print(__doc__.strip())
        return 0
    if unknown:
        print(f"output-cost: unknown argument {unknown[0]} (output-cost.py --help tells how to use it)",
              file=sys.stderr)
        return 2
    if not 5 <= options.seconds <= 600 or not 1 <= options.runs <= 9:
        print("output-cost: --seconds wants 5 to 600 and --runs 1 to 9", file=sys.stderr)
        return 2
    player = os.path.join(options.build, "bin", "ostrel-play")
    if not os.access(player, os.X_OK):
        fail(f"cannot run {player}: build ostrel-play there first (or give --build)")
    for tool in ("pulseaudio", "pactl", "ffmpeg"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed")

    with tempfile.TemporaryDirectory(prefix="output-cost-") as folder:
        def tone(name, seconds):
            made = os.path.join(folder, name)
            subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                            f"sine=frequency=440:sample_rate=44100:duration={seconds}",
                            "-ac", "2", "-c:a", "flac", made], check=True)
            return made

        path = options.file or tone("tone.flac", options.seconds)
        short = tone("short.flac", 1)
        daemon, server = start_daemon(folder)
        try:
            players = {
                FFMPEG: lambda file: ["ffmpeg", "-loglevel", "error", "-nostdin", "-i", file, "-f", "pulse",
                                      "bench"],
                OURS: lambda file: [player, file],
            }
            # The daemon's own cost with no stream, over as long as one play.
            idle_before = cpu_seconds(daemon.pid)
            time.sleep(options.seconds)
            idle = cpu_seconds(daemon.pid) - idle_before
            print(f"daemon idle over {options.seconds} s: {idle:.3f} s CPU")
            print(f"{'player':<16} {'wall s':>7} {'server CPU s':>13} {'client CPU s':>13} {'client %':>9} "
                  f"{'start-up CPU s':>15} {'playing %':>10}")
            # The players take turns, the first of a round going second in the next (ABBA), so that a
            # slow phase of the machine falls on both rather than on the one that happened to run then.
            runs = {name: [] for name in players}
            starts = {name: [] for name in players}
            for turn in range(options.runs):
                order = list(players.items()) if turn % 2 == 0 else list(reversed(players.items()))
                for name, command in order:
                    runs[name].append(play(command(path), daemon, server))
                for name, command in reversed(order):
                    starts[name].append(play(command(short), daemon, server))
            totals = {}
            for name in players:
                wall = statistics.median(run[0] for run in runs[name])
                server_cpu = statistics.median(run[1] for run in runs[name]) - idle * wall / options.seconds
                client_cpu = statistics.median(run[2] for run in runs[name])
                start_wall = statistics.median(run[0] for run in starts[name])
                start_cpu = statistics.median(run[2] for run in starts[name])
                playing = max(client_cpu - start_cpu, 0) / max(wall - start_wall, 1e-3)
                totals[name] = (server_cpu, client_cpu)
                print(f"{name:<16} {wall:7.2f} {server_cpu:13.3f} {client_cpu:13.3f} {100 * client_cpu / wall:8.2f}% "
                      f"{start_cpu:15.3f} {100 * playing:9.2f}%")
            ours, theirs = totals[OURS], totals[FFMPEG]
            print(f"{OURS} against ffmpeg: server {ratio(ours[0], theirs[0])}, client {ratio(ours[1], theirs[1])}, "
                  f"total {ratio(sum(ours), sum(theirs))}")
            if options.tests != "none":
                promptness(options.tests, server, folder)
        finally:
            daemon.terminate()
            daemon.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
