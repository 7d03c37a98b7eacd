// The engine core's pure decisions, case by case: where a remix cuts the queued audio, and which items
// the playhead crossed between two ticks.
#include "OstrelAudio/engine/ItemReports.h"
#include "OstrelAudio/engine/RemixCut.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Every span starts its item at position 0, even the second span of the same item, so two spans of
// one item differ only in outStart and frames.
MixSpan plainSpan(int64_t outStart, int64_t frames, int64_t item)
{
    return {outStart, frames, MixPosition::plain(item, 0)};
}

// One crossfade may be spread over several spans, and fadeDone says how far into it this span
// begins. A span at 20000 with fadeDone 4000 therefore belongs to a crossfade whose first frame is
// 20000 - 4000 = 16000.
MixSpan fadeSpan(int64_t outStart, int64_t frames, int64_t outgoing, int64_t incoming, int64_t fadeDone)
{
    MixPosition start = MixPosition::plain(outgoing, 0);
    start.secondary = incoming;
    start.fadeDone = fadeDone;
    // The total is 8000 whatever the span's own length, so a test may queue just part of a
    // crossfade, such as the 1000 frames used for itemsHeard below.
    start.fadeTotal = 8000;
    return {outStart, frames, start};
}

TEST(EngineRulesTest, theRemixCutKeepsTheHeadRoomAndPlansACrossfadeAgainOnlyBeforeItIsHeard)
{
    // Item 0 up to 16000, a crossfade into item 1 over 16000..24000, item 1 up to 32000.
    Timeline timeline;
    timeline.spans = {plainSpan(0, 8000, 0), plainSpan(8000, 8000, 0), fadeSpan(16000, 4000, 0, 1, 0),
                      fadeSpan(20000, 4000, 0, 1, 4000), plainSpan(24000, 8000, 1)};
    // An empty `from` means that no queued frame is touched by the change. In the expected cut, an
    // empty flushFrom leaves the queued audio alone, and dropFade says whether the fade has to be
    // planned again.
    struct Case {
        const char *name;
        std::optional<int64_t> from;
        bool transitionChanged;
        int64_t playhead;
        RemixCut cut;
    };
    // The cut is never earlier than playhead + head-room: from 0 at playhead 4000 gives 5200.
    // Inside a crossfade a transition change moves the cut back to the first frame, from 20000 to
    // 16000, but not once the playhead is past it: at 17000 the crossfade is being heard, so the
    // cut stays at 20000 and the fade is kept.
    const std::vector<Case> cases = {
        {"nothing queued involves a gain change: the mixer takes the items in place",
         std::nullopt,
         false,
         0,
         {std::nullopt, false}},
        {"nothing queued involves a transition change: the fade is planned again",
         std::nullopt,
         true,
         0,
         {std::nullopt, true}},
        {"a gain change well ahead cuts where it begins", 24000, false, 0, {24000, false}},
        {"a gain change under the playhead cuts after the head-room", 0, false, 4000, {4000 + 1200, false}},
        {"a gain change from the end of the queued audio flushes nothing", 32000, false, 0, {std::nullopt, false}},
        {"a transition change inside a crossfade not yet heard cuts at its first frame", 20000, true, 0, {16000, true}},
        {"a transition change inside a crossfade already heard keeps it", 20000, true, 17000, {20000, false}},
        {"a transition change outside any crossfade plans the next one again", 8000, true, 0, {8000, true}},
        {"a transition change past the queued audio flushes nothing and plans the fade again",
         40000,
         true,
         0,
         {std::nullopt, true}},
    };
    for (const Case &c : cases) {
        // outFrame is the end of the last span, 24000 + 8000 = 32000. A change from there or
        // beyond has no queued frame left to flush.
        const RemixCut cut = cutForRemix({.request = {.fromFrame = c.from, .transitionChanged = c.transitionChanged},
                                          .playhead = c.playhead,
                                          .outFrame = 32000,
                                          .headRoomFrames = 1200,
                                          .timeline = &timeline});
        EXPECT_EQ(cut.flushFrom, c.cut.flushFrom) << c.name;
        EXPECT_EQ(cut.dropFade, c.cut.dropFade) << c.name;
    }
    // With outFrame 0 even a change from frame 0 begins at the end of the queue, so the result is
    // the default cut.
    const Timeline empty;
    EXPECT_EQ(cutForRemix({.request = {.fromFrame = 0}, .outFrame = 0, .timeline = &empty}), (RemixCut{}))
        << "nothing queued at all flushes nothing";
}

