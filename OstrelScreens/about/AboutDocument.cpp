/*
 * Builds the text of the About pages as plain lists of headings and paragraphs, along with their
 * titles, spacing, web addresses and the version string. The functions keep no state: what differs
 * between builds comes in through AboutConfig, which ofBuild() fills from preprocessor settings.
 * aboutBlocks() picks the privacy or the support list, and a view can then ask blockTopPadding()
 * for the space above each entry. webAddress() decides whether an address counts as a web page,
 * both for the link of a document and for one sentence of the privacy text, so the two cannot
 * disagree.
 */
#include "OstrelScreens/about/AboutDocument.h"

#ifndef OSTREL_PRIVACY_URL
// A setting the build does not define falls back to an empty literal, so the code below can use
// the macro as a string in either case.
#define OSTREL_PRIVACY_URL ""
#endif
#ifndef OSTREL_SUPPORT_URL
#define OSTREL_SUPPORT_URL ""
#endif
#ifndef OSTREL_CONTACT_EMAIL
#define OSTREL_CONTACT_EMAIL ""
#endif
#ifndef OSTREL_SHORT_VERSION
#define OSTREL_SHORT_VERSION ""
#endif
#ifndef OSTREL_BUILD_NUMBER
#define OSTREL_BUILD_NUMBER ""
#endif

