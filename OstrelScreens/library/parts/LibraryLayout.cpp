/*
 * Works out sizes and arrangements for library pages and converts values coming from QML. The
 * geometry functions take typed folds, holds and widths and compute from their arguments alone.
 * The QVariant versions first unwrap with plainValue, then call the typed functions or the shared
 * text helpers. Input of an unexpected type falls back to a neutral result, such as no fold, the
 * ready state or an empty text, rather than an error.
 */
#include "OstrelScreens/library/parts/LibraryLayout.h"

#include "OstrelScreens/library/context/LibraryRows.h"
#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelScreens/library/context/LoadState.h"
#include "OstrelUI/environment/OstrelKinds.h"
#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/layout/OstrelMetrics.h"
#include "OstrelUI/text/OstrelTime.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace ostrel {

bool LibraryLayout::foldSplits(const std::optional<OstrelFold> &fold)
{
    return fold && fold->separates();
}

// Stricter than foldSplits: a virtual fold can split the page but does not ask for an even column
// count.
bool LibraryLayout::foldAsksEven(const std::optional<OstrelFold> &fold)
{
    return fold && !fold->isVirtual() && fold->separates();
}

double LibraryLayout::stackedCoverSide(const OstrelFold &fold)
{
    // Keeps 32 free above the fold: a fold top at 20 gives -12, which is raised to 0, while a low
    // fold is held to the limit.
    return std::max(0.0, std::min(stackedCoverLimit, fold.frame().top() - 32));
}

bool LibraryLayout::panesWide(const std::optional<OstrelPaneHold> &hold, double width)
{
    // A hold takes over the decision and gets the same threshold; without one, a width exactly at
    // the threshold already counts as wide.
    if (hold)
        return hold->decide(OstrelPaneHold::Decision::pinned, width, panesThreshold);
    return width >= panesThreshold;
}

QString LibraryLayout::panesLayout(int shell, const std::optional<OstrelFold> &fold, bool wide, bool sectioned)
{
    // The sidebar shell looks only at width and sections and ignores the fold; the other shells do
    // the reverse. There a vertical fold counts even when inactive, a horizontal one only while
    // active.
    if (shell == int(OstrelShell::sidebar))
        return !sectioned && wide ? QStringLiteral("split") : QStringLiteral("scroll");
    if (!fold)
        return QStringLiteral("scroll");
    if (fold->axis() == OstrelFold::Axis::vertical)
        return QStringLiteral("verticalFold");
    return fold->isActive() ? QStringLiteral("horizontalFold") : QStringLiteral("scroll");
}

int LibraryLayout::gridColumns(const std::optional<OstrelFold> &fold, double width, bool stripRoom, double scale)
{
    // A width of 800 leaves 732 for the columns with strip room and 752 without.
    const double reserved = stripRoom ? 68 : 48;
    return OstrelColumns::count(foldAsksEven(fold), std::nullopt, width - reserved, scale);
}

double LibraryLayout::tableHeight(int64_t tracks, int64_t discGroups)
{
    // Negative counts are treated as zero, so the result is never less than the header's height.
    return tableHeaderHeight + tableRowHeight * double(std::max<int64_t>(tracks, 0)) +
           tableDiscHeight * double(std::max<int64_t>(discGroups, 0));
}

double LibraryLayout::blockStartIn(double width, double block, double margin)
{
    // Centres the block on a whole pixel: width 1001 and block 600 give floor(200.5) = 200. A
    // block wider than the space gives a negative half, and the margin is used instead.
    return std::max(margin, std::floor((width - block) / 2));
}

double LibraryLayout::pinnedTableWidthIn(double width)
{
    // The table takes what the head column, gap and margin leave over, down to 0 on a narrow page
    // and up to its limit on a wide one.
    return std::clamp(width - panesColumnWidth - pinnedGap - pageMargin, 0.0, pinnedTableLimit);
}

