// Colour tokens, tile gradients, fonts and the symbol table.
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/FontCheck.h"
#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/tokens/OstrelFont.h"
#include "OstrelUI/tokens/OstrelGlyph.h"
#include "OstrelUI/tokens/OstrelMotion.h"
#include "tests/ui/Contrast.h"

#include <QFontDatabase>
#include <QRawFont>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <type_traits>

using namespace ostrel;

// These tests pin the design tokens to literal expectations: colours, gradient slots, icon glyphs,
// text sizes, motion timing and the desktop settings that portal values change. The colour,
// gradient, glyph and motion checks only read fixed values. The text-scale and portal checks write
// to the one DesktopSettings::instance(), which the whole process shares. Each of those puts back
// the state it changed, because a scale or scheme left behind would alter what later tests read.
TEST(ColourTokens, valuesAreTheSchemesOwn)
{
    const struct {
        QColor token;
        QColor expected;
    } cases[] = {
        {OstrelColor::ink(), QColor::fromRgbF(1, 1, 1, 1)},
        {OstrelColor::inkSecondary(), QColor::fromRgbF(1, 1, 1, 0.62f)},
        {OstrelColor::highlight(), QColor(255, 210, 170)}, // a warm peach, not a violet
        {OstrelColor::accent(), QColor(114, 154, 82)},
        {OstrelColor::accentInk(), QColor(201, 227, 170)},
        {OstrelColor::inkOnLight(), QColor(25, 21, 14)},
        {OstrelColor::tableSelection(), QColor::fromRgbF(1, 1, 1, 0.18f)},
        {OstrelColor::heroShadeDeep(), QColor::fromRgbF(0, 0, 0, 0.55f)},
    };
    // rgba() packs each channel into 8 bits, so a fractional alpha such as 0.62 is compared as 158
    // of 255 on both sides.
    for (const auto &c : cases)
        EXPECT_EQ(c.token.rgba(), c.expected.rgba()) << c.expected.name(QColor::HexArgb).toStdString();
    // Adding or removing a token has to change this count too.
    EXPECT_EQ(OstrelColor::names().size(), 29);
}

TEST(ColourTokens, menuInksReadOnTheMenuPanel)
{
    // The panel is opaque, so what lies under a menu never changes how its items read.
    EXPECT_EQ(OstrelColor::menuFill().alpha(), 255);
    EXPECT_GE(test::contrastRatio(OstrelColor::ink(), OstrelColor::menuFill()), 4.5);
    // A hovered item's ink on its highlight over the panel.
    const QColor highlight = test::laidOver(OstrelColor::tableSelection(), OstrelColor::menuFill());
    // The highlight is white at 18 %, so it moves the panel towards the white ink and lowers the
    // contrast. This is the harder of the two checks.
    EXPECT_GE(test::contrastRatio(OstrelColor::ink(), highlight), 4.5);
}

TEST(TileGradients, slotOfEachKindOfKey)
{
    // A slot does not identify a key: "Soundtrack" and "R&B and Soul" share 7. Names match by
    // exact case, since the next test expects "soundtrack" in lower case to be hashed.
    const struct {
        const char *key;
        int slot;
    } cases[] = {
        {"Soundtrack", 7}, {"R&B and Soul", 7}, {"Folk and Country", 2}, {"World", 2}, {"Blues", 9}, {"1960s", 0},
        {"2020s", 5},      {"1920s", 4},        {"+2030s", 11},          {"", 1}, // the offset basis 2166136261 mod 12
    };
    for (const auto &c : cases)
        EXPECT_EQ(OstrelColor::tileGradientSlot(c.key), c.slot) << c.key;
}

