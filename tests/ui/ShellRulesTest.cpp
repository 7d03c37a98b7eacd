// The shell's column by width and through a live resize, the page chrome table, the shell's back
// button, the playlist list's height and the own-process drop check.
#include "OstrelUI/shell/PageChrome.h"
#include "OstrelUI/shell/ShellLayout.h"
#include "OstrelUI/shell/TrackDropCheck.h"
#include "OstrelUI/table/TrackDragPayload.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <limits>
#include <optional>

using namespace ostrel;

// Checks the shell's pure rules mostly through tables of input and expected result, each failure
// naming its row. The live-resize test instead passes one memo through a chain of holds, and the
// drop tests build MIME data by hand and run it through the decoder.
TEST(ShellColumn, sidebarFromEightHundredRailBelow)
{
    const struct {
        double width;
        bool isWide;
        OstrelShell shell;
        double column;
    } cases[] = {{800, true, OstrelShell::sidebar, 220},
                 {799.5, false, OstrelShell::rail, 56},
                 {1600, true, OstrelShell::sidebar, 220},
                 {0, false, OstrelShell::rail, 56}};
    // 800 itself already gives the sidebar. With no hold passed, the width alone decides.
    for (const auto &c : cases) {
        const ShellFrame frame = shellFrame(c.width, std::nullopt);
        EXPECT_EQ(frame.isWide, c.isWide) << c.width;
        EXPECT_EQ(frame.shell, c.shell) << c.width;
        EXPECT_EQ(frame.columnWidth, c.column) << c.width;
    }
}

TEST(ShellColumn, keepsItsFormForTheWholeLiveResize)
{
    // A hold without held answers decides by width and writes the answer to its memo, even though
    // the hold is const. The memo is shared by the holds below, so the order of the calls matters.
    const OstrelPaneHold idle;
    EXPECT_TRUE(shellFrame(900, idle).isWide);
    EXPECT_EQ(idle.memo()->last.at(OstrelPaneHold::Decision::shell), true);

    // The first argument is the set of held answers, the second the memo to go on writing to. With
    // `shell` held as true, 600 and 300 both stay wide.
    const OstrelPaneHold holding(idle.memo()->last, idle.memo()); // the resize starts at 900
    EXPECT_TRUE(shellFrame(600, holding).isWide);
    EXPECT_TRUE(shellFrame(300, holding).isWide);

    // Empty held answers let the width decide again: 600 is below 800, and the memo now says
    // false. The next hold starts from that, so 900 still gives the rail.
    const OstrelPaneHold released({}, idle.memo()); // the resize ended at 600
    EXPECT_FALSE(shellFrame(600, released).isWide);

    // Growing from the rail keeps the rail until release.
    const OstrelPaneHold growing(released.memo()->last, released.memo());
    EXPECT_FALSE(shellFrame(900, growing).isWide);
}

TEST(PageChromeLayout, bandAndBackControlByShell)
{
    const struct {
        OstrelShell shell;
        bool pushed;
        bool hasActions;
        PageLead lead;
    } cases[] = {
        {OstrelShell::tabs, false, false, {0, false, false}},  {OstrelShell::tabs, true, false, {0, false, false}},
        {OstrelShell::tabs, false, true, {40, false, false}},  {OstrelShell::sidebar, false, false, {0, true, false}},
        {OstrelShell::sidebar, true, false, {0, true, false}}, {OstrelShell::sidebar, true, true, {40, true, false}},
        {OstrelShell::rail, false, false, {0, false, false}},  {OstrelShell::rail, false, true, {40, false, false}},
        {OstrelShell::rail, true, false, {40, false, true}},
    };
    // The 40 appears when the page has actions, or on a pushed page beside the rail, whose back
    // control needs the band even without actions. Pushing alone adds no band under tabs or beside
    // the sidebar.
    for (const auto &c : cases) {
        EXPECT_EQ(pageLead(c.shell, c.pushed, c.hasActions), c.lead)
            << int(c.shell) << " pushed " << c.pushed << " actions " << c.hasActions;
    }
    EXPECT_EQ(pageActionsTrailingPadding(PageActionStyle::bare), 24);
    EXPECT_EQ(pageActionsTrailingPadding(PageActionStyle::group), 15);
    EXPECT_EQ(pageActionsTrailingPadding(PageActionStyle::single), 15);
}

TEST(PageChromeLayout, shellDrawsTheBackButtonOnlyBesideAWideSidebarWithAToolbar)
{
    // One argument is turned off at a time, so each condition is shown to be necessary.
    EXPECT_TRUE(showsShellBackButton(true, true, true));
    EXPECT_FALSE(showsShellBackButton(false, true, true)); // rail
    EXPECT_FALSE(showsShellBackButton(true, false, true)); // no toolbar band
    EXPECT_FALSE(showsShellBackButton(true, true, false)); // the page published nothing
}

