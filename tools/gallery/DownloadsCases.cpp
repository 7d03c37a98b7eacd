// Gallery cases of the Downloads page: nothing downloaded, downloads in progress, every download done,
// the storage limit reached with tracks still wanted, and downloads stopped to keep the disk's reserve
// free (19 MB free); in the tabs shell (the list ends with the storage card) and beside the sidebar
// (the detail and storage bar among the page actions). Drawn by the real QML over a real DownloadsModel
// whose downloads are laid out here.
#include "GalleryCases.h"
#include "OstrelScreens/downloads/DownloadsModel.h"

#include <QCoreApplication>
#include <QObject>
#include <QtQml/qqml.h>

#include <map>
#include <memory>
#include <set>

namespace ostrel::gallery {

// Downloads as a picture needs them: collections with their counts, sizes and which download now.
class PictureDownloads final : public DownloadsSource {
public:
    std::vector<DownloadCollection> collections() const override { return stored; }
    DownloadState downloadState(const CollectionRef &ref) const override
    {
        const HeldCount count = counts.at(ref.id());
        const bool stopped = fullDisk && !downloading.contains(ref.id());
        return count.held == count.total ? DownloadState{DownloadState::Kind::downloaded}
                                         : DownloadState::downloading(count.held, count.total, stopped, fullDiskFree);
    }
    HeldCount progress(const DownloadCollection &collection) const override { return counts.at(collection.id()); }
    bool isDownloading(const DownloadCollection &collection) const override
    {
        return downloading.contains(collection.id());
    }
    int64_t collectionBytes(const DownloadCollection &collection) const override { return sizes.at(collection.id()); }
    int64_t totalBytes() const override { return total; }
    int64_t queuedCount() const override { return queued; }
    bool isBlockedByLimit() const override { return limitHit && queued > 0; }
    std::optional<DownloadWait> waitReason() const override { return std::nullopt; }
    StorageLimit storageLimit() const override { return StorageLimit::gb8; }
    std::optional<QString> fullDiskFolder() const override { return fullDisk; }
    std::optional<int64_t> fullDiskFreeBytes() const override { return fullDisk ? fullDiskFree : std::nullopt; }
    QCoro::Task<void> sync() override { co_return; }
    QCoro::Task<void> removeDownload(CollectionRef) override { co_return; }

    void add(CollectionRef ref, HeldCount count, int64_t bytes, bool now)
    {
        const std::string id = ref.id();
        counts[id] = count;
        sizes[id] = bytes;
        if (now)
            downloading.insert(id);
        stored.push_back(DownloadCollection{std::move(ref), {}, {}});
    }

    std::vector<DownloadCollection> stored;
    std::map<std::string, HeldCount> counts;
    std::map<std::string, int64_t> sizes;
    std::set<std::string> downloading;
    int64_t total = 0;
    int64_t queued = 0;
    bool limitHit = false;
    std::optional<QString> fullDisk;
    std::optional<int64_t> fullDiskFree;
};

// The Downloads page's model over pictured downloads; `sample` is "empty", "downloading", "done",
// "limit" or "reserve".
class GalleryDownloads : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::DownloadsModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString sample READ sample WRITE setSample)

public:
    using QObject::QObject;

    DownloadsModel *model() const { return m_model.get(); }
    QString sample() const { return m_sample; }
    void setSample(const QString &sample)
    {
        m_sample = sample;
        auto source = std::make_shared<PictureDownloads>();
        const auto album = [](const char *id, const char *title) {
            Album value;
            value.id = ItemID::jellyfin(id);
            value.title = title;
            return CollectionRef::album(value);
        };
        const auto playlist = [](const char *id, const char *name) {
            Playlist value;
            value.id = ItemID::jellyfin(id);
            value.name = name;
            return CollectionRef::playlist(value);
        };
        Artist artist;
        artist.id = ItemID::jellyfin("artist");
        artist.name = "Nina Simone";
        Track track;
        track.setID(ItemID::jellyfin("track"));
        track.setTitle("Feeling Good");
        if (sample == QLatin1String("downloading") || sample == QLatin1String("done")) {
            const bool done = sample == QLatin1String("done");
            source->add(album("a1", "Kind of Blue"), {5, 5}, 312'000'000, false);
            source->add(CollectionRef::artist(artist), {done ? 146 : 40, 146}, 1'240'000'000, !done);
            source->add(playlist("p1", "Sunday Morning"), {done ? 24 : 3, 24}, 96'500'000, !done);
            source->add(CollectionRef::track(track), {1, 1}, 7'400'000, false);
            source->total = done ? 1'655'900'000 : 611'000'000;
        } else if (sample == QLatin1String("limit")) {
            source->add(album("a1", "Kind of Blue"), {5, 5}, 312'000'000, false);
            source->add(album("a2", "The Complete Columbia Recordings"), {410, 1200}, 7'688'000'000, false);
            source->total = 8'000'000'000;
            source->queued = 790;
            source->limitHit = true;
        } else if (sample == QLatin1String("reserve")) {
            source->add(album("a1", "Kind of Blue"), {5, 5}, 312'000'000, false);
            source->add(album("a2", "The Complete Columbia Recordings"), {410, 1200}, 2'630'000'000, false);
            source->total = 2'942'000'000;
            source->fullDisk = QStringLiteral("/home/ada/.local/share/ostrel/Downloads");
            source->fullDiskFree = int64_t(19) << 20;
        }
        m_model = std::make_unique<DownloadsModel>(
            DownloadsModel::Setup{.downloads = source, .watch = nullptr, .player = {}});
        Q_EMIT modelChanged();
    }

signals:
    void modelChanged();

private:
    std::unique_ptr<DownloadsModel> m_model;
    QString m_sample;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GalleryDownloads>("Ostrel.Gallery", 1, 0, "GalleryDownloads");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

QString page(const QString &sample, bool sidebar)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    OstrelEnvironment.shell: %2
    GalleryDownloads { id: gallery; sample: "%1" }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    DownloadsPage { anchors.fill: parent; model: gallery.model }
})")
        .arg(sample, sidebar ? QStringLiteral("OstrelShell.sidebar") : QStringLiteral("OstrelShell.tabs"));
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    for (const auto &[name, sidebar] :
         {std::pair{"downloads-page", false}, std::pair{"downloads-page-sidebar", true}}) {
        GalleryCase pageCase{QString::fromLatin1(name), 640, 640, {}};
        for (const char *sample : {"empty", "downloading", "done", "limit", "reserve"})
            pageCase.states.push_back({QString::fromLatin1(sample), page(QString::fromLatin1(sample), sidebar)});
        cases.push_back(std::move(pageCase));
    }
    return cases;
}

const GalleryCaseSet downloadsCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "DownloadsCases.moc"
