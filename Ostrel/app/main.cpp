// The application entry: one running Ostrel per session bus, its composition root and its single
// window.
//
// The automation commands (dev.tolvane.ostrel.Commands1, driven by ostrel-ctl and the desktop file's
// actions) go on the session bus before the name "dev.tolvane.ostrel" is claimed; they reach the
// signed-in session through the process's one PlaybackBridge, which the composition root keeps up to
// date. A second launch asks the running one to bring its window to the front ("Activate") and exits 0;
// a bus that cannot be used is no reason not to start. Closing the
// window quits unless something plays: then audio, downloads and the play-on host go on, and the
// window comes back with a new launch or the media controls' Raise. Ctrl+Q (and MPRIS Quit) quits,
// Ctrl+W closes the window. A password field's accessible interface hides what is typed.
// SIGINT and SIGTERM quit as Ctrl+Q does, so the process exits cleanly when asked. Quitting, by any
// way, takes the window away at once, then ends the session and waits on the event loop for the
// server's answer to the last play reports (the stop report of the track that played), at most
// AppModel::reportWait, before the event loop ends: what is not answered by then the outbox sends at
// the next launch. It refuses
// to start when a font the window is drawn with is missing, saying which package to install, and stops
// with status 1 when the offline index cannot be created at all.
//
// The window's QML compiles on the engine's loader thread while the computer's name is asked, the
// composition root is made and the keyring is read; the window is made as soon as it is compiled, and
// shows its ground until the keyring was read. The session's screens are built once the window's first
// frame has gone to the renderer (or after firstFrameWait without one), so the window appears before
// them.
//
// The window's content is the window root (Ostrel.Screens' RootScreen) over the composition root's
// account store and session, with the window's one sign-in model: its clients come from
// AppModel::makeSignInService, its signed-in account goes to the account store, and it starts with
// the last server address.
#include "Ostrel/app/CommandLine.h"
#include "Ostrel/commands/DBusCommands.h"
#include "Ostrel/commands/PlaybackBridge.h"
#include "Ostrel/session/AppModel.h"
#include "Ostrel/session/InstanceBus.h"
#include "Ostrel/update/DirectUpdates.h"
#include "Ostrel/window/WindowPlacement.h"
#include "OstrelPlatform/system/ComputerName.h"
#include "OstrelScreens/signin/SignInModel.h"
#include "OstrelStore/account/AccountStore.h"
#include "OstrelUI/accessibility/AccessibleUpdateFilter.h"
#include "OstrelUI/accessibility/BridgeWarnings.h"
#include "OstrelUI/controls/buttons/ControlStateAccessible.h"
#include "OstrelUI/controls/fields/PasswordFieldAccessible.h"
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/FontCheck.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QImageReader>
#include <QOpenGLContext>
#include <QPointer>
#include <QPromise>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

namespace {

int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Turns SIGINT/SIGTERM into a call of quit on the event loop (self-pipe; the handler only writes).
void installQuitOnSignals(QCoreApplication &app, std::function<void()> quit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, quit = std::move(quit)] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// Everything the running application holds, made once the computer's name is known.
struct Application {
    std::shared_ptr<ostrel::PlaybackBridge> bridge = ostrel::PlaybackBridge::create();
    std::unique_ptr<ostrel::DBusCommands> commands;
    std::unique_ptr<ostrel::AppModel> model;
    std::unique_ptr<ostrel::SignInModel> signIn; // the window's; goes before the model
    std::unique_ptr<ostrel::DirectUpdates> updates;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<QObject> root; // the window; goes before the engine
    QPointer<QQuickWindow> window;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ostrel::WindowPlacement> placement;
    bool quitRequested = false;
    std::optional<QCoro::Task<void>> quitting;

    void raiseWindow()
    {
        if (!window)
            return;
        window->show();
        window->raise();
        window->requestActivate();
    }

