#pragma once
// The settings store of one suite, kept in one JSON file. The application group's suite
// ("group.dev.tolvane.ostrel") lives in AppPaths::settingsFile(), $XDG_CONFIG_HOME/ostrel/defaults.json.
//
// File format: a JSON object whose members are the keys; each value is an object of exactly one member
// that names its kind and holds the value, so kinds survive the round trip:
//     { "fadeSeconds":   {"double": 6.0},
//       "storageLimit":  {"int": 10737418240},
//       "gapless":       {"bool": true},
//       "remoteName":    {"string": "Kitchen"},
//       "remoteKey":     {"bytes": "AAEC/w=="},                     // standard Base64 with padding
//       "homeOrder":     {"array": [{"string": "recent"}, {"string": "mixes"}]},
//       "accountValues": {"dictionary": {"a1": {"int": 3}}} }
// A double that is not finite is written as the text "NaN", "Infinity" or "-Infinity". Text that is
// not valid UTF-8 is written with U+FFFD in place of each bad sequence.
//
// Loading: a missing file is an empty store. A file that is not a JSON object (corrupt, truncated,
// unreadable, larger than maximumFileBytes, nested deeper than maximumNestingDepth) reads as empty, is
// logged, and is left untouched until the first write; that first write first copies it aside (to the
// same path with ".corrupt" appended, replacing an older copy). Only a regular file is read (a link to
// one is followed): a FIFO or a device reads as empty at once and is not copied, and the first write
// replaces it. A single
// member that cannot be read (unknown kind, wrong JSON type) is invisible to readers but written back
// unchanged, so no value is lost because this version cannot read it.
//
// Saving: changes are coalesced and written after saveDelay on the thread that created the store (it
// needs an event loop there), or at once by flush(), and always by the destructor. Each save writes the
// whole file to a temporary file and renames it over the old one (AtomicFile), so an interrupted or
// failed save leaves the previous file intact; a failed save is logged and retried by the next write or
// flush.
//
// Threads: reads and writes may come from any thread. Create and destroy the store on one thread.
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlatform/settings/SettingsValueMap.h"

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

class QTimer;

namespace ostrel {

class FileSettingsStore final : public SettingsStore {
public:
    // The suite name of the application group, shared by the application and its helpers.
    static constexpr std::string_view appGroupSuiteName = "group.dev.tolvane.ostrel";

    enum class LoadState {
        missing, // no file: an empty store
        loaded,  // the file was read
        corrupt, // the file could not be read as settings: an empty store, file kept until the first write
    };

    // The largest settings file read: 8 MiB. Real files hold a few kilobytes (the largest values are
    // column layouts and small lists); anything near this is not ours.
    static constexpr int64_t maximumFileBytes = int64_t(8) << 20;
    // The deepest nesting of JSON arrays and objects read: 64, which is 31 levels of arrays or
    // dictionaries inside one another, far beyond any value we store (a handful), and well within
    // what the recursive decoding and copying of members can take.
    static constexpr int maximumNestingDepth = 64;

    struct Options {
        // How long changes gather before they are written.
        std::chrono::milliseconds saveDelay{300};
    };

    // Opens (reads) the file at filePath. The file and its folder are created by the first save.
    explicit FileSettingsStore(QString filePath);
    FileSettingsStore(QString filePath, Options options);
    ~FileSettingsStore() override; // saves pending changes

    FileSettingsStore(const FileSettingsStore &) = delete;
    FileSettingsStore &operator=(const FileSettingsStore &) = delete;

    std::optional<SettingsValue> value(std::string_view key) const override;
    void setValue(std::string_view key, SettingsValue value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    // Writes pending changes now. True when nothing was pending or the file was written.
    bool flush();
    bool hasPendingChanges() const;

    LoadState loadState() const { return m_loadState; }
    const QString &filePath() const { return m_filePath; }

private:
    void scheduleSave();
    void load();

    // immutable after construction
    const QString m_filePath;
    const Options m_options;
    LoadState m_loadState = LoadState::missing;

    mutable std::mutex m_valuesLock; // guards the fields up to m_fileLock
    SettingsValueMap m_values;
    std::map<std::string, std::string, std::less<>> m_unreadable; // key -> member's JSON text, written back as is
    uint64_t m_changeCount = 0; // every change; a save that started before a change leaves the store dirty
    bool m_dirty = false;
    bool m_keepCorruptCopy = false;

    std::mutex m_fileLock;               // serialises saves of the file; never taken by readers
    std::unique_ptr<QTimer> m_saveTimer; // lives on the creating thread
};

} // namespace ostrel