// While the table is still below its limit the block fills the width and the start is 0; only past
// the limit is the spare width halved, so 100 spare starts it at 50.
double LibraryLayout::pinnedStartIn(double width)
{
    // The head column draws its own leading margin; the table keeps 24 at its trailing side.
    return blockStartIn(width, panesColumnWidth + pinnedGap + pinnedTableWidthIn(width) + pageMargin, 0);
}

std::optional<OstrelFold> LibraryLayout::foldOf(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    // Only an exact type match counts, so null or another kind of value from QML means there is no
    // fold.
    if (plain.metaType() == QMetaType::fromType<OstrelFold>())
        return plain.value<OstrelFold>();
    return std::nullopt;
}

std::optional<OstrelPaneHold> LibraryLayout::holdOf(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    if (plain.metaType() == QMetaType::fromType<OstrelPaneHold>())
        return plain.value<OstrelPaneHold>();
    return std::nullopt;
}

double LibraryLayout::stackedCoverSide(const QVariant &fold) const
{
    const std::optional<OstrelFold> hinge = foldOf(fold);
    return hinge ? stackedCoverSide(*hinge) : 0;
}

double LibraryLayout::fittedHeight(int tracks, const QVariant &sections) const
{
    int64_t discs = 0;
    for (const QVariant &group : plainValue(sections).toList()) {
        const QVariant disc = plainValue(group).toMap().value(QStringLiteral("disc"));
        // Only groups that name a disc add a heading's height: groups with discs 1, 2 and null
        // count as two.
        if (disc.isValid() && !disc.isNull())
            ++discs;
    }
    return tableHeight(tracks, discs);
}

namespace {

// Accepts a state by name or by number. Unknown names, numbers out of range and values that are
// neither end as ready; a digit inside a string is read as a name, so it is ready too.
LoadState stateOf(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    if (plain.metaType() == QMetaType::fromType<QString>()) {
        const QString name = plain.toString();
        if (name == QLatin1String("loading"))
            return LoadState::loading;
        if (name == QLatin1String("unreachable"))
            return LoadState::unreachable;
        if (name == QLatin1String("failed"))
            return LoadState::failed;
        return LoadState::ready;
    }
    bool isNumber = false;
    const int number = plain.toInt(&isNumber);
    if (!isNumber || number < 0 || number > int(LoadState::failed))
        return LoadState::ready;
    return static_cast<LoadState>(number);
}

} // namespace

QString LibraryLayout::loadStateName(const QVariant &state) const
{
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    return ostrel::loadStateName(stateOf(state));
}

QString LibraryLayout::loadStateText(const QVariant &state) const
{
    return ostrel::loadStateText(stateOf(state));
}

QVariant LibraryLayout::coverArtwork(const QVariant &artwork) const
{
    const QVariantMap map = plainValue(artwork).toMap();
    QVariant item = plainValue(map.value(QStringLiteral("item")));
    // The item id may arrive as plain text or as a map holding it under rawValue; both are reduced
    // to one string.
    if (item.metaType() == QMetaType::fromType<QVariantMap>())
        item = item.toMap().value(QStringLiteral("rawValue"));
    // Without an id the result is a null value instead of a map with an empty item, so QML can
    // test for it directly.
    if (!item.isValid() || item.isNull() || item.toString().isEmpty())
        return QVariant::fromValue(nullptr);
    return QVariantMap{{QStringLiteral("item"), item.toString()},
                       {QStringLiteral("tag"), map.value(QStringLiteral("tag")).toString()}};
}

QString LibraryLayout::countText(double count, const QString &noun) const
{
    // The count arrives as a double and loses its fraction, so 12.9 is counted as 12.
    return QString::fromStdString(ostrel::countText(int64_t(count), noun.toStdString()));
}

QString LibraryLayout::trackTime(const QVariant &seconds) const
{
    const std::optional<double> value = optionalNumber(seconds);
    // A value that yields no number gives an empty text, while 0 is still formatted as a time.
    return value ? OstrelTime::text(*value) : QString();
}

QString LibraryLayout::durationText(double seconds) const
{
    return QString::fromStdString(ostrel::durationText(seconds));
}

} // namespace ostrel
