#pragma once
// The small enumerations the window's environment carries. QML reads an enumeration's values only when
// they start with a capital letter, so QML sees each through a singleton of constants of the same name:
// OstrelShell.sidebar, OstrelScheme.dark, OstrelHeroStyle.fading, OstrelTabRole.search (all ints).
#include <QObject>
#include <QQmlEngine>

namespace ostrel {

namespace OstrelShellKind {
Q_NAMESPACE
enum class Shell {
    tabs,    // no window shell around the view
    sidebar, // the page sits beside the full sidebar
    rail,    // the page sits beside the narrow rail
};
Q_ENUM_NS(Shell)
} // namespace OstrelShellKind
using OstrelShell = OstrelShellKind::Shell;

namespace OstrelTabRoleKind {
Q_NAMESPACE
enum class Role {
    main,   // listed in the sidebar's main group
    search, // selected by the sidebar's search field when the user starts typing
    foot,   // listed in the group at the foot of the sidebar
};
Q_ENUM_NS(Role)
} // namespace OstrelTabRoleKind
using OstrelTabRole = OstrelTabRoleKind::Role;

namespace OstrelSchemeKind {
Q_NAMESPACE
enum class Scheme { dark, light };
Q_ENUM_NS(Scheme)
} // namespace OstrelSchemeKind
using OstrelScheme = OstrelSchemeKind::Scheme;

namespace OstrelHeroStyleKind {
Q_NAMESPACE
enum class HeroStyle { scrimmed, fading, wideHeader };
Q_ENUM_NS(HeroStyle)
} // namespace OstrelHeroStyleKind
using OstrelHeroStyle = OstrelHeroStyleKind::HeroStyle;

// clang-format off
class OstrelShellValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelShell)
    QML_SINGLETON
    Q_PROPERTY(int tabs READ tabs CONSTANT)
    Q_PROPERTY(int sidebar READ sidebar CONSTANT)
    Q_PROPERTY(int rail READ rail CONSTANT)
public:
    static int tabs() { return int(OstrelShell::tabs); }
    static int sidebar() { return int(OstrelShell::sidebar); }
    static int rail() { return int(OstrelShell::rail); }
};

class OstrelTabRoleValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelTabRole)
    QML_SINGLETON
    Q_PROPERTY(int main READ main CONSTANT)
    Q_PROPERTY(int search READ search CONSTANT)
    Q_PROPERTY(int foot READ foot CONSTANT)
public:
    static int main() { return int(OstrelTabRole::main); }
    static int search() { return int(OstrelTabRole::search); }
    static int foot() { return int(OstrelTabRole::foot); }
};

class OstrelSchemeValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelScheme)
    QML_SINGLETON
    Q_PROPERTY(int dark READ dark CONSTANT)
    Q_PROPERTY(int light READ light CONSTANT)
public:
    static int dark() { return int(OstrelScheme::dark); }
    static int light() { return int(OstrelScheme::light); }
};

class OstrelHeroStyleValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelHeroStyle)
    QML_SINGLETON
    Q_PROPERTY(int scrimmed READ scrimmed CONSTANT)
    Q_PROPERTY(int fading READ fading CONSTANT)
    Q_PROPERTY(int wideHeader READ wideHeader CONSTANT)
public:
    static int scrimmed() { return int(OstrelHeroStyle::scrimmed); }
    static int fading() { return int(OstrelHeroStyle::fading); }
    static int wideHeader() { return int(OstrelHeroStyle::wideHeader); }
};
// clang-format on

} // namespace ostrel
