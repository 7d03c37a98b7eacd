#pragma once
// OstrelGlyph: the one table from the symbol names the screens use ("play.fill", "chevron.right", …)
// to glyphs of the Material icon font. QML draws a symbol as
//
//     Text { font.family: OstrelGlyph.family; text: OstrelGlyph.symbol("play.fill") }
//
// An unknown name draws nothing (an empty text) and is logged once at debug level. A few symbols are a
// glyph of the font turned half a turn (OstrelSymbol turns them).
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include <optional>
#include <string_view>

namespace ostrel {

class OstrelGlyph : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    static QString family();
    // The code point of a symbol name, or none for a name the table does not know.
    static std::optional<char32_t> codePoint(std::string_view name);
    // Whether the symbol is drawn turned half a turn (its glyph stands the other way round in the font).
    static bool isTurned(std::string_view name);
    // Every symbol name of the table, sorted.
    static QStringList names();

    // The text that draws the symbol in the icon font ("" for an unknown name).
    Q_INVOKABLE QString symbol(const QString &name) const;
    // The rotation the symbol is drawn at, in degrees: 180 for a turned symbol, else 0.
    Q_INVOKABLE qreal rotation(const QString &name) const;
};

} // namespace ostrel
