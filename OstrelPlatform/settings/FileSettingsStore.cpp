/*
 * Keeps one suite's settings in memory and mirrors them to a JSON file. The constructor loads the
 * file once; after that, reads are answered from m_values under m_valuesLock and never touch the
 * disk. setValue and remove change the maps, mark the store dirty and start a timer whose timeout
 * calls flush. flush takes m_fileLock first and m_valuesLock second, encodes a snapshot, and
 * writes it with m_valuesLock released so readers do not wait for the disk. Members that decode
 * refuses travel as text through m_unreadable and back into the file.
 */
#include "OstrelPlatform/settings/FileSettingsStore.h"

#include "OstrelPlatform/system/AtomicFile.h"
#include "OstrelPlatform/system/FileDescriptor.h"
#include "OstrelPlatform/system/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace ostrel {

namespace {

using Json = nlohmann::json;

constexpr std::string_view logArea = "settings";

Json encode(const SettingsValue &value);

// JSON has no notation for these values and the library would dump them as null, which decode
// refuses for a double. As text they survive the round trip.
Json encodeDouble(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// Wraps the payload in an object naming its kind, recursing for containers: an array holding one
// true becomes {"array": [{"bool": true}]}.
Json encode(const SettingsValue &value)
{
    Json payload = std::visit(
        [](const auto &held) -> Json {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t> || std::is_same_v<T, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<T, double>) {
                return encodeDouble(held);
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                // JSON strings must be valid UTF-8, which raw bytes need not be.
                return held.toBase64().toStdString();
            } else if constexpr (std::is_same_v<T, SettingsArray>) {
                Json list = Json::array();
                for (const SettingsValue &element : held)
                    list.push_back(encode(element));
                return list;
            } else {
                // This branch takes whatever alternative is left, so held must iterate as pairs of
                // key and element.
                Json object = Json::object();
                for (const auto &[key, element] : held)
                    object[key] = encode(element);
                return object;
            }
        },
        value.storage());
    Json wrapper = Json::object();
    // These names must match the ones decode compares against, or saved values come back as
    // unreadable.
    wrapper[std::string(settingsKindName(value.kind()))] = std::move(payload);
    return wrapper;
}

// The reverse of encode. One element that fails makes the whole enclosing value fail, so load
// keeps the complete member as text instead of a shortened list. The recursion is bounded by the
// nesting check load makes before parsing.
std::optional<SettingsValue> decode(const Json &json)
{
    // The two lines below dereference begin(), so an empty object must be refused here; with two
    // members the kind would be ambiguous.
    if (!json.is_object() || json.size() != 1)
        return std::nullopt;
    const std::string &kind = json.begin().key();
    const Json &payload = json.begin().value();

    if (kind == "bool") {
        if (!payload.is_boolean())
            return std::nullopt;
        return SettingsValue(payload.get<bool>());
    }
    if (kind == "int") {
        // The parser stores whole numbers without a minus sign as unsigned, so 3 arrives here and
        // -3 at the signed check below.
        if (payload.is_number_unsigned()) {
            const auto unsignedValue = payload.get<uint64_t>();
            // 9223372036854775808 is one past the int64_t maximum; the cast would turn it into a
            // negative number.
            if (unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return std::nullopt;
            return SettingsValue(static_cast<int64_t>(unsignedValue));
        }
        // A number with a fraction part, even 6.0, is a floating-point value to the parser and is
        // refused rather than rounded.
        if (!payload.is_number_integer())
            return std::nullopt;
        return SettingsValue(payload.get<int64_t>());
    }
    if (kind == "double") {
        // Whole numbers pass too, so a hand-edited {"double": 6} reads as 6.0.
        if (payload.is_number())
            return SettingsValue(payload.get<double>());
        if (payload.is_string()) {
            const auto &text = payload.get_ref<const std::string &>();
            if (text == "NaN")
                return SettingsValue(std::numeric_limits<double>::quiet_NaN());
            if (text == "Infinity")
                return SettingsValue(std::numeric_limits<double>::infinity());
            if (text == "-Infinity")
                return SettingsValue(-std::numeric_limits<double>::infinity());
        }
        return std::nullopt;
    }
    if (kind == "string") {
        if (!payload.is_string())
            return std::nullopt;
        return SettingsValue(payload.get<std::string>());
    }
    if (kind == "bytes") {
        if (!payload.is_string())
            return std::nullopt;
        const auto &text = payload.get_ref<const std::string &>();
        // By default Qt skips characters outside the Base64 alphabet and returns altered bytes;
        // with this flag a damaged text is refused and kept as it is.
        auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return SettingsValue(std::move(*decoded));
    }
    if (kind == "array") {
        if (!payload.is_array())
            return std::nullopt;
        SettingsArray list;
        list.reserve(payload.size());
        for (const Json &element : payload) {
            auto decoded = decode(element);
            if (!decoded)
                return std::nullopt;
            list.push_back(std::move(*decoded));
        }
        return SettingsValue(std::move(list));
    }
    if (kind == "dictionary") {
        if (!payload.is_object())
            return std::nullopt;
        SettingsDictionary object;
        for (const auto &[key, element] : payload.items()) {
            auto decoded = decode(element);
            if (!decoded)
                return std::nullopt;
            object.emplace(key, std::move(*decoded));
        }
        return SettingsValue(std::move(object));
    }
    // An unknown kind is refused like a damaged payload, so load keeps its text.
    return std::nullopt;
}

std::string describe(const QString &path)
{
    return path.toStdString();
}

// Where JSON text stops being JSON, from the parser's 1-based count of the bytes it read: "the JSON
// breaks at line 3, column 7 (byte 41 of 120)". The bytes there are not quoted: they may be anything.
std::string jsonFailurePlace(QByteArrayView text, std::size_t byte)
{
    if (text.isEmpty())
        return "the file is empty";
    // Turns the 1-based count into an index: byte 41 becomes 40, and 0 stays at the start. The
    // upper bound keeps the loop inside the text when the parser fails at the end of input and
    // counts one past the last byte.
    const qsizetype at = std::min<qsizetype>(byte > 0 ? qsizetype(byte - 1) : 0, text.size());
    qsizetype line = 1;
    qsizetype column = 1;
    for (qsizetype i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            // Columns count bytes, so a character of two UTF-8 bytes advances the column by two.
            ++column;
        }
    }
    return "the JSON breaks at line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " +
           std::to_string(at + 1) + " of " + std::to_string(text.size()) + ")";
}

// The deepest nesting of arrays and objects in text read as JSON (brackets inside strings skipped),
// found without recursion; malformed text is left for the parser to refuse.
int jsonNestingDepth(QByteArrayView text)
{
    // For {"a": [1]} the brace makes depth 1 and the bracket 2, so the result is 2.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and a bracket following it is still not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // This goes below zero only at a closing bracket without an opener, and there the
            // parser refuses the text anyway.
            --depth;
        }
    }
    return deepest;
}

} // namespace

