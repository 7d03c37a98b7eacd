#pragma once
// OstrelSurface: the eight colours of the backdrop that controls sit on; OstrelInsets: safe-area insets
// in logical pixels. Both travel down the window through OstrelEnvironment.
#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class OstrelSurface {
    Q_GADGET
    QML_VALUE_TYPE(ostrelSurface)
    Q_PROPERTY(QColor text MEMBER text)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor placeholder MEMBER placeholder)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor buttonFill MEMBER buttonFill)
    Q_PROPERTY(QColor buttonInk MEMBER buttonInk)
    Q_PROPERTY(QColor edge MEMBER edge)
    Q_PROPERTY(QColor focus MEMBER focus)

public:
    QColor text;
    QColor secondary;
    QColor placeholder;
    QColor fill;
    QColor buttonFill;
    QColor buttonInk;
    // The outline of a field, drawn on its fill's edge.
    QColor edge;
    // The keyboard-focus ring, drawn just outside a control on the backdrop (3:1 or more on it).
    QColor focus;

    // The dark-backdrop set: ink, secondary ink twice, fill, white buttons with dark warm ink, fields
    // edged in ink at 45 % (3:1 on every ground the window lays under a field), the pale green focus ring.
    static const OstrelSurface &standard();
    bool operator==(const OstrelSurface &) const = default;
};

class OstrelInsets {
    Q_GADGET
    QML_VALUE_TYPE(ostrelInsets)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double leading MEMBER leading)
    Q_PROPERTY(double bottom MEMBER bottom)
    Q_PROPERTY(double trailing MEMBER trailing)

public:
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    bool operator==(const OstrelInsets &) const = default;
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::OstrelSurface)
Q_DECLARE_METATYPE(ostrel::OstrelInsets)
