#include "OstrelUI/accessibility/SpokenName.h"

namespace ostrel {

namespace {

// A glyph that only guides the eye.
bool isMark(char32_t c)
{
    switch (c) {
    case 0x2022: // bullet
    case 0x2023: // triangular bullet
    case 0x2027: // hyphenation point
    case 0x2039: // ‹
    case 0x203A: // ›
    case 0x00AB: // «
    case 0x00BB: // »
    case 0x2713: // ✓
    case 0x2714: // ✔
    case 0x2715: // ✕
    case 0x2717: // ✗
    case 0x25B2: // ▲
    case 0x25B6: // ▶
    case 0x25BC: // ▼
    case 0x25C0: // ◀
    case 0x25CF: // ●
    case 0x2219: // bullet operator
    case 0x22EF: // ⋯
        return true;
    default:
        break;
    }
    if (c >= 0x2190 && c <= 0x21FF) // arrows
        return true;
    if (c >= 0x27F0 && c <= 0x27FF) // supplemental arrows A
        return true;
    if (c >= 0x2900 && c <= 0x297F) // supplemental arrows B
        return true;
    if (c >= 0xE000 && c <= 0xF8FF) // the icon font's characters (Private Use Area)
        return true;
    if (c >= 0xF0000) // supplementary private use areas
        return true;
    return false;
}

} // namespace

QString spokenName(const QString &shown)
{
    QString joined = shown;
    joined.replace(QStringLiteral(" \u00b7 "), QStringLiteral(", "));
    joined.replace(QStringLiteral(" \u2014 "), QStringLiteral(", "));
    QString out;
    out.reserve(joined.size());
    const QList<uint> codes = joined.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (!isMark(c))
            out += QString::fromUcs4(&c, 1);
    }
    return out.simplified();
}

} // namespace ostrel
