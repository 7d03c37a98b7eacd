// The column browser's rules, and the type-to-select centre's choice of keys, target and rows.
#include "OstrelUI/browser/BrowserRules.h"
#include "OstrelUI/table/TypeSelectCenter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace ostrel;

TEST(ColumnBrowser, shownHeightStaysWithin140AndTheMaximum)
{
    // The lower bound of 140 is stronger than the maximum: with a maximum of 120, a height of 300
    // still gives 140. A height that is not a number also falls back to 140.
    const struct {
        double height, maximum, shown;
    } cases[] = {{100, 400, 140},
                 {500, 400, 400},
                 {250, 400, 250},
                 {300, 120, 140},
                 {std::numeric_limits<double>::quiet_NaN(), 400, 140}};
    for (const auto &c : cases)
        EXPECT_EQ(browserRules::shownHeight(c.height, c.maximum), c.shown) << c.height << " " << c.maximum;
}

TEST(ColumnBrowser, arrowsStepThroughFirstRowPinnedRowsAndItems)
{
    const std::vector<std::string> pinned{"p1"};
    const std::vector<std::string> items{"a", "b"};
    // Targets are positions in one sequence: 0 is the first row, then come the pinned rows, then
    // the items. With "p1" pinned, "p1" is 1, "a" is 2 and "b" is 3, so going up from "a" gives 1.
    // Without pinned rows, 1 is "a". No selection stands for the first row, and a step past either
    // end gives no target.
    const struct {
        const char *name;
        std::optional<std::string> selection;
        std::vector<std::string> pinned;
        int delta;
        std::optional<std::size_t> target;
    } cases[] = {
        {"up on the first row", std::nullopt, pinned, -1, std::nullopt},
        {"down from the first row to the pinned row", std::nullopt, pinned, +1, 1},
        {"down from the first row without pinned rows", std::nullopt, {}, +1, 1},
        {"down on the last item", std::string("b"), pinned, +1, std::nullopt},
        {"up from an item", std::string("a"), pinned, -1, 1},
        {"an unknown selection counts as the first row", std::string("zz"), pinned, +1, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(browserRules::stepTarget(c.selection, c.pinned, items, c.delta), c.target) << c.name;
}

TEST(ColumnBrowser, scrollsJustEnoughToShowTheSelection)
{
    using browserRules::Scroll;
    // A selection that was not reached by a step (stepped 0) is placed two rows below the top when
    // it is out of view: row 14 scrolls to 12, while row 1 stops at 0 instead of going to -1. A
    // stepped selection scrolls only until its own row touches the edge it was stepped towards:
    // the bottom for +1, the top for -1.
    const struct {
        const char *name;
        std::optional<std::size_t> selected, first, last;
        int stepped;
        Scroll scroll;
    } cases[] = {
        {"no selection among the items", std::nullopt, 0, 9, 0, {}},
        {"a visible selection", 4, 0, 9, 0, {}},
        {"a clicked selection out of view: two rows above it", 14, 0, 9, 0, {Scroll::Kind::top, 12}},
        {"near the top", 1, 5, 9, 0, {Scroll::Kind::top, 0}},
        {"stepped below the view", 10, 0, 9, +1, {Scroll::Kind::bottom, 10}},
        {"stepped above the view", 4, 5, 14, -1, {Scroll::Kind::top, 4}},
        {"nothing visible, stepping up", 3, std::nullopt, std::nullopt, -1, {Scroll::Kind::top, 3}},
        {"nothing visible, stepping down", 3, std::nullopt, std::nullopt, +1, {Scroll::Kind::bottom, 3}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(browserRules::scrollToSelection(c.selected, c.first, c.last, c.stepped), c.scroll) << c.name;
}

namespace {

// A window with registered lists, and a clock the test moves.
struct TypeSelectFixture : ::testing::Test {
    // Activation arrives through the event loop, so this waits for it, for at most 100 rounds.
    // Items in the window can only gain active focus once the window itself has the focus. If the
    // assertion fails, the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        window.resize(400, 400);
        window.show();
        window.requestActivate();
        for (int i = 0; i < 100 && QGuiApplication::focusWindow() != &window; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(QGuiApplication::focusWindow(), &window);
        // The centre is shared by all the tests here, so each one sets the clock and the pause
        // state afresh and takes nothing over from the test before.
        center->setClockForTesting([this] { return now; });
        center->setPaused(false);
    }
    void TearDown() override
    {
        // The lists go first, while the window that holds their views still exists. The clock must
        // then be taken out of the shared centre, because its lambda captures this fixture, which
        // is about to be destroyed.
        lists.clear();
        center->setClockForTesting({});
    }

    // Adds a list whose view covers `area` in window coordinates. The view belongs to the window's
    // content item and the list to `lists`, so the returned pointer is valid only until its entry
    // is erased or cleared. The order of the calls matters: until a click chooses another, the
    // list added first is the target.
    TypeSelectList *addList(QRectF area)
    {
        auto *view = new QQuickItem(window.contentItem());
        view->setPosition(area.topLeft());
        view->setSize(area.size());
        auto list = std::make_unique<TypeSelectList>();
        list->setView(view);
        TypeSelectList *raw = list.get();
        // Records which list asked as well as the row, in the order of the requests.
        QObject::connect(raw, &TypeSelectList::selectRequested, [this, raw](int row) {
            selected.push_back({raw, row});
        });
        lists.push_back(std::move(list));
        return raw;
    }

    // Sends one key press straight to the centre and returns whether the centre took it. Without
    // an explicit key, the code comes from the first character in upper case, as Qt numbers its
    // letter keys: "b" gives 0x42, which is Qt::Key_B. Keys without text, such as the arrows, must
    // be passed explicitly.
    bool type(const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int key = 0)
    {
        QKeyEvent event(QEvent::KeyPress, key != 0 ? key : (text.isEmpty() ? 0 : text.at(0).toUpper().unicode()),
                        modifiers, text);
        return center->handleKey(&window, event);
    }

    TypeSelectCenter *center = TypeSelectCenter::shared();
    QQuickWindow window;
    // Stands still unless a test moves it, so keys typed without a change to it count as typed at
    // the same moment.
    Date now{1000};
    std::vector<std::unique_ptr<TypeSelectList>> lists;
    std::vector<std::pair<TypeSelectList *, int>> selected;
};

// A list whose keys come from a C++ source.
struct NameSource : QObject, TypeSelectSource {
    std::vector<std::optional<std::string>> names;
    int64_t typeSelectCount() const override { return int64_t(names.size()); }
    // An absent name means the row has no key to match. The row is not checked here, so it must
    // lie between 0 and the count less one.
    std::optional<std::string> typeSelectKey(int64_t row) const override { return names[std::size_t(row)]; }
};

} // namespace

TEST_F(TypeSelectFixture, keystrokesWithinASecondJoinOnePrefix)
{
    // The names cover leading spaces, an accent and a row without a name. The keys fall at 1000,
    // 1000.5, 1001.5 and 1001.6 seconds: "b" grows to "be", the gap of exactly 1.0 starts a new
    // prefix "e", and the last key makes "ex", which fits no row.
    NameSource source;
    source.names = {"Bravo", std::nullopt, "  Beta", "Ébène", "Charlie"};
    TypeSelectList *list = addList({0, 0, 400, 400});
    list->setSource(&source);
    ASSERT_EQ(center->target(), list);

    EXPECT_TRUE(type("b"));
    now = now + 0.5;
    EXPECT_TRUE(type("e"));
    EXPECT_EQ(center->prefixText(), "be");
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected.back().second, 2); // trimmed "Beta" (the absent name never matches)
    now = now + 1.0;
    EXPECT_TRUE(type("e"));               // a pause of a second starts over
    EXPECT_EQ(selected.back().second, 3); // "Ébène", folded
    now = now + 0.1;
    EXPECT_TRUE(type("x")); // no match: taken, nothing selected
    EXPECT_EQ(selected.size(), 3u);
}

TEST_F(TypeSelectFixture, spaceCountsOnlyWithinAPrefix)
{
    NameSource source;
    source.names = {"Big Star", "Bigfoot"};
    TypeSelectList *list = addList({0, 0, 400, 400});
    list->setSource(&source);
    // With no prefix begun, the space is refused and stays available to others, for example to
    // press a focused button.
    EXPECT_FALSE(type(" ", Qt::NoModifier, Qt::Key_Space));
    EXPECT_TRUE(type("b"));
    EXPECT_TRUE(type("i"));
    EXPECT_TRUE(type("g"));
    EXPECT_TRUE(type(" ", Qt::NoModifier, Qt::Key_Space));
    // The row alone would not show that the space was added, since "big" already fits row 0. The
    // prefix text is therefore checked as well.
    EXPECT_EQ(center->prefixText(), "big ");
    EXPECT_EQ(selected.back().second, 0);
}

TEST_F(TypeSelectFixture, keysThatAreNotTyping)
{
    NameSource source;
    source.names = {"Alpha"};
    TypeSelectList *list = addList({0, 0, 400, 400});
    list->setSource(&source);
    EXPECT_FALSE(type("a", Qt::ControlModifier));
    EXPECT_FALSE(type("a", Qt::AltModifier));
    // Shift only changes the case of a letter, so unlike Control and Alt it still counts as
    // typing.
    EXPECT_TRUE(type("A", Qt::ShiftModifier));
    EXPECT_FALSE(type("\t", Qt::NoModifier, Qt::Key_Tab));
    EXPECT_FALSE(type("", Qt::NoModifier, Qt::Key_F5));
    EXPECT_FALSE(type("", Qt::NoModifier, Qt::Key_Up)); // the list does not step
    center->setPaused(true);
    EXPECT_FALSE(type("a"));
    // Unpaused again, so that the next refusal can only come from the hidden view.
    center->setPaused(false);
    list->view()->setVisible(false); // a hidden target takes no keys, and stays the target
    EXPECT_FALSE(type("a"));
    EXPECT_EQ(center->target(), list);
}

TEST_F(TypeSelectFixture, arrowsStepAListThatSteps)
{
    TypeSelectList *list = addList({0, 0, 400, 400});
    // Without this flag the arrow keys are refused, as the test above shows for Up.
    list->setHasStep(true);
    std::vector<int> steps;
    QObject::connect(list, &TypeSelectList::stepRequested, [&](int delta) { steps.push_back(delta); });
    EXPECT_TRUE(type("", Qt::NoModifier, Qt::Key_Down));
    EXPECT_TRUE(type("", Qt::NoModifier, Qt::Key_Up));
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));

    // A control of its own holds the keyboard focus: inside the list's view the list still steps;
    // outside it (a sidebar row, a grid cell) the arrows are the control's.
    auto *inside = new QQuickItem(list->view());
    auto *outside = new QQuickItem(window.contentItem());
    for (QQuickItem *control : {inside, outside})
        control->setActiveFocusOnTab(true);
    inside->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(type("", Qt::NoModifier, Qt::Key_Down));
    outside->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(outside->hasActiveFocus());
    EXPECT_FALSE(type("", Qt::NoModifier, Qt::Key_Down));
    EXPECT_EQ(steps, (std::vector<int>{1, -1, 1}));
    // The point lies inside the 400 by 400 list, and the click outweighs the focus that `outside`
    // still holds. The next click, at 500, 500, misses the list, so the arrows belong to the
    // focused control again and no step is added.
    center->handleClick(&window, {200, 200}); // the list clicked since: it steps again
    EXPECT_TRUE(type("", Qt::NoModifier, Qt::Key_Down));
    center->handleClick(&window, {500, 500}); // then a click elsewhere
    EXPECT_FALSE(type("", Qt::NoModifier, Qt::Key_Down));
    EXPECT_EQ(steps, (std::vector<int>{1, -1, 1, 1}));
    delete outside;
    delete inside;
}

TEST_F(TypeSelectFixture, aCountOfZeroOrLessMatchesNothing)
{
    TypeSelectList *list = addList({0, 0, 400, 400});
    // The list has no source, only a count. The key is still taken as typing, but a negative count
    // must not lead to any row being asked for.
    list->setCount(-3);
    EXPECT_TRUE(type("a"));
    EXPECT_TRUE(selected.empty());
}

TEST_F(TypeSelectFixture, aClickChoosesTheSmallestListUnderIt)
{
    // No click has happened yet, so the list registered first is the target. The point 60, 60 lies
    // in both lists and goes to the 100 by 100 one; 300, 300 lies only in the outer one.
    TypeSelectList *outer = addList({0, 0, 400, 400});
    TypeSelectList *inner = addList({50, 50, 100, 100});
    EXPECT_EQ(center->target(), outer);
    center->handleClick(&window, QPointF(60, 60));
    EXPECT_EQ(center->target(), inner);
    center->handleClick(&window, QPointF(300, 300));
    EXPECT_EQ(center->target(), outer);
    center->handleClick(&window, QPointF(900, 900)); // outside every list: no change
    EXPECT_EQ(center->target(), outer);
}

TEST_F(TypeSelectFixture, aListThatGoesAwayIsDropped)
{
    TypeSelectList *first = addList({0, 0, 400, 400});
    TypeSelectList *second = addList({0, 0, 200, 200});
    EXPECT_EQ(center->target(), first);
    // The list object itself stays in `lists`; without a view it just can't be the target any
    // more.
    delete first->view(); // its view goes away: the next list takes the keys
    EXPECT_TRUE(type("a"));
    EXPECT_EQ(center->target(), second);
    // This destroys the second list, so `second` must not be dereferenced from here on. The first
    // has no view left, which is why the last key finds no target.
    lists.erase(lists.begin() + 1);
    EXPECT_FALSE(center->isRegistered(second));
    EXPECT_FALSE(type("a"));
}
