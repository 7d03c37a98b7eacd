#pragma once
// TrackMarks: the marks of the moment that a track table shows over its tracks' own values (the
// favourite mark a person just set, before the server's answer comes back). An object that keeps
// them (the library's actions) implements this interface beside QObject and names it with
// Q_INTERFACES, so a table given the object finds it with qobject_cast. Main thread.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Track.h"
#endif

#include <QObject>

namespace ostrel {

class TrackMarks {
public:
    virtual ~TrackMarks() = default;
    virtual bool isFavourite(const Track &track) const = 0;
};

} // namespace ostrel

#define OstrelTrackMarks_iid "dev.tolvane.ostrel.TrackMarks"
Q_DECLARE_INTERFACE(ostrel::TrackMarks, OstrelTrackMarks_iid)
