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
#include "tools/common/ToolMessages.h"

#include <QFile>
#include <QString>

#include <exception>
#include <iostream>
#include <string>

namespace {

constexpr const char *toolName = "ostrel-remux";

void printUsage(std::ostream &out)
{
    out << "usage: ostrel-remux IN OUT\n"
           "       ostrel-remux --help\n"
           "Rewrites the fragmented MP4 file IN into a plain MP4 file OUT.\n"
           "Exit status: 0 rewritten, 1 failed, 2 bad usage, 3 IN is not fragmented.\n";
}

// Whether the file starts the way an MP4 file does: a box whose type is four printable characters.
bool startsLikeMP4(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the remuxer says why it cannot be read
    const QByteArray head = file.read(8);
    if (head.size() < 8)
        return false;
    for (int i = 4; i < 8; ++i)
        if (head[i] < 0x20 || head[i] > 0x7e)
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        printUsage(std::cout);
        return 0;
    }
    // An option is named before the count of files is judged: "--fast IN OUT" is an unknown option, not
    // one file too many.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with("-"))
            return ostrel::tool::usageError(toolName, std::string("unknown option ") + argv[i]);
    if (argc < 3)
        return ostrel::tool::usageError(toolName, argc == 1 ? "no IN and OUT given" : "no OUT given");
    if (argc > 3)
        return ostrel::tool::usageError(toolName,
                                        std::string("one IN and one OUT only; '") + argv[3] + "' is one too many");
    const std::string inName = argv[1];
    if (const std::string problem = ostrel::tool::unreadableFile(inName); !problem.empty())
        return ostrel::tool::failure(toolName, "cannot read " + inName + ": " + problem);
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!startsLikeMP4(in))
        return ostrel::tool::failure(toolName, "cannot rewrite " + inName +
                                                   ": it is not an MP4 file (it does not start with an MP4 box)");
    try {
        ostrel::MP4Remuxer::remux(in, out);
        return 0;
    } catch (const ostrel::MP4RemuxError &error) {
        if (error.kind() == ostrel::MP4RemuxError::Kind::notFragmented) {
            ostrel::tool::failure(toolName, inName +
                                                " is not fragmented (it has no top-level moof box): it plays as it "
                                                "is, and there is nothing to rewrite");
            return 3;
        }
        return ostrel::tool::failure(toolName, "cannot rewrite " + inName + ": " + error.what());
    } catch (const std::exception &error) {
        return ostrel::tool::failure(toolName, "cannot rewrite " + inName + " into " + argv[2] + ": " + error.what());
    }
}
