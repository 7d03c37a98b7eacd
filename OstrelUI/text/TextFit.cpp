/*
 * Fits text into a width, either by cutting one line with an ellipsis or by shrinking the font
 * until the text wraps into the allowed lines. fittedText() measures each pixel size with
 * wrappedLines(), from the font's own size downwards. If even the smallest is too large, it keeps
 * the first lines and hands the remainder to elidedLine().
 */
#include "OstrelUI/text/TextFit.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

constexpr QChar ellipsis(0x2026);

QString withoutSpaceBeforeEllipsis(const QString &text)
{
    if (!text.endsWith(ellipsis))
        return text;
    qsizetype cut = text.size() - 1;
    while (cut > 0 && text.at(cut - 1).isSpace())
        --cut;
    return cut == text.size() - 1 ? text : text.left(cut) + ellipsis;
}

// Start and length of each wrapped line, at most `limit` of them.
std::vector<std::pair<int, int>> wrappedLines(const QString &text, const QFont &font, double width, int limit)
{
    std::vector<std::pair<int, int>> lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Lets a word wider than the line break inside itself instead of running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (int(lines.size()) < limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's start and length are read, as it decides how
        // much text the line takes.
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QString elidedLine(const QString &text, const QFont &font, double width)
{
    if (!(width > 0))
        return text;
    return withoutSpaceBeforeEllipsis(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
}

FittedText fittedText(const QString &text, const QFont &font, double width, int maxLines, int minimumPixelSize)
{
    // A font sized in points reports a pixel size of -1, leaving nothing to count down from, so
    // text and font come back unchanged.
    if (!(width > 0) || text.isEmpty() || font.pixelSize() <= 0)
        return {text, font};
    maxLines = std::max(maxLines, 1);
    QFont sized = font;
    // A minimum above the font's own size is lowered to it, so the loop runs at least once and
    // fills lines.
    const int smallest = std::clamp(minimumPixelSize, 1, font.pixelSize());
    std::vector<std::pair<int, int>> lines;
    for (int size = font.pixelSize(); size >= smallest; --size) {
        sized.setPixelSize(size);
        // One line more than allowed is enough to know it does not fit.
        lines = wrappedLines(text, sized, width, maxLines + 1);
        if (int(lines.size()) <= maxLines)
            return {text, sized};
    }
    // Reached only when the smallest size failed: sized holds that size and lines has maxLines + 1
    // entries, so the indexes below are valid.
    QStringList shown;
    for (int i = 0; i < maxLines - 1; ++i)
        shown << text.mid(lines[i].first, lines[i].second).trimmed();
    // Takes everything to the end of the text, not just this line, so that the elision sees the
    // overflow and adds the ellipsis.
    QString rest = text.mid(lines[maxLines - 1].first);
    // A newline left in the remainder would add lines beyond maxLines.
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    shown << elidedLine(rest, sized, width);
    return {shown.join(QLatin1Char('\n')), sized};
}

} // namespace ostrel
