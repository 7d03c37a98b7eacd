#pragma once
// OstrelEnvironment: the window's environment values, attached to any item:
//
//     Item {
//         OstrelEnvironment.shell: OstrelShell.sidebar      // this item and everything inside it
//         Text { color: OstrelEnvironment.scheme === OstrelScheme.dark ? "white" : "black" }
//     }
//
// An item reads the value written by its nearest ancestor (itself included), or the default when no
// ancestor wrote one. Ancestors are the visual parents; a popup's content takes its values from the
// popup, and the popup from the item it was declared in (its logical parent), not from the overlay it
// is shown in. A write that leaves a value equal to what the item read before notifies nobody; a
// change notifies the item and every descendant that does not write the value itself. Resetting a
// value (`OstrelEnvironment.scale = undefined`) makes the item inherit again. When an item moves to
// another parent, it and its descendants re-read their values.
//
// Values and defaults:
//   scheme          OstrelScheme       dark
//   surface         OstrelSurface      the dark-backdrop set
//   safeInsets      OstrelInsets       all 0
//   fold            OstrelFold or null null
//   heroStyle       OstrelHeroStyle    scrimmed
//   artworkLoader   ArtworkLoader      null (artwork views show their placeholder only)
//   paneHold        OstrelPaneHold or null null
//   paneTitleAbove  bool               true
//   isCovered       bool               false
//   scale           real               1
//   shell           OstrelShell        tabs
//   washPalette     palette or null    null
//   columnLayouts   ColumnLayoutStore  null (a track table keeps its column layout in memory)
//   metrics         OstrelMetrics      read-only: the metrics of `scale`
// Main thread only.
#include "OstrelUI/environment/OstrelKinds.h"
#include "OstrelUI/environment/OstrelSurface.h"
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/layout/OstrelMetrics.h"
#include "OstrelUI/layout/OstrelPaneHold.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqml.h>

#include <array>
#include <optional>

namespace ostrel {

class ArtworkLoader;
class ColumnLayoutStore;

class OstrelEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OstrelEnvironment is an attached type")
    QML_ATTACHED(OstrelEnvironment)
    Q_PROPERTY(
        ostrel::OstrelSchemeKind::Scheme scheme READ scheme WRITE setScheme RESET resetScheme NOTIFY schemeChanged)
    Q_PROPERTY(ostrel::OstrelSurface surface READ surface WRITE setSurface RESET resetSurface NOTIFY surfaceChanged)
    Q_PROPERTY(ostrel::OstrelInsets safeInsets READ safeInsets WRITE setSafeInsets RESET resetSafeInsets NOTIFY
                   safeInsetsChanged)
    Q_PROPERTY(QVariant fold READ fold WRITE setFold RESET resetFold NOTIFY foldChanged)
    Q_PROPERTY(int heroStyle READ heroStyleValue WRITE setHeroStyleValue RESET resetHeroStyle NOTIFY heroStyleChanged)
    Q_PROPERTY(ostrel::ArtworkLoader *artworkLoader READ artworkLoader WRITE setArtworkLoader RESET resetArtworkLoader
                   NOTIFY artworkLoaderChanged)
    Q_PROPERTY(QVariant paneHold READ paneHold WRITE setPaneHold RESET resetPaneHold NOTIFY paneHoldChanged)
    Q_PROPERTY(bool paneTitleAbove READ paneTitleAbove WRITE setPaneTitleAbove RESET resetPaneTitleAbove NOTIFY
                   paneTitleAboveChanged)
    Q_PROPERTY(bool isCovered READ isCovered WRITE setIsCovered RESET resetIsCovered NOTIFY isCoveredChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale RESET resetScale NOTIFY scaleChanged)
    Q_PROPERTY(int shell READ shellValue WRITE setShellValue RESET resetShell NOTIFY shellChanged)
    Q_PROPERTY(
        QVariant washPalette READ washPalette WRITE setWashPalette RESET resetWashPalette NOTIFY washPaletteChanged)
    Q_PROPERTY(ostrel::ColumnLayoutStore *columnLayouts READ columnLayouts WRITE setColumnLayouts RESET
                   resetColumnLayouts NOTIFY columnLayoutsChanged)
    Q_PROPERTY(ostrel::OstrelMetrics metrics READ metrics NOTIFY scaleChanged)
    Q_MOC_INCLUDE("OstrelUI/table/ColumnLayoutStore.h")

public:
    enum class Value {
        scheme,
        surface,
        safeInsets,
        fold,
        heroStyle,
        artworkLoader,
        paneHold,
        paneTitleAbove,
        isCovered,
        scale,
        shell,
        washPalette,
        columnLayouts,
    };
    static constexpr std::size_t valueCount = 13;

    explicit OstrelEnvironment(QObject *owner);
    static OstrelEnvironment *qmlAttachedProperties(QObject *owner);
    // The environment of an object: its attached object, made when missing.
    static OstrelEnvironment *of(QObject *object);

