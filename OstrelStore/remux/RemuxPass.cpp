/*
 * Walks a snapshot of the download records, rewrites each fragmented file into a new file with a
 * fresh UUID name in the same folder, and moves the record over to it. The blocking work runs in
 * remuxFile on a worker, which turns rewrite errors into an Outcome; the index calls and the final
 * swap happen in runRemuxPass after the await. The pass neither reads nor sets the marker, so that
 * is left to its caller.
 */
#include "OstrelStore/remux/RemuxPass.h"

#include "OstrelCore/json/UuidText.h"
#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"
#include "OstrelStore/remux/MP4Remuxer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace ostrel {

namespace {

constexpr std::string_view remuxPassArea = "remux pass";
constexpr const char *markerName = "remux-pass-v1";

QString markerPath(const QString &filesDirectory)
{
    // cleanPath drops a trailing slash, so absolutePath gives the parent folder:
    // "/data/Downloads/" leads to "/data/remux-pass-v1". With the slash kept, the marker would
    // land among the downloads.
    return QFileInfo(QDir::cleanPath(filesDirectory)).absolutePath() + "/" + markerName;
}

struct Outcome {
    enum class Kind { plain, remuxed, failed };
    Kind kind = Kind::plain;
    int64_t bytes = 0;
};

// Runs on the worker pool.
Outcome remuxFile(const QString &source, const QString &target)
{
    if (!MP4Remuxer::isFragmented(source))
        return {};
    try {
        MP4Remuxer::remux(source, target);
    } catch (const MP4RemuxError &error) {
        QFile::remove(target);
        if (error.kind() == MP4RemuxError::Kind::notFragmented)
            return {};
        log::info(remuxPassArea, "cannot rewrite " + source.toStdString() + ": " + error.what());
        return {Outcome::Kind::failed, 0};
    } catch (const std::exception &error) {
        // Also takes the std::system_error of failed file I/O, so one bad file becomes a failed
        // Outcome and the loop goes on to the next.
        QFile::remove(target);
        log::info(remuxPassArea, "cannot rewrite " + source.toStdString() + ": " + error.what());
        return {Outcome::Kind::failed, 0};
    }
    const QFileInfo written(target);
    if (!written.exists()) {
        QFile::remove(target);
        return {Outcome::Kind::failed, 0};
    }
    return {Outcome::Kind::remuxed, written.size()};
}

} // namespace

bool remuxPassDone(const QString &filesDirectory)
{
    return QFileInfo::exists(markerPath(filesDirectory));
}

void markRemuxPassDone(const QString &filesDirectory)
{
    QFile marker(markerPath(filesDirectory));
    if (!marker.open(QIODevice::WriteOnly))
        log::debug(remuxPassArea, "cannot create the marker");
}

QCoro::Task<int64_t> runRemuxPass(std::shared_ptr<RemuxPassIndex> index, CancelToken token)
{
    const QString directory = QDir::cleanPath(index->filesDirectory());
    const std::vector<RemuxPassIndex::Download> downloads = index->downloads();
    int64_t count = 0;
    for (const RemuxPassIndex::Download &download : downloads) {
        checkCancelled(token);
        // Stored names are outside text: only one safe file name inside the folder is opened.
        const std::optional<QString> source = joinSafePathComponent(directory, download.fileName);
        if (!source)
            continue;
        const std::string targetName = uuidText(QUuid::createUuid()) + ".m4a";
        const QString target = directory + "/" + QString::fromStdString(targetName);
        auto work = [source = *source, target] { return remuxFile(source, target); };
        const Outcome outcome = co_await runOnWorker(std::move(work), token);
        if (outcome.kind != Outcome::Kind::remuxed)
            continue; // plain, or failed: the download and its record stay; the target is already gone
        // The record may have changed or gone while the worker ran. A missing record gives
        // nullopt, which is unequal to every name, so both cases drop the new file.
        const std::optional<std::string> current = index->currentFileName(download.accountKey, download.itemKey);
        if (current != download.fileName) {
            QFile::remove(target);
            continue;
        }
        // The record moves first and the old file goes last: deleting first would leave the record
        // naming a missing file if the save failed.
        if (!index->replaceFile(download.accountKey, download.itemKey, targetName, outcome.bytes)) {
            QFile::remove(target); // the record still names the source, which keeps playing
            continue;
        }
        QFile::remove(*source);
        ++count;
    }
    co_return count;
}

} // namespace ostrel
