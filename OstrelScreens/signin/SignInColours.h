#pragma once
// SignInColours: the colours of the sign-in screen, taken from the brand palette of the colour scheme
// (PavrinPalette): the ground behind the screen, the ink of its texts, and the OstrelSurface its shared
// controls read (text = first; secondary first at 62 %; placeholder first at 70 %; fill first at 10 %;
// buttons filled with first and inked with the ground). A QML singleton; any thread.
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
    static constexpr double placeholderOpacity = 0.70;
    static constexpr double fillOpacity = 0.10;

    static OstrelSurface surfaceFor(bool dark);

    Q_INVOKABLE ostrel::OstrelSurface surface(bool dark) const { return surfaceFor(dark); }
    // What the screen stands on.
    Q_INVOKABLE QColor ground(bool dark) const;
    // The ink of titles and messages.
    Q_INVOKABLE QColor ink(bool dark) const;
    // The ink of explanations.
    Q_INVOKABLE QColor secondary(bool dark) const { return surfaceFor(dark).secondary; }
};

} // namespace ostrel
