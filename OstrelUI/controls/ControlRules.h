#pragma once
// The arithmetic of the shared controls, as pure functions so that the QML files only lay out and bind
// (QML reaches them through the OstrelControls singleton). Any thread.
//
// Values that come from outside (a stored volume, a server's fraction, a caller's step) may be NaN or
// infinite; each rule says what such a value draws as, and none of them divides by zero.
#include "OstrelUI/environment/OstrelSurface.h"
#include "OstrelUI/tokens/OstrelMotion.h" // HeroFadeStop

#include <QImage>

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel::ControlRules {

// --- Playing bars: three bars, 14 high, bouncing while moving, at rest heights otherwise.
constexpr double barsHeight = 14;
constexpr int barsFramesPerSecond = 24;
struct BarMotion {
    double restFactor;
    double speed; // radians per second
    double phase; // radians
};
const std::array<BarMotion, 3> &playingBars();
// The bar heights at `seconds` since 2001-01-01 UTC (moving) or at rest. A time that is not finite
// draws the rest heights.
std::array<double, 3> barHeights(bool moving, double seconds);

// --- Volume slider. A volume that is NaN reads 0; any other is kept within 0...1.
double shownVolume(double volume);
// The volume under the pointer at x on a track `width` wide (a width below 1 or not a number counts as 1).
double volumeAt(double x, double width);
double volumeIncremented(double volume); // min(volume + 0.1, 1)
double volumeDecremented(double volume); // max(volume − 0.1, 0)
// "13 percent": the volume × 100 rounded half away from zero.
QString volumePercentText(double volume);

// --- Code card: a six-character code shows as "123 456"; the accessible label spells every
// character ("1 2 3 4 5 6"). Characters are user-perceived characters (grapheme clusters).
QString displayCode(const QString &code);
QString spelledCode(const QString &code);

// --- A link's forward mark: a text that ends in " ›" (a link that leads on) keeps it, left to right.
// Right to left the way on is to the left: a left-to-right text (a Latin name in a mirrored window)
// takes "‹ " before it instead, so the mark stands at the leading end of the line and points left; a
// right-to-left text keeps its " ›", which the text's own direction already draws at its left,
// pointing left. Any other text is returned as it is.
QString facingLink(const QString &text, bool mirrored);
// The chevron symbol that points the way on: "chevron.right", right to left "chevron.left".
QString forwardChevron(bool mirrored);
// The end a one-line text gives up when it does not fit: its own end, so a name is always read from
// its start (Qt::ElideRight cuts the text's logical end). A right-to-left text (Hebrew, Arabic) draws
// that end at its left; a Latin name in a mirrored window keeps its start and loses its right end, as
// bidirectional text reads. The window's mirroring moves where the line stands, not what it keeps.
Qt::TextElideMode trailingElide(const QString &text, bool mirrored);

// --- Lit symbols: "heart" lit draws "heart.fill", and so on; other names stay as they are.
QString litSymbol(const QString &symbol, bool isLit);
// The ink of a lit or unlit glyph on a dark or a light ground: lit, pale green on dark and deep green on
// light; unlit, that ground's primary label colour. The window's glass chrome is a dark ground in both
// colour schemes.
QColor litInk(bool isLit, bool darkScheme);
// The primary label colour of a scheme: white on dark, black at 85% on light.
QColor primaryLabel(bool darkScheme);

// --- Play disc.
double playDiscGlyphSize(double discSize);         // 0.42 × size
double playDiscGlyphOffset(const QString &symbol); // 2 for "play.fill", else 0

// --- Index strip: "#" and A to Z.
const QStringList &indexLetters();
// The entry under y on a strip `height` high with `count` entries: the integer part of
// y / height × count, clamped to the entries; none for no entries or no height. NaN y reads 0.
std::optional<int> indexAt(double y, double height, int count);

// --- Stepper row: a button is enabled only when its step keeps the value within the range. A step
// that is not a positive finite number, a value that is not finite, or a range whose lower bound lies
// above its upper bound disables both buttons.
struct StepperRange {
    double lower = 0;
    double upper = 0;
    double step = 1;
};
bool canDecrease(double value, const StepperRange &range);
bool canIncrease(double value, const StepperRange &range);

// --- Progress ring and storage bar.
double ringArc(double fraction);     // within 0.04...1; NaN draws the minimal arc
double storageFill(double fraction); // within 0...1; negative and NaN draw empty
// --- Action band: the minimum width of each side when both sides hold actions, else 0.
double actionBandSideWidth(int leadingCount, int trailingCount);

// --- Hero header.
double heroBandHeight(double scale);   // scrimmed: 240 × scale
double heroFadingHeight(double width); // fading and wide: min(max(0.65 × width, 300), 420)
// The wide header's trailing fade: the fade-in stops mirrored (1 − location), in ascending order.
std::vector<HeroFadeStop> heroWideTrailingStops();

// --- Home cards.
// The tile fill's two colours for a key; the dark scheme multiplies them by grey 0.62 and sets their
// saturation to 0.8 (a blend towards their Rec. 709 luminance). In both schemes a colour too light for
// the tile's white title (under 4.5:1) is darkened until it reads.
std::pair<QColor, QColor> tileFillColours(const QString &key, bool darkScheme);
// The mix card's artist line: shown while the artists are not answered yet or when there are some.
bool mixCardShowsArtistLine(bool answered, bool hasArtists);

// --- Surfaces: the surface of a brand palette (the sign-in pages): text in the palette's first colour,
// secondary at 62%, placeholder at 70%, fills at 10%, the primary button filled with the first colour
// and titled in the ground colour.
OstrelSurface surfaceFromBrand(const QColor &ground, const QColor &first);

// --- Thumbnails: the longest side to decode an image of width × height at so that its shorter side
// becomes `pixelSize` pixels, never enlarging it beyond its own longer side, and at least 1 (a missing
// size decodes at `pixelSize`). 64-bit arithmetic: no overflow for any 32-bit sizes. ImageDecoding
// decodes at it.
int thumbnailMaxSide(int width, int height, int pixelSize);
// The memory an image costs in a cache: width × height × 4 bytes (0 for a null image).
int64_t imageByteCost(const QImage &image);

// --- Menu row: "Title, detail" (the title alone without a detail).
QString menuRowAccessibleLabel(const QString &title, const QString &detail);

// --- Settings switch: the knob's spring (response 0.2 s, damping fraction 0.85). An animation runs a
// fraction linearly from 0 to 1 over switchSpringSeconds() and the knob stands at
// switchSpringProgress(fraction) of its way: the damped spring, ending exactly at 1.
constexpr double switchSpringResponse = 0.2;
constexpr double switchSpringDamping = 0.85;
double springPosition(double seconds, double responseSeconds, double dampingFraction);
double switchSpringSeconds();
double switchSpringProgress(double fraction);

} // namespace ostrel::ControlRules
