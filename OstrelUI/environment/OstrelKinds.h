#pragma once
// The small enumerations the window's environment carries, each visible in QML under its own name:
// OstrelShell.sidebar, OstrelScheme.dark, OstrelHeroStyle.fading, OstrelTabRole.search.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

namespace OstrelShellKind {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelShell)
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
QML_NAMED_ELEMENT(OstrelTabRole)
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
QML_NAMED_ELEMENT(OstrelScheme)
enum class Scheme { dark, light };
Q_ENUM_NS(Scheme)
} // namespace OstrelSchemeKind
using OstrelScheme = OstrelSchemeKind::Scheme;

namespace OstrelHeroStyleKind {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelHeroStyle)
enum class HeroStyle { scrimmed, fading, wideHeader };
Q_ENUM_NS(HeroStyle)
} // namespace OstrelHeroStyleKind
using OstrelHeroStyle = OstrelHeroStyleKind::HeroStyle;

} // namespace ostrel
