// ostrel-offline --data DIR list downloads|reports|history|snapshots
// Prints the records of the offline index in DIR (the folder holding Offline.store, by default
// $XDG_DATA_HOME/ostrel) as JSON lines, one record per line, of every account, with tokens and other
// secrets redacted. The index is opened read-only; nothing is changed.
#include "OstrelPlatform/system/AppPaths.h"
#include "OstrelStore/index/OfflineIndexDump.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *usage =
    "usage: ostrel-offline [--data DIR] list KIND\n"
    "\n"
    "Prints the offline index's records as JSON lines (one record per line, every account; tokens and\n"
    "other secrets redacted). The index is only read, never changed.\n"
    "\n"
    "  --data DIR   the folder holding Offline.store (default: $XDG_DATA_HOME/ostrel)\n"
    "  list KIND    KIND is one of: downloads, reports, history, snapshots\n"
    "  --help       this text\n";

int fail(const std::string &message)
{
    std::fprintf(stderr, "ostrel-offline: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace ostrel;
    QString data = AppPaths::fromEnvironment().dataDir();
    std::optional<OfflineIndexDump::Kind> kind;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argument == "--data") {
            if (++i >= argc)
                return fail("--data needs a folder\n" + std::string(usage));
            data = QString::fromLocal8Bit(argv[i]);
        } else if (argument == "list") {
            if (++i >= argc)
                return fail(std::string("list needs a kind: ") + OfflineIndexDump::kindNames);
            kind = OfflineIndexDump::kindNamed(argv[i]);
            if (!kind)
                return fail("unknown kind \"" + std::string(argv[i]) + "\"; one of " + OfflineIndexDump::kindNames);
        } else {
            return fail("unknown argument \"" + argument + "\"\n" + usage);
        }
    }
    if (!kind)
        return fail(std::string("nothing to do\n") + usage);
    try {
        const OfflineIndexDump dump(data);
        for (const auto &record : dump.records(*kind))
            std::printf("%s\n", record.dump().c_str());
    } catch (const std::exception &error) {
        return fail("cannot read " + data.toStdString() + ": " + error.what());
    }
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
}
