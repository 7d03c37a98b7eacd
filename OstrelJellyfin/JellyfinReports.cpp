// Play reports: session reports (start, progress, stopped), the last played date and marking a play.
#include "OstrelJellyfin/JellyfinPlaybackRules.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/ServerDate.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelPlatform/system/Log.h"

#include <cmath>
#include <limits>

namespace ostrel {

namespace jellyfin {

QByteArray sessionReportPath(SessionReportKind kind)
{
    switch (kind) {
    case SessionReportKind::start:
        return "/Sessions/Playing";
    case SessionReportKind::progress:
        return "/Sessions/Playing/Progress";
    case SessionReportKind::stopped:
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enum. Without a default label, compilers can warn about a kind added
        // later.
        break;
    }
    return "/Sessions/Playing/Stopped";
}

// For example, 1.5 seconds give 15,000,000 ticks.
int64_t positionTicks(double seconds)
{
    // Written as a negation because each comparison with NaN is false; "seconds <= 0" would let
    // NaN through to the cast.
    if (!(seconds > 0)) // negative, zero and NaN
        return 0;
    const double ticks = std::round(seconds * Wire::ticksPerSecond); // halves away from zero
    // The literal is 2^63, one more than the largest int64_t, which a double cannot hold exactly.
    // Casting 2^63 or more is undefined, hence >=; infinity ends here too.
    if (ticks >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(ticks);
}

std::string sessionReportBody(const PlaybackPlan &plan, double positionSeconds, bool paused)
{
    Wire::SessionReport report;
    report.itemId = plan.item.rawValue;
    report.playSessionId = plan.sessionID;
    report.positionTicks = positionTicks(positionSeconds);
    // Any method other than transcode is reported as direct play.
    report.playMethod = plan.method == PlayMethod::transcode ? "Transcode" : "DirectPlay";
    report.canSeek = true;
    report.isPaused = paused;
    return Wire::encode(report);
}

std::optional<std::string> playedDateText(Date date)
{
    const QDateTime utc = date.toQDateTime();
    if (!utc.isValid())
        return std::nullopt;
    // The conversion to UTC comes before formatting: Qt::ISODate then ends the text in "Z" and
    // drops the milliseconds. 19:20 at an offset of +01:00 becomes 18:20:00Z.
    return utc.toUTC().toString(Qt::ISODate).toStdString();
}

namespace {

// The shared body of the three report methods. It takes its arguments by value, so the coroutine's
// frame owns the plan and the client while the request is under way, whatever the caller does with
// its own.
QCoro::Task<void> reportPlayback(JellyfinClientPtr client, SessionReportKind kind, PlaybackPlan plan,
                                 double positionSeconds, bool paused, CancelToken token)
{
    client->requireUserID();
    std::string body;
    // Encoding can throw; the error is logged and replaced, so callers only have to deal with
    // ServerError here.
    try {
        body = sessionReportBody(plan, positionSeconds, paused);
    } catch (const std::exception &error) {
        log::debug("jellyfin", std::string("session report not written: ") + error.what());
        throw ServerError::other();
    }
    HttpRequest request =
        client->makeRequest("POST", sessionReportPath(kind), {}, QByteArray::fromStdString(body), true);
    co_await sendChecked(std::move(client), std::move(request), std::move(token));
}

} // namespace

} // namespace jellyfin

// Not a coroutine itself: it copies m_client into the task and hands that task back. A start is
// reported as not paused.
QCoro::Task<void> JellyfinServer::reportPlaybackStart(PlaybackPlan plan, double positionSeconds, CancelToken token)
{
    return jellyfin::reportPlayback(m_client, jellyfin::SessionReportKind::start, std::move(plan), positionSeconds,
                                    false, std::move(token));
}

QCoro::Task<void> JellyfinServer::reportPlaybackProgress(PlaybackPlan plan, double positionSeconds, bool paused,
                                                         CancelToken token)
{
    return jellyfin::reportPlayback(m_client, jellyfin::SessionReportKind::progress, std::move(plan), positionSeconds,
                                    paused, std::move(token));
}

// A stop has no paused state to pass on, so the report says false.
QCoro::Task<void> JellyfinServer::reportPlaybackStopped(PlaybackPlan plan, double positionSeconds, CancelToken token)
{
    return jellyfin::reportPlayback(m_client, jellyfin::SessionReportKind::stopped, std::move(plan), positionSeconds,
                                    false, std::move(token));
}

using namespace jellyfin;

// Asks for the user data of this one item and takes just the last played date from it; the
// optional result lets an item go without a date.
QCoro::Task<std::optional<Date>> JellyfinServer::lastPlayedDate(ItemID itemID, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    // Built before the co_await: GCC 12 mishandles initializer lists inside a co_await expression.
    QByteArray path = endpointPath({"UserItems", rawPathSegment(itemID).constData(), "UserData"});
    QueryItems query{item("userId", userID)};
    const QByteArray body = co_await getBody(client, std::move(path), std::move(query), std::move(token));
    const Wire::UserData userData = Wire::decodeUserData(body);
    co_return parseServerDate(userData.lastPlayedDate);
}

QCoro::Task<void> JellyfinServer::markPlayed(ItemID itemID, Date date, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    // The date is turned into text before the request is built, so a date that cannot be written
    // ends in an error and no play is marked, rather than one sent without its date.
    const std::optional<std::string> played = playedDateText(date);
    if (!played) {
        log::debug("jellyfin", "a play without a usable date is not marked");
        throw ServerError::other();
    }
    HttpRequest request =
        client->makeRequest("POST", endpointPath({"UserPlayedItems", rawPathSegment(itemID).constData()}),
                            {item("userId", userID), item("datePlayed", *played)}, std::nullopt, true);
    co_await sendChecked(std::move(client), std::move(request), std::move(token));
}

} // namespace ostrel
