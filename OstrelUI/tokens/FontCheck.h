#pragma once
// The fonts the window is drawn with must be installed: Inter (text), DejaVu Sans Mono (the monospaced
// style) and Material Icons (glyphs). The application and the gallery refuse to start without them.
#include <QStringList>

namespace ostrel {

// The families of the three that the font database does not have (empty when all are there).
QStringList missingFonts();
// "ostrel: missing fonts: Inter (install fonts-inter)" and the like, one line per missing family.
QString missingFontsMessage(const QString &program, const QStringList &missing);

} // namespace ostrel
