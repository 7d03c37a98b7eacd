import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens

// A row of the Downloads page over a row set by hand: what its end shows for each activity. Only a
// running download turns an undimmed ring; a download stopped at the storage limit shows the
// full-drive glyph and no ring; a finished one the filled download glyph.
TestCase {
    id: testCase
    name: "DownloadRow"
    width: 500
    height: 100
    visible: true
    when: windowShown

    Component {
        id: rowComponent
        DownloadRow {
            width: 500
        }
    }

    function test_theEndShowsWhatTheDownloadDoes_data() {
        return [
            {tag: "downloading", activity: "downloading", downloaded: false, ring: true, dimmed: false, limit: false},
            {tag: "waiting", activity: "waiting", downloaded: false, ring: true, dimmed: true, limit: false},
            {tag: "paused", activity: "paused", downloaded: false, ring: true, dimmed: true, limit: false},
            {tag: "stopped at the limit", activity: "stoppedAtLimit", downloaded: false, ring: false, dimmed: false,
             limit: true},
            {tag: "complete", activity: "complete", downloaded: true, ring: false, dimmed: false, limit: false},
        ];
    }
    function test_theEndShowsWhatTheDownloadDoes(data) {
        const row = createTemporaryObject(rowComponent, testCase, {
            row: {id: "a", title: "Blue", detail: "Album", isDownloaded: data.downloaded, fraction: 0.4,
                  activity: data.activity}
        });
        const ring = findChild(row, "progressRing");
        compare(ring.visible, data.ring);
        if (data.ring)
            compare(ring.opacity < 1, data.dimmed);
        compare(findChild(row, "limitGlyph").visible, data.limit);
    }
}
