// The settings stores: kinds kept apart, values surviving a new process, corrupt and unreadable
// files, failed saves, coalesced saves, observers and reads from other threads.
#include "OstrelPlatform/settings/FileSettingsStore.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "tests/platform/AsyncTestSupport.h"
#include "tests/platform/SettingsSamples.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace ostrel;
using ostrel::test::runEventsUntil;
using ostrel::test::settingsSamples;

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Each kind's typed reader, to read a key through every reader in turn.
struct TypedReader {
    SettingsValue::Kind kind;
    const char *name;
    std::function<bool(const SettingsStore &, std::string_view)> reads;
};

std::vector<TypedReader> typedReaders()
{
    using K = SettingsValue::Kind;
    return {
        {K::boolean, "boolValue",
         [](const SettingsStore &s, std::string_view k) { return s.boolValue(k).has_value(); }},
        {K::integer, "intValue", [](const SettingsStore &s, std::string_view k) { return s.intValue(k).has_value(); }},
        {K::real, "doubleValue",
         [](const SettingsStore &s, std::string_view k) { return s.doubleValue(k).has_value(); }},
        {K::string, "stringValue",
         [](const SettingsStore &s, std::string_view k) { return s.stringValue(k).has_value(); }},
        {K::bytes, "bytesValue",
         [](const SettingsStore &s, std::string_view k) { return s.bytesValue(k).has_value(); }},
        {K::array, "arrayValue",
         [](const SettingsStore &s, std::string_view k) { return s.arrayValue(k).has_value(); }},
        {K::dictionary, "dictionaryValue",
         [](const SettingsStore &s, std::string_view k) { return s.dictionaryValue(k).has_value(); }},
    };
}

} // namespace

// MARK: values

TEST(SettingsValue, equalityKeepsKindsApartAndComparesDoublesByValue)
{
    struct Case {
        SettingsValue a;
        SettingsValue b;
        bool equal;
    };
    const Case cases[] = {
        {SettingsValue(int64_t{1}), SettingsValue(1.0), false},
        {SettingsValue(true), SettingsValue(int64_t{1}), false},
        {SettingsValue("1"), SettingsValue(QByteArray("1")), false},
        {SettingsValue(0.0), SettingsValue(-0.0), true},
        {SettingsValue(std::nan("")), SettingsValue(std::nan("")), false},
        {SettingsValue(SettingsArray{SettingsValue(1)}), SettingsValue(SettingsArray{SettingsValue(1)}), true},
        {SettingsValue(SettingsArray{SettingsValue(1)}), SettingsValue(SettingsArray{SettingsValue(1.0)}), false},
        {SettingsValue(SettingsDictionary{{"a", SettingsValue(1)}}),
         SettingsValue(SettingsDictionary{{"b", SettingsValue(1)}}), false},
        {SettingsValue("text"), SettingsValue(std::string("text")), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << settingsKindName(c.a.kind()) << " vs " << settingsKindName(c.b.kind());
}

// MARK: behaviour shared by both stores

template <typename Store>
class SettingsStoreContract : public ::testing::Test {
protected:
    std::unique_ptr<SettingsStore> makeStore()
    {
        if constexpr (std::is_same_v<Store, FileSettingsStore>)
            return std::make_unique<FileSettingsStore>(folder.filePath(QStringLiteral("defaults.json")));
        else
            return std::make_unique<MemorySettingsStore>();
    }
    QTemporaryDir folder;
};

using StoreTypes = ::testing::Types<MemorySettingsStore, FileSettingsStore>;
TYPED_TEST_SUITE(SettingsStoreContract, StoreTypes);

TYPED_TEST(SettingsStoreContract, aKeyReadWithAnotherKindReadsAsMissing)
{
    auto store = this->makeStore();
    for (const auto &[key, value] : settingsSamples())
        store->setValue(key, value);

    for (const auto &[key, value] : settingsSamples()) {
        EXPECT_EQ(store->value(key), value) << key;
        for (const TypedReader &reader : typedReaders()) {
            // The one crossing: a whole number asked for as a real number.
            const bool wholeAsReal = reader.kind == SettingsValue::Kind::real && value.isInt();
            EXPECT_EQ(reader.reads(*store, key), reader.kind == value.kind() || wholeAsReal)
                << key << " through " << reader.name;
        }
    }
    EXPECT_FALSE(store->value("missing"));
    EXPECT_FALSE(store->intValue("missing"));
}

TYPED_TEST(SettingsStoreContract, aWholeNumberReadsAsTheRealNumberItIs)
{
    auto store = this->makeStore();
    const std::vector<std::pair<int64_t, double>> cases{
        {8, 8.0}, {0, 0.0}, {-3, -3.0}, {int64_t(1) << 53, 9007199254740992.0}};
    for (const auto &[stored, read] : cases) {
        store->setInt("fadeSeconds", stored);
        EXPECT_EQ(store->doubleValue("fadeSeconds"), read) << stored;
        EXPECT_EQ(store->intValue("fadeSeconds"), stored) << "still a whole number for intValue";
    }
    store->setDouble("volume", 0.5);
    EXPECT_FALSE(store->intValue("volume")) << "a real number never reads as a whole one";
    store->setBool("gapless", true);
    EXPECT_FALSE(store->doubleValue("gapless"));
    store->setString("fade", "8");
    EXPECT_FALSE(store->doubleValue("fade"));
}

TYPED_TEST(SettingsStoreContract, setReplacesAnyKindAndRemoveForgets)
{
    auto store = this->makeStore();
    store->setInt("fadeSeconds", 6);
    store->setDouble("fadeSeconds", 6.0);
    EXPECT_EQ(store->doubleValue("fadeSeconds"), 6.0);
    EXPECT_FALSE(store->intValue("fadeSeconds"));

    store->setString("b", "x");
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"b", "fadeSeconds"}));
    store->remove("fadeSeconds");
    store->remove("neverThere");
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(store->contains("fadeSeconds"));
}

