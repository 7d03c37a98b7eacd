#pragma once
// SignInColours: the colours of the sign-in screen, taken from the brand palette of the colour scheme
// (PavrinPalette): the ground behind the screen, the ink of its texts, the ink of its error lines, and
// the OstrelSurface its shared controls read (text = first; secondary first at 62 % on the dark ground,
// 85 % on the light one; placeholder the secondary ink on dark, 90 % on light (it stands on the fill),
// so a prompt never reads as typed text; fill first at 10 %, 16 % on light;
// buttons filled with first and inked with the ground; the fields' edges first at 45 %, 65 % on light;
// the focus ring pale green on the dark ground, deep green on cream). Every ink reads at 4.5:1 or more
// on its ground, the fields' edges and the focus ring at 3:1 or more. A QML singleton; any thread.
#include "OstrelUI/environment/OstrelSurface.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class SignInColours : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double secondaryOpacity = 0.62;
    // A prompt in a field is secondary text: it must not pass for something typed.
    static constexpr double placeholderOpacity = secondaryOpacity;
    static constexpr double fillOpacity = 0.10;
    // The cream ground lets less through: the dark green ink needs more strength there.
    static constexpr double lightSecondaryOpacity = 0.85;
    // On light a prompt stands on the field's green fill, not on the cream: 90 % keeps it at 4.5:1 there,
    // still short of the typed text's full ink (and in the regular weight).
    static constexpr double lightPlaceholderOpacity = 0.90;
    static constexpr double lightFillOpacity = 0.16;
    static constexpr double edgeOpacity = 0.45;
    static constexpr double lightEdgeOpacity = 0.65;

    static OstrelSurface surfaceFor(bool dark);

    Q_INVOKABLE ostrel::OstrelSurface surface(bool dark) const { return surfaceFor(dark); }
    // What the screen stands on.
    Q_INVOKABLE QColor ground(bool dark) const;
    // The ink of titles and messages.
    Q_INVOKABLE QColor ink(bool dark) const;
    // The ink of explanations.
    Q_INVOKABLE QColor secondary(bool dark) const { return surfaceFor(dark).secondary; }
    // The ink of error lines: a red of the brand's ball, deepened on cream, lightened on the dark ground.
    static QColor errorFor(bool dark);
    Q_INVOKABLE QColor error(bool dark) const { return errorFor(dark); }
};

} // namespace ostrel