TEST(TileGradients, keysThatAreNotGenresOrDecadesAreHashed)
{
    // 32-bit FNV-1a written out a second time, so the expected slots do not come from the code
    // under test. The xor comes before the multiplication, and the product wraps modulo 2^32. For
    // "s" the hash is 4127999362, which gives slot 10.
    const auto fnv = [](std::string_view key) {
        uint32_t hash = 2166136261u;
        // Where char is signed, a byte of "Ü" such as 0xC3 would widen to 0xFFFFFFC3 and flip the
        // upper bits of the hash. The cast keeps it at 0xC3.
        for (const char byte : key)
            hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
        // The remainder is taken while the hash is still unsigned. A hash above 2^31 turned into
        // int first could give a negative slot.
        return int(hash % 12);
    };
    // Near misses of a decade: three digits, a year that is not a multiple of ten, no digits, a
    // minus sign, no "s", a number too large for 64 bits and a trailing space. Each must fall
    // through to the hash.
    for (const char *key :
         {"soundtrack", "990s", "1995s", "s", "-1960s", "1960", "99999999999999999999999990s", "1960s ", "Ünïcode"})
        EXPECT_EQ(OstrelColor::tileGradientSlot(key), fnv(key)) << key;
}

TEST(Fonts, installedAndEveryGlyphIsInTheIconFont)
{
    // A missing family stops the test here, because Qt would substitute another font and the glyph
    // checks below would then describe that one.
    ASSERT_EQ(missingFonts(), QStringList()) << missingFontsMessage("test", missingFonts()).toStdString();
    // A QRawFont is one physical font without fallback, so supportsCharacter() cannot be satisfied
    // by a glyph from another family.
    const QRawFont icons = QRawFont::fromFont(QFont(OstrelGlyph::family()));
    ASSERT_TRUE(icons.isValid());
    for (const QString &name : OstrelGlyph::names()) {
        const auto point = OstrelGlyph::codePoint(name.toStdString());
        ASSERT_TRUE(point);
        EXPECT_TRUE(icons.supportsCharacter(*point)) << name.toStdString();
    }
    // An unknown name gives an empty text, not a placeholder glyph.
    EXPECT_TRUE(OstrelGlyph().symbol(QStringLiteral("no.such.symbol")).isEmpty());
}

// Two symbols share a glyph only when they are one symbol drawn outlined and filled ("play" and
// "play.fill"): a house and a music house, or a watch and a watch sending, must look different.
TEST(Fonts, differentSymbolsDrawDifferentGlyphs)
{
    // ".fill" is five characters long, so "play.fill" becomes "play" and any other name stays
    // whole.
    const auto base = [](QString name) { return name.endsWith(QLatin1String(".fill")) ? name.chopped(5) : name; };
    std::map<char32_t, QString> firstOf;
    for (const QString &name : OstrelGlyph::names()) {
        const char32_t point = *OstrelGlyph::codePoint(name.toStdString());
        // emplace() keeps the entry already there and returns it, so every later name with the
        // same code point is compared with the first one.
        const auto [at, isNew] = firstOf.emplace(point, name);
        if (!isNew)
            EXPECT_EQ(base(at->second), base(name)) << at->second.toStdString() << " and " << name.toStdString();
    }
}

// QML makes a singleton with create() only when it cannot construct the type itself: these follow
// DesktopSettings::instance() only when made by create().
static_assert(!std::is_default_constructible_v<DesktopSettings>);
static_assert(!std::is_default_constructible_v<OstrelFont>);
static_assert(!std::is_default_constructible_v<OstrelMotion>);

TEST(Fonts, textStylesFollowTheTextScaleAndFixedSizesDoNot)
{
    auto *settings = DesktopSettings::instance();
    // No QML engine is there to own the object, so the test does.
    const std::unique_ptr<OstrelFont> made(OstrelFont::create(nullptr, nullptr));
    OstrelFont &fonts = *made;
    settings->setTextScale(1);
    EXPECT_EQ(fonts.body().pixelSize(), 13);
    // 13 × 1.5 is 19.5, which rounds up to 20 pixels. The caption stays at 11 under the same
    // scale.
    settings->setTextScale(1.5);
    EXPECT_EQ(fonts.body().pixelSize(), 20);
    EXPECT_EQ(OstrelFont::caption().pixelSize(), 11);
    // Zero, negative and NaN scales become 1, while other values are clamped to 0.5 to 3. The
    // first row arrives while 1.5 is in force, so it shows that 0 resets the scale and is not
    // merely ignored.
    const struct {
        double given;
        double kept;
    } scales[] = {{0, 1}, {-2, 1}, {std::nan(""), 1}, {10, 3}, {0.1, 0.5}};
    for (const auto &c : scales) {
        settings->setTextScale(c.given);
        EXPECT_DOUBLE_EQ(settings->textScale(), c.kept) << c.given;
    }
    settings->setTextScale(1);
}

