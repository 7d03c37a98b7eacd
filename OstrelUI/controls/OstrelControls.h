#pragma once
// OstrelControls (QML singleton): the shared controls' rules for QML (see ControlRules.h for each).
//
//     height: OstrelControls.barHeights(moving, seconds)[index]
//     enabled: OstrelControls.canIncrease(value, lower, upper, step)
#include "OstrelUI/controls/ControlRules.h"
#include "OstrelUI/text/TextFit.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel {

class OstrelControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList indexLetters READ indexLetters CONSTANT)
    // The switch's spring: run a fraction 0 → 1 linearly over this many ms (none with reduced motion,
    // OstrelMotion.reduced) and place the knob at switchSpringProgress(fraction).
    Q_PROPERTY(int switchSpringDuration READ switchSpringDuration CONSTANT)
    Q_PROPERTY(double barsInterval READ barsInterval CONSTANT)

public:
    explicit OstrelControls(QObject *parent = nullptr) : QObject(parent) {}

    static QStringList indexLetters() { return ControlRules::indexLetters(); }
    static int switchSpringDuration();
    Q_INVOKABLE double switchSpringProgress(double fraction) const
    {
        return ControlRules::switchSpringProgress(fraction);
    }
    static double barsInterval() { return 1000.0 / ControlRules::barsFramesPerSecond; }

    // Seconds since 2001-01-01T00:00:00Z by the wall clock (the playing bars' phase).
    Q_INVOKABLE double referenceSeconds() const;
    Q_INVOKABLE QVariantList barHeights(bool moving, double seconds) const;

    Q_INVOKABLE double shownVolume(double volume) const { return ControlRules::shownVolume(volume); }
    Q_INVOKABLE double volumeAt(double x, double width) const { return ControlRules::volumeAt(x, width); }
    Q_INVOKABLE double volumeIncremented(double v) const { return ControlRules::volumeIncremented(v); }
    Q_INVOKABLE double volumeDecremented(double v) const { return ControlRules::volumeDecremented(v); }
    Q_INVOKABLE QString volumePercentText(double v) const { return ControlRules::volumePercentText(v); }

    // Texts cut or fitted to a width, no space before the ellipsis (see TextFit.h). fittedText gives
    // {text, font}: bind both to the Text that shows it.
    Q_INVOKABLE QString elidedLine(const QString &text, const QFont &font, double width) const
    {
        return ostrel::elidedLine(text, font, width);
    }
    Q_INVOKABLE QVariantMap fittedText(const QString &text, const QFont &font, double width, int maxLines,
                                       int minimumPixelSize) const;

    Q_INVOKABLE QString displayCode(const QString &code) const { return ControlRules::displayCode(code); }
    Q_INVOKABLE QString spelledCode(const QString &code) const { return ControlRules::spelledCode(code); }

    Q_INVOKABLE QString facingLink(const QString &text, bool mirrored) const
    {
        return ControlRules::facingLink(text, mirrored);
    }
    Q_INVOKABLE QString forwardChevron(bool mirrored) const { return ControlRules::forwardChevron(mirrored); }
    // A Text's elide mode that cuts `text` at its own end (ControlRules::trailingElide).
    Q_INVOKABLE int trailingElide(const QString &text, bool mirrored) const
    {
        return ControlRules::trailingElide(text, mirrored);
    }
    Q_INVOKABLE QString litSymbol(const QString &symbol, bool isLit) const
    {
        return ControlRules::litSymbol(symbol, isLit);
    }
    // The repeat mode a Repeat button reads after its name: "off", "all" or "one" ("repeat.1" is repeat one).
    Q_INVOKABLE QString repeatModeName(const QString &repeatSymbol, bool isRepeating) const
    {
        if (!isRepeating)
            return QStringLiteral("off");
        return repeatSymbol == QStringLiteral("repeat.1") ? QStringLiteral("one") : QStringLiteral("all");
    }
    Q_INVOKABLE QColor litInk(bool isLit, bool darkScheme) const { return ControlRules::litInk(isLit, darkScheme); }
    // currentInk: the playing row's ink, accentInk when current, else `base`.
    Q_INVOKABLE QColor currentInk(bool isCurrent, const QColor &base) const;
    Q_INVOKABLE double playDiscGlyphSize(double size) const { return ControlRules::playDiscGlyphSize(size); }
    Q_INVOKABLE double playDiscGlyphOffset(const QString &s) const { return ControlRules::playDiscGlyphOffset(s); }

    // The entry index under y, or -1 for none.
    Q_INVOKABLE int indexAt(double y, double height, int count) const;

    Q_INVOKABLE bool canDecrease(double value, double lower, double upper, double step) const
    {
        return ControlRules::canDecrease(value, {lower, upper, step});
    }
    Q_INVOKABLE bool canIncrease(double value, double lower, double upper, double step) const
    {
        return ControlRules::canIncrease(value, {lower, upper, step});
    }

    Q_INVOKABLE double ringArc(double fraction) const { return ControlRules::ringArc(fraction); }
    Q_INVOKABLE double storageFill(double fraction) const { return ControlRules::storageFill(fraction); }
    Q_INVOKABLE double actionBandSideWidth(int leading, int trailing) const
    {
        return ControlRules::actionBandSideWidth(leading, trailing);
    }

    Q_INVOKABLE double heroBandHeight(double scale) const { return ControlRules::heroBandHeight(scale); }
    Q_INVOKABLE double heroFadingHeight(double width) const { return ControlRules::heroFadingHeight(width); }
    // {location, opacity} lists for the hero's masks.
    Q_INVOKABLE QVariantList heroWideTrailingStops() const;

    // [first, second] of a tile fill.
    Q_INVOKABLE QVariantList tileFillColours(const QString &key, bool darkScheme) const;
    Q_INVOKABLE bool mixCardShowsArtistLine(bool answered, bool hasArtists) const
    {
        return ControlRules::mixCardShowsArtistLine(answered, hasArtists);
    }
    // The mix card's artist-line background: the first glow of the palette's (not muted) wash, else
    // OstrelColor.fill.
    Q_INVOKABLE QColor mixCardBand(const QVariant &palette, bool darkScheme) const;

    // The surface of a brand palette (its ground and first colours), for OstrelEnvironment.surface.
    Q_INVOKABLE ostrel::OstrelSurface surfaceFromBrand(const QColor &ground, const QColor &first) const
    {
        return ControlRules::surfaceFromBrand(ground, first);
    }

    Q_INVOKABLE QString menuRowAccessibleLabel(const QString &title, const QString &detail) const
    {
        return ControlRules::menuRowAccessibleLabel(title, detail);
    }

    Q_INVOKABLE bool marqueeMoves(bool reduceMotion, bool onScreen, bool covered, bool windowShown, double boxWidth,
                                  double textWidth) const;

    // Puts the keyboard into the text field inside `row` (see FieldClick); whether the focus moved.
    Q_INVOKABLE bool focusField(QQuickItem *row) const;
    // The heading a page is known by (its title, see PageHeading.h); null for none.
    Q_INVOKABLE QQuickItem *pageHeading(QQuickItem *page) const;
};

} // namespace ostrel
