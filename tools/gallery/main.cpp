// ostrel-gallery: renders every case of the shared controls to PNG files plus an index.html that shows
// them side by side, so a change to a control can be looked at in all its states at once. A QML warning
// printed while a picture is made (a failed assignment, a binding loop, a missing property) fails the run
// and is listed at the end with the picture it came from: a picture made with one may not show what the
// window shows.
#include "GalleryArtworkLoader.h"
#include "GalleryCases.h"
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/FontCheck.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

using namespace ostrel;
using namespace ostrel::gallery;

namespace {

constexpr int frameTimeoutMs = 10000;

struct Options {
    QString out;
    QString only;
    QString scheme = QStringLiteral("dark");
    double scale = 1;
};

void fail(const QString &message)
{
    std::fprintf(stderr, "ostrel-gallery: %s\n", qPrintable(message));
}

// Bad usage: what was wrong, then the hint every tool gives (tools/common/ToolMessages.h); status 2.
int usageError(const QString &message)
{
    fail(message);
    std::fputs("Try 'ostrel-gallery --help' for how to use it.\n", stderr);
    return 2;
}

// The QML warnings of the run, each with the picture being made when it was printed. Main thread only
// (the QML engine warns on the thread it runs on).
struct QmlWarnings {
    QString picture;
    QStringList seen;
    QtMessageHandler previous = nullptr;
};
QmlWarnings qmlWarnings;

bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    const QLatin1String category(context.category ? context.category : "");
    const QLatin1String file(context.file ? context.file : "");
    return category.startsWith(QLatin1String("qt.qml")) || category == QLatin1String("qml") ||
           category == QLatin1String("js") || file.endsWith(QLatin1String(".qml")) ||
           message.contains(QLatin1String(".qml:"));
}

void recordQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQmlWarning(type, context, message))
        qmlWarnings.seen << QStringLiteral("%1: %2").arg(qmlWarnings.picture, message.trimmed());
    if (qmlWarnings.previous)
        qmlWarnings.previous(type, context, message);
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Builds one picture: the state's QML inside a root that sets the environment and a dark backdrop.
QString pictureSource(const GalleryCase &galleryCase, const GalleryState &state, const Options &options)
{
    const bool light = options.scheme == QLatin1String("light");
    return QStringLiteral(R"(import QtQuick
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Gallery
Item {
    width: %1; height: %2
    OstrelEnvironment.scheme: %3
    OstrelEnvironment.scale: %4
    OstrelEnvironment.artworkLoader: galleryLoader
    Rectangle { anchors.fill: parent; color: "%5" }
    %6
}
)")
        .arg(galleryCase.width)
        .arg(galleryCase.height)
        .arg(light ? QStringLiteral("OstrelScheme.light") : QStringLiteral("OstrelScheme.dark"))
        .arg(options.scale)
        .arg(light ? QStringLiteral("#30291f") : QStringLiteral("#19150e"))
        .arg(state.qml);
}