TYPED_TEST(SettingsStoreContract, observersHearRealChangesOnly)
{
    auto store = this->makeStore();
    std::vector<std::string> heard;
    const auto id = store->observe("volume", [&](const std::string &key) { heard.push_back(key); });
    store->observe("other", [&](const std::string &) { heard.push_back("wrong key"); });

    store->setDouble("volume", 0.5);
    store->setDouble("volume", 0.5); // equal: no change
    store->setInt("volume", 0);      // another kind is a change
    store->remove("volume");
    store->remove("volume"); // already gone
    store->unobserve(id);
    store->setDouble("volume", 1.0);

    EXPECT_EQ(heard, (std::vector<std::string>{"volume", "volume", "volume"}));
}

TYPED_TEST(SettingsStoreContract, readsFromOtherThreadsWhileTheMainThreadWrites)
{
    auto store = this->makeStore();
    store->setInt("counter", 0);
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            int64_t last = 0;
            while (!done.load()) {
                const auto counter = store->intValue("counter");
                const auto list = store->arrayValue("list");
                // The counter only grows and is always an int; the list is whole or absent.
                if (!counter || *counter < last || (list && list->size() != 3))
                    ++badReads;
                last = counter.value_or(last);
                (void)store->keys();
            }
        });
    }
    for (int64_t i = 1; i <= 2000; ++i) {
        store->setInt("counter", i);
        store->setArray("list", {SettingsValue(i), SettingsValue("x"), SettingsValue(false)});
        if (i % 250 == 0) {
            if (auto *file = dynamic_cast<FileSettingsStore *>(store.get()))
                file->flush();
        }
    }
    done = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(store->intValue("counter"), 2000);
}

// MARK: the settings file

class FileSettingsStoreTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("ostrel/defaults.json")); }
    QTemporaryDir folder;
};

TEST_F(FileSettingsStoreTest, everyKindSurvivesIntoANewProcess)
{
    const int exitCode = QProcess::execute(QStringLiteral(OSTREL_SETTINGS_WRITER), {path()});
    ASSERT_EQ(exitCode, 0);

    FileSettingsStore reopened(path());
    EXPECT_EQ(reopened.loadState(), FileSettingsStore::LoadState::loaded);
    for (const auto &[key, value] : settingsSamples()) {
        const auto read = reopened.value(key);
        ASSERT_TRUE(read) << key;
        EXPECT_EQ(read->kind(), value.kind()) << key;
        EXPECT_EQ(*read, value) << key;
    }
    const auto nan = reopened.doubleValue(ostrel::test::nanSampleKey);
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
    EXPECT_EQ(reopened.keys().size(), settingsSamples().size() + 1);
}

