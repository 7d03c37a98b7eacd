/*
 * Builds the window's colour tokens and picks a two-colour gradient for a tile from its key. A key
 * is tried as a genre title, then as a decade, and is otherwise hashed, so the same key gives the
 * same gradient on every run. The slot tables and the hash all yield 0 to 11, which is what lets
 * the gradient table be indexed without a bounds check.
 */
#include "OstrelUI/tokens/OstrelColor.h"

#include "OstrelCore/library/MainGenre.h"

#include <charconv>
#include <cstdint>

namespace ostrel {

namespace {

QColor white(double opacity)
{
    // The opacity goes into the alpha channel, so the colour on screen depends on what lies
    // beneath.
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// The slot of each main genre, in declaration order.
constexpr std::array<int, 14> genreSlots = {9, 1, 10, 2, 3, 8, 11, 6, 5, 7, 0, 4, 7, 2};
// The slot of a decade, indexed by (start year / 10) mod 12.
constexpr std::array<int, 12> decadeSlots = {4, 3, 2, 1, 0, 10, 9, 8, 7, 6, 5, 11};

std::optional<int> decadeSlot(std::string_view key)
{
    // Tested for emptiness first, because back() on an empty view is undefined.
    if (key.empty() || key.back() != 's')
        return std::nullopt;
    std::string_view number = key.substr(0, key.size() - 1);
    // from_chars does not accept a leading plus, so it is removed here and "+1960s" reads like
    // "1960s".
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        if (number.front() == '-')
            return std::nullopt; // a negative year is below 1000 in any case
        number.remove_prefix(1);
    }
    int64_t year = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), year);
    // The end check refuses trailing characters, as in "1960xs", and the error check refuses
    // numbers too large for 64 bits.
    const bool readsWhole = !number.empty() && error == std::errc() && end == number.data() + number.size();
    if (!readsWhole || year < 1000 || year % 10 != 0)
        return std::nullopt;
    // For "1960s", 196 mod 12 is 4, which gives slot 0. The table holds each slot once, so decades
    // repeat a gradient only 120 years apart: 1900s and 2020s both take slot 5.
    return decadeSlots[std::size_t((year / 10) % 12)];
}

} // namespace

// clang-format off
QColor OstrelColor::ink() { static const QColor c = white(1); return c; }
QColor OstrelColor::inkSecondary() { static const QColor c = white(0.62); return c; }
// Opaque, unlike inkSecondary: it is the grey that white at 0.62 gives over black, and it stays
// the same over any background.
QColor OstrelColor::inkMuted() { static const QColor c = QColor::fromRgbF(0.62f, 0.62f, 0.62f); return c; }
QColor OstrelColor::inkOnLight() { static const QColor c(25, 21, 14); return c; }
QColor OstrelColor::rule() { static const QColor c = white(0.18); return c; }
QColor OstrelColor::fill() { static const QColor c = white(0.16); return c; }
QColor OstrelColor::controlFill() { static const QColor c = white(0.20); return c; }
QColor OstrelColor::segmentFill() { static const QColor c = white(0.20); return c; }
QColor OstrelColor::outline() { static const QColor c = white(0.30); return c; }
QColor OstrelColor::progressTrack() { static const QColor c = white(0.14); return c; }
QColor OstrelColor::toolbarFill() { static const QColor c = white(0.10); return c; }
QColor OstrelColor::toolbarStroke() { static const QColor c = white(0.22); return c; }
// The four table fills rise in opacity, 0.05, 0.09, 0.18 and 0.32, so band, hover, selection and
// selection edge stay distinguishable; keep that order when changing one.
QColor OstrelColor::tableBand() { static const QColor c = white(0.05); return c; }
QColor OstrelColor::tableHover() { static const QColor c = white(0.09); return c; }
QColor OstrelColor::tableSelection() { static const QColor c = white(0.18); return c; }
QColor OstrelColor::tableSelectionEdge() { static const QColor c = white(0.32); return c; }
QColor OstrelColor::tableNumber() { static const QColor c = white(0.70); return c; }
QColor OstrelColor::accent() { static const QColor c(114, 154, 82); return c; }
QColor OstrelColor::accentInk() { static const QColor c(201, 227, 170); return c; }
QColor OstrelColor::accentDeep() { static const QColor c(47, 93, 26); return c; }
QColor OstrelColor::highlight() { static const QColor c(255, 210, 170); return c; }
QColor OstrelColor::destructive() { static const QColor c(171, 53, 47); return c; }
QColor OstrelColor::scrim() { static const QColor c = black(0.22); return c; }
QColor OstrelColor::pageLeadFill() { static const QColor c = black(0.32); return c; }
QColor OstrelColor::heroShade() { static const QColor c = black(0.35); return c; }
QColor OstrelColor::shadow() { static const QColor c = black(0.40); return c; }
QColor OstrelColor::playingBackdrop() { static const QColor c = black(0.45); return c; }
QColor OstrelColor::heroShadeDeep() { static const QColor c = black(0.55); return c; }
QColor OstrelColor::menuFill() { static const QColor c(46, 47, 51); return c; }
// clang-format on