TEST(Motion, delayedFadeStartsAfterItsDelayAndEndsOnTime)
{
    const auto &fade = OstrelMotion::delayedFade();
    EXPECT_EQ(fade.progress(0.1), 0);
    // Progress is exactly 0 up to the end of the delay and exactly 1 at 0.34, with the movement
    // strictly between them.
    EXPECT_EQ(fade.progress(0.187), 0);
    EXPECT_GT(fade.progress(0.25), 0);
    EXPECT_LT(fade.progress(0.339), 1);
    EXPECT_EQ(fade.progress(0.34), 1);
    // Six numbers make one cubic segment in QML's easing form: two control points and an end
    // point, each an x and a y.
    EXPECT_EQ(OstrelMotion::settle().bezierCurve().size(), 6);
}

TEST(DesktopSettingsPortal, valuesOfTheInterfaceGroupOnly)
{
    auto &settings = *DesktopSettings::instance();
    const QString group = QStringLiteral("org.gnome.desktop.interface");
    // The setting is the inverse of the property: animations off means reduced motion on. It stays
    // on through the next two calls, so a wrongly accepted value would show.
    PortalSettingsReader::apply(settings, group, QStringLiteral("enable-animations"), false);
    EXPECT_TRUE(settings.reduceMotion());
    PortalSettingsReader::apply(settings, QStringLiteral("org.other"), QStringLiteral("enable-animations"), true);
    EXPECT_TRUE(settings.reduceMotion());
    // QVariant would convert the text "yes" to true, so apply() has to check the type before it
    // converts.
    PortalSettingsReader::apply(settings, group, QStringLiteral("enable-animations"), QStringLiteral("yes"));
    EXPECT_TRUE(settings.reduceMotion()); // a value of the wrong type is ignored
    PortalSettingsReader::apply(settings, group, QStringLiteral("enable-animations"), true);
    EXPECT_FALSE(settings.reduceMotion());
    PortalSettingsReader::apply(settings, group, QStringLiteral("text-scaling-factor"), 1.25);
    EXPECT_DOUBLE_EQ(settings.textScale(), 1.25);
    settings.setTextScale(1);
}

TEST(DesktopSettingsPortal, onlyAPreferenceForLightLeavesTheDarkScheme)
{
    auto &settings = *DesktopSettings::instance();
    const QString group = QStringLiteral("org.freedesktop.appearance");
    const QString key = QStringLiteral("color-scheme");
    EXPECT_TRUE(settings.darkScheme()) << "dark without a portal";
    // The rows run in order on one object. A light row stands before each dark one that follows
    // it, so that dark result must come from a change and not from the state left before. The last
    // row wraps its number in two D-Bus variants, both of which must be unwrapped.
    const struct {
        QVariant value;
        bool dark;
    } cases[] = {
        {QVariant::fromValue(2u), false},       // prefer light
        {QVariant::fromValue(1u), true},        // prefer dark
        {QVariant::fromValue(2u), false},       //
        {QVariant::fromValue(0u), true},        // no preference: the window's own
        {QVariant::fromValue(2u), false},       //
        {QVariant(QStringLiteral("2")), false}, // a value of the wrong type changes nothing
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))))), true},
    };
    for (const auto &c : cases) {
        PortalSettingsReader::apply(settings, group, key, c.value);
        EXPECT_EQ(settings.darkScheme(), c.dark) << c.value.toString().toStdString();
    }
    // The scheme is dark at this point, so accepting the 2 from the wrong group would turn it
    // light.
    PortalSettingsReader::apply(settings, QStringLiteral("org.gnome.desktop.interface"), key, 2u);
    EXPECT_TRUE(settings.darkScheme()) << "the key of another group";
    settings.setDarkScheme(true);
}
