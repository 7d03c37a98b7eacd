/*
 * Turns library values into QML source text by joining strings. Free text goes through qmlText for
 * quoting, while numbers and booleans are written bare. The list functions wrap their joined items
 * in brackets, so an empty list gives "[]".
 */
#include "GallerySample.h"

#include "OstrelScreens/library/context/LibraryText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace ostrel::gallery {

QString qmlText(const std::string &text)
{
    // A one-element JSON array is "[\"…\"]": its element is a JavaScript string literal.
    const QString array =
        QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact));
    // Drops the array's own brackets and keeps the quotes: ["say \"hi\""] becomes "say \"hi\"",
    // ready to paste as a value.
    return array.mid(1, array.size() - 2);
}

QString qmlTrack(const Track &track, bool tableForm)
{
    const QString id = tableForm
                           ? QStringLiteral("{kind: \"jellyfin\", rawValue: %1}").arg(qmlText(track.id().rawValue))
                           : qmlText(track.id().rawValue);
    // The id is already a finished literal or object here, so quoting it again would turn the
    // table form into a string.
    QStringList fields{QStringLiteral("id: ") + id, QStringLiteral("title: ") + qmlText(track.title())};
    // A missing artist leaves the key out, so QML reads undefined; the optional fields below get a
    // default instead, 1 for the index and disc numbers.
    if (track.artist())
        fields << QStringLiteral("artist: ") + qmlText(*track.artist());
    fields << QStringLiteral("albumTitle: ") + qmlText(track.albumTitle().value_or(""))
           << QStringLiteral("duration: %1").arg(track.duration().value_or(0))
           << QStringLiteral("indexNumber: %1").arg(track.indexNumber().value_or(1))
           << QStringLiteral("discNumber: %1").arg(track.discNumber().value_or(1))
           << QStringLiteral("year: %1").arg(track.year().value_or(0))
           << QStringLiteral("playCount: %1").arg(track.playCount().value_or(0))
           << QStringLiteral("isFavourite: %1")
                  .arg(track.isFavourite().value_or(false) ? QStringLiteral("true") : QStringLiteral("false"));
    return QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString qmlTracks(const std::vector<Track> &tracks, bool tableForm)
{
    QStringList items;
    for (const Track &track : tracks)
        items << qmlTrack(track, tableForm);
    return QLatin1Char('[') + items.join(QStringLiteral(",\n")) + QLatin1Char(']');
}

QString qmlLyrics(const Lyrics &lyrics)
{
    QStringList lines;
    // Tests whether a start is present, not its value, so a line starting at 0 still counts as
    // synced.
    for (const Lyrics::Line &line : lyrics.lines)
        lines << (line.start ? QStringLiteral("{text: %1, start: %2}").arg(qmlText(line.text)).arg(*line.start)
                             : QStringLiteral("{text: %1}").arg(qmlText(line.text)));
    return QLatin1Char('[') + lines.join(QStringLiteral(",\n")) + QLatin1Char(']');
}

QString countText(int64_t count, const std::string &noun)
{
    // The outer namespace must be spelled out: unqualified, the name would find this function
    // itself.
    return QString::fromStdString(ostrel::countText(count, noun));
}

} // namespace ostrel::gallery