TEST_F(FileSettingsStoreTest, aMissingFileIsAnEmptyStoreAndNothingIsWrittenWithoutChanges)
{
    {
        FileSettingsStore store(path());
        EXPECT_EQ(store.loadState(), FileSettingsStore::LoadState::missing);
        EXPECT_TRUE(store.keys().empty());
    }
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(FileSettingsStoreTest, aCorruptFileReadsAsEmptyAndIsKeptUntilTheNextWrite)
{
    const QByteArray corruptContents[] = {
        "{\"fadeSeconds\": {\"double\": 6.0", // truncated
        "not json at all",
        "[{\"int\": 1}]",                      // JSON, but not an object
        "",                                    // empty file
        "{\"a\": {\"string\": \"\xff\xfe\"}}", // invalid UTF-8
    };
    for (const QByteArray &corrupt : corruptContents) {
        SCOPED_TRACE(corrupt.toStdString());
        QDir().mkpath(folder.filePath(QStringLiteral("ostrel")));
        writeAll(path(), corrupt);
        QFile::remove(path() + QStringLiteral(".corrupt"));
        {
            FileSettingsStore store(path());
            EXPECT_EQ(store.loadState(), FileSettingsStore::LoadState::corrupt);
            EXPECT_TRUE(store.keys().empty());
            EXPECT_TRUE(store.flush());
        }
        EXPECT_EQ(test::readFile(path()), corrupt) << "opened and closed without a change: untouched";

        {
            FileSettingsStore store(path());
            store.setBool("gapless", true);
            ASSERT_TRUE(store.flush());
        }
        FileSettingsStore reopened(path());
        EXPECT_EQ(reopened.loadState(), FileSettingsStore::LoadState::loaded);
        EXPECT_EQ(reopened.keys(), std::vector<std::string>{"gapless"});
        EXPECT_EQ(test::readFile(path() + QStringLiteral(".corrupt")), corrupt) << "the unreadable file is kept aside";
    }
}

// A settings file is ours to read, but anything may sit at its path: a file nested deep enough to
// exhaust the stack of a recursive reader, one far too large, a FIFO that never ends an open or a
// read, a link to /dev/zero. Each reads as an empty store at once; regular files are kept aside as
// ".corrupt" at the first write, the others are never read to be copied.
TEST_F(FileSettingsStoreTest, hostileFilesReadAsEmptyWithoutHangingOrCrashing)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> plant;
        bool keptAside;
    };
    const std::vector<Case> cases{
        {"nested 20 000 deep",
         [](const QString &path) {
             writeAll(path, "{\"a\":{\"array\":" + QByteArray(20000, '[') + QByteArray(20000, ']') + "}}");
         },
         true},
        {"nested one level past the limit",
         [](const QString &path) {
             const int depth = FileSettingsStore::maximumNestingDepth + 1;
             writeAll(path, QByteArray(depth, '[') + QByteArray(depth, ']'));
         },
         true},
        {"larger than the limit",
         [](const QString &path) {
             writeAll(path, "{\"a\":{\"string\":\"" + QByteArray(FileSettingsStore::maximumFileBytes, 'x') + "\"}}");
         },
         true},
        {"a FIFO", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         false},
        {"a link to /dev/zero", [](const QString &path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(folder.filePath(QStringLiteral("ostrel")));
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral(".corrupt"));
        c.plant(path());
        {
            FileSettingsStore store(path());
            EXPECT_EQ(store.loadState(), FileSettingsStore::LoadState::corrupt);
            EXPECT_TRUE(store.keys().empty());
            store.setBool("gapless", true);
            ASSERT_TRUE(store.flush());
        }
        EXPECT_EQ(QFile::exists(path() + QStringLiteral(".corrupt")), c.keptAside);
        FileSettingsStore reopened(path());
        EXPECT_EQ(reopened.loadState(), FileSettingsStore::LoadState::loaded);
        EXPECT_EQ(reopened.boolValue("gapless"), true);
    }

    // Nesting within the limit still reads.
    const int depth = FileSettingsStore::maximumNestingDepth / 2 - 1;
    QByteArray nested = "{\"deep\":";
    for (int i = 0; i < depth; ++i)
        nested += "{\"array\":[";
    nested += "{\"int\":1}";
    for (int i = 0; i < depth; ++i)
        nested += "]}";
    nested += "}";
    writeAll(path(), nested);
    FileSettingsStore store(path());
    EXPECT_EQ(store.loadState(), FileSettingsStore::LoadState::loaded);
    EXPECT_TRUE(store.arrayValue("deep"));
}