namespace ostrel {

namespace {

// A plain character pointer, so a literal cannot be added to it with +; supportBlocks() wraps the
// literal in std::string first. The two addresses below need the same.
constexpr const char *independence = "Ostrel is an independent app and is not affiliated with the Jellyfin project.";
// The two example addresses of the support notes.
constexpr const char *exampleAddressWithPort = "http://192.168.1.20:8096";
constexpr const char *exampleAddress = "192.168.1.20";

AboutBlock heading(std::string text)
{
    return {AboutBlock::Kind::heading, std::move(text)};
}

AboutBlock paragraph(std::string text)
{
    return {AboutBlock::Kind::paragraph, std::move(text)};
}

// Uses the same test as the links themselves: an address that webAddress() turns down, such as one
// with plain http, gives no link and does not count here either. One accepted address is enough.
bool opensWebPages(const AboutConfig &config)
{
    return webAddress(config.privacyAddress) || webAddress(config.supportAddress);
}

// The wording is fixed except for one sentence, otherServers, which depends on the configured
// addresses. The paragraphs state what the app sends and stores, so a change of that behaviour
// elsewhere has to be matched here.
std::vector<AboutBlock> privacyBlocks(const AboutConfig &config)
{
    // The exception for web pages is stated only when a document really has an address to open;
    // otherwise the text makes the stronger statement.
    const std::string otherServers = opensWebPages(config)
                                         ? "It talks to no other server, apart from a web page you choose to open "
                                           "from About."
                                         : "It talks to no other server.";
    return {
        paragraph("Ostrel is a music app for a Jellyfin server you run or use. It collects nothing about you."),
        heading("What Ostrel talks to"),
        paragraph("The Jellyfin server whose address you enter. The app sends it your sign\u2011in, this device\u2019s "
                  "name and an identifier the app makes for it. It asks the server for your music, artwork and "
                  "lyrics, streams and downloads the tracks you choose, and saves the favourites and playlist "
                  "changes you make. It tells the server what you play and how far you got, so your play counts and "
                  "recently played stay right; a play made offline is kept on the device until the server confirms "
                  "it. The app also keeps a random key for players (below) in your account\u2019s settings on the "
                  "server, made once for your account. " +
                  otherServers),
        heading("Players on your network"),
        paragraph("Play on sends your music to Ostrel on another device on your local network. A device announces "
                  "itself there through Avahi only while Available as a player is on (it is off at first): its "
                  "player name, a random identifier, and a code made from your server and user that contains "
                  "neither. Ostrel looks for players only while Play on is open or a player you chose is playing. "
                  "Only devices signed in to the same server and user list and control each other, and what passes "
                  "between them (the queue, the place in a track and your commands) is encrypted."),
        heading("Updates"),
        paragraph("Ostrel is updated with your system\u2019s packages. It asks no server whether a newer version is "
                  "out."),
        heading("What stays on this device"),
        paragraph("Your sign\u2011in and the key for players are kept in your desktop\u2019s keyring (the Secret "
                  "Service). Your settings, the artwork already loaded, the tracks cached ahead while you listen and "
                  "your downloads are stored on this device and go nowhere this page does not name. Ostrel shares "
                  "what is playing with your desktop\u2019s media controls (MPRIS), and answers the D\u2011Bus "
                  "commands that ostrel\u2011ctl and your shortcuts send on this computer, which can ask for your "
                  "playlists by name. Downloads are files from your own server."),
        heading("No tracking"),
        paragraph("Ostrel has no analytics, no advertising, no crash reporting and no third\u2011party code that "
                  "sees your data. It does not track you."),
        heading("Removing your data"),
        paragraph("Sign Out removes your sign\u2011in from this device and, when your server can be reached, ends it "
                  "there. Your downloads stay for when you sign in again; remove them in Downloads. Removing the app "
                  "leaves its settings, artwork, cache and downloads in your home folder (ostrel in ~/.config, "
                  "~/.local/share and ~/.cache) until you delete them. The keyring keeps its entry after the app is "
                  "removed, so sign out first to remove your sign\u2011in. What your server keeps, such as play "
                  "counts, favourites and playlists, stays on your server, with whoever runs it."),
        heading("Questions"),
        paragraph("See Support, in Settings under About."),
    };
}

// Builds the fixed notes first and adds the contact block at the end, so the positions of the
// other blocks are the same with and without a contact address.
std::vector<AboutBlock> supportBlocks(const AboutConfig &config)
{
    std::vector<AboutBlock> blocks{
        paragraph(std::string("Ostrel plays the music library on a Jellyfin server. It has no accounts of its own. ") +
                  independence),
        heading("What you need"),
        paragraph("A Jellyfin server, version 10.9 or later, that you can reach, and an account on it. Ostrel "
                  "connects over https, or over plain http to a local address."),
        heading("If you cannot sign in"),
        paragraph(std::string("Check that the server is on and that this device is on the same network. Type the "
                              "address as your browser shows it, with the port if there is one, such as ") +
                  exampleAddressWithPort + "."),
        paragraph(std::string("Plain http works for a local address such as ") + exampleAddress +
                  ", a name ending in .local, or a one\u2011word name such as nas. Use https for any other address, "
                  "Tailscale included."),
        paragraph("If your password is not accepted, try Quick Connect: choose it on the sign\u2011in page and "
                  "approve the code from Jellyfin on another device."),
        heading("Playing on another device"),
        paragraph("Turn on Available as a player in Ostrel\u2019s Settings, under Player, on the device that should "
                  "play. Both devices need to be on the same network and signed in to the same server and user; on "
                  "this computer the Avahi daemon must be running and the firewall must let the local network reach "
                  "Ostrel. Speaker mode keeps this computer awake while Ostrel is open, so it stays reachable."),
        heading("If a track will not play"),
        paragraph("Ostrel plays the file your server has, and asks the server for AAC when this device cannot play "
                  "the original, such as APE, WavPack or DSD. If a track still fails, Ostrel skips to the next one "
                  "and says so. Check that it plays from your server in a web browser."),
    };
    // Heading and address are added together or not at all, so no "Contact" heading stands without
    // a line below it. The address is shown as configured, with no check of its form.
    if (!config.contactEmail.empty()) {
        blocks.push_back(heading("Contact"));
        blocks.push_back(paragraph(config.contactEmail));
    }
    return blocks;
}

} // namespace

std::string aboutDocumentTitle(AboutDocument document)
{
    return document == AboutDocument::privacy ? "Privacy Policy" : "Support";
}

AboutConfig AboutConfig::ofBuild()
{
    // The values fill the fields by position, so their order must follow the declaration of
    // AboutConfig: privacy, support, contact. All three are strings, and the compiler would not
    // notice a swap.
    return {OSTREL_PRIVACY_URL, OSTREL_SUPPORT_URL, OSTREL_CONTACT_EMAIL};
}

std::vector<AboutBlock> aboutBlocks(AboutDocument document, const AboutConfig &config)
{
    return document == AboutDocument::privacy ? privacyBlocks(config) : supportBlocks(config);
}

// Looks at the block and the one before it. In the support notes, block 0 gets 0, the heading at 1
// gets 28, the paragraph at 2 gets 0 because a heading precedes it, and the paragraph at 5 gets 16
// because 4 is a paragraph too.
int blockTopPadding(const std::vector<AboutBlock> &blocks, std::size_t index)
{
    // Index 0 has to leave here: index is unsigned, and index - 1 in the last line would wrap
    // round to a huge number.
    if (index == 0 || index >= blocks.size())
        return 0;
    if (blocks[index].kind == AboutBlock::Kind::heading)
        return 28;
    return blocks[index - 1].kind == AboutBlock::Kind::paragraph ? 16 : 0;
}

std::optional<QUrl> webAddress(const std::string &address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// The chosen address goes through webAddress(), so a caller gets either a usable https URL or
// nothing and needs no check of its own.
std::optional<QUrl> aboutWebAddress(AboutDocument document, const AboutConfig &config)
{
    return webAddress(document == AboutDocument::privacy ? config.privacyAddress : config.supportAddress);
}

// The brackets appear only when both parts are there. With an empty version and build "57" the
// result is "57", without brackets; with both empty it is an empty string.
std::string versionText(const std::string &shortVersion, const std::string &build)
{
    if (!shortVersion.empty() && !build.empty())
        return shortVersion + " (" + build + ")";
    if (!shortVersion.empty())
        return shortVersion;
    return build;
}

std::string buildVersionText()
{
    return versionText(OSTREL_SHORT_VERSION, OSTREL_BUILD_NUMBER);
}

} // namespace ostrel