FileSettingsStore::FileSettingsStore(QString filePath) : FileSettingsStore(std::move(filePath), Options{}) {}

FileSettingsStore::FileSettingsStore(QString filePath, Options options)
    : m_filePath(std::move(filePath)), m_options(options), m_saveTimer(std::make_unique<QTimer>())
{
    // Runs before any other thread can hold the store, which is why load fills the guarded fields
    // without taking m_valuesLock.
    load();
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(m_options.saveDelay);
    // The timer belongs to this store and dies first in the destructor, so `this` outlives it.
    QObject::connect(m_saveTimer.get(), &QTimer::timeout, m_saveTimer.get(), [this] { flush(); });
}

FileSettingsStore::~FileSettingsStore()
{
    // Once the timer is gone no timeout can start another save; flush then writes what was still
    // waiting, or returns at once when nothing is dirty.
    m_saveTimer.reset();
    flush();
}

// Each check guards the next: file type before size, size before allocation, nesting before
// parsing. A failure leaves m_values empty and m_dirty false, so merely opening and closing a
// store on a bad file does not rewrite it.
void FileSettingsStore::load()
{
    const QByteArray path = QFile::encodeName(m_filePath);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; a regular file ignores the flag.
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Only ENOENT means there is no file. Other failures, such as a denied permission, go to
    // startCorrupt, so an existing file is not mistaken for a missing one.
    if (!fd.isValid() && errno == ENOENT) {
        m_loadState = LoadState::missing;
        return;
    }
    // keepCopy is handed on to flush, which makes the copy just before the first write.
    auto startCorrupt = [this](const std::string &why, bool keepCopy) {
        log::warning(logArea,
                     describe(m_filePath) + " " + why + "; starting empty, the file is kept until the next change");
        m_loadState = LoadState::corrupt;
        m_keepCorruptCopy = keepCopy;
    };
    struct stat info {};
    // fstat asks about the open descriptor, not the path, so the type and size belong to the very
    // file that is read below.
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0) {
        startCorrupt(std::string("cannot be read (") + std::strerror(errno) + ")", true);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        // A FIFO or a device (a link to /dev/zero) would never end: neither read nor copied aside.
        startCorrupt("is not a regular file", false);
        return;
    }
    // Refused before the buffer is sized, so the allocation stays within the limit plus one byte.
    if (info.st_size > maximumFileBytes) {
        startCorrupt("is larger than the " + std::to_string(maximumFileBytes) + " bytes a settings file may be", true);
        return;
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size) + 1); // one more: a file that grew meanwhile shows it
    qsizetype filled = 0;
    // read may deliver less than asked for, so the loop goes on until the buffer is full or the
    // file ends.
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            startCorrupt(std::string("cannot be read (") + std::strerror(errno) + ")", true);
            return;
        }
        if (n == 0)
            break;
        filled += n;
    }
    // With a size of 120 the buffer holds 121 bytes; filling the last one means the file grew
    // after fstat.
    if (filled > info.st_size) {
        startCorrupt("changed while it was read", true);
        return;
    }
    // Drops the spare byte, and more if the file shrank. An empty file goes on to the parser,
    // which refuses it.
    bytes.truncate(filled);
    // The top object counts 1, each array or dictionary adds 2 (wrapper and payload), and an
    // innermost plain value's wrapper adds 1, so 31 nested containers reach 1 + 62 + 1 = 64.
    if (jsonNestingDepth(bytes) > maximumNestingDepth) {
        startCorrupt("is nested deeper than " + std::to_string(maximumNestingDepth) + " levels", true);
        return;
    }
    Json document;
    try {
        document = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error &error) {
        startCorrupt("is not a settings file: " + jsonFailurePlace(bytes, error.byte), true);
        return;
    }
    if (!document.is_object()) {
        startCorrupt("is not a settings file: its top-level JSON value is of type " +
                         std::string(document.type_name()) + ", not object",
                     true);
        return;
    }
    // From here a failure concerns one member only; the others still load.
    for (const auto &[key, member] : document.items()) {
        if (auto decoded = decode(member)) {
            m_values.assign(key, std::move(*decoded));
        } else {
            log::warning(logArea, "cannot read the value of \"" + key + "\" in " + describe(m_filePath) +
                                      "; it is kept in the file as it is");
            m_unreadable.emplace(key, member.dump());
        }
    }
    m_loadState = LoadState::loaded;
}

