#pragma once
// The download action of the album, artist and playlist pages.
//
// downloadActionItem(state, name): the page action as the action band and OstrelQuietActionButton
// draw it: id "download", scale 1.14, and by state
//   notDownloaded          "Download", "arrow.down.circle", not lit, no progress, acts by downloading;
//   downloading (d, t)     "Downloading", lit, progress indeterminate while t < 1 (the track list is
//                          still being fetched) else d / t, asks before removing;
//   downloading, diskFull  diskStopActionLabel (below: "Download Stopped, Ostrel Keeps 256 MB
//                          Free on This Disk", or "Download Stopped, the Disk Is Full"),
//                          "externaldrive.badge.exclamationmark", not lit, no progress, asks before
//                          removing;
//   downloaded             "Downloaded", "arrow.down.circle.fill", lit, asks before removing.
// The question: "Remove “<name>” from your downloads?", "Tracks another download needs stay on this
// computer.", the destructive "Remove Download" (and "Cancel"). A click on a downloading or downloaded
// collection never acts at once.
//
// DownloadAction: the action of one page's collection over the library context: `item` is the
// description above for the collection's current state (re-read by refresh(), which the session ties
// to the download store's revision); trigger() starts the download when the collection is not
// downloaded (else nothing: the button asks first); confirm() stops keeping it offline. Each runs in
// the action's task scope over a copy of the context, so the page may go while the store works.
// Main thread.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryContext.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <optional>
#include <string>

namespace ostrel {

struct DownloadActionItem {
    struct Confirmation {
        std::string title;
        std::string message;
        std::string destructiveLabel;
        bool operator==(const Confirmation &) const = default;
    };
    std::string id = "download";
    std::string symbol;
    std::string label;
    bool isLit = false;
    double scale = 1.14;
    // none: no progress; a negative value: indeterminate; else the fraction.
    std::optional<double> progress;
    std::optional<Confirmation> confirmation;
    // A click starts the download (only while not downloaded).
    bool downloadsOnClick = false;

    bool operator==(const DownloadActionItem &) const = default;
    // {id, symbol, label, isLit, scale, progress (a number or "indeterminate"; absent for none),
    //  confirmation ({title, message, destructiveLabel}; absent for none)}.
    QVariantMap toVariant() const;
};

DownloadActionItem downloadActionItem(const DownloadState &state, const std::string &name);

// What the pages say while downloads stand stopped for want of room on the disk of the Downloads folder
// (DownloadStore::fullDiskFolder, with the bytes free when they stopped). Downloads keep FreeSpace.h's
// reserve (256 MiB) free on that disk, so a download usually stops long before the disk is full: the
// pages say that, and how much was free. Sizes are in MB of 2^20 bytes, as the reserve is counted, the
// free amount rounded down (it never reads as much as the reserve while below it). With less than 1 MB
// free, or the free space unknown, the disk is full, and the pages say that.
//
//   stoppedByReserve(free)            whether the reserve stopped them (at least 1 MB free)
//   diskStopReason(free, disk)        "Ostrel keeps 256 MB free on <disk>, and 19 MB is free now"
//                                     | "the disk is full" (disk: "this disk" unless given)
//   diskStopActionLabel(free)         "Download Stopped, Ostrel Keeps 256 MB Free on This Disk"
//                                     | "Download Stopped, the Disk Is Full"
bool stoppedByReserve(std::optional<int64_t> freeBytes);
std::string diskStopReason(std::optional<int64_t> freeBytes, const std::string &disk = "this disk");
std::string diskStopActionLabel(std::optional<int64_t> freeBytes);

// What a screen reader is told when the collection `name` goes from `before` to `after`: "<name>
// downloaded" when a download ends; "<name> stopped downloading: <diskStopReason>" when the disk's room
// runs out;
// "Couldn't download <name>: <reason>" when a download in progress goes without `removing` it (the
// reason from `failure`); none otherwise (a download's start is told as it is asked for).
std::optional<std::string> downloadAnnouncement(const DownloadState &before, const DownloadState &after,
                                                const std::string &name, bool removing,
                                                std::optional<ServerError> failure);

class DownloadAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes a page's download action.")
    Q_PROPERTY(QVariantMap item READ item NOTIFY itemChanged)
    Q_PROPERTY(QString label READ label NOTIFY itemChanged)
    Q_PROPERTY(QString spokenProgress READ spokenProgress NOTIFY spokenProgressChanged)

public:
    DownloadAction(LibraryContext context, CollectionRef collection, QObject *parent = nullptr);
    ~DownloadAction() override;

    const DownloadActionItem &value() const { return m_item; }
    QVariantMap item() const { return m_item.toVariant(); }
    QString label() const { return QString::fromStdString(m_item.label); }
    QString spokenProgress() const { return m_spokenProgress; }

    Q_INVOKABLE void trigger();
    Q_INVOKABLE void confirm();
    // Reads the collection's download state again (told only on change).
    Q_INVOKABLE void refresh();

signals:
    void itemChanged();
    void spokenProgressChanged();
    void announcement(const QString &text);

private:
    DownloadState currentState() const;
    void follow(const DownloadState &state);
    // Starts the download; one that fails before it is seen running is told when the start returns.
    QCoro::Task<void> downloadAndTell();

    LibraryContext m_context;
    CollectionRef m_collection;
    DownloadActionItem m_item;
    DownloadState m_state;
    QString m_spokenProgress;
    bool m_removing = false;
    bool m_toldSince = false; // something was told since the last start
    TaskScope m_tasks;        // last: its tasks end before the state they touch
};

} // namespace ostrel
