#pragma once
// The column browser's rules (OstrelColumnBrowser.qml): the height it shows and takes from a drag of
// its handle, the row an arrow key steps to, and how a column scrolls to show its selection.
// Pure functions; any thread. QML reaches them through the OstrelBrowserRules singleton.
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

namespace browserRules {

inline constexpr double minimumHeight = 140;

// min(max(maxHeight, 140), max(height, 140)); a height that is not a number counts as 140.
double shownHeight(double height, double maxHeight);

// The stepping order is the first row (none), the pinned ids, then the item ids. The position to
// choose after stepping by delta from the selection (the first row when none, position 0 when not
// found); none when the step would not move.
std::optional<std::size_t> stepTarget(const std::optional<std::string> &selection,
                                      const std::vector<std::string> &pinned, const std::vector<std::string> &items,
                                      int delta);

struct Scroll {
    enum class Kind { none, top, bottom };
    Kind kind = Kind::none;
    std::size_t index = 0; // the item to scroll to the top or bottom
    bool operator==(const Scroll &) const = default;
};
// How a list shows its selected item (index in the items, none when the selection is not among
// them), with the fully visible items [firstVisible, lastVisible] (none when nothing is fully
// visible) and the direction of the arrow step it follows (0 when it did not come from a step):
// nothing when it is visible; else two rows of context above it; after a step just far enough.
Scroll scrollToSelection(std::optional<std::size_t> selected, std::optional<std::size_t> firstVisible,
                         std::optional<std::size_t> lastVisible, int stepped);

} // namespace browserRules

class BrowserRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelBrowserRules)
    QML_SINGLETON

public:
    Q_INVOKABLE double shownHeight(double height, double maxHeight) const;
    // The id at the stepped-to position ("" for the first row), or undefined when nothing moves.
    Q_INVOKABLE QVariant step(const QVariant &selection, const QStringList &pinned, const QStringList &items,
                              int delta) const;
    // {kind: "none" | "top" | "bottom", index}; indices below 0 mean none.
    Q_INVOKABLE QVariantMap scroll(int selected, int firstVisible, int lastVisible, int stepped) const;
};

} // namespace ostrel
