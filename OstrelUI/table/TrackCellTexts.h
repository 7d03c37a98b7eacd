#pragma once
// TrackCellTexts: the shaped texts of a track table's word cells (title, artist, album, …), kept for
// all the table's rows: a cell's text shaped and, when it is wider than its room, elided, once per
// text and room, so rows that share a text (an album's tracks share the artist and the album) and rows
// scrolled back into view shape nothing again. At most `capacity` texts are kept, the least recently
// used going first.
//
//     const TrackCellTexts::Shaped &shaped = texts.shaped(text, room, font);
//     painter->drawStaticText(at, shaped.text); // shaped.width ≤ room
//
// A cell gives up its text's own end (`elide`, ControlRules::trailingElide: a right-to-left text draws
// it at its left); no space is left between the ellipsis and the words.
//
// A prepared text holds the font engines of the thread that shaped it: the rows use it only while the
// scene graph syncs (when they paint), on the table's render thread with the main thread blocked.
#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QString>

namespace ostrel {

class TrackCellTexts {
public:
    struct Shaped {
        QStaticText text;
        double width = 0;
    };
    static constexpr int capacity = 2048;

    // `text` shaped in `font`, elided at the `elide` end (the right by default) to fit `room` when it
    // is wider.
    const Shaped &shaped(const QString &text, double room, const QFont &font, Qt::TextElideMode elide = Qt::ElideRight);
    void clear();

private:
    struct Key {
        QString text;
        double room = 0;
        Qt::TextElideMode elide = Qt::ElideRight;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.text, key.room, int(key.elide));
    }

    QCache<Key, Shaped> m_kept{capacity};
    QFont m_font;
};

} // namespace ostrel
