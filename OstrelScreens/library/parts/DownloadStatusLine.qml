import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The status line at the foot of a library page, with the size of what of its tracks is downloaded:
// "12 songs, 48 min, 2 discs, 120 MB downloaded" and so on (OstrelStatusText.line). The size follows
// the downloads as they come and go; no size shows when none of the tracks is downloaded.
//
//     DownloadStatusLine {
//         actions: session.libraryActions   // LibraryActions
//         tracks: model.tracks              // the page's TrackList
//         songs: model.trackCount           // the other parts as OstrelStatusText.line takes them;
//         duration: model.duration          // undefined leaves a part out
//     }
OstrelStatusLine {
    id: root
    property LibraryActions actions: null
    property TrackList tracks: null
    property real songs: 0
    property var duration: undefined
    property var discs: undefined
    property var albums: undefined
    property var downloadingDone: undefined
    property var downloadingTotal: undefined

    readonly property var downloadedBytes: {
        if (!actions)
            return undefined;
        void actions.revision;
        if (!tracks)
            return undefined;
        void tracks.revision;
        return actions.downloadedBytes(tracks);
    }

    objectName: "statusLine"
    text: OstrelStatusText.line(songs, duration, discs, albums, downloadedBytes, downloadingDone, downloadingTotal)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
