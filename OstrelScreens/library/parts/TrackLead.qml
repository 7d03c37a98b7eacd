import QtQml

// What leads a TrackRow: TrackLead.Number (the track's number, or the playing bars for the current
// track) or TrackLead.Cover (the track's artwork, with the playing overlay).
//
//     TrackRow { lead: TrackLead.Cover; … }
QtObject {
    enum Kind {
        Number,
        Cover
    }
}
