// ostrel-icon-render DIR: writes Ostrel's icon into DIR as an icon theme's folders do:
// DIR/hicolor/scalable/apps/dev.tolvane.ostrel.svg and DIR/hicolor/NxN/apps/dev.tolvane.ostrel.png for
// each size of appIconSizes. The build runs it; `cmake --install` copies DIR/hicolor to share/icons.
#include "share/icons/AppIconArt.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: ostrel-icon-render DIR (writes DIR/hicolor/…/apps/%s.svg and .png)\n",
                     ostrel::appIconName);
        return 2;
    }
    // Painting into images needs no application object and no display.
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor/");
    const QString name = QString::fromLatin1(ostrel::appIconName);
    const auto fail = [](const QString &what) {
        std::fprintf(stderr, "ostrel-icon-render: cannot write %s\n", qPrintable(what));
        return 1;
    };
    const QString scalable = root + QStringLiteral("scalable/apps/");
    if (!QDir().mkpath(scalable))
        return fail(scalable);
    QFile svg(scalable + name + QStringLiteral(".svg"));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(ostrel::appIconSvg(128).toUtf8()) < 0)
        return fail(svg.fileName());
    svg.close();
    for (const int size : ostrel::appIconSizes) {
        const QString folder = root + QStringLiteral("%1x%1/apps/").arg(size);
        const QString file = folder + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !ostrel::paintAppIcon(size).save(file, "PNG"))
            return fail(file);
    }
    return 0;
}
