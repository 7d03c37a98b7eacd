#pragma once
// MarqueeStrip (QML): the moving line of a marquee. It draws the text twice, the second copy
// MarqueeScroller::gap behind the first, shifted left by `travelled`, and fades both edges: the trailing
// edge over `fadeFraction` of the width down to transparent, the leading edge likewise by `strength`
// (0: no fade at rest, 1: fully faded while travelling). The fade is painted into the item's own pixels,
// so it looks the same with OpenGL and with the software renderer, and needs no shader.
//
//     MarqueeStrip { text: …; font: …; color: …; travelled: s.travelled; strength: s.strength
//                    fadeFraction: s.fadeFraction }
#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class MarqueeStripItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MarqueeStrip)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double travelled READ travelled WRITE setTravelled NOTIFY travelledChanged)
    Q_PROPERTY(double strength READ strength WRITE setStrength NOTIFY strengthChanged)
    Q_PROPERTY(double fadeFraction READ fadeFraction WRITE setFadeFraction NOTIFY fadeFractionChanged)

public:
    explicit MarqueeStripItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double travelled() const { return m_travelled; }
    void setTravelled(double travelled); // not finite reads 0
    double strength() const { return m_strength; }
    void setStrength(double strength); // kept within 0...1; not finite reads 0
    double fadeFraction() const { return m_fadeFraction; }
    void setFadeFraction(double fraction); // kept within 0...0.5; not finite reads 0

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void travelledChanged();
    void strengthChanged();
    void fadeFractionChanged();

private:
    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    double m_travelled = 0;
    double m_strength = 0;
    double m_fadeFraction = 0;
};

} // namespace ostrel
