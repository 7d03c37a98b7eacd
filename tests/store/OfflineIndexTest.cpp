// The offline index: opening and bad files, downloads with their files and byte totals, collections
// and playlists, reports, history and home snapshots, and what a failed write must leave behind.
#include "StoreSamples.h"

#include "OstrelCore/json/UuidText.h"

#include <QFileInfo>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Runs the index against a real SQLite file in a temporary folder and checks results through the
// index's own reads, a second raw connection to the same store, and the files on disk. The index
// opens lazily on the first index() call, so a test can prepare or damage the folder beforehand,
// and resetting m_index closes it so that the store can be changed from outside. Tests that inject
// failures first write good data through the index, then break the store through the raw
// connection, and finally check what survived.
class OfflineIndexTest : public ::testing::Test {
public:
    QString base() const { return m_dir.path() + "/Ostrel"; }
    QString storePath() const { return base() + "/Offline.store"; }
    QString downloadsDir() const { return base() + "/Downloads"; }
    OfflineIndex &index()
    {
        if (!m_index)
            m_index = std::make_unique<OfflineIndex>(base());
        return *m_index;
    }
    void reopen()
    {
        // The old index must be gone before the new one opens the same store. Assigning
        // make_unique directly would construct the second index while the first was still open.
        m_index.reset();
        m_index = std::make_unique<OfflineIndex>(base());
    }
    // A download whose file exists in the Downloads folder.
    DownloadedTrack recordWithFile(const std::string &raw, const std::string &fileName, int64_t bytes, double addedAt,
                                   const std::string &account = accountA)
    {
        auto download = sampleDownload(raw, fileName, bytes, addedAt);
        index(); // makes the folders
        // The file is 16 bytes long whatever the bytes argument says, so a total such as 650 can
        // only come from the records and not from file sizes on disk.
        writeFile(downloadsDir() + "/" + QString::fromStdString(fileName), QByteArray(16, 'x'));
        // EXPECT is needed here because GoogleTest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_TRUE(index().recordDownload(download, account));
        return download;
    }
    bool fileExists(const std::string &fileName) const
    {
        return QFile::exists(downloadsDir() + "/" + QString::fromStdString(fileName));
    }
    std::vector<QString> setAsideFiles() const
    {
        std::vector<QString> found;
        // SQLite's -wal and -shm companions match the pattern too. Leaving them out makes one
        // set-aside database count as one entry.
        for (const auto &name : QDir(base()).entryList({"Offline.store.unreadable-*"}, QDir::Files))
            if (!name.endsWith("-wal") && !name.endsWith("-shm"))
                found.push_back(base() + "/" + name);
        return found;
    }

    // Declared before m_index so that it is destroyed after it: the index closes its store before
    // the temporary folder is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<OfflineIndex> m_index;
};

// Keeps the order of the input, so comparing the result with a list checks the sorting as well as
// the contents.
std::vector<std::string> rawIDs(const std::vector<DownloadedTrack> &downloads)
{
    std::vector<std::string> ids;
    for (const auto &download : downloads)
        ids.push_back(download.track.id().rawValue);
    return ids;
}

// The track's name derives from the album's: "al1" gives album al1 holding one track made from
// "al1-1". Equal arguments therefore give equal collections, which lets tests compare whole lists.
DownloadCollection albumCollection(const std::string &raw, const std::string &title)
{
    Album album;
    album.id = ItemID::jellyfin(raw);
    album.title = title;
    return DownloadCollection{CollectionRef::album(album), {sampleTrack(raw + "-1")}, {album}};
}

// The entry is called "e1" in every playlist made here, so two playlists differ by their own ID
// and name and by the track made from raw + "-t".
PlaylistContents playlistContents(const std::string &raw, std::optional<Artwork> artwork = std::nullopt)
{
    Playlist playlist;
    playlist.id = ItemID::jellyfin(raw);
    playlist.name = "Playlist " + raw;
    playlist.artwork = std::move(artwork);
    return PlaylistContents{playlist, {PlaylistEntry{"e1", sampleTrack(raw + "-t")}}};
}

} // namespace

// ---- opening -----------------------------------------------------------------------------------