// Settings are saved through a fresh temporary file: a link planted where a temporary could be
// looked for is never written through, and a link at the settings path is replaced, not followed.
TEST_F(FileSettingsStoreTest, savingNeverWritesThroughAPlantedLink)
{
    QDir().mkpath(folder.filePath(QStringLiteral("ostrel")));
    const QString victim = folder.filePath(QStringLiteral("victim"));
    writeAll(victim, "precious");
    for (const char *suffix : {".partial", ".tmp", ".new"})
        ASSERT_TRUE(QFile::link(victim, path() + QString::fromLatin1(suffix)));
    ASSERT_TRUE(QFile::link(victim, path()));
    {
        FileSettingsStore store(path());
        store.setString("remoteName", "Kitchen");
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(test::readFile(victim), "precious");
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(FileSettingsStore(path()).stringValue("remoteName"), "Kitchen");
}

TEST_F(FileSettingsStoreTest, unreadableMembersAreHiddenButWrittenBack)
{
    QDir().mkpath(folder.filePath(QStringLiteral("ostrel")));
    writeAll(path(), R"({
        "good": {"int": 1},
        "fraction": {"int": 1.5},
        "tooBig": {"int": 9223372036854775808},
        "future": {"colour": "#ff0000"},
        "twoKinds": {"int": 1, "bool": true},
        "badBase64": {"bytes": "!!"},
        "badElement": {"array": [{"int": 1}, {"bool": "yes"}]}
    })");
    {
        FileSettingsStore store(path());
        EXPECT_EQ(store.loadState(), FileSettingsStore::LoadState::loaded);
        EXPECT_EQ(store.keys(), std::vector<std::string>{"good"});
        EXPECT_FALSE(store.value("fraction"));
        EXPECT_FALSE(store.value("future"));
        store.setInt("added", 2);
        store.setString("fraction", "replaced");
        store.remove("twoKinds");
    }
    const QByteArray saved = test::readFile(path());
    for (const char *kept : {"tooBig", "future", "#ff0000", "badBase64", "badElement"})
        EXPECT_TRUE(saved.contains(kept)) << kept;
    EXPECT_FALSE(saved.contains("1.5")) << "a value set again replaces the unreadable one";
    EXPECT_FALSE(saved.contains("twoKinds")) << "a removed key goes, readable or not";

    FileSettingsStore reopened(path());
    EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"added", "fraction", "good"}));
    EXPECT_EQ(reopened.stringValue("fraction"), "replaced");
}

TEST_F(FileSettingsStoreTest, aSaveThatFailsBeforeTheRenameLeavesTheOldFileIntact)
{
    {
        FileSettingsStore store(path());
        store.setString("remoteName", "Kitchen");
        ASSERT_TRUE(store.flush());
    }
    const QByteArray before = test::readFile(path());
    ASSERT_FALSE(before.isEmpty());

    FileSettingsStore store(path());
    store.setString("remoteName", std::string(64 * 1024, 'x'));

    // A full disk: no file of this process may grow past a few bytes more than the old file, so the
    // temporary file cannot be written and is never renamed over the settings file.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(before.size() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved1 = store.flush();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved1);
    EXPECT_EQ(test::readFile(path()), before);
    EXPECT_TRUE(store.hasPendingChanges());
    QDir ostrelFolder(folder.filePath(QStringLiteral("ostrel")));
    EXPECT_EQ(ostrelFolder.entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")}) << "no temporary left";

    EXPECT_TRUE(store.flush()) << "the next flush tries again";
    EXPECT_EQ(FileSettingsStore(path()).stringValue("remoteName")->size(), 64u * 1024u);
}

TEST_F(FileSettingsStoreTest, changesAreCoalescedAndSavedByTheEventLoop)
{
    FileSettingsStore store(path(), FileSettingsStore::Options{std::chrono::milliseconds(20)});
    store.setInt("cacheAhead", 3);
    store.setBool("gapless", false);
    EXPECT_FALSE(QFile::exists(path())) << "nothing is written before the event loop runs";
    EXPECT_TRUE(store.hasPendingChanges());

    ASSERT_TRUE(runEventsUntil([&] { return !store.hasPendingChanges(); }));
    FileSettingsStore reopened(path());
    EXPECT_EQ(reopened.intValue("cacheAhead"), 3);
    EXPECT_EQ(reopened.boolValue("gapless"), false);
}

TEST_F(FileSettingsStoreTest, writesFromAnotherThreadAreSavedOnTheStoresThread)
{
    FileSettingsStore store(path(), FileSettingsStore::Options{std::chrono::milliseconds(10)});
    std::thread writer([&] { store.setString("remoteName", "Study"); });
    writer.join();
    ASSERT_TRUE(runEventsUntil([&] { return !store.hasPendingChanges(); }));
    EXPECT_EQ(FileSettingsStore(path()).stringValue("remoteName"), "Study");
}

TEST_F(FileSettingsStoreTest, theFileStoresKindsVisibly)
{
    {
        FileSettingsStore store(path());
        store.setInt("storageLimit", 10737418240);
        store.setDouble("fadeSeconds", 6.0);
        store.setBytes("key", QByteArray("\x00\x01\xff", 3));
    }
    const QByteArray saved = test::readFile(path());
    EXPECT_TRUE(saved.contains(R"("storageLimit": {)")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"("int": 10737418240)")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"("double": 6.0)")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"("bytes": "AAH/")")) << saved.toStdString();
}
