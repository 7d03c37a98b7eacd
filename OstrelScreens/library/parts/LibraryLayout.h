#pragma once
// LibraryLayout: the layout rules the library pages share, in C++ so they are tested as numbers, and
// as the QML singleton LibraryLayout for the page parts.
//
// The fold (an OstrelFold, or none):
//   foldSplits(fold)      the fold is there and is vertical, or is active: the window shows two panes.
//   foldAsksEven(fold)    it splits and is a real hinge (not virtual): a grid wants an even count of
//                         columns so the hinge falls between two of them.
//   stackedCoverSide(f)   beside an active horizontal fold, the side of the cover a cover head draws
//                         beside its titles: the fold's top less 32, kept within 0...220.
// Panes (the frame of the album, artist, playlist and folder pages), by shell, fold and space:
//   panesWide(hold, w)    in the sidebar shell the page area is wide from 720: the held pinned decision
//                         during a live resize, else w >= 720.
//   panesLayout(...)      "split" (sidebar, not sectioned, wide: a 280 column of head and band beside the
//                         content), "scroll" (one column: sidebar otherwise, and tabs or rail with no
//                         usable fold), "horizontalFold" (an active horizontal fold: head above, the rest
//                         below) or "verticalFold" (any vertical fold: head, band and lead beside the
//                         content).
// Wide pages (a page's content stands in a measured block, centred once the page is wider):
//   blockStart(w, b, m)   where a block `b` wide starts in a page `w` wide with margins of at least `m`:
//                         centred, never nearer the page's leading edge than m.
//   pinnedTableWidth(w)   the album page's table beside its 280-wide head column (and a gap of 4): the
//                         page's width less the column, the gap and a 24 margin, at most 880.
//   pinnedStart(w)        where the head column starts so that column and table stand centred.
// Grids:
//   gridColumns(...)      the browse grid's columns: max(2, floor((w − reserved + 16) / (150 × scale + 16)))
//                         with reserved 68 when the letter strip has room (an index in the tabs shell),
//                         else 48, lowered to an even count when the fold asks for one.
//   fittedHeight(n, s)    a track table sized to its rows: 26 + 28 per track + 34 per disc group that has
//                         a disc number.
// Values as QML passes them:
//   loadStateName(v)      a load state given as its number (0 loading … 3 failed) or its case name, as
//                         its case name; anything else reads as "ready".
//   loadStateText(v)      the failure text of that state; "" for loading and ready.
//   countText(n, noun)    "1 track", "12 tracks" (the locale's digit grouping).
//   coverArtwork(v)       an Artwork's JSON form ({item: {kind, rawValue}, tag}) or a row's {item, tag},
//                         as the cover views take it ({item: raw id, tag}); null for none.
// Main thread (QML values).
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/layout/OstrelPaneHold.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace ostrel {

class LibraryLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double panesThreshold = 720;
    static constexpr double panesColumnWidth = 280;
    static constexpr double stackedCoverLimit = 220;
    static constexpr double tableHeaderHeight = 26;
    static constexpr double tableRowHeight = 28;
    static constexpr double tableDiscHeight = 34;
    static constexpr double pinnedGap = 4;
    static constexpr double pinnedTableLimit = 880;
    static constexpr double pageMargin = 24;

    static bool foldSplits(const std::optional<OstrelFold> &fold);
    static bool foldAsksEven(const std::optional<OstrelFold> &fold);
    static double stackedCoverSide(const OstrelFold &fold);
    static bool panesWide(const std::optional<OstrelPaneHold> &hold, double width);
    static QString panesLayout(int shell, const std::optional<OstrelFold> &fold, bool wide, bool sectioned);
    static int gridColumns(const std::optional<OstrelFold> &fold, double width, bool stripRoom, double scale);
    static double tableHeight(int64_t tracks, int64_t discGroups);
    static double blockStartIn(double width, double block, double margin);
    static double pinnedTableWidthIn(double width);
    static double pinnedStartIn(double width);

    static std::optional<OstrelFold> foldOf(const QVariant &value);
    static std::optional<OstrelPaneHold> holdOf(const QVariant &value);

    Q_INVOKABLE bool foldSplits(const QVariant &fold) const { return foldSplits(foldOf(fold)); }
    Q_INVOKABLE bool foldAsksEven(const QVariant &fold) const { return foldAsksEven(foldOf(fold)); }
    // 0 without a fold.
    Q_INVOKABLE double stackedCoverSide(const QVariant &fold) const;
    Q_INVOKABLE bool panesWide(const QVariant &hold, double width) const { return panesWide(holdOf(hold), width); }
    Q_INVOKABLE QString panesLayout(int shell, const QVariant &fold, bool wide, bool sectioned) const
    {
        return panesLayout(shell, foldOf(fold), wide, sectioned);
    }
    Q_INVOKABLE int gridColumns(const QVariant &fold, double width, bool stripRoom, double scale) const
    {
        return gridColumns(foldOf(fold), width, stripRoom, scale);
    }
    Q_INVOKABLE double blockStart(double width, double block, double margin) const
    {
        return blockStartIn(width, block, margin);
    }
    Q_INVOKABLE double pinnedTableWidth(double width) const { return pinnedTableWidthIn(width); }
    Q_INVOKABLE double pinnedStart(double width) const { return pinnedStartIn(width); }
    // sections: the disc groups' JSON forms ({disc, tracks, duration}), or none.
    Q_INVOKABLE double fittedHeight(int tracks, const QVariant &sections) const;
    Q_INVOKABLE QString loadStateName(const QVariant &state) const;
    Q_INVOKABLE QString loadStateText(const QVariant &state) const;
    Q_INVOKABLE QVariant coverArtwork(const QVariant &artwork) const;
    // "1 track", "12 tracks", "1,234 tracks" (countText of the library's texts).
    Q_INVOKABLE QString countText(double count, const QString &noun) const;
    // "20 min", "1 hr", "1 hr, 31 min" (durationText of the library's texts).
    Q_INVOKABLE QString durationText(double seconds) const;
    // The time of a track as rows show it ("3:07"); "" for none.
    Q_INVOKABLE QString trackTime(const QVariant &seconds) const;
};

} // namespace ostrel
