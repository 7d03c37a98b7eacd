/*
 * Sorts the arguments in two passes over argv: the first looks only for a request for help or the
 * version, the second checks what is given against two tables of Qt's option names. Help or
 * version therefore wins wherever it stands, even after an option the second pass would refuse.
 * The tables hold the names without dashes, because the second pass strips one or two before it
 * looks a name up. argv itself is left as it is, and an empty result means that the second pass
 * reached the end without a complaint.
 */
#include "Ostrel/app/CommandLine.h"

#include "Ostrel/session/AppModel.h"
#include "Ostrel/session/InstanceBus.h"
#include "OstrelPlatform/system/AppPaths.h"

#include <QFileInfo>
#include <QString>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace ostrel {

namespace {

using namespace std::string_view_literals;

// Qt's options that take a value as the next argument (QGuiApplication's and the X11 platform's).
constexpr std::array qtOptionsWithValue{"platform"sv,
                                        "platformpluginpath"sv,
                                        "platformtheme"sv,
                                        "plugin"sv,
                                        "qwindowgeometry"sv,
                                        "geometry"sv,
                                        "qwindowicon"sv,
                                        "icon"sv,
                                        "qwindowtitle"sv,
                                        "title"sv,
                                        "session"sv,
                                        "display"sv,
                                        "name"sv,
                                        "visual"sv};
// Qt's options that stand alone.
constexpr std::array qtFlags{"reverse"sv, "testability"sv, "nograb"sv, "dograb"sv};

// The length n is deduced from the array, so one function serves both tables although they differ
// in size. A name must match whole and in the same case: "Platform" is not found.
template <std::size_t n>
bool contains(const std::array<std::string_view, n> &names, std::string_view name)
{
    for (const std::string_view known : names)
        if (known == name)
            return true;
    return false;
}

void printUsage()
{
    const AppPaths paths = AppPaths::fromEnvironment();
    // QSettings keeps the computer's own settings (the window's place) in the configuration home's
    // folder named after the organisation, under the application's name.
    const QString configHome = QFileInfo(paths.configDir()).path();
    // configHome is the parent of the application's own configuration folder. The rest is spelled
    // out by hand, since main sets the organisation domain and the application name only after the
    // command line was answered; it must follow the names main gives to QSettings.
    const QString placeFile =
        configHome + QStringLiteral("/%1/Ostrel.conf").arg(QLatin1String(AppModel::bundleIdentifier));
    // The five %s are filled in order: bus name, settings file, window's place, data folder, cache
    // folder. Swapping two arguments would still compile and print the wrong one. The qPrintable
    // buffers are temporaries that live until this statement ends, so they have to stay inside the
    // call.
    std::printf("Usage: ostrel [QT-OPTION]...\n"
                "Ostrel plays the music of a Jellyfin server. It opens its window; sign in there.\n"
                "\n"
                "Options:\n"
                "  --help               print this help and exit\n"
                "  --version            print the version and exit\n"
                "  -reverse             lay the window out from right to left\n"
                "  -platform NAME       where to draw: xcb (X11), wayland or offscreen (also QT_QPA_PLATFORM)\n"
                "  -display DISPLAY     the X display to open (with xcb)\n"
                "Qt's other options are taken too: -platformtheme, -platformpluginpath, -plugin, -session,\n"
                "-qwindowgeometry, -qwindowtitle, -qwindowicon, -name, -visual, -nograb, -dograb, -testability\n"
                "and -qmljsdebugger=.\n"
                "\n"
                "One Ostrel runs per desktop session. It owns the session D-Bus name %s; a second\n"
                "launch brings the running one's window to the front and exits. ostrel-ctl drives the running\n"
                "application from a terminal or a keyboard shortcut: ostrel-ctl pause, ostrel-ctl next, ...\n"
                "(ostrel-ctl --help lists its commands). The desktop entry's actions (Play, Pause, Next, Previous,\n"
                "Favourite) run it.\n"
                "\n"
                "Files:\n"
                "  %s\n"
                "      settings (the Settings page's choices, the last server address, the tables' columns)\n"
                "  %s\n"
                "      the window's size and place on this computer\n"
                "  %s/\n"
                "      offline index (Offline.store), kept music (Downloads/, Transfers/), what played last\n"
                "  %s/\n"
                "      covers (OstrelArtwork/) and streamed music (StreamCache/); safe to delete\n"
                "The account's sign-in (its token) is kept in the desktop's keyring (the Secret Service).\n"
                "\n"
                "Environment:\n"
                "  XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME   move the folders above\n"
                "  OSTREL_DEBUG=1       also write debug lines to standard error (the log goes there)\n",
                InstanceBus::busName, qPrintable(paths.settingsFile()), qPrintable(placeFile),
                qPrintable(paths.dataDir()), qPrintable(paths.cacheDir()));
}

// Says what is wrong with the command line and gives the status of wrong usage.
int refuse(const std::string &sentence)
{
    // The sentence goes in as an argument and not as the format, so a % typed by the user is
    // printed as it is. It must bring its own full stop, as the hint follows directly.
    std::fprintf(stderr, "ostrel: %s Try 'ostrel --help' for the options it takes.\n", sentence.c_str());
    return 2;
}

std::string quoted(std::string_view argument)
{
    return "'" + std::string(argument) + "'";
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    // Values of options are not skipped here: "-title -h" prints the help. When both are asked
    // for, the first one given is answered.
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument(argv[index]);
        if (argument == "--help" || argument == "-h" || argument == "-help") {
            printUsage();
            return 0;
        }
        if (argument == "--version" || argument == "-version") {
            std::printf("Ostrel %s\n", AppModel::appVersion().c_str());
            return 0;
        }
    }
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument(argv[index]);
        // Refuses a word without a dash, a lone "-" and an empty argument. The size is tested
        // first because argument[0] here and argument[1] below are read without another check.
        if (argument.size() < 2 || argument[0] != '-')
            return refuse("it takes no file or other argument, but was given " + quoted(argument) + ".");
        // Qt takes its options with one dash or two.
        std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
        // "--platform" has become "platform" and "-reverse" "reverse"; a bare "--" leaves an empty
        // name and ends as unknown. This option carries its value in the same argument, so it is
        // matched by its beginning and nothing after it is skipped.
        if (name.starts_with("qmljsdebugger="))
            continue;
        if (contains(qtFlags, name))
            continue;
        if (contains(qtOptionsWithValue, name)) {
            if (index + 1 >= argc)
                return refuse("the option " + quoted(argument) + " needs a value after it.");
            // Steps over the value unread, so it may begin with a dash. With "ostrel -platform xcb
            // -reverse" the option is at 1, this moves index to 2 and the loop goes on at 3. With
            // "ostrel -platform" argc is 2, so 1 + 1 >= 2 refuses it above.
            ++index;
            continue;
        }
        return refuse("unknown option " + quoted(argument) + ".");
    }
    return std::nullopt;
}

} // namespace ostrel
