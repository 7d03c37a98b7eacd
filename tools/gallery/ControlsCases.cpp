// The gallery's cases of the shared controls: each control at rest, pressed, with keyboard focus,
// disabled, with a long title and right to left (the scheme comes from --scheme).
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"
#include "GallerySample.h"

#include <QDate>

namespace ostrel::gallery {

namespace {

// Builds the QML text of each control picture and hands the cases to the gallery. A case gives a
// control as QML with a %1 in it; buttonStates or plainStates makes one state per set of
// attributes, and boxed puts those attributes at the %1 inside a padded item. settled and
// mirroredWhereNamed then adjust finished states where a case needs it. Names, titles and counts
// taken from the sample library go into the QML before boxed runs, so templates that use them must
// carry their %1 through that earlier step.
const QString longTitle = QStringLiteral("A much longer title than any button was drawn for, to see it grow or cut");
// The sample library's artist, album and track the controls show.
const Artist &sampleArtist()
{
    // Looked up at each call and not kept in a constant of this file, so the constants here can be
    // initialised without the library. The result is a reference, so the artist must stay in place
    // in the library while a caller uses it.
    return galleryLibrary().artistNamed("The Tidewater Band");
}
const Album &sampleAlbum()
{
    // The download row takes its title, artist, track count and cover id from this one album, so
    // the texts and the picture in that row belong together.
    return galleryLibrary().albumTitled("Low Tide");
}
// Attributes shared by the three hero looks: scrimmed, fading and wide header. The states without
// artwork and with a long title write their own, since they change the very attributes set here.
QString heroArtwork()
{
    // The markers stand without quotes, so qmlText has to supply a complete QML string, quotes
    // included. The closing "; " lets a caller append its next attribute directly, as the hero
    // states do with heroStyle.
    return QStringLiteral("artwork: ({item: %1, tag: \"t\"}); title: %2; ")
        .arg(qmlText(sampleArtist().id.rawValue), qmlText(sampleArtist().name));
}
// The "On this day" card: the library's album released on today's date in an earlier year.
QString onThisDay()
{
    const Album &album = galleryLibrary().albumTitled("Blue Hour Sessions");
    // The card needs an album that has a year: a missing one counts as 0, and the subtraction
    // below would then give the current year itself as the age.
    const int64_t year = album.year.value_or(0);
    // The first arg fills both %1 markers, the subtitle and the tile title, and the second fills
    // %2. For an album of 1994 pictured in 2024 the card reads "1994" twice and "30 years ago".
    // Subtracting the years alone is exact because the release day is today's date. The age comes
    // from the system clock, so it grows by one with each new calendar year unless the library's
    // album moves along.
    return QStringLiteral("title: \"On this day\"; subtitle: \"%1\"; highlight: \"%2 years ago\"; tileTitle: \"%1\"")
        .arg(year)
        .arg(QDate::currentDate().year() - year);
}
// Keyboard focus shows only in an active window: the picture's window is activated first (on the next
// turn of the event loop, once the item is in it).
QString focused(const QString &target = QStringLiteral("this"))
{
    // Qt.callLater puts the work off until control is back in the event loop. The Window.window
    // test guards just the activation; the focus call runs either way. The tab reason matters
    // because Qt's controls show their focus mark for focus that came from the keyboard, not for
    // focus set without a reason. By default the target is the item carrying the attribute; a
    // wrapper passes an inner item, as the destructive row does with children[0]. The text takes
    // up the item's Component.onCompleted, and QML refuses a second one on the same object, so no
    // state may add its own beside it.
    return QStringLiteral(
               "Component.onCompleted: Qt.callLater(() => { if (Window.window) Window.window.requestActivate(); "
               "%1.forceActiveFocus(Qt.TabFocusReason); })")
        .arg(target);
}
// Hebrew and Arabic words together, so one picture shows both scripts. The text alone does not
// mirror a layout: the button states and the text field also switch mirroring on, while the
// marquee shows this title in an unmirrored box.
const QString rtlTitle = QStringLiteral("שלום עולם مرحبا");

// One control in a padded box. `control` is QML with %1 where the state's attributes go.
QString boxed(const QString &control, const QString &attributes, bool rightToLeft = false)
{
    // The control's %1 is filled first, then the box takes the finished control and the mirroring
    // flag in one call, which does not search inserted text for markers. "OstrelHeartButton { %1
    // }" with "isLarge: true; down: true" becomes "OstrelHeartButton { isLarge: true; down: true
    // }". A control without %1 would lose its attributes, as arg then has nothing to replace. The
    // margins take 16 from each side, so a case 360 wide and 76 high leaves the control 328 by 44.
    // Mirroring is set on the outer item and inherited, so it reaches the control and its
    // children.
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    LayoutMirroring.enabled: %2
    LayoutMirroring.childrenInherit: true
    Item {
        anchors.fill: parent
        anchors.margins: 16
        %1
    }
})")
        .arg(control.arg(attributes), rightToLeft ? QStringLiteral("true") : QStringLiteral("false"));
}

