#pragma once
// The About documents of the settings: the privacy policy and the support notes, each a fixed list of
// headings and paragraphs that is true of this build (what it talks to, what it keeps, how it is
// updated), and the version text of the About group.
//
// The maker's two web addresses and the contact address are build settings (the CMake cache values
// OSTREL_PRIVACY_URL, OSTREL_SUPPORT_URL and OSTREL_CONTACT_EMAIL; AboutConfig::ofBuild()). A document
// offers "View on the Web" only when its address is an https address with a host (webAddress); without
// a contact address the support notes end without their "Contact" block.
//
// Layout of a document body (blockTopPadding): a heading has 28 above it, except as the first block;
// a paragraph has 16 above it when a paragraph comes right before it, else nothing.
#include "OstrelCore/json/Json.h"

#include <QUrl>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

enum class AboutDocument { privacy, support };

constexpr auto enumTable(AboutDocument)
{
    return makeEnumTable<AboutDocument>({{AboutDocument::privacy, "privacy"}, {AboutDocument::support, "support"}});
}

inline constexpr std::array allAboutDocuments{AboutDocument::privacy, AboutDocument::support};

std::string aboutDocumentTitle(AboutDocument document);

struct AboutBlock {
    enum class Kind { heading, paragraph };
    Kind kind = Kind::paragraph;
    std::string text;
    bool operator==(const AboutBlock &) const = default;
};

struct AboutConfig {
    std::string privacyAddress;
    std::string supportAddress;
    std::string contactEmail;

    // The values this build was configured with (empty when unset).
    static AboutConfig ofBuild();
};

std::vector<AboutBlock> aboutBlocks(AboutDocument document, const AboutConfig &config);
// The space above block `index` of `blocks` (0 outside the list).
int blockTopPadding(const std::vector<AboutBlock> &blocks, std::size_t index);

// The address parsed as a URL when it is an https address with a host; none otherwise.
std::optional<QUrl> webAddress(const std::string &address);
std::optional<QUrl> aboutWebAddress(AboutDocument document, const AboutConfig &config);

// "2.0 (57)" for both, the short version alone without a build, else the build alone (maybe empty).
std::string versionText(const std::string &shortVersion, const std::string &build);
// The version text of this build (its version and its build number setting, OSTREL_BUILD_NUMBER).
std::string buildVersionText();

} // namespace ostrel