std::optional<SettingsValue> FileSettingsStore::value(std::string_view key) const
{
    std::lock_guard lock(m_valuesLock);
    return m_values.find(key);
}

void FileSettingsStore::setValue(std::string_view key, SettingsValue value)
{
    {
        std::lock_guard lock(m_valuesLock);
        // assign reports false when nothing changed; then there is nothing to save or announce.
        if (!m_values.assign(key, std::move(value)))
            return;
        // A key lives in m_values or m_unreadable, not both. flush writes m_unreadable second, so
        // a leftover entry would overwrite the new value in the file.
        if (const auto unreadable = m_unreadable.find(key); unreadable != m_unreadable.end())
            m_unreadable.erase(unreadable);
        ++m_changeCount;
        m_dirty = true;
    }
    // Called with m_valuesLock released: observers may read or write the store, and std::mutex
    // cannot be locked again by the thread that holds it.
    scheduleSave();
    notifyChanged(std::string(key));
}

void FileSettingsStore::remove(std::string_view key)
{
    bool hadValue = false;
    {
        std::lock_guard lock(m_valuesLock);
        hadValue = m_values.erase(key);
        const auto unreadable = m_unreadable.find(key);
        const bool hadUnreadable = unreadable != m_unreadable.end();
        // A key known only as unreadable still counts as present, so that its text leaves the file
        // too.
        if (!hadValue && !hadUnreadable)
            return;
        if (hadUnreadable)
            m_unreadable.erase(unreadable);
        ++m_changeCount;
        m_dirty = true;
    }
    scheduleSave();
    if (hadValue) // readers never saw an unreadable value: removing only that changes nothing for them
        notifyChanged(std::string(key));
}

