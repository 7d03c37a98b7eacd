#pragma once
// The pages of the settings and the values they name.
//
// QualitySetting: the four quality settings, in this order: wifi ("Streaming", the player's
// streamQualityWiFi), cellular ("Cellular", streamQualityCellular; no page offers it), downloads
// ("Downloads", downloadQuality), watch ("Watch", the watch playlists' quality; offered only while a
// watch is paired).
//
// AppIconChoice: the six application icons, in this order, each with its title, the name of its
// preview image and the name of its alternate icon (none for the first, the primary icon).
//
// SettingsRoute: a settings page: quality (a QualitySetting), about (an AboutDocument), sweetFades,
// homeRows, appIcon, account. Equal by case and payload; title() is the heading of the page it opens.
#include "OstrelCore/json/Json.h"
#include "OstrelScreens/about/AboutDocument.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ostrel {

enum class QualitySetting { wifi, cellular, downloads, watch };

constexpr auto enumTable(QualitySetting)
{
    return makeEnumTable<QualitySetting>({{QualitySetting::wifi, "wifi"},
                                          {QualitySetting::cellular, "cellular"},
                                          {QualitySetting::downloads, "downloads"},
                                          {QualitySetting::watch, "watch"}});
}

inline constexpr std::array allQualitySettings{QualitySetting::wifi, QualitySetting::cellular,
                                               QualitySetting::downloads, QualitySetting::watch};

std::string qualitySettingTitle(QualitySetting setting);

enum class AppIconChoice { pandan, talas, ombak, tumbiSantan, tumbiJambu, tumbiJambuSinging };

constexpr auto enumTable(AppIconChoice)
{
    return makeEnumTable<AppIconChoice>({{AppIconChoice::pandan, "pandan"},
                                         {AppIconChoice::talas, "talas"},
                                         {AppIconChoice::ombak, "ombak"},
                                         {AppIconChoice::tumbiSantan, "tumbiSantan"},
                                         {AppIconChoice::tumbiJambu, "tumbiJambu"},
                                         {AppIconChoice::tumbiJambuSinging, "tumbiJambuSinging"}});
}

inline constexpr std::array allAppIconChoices{AppIconChoice::pandan,     AppIconChoice::talas,
                                              AppIconChoice::ombak,      AppIconChoice::tumbiSantan,
                                              AppIconChoice::tumbiJambu, AppIconChoice::tumbiJambuSinging};

struct AppIconInfo {
    std::string_view title;
    std::string_view imageName;
    std::optional<std::string_view> iconName;
};

AppIconInfo appIconInfo(AppIconChoice choice);

struct SettingsRoute {
    struct Quality {
        QualitySetting _0;
        bool operator==(const Quality &) const = default;
    };
    struct About {
        AboutDocument _0;
        bool operator==(const About &) const = default;
    };
    template <int Tag>
    struct Bare {
        bool operator==(const Bare &) const = default;
    };
    enum class Kind { quality, about, sweetFades, homeRows, appIcon, account };
    using Value = std::variant<Quality, About, Bare<2>, Bare<3>, Bare<4>, Bare<5>>;
    Value value;

    static SettingsRoute quality(QualitySetting setting) { return {Quality{setting}}; }
    static SettingsRoute about(AboutDocument document) { return {About{document}}; }
    static SettingsRoute sweetFades() { return {Bare<2>{}}; }
    static SettingsRoute homeRows() { return {Bare<3>{}}; }
    static SettingsRoute appIcon() { return {Bare<4>{}}; }
    static SettingsRoute account() { return {Bare<5>{}}; }

    Kind kind() const { return Kind(value.index()); }
    std::string title() const;

    bool operator==(const SettingsRoute &) const = default;
};

} // namespace ostrel