TEST(EngineRulesTest, theRemixStartsAtTheFirstQueuedSpanOfTheChangedItemOrWhereItsNewFadeBegins)
{
    // Item 0 lies over 0..16000 in two spans, item 1 over 16000..24000 and item 2 over
    // 24000..32000.
    Timeline timeline;
    timeline.spans = {plainSpan(0, 8000, 0), plainSpan(8000, 8000, 0), plainSpan(16000, 8000, 1),
                      plainSpan(24000, 8000, 2)};
    // Builds the `involves` predicate for one item. The inner lambda copies `wanted`, since it
    // outlives the call that made it.
    const auto item = [](int64_t wanted) { return [wanted](int64_t index) { return index == wanted; }; };
    struct Case {
        const char *name;
        int64_t changed;
        int64_t playhead;
        std::optional<int64_t> outgoing;
        int64_t fadeFrames;
        std::optional<int64_t> start;
    };
    // A span's end is exclusive, so at playhead 16000 item 0 has been heard out. With an outgoing
    // item the start is that item's end less the fade: item 1 ends at 24000, and 24000 - 3000 =
    // 21000. At playhead 22000 that frame has already passed, so the playhead itself is the
    // answer.
    const std::vector<Case> cases = {
        {"an item queued ahead starts at its first span", 1, 0, std::nullopt, 0, 16000},
        {"the item under the playhead starts at the playhead", 0, 5000, std::nullopt, 0, 5000},
        {"an item not queued gives none", 3, 0, std::nullopt, 0, std::nullopt},
        {"an item heard out gives none", 0, 16000, std::nullopt, 0, std::nullopt},
        {"a new fade out of item 1 starts that many frames before item 1 ends", 2, 0, 1, 3000, 21000},
        {"but never before the playhead", 2, 22000, 1, 3000, 22000},
    };
    for (const Case &c : cases) {
        const std::optional<int64_t> start = remixStart({.timeline = &timeline,
                                                         .playhead = c.playhead,
                                                         .involves = item(c.changed),
                                                         .outgoing = c.outgoing,
                                                         .outgoingFadeFrames = c.fadeFrames});
        EXPECT_EQ(start, c.start) << c.name;
    }
}

