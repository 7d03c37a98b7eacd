import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The settings of this desktop on one scrolling page: Playback, Quality, Downloads, Rows on Home,
// Player, Account and About. Under the page's title "Settings", from 720 wide the sections stand in two
// top-aligned columns (Playback, Quality, Downloads, About on the left; Rows on Home, Player, Account on
// the right, their first headings in line), else in one, About last; a column grows to at most 520 (640
// alone), so a label stays near its control, and in a wider page the columns stand centred. A control that takes the keyboard below or above the
// page's view is scrolled into it ("Sign Out" in a short window).
// In a mirrored layout the columns change sides. Every control writes through to its model at once;
// About documents open in a sheet. The home rows are reordered by dragging a row onto another, or with
// Alt+Up and Alt+Down on a row's switch.
Flickable {
    id: root
    required property SettingsModel model
    // The wash's palette, for the About sheet.
    property var washPalette: null
    // The About document open in the sheet, or "".
    property string document

    readonly property bool twoColumns: width >= 720
    readonly property real columnWidth: Math.max(0, twoColumns ? Math.min(520, (width - 48 - 28) / 2)
                                                            : Math.min(640, width - 48))
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property real columnsTop: title.y + title.height + 20

    contentHeight: Math.max(left.y + left.height, right.y + right.height) + 16
    clip: true
    ScrollBar.vertical: ScrollBar {}

    function arrange() {
        const order = twoColumns ? [[playback, left], [quality, left], [downloads, left], [about, left],
                                    [homeRows, right], [player, right], [account, right]]
                                 : [[playback, left], [quality, left], [downloads, left], [homeRows, left],
                                    [player, left], [account, left], [about, left]];
        for (const [section, column] of order)
            section.parent = holder;
        for (const [section, column] of order)
            section.parent = column;
    }
    onTwoColumnsChanged: arrange()
    Component.onCompleted: arrange()

    // Where a column of this width stands when it is the first (0) or the second (1), mirrored or not.
    // The columns (and the title over them) stand centred in a page wider than they need.
    readonly property real columnsStart: LibraryLayout.blockStart(width, twoColumns ? 2 * columnWidth + 28
                                                                                   : columnWidth, 24)
    function columnX(place) {
        const x = columnsStart + place * (columnWidth + 28);
        return mirrored ? width - x - columnWidth : x;
    }

    Item {
        id: holder
        visible: false
    }
    OstrelFocusReveal {
        flickable: root
        content: root.contentItem
        margin: 16
    }
    Text {
        id: title
        objectName: "pageTitle"
        x: root.columnX(0)
        y: 16
        width: root.columnWidth
        text: "Settings"
        textFormat: Text.PlainText
        font: OstrelFont.pageTitle
        color: OstrelColor.ink
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Column {
        id: left
        objectName: "leftColumn"
        x: root.columnX(0)
        y: root.columnsTop
        width: root.columnWidth
        spacing: 28
    }
    Column {
        id: right
        objectName: "rightColumn"
        x: root.columnX(1)
        y: root.columnsTop
        width: root.columnWidth
        spacing: 28
    }

    Column {
        id: playback
        objectName: "playbackSection"
        width: root.columnWidth
        OstrelSectionHeading {
            width: parent.width
            title: "Playback"
        }
        OstrelToggleRow {
            objectName: "sweetFadesRow"
            width: parent.width
            title: "Smart crossfade"
            showsRule: true
            isOn: root.model.sweetFades
            onToggled: isOn => root.model.sweetFades = isOn
        }
        OstrelStepperRow {
            objectName: "fadeLengthRow"
            width: parent.width
            title: "Fade length"
            enabled: root.model.sweetFades
            opacity: enabled ? 1 : 0.5
            value: root.model.fadeSeconds
            lower: 1
            upper: 12
            step: 1
            valueText: root.model.fadeText
            onEdited: value => root.model.fadeSeconds = value
        }
        OstrelToggleRow {
            objectName: "gaplessRow"
            width: parent.width
            title: "Gapless within albums"
            enabled: root.model.sweetFades
            opacity: enabled ? 1 : 0.5
            isOn: root.model.gaplessWithinAlbums
            note: root.model.gaplessFootnote
            onToggled: isOn => root.model.gaplessWithinAlbums = isOn
        }
        // The footnote explains the gapless row above it: it stands under that row, before the row's
        // rule, so it does not read as the heading of the next row. It is read with the row's switch.
        OstrelFootnote {
            objectName: "gaplessFootnote"
            width: parent.width
            height: implicitHeight + 10
            text: root.model.gaplessFootnote
            readWithControl: true
        }
        Rectangle {
            width: parent.width
            height: 1
            color: OstrelColor.rule
        }
        OstrelToggleRow {
            objectName: "levellingRow"
            width: parent.width
            title: "Loudness levelling"
            showsRule: true
            isOn: root.model.levelling
            onToggled: isOn => root.model.levelling = isOn
        }
        OstrelMenuRow {
            objectName: "cacheAheadRow"
            width: parent.width
            title: "Cache ahead"
            choices: root.model.cacheAheadChoices
            selection: root.model.cacheAhead
            onChosen: value => root.model.cacheAhead = value
        }
    }

    Column {
        id: quality
        objectName: "qualitySection"
        width: root.columnWidth
        OstrelSectionHeading {
            width: parent.width
            title: "Quality"
        }
        Repeater {
            model: root.model.qualityRows
            delegate: OstrelMenuRow {
                required property string modelData
                objectName: "quality-" + modelData
                width: quality.width
                title: root.model.qualitySettingTitleOf(modelData)
                choices: root.model.qualityChoices(modelData)
                selection: root.model.qualityRows, root.model.qualityOf(modelData)
                onChosen: value => root.model.setQualityNamed(value, modelData)
                // The footnote under the rows is read with each of them.
                note: root.model.qualityFootnote
            }
        }
        OstrelFootnote {
            width: parent.width
            text: root.model.qualityFootnote
            readWithControl: true
        }
    }

    Column {
        id: downloads
        objectName: "downloadsSection"
        width: root.columnWidth
        OstrelSectionHeading {
            width: parent.width
            title: "Downloads"
        }
        OstrelMenuRow {
            objectName: "storageLimitRow"
            width: parent.width
            title: "Storage limit"
            detail: root.model.storageSummary
            choices: root.model.storageChoices
            selection: root.model.storageLimit
            onChosen: value => root.model.storageLimit = value
        }
    }

    Column {
        id: homeRows
        objectName: "homeRowsSection"
        width: root.columnWidth
        OstrelSectionHeading {
            width: parent.width
            title: "Rows on Home"
        }
        Repeater {
            model: root.model.homeRows
            delegate: HomeRowSwitch {
                width: homeRows.width
                required property int index
                onShownChangedByUser: isOn => root.model.setRowNamed(row, isOn)
                // One place up or down; the list moves the row's own item, so it keeps the keyboard.
                onMoveBy: steps => {
                    const to = index + steps;
                    if (to >= 0 && to < root.model.homeRows.rowCount())
                        root.model.moveRows(index, steps > 0 ? to + 1 : to);
                }
                // Once the drag's own handlers have returned: the list then moves its rows.
                onDroppedOn: (dragged, target) => Qt.callLater(root.model.dropRow, dragged, target)
            }
        }
    }

    DesktopPlayerSettings {
        id: player
        objectName: "playerSection"
        width: root.columnWidth
        remote: root.model.remote
    }

    Column {
        id: account
        objectName: "accountSection"
        width: root.columnWidth
        OstrelSectionHeading {
            width: parent.width
            title: "Account"
        }
        // The account's rows are read with its one control, Sign Out, as its description.
        OstrelSettingsRow {
            id: serverRow
            width: parent.width
            title: "Server"
            detail: root.model.serverName
            showsRule: true
            hidesText: true
        }
        OstrelSettingsRow {
            id: addressRow
            width: parent.width
            title: "Address"
            detail: root.model.serverAddress
            showsRule: true
            hidesText: true
        }
        OstrelSettingsRow {
            id: userRow
            objectName: "userRow"
            width: parent.width
            title: "User"
            detail: root.model.userName
            showsRule: true
            hidesText: true
            OstrelGlassButton {
                objectName: "signOutButton"
                text: "Sign Out"
                Accessible.description: [serverRow, addressRow, userRow].filter(row => row.detail !== "")
                                                                        .map(row => row.title + ", " + row.detail)
                                                                        .join(". ")
                onClicked: root.model.signOut()
            }
        }
    }

    AboutGroup {
        id: about
        objectName: "aboutGroup"
        width: root.columnWidth
        onOpen: document => root.document = document
    }

    AboutSheet {
        objectName: "aboutSheet"
        parent: root.Window.contentItem
        visible: root.document !== ""
        document: root.document !== "" ? root.document : "privacy"
        washPalette: root.washPalette
        onDone: root.document = ""
    }
}
