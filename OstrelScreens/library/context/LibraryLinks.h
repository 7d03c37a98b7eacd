#pragma once
// LibraryLinks: what the library's grids and lists ask of a shown row, for QML (the singleton
// LibraryLinks): the route a row opens, the reference of the collection it stands for (for the queue
// context menu) and the count texts of the cells.
//
//   open(navigator, rows, row)  pushes the route of the row's value on the navigator: an album, a
//                               playlist or a genre its page, an artist the artist page; nothing for
//                               another kind of rows, a row outside the list or without a navigator.
//   openCategory(navigator, c)  pushes the page of category c (its raw value) on the navigator.
//   reference(rows, row)        the JSON form of the row's collection (album, playlist or artist), for
//                               QueueContextMenu; "" for anything else.
//   key(rows, row, sort)        what type-to-select matches in a grid: an album's artist when sort is
//                               "artist" (none without one), else its sort name or title; an artist's
//                               sort name or name; a playlist's name; "" for none.
//   idOf(rows, row)             the row's item id (raw), "" outside the list.
//   countText(count, noun)      "1 track", "1,234 tracks" (the locale's integer format).
//   tracksStatus(rows, bytes)   the status line of a list of tracks: "3 songs · 5 min" (the count and
//                               the sum of the durations the tracks have), then the size downloaded
//                               when bytes is a count of at least 1; "" for no tracks.
// `rows` is a library list model's rows (LibraryRows). Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "OstrelScreens/library/context/LibraryNavigator.h"

namespace ostrel {

class LibraryLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void open(ostrel::LibraryNavigator *navigator, QAbstractItemModel *rows, int row);
    Q_INVOKABLE static void openCategory(ostrel::LibraryNavigator *navigator, const QString &category);
    Q_INVOKABLE static QString reference(QAbstractItemModel *rows, int row);
    Q_INVOKABLE static QString key(QAbstractItemModel *rows, int row, const QString &sort);
    Q_INVOKABLE static QString idOf(QAbstractItemModel *rows, int row);
    Q_INVOKABLE static QString countText(int count, const QString &noun);
    Q_INVOKABLE static QString tracksStatus(QAbstractItemModel *rows, const QVariant &downloadedBytes = {});
};

} // namespace ostrel
