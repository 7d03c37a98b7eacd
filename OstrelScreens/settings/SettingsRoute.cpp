/*
 * Turns settings values into the fixed texts and asset names their pages show.
 * SettingsRoute::title() picks by the route's case, passing a quality or about payload on to that
 * type's own title function and answering the other cases with a literal.
 */
#include "OstrelScreens/settings/SettingsRoute.h"

namespace ostrel {

std::string qualitySettingTitle(QualitySetting setting)
{
    switch (setting) {
    case QualitySetting::wifi:
        return "Streaming";
    case QualitySetting::cellular:
        return "Cellular";
    case QualitySetting::downloads:
        return "Downloads";
    case QualitySetting::watch:
        return "Watch";
    }
    // Only a value outside the enumerators gets here; without a default case the compiler can warn
    // about a new, unhandled one.
    return {};
}

AppIconInfo appIconInfo(AppIconChoice choice)
{
    switch (choice) {
    case AppIconChoice::pandan:
        return {"Pandan", "IconPandan", std::nullopt};
    case AppIconChoice::talas:
        return {"Talas", "IconTalas", "AppIcon-Talas"};
    case AppIconChoice::ombak:
        return {"Ombak", "IconOmbak", "AppIcon-Ombak"};
    case AppIconChoice::tumbiSantan:
        return {"Tumbi Santan", "IconSantan", "AppIcon-Santan"};
    case AppIconChoice::tumbiJambu:
        return {"Tumbi Jambu", "IconJambu", "AppIcon-Jambu"};
    case AppIconChoice::tumbiJambuSinging:
        return {"Tumbi Jambu singing", "IconJambuSinging", "AppIcon-JambuSinging"};
    }
    return {};
}

std::string SettingsRoute::title() const
{
    // kind() casts the variant's index, so Kind and Value must list their cases in the same order;
    // otherwise std::get below throws std::bad_variant_access.
    switch (kind()) {
    case Kind::quality:
        return qualitySettingTitle(std::get<Quality>(value)._0);
    case Kind::about:
        return aboutDocumentTitle(std::get<About>(value)._0);
    case Kind::sweetFades:
        return "Smart crossfade";
    case Kind::homeRows:
        return "Home";
    case Kind::appIcon:
        return "App icon";
    case Kind::account:
        return "Account";
    }
    return {};
}

} // namespace ostrel
