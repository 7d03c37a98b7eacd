#include "OstrelUI/tokens/OstrelGlyph.h"

#include "OstrelPlatform/system/Log.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <mutex>

namespace ostrel {

namespace {

struct Entry {
    std::string_view name;
    char32_t codePoint;
};

// Symbol name → Material Icons code point (the font's own name in the comment).
constexpr std::array<Entry, 72> table{{
    {"airplayaudio", 0xe055},                              // airplay
    {"album", 0xe019},                                     // album
    {"applewatch", 0xe334},                                // watch
    {"applewatch.radiowaves.left.and.right", 0xe62d},      // vibration (a device between waves)
    {"arrow.down.circle", 0xf181},                         // arrow_circle_down
    {"arrow.down.circle.fill", 0xf000},                    // download_for_offline
    {"arrow.up.arrow.down", 0xe8d5},                       // swap_vert
    {"arrow.up.arrow.down.circle.fill", 0xe8d6},           // swap_vertical_circle
    {"backward.end.fill", 0xe045},                         // skip_previous
    {"backward.fill", 0xe020},                             // fast_rewind
    {"binoculars", 0xe2db},                                // travel_explore
    {"car", 0xe531},                                       // directions_car
    {"checkmark", 0xe5ca},                                 // check
    {"checkmark.circle", 0xe92d},                          // check_circle_outline
    {"chevron.down", 0xe5cf},                              // expand_more
    {"chevron.left", 0xe5cb},                              // chevron_left
    {"chevron.right", 0xe5cc},                             // chevron_right
    {"chevron.up.chevron.down", 0xe5d7},                   // unfold_more
    {"doc.on.doc", 0xe14d},                                // content_copy
    {"dot.radiowaves.left.and.right", 0xf048},             // podcasts
    {"ellipsis", 0xe5d3},                                  // more_horiz
    {"externaldrive.badge.exclamationmark", 0xf057},       // sd_card_alert
    {"film", 0xe02c},                                      // movie
    {"folder", 0xe2c7},                                    // folder
    {"forward.end.fill", 0xe044},                          // skip_next
    {"forward.fill", 0xe01f},                              // fast_forward
    {"gearshape", 0xe8b8},                                 // settings
    {"guitars", 0xe574},                                   // category (the kinds of music)
    {"headphones", 0xf01f},                                // headphones
    {"heart", 0xe87e},                                     // favorite_border
    {"heart.fill", 0xe87d},                                // favorite
    {"hifispeaker", 0xe32d},                               // speaker
    {"house", 0xe88a},                                     // home
    {"infinity", 0xeb3d},                                  // all_inclusive
    {"laptopcomputer", 0xe31e},                            // laptop
    {"line.3.horizontal", 0xe5d2},                         // menu
    {"line.3.horizontal.decrease", 0xe152},                // filter_list
    {"line.3.horizontal.decrease.circle.fill", 0xef4f},    // filter_alt
    {"list.bullet", 0xe896},                               // list
    {"magnifyingglass", 0xe8b6},                           // search
    {"minus", 0xe15b},                                     // remove
    {"minus.circle", 0xe15d},                              // remove_circle_outline
    {"music.mic", 0xe029},                                 // mic
    {"music.note", 0xe405},                                // music_note
    {"music.note.list", 0xe03d},                           // queue_music
    {"pause.fill", 0xe034},                                // pause
    {"pencil", 0xe3c9},                                    // edit
    {"person", 0xe7ff},                                    // person_outline
    {"person.fill", 0xe7fd},                               // person
    {"play", 0xe037},                                      // play_arrow
    {"play.fill", 0xe037},                                 // play_arrow
    {"plus", 0xe145},                                      // add
    {"quote.bubble", 0xe0cb},                              // chat_bubble_outline
    {"quote.bubble.fill", 0xe0ca},                         // chat_bubble
    {"radio", 0xe03e},                                     // radio
    {"rectangle.stack", 0xe53b},                           // layers
    {"repeat", 0xe040},                                    // repeat
    {"repeat.1", 0xe041},                                  // repeat_one
    {"shuffle", 0xe043},                                   // shuffle
    {"speaker.fill", 0xe04e},                              // volume_mute
    {"speaker.slash.fill", 0xe04f},                        // volume_off
    {"speaker.wave.3.fill", 0xe050},                       // volume_up
    {"square.stack", 0xe3e0},                              // filter_none
    {"text.badge.plus", 0xe03b},                           // playlist_add
    {"text.line.first.and.arrowtriangle.forward", 0xe16d}, // low_priority, turned (turnedSymbols)
    {"text.line.last.and.arrowtriangle.forward", 0xe05f},  // playlist_play
    {"trash", 0xe92e},                                     // delete_outline
    {"tv", 0xe333},                                        // tv
    {"xmark", 0xe5cd},                                     // close
    {"xmark.circle", 0xe888},                              // highlight_off
    {"music.note.house", 0xe030},                          // library_music
    {"person.crop.circle", 0xe853},                        // account_circle
}};

// The symbols drawn turned half a turn, their glyph standing the other way round in the font. "Play
// next" is low_priority turned: lines and an arrow that rises at their end into the first, at the weight
// of playlist_play and playlist_add beside it in the track menus (queue_play_next is a heavy filled box).
constexpr std::array<std::string_view, 1> turnedSymbols{"text.line.first.and.arrowtriangle.forward"};

} // namespace

QString OstrelGlyph::family()
{
    return QStringLiteral("Material Icons");
}

std::optional<char32_t> OstrelGlyph::codePoint(std::string_view name)
{
    const auto found = std::find_if(table.begin(), table.end(), [&](const Entry &entry) { return entry.name == name; });
    if (found == table.end())
        return std::nullopt;
    return found->codePoint;
}

bool OstrelGlyph::isTurned(std::string_view name)
{
    return std::find(turnedSymbols.begin(), turnedSymbols.end(), name) != turnedSymbols.end();
}

QStringList OstrelGlyph::names()
{
    QStringList list;
    for (const auto &entry : table)
        list << QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
    list.sort();
    return list;
}

QString OstrelGlyph::symbol(const QString &name) const
{
    const QByteArray latin = name.toLatin1();
    const auto point = codePoint(std::string_view(latin.constData(), std::size_t(latin.size())));
    if (!point) {
        static std::mutex lock; // guards `reported`
        static QSet<QString> reported;
        const std::lock_guard guard(lock);
        if (!reported.contains(name)) {
            reported.insert(name);
            log::debug("ui", "no glyph for the symbol " + name.toStdString());
        }
        return {};
    }
    return QString::fromUcs4(&*point, 1);
}

qreal OstrelGlyph::rotation(const QString &name) const
{
    const QByteArray latin = name.toLatin1();
    return isTurned(std::string_view(latin.constData(), std::size_t(latin.size()))) ? 180 : 0;
}

} // namespace ostrel
