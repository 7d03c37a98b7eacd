// ostrel-remux IN OUT
//
// Rewrites a fragmented MP4 file IN into a plain MP4 (M4A) file OUT with the offline library's remuxer:
// one moov with complete sample tables and one mdat. OUT is written through "OUT.partial" and replaced
// only when the whole file is on disk. IN is never changed.
//
// Exit status:
//   0  OUT holds the rewritten file
//   1  IN could not be rewritten (its contents or a file error); the message says why
//   2  bad usage
//   3  IN is not fragmented (no top-level moof): nothing to do, OUT is not written
#include "OstrelStore/remux/MP4Remuxer.h"

#include <QString>

#include <exception>
#include <iostream>
#include <string>

namespace {

void printUsage(std::ostream &out)
{
    out << "usage: ostrel-remux IN OUT\n"
           "       ostrel-remux --help\n"
           "Rewrites the fragmented MP4 file IN into a plain MP4 file OUT.\n"
           "Exit status: 0 rewritten, 1 failed, 2 bad usage, 3 IN is not fragmented.\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        printUsage(std::cout);
        return 0;
    }
    if (argc != 3 || std::string(argv[1]).starts_with("-") || std::string(argv[2]).starts_with("-")) {
        printUsage(std::cerr);
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        ostrel::MP4Remuxer::remux(in, out);
        return 0;
    } catch (const ostrel::MP4RemuxError &error) {
        if (error.kind() == ostrel::MP4RemuxError::Kind::notFragmented) {
            std::cerr << "ostrel-remux: " << argv[1] << ": not fragmented (no top-level moof box)\n";
            return 3;
        }
        std::cerr << "ostrel-remux: cannot rewrite " << argv[1] << ": " << error.what() << "\n";
    } catch (const std::exception &error) {
        std::cerr << "ostrel-remux: " << error.what() << "\n";
    }
    return 1;
}