TEST(PageChromeLayout, windowTitlesCompareTitleAndSubtitle)
{
    OstrelPageChrome chrome;
    chrome.setTitle(QStringLiteral("Albums"));
    // An invalid QVariant stands for no subtitle. It matches a chrome whose subtitle was not set
    // and stops matching once one is.
    EXPECT_TRUE(chrome.sameTitle(QStringLiteral("Albums"), QVariant()));
    EXPECT_FALSE(chrome.sameTitle(QStringLiteral("Albums"), QStringLiteral("312")));
    chrome.setSubtitle(QStringLiteral("312"));
    EXPECT_TRUE(chrome.sameTitle(QStringLiteral("Albums"), QStringLiteral("312")));
    EXPECT_FALSE(chrome.sameTitle(QStringLiteral("Albums"), QVariant()));
    EXPECT_FALSE(chrome.hasActions()); // no actions given
}

TEST(PlaylistList, wholeRowsOfTwentyEightAtLeastOne)
{
    const struct {
        double offered;
        double height;
    } cases[] = {{100, 84},
                 {27, 28},
                 {0, 28},
                 {56, 56},
                 {-10, 28},
                 {std::numeric_limits<double>::quiet_NaN(), 28},
                 {std::numeric_limits<double>::infinity(), 28}};
    // The offer is rounded down to whole rows: 100 / 28 is 3.57, so 3 rows or 84. Offers below one
    // row, negative ones, NaN and infinity all come out as a single row of 28.
    for (const auto &c : cases)
        EXPECT_EQ(playlistListHeight(c.offered), c.height) << c.offered;
}

namespace {

// Reduces ids to their raw strings, in order and with repeats, for comparison with a plain list;
// the kind is dropped.
std::vector<std::string> raw(const std::vector<ItemID> &ids)
{
    std::vector<std::string> out;
    for (const auto &id : ids)
        out.push_back(id.rawValue);
    return out;
}

} // namespace

TEST(TrackDrop, takesThisProcesssTracksInOrderWithDuplicates)
{
    const auto ids =
        std::vector{ItemID::jellyfin("a"), ItemID::jellyfin("b"), ItemID::jellyfin("b"), ItemID::jellyfin("c")};
    QMimeData data;
    // A drop needs two formats side by side: the encoded ids and the token of the process that
    // started the drag.
    data.setData(TrackDragPayload::tracksMimeType, TrackDragPayload::encode(ids));
    data.setData(TrackDragPayload::processMimeType, TrackDragPayload::processToken());
    const auto decoded = TrackDropCheck::decode(&data);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(raw(*decoded), (std::vector<std::string>{"a", "b", "b", "c"}));
    EXPECT_TRUE(TrackDropCheck::instance()->acceptsDrop(&data));
}

TEST(TrackDrop, refusesForeignAndMalformedDrags)
{
    // A valid payload and a valid token, so that each case below spoils just one of the two and
    // the refusal can be traced to it.
    const QByteArray own = TrackDragPayload::encode({ItemID::jellyfin("a")});
    const QByteArray token = TrackDragPayload::processToken();
    const struct {
        const char *what;
        QByteArray tracks;
        // Optional, to tell a drag that lacks the process format from one that carries it with
        // empty bytes.
        std::optional<QByteArray> process;
    } cases[] = {
        {"another process's token", own, QByteArray("0F0F0F0F-0000-4000-8000-000000000000")},
        {"no token", own, std::nullopt},
        {"an empty token", own, QByteArray()},
        {"not JSON", QByteArray("ids=a"), token},
        {"an id of an unknown kind", QByteArray(R"({"ids":[{"kind":"plex","rawValue":"a"}]})"), token},
        {"ids that are not a list", QByteArray(R"({"ids":"a"})"), token},
        {"a payload over the limit", own + QByteArray(TrackDragPayload::maximumBytes, ' '), token},
    };
    // The oversized payload is the valid one padded with spaces, which JSON allows at the end, so
    // its length is the only ground for refusing it.
    for (const auto &c : cases) {
        QMimeData data;
        data.setData(TrackDragPayload::tracksMimeType, c.tracks);
        if (c.process)
            data.setData(TrackDragPayload::processMimeType, *c.process);
        EXPECT_FALSE(TrackDropCheck::decode(&data).has_value()) << c.what;
    }
    // Ids and token are both valid here, but the ids sit under a general text type, which the
    // decoder must not read as tracks.
    QMimeData otherType;
    otherType.setData(QStringLiteral("text/plain"), own);
    otherType.setData(TrackDragPayload::processMimeType, token);
    EXPECT_FALSE(TrackDropCheck::decode(&otherType).has_value());
    EXPECT_FALSE(TrackDropCheck::decode(nullptr).has_value());
}
