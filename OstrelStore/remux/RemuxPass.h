#pragma once
// The remux pass: rewrites downloaded files that are fragmented MP4 into plain MP4 files with the
// MP4 remuxer, one file at a time, off the main thread. Nothing in the application starts it; it is kept
// for a future migration of old downloads.
//
// The pass works on a snapshot of the downloads. For each file:
//   - not fragmented (or unreadable, or a stored name that is not one safe file name): left alone;
//   - rewritten: when the record still names the same file, it is pointed at the new "<UUID>.m4a" file
//     with its size, the old file is deleted and the file counts; otherwise the new file is deleted;
//   - the rewrite failed (a full disk, a box the remuxer does not take): only the new file is deleted.
//     The download and its record stay as they were: a file that plays is never lost to a failed rewrite.
//
// Threads: runRemuxPass is called on the main thread, which it returns to after each file; the remuxer
// runs on the worker pool.
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the remux pass needs of the offline index. Called on the main thread.
class RemuxPassIndex {
public:
    struct Download {
        std::string accountKey;
        std::string itemKey;
        std::string fileName; // inside filesDirectory()

        bool operator==(const Download &) const = default;
    };

    virtual ~RemuxPassIndex() = default;
    // The folder of the downloaded files ("Downloads").
    virtual QString filesDirectory() const = 0;
    // Every download record of every account, in no particular order (none when the fetch fails).
    virtual std::vector<Download> downloads() = 0;
    // The file name the record of this account and item has now; none when there is no such record.
    virtual std::optional<std::string> currentFileName(const std::string &accountKey, const std::string &itemKey) = 0;
    // Points the record at fileName with bytes, saves, and forgets the account's cached byte total.
    // False when the save failed: the record still names its old file, which must then stay.
    virtual bool replaceFile(const std::string &accountKey, const std::string &itemKey, const std::string &fileName,
                             int64_t bytes) = 0;
};

// Whether the marker "remux-pass-v1" exists in the folder that holds filesDirectory.
bool remuxPassDone(const QString &filesDirectory);
// Creates that marker (empty); a failure is logged only.
void markRemuxPassDone(const QString &filesDirectory);

// Runs the pass; returns how many records it rewrote.
QCoro::Task<int64_t> runRemuxPass(std::shared_ptr<RemuxPassIndex> index, CancelToken token = {});

} // namespace ostrel
