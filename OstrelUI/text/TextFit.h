#pragma once
// Cutting and fitting texts to a width, with the ellipsis placed the way a reader expects: a text cut
// where a word ends shows "grow…", never "grow …". The Text items that show the results keep their
// own elide as a safety net; given the same font they lay the text out exactly as computed here.
//
//     text: OstrelControls.elidedLine(root.text, label.font, root.width - 32)
//
// Main thread (fonts).
#include <QFont>
#include <QString>

namespace ostrel {

// The text cut with a trailing ellipsis to fit `width` on one line; unchanged when it fits, or when
// the width is not positive (not laid out yet). Spaces before the ellipsis are dropped.
QString elidedLine(const QString &text, const QFont &font, double width);

struct FittedText {
    QString text; // lines after the first are joined with "\n"
    QFont font;
    bool operator==(const FittedText &) const = default;
};

// The text wrapped into at most `maxLines` lines of `width` (at word boundaries; a word wider than the
// width anywhere), the font shrinking one pixel at a time down to `minimumPixelSize`, the largest size
// at which it fits winning. When it does not fit even then, the last line is cut with an ellipsis. A
// width that is not positive gives the text and font unchanged. The font's size must be in pixels.
FittedText fittedText(const QString &text, const QFont &font, double width, int maxLines, int minimumPixelSize);

} // namespace ostrel