// The item named `name` in the tree under `root` (root included), or none.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Lets what the cases left running end before the process does: a case's artwork reads and palette
// samples, cancelled as the case goes, finish on the worker pool and come back through the event loop,
// which frees their coroutines.
void settleLeftoverWork()
{
    const QDeadlineTimer limit(5000);
    do {
        QThreadPool::globalInstance()->waitForDone(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0 && !limit.hasExpired());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Renders the window and returns its picture; none when no frame came in time. With an item to hover,
// the mouse is moved onto its centre once the window is shown and laid out (no button held), so it
// shows its hover look in the picture.
std::optional<QImage> render(QQuickWindow &window, QQuickItem *hovered, int settleMs)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window.show();
    window.requestUpdate();
    limit.start(frameTimeoutMs);
    loop.exec();
    if (!limit.isActive())
        return std::nullopt;
    if (settleMs > 0) {
        QEventLoop settle;
        QTimer::singleShot(settleMs, &settle, &QEventLoop::quit);
        settle.exec();
    }
    if (hovered) {
        // From a corner of the window to the item: hover follows the pointer's moves.
        const QPointF centre = hovered->mapToScene(QPointF(hovered->width() / 2, hovered->height() / 2));
        for (const QPointF point : {QPointF(0, 0), centre}) {
            QMouseEvent move(QEvent::MouseMove, point, point, window.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &move);
        }
    }
    QImage image = window.grabWindow();
    window.hide();
    return image.isNull() ? std::nullopt : std::optional(image);
}

bool writePicture(const QString &path, const QImage &image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (!image.save(&file, "PNG") || !file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display the pictures are made offscreen; they never need one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pictures show hover looks as on a desktop with a mouse, whatever the platform's own hint
    // (the offscreen platform turns hover effects off).
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_HOVER_ENABLED"))
        qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ostrel-gallery"));

    QStringList caseNames;
    for (const auto &galleryCase : galleryCases())
        caseNames << galleryCase.name;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders every case of the shared controls to PNG files and an index.html.\n"
                       "Cases: %1")
            .arg(caseNames.join(QStringLiteral(", "))));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures (required)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Render only this case."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption schemeOption(QStringLiteral("scheme"),
                                          QStringLiteral("Colour scheme: light or dark (default dark)."),
                                          QStringLiteral("light|dark"), QStringLiteral("dark"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("Layout scale of the window, 1 to 1.45 (default 1)."),
                                         QStringLiteral("S"), QStringLiteral("1"));
    parser.addOptions({outOption, onlyOption, schemeOption, scaleOption});
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().front()));

    Options options;
    options.out = parser.value(outOption);
    options.only = parser.value(onlyOption);
    options.scheme = parser.value(schemeOption);
    bool scaleReads = false;
    options.scale = parser.value(scaleOption).toDouble(&scaleReads);
    if (options.out.isEmpty()) {
        return usageError(QStringLiteral("--out DIR is required"));
    }
    if (options.scheme != QLatin1String("light") && options.scheme != QLatin1String("dark")) {
        return usageError(QStringLiteral("--scheme must be light or dark, not %1").arg(options.scheme));
    }
    if (!scaleReads || !(options.scale >= 1 && options.scale <= 1.45)) {
        return usageError(
            QStringLiteral("--scale must be a number from 1 to 1.45, not %1").arg(parser.value(scaleOption)));
    }
    if (!options.only.isEmpty() && !caseNames.contains(options.only)) {
        return usageError(
            QStringLiteral("no case named %1; cases: %2").arg(options.only, caseNames.join(QStringLiteral(", "))));
    }
    const QStringList missing = missingFonts();
    if (!missing.isEmpty()) {
        fail(missingFontsMessage(QStringLiteral("ostrel-gallery"), missing).remove(QStringLiteral("ostrel-gallery: ")));
        return 1;
    }
    if (!QDir().mkpath(options.out)) {
        fail(
            QStringLiteral("cannot create the folder %1 for the pictures; check that its parent exists and is writable")
                .arg(options.out));
        return 1;
    }

    qmlWarnings.previous = qInstallMessageHandler(recordQmlWarning);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    GalleryArtworkLoader loader;
    engine.rootContext()->setContextProperty(QStringLiteral("galleryLoader"), &loader);

    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ostrel gallery</title>\n"
                                  "<style>body{background:#222;color:#eee;font-family:sans-serif}"
                                  "figure{display:inline-block;margin:8px;vertical-align:top}"
                                  "figcaption{font-size:12px}</style></head><body>\n");
    html += QStringLiteral("<h1>Ostrel gallery (%1, scale %2)</h1>\n").arg(options.scheme).arg(options.scale);
    int failures = 0;
    for (const auto &galleryCase : galleryCases()) {
        if (!options.only.isEmpty() && galleryCase.name != options.only)
            continue;
        html += QStringLiteral("<h2>%1</h2>\n<div>\n").arg(htmlEscaped(galleryCase.name));
        for (const auto &state : galleryCase.states) {
            const QString label = galleryCase.name + QLatin1Char('/') + state.name;
            qmlWarnings.picture = label;
            QQmlComponent component(&engine);
            component.setData(pictureSource(galleryCase, state, options).toUtf8(),
                              QUrl(QStringLiteral("gallery:/%1.qml").arg(galleryCase.name)));
            if (component.isLoading()) {
                QEventLoop loop;
                QTimer::singleShot(frameTimeoutMs, &loop, &QEventLoop::quit);
                QObject::connect(&component, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
                loop.exec();
            }
            std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
            auto *item = qobject_cast<QQuickItem *>(object.get());
            if (!item) {
                fail(QStringLiteral("case %1 failed: %2").arg(label, component.errorString().trimmed()));
                ++failures;
                continue;
            }
            QQuickWindow window;
            window.setColor(Qt::black);
            window.resize(galleryCase.width, galleryCase.height);
            item->setParentItem(window.contentItem());
            // Mirrored from the window's root, as the application's window is, so that its pop-ups in
            // the window's overlay mirror too.
            bool mirrored = true;
            for (const QString &property :
                 {QStringLiteral("LayoutMirroring.enabled"), QStringLiteral("LayoutMirroring.childrenInherit")}) {
                if (state.rightToLeft)
                    mirrored = QQmlProperty(window.contentItem(), property, qmlContext(item)).write(true) && mirrored;
            }
            if (!mirrored) {
                fail(QStringLiteral("case %1 failed: its window cannot be laid out right to left").arg(label));
                ++failures;
                item->setParentItem(nullptr);
                continue;
            }
            QQuickItem *target = nullptr;
            if (!state.hoverOver.isEmpty()) {
                target = findItem(item, state.hoverOver);
                if (!target) {
                    fail(QStringLiteral("case %1 failed: no item named %2 to hover").arg(label, state.hoverOver));
                    ++failures;
                    item->setParentItem(nullptr);
                    continue;
                }
            }
            // Hover looks that ease in (the hover lift) are pictured at their end: no motion while hovering.
            DesktopSettings::instance()->setReduceMotion(target != nullptr);
            const auto image = render(window, target, state.settleMs);
            item->setParentItem(nullptr);
            if (!image) {
                fail(QStringLiteral("case %1 failed: no frame within %2 ms").arg(label).arg(frameTimeoutMs));
                ++failures;
                continue;
            }
            const QString file = QStringLiteral("%1-%2-%3.png").arg(galleryCase.name, state.name, options.scheme);
            if (!writePicture(QDir(options.out).filePath(file), *image)) {
                ++failures;
                continue;
            }
            html += QStringLiteral("<figure><img src=\"%1\"><figcaption>%2</figcaption></figure>\n")
                        .arg(htmlEscaped(file), htmlEscaped(state.name));
        }
        html += QStringLiteral("</div>\n");
    }
    settleLeftoverWork();
    html += QStringLiteral("</body></html>\n");
    QSaveFile index(QDir(options.out).filePath(QStringLiteral("index.html")));
    if (!index.open(QIODevice::WriteOnly) || index.write(html.toUtf8()) < 0 || !index.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(index.fileName(), index.errorString()));
        return 1;
    }
    if (!qmlWarnings.seen.isEmpty()) {
        fail(QStringLiteral("%1 QML warning(s) while making the pictures:").arg(qmlWarnings.seen.size()));
        for (const QString &warning : std::as_const(qmlWarnings.seen))
            std::fprintf(stderr, "  %s\n", qPrintable(warning));
    }
    return failures == 0 && qmlWarnings.seen.isEmpty() ? 0 : 1;
}