QStringList OstrelColor::names()
{
    // Collected once from the meta-object, so a new token appears here only if it has a Q_PROPERTY
    // as well as its function.
    static const QStringList list = [] {
        QStringList names;
        const QMetaObject &meta = staticMetaObject;
        // Starting at propertyOffset() skips the properties inherited from QObject; the type test
        // then drops the names property itself.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            if (meta.property(i).metaType() == QMetaType::fromType<QColor>())
                names << QString::fromLatin1(meta.property(i).name());
        }
        return names;
    }();
    return list;
}

const std::array<OstrelColor::Gradient, 12> &OstrelColor::tileGradients()
{
    // The row order matters: genreSlots and decadeSlots refer to rows by index, so moving a row
    // recolours their tiles.
    static const std::array<Gradient, 12> table = {{
        {QColor(31, 106, 106), QColor(47, 143, 138)},
        {QColor(30, 90, 58), QColor(63, 143, 78)},
        {QColor(74, 90, 30), QColor(126, 148, 50)},
        {QColor(168, 98, 10), QColor(224, 160, 25)},
        {QColor(122, 42, 30), QColor(194, 80, 46)},
        {QColor(122, 24, 48), QColor(194, 47, 69)},
        {QColor(138, 47, 122), QColor(184, 50, 90)},
        {QColor(75, 29, 94), QColor(122, 47, 149)},
        {QColor(58, 47, 158), QColor(106, 79, 208)},
        {QColor(35, 71, 158), QColor(63, 111, 208)},
        {QColor(30, 95, 138), QColor(63, 160, 208)},
        {QColor(27, 43, 61), QColor(62, 95, 122)},
    }};
    return table;
}

int OstrelColor::tileGradientSlot(std::string_view key)
{
    for (std::size_t genre = 0; genre < genreSlots.size(); ++genre) {
        // The index is cast straight to MainGenre, so genreSlots must keep the enum's order and
        // length.
        if (title(static_cast<MainGenre>(genre)) == key)
            return genreSlots[genre];
    }
    if (const auto decade = decadeSlot(key))
        return *decade;
    uint32_t hash = 2166136261u;
    for (const char byte : key) {
        // The cast stops bytes of 0x80 and above from being sign-extended where char is signed,
        // which would change the slot of non-ASCII keys.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    // An empty key leaves the starting value unchanged, and 2166136261 mod 12 is 1.
    return int(hash % 12);
}

QVariantList OstrelColor::tileGradientColors(const QString &key) const
{
    // Held in a named variable because the string_view only points into its bytes.
    const QByteArray utf8 = key.toUtf8();
    const auto [first, second] = tileGradient(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return {first, second};
}

} // namespace ostrel
