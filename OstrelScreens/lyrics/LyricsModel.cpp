/*
 * Holds one set of lyrics with its loading flags and position, and derives from them the status,
 * the line lists and the current line. The setters drop equal values and otherwise emit the one
 * shared changed() signal. SessionLyricsModel feeds the same setters from a Player through
 * refresh(), and takes the position straight from the Player on each call.
 */
#include "OstrelScreens/lyrics/LyricsModel.h"

#include "OstrelPlayback/Player.h"

#include <cmath>

namespace ostrel {

std::optional<int> currentLyricLine(const Lyrics &lyrics, double position)
{
    if (!lyrics.isSynced())
        return std::nullopt;
    // Searching from the end makes the later of two lines with the same start win. With starts 0,
    // 5, 5 and 9, position 6 gives index 2 and position 4.9 gives index 0.
    for (int i = int(lyrics.lines.size()) - 1; i >= 0; --i) {
        const auto &start = lyrics.lines[size_t(i)].start;
        if (start && *start <= position)
            return i;
    }
    return std::nullopt;
}

LyricsModel::LyricsModel(QObject *parent) : QObject(parent) {}

LyricsModel::~LyricsModel() = default;

QString LyricsModel::status() const
{
    // The order of the tests is the precedence: lyrics already held are not reported as "lines"
    // while a load runs or the unavailable flag is set.
    if (m_loading)
        return QStringLiteral("loading");
    if (m_unavailable)
        return QStringLiteral("unavailable");
    if (m_lyrics && !m_lyrics->lines.empty())
        return QStringLiteral("lines");
    return QStringLiteral("none");
}

void LyricsModel::setLoading(bool v)
{
    if (v == m_loading)
        return;
    m_loading = v;
    emit changed();
}

void LyricsModel::setUnavailable(bool v)
{
    if (v == m_unavailable)
        return;
    m_unavailable = v;
    emit changed();
}

QStringList LyricsModel::lines() const
{
    QStringList texts;
    if (m_lyrics)
        for (const auto &line : m_lyrics->lines)
            texts.append(QString::fromStdString(line.text));
    return texts;
}

QVariantList LyricsModel::starts() const
{
    QVariantList list;
    // A line without a start still adds an entry, so indexes here match those of lines().
    if (m_lyrics)
        for (const auto &line : m_lyrics->lines)
            list.append(line.start ? QVariant(*line.start) : QVariant());
    return list;
}

QVariantList LyricsModel::entries() const
{
    QVariantList list;
    if (m_lyrics)
        for (const auto &line : m_lyrics->lines)
            list.append(QVariantMap{{QStringLiteral("text"), QString::fromStdString(line.text)},
                                    {QStringLiteral("start"), line.start ? QVariant(*line.start) : QVariant()}});
    return list;
}

void LyricsModel::setEntries(const QVariantList &entries)
{
    Lyrics lyrics;
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        Lyrics::Line line{map.value(QStringLiteral("text")).toString().toStdString(), std::nullopt};
        const QVariant start = map.value(QStringLiteral("start"));
        bool ok = false;
        const double seconds = start.toDouble(&ok);
        // A missing, null, non-numeric or infinite start leaves the line untimed but keeps its
        // text and place. NaN is refused too: it would never compare as at or before a position.
        if (start.isValid() && !start.isNull() && ok && std::isfinite(seconds))
            line.start = seconds;
        lyrics.lines.push_back(std::move(line));
    }
    setLyrics(std::move(lyrics));
}

void LyricsModel::setLyrics(std::optional<Lyrics> lyrics)
{
    // No lyrics and lyrics with no lines compare as different, so going from one to the other
    // signals although the status is "none" for both.
    if (lyrics == m_lyrics)
        return;
    m_lyrics = std::move(lyrics);
    emit changed();
}

void LyricsModel::setPositionSeconds(double seconds)
{
    if (seconds == m_position)
        return;
    m_position = seconds;
    emit changed();
}

QVariant LyricsModel::lineAt(double seconds) const
{
    if (!m_lyrics)
        return {};
    const auto index = currentLyricLine(*m_lyrics, seconds);
    return index ? QVariant(*index) : QVariant();
}

SessionLyricsModel::SessionLyricsModel(Player *player, QObject *parent) : LyricsModel(parent), m_player(player)
{
    if (player)
        for (auto signal : {&Player::lyricsChanged, &Player::isLoadingLyricsChanged, &Player::lyricsUnavailableChanged})
            connect(player, signal, this, &SessionLyricsModel::refresh);
    // The signals tell only of later changes, so the player's present state is read once here.
    refresh();
}

double SessionLyricsModel::position()
{
    // Read live, since the stored position of the base class is not updated from the player.
    return m_player ? m_player->position() : 0;
}

void SessionLyricsModel::refresh()
{
    if (!m_player)
        return;
    // The loading flag is written last: when a load ends, the status stays "loading" until the
    // lyrics and the unavailable flag are in place, and never passes through "none" on its way to
    // "lines".
    setLyrics(m_player->lyrics());
    setUnavailable(m_player->lyricsUnavailable());
    setLoading(m_player->isLoadingLyrics());
}

} // namespace ostrel
