/*
 * Keeps settings in memory and mirrors them to one JSON file, where each value sits in an object
 * whose single key names its kind. The constructor loads the file; setValue and remove change the
 * maps under valuesLock_, raise changeCount_, set dirty_ and start a single-shot timer whose
 * timeout calls flush. flush takes fileLock_ first and valuesLock_ inside it, then writes its
 * snapshot with valuesLock_ released, so reads and changes go on during the disk work. Entries
 * that cannot be decoded are held as JSON text and written back. The destructor stops the timer
 * and flushes once more.
 */
#include "OstrelPlatform/FileSettingsStore.h"

#include "OstrelPlatform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <mutex>

namespace ostrel {

namespace {

using Json = nlohmann::json;

constexpr std::string_view logArea = "settings";

Json encode(const SettingsValue &value);

// JSON has no number for NaN or the infinities, and the library would write them as null. They
// become fixed strings, which decode turns back into the same values.
Json encodeDouble(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// Wraps the value under its kind, so that decode can tell kinds apart that look alike in JSON,
// such as bytes and strings. Elements are wrapped too: an array holding true becomes
// {"array":[{"bool":true}]}.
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
                // JSON strings hold text, so raw bytes are stored as Base64.
                return held.toBase64().toStdString();
            } else if constexpr (std::is_same_v<T, SettingsArray>) {
                Json list = Json::array();
                for (const SettingsValue &element : held)
                    list.push_back(encode(element));
                return list;
            } else {
                Json object = Json::object();
                for (const auto &[key, element] : held)
                    object[key] = encode(element);
                return object;
            }
        },
        value.storage());
    Json wrapper = Json::object();
    wrapper[std::string(settingsKindName(value.kind()))] = std::move(payload);
    return wrapper;
}

// The reverse of encode, and strict: a wrong shape, an unknown kind or a payload of the wrong type
// gives none. One bad element fails the whole array or dictionary, so load keeps the original text
// rather than a value with parts missing.
std::optional<SettingsValue> decode(const Json &json)
{
    // The size test also makes the two begin() reads below valid, as an empty object has no first
    // member.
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
        // The parser stores non-negative whole numbers as unsigned, so they need a range test
        // before the cast: 9223372036854775807 passes, 9223372036854775808 gives none. This must
        // come before is_number_integer, which is true for unsigned numbers as well.
        if (payload.is_number_unsigned()) {
            const auto unsignedValue = payload.get<uint64_t>();
            if (unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return std::nullopt;
            return SettingsValue(static_cast<int64_t>(unsignedValue));
        }
        if (!payload.is_number_integer())
            return std::nullopt;
        return SettingsValue(payload.get<int64_t>());
    }
    if (kind == "double") {
        // Takes whole numbers too, so a hand-written {"double":3} reads as 3.0.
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
        // Without the abort option, Qt skips characters that are not Base64, and damaged text
        // would decode to different bytes instead of failing.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                      QByteArray::AbortOnBase64DecodingErrors);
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
    return std::nullopt;
}

std::string describe(const QString &path) { return path.toStdString(); }

} // namespace

FileSettingsStore::FileSettingsStore(QString filePath) : FileSettingsStore(std::move(filePath), Options{}) {}

FileSettingsStore::FileSettingsStore(QString filePath, Options options)
    : filePath_(std::move(filePath)), options_(options), saveTimer_(std::make_unique<QTimer>())
{
    // Runs without valuesLock_: no other thread can hold the store yet, and no save has been
    // scheduled.
    load();
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(options_.saveDelay);
    // The timer belongs to this store and dies first in the destructor, so `this` outlives it.
    QObject::connect(saveTimer_.get(), &QTimer::timeout, saveTimer_.get(), [this] { flush(); });
}

FileSettingsStore::~FileSettingsStore()
{
    // The timer goes first, so no timeout can start a save on a half-destroyed store; flush then
    // writes what the timer had not yet saved.
    saveTimer_.reset();
    flush();
}

// Ends in one of three states: missing, corrupt or loaded. A file with some undecodable values
// still counts as loaded. dirty_ is not set here, so loading alone does not lead to a write.
void FileSettingsStore::load()
{
    QFile file(filePath_);
    if (!file.exists()) {
        loadState_ = LoadState::missing;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        log::warning(logArea, "cannot read " + describe(filePath_) + " (" + file.errorString().toStdString()
                                  + "); starting empty, the file is kept until the next change");
        loadState_ = LoadState::corrupt;
        // Tells flush to copy the file aside before the first save replaces it.
        keepCorruptCopy_ = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    // With exceptions off, a syntax error gives a discarded value, which the next test catches. An
    // empty file ends there too.
    const Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        log::warning(logArea, describe(filePath_) + " is not a settings file; starting empty, the file is kept "
                                                    "until the next change");
        loadState_ = LoadState::corrupt;
        keepCorruptCopy_ = true;
        return;
    }
    for (const auto &[key, member] : document.items()) {
        if (auto decoded = decode(member)) {
            values_.assign(key, std::move(*decoded));
        } else {
            log::warning(logArea, "cannot read the value of \"" + key + "\" in " + describe(filePath_)
                                      + "; it is kept in the file as it is");
            // Held as text outside values_, so readers see no value for this key, while flush can
            // still put it back into the file.
            unreadable_.emplace(key, member.dump());
        }
    }
    loadState_ = LoadState::loaded;
}

