/*
 * Turns text styles and fixed sizes into QFont values in whole pixels. The desktop's text scale is
 * read from DesktopSettings on each request, and its change signal is passed on as fontsChanged so
 * that QML asks for the fonts again.
 */
#include "OstrelUI/tokens/OstrelFont.h"

#include "OstrelUI/layout/OstrelMetrics.h"
#include "OstrelUI/tokens/DesktopSettings.h"

#include <cmath>

namespace ostrel {

OstrelFont *OstrelFont::create(QQmlEngine *, QJSEngine *)
{
    auto *font = new OstrelFont;
    // The setter stores the new scale before it signals, so bindings that re-read a font here
    // already get the new size.
    connect(DesktopSettings::instance(), &DesktopSettings::textScaleChanged, font, &OstrelFont::fontsChanged);
    return font;
}

QString OstrelFont::textFamily()
{
    return QStringLiteral("Inter");
}

QString OstrelFont::monospacedFamily()
{
    return QStringLiteral("DejaVu Sans Mono");
}

double OstrelFont::baseSize(TextStyle style)
{
    switch (style) {
    case TextStyle::body:
        return 13;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::headline:
        return 13;
    case TextStyle::footnote:
    case TextStyle::caption2:
        return 10;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::largeTitle:
        return 26;
    }
    return 13;
}

QFont OstrelFont::styled(TextStyle style, double textScale, std::optional<QFont::Weight> weight)
{
    QFont font(textFamily());
    // Body at scale 1.25 is 16.25 and becomes 16; footnote is 12.5 and becomes 13. The floor of 1
    // matters to callers passing a tiny scale, since Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(baseSize(style) * textScale))));
    const QFont::Weight own = style == TextStyle::headline ? QFont::DemiBold : QFont::Normal;
    font.setWeight(weight.value_or(own));
    return font;
}

QFont OstrelFont::fixed(double pixelSize, QFont::Weight weight, Design design)
{
    QFont font(design == Design::monospaced ? monospacedFamily() : textFamily());
    if (design == Design::monospaced)
        font.setStyleHint(QFont::Monospace);
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

double OstrelFont::textScale() const
{
    return DesktopSettings::instance()->textScale();
}

QFont OstrelFont::titleFont(double scale) const
{
    return OstrelMetrics::withScale(scale).usesLargeTitle() ? titleLarge() : titleRegular();
}

} // namespace ostrel