TEST_F(OfflineIndexTest, memoryOnlyIndexWorksInAPrivateTemporaryFolderAndKeepsNothing)
{
    OfflineIndex first(std::nullopt);
    EXPECT_TRUE(first.isMemoryOnly());
    const QFileInfo folder(first.baseFolder());
    // The folder must sit directly inside the system's temporary folder, not somewhere deeper.
    EXPECT_EQ(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(folder.fileName().startsWith("Ostrel-"));
    // "Ostrel-" is 7 characters long, so mid(7) leaves the part that must parse as a UUID.
    // Comparing that part with its own upper-case form then requires capital letters.
    EXPECT_TRUE(parseUuidText(folder.fileName().mid(7).toStdString()).has_value());
    EXPECT_EQ(folder.fileName().mid(7), folder.fileName().mid(7).toUpper());
    // Masking with the two read bits and expecting an empty set means that neither the group nor
    // other users may read the folder.
    EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_TRUE(QFileInfo(first.filesDirectory()).isDir());
    EXPECT_EQ(first.filesDirectory(), first.baseFolder() + "/Downloads");

    EXPECT_TRUE(first.recordDownload(sampleDownload("a", "a.flac", 10, 1), accountA));
    EXPECT_EQ(first.downloads(accountA).size(), 1u);
    OfflineIndex second(std::nullopt);
    // Two memory-only indexes in one process share neither a folder nor records, even for the same
    // account.
    EXPECT_NE(second.baseFolder(), first.baseFolder());
    EXPECT_TRUE(second.downloads(accountA).empty());
    // These folders lie outside m_dir, so the fixture's own clean-up does not reach them.
    QDir(first.baseFolder()).removeRecursively();
    QDir(second.baseFolder()).removeRecursively();
}

TEST_F(OfflineIndexTest, reopeningTheFolderKeepsRecordsAndFiles)
{
    recordWithFile("a", "a.flac", 10, 1);
    // Added as not held, because reports() leaves held ones out and the count after reopening
    // would then be 0.
    index().addReport(PlayReport::make(ItemID::jellyfin("a"), Date{5}), false, accountA);
    reopen();
    EXPECT_EQ(rawIDs(index().downloads(accountA)), std::vector<std::string>{"a"});
    EXPECT_EQ(index().reports(accountA).size(), 1u);
    EXPECT_TRUE(fileExists("a.flac"));
    EXPECT_TRUE(QFileInfo(storePath()).isFile());
}

TEST_F(OfflineIndexTest, aFileThatIsNoIndexIsKeptAsideAndOpeningFails)
{
    struct Case {
        const char *name;
        // Takes the fixture as an argument so that the lambdas below need no captures and can
        // still reach its paths and its index.
        std::function<void(OfflineIndexTest &)> spoil;
    };
    const std::vector<Case> cases = {
        {"not SQLite", [](OfflineIndexTest &t) { writeFile(t.storePath(), QByteArray(8192, 'z')); }},
        {"truncated",
         [](OfflineIndexTest &t) {
             // 400 records give the file enough content that cutting it to a third loses real
             // data, while the start of the file, with SQLite's header, stays intact. It differs
             // in that from the first case, which has no valid header at all.
             for (int i = 0; i < 400; ++i)
                 t.index().recordDownload(sampleDownload("t" + std::to_string(i), "f.flac", i, i), accountA);
             t.m_index.reset(); // checkpoints the log into the file
             QFile file(t.storePath());
             ASSERT_TRUE(file.resize(file.size() / 3));
         }},
        {"another SQLite database",
         [](OfflineIndexTest &t) {
             // This file is a sound database that belongs to something else. It must be refused
             // for its contents, since nothing about it is damaged.
             SqliteDatabase::open(t.storePath().toStdString(), SqliteDatabase::Mode::readWrite)
                 .exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_index.reset();
        QDir(base()).removeRecursively();
        // The spoilers write straight into the base folder, which otherwise only exists once an
        // index has been opened there.
        QDir().mkpath(base());
        c.spoil(*this);
        QFile original(storePath());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // Taken after the spoiling and before the open attempt, so the comparison below shows that
        // setting the file aside changed none of its bytes.
        const QByteArray bytes = original.readAll();
        original.close();

        try {
            OfflineIndex opened(base());
            ADD_FAILURE() << "opened a bad file";
        } catch (const OfflineIndexError &error) {
            EXPECT_EQ(error.kind(), OfflineIndexError::Kind::notAnIndex);
            // The message has to say where the file went, since the user's data is no longer under
            // its usual name.
            EXPECT_NE(std::string(error.what()).find("kept as"), std::string::npos) << error.what();
        }
        const auto aside = setAsideFiles();
        // This has to be an ASSERT, because front() on an empty vector is undefined behaviour.
        ASSERT_EQ(aside.size(), 1u);
        QFile kept(aside.front());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_FALSE(QFile::exists(storePath()));

        // The next start makes a fresh index beside the kept file.
        OfflineIndex fresh(base());
        EXPECT_FALSE(fresh.isMemoryOnly());
        EXPECT_TRUE(fresh.downloads(accountA).empty());
        // Still one: opening the fresh index must not set anything else aside.
        EXPECT_EQ(setAsideFiles().size(), 1u);
    }
}

TEST_F(OfflineIndexTest, anIndexFromANewerVersionIsLeftInPlaceAndTheRunFallsBackToMemory)
{
    recordWithFile("a", "a.flac", 10, 1);
    // Closes the index so that the schema number is changed while no index has the store open.
    m_index.reset();
    SqliteDatabase::open(storePath().toStdString(), SqliteDatabase::Mode::readWrite).exec("PRAGMA user_version = 7");

    try {
        OfflineIndex opened(base());
        ADD_FAILURE() << "opened a newer index";
    } catch (const OfflineIndexError &error) {
        EXPECT_EQ(error.kind(), OfflineIndexError::Kind::newerSchema);
    }
    // Meets the same failure as the constructor above but answers with a memory-only index instead
    // of throwing. The store must stay under its own name with its one record, so that the newer
    // version can still use it.
    auto fallback = OfflineIndex::openOrFallback(base());
    EXPECT_TRUE(fallback->isMemoryOnly());
    EXPECT_TRUE(setAsideFiles().empty());
    EXPECT_EQ(SqliteDatabase::open(storePath().toStdString(), SqliteDatabase::Mode::readOnly)
                  .queryInteger("SELECT count(*) FROM DownloadRecord"),
              1);
    QDir(fallback->baseFolder()).removeRecursively();
}

TEST_F(OfflineIndexTest, aBaseFolderThatCannotBeMadeFailsWithTheFolder)
{
    // A plain file stands where a parent folder is needed, so the path below it cannot be created
    // whatever the user's rights are.
    writeFile(m_dir.path() + "/file", "not a folder");
    try {
        OfflineIndex opened(m_dir.path() + "/file/Ostrel");
        ADD_FAILURE();
    } catch (const OfflineIndexError &error) {
        EXPECT_EQ(error.kind(), OfflineIndexError::Kind::cannotCreateFolder);
    }
}

// ---- downloads ---------------------------------------------------------------------------------

TEST_F(OfflineIndexTest, recordingAnItemAgainReplacesItsRecordAndDeletesARenamedFile)
{
    struct Case {
        const char *name;
        std::string newFileName;
        bool oldFileStays;
    };
    for (const auto &c : {Case{"same name", "a.flac", true}, Case{"new name", "a2.m4a", false}}) {
        SCOPED_TRACE(c.name);
        QDir(base()).removeRecursively();
        m_index.reset();
        recordWithFile("a", "a.flac", 600, 1);
        // The new file is on disk before the record is replaced. With an unchanged name, old and
        // new are the same file, so deleting the old one blindly would destroy the new download.
        recordWithFile("a", c.newFileName, 1000, 2);
        const auto downloads = index().downloads(accountA);
        ASSERT_EQ(downloads.size(), 1u);
        EXPECT_EQ(downloads[0].fileName, c.newFileName);
        // The new size replaces the old one: 1000, not 600 + 1000.
        EXPECT_EQ(downloads[0].bytes, 1000);
        EXPECT_EQ(fileExists("a.flac"), c.oldFileStays);
        EXPECT_TRUE(fileExists(c.newFileName));
        EXPECT_EQ(index().download(ItemID::jellyfin("a"), accountA), downloads[0]);
    }
}

TEST_F(OfflineIndexTest, theByteTotalFollowsWritesOnceCachedAndIsComputedWhenNot)
{
    recordWithFile("a", "a.flac", 600, 1);
    recordWithFile("b", "b.flac", 50, 2);
    EXPECT_EQ(index().usedBytes(accountA), 650); // computed and cached
    recordWithFile("a", "a2.flac", 1000, 3);
    // Replacing a record must take its old size out of the cached total: 650 - 600 + 1000 = 1050.
    // Removing b then leaves 1050 - 50 = 1000.
    EXPECT_EQ(index().usedBytes(accountA), 1050);
    index().removeDownloads({ItemID::jellyfin("b")}, accountA);
    EXPECT_EQ(index().usedBytes(accountA), 1000);
    // Asking before account B has any download puts a total of 0 in place, which the next write
    // must raise to 7 without touching account A's.
    EXPECT_EQ(index().usedBytes(accountB), 0);
    recordWithFile("c", "c.flac", 7, 4, accountB);
    EXPECT_EQ(index().usedBytes(accountB), 7);
}

TEST_F(OfflineIndexTest, aFailedReadOfTheBytesInUseIsNotCached)
{
    recordWithFile("a", "a.flac", 600, 1);
    StoreSabotage sabotage(storePath());
    sabotage.hideTable("DownloadRecord");
    // A failed read is reported as 0. Had that 0 been cached, the total would still be 0 once the
    // table is back, instead of 600.
    EXPECT_EQ(index().usedBytes(accountA), 0);
    sabotage.restoreTable("DownloadRecord");
    EXPECT_EQ(index().usedBytes(accountA), 600);
}

TEST_F(OfflineIndexTest, downloadsAreListedOldestFirstAndUndecodableRecordsAreSkippedButKept)
{
    // Written in a different order from their added times, so a list in insertion order would
    // fail: "late" goes in first with time 30 and must come out last.
    recordWithFile("late", "l.flac", 1, 30);
    recordWithFile("early", "e.flac", 1, 10);
    recordWithFile("tie-1", "t1.flac", 1, 20);
    recordWithFile("tie-2", "t2.flac", 1, 20);
    recordWithFile("other", "o.flac", 1, 15, accountB);
    StoreSabotage sabotage(storePath());
    // Only the encoded data is overwritten. The row keeps its key and its other columns, so the
    // index still finds it but cannot decode it.
    sabotage.db().exec("UPDATE DownloadRecord SET deliveredData = x'7b7d' WHERE itemKey = 'jellyfin:tie-1'");

    EXPECT_EQ(rawIDs(index().downloads(accountA)), (std::vector<std::string>{"early", "tie-2", "late"}));
    EXPECT_FALSE(index().download(ItemID::jellyfin("tie-1"), accountA).has_value());
    // This item exists, but under account B, so a lookup for account A must not find it.
    EXPECT_FALSE(index().download(ItemID::jellyfin("other"), accountA).has_value());
    EXPECT_EQ(sabotage.count("DownloadRecord WHERE itemKey = 'jellyfin:tie-1'"), 1);
}

TEST_F(OfflineIndexTest, removingDownloadsForgetsThemThenDeletesTheirFiles)
{
    recordWithFile("a", "a.flac", 1, 1);
    recordWithFile("b", "b.flac", 1, 2);
    // The same item ID under another account, with a file of its own. Removing it for account A
    // must leave this record and this file alone.
    recordWithFile("a", "a-of-b.flac", 1, 3, accountB);
    // An empty list counts as success, and so does an ID that has no record, as the next line
    // shows.
    EXPECT_TRUE(index().removeDownloads({}, accountA));
    EXPECT_TRUE(index().removeDownloads({ItemID::jellyfin("a"), ItemID::jellyfin("unknown")}, accountA));
    EXPECT_EQ(rawIDs(index().downloads(accountA)), std::vector<std::string>{"b"});
    EXPECT_FALSE(fileExists("a.flac"));
    EXPECT_TRUE(fileExists("b.flac"));
    EXPECT_EQ(rawIDs(index().downloads(accountB)), std::vector<std::string>{"a"});
    EXPECT_TRUE(fileExists("a-of-b.flac"));
}

TEST_F(OfflineIndexTest, aFailedDownloadWriteStoresNothingDeletesNoFileAndSparesEarlierWrites)
{
    recordWithFile("kept", "kept.flac", 5, 1);
    recordWithFile("a", "a.flac", 600, 2);
    // Fills the cached total before the failures, so that the same check after them shows neither
    // failed write changed it: 5 + 600 = 605.
    EXPECT_EQ(index().usedBytes(accountA), 605);
    StoreSabotage sabotage(storePath());

    // Replacing a download means giving up the old record as well as inserting the new one, so a
    // failing insert must bring the old record back and leave its file in place.
    sabotage.failOn("INSERT", "DownloadRecord");
    EXPECT_FALSE(index().recordDownload(sampleDownload("a", "a2.flac", 1000, 3), accountA));
    EXPECT_TRUE(fileExists("a.flac"));
    EXPECT_EQ(index().download(ItemID::jellyfin("a"), accountA)->fileName, "a.flac");
    sabotage.stopFailing("INSERT", "DownloadRecord");

    sabotage.failOn("DELETE", "DownloadRecord");
    // The file may go only after its record is gone. Deleting it first would leave a record
    // without a file whenever the write fails, as it does here.
    EXPECT_FALSE(index().removeDownloads({ItemID::jellyfin("a")}, accountA));
    EXPECT_TRUE(fileExists("a.flac"));
    sabotage.stopFailing("DELETE", "DownloadRecord");

    EXPECT_EQ(index().usedBytes(accountA), 605);
    // Reads everything again from the file, so the check below covers what was stored and not just
    // what the open index remembers.
    reopen();
    EXPECT_EQ(rawIDs(index().downloads(accountA)), (std::vector<std::string>{"kept", "a"}));
}

TEST_F(OfflineIndexTest, storedFileNamesOutsideTheDownloadsFolderAreNeverTouched)
{
    recordWithFile("a", "a.flac", 1, 1);
    writeFile(base() + "/precious.txt", "keep me");
    recordWithFile("b", "b.flac", 1, 2);
    StoreSabotage sabotage(storePath());
    // Two ways out of the Downloads folder are planted: a relative name that climbs one level, and
    // below it an absolute path. Both lead to precious.txt.
    sabotage.db().exec("UPDATE DownloadRecord SET fileName = '../precious.txt' WHERE itemKey = 'jellyfin:a'");
    sabotage.db().exec("UPDATE DownloadRecord SET fileName = '" + (base() + "/precious.txt").toStdString() +
                       "' WHERE itemKey = 'jellyfin:b'");

    EXPECT_FALSE(index().fileLocation("../precious.txt").has_value());
    // Recording a under a new name would normally delete the file its old record names, and
    // removing b would delete b's. Both calls must still succeed while leaving the outside file
    // alone.
    EXPECT_TRUE(index().recordDownload(sampleDownload("a", "a-new.flac", 1, 3), accountA));
    EXPECT_TRUE(index().removeDownloads({ItemID::jellyfin("b")}, accountA));
    EXPECT_TRUE(QFile::exists(base() + "/precious.txt"));
    // No record names a.flac any more, so the location is worked out from the name alone.
    EXPECT_EQ(index().fileLocation("a.flac"), downloadsDir() + "/a.flac");
}

TEST(DownloadedTrackTest, theFileExtensionIsTheTextAfterTheLastDot)
{
    // A dot counts only with text on both sides: "trailing." has nothing after it and ".hidden"
    // nothing before it, so neither has an extension. Of several dots the last one decides, so
    // "x.tar.m4a" gives "m4a".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {{"A1B2.flac", "flac"},
                                                                                   {"x.tar.m4a", "m4a"},
                                                                                   {"noext", std::nullopt},
                                                                                   {"trailing.", std::nullopt},
                                                                                   {".hidden", std::nullopt}};
    for (const auto &[name, extension] : cases) {
        DownloadedTrack download;
        download.fileName = name;
        EXPECT_EQ(download.fileExtension(), extension) << name;
    }
}

// ---- collections and playlists ----------------------------------------------------------------

TEST_F(OfflineIndexTest, collectionsAreReplacedWholeInTheirOrderWithDuplicatesKept)
{
    const auto one = albumCollection("al1", "One");
    const auto two = albumCollection("al2", "Two");
    index().saveCollections({albumCollection("old", "Old")}, accountA);
    index().saveCollections({albumCollection("b-only", "B")}, accountB);
    index().saveCollections({two, one, two}, accountA);
    EXPECT_EQ(index().collections(accountA), (std::vector<DownloadCollection>{two, one, two}));
    StoreSabotage sabotage(storePath());
    // Positions count from 0, so the second copy of al2, third in the list, is at 2. The position
    // keeps repeated entries apart, as their kind and key are the same.
    EXPECT_EQ(sabotage.count("CollectionRecord WHERE kind = 'album' AND itemKey = 'jellyfin:al2' AND position = 2"), 1);

    // Saving an empty list clears the account's collections, and only that account's.
    index().saveCollections({}, accountA);
    EXPECT_TRUE(index().collections(accountA).empty());
    EXPECT_EQ(index().collections(accountB).size(), 1u);
}

TEST_F(OfflineIndexTest, playlistsAreReplacedWholeInTheirOrder)
{
    const auto one = playlistContents("p1");
    const auto two = playlistContents("p2");
    index().savePlaylists({one, two}, accountA);
    // The same two playlists in the opposite order, so only a replaced order can satisfy the check
    // below.
    index().savePlaylists({two, one}, accountA);
    EXPECT_EQ(index().playlists(accountA), (std::vector<PlaylistContents>{two, one}));
    EXPECT_TRUE(index().playlists(accountB).empty());
}

TEST_F(OfflineIndexTest, aFailedOrUnencodableReplaceKeepsThePreviousListAndOtherWrites)
{
    const auto kept = albumCollection("kept", "Kept");
    index().saveCollections({kept}, accountA);
    recordWithFile("a", "a.flac", 1, 1);

    auto unencodable = albumCollection("nan", "NaN");
    // NaN has no form in JSON, so this collection fails while being encoded. That error has its
    // own kind, distinct from the failed database write tested next.
    unencodable.tracks[0].setDuration(std::nan(""));
    try {
        index().saveCollections({unencodable}, accountA);
        ADD_FAILURE();
    } catch (const OfflineIndexError &error) {
        EXPECT_EQ(error.kind(), OfflineIndexError::Kind::coderInvalidValue);
    }

    StoreSabotage sabotage(storePath());
    // The new list's insert fails, so the old list must survive even though a replace gives it up.
    sabotage.failOn("INSERT", "CollectionRecord");
    try {
        index().saveCollections({albumCollection("new", "New")}, accountA);
        ADD_FAILURE();
    } catch (const OfflineIndexError &error) {
        EXPECT_EQ(error.kind(), OfflineIndexError::Kind::saveFailed);
    }
    EXPECT_EQ(index().collections(accountA), std::vector<DownloadCollection>{kept});
    EXPECT_EQ(rawIDs(index().downloads(accountA)), std::vector<std::string>{"a"});
}

TEST_F(OfflineIndexTest, referencedArtworkReadsDownloadsAndPlaylistArtworkTolerantly)
{
    const Artwork trackArt{ItemID::jellyfin("t"), "tag1"};
    const Artwork playlistArt{ItemID::jellyfin("p"), "tag2"};
    const Artwork brokenPlaylistArt{ItemID::jellyfin("q"), "tag3"};
    auto download = sampleDownload("a", "a.flac", 1, 1);
    download.track.setArtwork(trackArt);
    index().recordDownload(download, accountA);
    // The artwork is spread over two accounts because referencedArtwork() takes no account and
    // must gather from all of them. The playlist without artwork adds nothing to the set.
    index().savePlaylists({playlistContents("p", playlistArt), playlistContents("none")}, accountB);
    index().savePlaylists({playlistContents("q", brokenPlaylistArt)}, accountA);
    StoreSabotage sabotage(storePath());
    // Contents that no longer decode as a whole still give their playlist's artwork.
    sabotage.db().exec("UPDATE PlaylistRecord SET contentsData = '{\"playlist\": {\"artwork\": "
                       "{\"item\": {\"kind\": \"jellyfin\", \"rawValue\": \"q\"}, \"tag\": \"tag3\"}}}' "
                       "WHERE playlistKey = 'jellyfin:q'");
    EXPECT_EQ(index().referencedArtwork(), (std::unordered_set<Artwork>{trackArt, playlistArt, brokenPlaylistArt}));

    sabotage.hideTable("PlaylistRecord");
    // An unreadable table gives no set at all, although the downloads can still be read. A partial
    // set would make artwork that is in use look unreferenced.
    EXPECT_FALSE(index().referencedArtwork().has_value());
    sabotage.restoreTable("PlaylistRecord");
}

// ---- reports, history, home ---------------------------------------------------------------------

TEST_F(OfflineIndexTest, heldReportsAreStoredButNotHandedOutUntilReleased)
{
    const auto at10 = PlayReport::make(ItemID::jellyfin("a"), Date{10});
    const auto at9 = PlayReport::make(ItemID::jellyfin("b"), Date{9});
    // Its time lies between the other two, so after its release it must appear in the middle, 9,
    // 9.5, 10, and not at the end.
    const auto held = PlayReport::make(ItemID::jellyfin("c"), Date{9.5});
    index().addReport(at10, false, accountA);
    index().addReport(at9, false, accountA);
    index().addReport(held, true, accountA);
    index().addReport(PlayReport::make(ItemID::jellyfin("x"), Date{1}), false, accountB);
    EXPECT_EQ(index().reports(accountA), (std::vector<PlayReport>{at9, at10}));

    // The result tells whether a held report was released: false for an unknown ID, and false for
    // a real one under the wrong account.
    EXPECT_FALSE(index().releaseReports(QUuid::createUuid(), accountA));
    EXPECT_FALSE(index().releaseReports(held.id, accountB));
    EXPECT_TRUE(index().releaseReports(held.id, accountA));
    EXPECT_EQ(index().reports(accountA), (std::vector<PlayReport>{at9, held, at10}));
}

TEST_F(OfflineIndexTest, releasingHeldReportsMakesEveryHeldReportOfTheAccountSendableButThoseKept)
{
    const auto a = PlayReport::make(ItemID::jellyfin("a"), Date{1});
    const auto b = PlayReport::make(ItemID::jellyfin("b"), Date{2});
    const auto kept = PlayReport::make(ItemID::jellyfin("kept"), Date{3});
    index().addReport(a, true, accountA);
    index().addReport(b, true, accountB);
    index().addReport(kept, true, accountA);
    // The second argument lists the reports that stay held. Account B's report is not listed and
    // stays held anyway, because the call covers one account.
    index().releaseHeldReports(accountA, {kept.id});
    EXPECT_EQ(index().reports(accountA), std::vector<PlayReport>{a});
    index().releaseHeldReports(accountA);
    index().releaseHeldReports(accountA); // nothing held: nothing written
    EXPECT_EQ(index().reports(accountA), (std::vector<PlayReport>{a, kept}));
    EXPECT_TRUE(index().reports(accountB).empty());
}

TEST_F(OfflineIndexTest, deletingReportsRemovesEveryRecordOfThoseIds)
{
    const auto twice = PlayReport::make(ItemID::jellyfin("a"), Date{1});
    const auto other = PlayReport::make(ItemID::jellyfin("b"), Date{2});
    // Adding does not look for an existing ID, so one report can have two records, here one
    // sendable and one held. Deleting by ID must remove both.
    index().addReport(twice, false, accountA);
    index().addReport(twice, true, accountA);
    index().addReport(other, false, accountA);
    StoreSabotage sabotage(storePath());
    EXPECT_EQ(sabotage.count("ReportRecord WHERE reportID = '" + uuidText(twice.id) + "'"), 2);
    index().deleteReports({}, accountA);
    // The random ID matches no record and must not stop the other from being deleted.
    index().deleteReports({twice.id, QUuid::createUuid()}, accountA);
    EXPECT_EQ(sabotage.count("ReportRecord WHERE reportID = '" + uuidText(twice.id) + "'"), 0);
    EXPECT_EQ(index().reports(accountA), std::vector<PlayReport>{other});
}

TEST_F(OfflineIndexTest, aFailedReportWriteThrowsAndKeepsEverythingElse)
{
    const auto stored = PlayReport::make(ItemID::jellyfin("a"), Date{1});
    // Stored as held so that both release calls have a record to update. With nothing held they
    // would write nothing, the trigger would not fire, and no error would be thrown.
    index().addReport(stored, true, accountA);
    recordWithFile("d", "d.flac", 3, 1);
    StoreSabotage sabotage(storePath());
    sabotage.failOn("INSERT", "ReportRecord");
    sabotage.failOn("UPDATE", "ReportRecord");
    sabotage.failOn("DELETE", "ReportRecord");
    const std::vector<std::pair<const char *, std::function<void()>>> writes = {
        {"add", [&] { index().addReport(PlayReport::make(ItemID::jellyfin("b"), Date{2}), false, accountA); }},
        {"release", [&] { index().releaseReports(stored.id, accountA); }},
        {"release held", [&] { index().releaseHeldReports(accountA); }},
        {"delete", [&] { index().deleteReports({stored.id}, accountA); }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        // Failed report writes throw, unlike failed download writes, which return false.
        try {
            write();
            ADD_FAILURE();
        } catch (const OfflineIndexError &error) {
            EXPECT_EQ(error.kind(), OfflineIndexError::Kind::saveFailed);
        }
    }
    // The one record must still be there and still held, which rules out a partly applied add,
    // release or delete.
    EXPECT_EQ(sabotage.count("ReportRecord WHERE held = 1"), 1);
    EXPECT_EQ(index().usedBytes(accountA), 3);
    EXPECT_EQ(rawIDs(index().downloads(accountA)), std::vector<std::string>{"d"});
}

TEST_F(OfflineIndexTest, historyAndHomeSnapshotKeepOneRecordPerAccount)
{
    // With nothing saved, history reads as an empty history, while the home snapshot reads as no
    // value.
    EXPECT_EQ(index().history(accountA), ListeningHistory::make({}));
    EXPECT_FALSE(index().homeSnapshot(accountA).has_value());

    const auto history = ListeningHistory::make({albumEntry("x", 5)});
    HomeSnapshot snapshot;
    snapshot.serverName = "Home server";
    // Both kinds are saved twice for account A, so an insert without a replace would show up as a
    // count of 2 below.
    index().saveHistory(ListeningHistory::make({albumEntry("old", 1)}), accountA);
    index().saveHistory(history, accountA);
    index().saveHistory(ListeningHistory::make({albumEntry("b", 1)}), accountB);
    index().saveHomeSnapshot(HomeSnapshot{}, accountA);
    index().saveHomeSnapshot(snapshot, accountA);
    EXPECT_EQ(index().history(accountA), history);
    EXPECT_EQ(index().homeSnapshot(accountA), snapshot);
    StoreSabotage sabotage(storePath());
    EXPECT_EQ(sabotage.count("HistoryRecord WHERE accountKey = '" + accountA + "'"), 1);
    EXPECT_EQ(sabotage.count("HomeRecord WHERE accountKey = '" + accountA + "'"), 1);
    EXPECT_EQ(index().history(accountB).entries.size(), 1u);

    // There is no WHERE clause, so the data of both accounts is spoiled. Unreadable data then
    // reads like data that was never saved, yet reading must not delete it: both history records
    // remain.
    sabotage.db().exec("UPDATE HistoryRecord SET historyData = x'5b5d'; UPDATE HomeRecord SET snapshotData = x'5b5d'");
    EXPECT_EQ(index().history(accountA), ListeningHistory::make({}));
    EXPECT_FALSE(index().homeSnapshot(accountA).has_value());
    EXPECT_EQ(sabotage.count("HistoryRecord"), 2);
}