TEST(EngineRulesTest, itemsHeardListsEveryItemCrossedInQueueOrder)
{
    // Item 0, a 40 ms item 1 (320 frames at 8 kHz), item 2, a crossfade into item 3, item 3.
    Timeline timeline;
    // Item 1 covers 4000..4320, item 2 covers 4320..8000, the crossfade 8000..9000, and item 3
    // alone 9000..12000.
    timeline.spans = {plainSpan(0, 4000, 0), plainSpan(4000, 320, 1), plainSpan(4320, 3680, 2),
                      fadeSpan(8000, 1000, 2, 3, 0), plainSpan(9000, 3000, 3)};
    struct Case {
        const char *name;
        int64_t from;
        int64_t to;
        std::vector<int64_t> heard;
    };
    // A span counts when it starts at or before `to` and ends after `from`. From 4320, item 1 is
    // left out because it ends there. A tick at 8000 already counts item 3, the incoming side of
    // the crossfade starting on that frame.
    const std::vector<Case> cases = {
        {"inside one item", 0, 2000, {0}},
        {"a short item whose whole span lies between two ticks", 2000, 6000, {0, 1, 2}},
        {"several items and a crossfade at once", 0, 11000, {0, 1, 2, 3}},
        {"a tick on the first frame of an item", 4320, 4320, {2}},
        {"a span ending at the last tick is not heard again", 4320, 5000, {2}},
        {"the incoming item counts from the crossfade's first frame", 6000, 8000, {2, 3}},
        {"past the end of the queued audio", 12000, 13000, {}},
        {"the end of the queued audio between two ticks", 10000, 20000, {3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(itemsHeard(timeline, c.from, c.to), c.heard) << c.name;

    // Item 4 no longer than its crossfade into item 5: every frame of it lies in the crossfade, which
    // begins right where item 3 ends. It was heard all the same, between item 3 and item 5.
    Timeline whollyFaded;
    // Item 4 has no plain span; it appears only as the outgoing side over 4000..8000, while item 5
    // is the incoming side and then plays alone.
    whollyFaded.spans = {plainSpan(0, 4000, 3), fadeSpan(4000, 2000, 4, 5, 0), fadeSpan(6000, 2000, 4, 5, 2000),
                         plainSpan(8000, 3000, 5)};
    struct FadedCase {
        const char *name;
        int64_t from;
        int64_t to;
        std::optional<int64_t> reported; // the item reported audible at the last tick
        std::vector<int64_t> heard;
    };
    // The frames alone cannot settle these cases: two of them begin at 4000, the crossfade's first
    // frame. The item reported at the last tick decides. When that is already 5, item 4 was listed
    // before and is left out; when nothing has been reported, item 4 still has to be listed ahead
    // of 5.
    const std::vector<FadedCase> faded = {
        {"an item inside its crossfade only, heard between two ticks", 2000, 9000, 3, {3, 4, 5}},
        {"the tick on the crossfade's first frame", 2000, 4000, 3, {3, 4, 5}},
        {"the next tick, from that frame on: the outgoing item is not heard again", 4000, 5000, 5, {5}},
        {"a tick later in the crossfade", 6500, 7000, 5, {5}},
        {"the first tick after a restart on the crossfade's first frame", 4000, 4000, std::nullopt, {4, 5}},
    };
    for (const FadedCase &c : faded)
        EXPECT_EQ(itemsHeard(whollyFaded, c.from, c.to, c.reported), c.heard) << c.name;
}

TEST(EngineRulesTest, theAudibleItemMovesThroughTheItemsHeardReportingEachChangeOnce)
{
    const auto token = [](const char *raw) { return AudioItemToken{raw}; };
    // Turns the outputs into short lines. An output that is neither started nor ended is passed
    // over, so these expectations say nothing about it.
    const auto describe = [](const std::vector<EngineCoreOutput> &outputs) {
        std::vector<std::string> lines;
        for (const EngineCoreOutput &output : outputs) {
            if (const auto *started = std::get_if<EngineCoreOutput::Started>(&output.value))
                lines.push_back("started " + started->token.rawValue);
            else if (const auto *ended = std::get_if<EngineCoreOutput::Ended>(&output.value))
                lines.push_back("ended " + ended->token.rawValue);
        }
        return lines;
    };
    using Lines = std::vector<std::string>;

    // The first item heard is the one already audible, so it reports nothing; each later one ends
    // its predecessor before it starts.
    AudibleItem audible;
    audible.token = token("a");
    EXPECT_EQ(describe(audible.moveThrough({token("a"), token("b"), token("c")})),
              (Lines{"ended a", "started b", "ended b", "started c"}));
    // Relies on the call above having left c as the audible item.
    EXPECT_EQ(describe(audible.moveThrough({token("c")})), Lines{}) << "the same item again reports nothing";

    // suppressEnded holds back the ended of the item that was audible before the move, here a. It
    // is used up by that: d, passed on the way to e, gets its ended again.
    AudibleItem afterJump;
    afterJump.token = token("a");
    afterJump.suppressEnded = true;
    EXPECT_EQ(describe(afterJump.moveThrough({token("d"), token("e")})), (Lines{"started d", "ended d", "started e"}))
        << "only the item left gets no ended";

    // Without a token there is no item to end, so the first output is a started.
    AudibleItem fresh;
    EXPECT_EQ(describe(fresh.moveThrough({token("a")})), Lines{"started a"});
}

} // namespace
} // namespace ostrel::test