    // The effective value: this object's own, else the nearest ancestor's, else the default.
    QVariant value(Value which) const;
    // Writes this object's own value; notifies when the effective value changes.
    void write(Value which, const QVariant &value);
    // Drops this object's own value (inherits again); notifies when the effective value changes.
    void reset(Value which);
    bool writes(Value which) const { return m_own[std::size_t(which)].has_value(); }

    // clang-format off
    OstrelScheme scheme() const { return value(Value::scheme).value<OstrelScheme>(); }
    void setScheme(OstrelScheme v) { write(Value::scheme, QVariant::fromValue(v)); }
    void resetScheme() { reset(Value::scheme); }
    OstrelSurface surface() const { return value(Value::surface).value<OstrelSurface>(); }
    void setSurface(const OstrelSurface &v) { write(Value::surface, QVariant::fromValue(v)); }
    void resetSurface() { reset(Value::surface); }
    OstrelInsets safeInsets() const { return value(Value::safeInsets).value<OstrelInsets>(); }
    void setSafeInsets(const OstrelInsets &v) { write(Value::safeInsets, QVariant::fromValue(v)); }
    void resetSafeInsets() { reset(Value::safeInsets); }
    QVariant fold() const { return value(Value::fold); }
    void setFold(const QVariant &v);
    void resetFold() { reset(Value::fold); }
    OstrelHeroStyle heroStyle() const { return value(Value::heroStyle).value<OstrelHeroStyle>(); }
    void setHeroStyle(OstrelHeroStyle v) { write(Value::heroStyle, QVariant::fromValue(v)); }
    void resetHeroStyle() { reset(Value::heroStyle); }
    ArtworkLoader *artworkLoader() const;
    void setArtworkLoader(ArtworkLoader *v);
    void resetArtworkLoader() { reset(Value::artworkLoader); }
    QVariant paneHold() const { return value(Value::paneHold); }
    void setPaneHold(const QVariant &v);
    void resetPaneHold() { reset(Value::paneHold); }
    bool paneTitleAbove() const { return value(Value::paneTitleAbove).toBool(); }
    void setPaneTitleAbove(bool v) { write(Value::paneTitleAbove, v); }
    void resetPaneTitleAbove() { reset(Value::paneTitleAbove); }
    bool isCovered() const { return value(Value::isCovered).toBool(); }
    void setIsCovered(bool v) { write(Value::isCovered, v); }
    void resetIsCovered() { reset(Value::isCovered); }
    double scale() const { return value(Value::scale).toDouble(); }
    void setScale(double v) { write(Value::scale, v); }
    void resetScale() { reset(Value::scale); }
    OstrelShell shell() const { return value(Value::shell).value<OstrelShell>(); }
    void setShell(OstrelShell v) { write(Value::shell, QVariant::fromValue(v)); }
    void resetShell() { reset(Value::shell); }
    QVariant washPalette() const { return value(Value::washPalette); }
    void setWashPalette(const QVariant &v);
    void resetWashPalette() { reset(Value::washPalette); }
    ColumnLayoutStore *columnLayouts() const;
    void setColumnLayouts(ColumnLayoutStore *v);
    void resetColumnLayouts() { reset(Value::columnLayouts); }
    OstrelMetrics metrics() const { return OstrelMetrics::withScale(scale()); }

    // QML forms of the enumerations (ints; values out of range are ignored).
    int schemeValue() const { return int(scheme()); }
    void setSchemeValue(int v) { if (v >= 0 && v <= int(OstrelScheme::light)) setScheme(OstrelScheme(v)); }
    int heroStyleValue() const { return int(heroStyle()); }
    void setHeroStyleValue(int v) { if (v >= 0 && v <= int(OstrelHeroStyle::wideHeader)) setHeroStyle(OstrelHeroStyle(v)); }
    int shellValue() const { return int(shell()); }
    void setShellValue(int v) { if (v >= 0 && v <= int(OstrelShell::rail)) setShell(OstrelShell(v)); }
    // clang-format on

    // Typed reads for C++ items.
    std::optional<OstrelFold> foldValue() const;
    std::optional<OstrelPaneHold> paneHoldValue() const;

    // The object whose values this object inherits: the nearest logical ancestor that has an
    // environment object, or null.
    OstrelEnvironment *inherited() const;

signals:
    void schemeChanged();
    void surfaceChanged();
    void safeInsetsChanged();
    void foldChanged();
    void heroStyleChanged();
    void artworkLoaderChanged();
    void paneHoldChanged();
    void paneTitleAboveChanged();
    void isCoveredChanged();
    void scaleChanged();
    void shellChanged();
    void washPaletteChanged();
    void columnLayoutsChanged();

private:
    void notify(Value which);
    // Notifies the descendants of `object` that inherit `which`.
    static void propagate(QObject *object, Value which);
    void ownerMoved();

    QPointer<QObject> m_owner;
    std::array<std::optional<QVariant>, valueCount> m_own;
};

// The logical parent the environment follows (see above).
QObject *logicalParent(const QObject *object);

} // namespace ostrel