// The name the item under the pointer carries in a hover state.
const QString hoverTarget = QStringLiteral("hovered");
// Must spell the same name as hoverTarget, or the pointer finds no item. Several cases below also
// write "hovered" inside their own QML, because there the item to point at is a child and not the
// one that takes the attributes. A change of name has to reach all of these places.
const QString markedHovered = QStringLiteral("objectName: \"hovered\"");

// The button states: rest, hover, pressed, focused (keyboard), disabled, long and right-to-left titles.
// `titleProperty` names the property that holds the title.
std::vector<GalleryState> buttonStates(const QString &control, const QString &titleProperty, const QString &title)
{
    // Gives, for example, text: "Settings" for the property "text". The title goes between the
    // quotes as it is, with no escaping, so a title passed in must not contain a double quote or a
    // backslash.
    const auto titled = [&](const QString &text) { return QStringLiteral("%1: \"%2\"").arg(titleProperty, text); };
    // Each state repeats the title, since boxed starts from the bare control every time, and joins
    // further attributes with "; " because they share a line. Hover alone names an item for the
    // pointer, as the third value. The pressed look is set through the down property, so no
    // pointer or click is involved. The last state passes true to boxed, which mirrors the whole
    // box and not just the text.
    return {
        {QStringLiteral("rest"), boxed(control, titled(title))},
        {QStringLiteral("hover"), boxed(control, titled(title) + QStringLiteral("; ") + markedHovered), hoverTarget},
        {QStringLiteral("pressed"), boxed(control, titled(title) + QStringLiteral("; down: true"))},
        {QStringLiteral("focused"), boxed(control, titled(title) + QStringLiteral("; ") + focused())},
        {QStringLiteral("disabled"), boxed(control, titled(title) + QStringLiteral("; enabled: false"))},
        {QStringLiteral("long"), boxed(control, titled(longTitle))},
        {QStringLiteral("rtl"), boxed(control, titled(rtlTitle), true)},
    };
}

// States whose name starts with "hover" are pictured with the pointer on the item named "hovered".
std::vector<GalleryState> plainStates(std::initializer_list<std::pair<const char *, QString>> states,
                                      const QString &control)
{
    // The states keep the order in which they are listed. Each is boxed without mirroring, so a
    // right-to-left state in such a list has to bring its own LayoutMirroring attributes, or have
    // its window mirrored later by mirroredWhereNamed.
    std::vector<GalleryState> list;
    for (const auto &[name, attributes] : states) {
        // Names are read as Latin-1, so plain ASCII ones come through unchanged.
        const QString stateName = QString::fromLatin1(name);
        // The prefix decides, so "hover-segment" and "hover-route-picker" get the pointer just as
        // "hover" does, while "rest" gets an empty name. Such a state must also give some item the
        // name "hovered", through its attributes or through a property that the control's QML
        // reads.
        list.push_back({stateName, boxed(control, attributes),
                        stateName.startsWith(QLatin1String("hover")) ? hoverTarget : QString()});
    }
    return list;
}

// The states taken once their event loop has run a while (a popup opens after the window shows).
std::vector<GalleryState> settled(std::vector<GalleryState> states)
{
    // The loop needs a reference: a copy would leave the returned list unchanged. The 200 ms apply
    // to every state in the list. In the menu case they cover a timer that starts once the window
    // exists, fires after 1 ms, and only then creates and opens the menu.
    for (GalleryState &state : states)
        state.settleMs = 200;
    return states;
}

