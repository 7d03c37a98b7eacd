#pragma once
// The player components' layout and text rules, as pure functions and the QML singleton
// OstrelPlayerLayout.
//
// Toolbar player, for a toolbar W wide: the transport (three 36-wide buttons 4 apart) starts at the
// leading margin, 16; the trailing group (volume 100 + 8 + 4, play-on 36, 4, queue 36; 76 without
// volume) ends 16 from the right edge; the display (440 wide) is centred in the window when it fits
// between `lead` (292 beside a sidebar, clear of the back button; else 16 after the transport, 148)
// and 16 before the trailing group; otherwise it is narrow: still centred in the window, as wide as
// that space allows, while that is at least 200 wide; below that it fills exactly the space between
// `lead` and the trailing group (at least 1 wide), starting at `lead`. Right to left the same numbers
// count from the right edge.
//
// Mini player: the wide arrangement from 756 given width with a volume slider, 640 without, unless
// compact only; wide it is at most 920 (800 without volume) wide plus the 16-pt side insets.
//
// Play-on list: a player row has a rule under it unless it is the last row and nothing follows it (no
// AirPlay row, no speaker-mode switch); the switch has a rule unless it ends the list.
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

class ToolbarPlayerLayout {
    Q_GADGET
    QML_VALUE_TYPE(toolbarPlayerLayout)
    Q_PROPERTY(double trailingX MEMBER trailingX CONSTANT)
    Q_PROPERTY(double displayX MEMBER displayX CONSTANT)
    Q_PROPERTY(double displayWidth MEMBER displayWidth CONSTANT)
    Q_PROPERTY(bool isNarrow MEMBER isNarrow CONSTANT)
    Q_PROPERTY(double transportX READ transportStart CONSTANT)

public:
    static constexpr double height = 60;
    static constexpr double displayHeight = 44;
    static constexpr double centredWidth = 440;
    static constexpr double narrowCentredMinimum = 200;
    static constexpr double edge = 16;
    // The window manager draws the window's buttons outside its content, so nothing has to be kept
    // clear left of the transport (a title bar drawn inside the toolbar would need about 76 more): it
    // starts at the leading margin, and the display's lead beside the rail follows it.
    static constexpr double transportX = edge;
    static constexpr double transportWidth = 36 + 4 + 36 + 4 + 36;
    static constexpr double leadBesideRail = transportX + transportWidth + edge;
    static constexpr double leadBesideSidebar = 292;

    double trailingX = 0;
    double lead = 0;
    double right = 0;
    double displayX = 0;
    double displayWidth = 0;
    bool isNarrow = false;
    double transportStart() const { return transportX; }
    bool operator==(const ToolbarPlayerLayout &) const = default;
};

ToolbarPlayerLayout toolbarPlayerLayout(double width, bool hasVolume, bool hasSidebar);

bool miniPlayerIsWide(double width, bool hasVolume, bool isCompactOnly);
double miniPlayerMaxWidth(bool hasVolume);

// The toolbar display's second line: "name · detail", the name alone, the detail alone, or none.
std::optional<QString> toolbarDetailText(const std::optional<QString> &playerName,
                                         const std::optional<QString> &detail);

// The fade of the Now Playing page's controls while the chosen remote player cannot be reached.
double playOnFadedOpacity(bool faded);

bool playOnPlayerRowHasRule(int index, int count, bool showsAirPlay, bool followedBySwitch);
bool playOnSwitchHasRule(int index, int count, bool showsAirPlay);

class OstrelPlayerLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE ostrel::ToolbarPlayerLayout toolbar(double width, bool hasVolume, bool hasSidebar) const
    {
        return toolbarPlayerLayout(width, hasVolume, hasSidebar);
    }
    Q_INVOKABLE bool miniIsWide(double width, bool hasVolume, bool isCompactOnly) const
    {
        return miniPlayerIsWide(width, hasVolume, isCompactOnly);
    }
    Q_INVOKABLE double miniMaxWidth(bool hasVolume) const { return miniPlayerMaxWidth(hasVolume); }
    // undefined for no line
    Q_INVOKABLE QVariant detailText(const QVariant &playerName, const QVariant &detail) const;
    Q_INVOKABLE bool playerRowHasRule(int index, int count, bool showsAirPlay, bool followedBySwitch) const
    {
        return playOnPlayerRowHasRule(index, count, showsAirPlay, followedBySwitch);
    }
    Q_INVOKABLE double fadedOpacity(bool faded) const { return playOnFadedOpacity(faded); }
    Q_INVOKABLE bool switchHasRule(int index, int count, bool showsAirPlay) const
    {
        return playOnSwitchHasRule(index, count, showsAirPlay);
    }
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::ToolbarPlayerLayout)
