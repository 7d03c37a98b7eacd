// The item references' identifier text, the command layer's failure texts and mappings, and the
// shortcuts. (The library context and the edits have their tests in tests/screens.)
#include "tests/app/CommandsFixture.h"

#include "Ostrel/commands/AppShortcuts.h"

#include <QFile>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// --- item references -------------------------------------------------------------------------------------

TEST(LibraryItemEntityTest, theIdentifierIsTheReferenceWithSortedKeys)
{
    // The quotes inside the name make the round trip cover JSON escaping too.
    const LibraryItemEntity::Ref ref{LibraryItemEntity::Kind::album, ItemID::jellyfin("a1"), "Kind of \"Blue\""};
    const std::string text = LibraryItemEntity::identifier(ref);
    // Compared as one exact string, since this text serves as the item's id: keys are sorted at
    // both levels, id before kind before name, and kind before rawValue inside id.
    EXPECT_EQ(text, R"({"id":{"kind":"jellyfin","rawValue":"a1"},"kind":"album","name":"Kind of \"Blue\""})");
    EXPECT_EQ(LibraryItemEntity::make(ref).id, text);
    // Decoding has to give back an equal reference, the quotes in the name included.
    EXPECT_EQ(LibraryItemEntity::decode(text), std::optional(ref));
}

TEST(LibraryItemEntityTest, identifiersThatAreNotReferencesAreRefused)
{
    // Each row pairs a text with whether decode takes it. Another key order and an extra key are
    // tolerated; a kind in the wrong case, an unknown kind, a missing name, an id that is no
    // object and a name that is a number are refused, as is text that is no JSON.
    const std::vector<std::pair<const char *, bool>> cases = {
        {R"({"kind":"artist","id":{"kind":"jellyfin","rawValue":"n"},"name":"Nina","extra":1})", true},
        {R"({"kind":"Artist","id":{"kind":"jellyfin","rawValue":"n"},"name":"Nina"})", false},
        {R"({"kind":"song","id":{"kind":"jellyfin","rawValue":"n"},"name":"Nina"})", false},
        {R"({"kind":"artist","id":{"kind":"jellyfin","rawValue":"n"}})", false},
        {R"({"kind":"artist","id":"n","name":"Nina"})", false},
        {R"({"kind":"artist","id":{"kind":"jellyfin","rawValue":"n"},"name":7})", false},
        {"Nina", false},
        {"", false},
    };
    for (const auto &[text, accepted] : cases)
        EXPECT_EQ(LibraryItemEntity::decode(text).has_value(), accepted) << text;
}

TEST(LibraryItemEntityTest, theSameItemUnderAnotherNameIsAnotherReference)
{
    const LibraryItemEntity::Ref a{LibraryItemEntity::Kind::album, ItemID::jellyfin("a1"), "Blue"};
    LibraryItemEntity::Ref b = a;
    b.name = "Blue (Remastered)";
    // The name counts in equality, in the hash and in the identifier, so a renamed item is a new
    // reference although its kind and id still match.
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));
    EXPECT_NE(LibraryItemEntity::identifier(a), LibraryItemEntity::identifier(b));
}

// --- failures ------------------------------------------------------------------------------------------

TEST(IntentFailureTest, eachCaseHasItsTextAndEachServerErrorItsCase)
{
    using K = IntentFailure::Kind;
    EXPECT_STREQ(IntentFailure::signedOut().what(), "Open Ostrel to sign in.");
    EXPECT_STREQ(IntentFailure::nothingToPlay().what(), "There is nothing to play yet.");
    EXPECT_STREQ(IntentFailure::unreachable().what(), "Can't reach your Jellyfin server.");
    EXPECT_STREQ(IntentFailure::failed().what(), "Something went wrong. Try again.");

    // Server error, then its case when playing, searching or suggesting, and when marking a favourite.
    const std::vector<std::tuple<ServerError::Kind, K, K>> mappings = {
        {ServerError::Kind::unreachable, K::unreachable, K::unreachable},
        {ServerError::Kind::unauthorized, K::signedOut, K::signedOut},
        {ServerError::Kind::notFound, K::nothingToPlay, K::failed},
        {ServerError::Kind::tooOld, K::nothingToPlay, K::failed},
        {ServerError::Kind::refused, K::nothingToPlay, K::failed},
        {ServerError::Kind::other, K::nothingToPlay, K::failed},
    };
    // Runs both mappings on each kind. notFound shows how they differ: nothingToPlay when playing,
    // but failed when marking a favourite.
    for (const auto &[error, play, favourite] : mappings) {
        EXPECT_EQ(IntentFailure::forPlay(ServerError(error)), play) << ServerError::name(error);
        EXPECT_EQ(IntentFailure::forFavourite(ServerError(error)), favourite) << ServerError::name(error);
    }
}

