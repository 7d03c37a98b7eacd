import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The search tab's page over the account's SearchModel (which outlives the page): a search field
// (not on the sidebar shell, where the window's own field edits the query), the results of the query
// grouped by kind, and the waiting, failure and nothing-found states. Searches 0.3 s after the last
// change of the query (SearchDebounce), and once when shown. A focus request of the model (Ctrl+F)
// moves the keyboard into the field; the field taking the focus clears the request.
//   model       the SearchModel
//   navigator   the search tab's navigator (results open their pages on it)
//   actions     the session's LibraryActions (the results' rows play and queue through them)
Item {
    id: root
    // The page item whose chrome (the window's title and page actions) this page sets.
    property Item chromePage: root
    required property SearchModel model
    property LibraryNavigator navigator: null
    property LibraryActions actions: null

    readonly property int shell: OstrelEnvironment.shell
    readonly property bool hasField: shell !== OstrelShell.sidebar
    readonly property bool sideBySide: shell === OstrelShell.tabs && LibraryLayout.foldSplits(OstrelEnvironment.fold)
    readonly property string trimmed: model.query.trim()
    readonly property string nothingFound: "Nothing found for \u201c" + trimmed + "\u201d."

    objectName: "searchScreen"
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "title"
        value: "Search"
    }

    SearchDebounce {
        model: root.model
    }

    // What was found is told to a screen reader as the results arrive ("2 albums, 5 songs").
    OstrelAnnouncement {
        objectName: "searchAnnouncement"
        text: root.trimmed === "" || root.model.state !== "ready" ? ""
            : root.model.isEmpty ? root.nothingFound : root.model.summary
    }

    function takeFocusRequest() {
        if (!model.wantsFocus || !hasField)
            return;
        if (field.activeFocus)
            model.wantsFocus = false;
        else
            Qt.callLater(() => root.field.forceActiveFocus());
    }
    Connections {
        target: root.model
        function onWantsFocusChanged() { root.takeFocusRequest(); }
    }
    Component.onCompleted: takeFocusRequest()

    // The field the page shows (the side-by-side layout has its own in the leading pane).
    readonly property Item field: sideBySide ? sideField : mainField

    component SearchField: OstrelTextField {
        // The page this part belongs to (an inline component sees only its own scope).
        property var page: null
        visible: page.hasField
        x: 24
        width: parent ? parent.width - 48 : 0
        placeholderText: "Artists, albums, tracks and playlists"
        placeholderTextColor: OstrelColor.inkSecondary
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        EnterKey.type: Qt.EnterKeySearch
        text: page.model.query
        onTextEdited: page.model.query = text
        onActiveFocusChanged: if (activeFocus) page.model.wantsFocus = false
        Accessible.role: Accessible.EditableText
        Accessible.name: placeholderText
    }

    // The result states for a group choice.
    component ResultStates: Loader {
        id: resultStates
        // The page this part belongs to (an inline component sees only its own scope).
        property var page: null
        property string groups: "all"
        sourceComponent: {
            const state = page.model.state;
            if (state === "unreachable" || state === "failed")
                return failure;
            if (state === "loading")
                return waiting;
            if (page.trimmed === "")
                return null;
            if (page.model.isEmpty)
                return nothing;
            return sections;
        }
        Component {
            id: failure
            LoadFailure {
                loadState: page.model.state
                onRetry: page.model.runSearch()
            }
        }
        Component {
            id: waiting
            Waiting {}
        }
        Component {
            id: nothing
            PlainLine {
                objectName: "nothingFound"
                text: page.nothingFound
            }
        }
        Component {
            id: sections
            ResultSections {
                groups: resultStates.groups
                artists: page.model.artists
                albums: page.model.albums
                tracks: page.model.tracks
                playlists: page.model.playlists
                artistCount: page.model.artistCount
                albumCount: page.model.albumCount
                playlistCount: page.model.playlistCount
                navigator: page.navigator
                actions: page.actions
                playingFrom: "Search"
                tracksAsTable: false
            }
        }
    }

    // Sidebar, rail and the stacked tabs layout: the field (not on the sidebar) over the results.
    Column {
        id: mainColumn
        anchors.fill: parent
        // The page starts under the window's toolbar band (the top safe inset); what it holds sees
        // no top inset of its own.
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        OstrelEnvironment.safeInsets: OstrelLayout.insets(0, root.OstrelEnvironment.safeInsets.leading,
                                                          root.OstrelEnvironment.safeInsets.bottom,
                                                          root.OstrelEnvironment.safeInsets.trailing)
        visible: !root.sideBySide
        topPadding: root.hasField && !pageHead.visible ? 8 : 0
        spacing: 8

        PageTitle {
            id: pageHead
            width: parent.width
            title: "Search"
        }
        SearchField {
            id: mainField
            objectName: "searchField"
            page: root
        }

        Flickable {
            id: results
            width: parent.width
            height: parent.height - y
            visible: root.shell === OstrelShell.tabs || root.trimmed !== ""
            contentHeight: mainStates.height + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ResultStates {
                id: mainStates
                page: root
                width: results.width
                groups: "all"
            }
        }
        Text {
            objectName: "searchHint"
            width: parent.width
            height: parent.height - y
            visible: root.shell !== OstrelShell.tabs && root.trimmed === ""
            leftPadding: 24
            rightPadding: 24
            text: "Search artists, albums, tracks and playlists"
            font: OstrelFont.note
            color: OstrelColor.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The tabs shell beside a fold: field and browse groups on the leading pane, the tracks trailing.
    OstrelTwoPane {
        anchors.fill: parent
        // The page starts under the window's toolbar band (the top safe inset); what it holds sees
        // no top inset of its own.
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        OstrelEnvironment.safeInsets: OstrelLayout.insets(0, root.OstrelEnvironment.safeInsets.leading,
                                                          root.OstrelEnvironment.safeInsets.bottom,
                                                          root.OstrelEnvironment.safeInsets.trailing)
        visible: root.sideBySide
        split: ({kind: "half"})
        leading: Column {
            id: leadingColumn
            spacing: 8
            PaneTitle {
                title: "Search"
            }
            SearchField {
                id: sideField
                page: root
            }
            Flickable {
                id: browseScroll
                width: parent.width
                height: parent.height - y
                contentHeight: browseStates.height + 24
                clip: true
                ResultStates {
                    id: browseStates
                    page: root
                    width: browseScroll.width
                    groups: "browse"
                }
            }
        }
        trailing: Flickable {
            id: tracksScroll
            contentHeight: trackSections.height + 24
            clip: true
            ResultSections {
                id: trackSections
                width: tracksScroll.width
                visible: root.model.state === "ready" && root.trimmed !== "" && root.model.trackCount > 0
                groups: "tracks"
                tracks: root.model.tracks
                navigator: root.navigator
                actions: root.actions
                playingFrom: "Search"
                tracksAsTable: false
            }
        }
    }
}
