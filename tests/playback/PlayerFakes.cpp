/*
 * Implements the doubles the Player talks to in its tests: they keep what they are given in plain
 * containers, which the lookups search and the tests read directly. Tracks are built from a
 * number, and plans take their session from the track's id, so expected log lines and scripted
 * request names can be written by hand. Downloads and cached files are listed in memory while
 * their bytes lie in a folder on disk, so an entry can exist without its file. The outbox logs
 * each call and keeps a map of reports, which they enter when held and leave when dropped or
 * released.
 */
#include "tests/playback/PlayerFakes.h"

#include <QDir>
#include <QFile>

namespace ostrel::test {

AudioSourceAccess RecordingSource::access() const
{
    return AudioSourceAccess::byteRanges(1000);
}

QCoro::Task<QByteArray> RecordingSource::read(int64_t, int64_t, CancelToken)
{
    co_return QByteArray();
}

QCoro::AsyncGenerator<QByteArray> RecordingSource::stream(double, CancelToken)
{
    // The co_return makes this body a coroutine, so the caller gets a generator that ends before
    // its first chunk.
    co_return;
}

QCoro::Task<> RecordingSource::close()
{
    ++closes;
    co_return;
}

Track track(int n, double duration)
{
    Track track;
    // Appended, not "t" + text: GCC 12 warns (-Wrestrict) about the inlined insert of the latter.
    std::string id = "t";
    id += std::to_string(n);
    track.setID(ItemID::jellyfin(id));
    std::string title = "Track ";
    title += std::to_string(n);
    track.setTitle(std::move(title));
    track.setAlbumID(ItemID::jellyfin("a"));
    track.setIndexNumber(n);
    track.setDuration(duration);
    track.setFormat(AudioFormat::make("flac", "flac", 16, 44100, std::nullopt, true));
    return track;
}

PlaybackPlan plan(const Track &track, PlayMethod method)
{
    PlaybackPlan plan;
    plan.item = track.id();
    // The track's format is dereferenced unless the method is transcode, so a track without a
    // format may be passed only with transcode; those built by track() have one.
    plan.delivered = method == PlayMethod::transcode ? AudioFormat::make("aac", "mp4") : *track.format();
    plan.method = method;
    plan.sessionID = "s-" + track.id().rawValue;
    // A new source for each call, so its count of closes belongs to this plan and the copies that
    // share the pointer.
    plan.source = std::make_shared<RecordingSource>();
    return plan;
}

QString writeFile(const QString &folder, const std::string &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(QString::fromStdString(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void FakeDownloads::add(const Track &track, const std::string &fileName, bool write,
                        std::optional<AudioFormat> delivered)
{
    if (write)
        writeFile(m_folder, fileName);
    // The given format comes first, then the track's own, and a default AudioFormat when neither
    // exists.
    const AudioFormat format = delivered ? *delivered : track.format().value_or(AudioFormat{});
    m_downloads.push_back(DownloadedTrack{track, format, fileName, 10, Date{}});
}

std::optional<DownloadedTrack> FakeDownloads::downloadedTrack(const ItemID &track) const
{
    // The first match wins, so a track added twice is found with its older entry.
    for (const auto &download : m_downloads)
        if (download.track.id() == track)
            return download;
    return std::nullopt;
}

QUrl FakeDownloads::fileURL(const DownloadedTrack &download) const
{
    return QUrl::fromLocalFile(QDir(m_folder).filePath(QString::fromStdString(download.fileName)));
}

std::optional<CachedFile> FakeCachedFiles::file(const CacheKey &key) const
{
    // Held during the disk check too, so a put() from another thread cannot reallocate the vector
    // under the loop.
    std::lock_guard lock(m_lock);
    for (const auto &[held, file] : m_files)
        if (held == key && QFile::exists(file.url.toLocalFile()))
            return file;
    return std::nullopt;
}

void FakeCachedFiles::put(const CacheKey &key, CachedFile file)
{
    std::lock_guard lock(m_lock);
    m_files.emplace_back(key, std::move(file));
}

void FakeStreamCache::setWindow(std::vector<CacheTarget> targets, std::vector<CacheKey> pinned)
{
    // Both lists grow by one in each call, so their last elements belong together even after a
    // test has cleared only one of them.
    windows.push_back(std::move(targets));
    pins.push_back(std::move(pinned));
}

void FakeStreamCache::stop(bool clearing)
{
    stops.push_back(clearing);
}

void FakeStreamCache::addFile(const CacheKey &key, const std::string &fileName, const QByteArray &bytes)
{
    // The file and its entry come before the signal, so a listener that looks the key up at once
    // finds it.
    const QString path = writeFile(m_folder, fileName, bytes);
    m_files->put(key, CachedFile{QUrl::fromLocalFile(path), AudioFormat::make("flac", "flac"), "flac"});
    ++m_revision;
    Q_EMIT revisionChanged();
}

PlayReport FakeOutbox::hold(ItemID item, Date playedAt)
{
    // Logged first, because the item is moved from on the next line.
    log.push_back("hold " + item.rawValue);
    PlayReport report = PlayReport::make(std::move(item), playedAt);
    held[report.id] = report;
    return report;
}

namespace {

// "t1" for a play, "stop t1" for the end of a play session.
std::string reportName(const PlayReport &report)
{
    return (report.stop ? "stop " : "") + report.item.rawValue;
}

} // namespace

void FakeOutbox::drop(QUuid id)
{
    const auto found = held.find(id);
    // The name is read from the held report, so this must precede the erase; an unknown id is
    // logged as "drop ?".
    log.push_back("drop " + (found != held.end() ? reportName(found->second) : std::string("?")));
    if (found != held.end())
        held.erase(found);
}

void FakeOutbox::release(PlayReport report)
{
    log.push_back("release " + reportName(report));
    held.erase(report.id);
}

void FakeOutbox::enqueue(ItemID item, Date)
{
    log.push_back("enqueue " + item.rawValue);
}

PlayReport FakeOutbox::holdStop(ItemID item, SessionStop stop, Date at)
{
    log.push_back("holdStop " + item.rawValue + " " + stop.session);
    PlayReport report = PlayReport::make(std::move(item), at);
    // Attached before the report is copied into the map; otherwise a later drop would log "drop
    // t1" instead of "drop stop t1".
    report.stop = std::move(stop);
    held[report.id] = report;
    return report;
}

QCoro::Task<void> FakeOutbox::send()
{
    log.push_back("send");
    co_return;
}

void FakeNetwork::setOnline(bool online)
{
    // Setting the present state again emits nothing, so a test sees one signal per real change.
    if (online == m_online)
        return;
    m_online = online;
    Q_EMIT isOnlineChanged();
}

} // namespace ostrel::test
