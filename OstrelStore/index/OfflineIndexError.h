#pragma once
// OfflineIndexError: why the offline index could not be opened, or why one of its writes failed.
#include <stdexcept>
#include <string>

namespace ostrel {

class OfflineIndexError : public std::runtime_error {
public:
    enum class Kind {
        cannotCreateFolder, // the base or "Downloads" folder cannot be made
        cannotOpen,         // the store cannot be opened or set up (permissions, disk, I/O)
        notAnIndex,         // the file is not SQLite, is damaged or truncated; it was moved aside
        newerSchema,        // the file was written by a newer version; it is left as it is
        coderInvalidValue,  // a value to store cannot be encoded; nothing changed
        saveFailed,         // the write was rolled back; nothing of this operation was stored
    };

    OfflineIndexError(Kind kind, const std::string &message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace ostrel
