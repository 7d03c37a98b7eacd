import QtQuick
import QtQml
import Ostrel.Screens

// Shows the add-to-playlist sheet while `request` holds a request; a new request (a new id) shows a
// fresh sheet with a model of its own. The sheet asks to close with closed(): the raising page then
// sets its request back to null.
//
//     property var addRequest: null
//     …addRequest = presenter.makeRequest(tracks, "Kind of Grey")   // raise it
//     AddToPlaylistPresenter {
//         id: presenter
//         request: page.addRequest
//         actions: session.libraryActions
//         onClosed: page.addRequest = null
//     }
Item {
    id: root
    property var request: null
    property LibraryActions actions: null
    signal closed()

    // A new request: a fresh id, the tracks (their JSON forms, in the order they are added) and the
    // title the raising page names them by.
    function makeRequest(tracks, title) {
        return {id: Qt.md5(String(Date.now()) + Math.random()), tracks: tracks, title: title ?? ""};
    }

    readonly property var shown: request && actions ? [request] : []
    readonly property var sheet: instantiator.count > 0 ? instantiator.objectAt(0) : null

    width: 0
    height: 0

    Instantiator {
        id: instantiator
        model: root.shown
        delegate: AddToPlaylistSheet {
            required property var modelData
            parent: root.parent
            request: modelData
            actions: root.actions
            onCloseRequested: root.closed()
        }
    }
}
