/*
 * Looks up the three required font families in Qt's font database and words a message for those
 * absent; the lookup needs the QGuiApplication to exist first.
 */
#include "OstrelUI/tokens/FontCheck.h"

#include "OstrelUI/tokens/OstrelFont.h"
#include "OstrelUI/tokens/OstrelGlyph.h"

#include <QFontDatabase>

namespace ostrel {

namespace {

QString packageOf(const QString &family)
{
    if (family == OstrelFont::textFamily())
        return QStringLiteral("fonts-inter");
    if (family == OstrelFont::monospacedFamily())
        return QStringLiteral("fonts-dejavu-core");
    // Any family that is not one of the two text families ends up here, so a fourth font needs its
    // own branch.
    return QStringLiteral("fonts-material-design-icons-iconfont");
}

} // namespace

QStringList missingFonts()
{
    QStringList missing;
    for (const QString &family : {OstrelFont::textFamily(), OstrelFont::monospacedFamily(), OstrelGlyph::family()}) {
        if (!QFontDatabase::hasFamily(family))
            missing << family;
    }
    return missing;
}

QString missingFontsMessage(const QString &program, const QStringList &missing)
{
    QStringList lines;
    // An empty list gives an empty string.
    for (const QString &family : missing)
        lines << QStringLiteral("%1: missing font %2 (install the package %3)").arg(program, family, packageOf(family));
    return lines.join(QLatin1Char('\n'));
}

} // namespace ostrel
