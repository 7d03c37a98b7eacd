// The downloads screens' models: the byte count text, the download action of the collection pages,
// the Downloads page's model over downloads a test lays out (and a real Player for the single track
// it plays), and the watch playlists model's picks and texts over a scripted server.
#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlatform/system/FreeSpace.h"
#include "OstrelScreens/downloads/DownloadAction.h"
#include "OstrelScreens/downloads/DownloadsModel.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelUI/text/ByteCountText.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ostrel::test {
namespace {

// Expected texts such as "1,200" and "1.5 MB" hold US separators. This locale is passed in
// directly or set as the default by the fixtures below, so the results don't depend on the
// machine's own language.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// --- byte counts -------------------------------------------------------------------------------------

TEST(ByteCountTextTest, decimalUnitsAsAFileManagerWritesThem)
{
    // The units step by 1000, not 1024. Bytes and kB are whole numbers: 1,499 gives "1 kB". From
    // MB on there is one decimal, dropped when it is zero, so 1,234,567,890 gives "1.2 GB".
    // Rounding comes before the unit is settled, which is why 999,999,999 is "1 GB" and not "1,000
    // MB". Zero is told in kB, PB is the largest unit used here, and a negative count keeps its
    // sign.
    const struct {
        int64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 kB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 kB"},
        {1'499, "1 kB"},
        {999'600, "1 MB"}, // rounds up into the next unit
        {1'500'000, "1.5 MB"},
        {312'000'000, "312 MB"},
        {1'234'567'890, "1.2 GB"},
        {999'999'999, "1 GB"},
        {8'000'000'000, "8 GB"},
        {9'000'000'000'000'000'000, "9,000 PB"},
        {-1'500'000, "-1.5 MB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(byteCountText(c.bytes, english), QString::fromUtf8(c.text)) << c.bytes;
    // The locale changes only the decimal sign here: the same 1,500,000 bytes read "1,5 MB" with a
    // comma, and the unit's name stays.
    EXPECT_EQ(byteCountText(1'500'000, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1,5 MB"));
}

// --- downloads stopped for room on the disk ------------------------------------------------------------

constexpr int64_t mib = int64_t(1) << 20;

// Downloads keep 256 MB free: with some megabytes still free the pages say so and how much is free (in
// whole MB, rounded down, so that it never reads as the reserve while below it); with less than 1 MB, or
// nothing known, the disk is full.
TEST(DiskStopTextsTest, theReserveIsNamedWithWhatIsFreeAndAFullDiskAsFull)
{
    // This text does two jobs: it is the expected reason of the full-disk cases, and the loop
    // compares each reason with it to tell whether stoppedByReserve() must be true.
    const std::string full = "the disk is full";
    // "MB" in these texts means 2^20 bytes, unlike the decimal units of byteCountText(). The free
    // bytes are divided and rounded down: 19 * mib + 9 * mib / 10 gives 19, and one byte under the
    // reserve gives 255. The switch between the two wordings is at exactly 1 * mib: mib - 1 still
    // counts as full.
    const struct {
        const char *name;
        std::optional<int64_t> free;
        std::string reason;
        const char *label;
    } cases[] = {
        {"free space unknown", std::nullopt, full, "Download Stopped, the Disk Is Full"},
        {"nothing free", 0, full, "Download Stopped, the Disk Is Full"},
        {"less than 1 MB", mib - 1, full, "Download Stopped, the Disk Is Full"},
        {"1 MB", mib, "Ostrel keeps 256 MB free on this disk, and 1 MB is free now",
         "Download Stopped, Ostrel Keeps 256 MB Free on This Disk"},
        {"19.9 MB", 19 * mib + 9 * mib / 10, "Ostrel keeps 256 MB free on this disk, and 19 MB is free now",
         "Download Stopped, Ostrel Keeps 256 MB Free on This Disk"},
        {"a byte short of the reserve", freeSpaceReserveBytes - 1,
         "Ostrel keeps 256 MB free on this disk, and 255 MB is free now",
         "Download Stopped, Ostrel Keeps 256 MB Free on This Disk"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The yes-or-no answer, the reason and the button label have to agree for the same free
        // space. Otherwise a button could name the reserve while the text beside it speaks of a
        // full disk.
        EXPECT_EQ(stoppedByReserve(c.free), c.reason != full);
        EXPECT_EQ(diskStopReason(c.free), c.reason);
        EXPECT_EQ(diskStopActionLabel(c.free), c.label);
    }
    // The second argument takes the place of "this disk" in the sentence. The Downloads page's
    // notice uses this form to name a folder, while its rows keep the short form.
    EXPECT_EQ(diskStopReason(19 * mib, "the disk that holds /data"),
              "Ostrel keeps 256 MB free on the disk that holds /data, and 19 MB is free now");
}

// --- the download action -----------------------------------------------------------------------------

TEST(DownloadActionItemTest, theStateChoosesTheLabelGlyphProgressAndQuestion)
{
    using Kind = DownloadState::Kind;
    // One question serves every state that asks, so it has to hold for a download that is still
    // running or stopped as well as for a finished one. The three texts are the title, the message
    // and the name of the confirming button.
    const DownloadActionItem::Confirmation removal{"Remove \u201CBlue\u201D from your downloads?",
                                                   "Tracks another download needs stay on this computer.",
                                                   "Remove Download"};
    // The progress has three forms: no value draws no ring, -1.0 stands for a ring without a known
    // share, and otherwise it is held divided by total, as 3 of 12 gives 0.25. The third argument
    // of downloading() marks a stop by the disk and the fourth is the free bytes: without them the
    // label says the disk is full, with 19 * mib it names the reserve.
    const struct {
        DownloadState state;
        const char *label;
        const char *symbol;
        bool lit;
        std::optional<double> progress;
        bool asks;
    } cases[] = {
        {{Kind::notDownloaded}, "Download", "arrow.down.circle", false, std::nullopt, false},
        {DownloadState::downloading(0, 0), "Downloading", "arrow.down.circle", true, -1.0, true},
        {DownloadState::downloading(3, 12), "Downloading", "arrow.down.circle", true, 0.25, true},
        {{Kind::downloaded}, "Downloaded", "arrow.down.circle.fill", true, std::nullopt, true},
        // Stopped on a full disk, or at the free-space reserve: nothing moves, so no ring and no light.
        {DownloadState::downloading(3, 12, true), "Download Stopped, the Disk Is Full",
         "externaldrive.badge.exclamationmark", false, std::nullopt, true},
        {DownloadState::downloading(3, 12, true, 19 * mib), "Download Stopped, Ostrel Keeps 256 MB Free on This Disk",
         "externaldrive.badge.exclamationmark", false, std::nullopt, true},
    };
    for (const auto &c : cases) {
        const DownloadActionItem item = downloadActionItem(c.state, "Blue");
        EXPECT_EQ(item.id, "download");
        EXPECT_EQ(item.scale, 1.14);
        EXPECT_EQ(item.label, c.label);
        EXPECT_EQ(item.symbol, c.symbol) << c.label;
        EXPECT_EQ(item.isLit, c.lit) << c.label;
        EXPECT_EQ(item.progress, c.progress) << c.label;
        // A question and a download on click exclude each other: the state that is not downloaded
        // acts at once and carries no question, and all the others carry the question and do
        // nothing by the click itself.
        EXPECT_EQ(item.confirmation, c.asks ? std::optional(removal) : std::nullopt) << c.label;
        EXPECT_EQ(item.downloadsOnClick, !c.asks) << c.label;
    }
    // 0 of 0: the track list is still being fetched, so the ring spins.
    EXPECT_EQ(downloadActionItem(DownloadState::downloading(0, 0), "Blue").toVariant().value("progress"),
              QVariant(QStringLiteral("indeterminate")));
    // With nothing to ask, the key is left out of the map altogether instead of being there with
    // an empty value, so the QML side can test for its presence.
    EXPECT_FALSE(downloadActionItem({}, "Blue").toVariant().contains("confirmation"));
}

// The id decides which collection this is: CollectionRef::album() turns "a" into
// "album:jellyfin:a", the text that the fakes use as a key and that the models take in activate()
// and removeCollection().
Album albumNamed(const std::string &id, const std::string &title)
{
    Album album;
    album.id = ItemID::jellyfin(id);
    album.title = title;
    return album;
}

// A library of no server answers and no player over the given downloads, as a download action needs.
LibraryContext libraryOver(const std::shared_ptr<FakeLibraryDownloads> &downloads)
{
    // The player, the watch and the error callback are left empty because a download action is
    // tested here only through the downloads object. A test that plays something needs a real
    // player in its place.
    return LibraryContext::make({.server = std::make_shared<ScriptedMusicServer>(),
                                 .player = nullptr,
                                 .downloads = downloads,
                                 .watch = nullptr,
                                 .onServerError = {}});
}

// The action keeps the state it last read. The test therefore changes the fake by hand and calls
// refresh() for the action to notice, and it checks the requests list to see what really went out
// to the downloads.
TEST(DownloadActionTest, aClickDownloadsOnlyWhatIsNotKeptAndRemovalWaitsForTheConfirmation)
{
    auto downloads = std::make_shared<FakeLibraryDownloads>();
    const LibraryContext library = libraryOver(downloads);
    const CollectionRef blue = CollectionRef::album(albumNamed("a", "Blue"));
    DownloadAction action(library, blue);
    // Counts the changes of the item. The click below sends a request but doesn't change the
    // state, so the first refresh() after the new state is the only one counted.
    int told = 0;
    QObject::connect(&action, &DownloadAction::itemChanged, [&] { ++told; });
    EXPECT_EQ(action.label(), "Download");

    action.trigger();
    EXPECT_EQ(downloads->requests, (std::vector<std::string>{"download " + blue.id()}));
    downloads->states[blue.id()] = DownloadState::downloading(1, 4);
    action.refresh();
    action.refresh(); // an equal state tells nobody
    EXPECT_EQ(told, 1);
    EXPECT_EQ(action.item().value("progress").toDouble(), 0.25);

    // Downloading or downloaded, a click only asks (the button shows the question).
    action.trigger();
    // The entry in states still says 1 of 4, but an id in whole counts as fully kept, so the label
    // below reads "Downloaded".
    downloads->whole.insert(blue.id());
    action.trigger();
    EXPECT_EQ(action.label(), "Downloaded");
    // Still the one request from the first click: neither the click while downloading nor the one
    // when downloaded has sent anything. Only confirm() adds the removal.
    EXPECT_EQ(downloads->requests.size(), 1u);
    action.confirm();
    EXPECT_EQ(downloads->requests, (std::vector<std::string>{"download " + blue.id(), "removeDownload " + blue.id()}));
}

// What a screen reader hears of a download: its end, a full disk and a failure with its reason; not a
// removal, nor progress (read from the button), nor a state that stays.
TEST(DownloadActionTest, aDownloadsEndAndFailureAreToldWithTheirReason)
{
    using Kind = DownloadState::Kind;
    // The states that the table combines into before and after. "further" differs from "running"
    // only in its count, and "full" holds the same count as "running" but is stopped by the disk.
    const DownloadState none{};
    const DownloadState running = DownloadState::downloading(1, 4);
    const DownloadState further = DownloadState::downloading(3, 4);
    const DownloadState full = DownloadState::downloading(1, 4, true);
    const DownloadState done{Kind::downloaded};
    // What is told depends on the step from before to after, not on the state reached: the same
    // full state is told when it is new and is silent from full to full. A fall from running back
    // to none counts as a failure unless removing is set, and without a known error it still gets
    // "something went wrong". The step from none to running is silent here because trigger() tells
    // the start itself.
    const struct {
        DownloadState before;
        DownloadState after;
        bool removing;
        std::optional<ServerError> failure;
        std::optional<std::string> told;
    } cases[] = {
        {running, done, false, std::nullopt, "Blue downloaded"},
        {none, done, false, std::nullopt, "Blue downloaded"},
        {running, full, false, std::nullopt, "Blue stopped downloading: the disk is full"},
        {running, DownloadState::downloading(1, 4, true, int64_t(19) << 20), false, std::nullopt,
         "Blue stopped downloading: Ostrel keeps 256 MB free on this disk, and 19 MB is free now"},
        {none, full, false, std::nullopt, "Blue stopped downloading: the disk is full"},
        {full, full, false, std::nullopt, std::nullopt},
        {running, further, false, std::nullopt, std::nullopt},
        {none, running, false, std::nullopt, std::nullopt},
        {running, none, false, ServerError::unreachable(), "Couldn't download Blue: can't reach your Jellyfin server"},
        {running, none, false, ServerError::notFound(), "Couldn't download Blue: the server no longer has it"},
        {running, none, false, ServerError::unauthorized(), "Couldn't download Blue: the server refused it"},
        {running, none, false, std::nullopt, "Couldn't download Blue: something went wrong"},
        {running, none, true, std::nullopt, std::nullopt},
        {done, none, true, std::nullopt, std::nullopt},
        {done, done, false, std::nullopt, std::nullopt},
    };
    // The index goes into the message because the silent cases have no text of their own to
    // recognise them by.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(downloadAnnouncement(c.before, c.after, "Blue", c.removing, c.failure), c.told) << "case " << i;
    }
}

// The album "Blue"'s download action over fake downloads, with what it told.
struct ToldAction {
    // The order of these members matters: library is made from downloads, and action from library
    // and blue, each by its initialiser. Moving one above what it uses would read a member that
    // isn't built yet.
    std::shared_ptr<FakeLibraryDownloads> downloads = std::make_shared<FakeLibraryDownloads>();
    LibraryContext library = libraryOver(downloads);
    CollectionRef blue = CollectionRef::album(albumNamed("a", "Blue"));
    DownloadAction action{library, blue};
    std::vector<std::string> told;
    // The connection is made after all the members exist and before a test does anything, so no
    // announcement is missed. The lambda holds this, so the object has to stay where it was built.
    ToldAction()
    {
        QObject::connect(&action, &DownloadAction::announcement,
                         [this](const QString &text) { told.push_back(text.toStdString()); });
    }
};

TEST(DownloadActionTest, theActionTellsTheStartTheProgressInTensAndTheEnd)
{
    ToldAction told_;
    // These names refer to the members of told_ itself, not to copies, and they go by position:
    // they must follow the order of declaration in ToldAction, and a member added there needs a
    // name here too.
    auto &[downloads, library, blue, action, told] = told_;
    // Two changes are expected up to the check below: from empty to "Downloading", and on to
    // "Downloading, 40 %". 45 of 100 is cut down to 40, so the text stays equal and nothing is
    // signalled.
    int progressTold = 0;
    QObject::connect(&action, &DownloadAction::spokenProgressChanged, [&] { ++progressTold; });
    EXPECT_EQ(action.spokenProgress(), "");

    action.trigger();
    EXPECT_EQ(told, (std::vector<std::string>{"Downloading Blue"}));
    // A total of 0 gives no share to compute, so the spoken text has the word alone and no
    // percentage.
    downloads->states[blue.id()] = DownloadState::downloading(0, 0);
    action.refresh();
    EXPECT_EQ(action.spokenProgress(), "Downloading");
    downloads->states[blue.id()] = DownloadState::downloading(40, 100);
    action.refresh();
    EXPECT_EQ(action.spokenProgress(), "Downloading, 40 %");
    downloads->states[blue.id()] = DownloadState::downloading(45, 100);
    action.refresh();
    EXPECT_EQ(progressTold, 2) << "the progress is told in tens of percent, not at every byte";
    downloads->whole.insert(blue.id());
    action.refresh();
    // The end is told once as an announcement, and the spoken progress goes back to empty, so a
    // screen reader has no old percentage left to read from the button.
    EXPECT_EQ(told, (std::vector<std::string>{"Downloading Blue", "Blue downloaded"}));
    EXPECT_EQ(action.spokenProgress(), "");

    // Removed on purpose: nothing is told of a failure.
    action.confirm();
    // Both entries have to go. With only whole cleared, the entry of 45 of 100 would still be in
    // states and the action would see a running download, not a removed one.
    downloads->whole.erase(blue.id());
    downloads->states.erase(blue.id());
    action.refresh();
    // The count stays at the start and the end. The state falls to not downloaded just as a
    // failure would show, and the confirm() before it is what makes the action keep silent.
    EXPECT_EQ(told.size(), 2u);
}

// A start the server refuses never shows as running: its failure is told all the same, with the reason.
TEST(DownloadActionTest, aStartTheServerRefusesIsToldWithItsReason)
{
    ToldAction told_;
    auto &[downloads, library, blue, action, told] = told_;
    // Set before the click, so the start itself fails. The state never becomes downloading and the
    // test never calls refresh(), so the failure can't be found by comparing two states as
    // downloadAnnouncement() does.
    downloads->failed = ServerError::unreachable();
    action.trigger();
    // Lets work waiting in the event loop run before the check. The list compared below also fixes
    // the order: first the start, then the failure.
    QCoreApplication::processEvents();
    EXPECT_EQ(told, (std::vector<std::string>{"Downloading Blue",
                                              "Couldn't download Blue: can't reach your Jellyfin server"}));

    // A start that runs is told as it goes, not twice.
    told.clear();
    // The same action is used again after its failure: with the error taken away, the next click
    // tells a start once more and the old failure isn't repeated.
    downloads->failed.reset();
    action.trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, std::vector<std::string>{"Downloading Blue"});
}

// --- the Downloads page's model ----------------------------------------------------------------------

// The downloads a test lays out: the collections in the order they were added, each one's tracks on
// disk, the ones with a track downloading now, sizes, and the store-wide limit and waits.
class FakeDownloadsSource final : public DownloadsSource {
public:
    std::vector<DownloadCollection> collections() const override { return stored; }
    // The state comes from the counts alone: held equal to total is downloaded, which includes 0
    // of 0, and anything less is downloading, even when the id is not in the downloading set. A
    // collection that was never added gives the default state.
    DownloadState downloadState(const CollectionRef &ref) const override
    {
        for (const DownloadCollection &collection : stored)
            if (collection.ref == ref) {
                const HeldCount count = progress(collection);
                return count.held == count.total ? DownloadState{DownloadState::Kind::downloaded}
                                                 : DownloadState::downloading(count.held, count.total);
            }
        return {};
    }
    HeldCount progress(const DownloadCollection &collection) const override
    {
        const auto found = counts.find(collection.id());
        return found == counts.end() ? HeldCount{} : found->second;
    }
    bool isDownloading(const DownloadCollection &collection) const override
    {
        return downloading.contains(collection.id());
    }
    int64_t collectionBytes(const DownloadCollection &collection) const override
    {
        const auto found = sizes.find(collection.id());
        return found == sizes.end() ? 0 : found->second;
    }
    int64_t totalBytes() const override { return total; }
    int64_t queuedCount() const override { return queued; }
    // The limit counts only while something is queued, so a test must set both limitHit and queued
    // to see the limit's texts.
    bool isBlockedByLimit() const override { return limitHit && queued > 0; }
    std::optional<DownloadWait> waitReason() const override { return wait; }
    StorageLimit storageLimit() const override { return limit; }
    std::optional<QString> fullDiskFolder() const override { return fullDisk; }
    // The free bytes are handed out only together with a full disk's folder. Clearing fullDisk is
    // therefore enough to end the stop, even if fullDiskFree keeps its old value.
    std::optional<int64_t> fullDiskFreeBytes() const override { return fullDisk ? fullDiskFree : std::nullopt; }
    // Runs to its end without waiting for anything, so a test can check syncs straight after
    // tryAgain() without running the event loop.
    QCoro::Task<void> sync() override
    {
        ++syncs;
        co_return;
    }
    // Only notes the id. The collection stays in stored and no change is signalled, so a test that
    // wants it gone from the lists must take it out itself.
    QCoro::Task<void> removeDownload(CollectionRef ref) override
    {
        removed.push_back(ref.id());
        co_return;
    }

    // The count and the size are filed before changed() goes out, because the model reads them
    // while it handles the signal: an album added with 1 of 4 has to appear in progress at once,
    // not first as one without a count. The id is also read before the collection is moved into
    // stored.
    void add(CollectionRef ref, HeldCount count, int64_t bytes = 0)
    {
        DownloadCollection collection{ref, {}, {}};
        counts[collection.id()] = count;
        sizes[collection.id()] = bytes;
        stored.push_back(std::move(collection));
        Q_EMIT changed();
    }

    // Tests write these fields directly, and doing so signals nothing. Calls such as statusLine()
    // or downloadedCollections() read the new values at once, but the row lists are kept by the
    // model and follow only after changed() is emitted.
    std::vector<DownloadCollection> stored;
    std::map<std::string, HeldCount> counts;
    std::map<std::string, int64_t> sizes;
    std::set<std::string> downloading;
    int64_t total = 0;
    int64_t queued = 0;
    bool limitHit = false;
    std::optional<DownloadWait> wait;
    StorageLimit limit = StorageLimit::gb8;
    std::optional<QString> fullDisk;
    std::optional<int64_t> fullDiskFree;
    int syncs = 0;
    std::vector<std::string> removed;
};

// A missing count or duration means unknown and is not the same as 0: playlistDetail() gives no
// text at all when both are missing, and "0 tracks" for a known count of 0.
Playlist playlistNamed(const std::string &id, const std::string &name, std::optional<int64_t> count = std::nullopt,
                       std::optional<double> duration = std::nullopt)
{
    Playlist playlist;
    playlist.id = ItemID::jellyfin(id);
    playlist.name = name;
    playlist.trackCount = count;
    playlist.duration = duration;
    return playlist;
}

Track trackNamed(const std::string &id, const std::string &title)
{
    Track track;
    track.setID(ItemID::jellyfin(id));
    track.setTitle(title);
    return track;
}

class DownloadsModelTest : public ::testing::Test {
protected:
    // The models are given no locale and write their texts in the default one, so it has to be set
    // before a test asks for a text.
    void SetUp() override { QLocale::setDefault(english); }
    void TearDown() override { QLocale::setDefault(before); }

    std::vector<std::string> titles(const std::vector<DownloadCollection> &collections) const
    {
        std::vector<std::string> listed;
        for (const DownloadCollection &collection : collections)
            listed.push_back(collection.ref.title());
        return listed;
    }

    // A QLocale made without arguments copies the default of that moment. The fixture is built
    // before SetUp() runs, so this holds the locale from before the test, and TearDown() puts it
    // back.
    QLocale before;
    // Must stay above model, whose initialiser hands this source on. The model has no player and
    // no watch here, so tests that play or use the watch build a model of their own.
    std::shared_ptr<FakeDownloadsSource> source = std::make_shared<FakeDownloadsSource>();
    DownloadsModel model{{.downloads = source, .watch = nullptr, .player = nullptr}};
};

// A collection goes into exactly one list, by whether its held count equals its total. Within each
// list the order is the reverse of adding: A, B, C, D gives C, A for the complete ones and D, B
// for the others.
TEST_F(DownloadsModelTest, collectionsAreListedNewestFirstEachInOneList)
{
    source->add(CollectionRef::album(albumNamed("a", "A")), {2, 2}, 10);
    source->add(CollectionRef::album(albumNamed("b", "B")), {1, 2});
    source->add(CollectionRef::album(albumNamed("c", "C")), {3, 3}, 10);
    source->add(CollectionRef::playlist(playlistNamed("d", "D")), {0, 5});
    EXPECT_EQ(titles(model.downloadedCollections()), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(titles(model.inProgressCollections()), (std::vector<std::string>{"D", "B"}));

    // A second source whose collections all have the same count, so that only the order of adding
    // can decide the order of the list.
    auto fresh = std::make_shared<FakeDownloadsSource>();
    DownloadsModel added({.downloads = fresh, .watch = nullptr, .player = nullptr});
    for (const char *name : {"A", "B", "C"})
        fresh->add(CollectionRef::album(albumNamed(name, name)), {0, 1});
    EXPECT_EQ(titles(added.inProgressCollections()), (std::vector<std::string>{"C", "B", "A"}));
    // Completes all three without emitting changed(): the collection lists are worked out from the
    // source at each call. The key is spelled out by hand and has to match the id that
    // CollectionRef::album() gives.
    for (const char *name : {"A", "B", "C"})
        fresh->counts["album:jellyfin:" + std::string(name)] = {1, 1};
    EXPECT_EQ(titles(added.downloadedCollections()), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_TRUE(added.inProgressCollections().empty());
}

TEST_F(DownloadsModelTest, theStatusLineNamesTheKindTheCountsAndWhatTheDownloadWaitsFor)
{
    const DownloadCollection album{CollectionRef::album(albumNamed("a", "Blue")), {}, {}};
    const DownloadCollection track{CollectionRef::track(trackNamed("t", "So What")), {}, {}};
    const DownloadCollection playlist{CollectionRef::playlist(playlistNamed("p", "Mix")), {}, {}};
    const DownloadCollection artist{
        CollectionRef::artist(Artist{.id = ItemID::jellyfin("r"), .name = "Miles"}), {}, {}};
    // The collection pointers refer to the locals above, which live as long as the table. The
    // table needs each collection's id to file its count and size in the source.
    struct Case {
        const DownloadCollection *collection;
        HeldCount count;
        bool downloading;
        std::optional<DownloadWait> wait;
        bool limitHit;
        bool pulls;
        int64_t bytes;
        const char *line;
        const char *activity; // what the row's end shows: only "downloading" runs the ring
    };
    // The line names the kind, then the count, then the state. A wait wins over downloading, as
    // the offline case shows with downloading set to true. When all tracks are held, the state
    // gives way to the size and only the total is named, which makes 0 of 0 complete with "0
    // tracks". The group separator goes into the total only: "1000 of 1,001".
    const Case cases[] = {
        {&album,
         {3, 1200},
         true,
         std::nullopt,
         false,
         false,
         0,
         "Album · 3 of 1,200 tracks · Downloading",
         "downloading"},
        {&album,
         {3, 12},
         true,
         DownloadWait::offline,
         false,
         false,
         0,
         "Album · 3 of 12 tracks · Waiting for a connection",
         "waiting"},
        {&album,
         {3, 12},
         true,
         DownloadWait::wifiOnly,
         false,
         false,
         0,
         "Album · 3 of 12 tracks · Waiting for Wi-Fi",
         "waiting"},
        {&album,
         {3, 12},
         false,
         std::nullopt,
         true,
         false,
         0,
         "Album · 3 of 12 tracks · Stopped at the storage limit",
         "stoppedAtLimit"},
        {&album, {3, 12}, false, std::nullopt, false, false, 0, "Album · 3 of 12 tracks · Paused", "paused"},
        {&album,
         {3, 12},
         false,
         std::nullopt,
         false,
         true,
         0,
         "Album · 3 of 12 tracks · Paused, pull down to try again",
         "paused"},
        {&artist,
         {1000, 1001},
         true,
         std::nullopt,
         false,
         false,
         0,
         "Artist · 1000 of 1,001 tracks · Downloading",
         "downloading"},
        {&playlist,
         {40, 40},
         false,
         std::nullopt,
         false,
         false,
         312'000'000,
         "Playlist · 40 tracks · 312 MB",
         "complete"},
        {&track, {1, 1}, false, std::nullopt, false, false, 4'200'000, "Track · 1 track · 4.2 MB", "complete"},
        {&album, {0, 0}, false, std::nullopt, false, false, 0, "Album · 0 tracks · 0 kB", "complete"},
    };
    for (const Case &c : cases) {
        source->counts[c.collection->id()] = c.count;
        source->sizes[c.collection->id()] = c.bytes;
        // Replaces the whole set, so that the id of the case before doesn't stay in it. The second
        // branch spells out its type because both branches must give the same one.
        source->downloading = c.downloading ? std::set{c.collection->id()} : std::set<std::string>{};
        source->wait = c.wait;
        source->limitHit = c.limitHit;
        // Any number above 0 would do: the source reports the limit only while tracks are queued.
        source->queued = c.limitHit ? 9 : 0;
        // The model and the source are shared by all the cases, so every input is set again each
        // time. This one decides whether a paused line ends with "pull down to try again".
        model.setPullsToRefresh(c.pulls);
        EXPECT_EQ(model.statusLine(*c.collection), c.line);
        EXPECT_EQ(model.activity(*c.collection), c.activity) << c.line;
    }
}

TEST_F(DownloadsModelTest, storageAndNoticesFollowTheLimitAndTheWaits)
{
    source->total = 1'200'000'000;
    EXPECT_EQ(model.storageText(), "1.2 GB of 8 GB");
    // 1.2 GB divided by the limit's 8 GB is 0.15, both in decimal gigabytes like the text above.
    EXPECT_EQ(model.storageFraction(), 0.15);
    EXPECT_EQ(model.pageDetail(), "This computer · 1.2 GB of 8 GB · Original");
    source->total = 9'000'000'000;
    // The share is not cut off at 1: 9 GB of 8 GB gives 1.125, so whoever draws a bar from it has
    // to expect values above a full one.
    EXPECT_EQ(model.storageFraction(), 1.125);
    source->limit = StorageLimit::none;
    EXPECT_EQ(model.storageText(), "9 GB");
    EXPECT_EQ(model.storageFraction(), std::nullopt);
    // Without a limit there is nothing to divide by. QML gets this as an invalid QVariant, the
    // counterpart of the missing optional above, and not as 0, which would read as an empty bar.
    EXPECT_FALSE(model.sideStorageFraction().isValid());
    source->total = 0;
    EXPECT_EQ(model.storageText(), "0 kB");

    EXPECT_EQ(model.limitNotice(), std::nullopt);
    source->limitHit = true;
    EXPECT_EQ(model.limitNotice(), std::nullopt) << "nothing waits for room";
    source->queued = 3;
    ASSERT_TRUE(model.limitNotice());
    EXPECT_EQ(model.limitNotice()->title, "Storage limit reached");
    EXPECT_EQ(model.limitNotice()->message, "3 tracks not downloaded. Remove a download, or raise the storage limit "
                                            "in Settings, then pull down to try again.");
    // The page that can't be pulled gets a wording that names the button. The rest of the message,
    // with its count of queued tracks, stays the same.
    model.setPullsToRefresh(false);
    EXPECT_EQ(model.limitNotice()->message, "3 tracks not downloaded. Remove a download, or raise the storage limit "
                                            "in Settings, then click Try Again to try again.");

    EXPECT_EQ(model.waitText(), std::nullopt);
    source->wait = DownloadWait::offline;
    EXPECT_EQ(model.waitText(), "Waiting for a connection.");
    source->wait = DownloadWait::wifiOnly;
    EXPECT_EQ(model.waitText(), "Waiting for Wi-Fi. Turn on Download on cellular in Settings to use mobile data.");
}

TEST_F(DownloadsModelTest, aStallShowsTryAgainOnlyOnceTheTextsNoLongerSpeakOfPulling)
{
    const CollectionRef blue = CollectionRef::album(albumNamed("a", "Blue"));
    // One of three tracks held: there is work left, so whether the album counts as stalled depends
    // only on whether something is downloading it.
    source->add(blue, {1, 3});
    source->downloading = {blue.id()};
    EXPECT_FALSE(model.isStalled());
    source->downloading.clear();
    EXPECT_TRUE(model.isStalled());
    EXPECT_FALSE(model.showsTryAgain()) << "pull to refresh still named";
    int told = 0;
    QObject::connect(&model, &DownloadsModel::pullsToRefreshChanged, [&] { ++told; });
    model.setPullsToRefresh(false);
    model.setPullsToRefresh(false);
    // The second call sets the value it already has and signals nothing.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(model.showsTryAgain());
    // The limit is no stall, but its notice shows the button too.
    source->limitHit = true;
    // With the limit reached, isStalled() turns false although the album is still at 1 of 3 with
    // nothing downloading. The button has to look at both conditions, or it would vanish just when
    // the limit's notice names it.
    source->queued = 2;
    EXPECT_FALSE(model.isStalled());
    EXPECT_TRUE(model.showsTryAgain());

    model.tryAgain();
    EXPECT_EQ(source->syncs, 1);
    // The model finds the collection by its id text and passes its ref on to the source. The next
    // call names an id that isn't there and must reach the source as nothing at all.
    model.removeCollection(QString::fromStdString(blue.id()));
    model.removeCollection(QStringLiteral("album:jellyfin:nothing"));
    EXPECT_EQ(source->removed, (std::vector<std::string>{blue.id()}));
}

// A full disk is said where the person looks: a notice naming the folder, the stopped collections'
// state word and glyph, and Try Again; a collection still downloading says so.
TEST_F(DownloadsModelTest, aFullDiskIsNamedInTheNoticeAndTheStoppedRowsWithTryAgain)
{
    const CollectionRef blue = CollectionRef::album(albumNamed("a", "Blue"));
    const CollectionRef mix = CollectionRef::playlist(playlistNamed("p", "Mix"));
    source->add(blue, {2, 4});
    source->add(mix, {1, 3});
    source->downloading = {mix.id()};
    EXPECT_EQ(model.fullDiskNotice(), std::nullopt);

    source->fullDisk = QStringLiteral("/home/ada/.local/share/ostrel/Downloads");
    // Limit and full disk are set together on purpose of the check: the stopped row below has to
    // name the disk and not "Stopped at the storage limit".
    source->limitHit = true; // the disk is the reason that counts
    source->queued = 2;
    ASSERT_TRUE(model.fullDiskNotice());
    EXPECT_EQ(model.fullDiskNotice()->title, "The disk is full");
    EXPECT_EQ(
        model.fullDiskNotice()->message,
        "Downloads stopped: there is no room left on the disk that holds /home/ada/.local/share/ostrel/Downloads. "
        "Free some space there, then pull down to try again.");
    EXPECT_FALSE(model.showsTryAgain());
    model.setPullsToRefresh(false);
    EXPECT_TRUE(model.fullDiskMessage().endsWith("Free some space there, then click Try Again to try again."));
    EXPECT_TRUE(model.showsTryAgain());

    // Builds a collection from the ref alone. That is enough for the texts, because the source
    // looks up counts, sizes and running downloads by the id.
    const auto collection = [&](const CollectionRef &ref) { return DownloadCollection{ref, {}, {}}; };
    EXPECT_EQ(model.statusLine(collection(blue)), "Album · 2 of 4 tracks · Stopped, the disk is full");
    EXPECT_EQ(model.activity(collection(blue)), "diskFull");
    // The stop of the disk is known for the whole store, but the playlist is in the downloading
    // set, so its own state wins over it in the row.
    EXPECT_EQ(model.statusLine(collection(mix)), "Playlist · 1 of 3 tracks · Downloading");

    // Stopped by the free space Ostrel keeps, with 19 MB free: the page says that, not a full disk.
    source->fullDiskFree = 19 * mib;
    ASSERT_TRUE(model.fullDiskNotice());
    EXPECT_EQ(model.fullDiskNotice()->title, "Downloads stopped");
    EXPECT_EQ(model.fullDiskNotice()->message,
              "Ostrel keeps 256 MB free on the disk that holds /home/ada/.local/share/ostrel/Downloads, and 19 MB is "
              "free now. Free some space there, then click Try Again to try again.");
    // The row says "this disk" where the notice above names the folder. The state word of
    // activity() stays "diskFull" for both kinds of stop, so code that picks a glyph needs no
    // second case.
    EXPECT_EQ(model.statusLine(collection(blue)),
              "Album · 2 of 4 tracks · Stopped, Ostrel keeps 256 MB free on this disk, and 19 MB is free now");
    EXPECT_EQ(model.activity(collection(blue)), "diskFull");

    // All three causes are taken away, since each would give the row another state: downloading,
    // the limit or the disk. What is left of 2 of 4 tracks is "Paused".
    source->downloading.clear();
    source->limitHit = false;
    source->fullDisk.reset();
    model.tryAgain();
    EXPECT_EQ(source->syncs, 1);
    EXPECT_EQ(model.fullDiskTitle(), QString());
    EXPECT_EQ(model.statusLine(collection(blue)), "Album · 2 of 4 tracks · Paused");
}

TEST_F(DownloadsModelTest, rowsOpenTheirPageAndFractionsNeverDivideByZero)
{
    const CollectionRef blue = CollectionRef::album(albumNamed("a", "Blue"));
    source->add(blue, {1, 4});
    source->add(CollectionRef::playlist(playlistNamed("p", "Mix")), {0, 0});
    // 1 of 4 gives 0.25. For 0 of 0 the model answers 0.0 instead of dividing, even though the
    // empty playlist counts as downloaded further down.
    EXPECT_EQ(model.progressFraction(source->stored[0]), 0.25);
    EXPECT_EQ(model.progressFraction(source->stored[1]), 0.0);
    EXPECT_EQ(model.route(blue), LibraryRoute::album(albumNamed("a", "Blue")));
    // A single track has no page of its own, so there is no route. Activating one plays it
    // instead, as DownloadsPlayTest checks.
    EXPECT_EQ(model.route(CollectionRef::track(trackNamed("t", "T"))), std::nullopt);

    LibraryNavigator navigator;
    // Takes the id as text, as a QML row hands it over, finds the collection in the source and
    // pushes its route onto the navigator it is given.
    model.activate(QString::fromStdString(blue.id()), &navigator);
    EXPECT_EQ(navigator.path(), (std::vector<LibraryRoute>{LibraryRoute::album(albumNamed("a", "Blue"))}));
    const QVariantList rows = model.inProgressRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap().value("title"), "Blue");
    EXPECT_EQ(rows[0].toMap().value("detail"), "Album · 1 of 4 tracks · Paused, pull down to try again");
    EXPECT_EQ(rows[0].toMap().value("isDownloaded"), false);
    EXPECT_EQ(rows[0].toMap().value("fraction"), 0.25);
    // An empty playlist holds every one of its tracks.
    const QVariantList done = model.downloadedRows();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].toMap().value("detail"), "Playlist · 0 tracks · 0 kB");
    EXPECT_EQ(done[0].toMap().value("fraction"), 0.0);
}

TEST_F(DownloadsModelTest, rowListsAreBuiltOncePerChangeAndFollowTheStore)
{
    // Each list has its own signal, and the two counts below grow separately: an album that is
    // still in progress must not make the downloaded list tell a change.
    QSignalSpy inProgressTold(&model, &DownloadsModel::inProgressRowsChanged);
    QSignalSpy downloadedTold(&model, &DownloadsModel::downloadedRowsChanged);
    const CollectionRef blue = CollectionRef::album(albumNamed("a", "Blue"));
    source->add(blue, {1, 4});
    EXPECT_EQ(inProgressTold.size(), 1);
    EXPECT_EQ(downloadedTold.size(), 0);

    // Reads between changes hand out the kept list, not a new one per read (a Repeater reads the
    // list once per delegate).
    const QVariantList first = model.inProgressRows();
    const QVariantList second = model.inProgressRows();
    ASSERT_EQ(first.size(), 1);
    // isSharedWith() compares the data behind the two lists, not their content. A list built anew
    // with equal rows would pass an equality check and fail this one.
    EXPECT_TRUE(first.isSharedWith(second));

    // A change that leaves the rows as they were tells nobody and keeps the list.
    Q_EMIT source->changed();
    EXPECT_EQ(inProgressTold.size(), 1);
    EXPECT_TRUE(model.inProgressRows().isSharedWith(first));

    // The store moves on: the album's progress, then its last track, move its row.
    source->counts[blue.id()] = {3, 4};
    Q_EMIT source->changed();
    EXPECT_EQ(inProgressTold.size(), 2);
    EXPECT_EQ(model.inProgressRows().value(0).toMap().value("fraction"), 0.75);
    // The last track takes the row out of one list and puts it into the other, so both signals go
    // out: the third for the rows in progress, the first for the downloaded ones.
    source->counts[blue.id()] = {4, 4};
    Q_EMIT source->changed();
    EXPECT_EQ(inProgressTold.size(), 3);
    EXPECT_EQ(downloadedTold.size(), 1);
    EXPECT_TRUE(model.inProgressRows().isEmpty());
    ASSERT_EQ(model.downloadedRows().size(), 1);
    EXPECT_EQ(model.downloadedRows()[0].toMap().value("title"), "Blue");

    // The texts' wording is part of the rows: no longer speaking of pulling re-tells the list.
    source->counts[blue.id()] = {2, 4};
    Q_EMIT source->changed();
    EXPECT_EQ(model.inProgressRows()[0].toMap().value("detail"),
              "Album · 2 of 4 tracks · Paused, pull down to try again");
    model.setPullsToRefresh(false);
    // Four changes of the store's counts and this one of the wording. The rows hold finished
    // texts, so a kept list would go on speaking of pulling if the setter didn't rebuild it.
    EXPECT_EQ(inProgressTold.size(), 5);
    EXPECT_EQ(model.inProgressRows()[0].toMap().value("detail"), "Album · 2 of 4 tracks · Paused");
}

class DownloadsPlayTest : public PlayerFixture {};

TEST_F(DownloadsPlayTest, aSingleDownloadedTrackPlaysAloneFromDownloads)
{
    makePlayer();
    serve({track(1)});
    auto source = std::make_shared<FakeDownloadsSource>();
    // This model gets a real player, so the test sees what lands in the queue. The player belongs
    // to the fixture and is handed over as a plain pointer.
    DownloadsModel model({.downloads = source, .watch = nullptr, .player = player.get()});
    const CollectionRef single = CollectionRef::track(track(1));
    source->add(single, {1, 1}, 5'000'000);
    source->add(CollectionRef::album(albumNamed("a", "Blue")), {0, 2});
    // No navigator is needed for a track, since playing it opens no page. The queue holds that one
    // track alone, not the other downloads of the page.
    model.activate(QString::fromStdString(single.id()), nullptr);
    settle();
    ASSERT_EQ(player->queue().size(), 1u);
    EXPECT_EQ(player->queue()[0].track.id(), track(1).id());
    ASSERT_TRUE(player->playContext());
    // The play context is the page's name and not the track's, so the player can say that the
    // music comes from "Downloads".
    EXPECT_EQ(*player->playContext(), PlayContext{"Downloads"});
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Downloads"));

    // Another collection has its own page: nothing plays.
    model.activate(QStringLiteral("album:jellyfin:a"), nullptr);
    settle();
    EXPECT_EQ(player->queue().size(), 1u);
    EXPECT_EQ(model.qualityText(), "Original");
}

// --- the watch ---------------------------------------------------------------------------------------

class CountingWatchLink final : public WatchLinking {
public:
    // Hands back the fields below as they stand at the call, so a test can change them between two
    // checks and the model, which reads them through its pointer, sees the new values.
    std::optional<WatchStatus> status() const override { return reported; }
    bool isWatchAppInstalled() const override { return installed; }
    bool isPaired() const override { return paired; }
    int64_t accountGeneration() const override { return generation; }
    void sync() override { ++syncs; }
    void playlistsChanged() override { ++changes; }

    std::optional<WatchStatus> reported;
    bool installed = false;
    bool paired = false;
    // A reported status counts only if its appliedGeneration equals this number. The tests use 3
    // for a status that is too old.
    int64_t generation = 4;
    int syncs = 0;
    int changes = 0;
};

class WatchPlaylistsTest : public ::testing::Test {
protected:
    WatchPlaylistsTest()
    {
        // The default locale is set in the constructor's body, after the member before has been
        // built with the earlier default. The destructor can therefore put the right one back.
        QLocale::setDefault(english);
        account.serverURL = QUrl("https://music.example");
        account.userID = "u1";
    }
    ~WatchPlaylistsTest() override { QLocale::setDefault(before); }

    std::shared_ptr<WatchPlaylistsModel> make()
    {
        // The link is passed as a plain pointer to the fixture's own member. The models are locals
        // of the tests and go away before the fixture does, so the pointer stays valid for them.
        return std::make_shared<WatchPlaylistsModel>(WatchPlaylistsModel::Setup{
            .account = account, .server = server, .defaults = defaults, .link = &link, .onServerError = {}});
    }
    // Reads the picks from the settings store for this account, not from the model, so the tests
    // check what was written down and would still be there for another model.
    std::vector<std::string> storedNames() const
    {
        std::vector<std::string> names;
        for (const WatchPlaylistPick &pick : WatchSettings::playlists(account, *defaults))
            names.push_back(pick.name);
        return names;
    }

    QLocale before;
    Account account;
    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::shared_ptr<MemorySettingsStore> defaults = std::make_shared<MemorySettingsStore>();
    CountingWatchLink link;
};

TEST_F(WatchPlaylistsTest, anEmptyLoadSaysSoAndClearsThePicksWithOneSync)
{
    // Stored before make(), as if left by an earlier run: a pick whose playlist the server no
    // longer lists.
    WatchSettings::setPlaylists({{ItemID::jellyfin("p"), "Gone"}}, account, *defaults);
    auto watch = make();
    server->answer("playlists", std::vector<Playlist>{});
    awaitBlocking(watch->load());
    EXPECT_EQ(watch->message(), std::optional<std::string>("No playlists on your server."));
    EXPECT_TRUE(watch->picked().empty());
    EXPECT_TRUE(storedNames().empty());
    // Dropping the old pick changes what belongs on the watch, so the load syncs once. The second
    // load finds the picks already empty and must leave the count alone.
    EXPECT_EQ(link.syncs, 1);
    awaitBlocking(watch->load());
    EXPECT_EQ(link.syncs, 1) << "nothing changed: no second sync";
}

TEST_F(WatchPlaylistsTest, picksFollowTheListsOrderAndUnlistedOnesGoLast)
{
    auto watch = make();
    const Playlist early = playlistNamed("e", "Early"), late = playlistNamed("l", "Late");
    // Without a loaded list the model can't know whether a playlist exists, so the pick is taken.
    // The load that follows checks it against the server's list and drops it.
    watch->setOnWatch(playlistNamed("x", "Unlisted"), true); // before any load
    server->answer("playlists", std::vector<Playlist>{early, late});
    awaitBlocking(watch->load());
    EXPECT_TRUE(storedNames().empty()) << "the load pruned the unlisted pick";
    // The steps before have synced too, so the following checks count from here: three picks give
    // three more syncs.
    const int syncs = link.syncs;
    watch->setOnWatch(late, true);
    watch->setOnWatch(playlistNamed("x", "Unlisted"), true);
    watch->setOnWatch(early, true);
    // The picks were made as Late, Unlisted, Early but are stored in the order of the server's
    // list, with the one not in that list at the end. A pick made after the load is kept until
    // another load checks it.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Early", "Late", "Unlisted"}));
    EXPECT_EQ(link.syncs, syncs + 3);
    watch->setOnWatch(early, true); // already on: nothing rewritten, no sync
    EXPECT_EQ(link.syncs, syncs + 3);
    watch->setOnWatch(late, false);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Early", "Unlisted"}));

    DownloadsModel model({.downloads = std::make_shared<FakeDownloadsSource>(), .watch = watch, .player = nullptr});
    // Both lists are drawn from the loaded playlists, so Unlisted is in neither of them although
    // it is still a stored pick.
    EXPECT_EQ(model.watchPlaylists(), (std::vector<Playlist>{early}));
    EXPECT_EQ(model.otherPlaylists(), (std::vector<Playlist>{late}));
    EXPECT_FALSE(model.isWatchAvailable());
}

TEST_F(WatchPlaylistsTest, onlyTheStatusOfTheCurrentAccountGenerationCounts)
{
    auto watch = make();
    const Playlist mix = playlistNamed("m", "Mix", 12, 3600);
    // This computer's link: no watch application, no status.
    EXPECT_EQ(watch->notice(), std::optional<std::string>("Ostrel is not installed on your Apple Watch."));
    // Without a status there is no number to show, so the text is missing instead of claiming zero
    // bytes free.
    EXPECT_EQ(watch->freeText(), std::nullopt);
    EXPECT_EQ(watch->playlistStatus(mix), std::nullopt) << "not picked";
    watch->setOnWatch(mix, true);
    EXPECT_EQ(watch->playlistStatus(mix), std::optional<std::string>("Waiting for the Watch"));

    link.installed = true;
    // The status is complete and plausible, with 4 of 12 tracks copied, but its generation is 3
    // while the link is at 4. All of it has to be ignored, the storage as well as the playlists.
    link.reported = WatchStatus{.appliedGeneration = 3,
                                .playlists = {{mix.id, 4, 12, PlaylistSyncStatus::State::syncing}},
                                .playlistStarts = {},
                                .bytesUsed = 1'000'000'000,
                                .availableCapacity = 3'000'000'000,
                                .lastSync = std::nullopt};
    EXPECT_EQ(watch->notice(), std::optional<std::string>("Waiting for the Watch.")) << "an older generation";
    EXPECT_EQ(watch->storageFraction(), std::nullopt);
    // Only the generation changes, and the same status now counts: the notice goes away and the
    // playlist's line and the storage texts appear.
    link.reported->appliedGeneration = 4;
    EXPECT_EQ(watch->notice(), std::nullopt);
    EXPECT_EQ(watch->playlistStatus(mix), std::optional<std::string>("Syncing, 4 of 12"));
    EXPECT_EQ(watch->freeText(), std::optional<std::string>("3 GB free"));
    EXPECT_EQ(watch->usedText(), std::optional<std::string>("1 GB used"));
    // The whole is used plus available, so 1 GB of 1 + 3 GB gives 0.25. Dividing by the available
    // bytes alone would give a third.
    EXPECT_EQ(watch->storageFraction(), 0.25);
    // The total is missing here: a synced playlist is told by its state and needs no count.
    link.reported->playlists[0] = {mix.id, 12, std::nullopt, PlaylistSyncStatus::State::synced};
    EXPECT_EQ(watch->playlistStatus(mix), std::optional<std::string>("On the Watch"));
    link.reported->bytesUsed = 0;
    link.reported->availableCapacity = 0;
    // With both numbers at 0 there is no whole to divide by, so there is no share at all.
    EXPECT_EQ(watch->storageFraction(), std::nullopt);

    watch->setQuality(Quality::original);
    // The choice of the original quality reads as the AAC 256 one on the watch, so the text
    // differs from what was passed in.
    EXPECT_EQ(watch->qualityText(), "AAC 256 (High)");
    const int syncs = link.syncs;
    watch->setQuality(Quality::original);
    // Unlike setOnWatch(), which leaves out the sync when nothing changes, setQuality() syncs at
    // each call.
    EXPECT_EQ(link.syncs, syncs + 1) << "an unchanged quality still syncs";
}

TEST(WatchPlaylistDetailTest, theSyncLineElseTheCountAndLength)
{
    QLocale::setDefault(english);
    auto source = std::make_shared<FakeDownloadsSource>();
    // With no watch there is no sync line, so only the count and the length are left to show.
    DownloadsModel model({.downloads = source, .watch = nullptr, .player = nullptr});
    EXPECT_EQ(model.playlistDetail(playlistNamed("p", "P")), std::nullopt);
    // A known count of 0 is still told, but a length of 0 is left out, so no "0 min" follows it.
    EXPECT_EQ(model.playlistDetail(playlistNamed("p", "P", 0, 0)), std::optional<std::string>("0 tracks"));
    EXPECT_EQ(model.playlistDetail(playlistNamed("p", "P", 1200, 5400)),
              std::optional<std::string>("1,200 tracks · 1 hr, 30 min"));
    // Each part stands on its own: 600 seconds give "10 min" without a count or a separator before
    // it, as 5400 above give "1 hr, 30 min" after one.
    EXPECT_EQ(model.playlistDetail(playlistNamed("p", "P", std::nullopt, 600)), std::optional<std::string>("10 min"));
}

} // namespace
} // namespace ostrel::test
