#pragma once
// The one-line footer of library pages: how many songs, how long they play, how many discs and albums,
// and how much of it is downloaded or downloading, joined by " · ". durationText() also serves the
// artists browser and the track table. Pure functions; any thread.
#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

struct StatusCounts {
    int64_t songs = 0;
    std::optional<double> durationSeconds;
    std::optional<int64_t> discs;
    std::optional<int64_t> albums;
    std::optional<int64_t> downloadedBytes;
    struct Progress {
        int64_t done = 0;
        int64_t total = 0;
    };
    std::optional<Progress> downloading;
};

// QML reaches the text builder as the singleton OstrelStatusText (the view is OstrelStatusLine.qml).
class OstrelStatusLine : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelStatusText)
    QML_SINGLETON

public:
    // "19 s" (under a minute, at least 1 s), "20 min", "1 hr", "1 hr 1 min"; none for a value that is not positive or not finite. A value too
    // large for any track list is read as the largest whole number of minutes that still prints exactly.
    static std::optional<QString> durationText(double seconds);
    static QString text(const StatusCounts &counts, const QLocale &locale = QLocale());

    // For QML: the duration text or "" for none.
    Q_INVOKABLE QString duration(double seconds) const { return durationText(seconds).value_or(QString()); }
    // For QML: optional arguments are passed as undefined or null.
    Q_INVOKABLE QString line(double songs, const QVariant &durationSeconds = {}, const QVariant &discs = {},
                             const QVariant &albums = {}, const QVariant &downloadedBytes = {},
                             const QVariant &downloadingDone = {}, const QVariant &downloadingTotal = {}) const;
};

} // namespace ostrel