// The states whose name ends in "-rtl" laid out right to left, the whole window mirrored.
std::vector<GalleryState> mirroredWhereNamed(std::vector<GalleryState> states)
{
    // The flag is assigned for each state and not merely switched on, so a value set earlier is
    // overwritten. "open-at-the-edge-rtl" gets true and "open-at-the-edge" gets false; a bare
    // "rtl" would not match, as the dash is part of the ending. The download controls also have a
    // state ending in "-rtl", but their list does not pass through here and mirrors through its
    // own attributes.
    for (GalleryState &state : states)
        state.rightToLeft = state.name.endsWith(QLatin1String("-rtl"));
    // This and settled change different fields, so the order in which they are applied to a list
    // does not matter.
    return states;
}

// Each entry gives a name, a width, a height and the states, and the size has to leave room for
// boxed's margins. The hero's fading look is 369.2 high, and with 16 above and below that makes
// 401.2, hence 402. Where a picture holds several controls, %1 goes into the Row or Column around
// them. That wrapper declares properties such as hover, code or moving, the state sets them, and
// the children bind to them, so one set of attributes can steer any child.
std::vector<GalleryCase> controlsCases()
{
    // Templates that also take library texts are filled twice. Their first arg call passes "%1" as
    // its own first value, which puts the marker back for boxed: the hero's "detail: %2; %1" gets
    // its album count now and its state's attributes later. Without that, the count would land in
    // the place meant for the attributes. Texts inserted at this stage are searched again by
    // boxed, so they must not contain a marker such as "%1" themselves. The home cards read the
    // first two entries of the artist list, so the library needs at least two artists.
    return {
        {QStringLiteral("primary-button"), 360, 76,
         buttonStates(QStringLiteral("OstrelPrimaryButton { width: parent.width; %1 }"), QStringLiteral("text"),
                      QStringLiteral("Continue"))},
        {QStringLiteral("quiet-button"), 360, 76,
         buttonStates(QStringLiteral("OstrelQuietButton { width: parent.width; %1 }"), QStringLiteral("text"),
                      QStringLiteral("Use a Password Instead"))},
        {QStringLiteral("glass-button"), 560, 60,
         buttonStates(QStringLiteral("OstrelGlassButton { symbol: \"gearshape\"; %1 }"), QStringLiteral("text"),
                      QStringLiteral("Settings"))},
        {QStringLiteral("destructive-row"), 520, 76,
         plainStates(
             {{"rest", QStringLiteral("title: \"Sign Out\"")},
              {"hover", QStringLiteral("title: \"Sign Out\"; ") + markedHovered},
              {"pressed", QStringLiteral("title: \"Sign Out\"; Component.onCompleted: children[0].down = true")},
              {"focused", QStringLiteral("title: \"Sign Out\"; ") + focused(QStringLiteral("children[0]"))},
              {"disabled", QStringLiteral("title: \"Sign Out\"; enabled: false")},
              {"long", QStringLiteral("title: \"%1\"").arg(longTitle)}},
             QStringLiteral("OstrelDestructiveRow { width: parent.width; %1 }"))},
        {QStringLiteral("play-disc"), 120, 90,
         plainStates({{"play", QStringLiteral("symbol: \"play.fill\"")},
                      {"pause", QStringLiteral("symbol: \"pause.fill\"")},
                      {"pressed", QStringLiteral("symbol: \"play.fill\"; down: true")},
                      {"buffering", QStringLiteral("isBuffering: true")},
                      {"focused", focused()},
                      {"disabled", QStringLiteral("enabled: false")}},
                     QStringLiteral("OstrelPlayDisc { size: 56; label: \"Play\"; %1 }"))},
        {QStringLiteral("chip-and-code"), 420, 180,
         plainStates({{"rest", QStringLiteral("code: \"123456\"; chip: \"Jellyfin 10.9\"")},
                      {"long", QStringLiteral("code: \"ABCDEFGH\"; chip: \"%1\"").arg(longTitle)}},
                     QStringLiteral("Column { width: parent.width; spacing: 12; property string code; property "
                                    "string chip; %1\n OstrelChip { text: parent.chip; width: Math.min(implicitWidth, "
                                    "parent.width) }\n OstrelCodeCard { width: parent.width; code: parent.code } }"))},
        {QStringLiteral("copy-row"), 420, 60,
         plainStates(
             {{"rest", QStringLiteral("buttonTitle: \"Copy Code\"")},
              // Copied after showing at rest, as in use: the button keeps its width.
              {"copied",
               QStringLiteral("buttonTitle: \"Copy Code\"; "
                              "Component.onCompleted: { isCopied = true; buttonTitle = \"\u2713 Copied\" }")}},
             // As sign-in uses it: the code went to the clipboard when it arrived, and the button
             // copies it again.
             QStringLiteral("OstrelCopyRow { width: parent.width; line: \"\u2713 Copied to the clipboard\"; %1 }"))},
        {QStringLiteral("text-field"), 360, 76,
         plainStates({{"prompt", QStringLiteral("placeholderText: \"Server address\"")},
                      {"text", QStringLiteral("text: \"jellyfin.local\"")},
                      {"focused", QStringLiteral("text: \"jellyfin.local\"; ") + focused()},
                      {"disabled", QStringLiteral("text: \"jellyfin.local\"; enabled: false")},
                      {"rtl", QStringLiteral("text: \"%1\"; LayoutMirroring.enabled: true").arg(rtlTitle)}},
                     QStringLiteral("OstrelTextField { width: parent.width; %1 }"))},
        {QStringLiteral("password-field"), 360, 76,
         plainStates(
             {{"prompt", QStringLiteral("placeholderText: \"Password\"")},
              {"typed", QStringLiteral("placeholderText: \"Password\"; text: \"correct horse\"")},
              {"focused", QStringLiteral("placeholderText: \"Password\"; text: \"correct horse\"; ") + focused()},
              {"rtl", QStringLiteral("text: \"correct horse\"; LayoutMirroring.enabled: true")}},
             QStringLiteral("OstrelPasswordField { width: parent.width; %1 }"))},
        {QStringLiteral("section"), 360, 140,
         plainStates({{"rest", QStringLiteral("title: \"Server\"")}},
                     QStringLiteral("OstrelSection { width: parent.width; %1\n Text { text: \"Home · 10.9.11\"; "
                                    "color: OstrelColor.ink; font: OstrelFont.body } }"))},
        {QStringLiteral("wordmark"), 200, 80,
         plainStates({{"natural", QString()}, {"fit-40", QStringLiteral("fitWidth: 40")}},
                     QStringLiteral("OstrelWordmark { %1 }"))},
        {QStringLiteral("lit-symbols"), 260, 60,
         plainStates(
             {{"rest", QString()}, {"hover-route-picker", QStringLiteral("pickerName: \"hovered\"")}},
             QStringLiteral("Row { spacing: 16; property string pickerName; %1\n OstrelLitSymbol { name: \"heart\"; "
                            "isLit: true; size: 22 }\n "
                            "OstrelLitSymbol { name: \"heart\"; size: 22 }\n OstrelLitSymbol { name: "
                            "\"quote.bubble\"; isLit: true; size: 22 }\n OstrelRoutePicker { outputs: [{id: \"a\", "
                            "name: \"Speakers\"}]; objectName: parent.pickerName } }"))},
        {QStringLiteral("heart-button"), 120, 76,
         plainStates({{"off", QStringLiteral("isLarge: true")},
                      {"on", QStringLiteral("isLarge: true; isOn: true")},
                      {"pressed", QStringLiteral("isLarge: true; down: true")},
                      {"focused", QStringLiteral("isLarge: true; ") + focused()},
                      {"disabled", QStringLiteral("isLarge: true; enabled: false")}},
                     QStringLiteral("OstrelHeartButton { %1 }"))},
        {QStringLiteral("notice-pill"), 360, 90,
         plainStates({{"short", QStringLiteral("text: \"Added to Favourites\"")},
                      {"two-lines", QStringLiteral("text: \"Can't reach your Jellyfin server. The change will be "
                                                   "sent when it is back.\"; maximumWidth: 300")}},
                     QStringLiteral("OstrelNoticePill { anchors.horizontalCenter: parent.horizontalCenter; %1 }"))},
        {QStringLiteral("settings-rows"), 420, 330,
         plainStates(
             {{"rest", QString()},
              {"hover", QStringLiteral("hover: \"check\"")},
              {"rtl", QStringLiteral("LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true")}},
             QStringLiteral(
                 "Column { id: box; width: parent.width; property string hover; %1\n"
                 " OstrelToggleRow { width: parent.width; title: \"Smart crossfade\"; detail: \"Fades between "
                 "tracks\"; "
                 "isOn: true; showsRule: true }\n"
                 " OstrelToggleRow { width: parent.width; title: \"Gapless within albums\"; showsRule: true }\n"
                 " OstrelSettingsLink { width: parent.width; title: \"Streaming\"; value: \"Original\"; "
                 "isSelected: true }\n"
                 " OstrelCheckRow { width: parent.width; title: \"Original\"; isChosen: true; "
                 "objectName: box.hover === \"check\" ? \"hovered\" : \"\" }\n"
                 " OstrelCheckRow { width: parent.width; title: \"High\"; detail: \"AAC 256 kbps\" }\n"
                 " OstrelStepperRow { width: parent.width; title: \"Fade length\"; value: 1; lower: 1; upper: 12; "
                 "step: 1; valueText: \"1 s\" }\n"
                 " OstrelFootnote { width: parent.width; text: \"Tracks that follow each other on an album fade like "
                 "any others.\" } }"))},
        {QStringLiteral("icon-choice-and-menu-row"), 420, 540,
         plainStates({{"rest", QString()}},
                     QStringLiteral(
                         "Column { width: parent.width; %1\n"
                         " Repeater { model: [[\"Pandan\", \"IconPandan\"], [\"Talas\", \"IconTalas\"], "
                         "[\"Ombak\", \"IconOmbak\"], [\"Tumbi Santan\", \"IconSantan\"], "
                         "[\"Tumbi Jambu\", \"IconJambu\"], [\"Tumbi Jambu singing\", \"IconJambuSinging\"]]\n"
                         "  OstrelIconChoiceRow { width: parent.width; title: modelData[0]; imageName: modelData[1]; "
                         "isChosen: index === 0 } }\n"
                         " OstrelMenuRow { width: parent.width; title: \"Download quality\"; detail: \"On Wi-Fi\"; "
                         "choices: [{value: 1, label: \"Original\"}, {value: 2, label: \"High\"}]; selection: 2 } }"))},
        // Right to left the download row's picture stands at the right with its texts beside it.
        {QStringLiteral("download-controls"), 420, 260,
         plainStates(
             {{"rest", QString()},
              {"hover-segment", QStringLiteral("hover: true")},
              {"rest-rtl", QStringLiteral("LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true")}},
             QStringLiteral(
                 "Column { id: box; width: parent.width; spacing: 10; property bool hover; %1\n"
                 " Row { spacing: 12\n"
                 "  OstrelProgressRing { progress: 0 }\n OstrelProgressRing { progress: 0.5 }\n"
                 "  OstrelProgressRing { progress: 1 }\n OstrelProgressRing { progress: \"indeterminate\" } }\n"
                 " OstrelSegmentedSwitch { objectName: box.hover ? \"hovered\" : \"\"; width: parent.width; selection: "
                 "\"all\"; choices: [{value: \"all\", label: "
                 "\"All\"}, "
                 "{value: \"albums\", label: \"Albums\", symbol: \"square.stack\"}, {value: \"playlists\", label: "
                 "\"Playlists\"}] }\n"
                 " OstrelStorageBar { width: parent.width; fraction: 0.35 }\n"
                 " OstrelDownloadRow { width: parent.width; title: %2; detail: %3; showsRule: true\n"
                 "  picture: OstrelCover { artwork: ({item: %4, tag: \"t\"}); title: %2 }\n"
                 "  OstrelProgressRing { progress: 0.7 } }\n"
                 " OstrelNoticeCard { width: parent.width; symbol: \"externaldrive.badge.exclamationmark\"; "
                 "title: \"Storage is full\"; message: \"Remove downloads or raise the limit.\" } }")
                 .arg(QStringLiteral("%1"), qmlText(sampleAlbum().title),
                      qmlText(sampleAlbum().artist.value_or("") + " · " +
                              countText(int64_t(galleryLibrary().albumTracksOf(sampleAlbum().id).size()), "track")
                                  .toStdString()),
                      qmlText(sampleAlbum().id.rawValue)))},
        {QStringLiteral("page-actions"), 520, 150,
         plainStates({{"both-sides",
                       QStringLiteral(
                           "leading: [{id: \"a\", symbol: \"heart\", label: \"Favourite\", isLit: true, scale: 1}]; "
                           "trailing: [{id: \"b\", symbol: \"arrow.down.circle\", label: \"Download\", progress: 0.4}, "
                           "{id: \"c\", symbol: \"shuffle\", label: \"Shuffle\", scale: 1}, "
                           "{id: \"d\", symbol: \"ellipsis\", label: \"More\", scale: 1}]")},
                      {"disc-only", QString()}},
                     QStringLiteral("Column { width: parent.width; spacing: 8\n"
                                    " OstrelSectionHeading { width: parent.width; title: \"Recently played\"; detail: "
                                    "\"12\"; hasAction: true }\n"
                                    " OstrelActionBand { width: parent.width; %1 } }"))},
        {QStringLiteral("category-and-index"), 420, 300,
         plainStates(
             {{"rest", QString()}, {"hover", QStringLiteral("hover: true")}},
             QStringLiteral(
                 "Row { id: box; width: parent.width; height: parent.height; spacing: 12; property bool hover; %1\n"
                 " Column { width: parent.width - 40\n"
                 "  OstrelCategoryRow { width: parent.width; title: \"Albums\"; detail: "
                 "Number(1204).toLocaleString(Qt.locale(), \"f\", 0); "
                 "objectName: box.hover ? \"hovered\" : \"\" }\n"
                 "  OstrelCategoryRow { width: parent.width; title: \"Genres\"; isCompact: true }\n"
                 "  OstrelVerticalEllipsis {} }\n"
                 " OstrelIndexStrip { height: parent.height; available: [\"#\", \"A\", \"B\", \"M\", \"Z\"] } }"))},
        {QStringLiteral("menus-and-badge"), 300, 60,
         plainStates(
             {{"default", QStringLiteral("property var sel: \"name\"; property bool filter: false")},
              {"active", QStringLiteral("property var sel: \"year\"; property bool filter: true")},
              {"hover", QStringLiteral("property var sel: \"name\"; property bool filter: false; hover: true")}},
             QStringLiteral(
                 "Row { id: box; spacing: 16; property bool hover; %1\n"
                 " OstrelSortMenu { objectName: box.hover ? \"hovered\" : \"\"; title: \"Sort\"; choices: [{value: "
                 "\"name\", label: \"Name\"}, {value: \"year\", "
                 "label: \"Year\"}]; "
                 "defaultChoice: \"name\"; selection: parent.sel }\n"
                 " OstrelDownloadedOnlyMenu { isOn: parent.filter }\n"
                 " OstrelFormatBadge { text: \"FLAC 44.1 / 16\"; anchors.verticalCenter: parent.verticalCenter }\n"
                 " OstrelFormatBadge { text: \"Mixed formats\"; anchors.verticalCenter: parent.verticalCenter } }"))},
        // An open menu on its themed panel, opened near the right edge: it keeps 8 from the window's edges;
        // its first item highlighted, as when it opens. Right to left, opened near the left edge.
        {QStringLiteral("menu-panel"), 360, 250,
         mirroredWhereNamed(settled(plainStates(
             {{"open-at-the-edge", QStringLiteral("x: parent.width - 40")},
              {"open-at-the-edge-rtl", QStringLiteral("x: 40")}},
             QStringLiteral("Item { id: host; anchors.fill: parent; Item { id: anchor; y: 8; %1 }\n"
                            // Opened once the window shows: a popup needs a window to open in.
                            " Timer { running: host.Window.window !== null; interval: 1\n"
                            "  onTriggered: Qt.createQmlObject('import QtQuick.Controls.Basic; import Ostrel.UI; "
                            "OstrelMenu { MenuItem { text: \"Play Next\" } MenuItem { text: \"Add to Queue\" } "
                            "MenuSeparator {} MenuItem { text: \"Add to Playlist\u2026\" } "
                            "MenuItem { text: \"Go to Album\"; enabled: false } }', host).popup(anchor, 0, 0) } }"))))},
        // 300 high: the wide card under the tiles ends 16 above the bottom edge.
        {QStringLiteral("home-cards"), 720, 300,
         plainStates(
             {{"artists-answered",
               QStringLiteral("artistLineAnswered: true; artists: %1")
                   .arg(qmlText(galleryLibrary().artistList()[0].name + ", " + galleryLibrary().artistList()[1].name))},
              {"artists-pending", QStringLiteral("artistLineAnswered: false")},
              {"no-artists", QStringLiteral("artistLineAnswered: true")},
              {"hover", QStringLiteral("artistLineAnswered: true; artists: %1; ").arg(qmlText(sampleArtist().name)) +
                            markedHovered}},
             QStringLiteral(
                 "Row { spacing: 16\n"
                 " OstrelMixCard { artwork: ({item: \"mix-1\", tag: \"t\"}); title: \"Daily Mix 1\"; "
                 "palette: ({colours: [\"#c2502e\", \"#e0a019\", \"#3f6fd0\"], base: \"#7a2a1e\"}); %1 }\n"
                 " Column { spacing: 12\n"
                 "  Row { id: tiles; spacing: 12\n OstrelGenreTile { title: \"Rock\" }\n OstrelGenreTile { title: "
                 "\"1960s\" }\n"
                 "   OstrelGenreTile { title: \"Folk and Country\" } }\n"
                 "  Row { spacing: 12\n"
                 "   OstrelStationTile { symbol: \"dot.radiowaves.left.and.right\"; title: \"Radio\" }\n"
                 "   OstrelStationTile { style: \"row\"; stackCount: 3; symbol: \"shuffle\"; title: \"Shuffle all\"; "
                 "width: tiles.width - 124 - 12 } }\n"
                 "  OstrelWideCard { width: tiles.width; %2 } } }")
                 .arg(QStringLiteral("%1"), onThisDay()))},
        {QStringLiteral("playing-and-volume"), 300, 60,
         plainStates(
             {{"still", QStringLiteral("moving: false; volume: 0.6")},
              {"moving", QStringLiteral("moving: true; volume: 1")},
              {"muted-nan", QStringLiteral("moving: false; volume: NaN")}},
             QStringLiteral(
                 "Row { spacing: 16; property bool moving; property real volume; %1\n"
                 " OstrelPlayingBars { isMoving: parent.moving; anchors.verticalCenter: parent.verticalCenter }\n"
                 " OstrelVolumeSlider { volume: parent.volume; hasLoudGlyph: true } }"))},
        {QStringLiteral("marquee"), 260, 44,
         plainStates({{"fits", QStringLiteral("text: %1").arg(qmlText(sampleAlbum().title))},
                      {"overflowing", QStringLiteral("text: \"%1\"").arg(longTitle)},
                      {"rtl", QStringLiteral("text: \"%1\"").arg(rtlTitle)}},
                     QStringLiteral("OstrelMarquee { width: parent.width; height: 20; %1 }"))},
        // 600 wide: the fading looks are min(max(0.65 × 568, 300), 420) = 369 high, inside the 16 margins.
        {QStringLiteral("hero"), 600, 402,
         plainStates(
             {{"scrimmed", heroArtwork() + QStringLiteral("OstrelEnvironment.heroStyle: OstrelHeroStyle.scrimmed")},
              {"fading", heroArtwork() + QStringLiteral("OstrelEnvironment.heroStyle: OstrelHeroStyle.fading")},
              {"wide-header",
               heroArtwork() + QStringLiteral("OstrelEnvironment.heroStyle: OstrelHeroStyle.wideHeader")},
              {"no-artwork", QStringLiteral("title: %1").arg(qmlText(sampleArtist().name))},
              {"long-title", QStringLiteral("artwork: ({item: %2, tag: \"t\"}); title: \"%1 %1\"")
                                 .arg(longTitle, qmlText(sampleArtist().id.rawValue))}},
             QStringLiteral("OstrelHero { width: parent.width; detail: %2; %1 }")
                 .arg(QStringLiteral("%1"),
                      qmlText(countText(galleryLibrary().albumCountOf(sampleArtist().name), "album").toStdString())))},
    };
}

// Receives the function itself and not a finished list. It stands last on purpose of order:
// constants in one source file are initialised from top to bottom, so longTitle, rtlTitle,
// hoverTarget and markedHovered are ready before this object is constructed, even if the function
// were called at that moment. A new constant that the cases use belongs above this line for the
// same reason.
const GalleryCaseSet controls{controlsCases};

} // namespace

} // namespace ostrel::gallery