std::optional<SettingsValue> FileSettingsStore::value(std::string_view key) const
{
    std::lock_guard lock(valuesLock_);
    // The result is returned by value, so the caller holds nothing that depends on the lock.
    return values_.find(key);
}

void FileSettingsStore::setValue(std::string_view key, SettingsValue value)
{
    {
        std::lock_guard lock(valuesLock_);
        // When assign reports false, the call ends here: nothing is marked dirty, no save is
        // scheduled and no notice goes out.
        if (!values_.assign(key, std::move(value)))
            return;
        // A key must not stay in both maps. flush writes unreadable_ after values_, so a leftover
        // text would overwrite the new value in the file.
        if (const auto unreadable = unreadable_.find(key); unreadable != unreadable_.end())
            unreadable_.erase(unreadable);
        ++changeCount_;
        dirty_ = true;
    }
    scheduleSave();
    // Called after the lock is released, so that a listener can read the store from its callback.
    notifyChanged(std::string(key));
}

void FileSettingsStore::remove(std::string_view key)
{
    bool hadValue = false;
    {
        std::lock_guard lock(valuesLock_);
        hadValue = values_.erase(key);
        const auto unreadable = unreadable_.find(key);
        const bool hadUnreadable = unreadable != unreadable_.end();
        // A key known to neither map changes nothing. One held only as unreadable text does count
        // as a change, since it must vanish from the file.
        if (!hadValue && !hadUnreadable)
            return;
        if (hadUnreadable)
            unreadable_.erase(unreadable);
        ++changeCount_;
        dirty_ = true;
    }
    scheduleSave();
    if (hadValue) // readers never saw an unreadable value: removing only that changes nothing for them
        notifyChanged(std::string(key));
}

std::vector<std::string> FileSettingsStore::keys() const
{
    std::lock_guard lock(valuesLock_);
    return values_.keys();
}

// True from a change until a flush has saved a snapshot that includes it; a failed save leaves it
// true.
bool FileSettingsStore::hasPendingChanges() const
{
    std::lock_guard lock(valuesLock_);
    return dirty_;
}

void FileSettingsStore::scheduleSave()
{
    QTimer *timer = saveTimer_.get();
    if (!timer || !QCoreApplication::instance())
        return; // being destroyed, or no event loop at all (a small tool): flush() or the destructor saves
    // Queued to the timer's thread when called from another one; dropped by Qt if the timer is gone.
    QMetaObject::invokeMethod(timer, [timer] {
        // A running timer is not restarted: the delay counts from the first unsaved change, so a
        // steady stream of changes cannot put off the save for ever, and those made meanwhile
        // share it.
        if (!timer->isActive())
            timer->start();
    });
}

// Returns true when the file is up to date, which includes having nothing to save, and false when
// the folder or the file could not be written. After a failure dirty_ stays set.
bool FileSettingsStore::flush()
{
    // Held for the whole call, so two flushes cannot write at once. The second waits, then finds
    // dirty_ cleared if the first saved everything.
    std::lock_guard fileLock(fileLock_);

    Json document = Json::object();
    uint64_t snapshotChangeCount = 0;
    bool keepCorruptCopy = false;
    {
        std::lock_guard lock(valuesLock_);
        if (!dirty_)
            return true;
        for (const auto &[key, value] : values_.entries())
            document[key] = encode(value);
        // These texts came from dump() in load, so they parse again and return to the file with
        // the same content.
        for (const auto &[key, text] : unreadable_)
            document[key] = Json::parse(text, nullptr, false);
        // Taken under the same lock as the values, so the number stands for exactly this snapshot.
        snapshotChangeCount = changeCount_;
        keepCorruptCopy = keepCorruptCopy_;
    }

    // Must happen before the commit below, which replaces the original file.
    if (keepCorruptCopy && QFile::exists(filePath_)) {
        const QString copyPath = filePath_ + QStringLiteral(".corrupt");
        // QFile::copy refuses to overwrite, so an older copy has to go first.
        QFile::remove(copyPath);
        if (QFile::copy(filePath_, copyPath))
            log::warning(logArea, "kept the unreadable settings file as " + describe(copyPath));
        else
            log::warning(logArea, "could not keep a copy of the unreadable settings file " + describe(filePath_));
    }

    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!QDir().mkpath(folder)) {
        log::warning(logArea, "cannot create the folder " + describe(folder) + "; settings not saved");
        return false;
    }

    // The replace handler writes U+FFFD for invalid UTF-8 in a string. The library's default would
    // throw here and stop the whole save.
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    QSaveFile file(filePath_);
    // QSaveFile writes to a temporary file and commit() renames it over the old one, so a failure
    // at any of the three steps leaves the old file whole. A short write counts as a failure.
    const bool written = file.open(QIODevice::WriteOnly)
        && file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size())
        && file.commit();
    if (!written) {
        log::warning(logArea, "cannot save " + describe(filePath_) + " (" + file.errorString().toStdString()
                                  + "); the previous file is unchanged, the next change tries again");
        file.cancelWriting();
        return false;
    }

    std::unique_lock lock(valuesLock_);
    keepCorruptCopy_ = false;
    // A change made during the write keeps dirty_ set. With a snapshot count of 5 and a setValue
    // meanwhile, changeCount_ is 6, and the save which that call scheduled still finds work to do.
    if (changeCount_ == snapshotChangeCount)
        dirty_ = false;
    return true;
}

} // namespace ostrel