std::vector<std::string> FileSettingsStore::keys() const
{
    std::lock_guard lock(m_valuesLock);
    return m_values.keys();
}

bool FileSettingsStore::hasPendingChanges() const
{
    std::lock_guard lock(m_valuesLock);
    return m_dirty;
}

void FileSettingsStore::scheduleSave()
{
    QTimer *timer = m_saveTimer.get();
    if (!timer || !QCoreApplication::instance())
        return; // being destroyed, or no event loop at all (a small tool): flush() or the destructor saves
    // Queued to the timer's thread when called from another one; dropped by Qt if the timer is gone.
    QMetaObject::invokeMethod(timer, [timer] {
        // A running timer is not restarted, so a steady stream of changes cannot put off the save:
        // with the 300 ms default, changes at 0, 100 and 200 ms are written together at about 300
        // ms.
        if (!timer->isActive())
            timer->start();
    });
}

bool FileSettingsStore::flush()
{
    // Held for the whole save, so a slower flush cannot put an older snapshot over a newer one.
    std::lock_guard fileLock(m_fileLock);

    Json document = Json::object();
    uint64_t snapshotChangeCount = 0;
    bool keepCorruptCopy = false;
    {
        std::lock_guard lock(m_valuesLock);
        if (!m_dirty)
            return true;
        for (const auto &[key, value] : m_values.entries())
            document[key] = encode(value);
        for (const auto &[key, text] : m_unreadable)
            document[key] = Json::parse(text, nullptr, false);
        // Taken under the same lock as the values, so it tells exactly which changes the snapshot
        // contains.
        snapshotChangeCount = m_changeCount;
        keepCorruptCopy = m_keepCorruptCopy;
    }

    // Must come before the write, which replaces the original. The old copy is removed first
    // because QFile::copy does not overwrite.
    if (keepCorruptCopy && QFile::exists(m_filePath)) {
        const QString copyPath = m_filePath + QStringLiteral(".corrupt");
        QFile::remove(copyPath);
        if (QFile::copy(m_filePath, copyPath))
            log::warning(logArea, "kept the unreadable settings file as " + describe(copyPath));
        else
            log::warning(logArea, "could not keep a copy of the unreadable settings file " + describe(m_filePath));
    }

    const QString folder = QFileInfo(m_filePath).absolutePath();
    // mkpath also succeeds when the folder exists. On failure m_dirty stays set, so the changes
    // remain pending.
    if (!QDir().mkpath(folder)) {
        log::warning(logArea, "cannot create the folder " + describe(folder) + "; settings not saved");
        return false;
    }

    // With the default handler, dump throws on invalid UTF-8, and one bad string would stop every
    // save.
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    try {
        writeFileAtomically(m_filePath, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const FileWriteError &error) {
        log::warning(logArea,
                     std::string(error.what()) + "; the previous file is unchanged, the next change tries again");
        return false;
    }

    std::unique_lock lock(m_valuesLock);
    // The file now holds this store's own data, so there is nothing left to copy aside. A failed
    // write returns earlier and keeps the flag for the next attempt.
    m_keepCorruptCopy = false;
    // If the snapshot was taken at count 5 and a setValue during the write made it 6, the store
    // stays dirty and the later change is saved by the next flush.
    if (m_changeCount == snapshotChangeCount)
        m_dirty = false;
    return true;
}

} // namespace ostrel
