#include "OstrelUI/table/TrackCellTexts.h"

#include <QFontMetricsF>

namespace ostrel {

namespace {

QStaticText preparedText(const QString &text, const QFont &font)
{
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.prepare(QTransform(), font);
    return prepared;
}

} // namespace

const TrackCellTexts::Shaped &TrackCellTexts::shaped(const QString &text, double room, const QFont &font,
                                                     Qt::TextElideMode elide)
{
    if (font != m_font) {
        m_kept.clear();
        m_font = font;
    }
    Key key{text, room, elide};
    if (const Shaped *kept = m_kept.object(key))
        return *kept;
    // Shaped once when the text fits (most cells); elided and shaped again when it does not.
    auto shaped = std::make_unique<Shaped>();
    shaped->text = preparedText(text, font);
    shaped->width = shaped->text.size().width();
    if (shaped->width > room) {
        shaped->text = preparedText(QFontMetricsF(font).elidedText(text, elide, room), font);
        shaped->width = shaped->text.size().width();
    }
    const Shaped *made = shaped.get();
    m_kept.insert(std::move(key), shaped.release());
    return *made;
}

void TrackCellTexts::clear()
{
    m_kept.clear();
}

} // namespace ostrel