    // The window goes first, before the objects its items read. A screen reader hears nothing of it:
    // the window's items would tell it, one by one, that they show again as they leave the scene, from
    // their destructors.
    void closeWindow()
    {
        ostrel::silenceAccessibleUpdates();
        placement.reset();
        settings.reset();
        if (window)
            window->hide();
        root.reset();
        engine.reset();
        signIn.reset();
    }
};

// The end of the application: the window goes, then the session, whose last play reports are waited
// for (AppModel::quit), then the event loop ends with status.
QCoro::Task<void> quitApplication(Application *application, int status)
{
    application->closeWindow();
    if (application->model)
        co_await application->model->quit();
    QCoreApplication::exit(status);
}

// Every way of quitting comes here, once. Posted: the caller may be what the teardown removes (the
// media controls' object, an item of the window).
void requestQuit(Application *application, int status = 0)
{
    QMetaObject::invokeMethod(
        qGuiApp,
        [application, status] {
            if (application->quitRequested)
                return;
            application->quitRequested = true;
            application->quitting = quitApplication(application, status);
        },
        Qt::QueuedConnection);
}

// Prints why the window could not be made and ends the event loop with status 1 (posted: the loop may
// not run yet).
void failWindow(const QString &why)
{
    std::fprintf(stderr, "ostrel: the window could not be made: %s\n", qPrintable(why));
    QMetaObject::invokeMethod(
        qGuiApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

// How long the session's screens wait for the window's first frame at most (a window that is not
// exposed draws none).
constexpr int firstFrameWait = 500;

// Lets the window root build the session's screens (Main.qml's firstFrameShown) once the first frame
// has gone to the renderer (it draws it while they are built), or after firstFrameWait.
//
// The first frame draws only the window's colour: its content is transparent until then. The render
// loop holds this thread until a newly exposed window's first frame is on screen, and a frame with
// items compiles their shaders (~250 ms on a first launch, when the shader caches are empty); a frame
// of the colour alone compiles none, so the window answers at once and draws its content in the next.
void showSessionAfterFirstFrame(QQuickWindow *window)
{
    QQuickItem *content = window->contentItem();
    content->setOpacity(0);
    auto *once = new QObject(window);
    const auto allow = [window, content, once] {
        content->setOpacity(1);
        if (!window->property("firstFrameShown").toBool())
            window->setProperty("firstFrameShown", true);
        once->deleteLater();
    };
    // afterSynchronizing comes from the render thread: queued to this one.
    QObject::connect(window, &QQuickWindow::afterSynchronizing, once, allow, Qt::QueuedConnection);
    QTimer::singleShot(firstFrameWait, once, allow);
}

// Loads the OpenGL driver on a pooled thread: the scene graph's first window loads it on the main thread
// otherwise, and Mesa's driver (with the LLVM it links) takes ~150 ms to load. A context made and
// dropped there loads it (contexts may be made on any thread: the render thread makes its own); the
// driver stays loaded for the display's connection. The window waits for it, so no two threads set up
// the platform's OpenGL at once.
QFuture<void> loadGraphicsDriver()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> loaded = promise->future();
    promise->start();
    const QString platform = QGuiApplication::platformName();
    const bool openGL = QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL &&
                        (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")));
    if (!openGL) {
        promise->finish();
        return loaded;
    }
    QThreadPool::globalInstance()->start([promise] {
        QOpenGLContext context;
        context.create();
        promise->finish();
    });
    return loaded;
}

QCoro::Task<void> start(Application *application, QFuture<void> graphicsDriver)
{
    application->engine = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine &engine = *application->engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Qt.quit() and Qt.exit() (Ctrl+Q, the Quit item) quit: the engine connects them only for what it
    // loads itself, and the window is made from a component here.
    QObject::connect(&engine, &QQmlEngine::quit, qGuiApp, [application] { requestQuit(application); });
    QObject::connect(&engine, &QQmlEngine::exit, qGuiApp,
                     [application](int status) { requestQuit(application, status); });
    // Gone when the application ends before the window's QML was compiled (the engine goes first).
    QPointer<QQmlComponent> windowComponent = new QQmlComponent(
        &engine, QUrl(QStringLiteral("qrc:/Ostrel/app/qml/Main.qml")), QQmlComponent::Asynchronous, &engine);

    const std::string deviceName = (co_await ostrel::computerName()).toStdString();
    ostrel::AppModel::Options options;
    options.keychainService = ostrel::KeychainCredentialStore::applicationService();
    options.deviceName = deviceName;
    options.systemWatches = true;
    options.bridge = application->bridge;
    options.mpris = ostrel::MprisService::Options{
        .onRaise = [application] { application->raiseWindow(); },
        .onQuit = [application] { requestQuit(application); },
    };
    try {
        application->model = std::make_unique<ostrel::AppModel>(std::move(options));
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        // Posted: without a system bus the name comes at once, before the event loop runs.
        QMetaObject::invokeMethod(
            qGuiApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        co_return;
    }
    ostrel::AppModel *model = application->model.get();
    // The keyring is read while the window's QML compiles.
    QCoro::Task<void> loading = model->load();
    if (ostrel::DBusCommands *commands = application->commands.get()) {
        QObject::connect(model, &ostrel::AppModel::shortcutParametersChanged, commands,
                         &ostrel::DBusCommands::refreshShortcutParameters);
        if (model->live())
            commands->refreshShortcutParameters();
    }
    application->updates = std::make_unique<ostrel::DirectUpdates>();
    application->signIn = std::make_unique<ostrel::SignInModel>(ostrel::SignInModel::Setup{
        .address = model->store().lastServerAddressText(),
        .makeAccount = [model](const QUrl &serverURL) { return model->makeSignInService(serverURL); },
        .onSignedIn = [model](const ostrel::Account &account) { model->store().signIn(account); },
        .copy = {},
        .clock = {},
    });

    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, model, [model](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            model->applicationBecameActive();
    });
    // Closing the window quits only while nothing plays.
    QObject::connect(qGuiApp, &QGuiApplication::lastWindowClosed, model, [model, application] {
        if (!model->isPlaying())
            requestQuit(application);
    });

    // Before the window is built: a screen reader asks for the fields' interfaces while it is being
    // built, and Qt keeps the first one it hands out; a password field's must be ours (it shows no text).
    ostrel::installPasswordFieldAccessibility();
    ostrel::installControlStateAccessibility();
    ostrel::installAccessibleUpdateFilter();
    while (windowComponent && windowComponent->isLoading())
        co_await qCoro(windowComponent.data(), &QQmlComponent::statusChanged);
    co_await graphicsDriver;
    if (!windowComponent)
        co_return;
    if (!windowComponent->isReady()) {
        failWindow(windowComponent->errorString());
        co_return;
    }
    application->root.reset(windowComponent->createWithInitialProperties({
        {QStringLiteral("appModel"), QVariant::fromValue<QObject *>(model)},
        {QStringLiteral("updates"), QVariant::fromValue<QObject *>(application->updates.get())},
        {QStringLiteral("signIn"), QVariant::fromValue<QObject *>(application->signIn.get())},
    }));
    application->window = qobject_cast<QQuickWindow *>(application->root.get());
    if (!application->window) {
        failWindow(windowComponent->errorString());
        co_return;
    }
    // The computer's own settings of the application (not an account's): where its window was.
    application->settings =
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                    QGuiApplication::organizationDomain(), QGuiApplication::applicationName());
    application->placement =
        std::make_unique<ostrel::WindowPlacement>(application->window, application->settings.get());
    application->placement->restore();
    showSessionAfterFirstFrame(application->window);
    co_await std::move(loading);
}

// Large blocks (answer bodies, decoded lists, images) are mapped on their own and go back to the
// system when freed, and a heap's free top is returned from 1 MiB. By default the C library raises the
// mapping threshold to the largest block freed so far (up to 32 MiB), after which such blocks are
// carved from the threads' heaps and stay resident once freed.
void returnLargeBlocksWhenFreed()
{
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    // --help, --version and a wrong option are answered in the terminal, before a display or the bus.
    if (const std::optional<int> answered = ostrel::answerCommandLine(argc, argv))
        return *answered;
    returnLargeBlocksWhenFreed();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setOrganizationDomain(QString::fromLatin1(ostrel::AppModel::bundleIdentifier));
    QGuiApplication::setApplicationVersion(QString::fromStdString(ostrel::AppModel::appVersion()));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ostrel::AppModel::bundleIdentifier));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList missing = ostrel::missingFonts();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(ostrel::missingFontsMessage(QStringLiteral("Ostrel"), missing)));
        return 1;
    }

    Application application;
    // The commands (Activate among them) go on the bus before the name, so a launch that finds the
    // name always finds the object too.
    QDBusConnection bus = QDBusConnection::sessionBus();
    application.commands =
        std::make_unique<ostrel::DBusCommands>(application.bridge, [&application] { application.raiseWindow(); });
    if (bus.isConnected() && !application.commands->registerOn(bus))
        application.commands.reset();
    if (ostrel::InstanceBus::claimName(bus) == ostrel::InstanceBus::Claim::takenByAnother) {
        if (const auto failure = ostrel::InstanceBus::activateRunning(bus)) {
            std::fprintf(stderr, "ostrel: Ostrel is running already but did not come to the front: %s\n",
                         qPrintable(*failure));
            return 1;
        }
        return 0;
    }

    // A screen reader slow to answer for the keys makes Qt's bridge warn at every key: one line is enough.
    const ostrel::BridgeWarningFold bridgeWarnings;
    installQuitOnSignals(app, [&application] { requestQuit(&application); });
    // The image format plugins load on a pooled thread while the window's QML compiles: the first image
    // the window shows (a menu item's check mark) would otherwise load them on the main thread.
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
    ostrel::PortalSettingsReader desktopSettings(ostrel::DesktopSettings::instance());
    QCoro::Task<void> starting = start(&application, loadGraphicsDriver());
    const int status = QGuiApplication::exec();
    // The window goes first (when the loop ended without a quit), then the session (its teardown),
    // then what outlives accounts.
    application.closeWindow();
    application.model.reset();
    application.commands.reset();
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return status;
}
