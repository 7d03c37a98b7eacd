#include "OstrelUI/table/TrackCellTexts.h"

#include <QFontMetricsF>

namespace ostrel {

namespace {

constexpr QChar ellipsis(0x2026);

// The elided text without the spaces between the ellipsis and the words it stands for.
QString withoutSpaceByEllipsis(QString text)
{
    if (text.endsWith(ellipsis)) {
        qsizetype cut = text.size() - 1;
        while (cut > 0 && text.at(cut - 1).isSpace())
            --cut;
        text.remove(cut, text.size() - 1 - cut);
    }
    if (text.startsWith(ellipsis)) {
        qsizetype end = 1;
        while (end < text.size() && text.at(end).isSpace())
            ++end;
        text.remove(1, end - 1);
    }
    return text;
}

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
        shaped->text = preparedText(withoutSpaceByEllipsis(QFontMetricsF(font).elidedText(text, elide, room)), font);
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
