// The application entry: starts the Qt Quick application and its single window.
// SIGINT and SIGTERM end the event loop normally, so the process exits cleanly when asked.
// It refuses to start when a font the window is drawn with is missing, saying which package to install.
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/FontCheck.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSocketNotifier>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)

namespace {

int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Turns SIGINT/SIGTERM into a normal quit of the event loop (self-pipe; the handler only writes).
void installQuitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("dev.tolvane.ostrel"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList missing = ostrel::missingFonts();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(ostrel::missingFontsMessage(QStringLiteral("Ostrel"), missing)));
        return 1;
    }
    installQuitOnSignals(app);
    ostrel::PortalSettingsReader desktopSettings(ostrel::DesktopSettings::instance());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/app/qml/Main.qml")));
    return QGuiApplication::exec();
}
