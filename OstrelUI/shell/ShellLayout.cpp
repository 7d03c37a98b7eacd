/*
 * Decides the shell's column, the band above a page and a few sizes from plain values, without
 * keeping state of its own. The OstrelShellLayout methods turn loosely typed QML arguments into
 * C++ types, replacing unusable ones with defaults, and hand them to the free functions.
 */
#include "OstrelUI/shell/ShellLayout.h"

#include "OstrelUI/environment/QmlValues.h"

#include <cmath>

namespace ostrel {

ShellFrame shellFrame(double width, const std::optional<OstrelPaneHold> &hold)
{
    const bool isWide = hold ? hold->decide(OstrelPaneHold::Decision::shell, width, ShellFrame::wideThreshold)
                             : width >= ShellFrame::wideThreshold;
    ShellFrame frame;
    frame.isWide = isWide;
    frame.shell = isWide ? OstrelShell::sidebar : OstrelShell::rail;
    frame.columnWidth = isWide ? ShellFrame::sidebarWidth : ShellFrame::railWidth;
    return frame;
}

PageLead pageLead(OstrelShell shell, bool pushed, bool hasActions)
{
    PageLead lead;
    const bool pushedInRail = pushed && shell == OstrelShell::rail;
    // A pushed page in the rail needs the band for its own back button even without actions;
    // elsewhere only actions reserve it.
    lead.bandHeight = pushedInRail || hasActions ? PageLead::band : 0;
    lead.publishesBack = shell == OstrelShell::sidebar;
    lead.showsOwnBack = pushedInRail;
    return lead;
}

double pageActionsTrailingPadding(PageActionStyle style)
{
    return style == PageActionStyle::bare ? 24 : 15;
}

bool showsShellBackButton(bool isWide, bool hasToolbar, bool hasBackValue)
{
    return isWide && hasToolbar && hasBackValue;
}

double playlistListHeight(double offered)
{
    constexpr double row = 28;
    // An infinite or NaN offer cannot be divided into rows, so it yields a single row.
    if (!std::isfinite(offered))
        return row;
    // Example: 100 offered gives floor(3.57) = 3 rows, so 84; 20 offered gives 0 rows and is
    // raised to 28.
    return std::max(std::floor(offered / row) * row, row);
}

ShellFrame OstrelShellLayout::frame(const QVariant &hold, double width) const
{
    const QVariant plain = plainValue(hold);
    std::optional<OstrelPaneHold> paneHold;
    // Only an exact type match counts as a hold; anything else, including undefined, lets the
    // width alone decide.
    if (plain.metaType() == QMetaType::fromType<OstrelPaneHold>())
        paneHold = plain.value<OstrelPaneHold>();
    return shellFrame(width, paneHold);
}

PageLead OstrelShellLayout::pageLead(int shell, bool pushed, bool hasActions) const
{
    // The range check precedes the cast; an unknown number is treated as tabs, which gets no back
    // control.
    const OstrelShell kind = shell >= 0 && shell <= int(OstrelShell::rail) ? OstrelShell(shell) : OstrelShell::tabs;
    return ostrel::pageLead(kind, pushed, hasActions);
}

double OstrelShellLayout::actionsTrailingPadding(int style) const
{
    // Group and single share the same padding, so every value other than bare can be passed on as
    // group.
    return pageActionsTrailingPadding(style == int(PageActionStyle::bare) ? PageActionStyle::bare
                                                                          : PageActionStyle::group);
}

} // namespace ostrel