// --- shortcuts ---------------------------------------------------------------------------------------

TEST(AppShortcutsTest, nineShortcutsInTheirOrderEachNamingTheApplicationLast)
{
    const auto shortcuts = appShortcuts();
    std::vector<std::string> titles;
    for (const auto &shortcut : shortcuts) {
        titles.push_back(shortcut.shortTitle);
        for (const auto &phrase : shortcut.phrases)
            EXPECT_TRUE(phrase.ends_with("{applicationName}")) << phrase;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Play", "Pause", "Next", "Previous", "Play Music", "Shuffle",
                                                "Start Station", "Start Radio", "Favourite"}));
    // Checked by position, which the title list above has pinned: 0 is Play, 4 is Play Music.
    EXPECT_EQ(shortcuts[0].intent, "ResumeIntent");
    EXPECT_EQ(shortcuts[4].phrases[1], "Play music in {applicationName}");
}

// Every action of the desktop entry runs the command of a shortcut without parameter, under its title.
TEST(AppShortcutsTest, theDesktopEntrysActionsRunTheShortcutsWithoutParameters)
{
    // An unset OSTREL_SOURCE_DIR reads as an empty string; the path then starts at /Ostrel, and
    // the check below reports it.
    const QString path = qEnvironmentVariable("OSTREL_SOURCE_DIR") + "/Ostrel/app/dev.tolvane.ostrel.desktop";
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    // The entry as "group/key" -> value (QSettings would take the ';' lists for comments).
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, QString> entry;
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        // A header sets the group for the lines after it, its brackets cut off. Other lines split
        // at their first '=', so a value may hold more of them; lines without one are skipped.
        if (line.startsWith('['))
            group = line.mid(1, line.size() - 2);
        else if (const auto equals = line.indexOf('='); equals > 0)
            entry[group + "/" + line.left(equals)] = line.mid(equals + 1);
    }
    const QStringList actions = entry["Desktop Entry/Actions"].split(';');
    std::map<std::string, std::string> titles; // command -> short title
    // Keeps a shortcut only if none of its phrases has a placeholder, because a desktop action has
    // no way to ask for an item or station.
    for (const auto &shortcut : appShortcuts())
        if (std::none_of(shortcut.phrases.begin(), shortcut.phrases.end(), [](const std::string &phrase) {
                return phrase.find("{item}") != std::string::npos || phrase.find("{station}") != std::string::npos;
            }))
            titles[shortcut.command] = shortcut.shortTitle;
    std::set<std::string> covered;
    for (const QString &action : actions) {
        // A list that ends with ';' splits into an empty last piece.
        if (action.isEmpty())
            continue;
        const QString group = "Desktop Action " + action;
        const QString exec = entry[group + "/Exec"];
        ASSERT_TRUE(exec.startsWith("ostrel-ctl ")) << exec.toStdString();
        // "ostrel-ctl " is 11 characters long, so "ostrel-ctl pause" leaves "pause".
        const std::string command = exec.mid(11).toStdString();
        // Must come before titles[command] below, which would insert an empty title for an unknown
        // command and so change the size compared at the end.
        ASSERT_TRUE(titles.contains(command)) << command;
        EXPECT_EQ(entry[group + "/Name"].toStdString(), titles[command]);
        covered.insert(command);
    }
    // Each covered command was found in titles, so equal sizes mean that no shortcut without a
    // parameter lacks its action. Being a set, covered counts a repeated command once.
    EXPECT_EQ(covered.size(), titles.size());
}

} // namespace
