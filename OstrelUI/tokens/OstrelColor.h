#pragma once
// OstrelColor: every colour of the window, one immutable token each, read the same way by painted
// items, QML (the OstrelColor singleton) and tests. The window is dark: primary ink is white,
// secondary ink translucent white, and fills, rules and selection marks are white at low opacities
// over the artwork wash.
//
// Each token is built on first use, once per process (a function-local static, so a first read from
// several threads at once is safe), and never changes.
//
// Some screens name a few tokens differently; these are the same tokens: tableInk is tableNumber,
// rowBand tableBand, rowHover tableHover, rowSelection tableSelection, rowSelectionOutline
// tableSelectionEdge, chromeBackdrop pageLeadFill, displayFill toolbarFill, displayBorder toolbarStroke.
// The highlight is the warm peach 255/210/170.
#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <array>
#include <string_view>
#include <utility>

namespace ostrel {

class OstrelColor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary CONSTANT)
    Q_PROPERTY(QColor inkMuted READ inkMuted CONSTANT)
    Q_PROPERTY(QColor inkOnLight READ inkOnLight CONSTANT)
    Q_PROPERTY(QColor rule READ rule CONSTANT)
    Q_PROPERTY(QColor fill READ fill CONSTANT)
    Q_PROPERTY(QColor controlFill READ controlFill CONSTANT)
    Q_PROPERTY(QColor segmentFill READ segmentFill CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor progressTrack READ progressTrack CONSTANT)
    Q_PROPERTY(QColor toolbarFill READ toolbarFill CONSTANT)
    Q_PROPERTY(QColor toolbarStroke READ toolbarStroke CONSTANT)
    Q_PROPERTY(QColor tableBand READ tableBand CONSTANT)
    Q_PROPERTY(QColor tableHover READ tableHover CONSTANT)
    Q_PROPERTY(QColor tableSelection READ tableSelection CONSTANT)
    Q_PROPERTY(QColor tableSelectionEdge READ tableSelectionEdge CONSTANT)
    Q_PROPERTY(QColor tableNumber READ tableNumber CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentInk READ accentInk CONSTANT)
    Q_PROPERTY(QColor accentDeep READ accentDeep CONSTANT)
    Q_PROPERTY(QColor highlight READ highlight CONSTANT)
    Q_PROPERTY(QColor destructive READ destructive CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor pageLeadFill READ pageLeadFill CONSTANT)
    Q_PROPERTY(QColor heroShade READ heroShade CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor playingBackdrop READ playingBackdrop CONSTANT)
    Q_PROPERTY(QColor heroShadeDeep READ heroShadeDeep CONSTANT)
    Q_PROPERTY(QColor menuFill READ menuFill CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    static QColor ink();
    static QColor inkSecondary();
    static QColor inkMuted();
    static QColor inkOnLight();
    static QColor rule();
    static QColor fill();
    static QColor controlFill();
    static QColor segmentFill();
    static QColor outline();
    static QColor progressTrack();
    static QColor toolbarFill();
    static QColor toolbarStroke();
    static QColor tableBand();
    static QColor tableHover();
    static QColor tableSelection();
    static QColor tableSelectionEdge();
    static QColor tableNumber();
    static QColor accent();
    static QColor accentInk();
    static QColor accentDeep();
    static QColor highlight();
    static QColor destructive();
    static QColor scrim();
    static QColor pageLeadFill();
    static QColor heroShade();
    static QColor shadow();
    static QColor playingBackdrop();
    static QColor heroShadeDeep();
    // The opaque neutral grey of pop-up menus' panels and the menu bar: a raised card of the window, a step
    // lighter than the wash under it in both schemes, with no hue of its own, so that it sits on a wash of
    // any colour (white ink reads on it at well over 4.5:1).
    static QColor menuFill();

    // The names of every colour token above, in declaration order (the gallery's swatches).
    static QStringList names();

    // The twelve two-colour tile gradients, first colour first.
    using Gradient = std::pair<QColor, QColor>;
    static const std::array<Gradient, 12> &tileGradients();
    // The slot a tile key takes: a main genre's title takes its genre's slot; a decade key ("1960s",
    // start year >= 1000 and divisible by 10) its decade's slot; anything else FNV-1a of its UTF-8
    // bytes mod 12. A decade whose digits do not fit a 64-bit number is not a decade and is hashed.
    static int tileGradientSlot(std::string_view key);
    static Gradient tileGradient(std::string_view key) { return tileGradients()[std::size_t(tileGradientSlot(key))]; }
    // For QML: [first, second] of the key's gradient.
    Q_INVOKABLE QVariantList tileGradientColors(const QString &key) const;
};

} // namespace ostrel
