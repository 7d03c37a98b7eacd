#pragma once
// The window shell's width rules and page chrome, as pure functions and the QML singleton
// OstrelShellLayout that the shell's QML binds to.
//
// Column: the full sidebar (220 wide) from a width of 800 up, the icon rail (56 wide) below. The
// decision goes through the shell's pane hold (kind `shell`), so it does not change while the window
// is being live-resized; without a hold it follows the width.
//
// Page chrome: a page publishes its title, its actions and whether it was pushed through the attached
// OstrelPageChrome; the shell reads it from the current page of the selected tab and lays out:
//   shell    pushed  band above the page        back control
//   tabs     any     40 only with actions       none
//   sidebar  any     40 only with actions       a back button beside the sidebar (disabled unless pushed)
//   rail     false   40 only with actions       none
//   rail     true    40                         a back button at the page's top leading corner
// The back button beside the sidebar is drawn only while the shell has a toolbar band and the sidebar
// is wide. Main thread only.
#include "OstrelUI/environment/OstrelKinds.h"
#include "OstrelUI/layout/OstrelPaneHold.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

class ShellFrame {
    Q_GADGET
    QML_VALUE_TYPE(shellFrame)
    Q_PROPERTY(bool isWide MEMBER isWide CONSTANT)
    Q_PROPERTY(int shell READ shellValue CONSTANT)
    Q_PROPERTY(double columnWidth MEMBER columnWidth CONSTANT)

public:
    static constexpr double wideThreshold = OstrelPaneHold::wideThreshold;
    static constexpr double sidebarWidth = 220;
    static constexpr double railWidth = 56;
    static constexpr double toolbarBand = 60; // the page's top inset under the toolbar band

    bool isWide = false;
    OstrelShell shell = OstrelShell::rail;
    double columnWidth = railWidth;

    int shellValue() const { return int(shell); }
    bool operator==(const ShellFrame &) const = default;
};

// The column for a width, through the hold when there is one (the answer is recorded in its memo).
ShellFrame shellFrame(double width, const std::optional<OstrelPaneHold> &hold);

enum class PageActionStyle { group, single, bare };

class PageLead {
    Q_GADGET
    QML_VALUE_TYPE(pageLead)
    Q_PROPERTY(double bandHeight MEMBER bandHeight CONSTANT)
    Q_PROPERTY(bool publishesBack MEMBER publishesBack CONSTANT)
    Q_PROPERTY(bool showsOwnBack MEMBER showsOwnBack CONSTANT)

public:
    static constexpr double band = 40;

    double bandHeight = 0;      // reserved above the page for the back button and the actions
    bool publishesBack = false; // the shell draws a back button beside the sidebar
    bool showsOwnBack = false;  // the page's own back button at its top leading corner
    bool operator==(const PageLead &) const = default;
};

PageLead pageLead(OstrelShell shell, bool pushed, bool hasActions);
// Trailing padding of a page's actions row: 24 for bare actions, 15 otherwise.
double pageActionsTrailingPadding(PageActionStyle style);
// Whether the shell draws the back button a page published (sidebar layout only).
bool showsShellBackButton(bool isWide, bool hasToolbar, bool hasBackValue);
// The playlist list's height in the space offered: whole 28-high rows, at least one.
double playlistListHeight(double offered);

class OstrelShellLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double sidebarWidth READ sidebarWidth CONSTANT)
    Q_PROPERTY(double railWidth READ railWidth CONSTANT)
    Q_PROPERTY(double toolbarBand READ toolbarBand CONSTANT)

public:
    static double sidebarWidth() { return ShellFrame::sidebarWidth; }
    static double railWidth() { return ShellFrame::railWidth; }
    static double toolbarBand() { return ShellFrame::toolbarBand; }

    // `hold` is OstrelEnvironment.paneHold (undefined for none).
    Q_INVOKABLE ostrel::ShellFrame frame(const QVariant &hold, double width) const;
    // `shell` an OstrelShell value, `style` 0 group, 1 single, 2 bare.
    Q_INVOKABLE ostrel::PageLead pageLead(int shell, bool pushed, bool hasActions) const;
    Q_INVOKABLE double actionsTrailingPadding(int style) const;
    Q_INVOKABLE bool showsBackButton(bool isWide, bool hasToolbar, bool hasBackValue) const
    {
        return showsShellBackButton(isWide, hasToolbar, hasBackValue);
    }
    Q_INVOKABLE double playlistListHeight(double offered) const { return ostrel::playlistListHeight(offered); }
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::ShellFrame)
Q_DECLARE_METATYPE(ostrel::PageLead)
