#pragma once
// The gallery's cases: each names a component and lists its states, each state a piece of QML that
// builds the component in that state (inside an Item that sets the scheme and scale). Later controls
// add their cases here.
#include <QString>
#include <QStringList>

#include <vector>

namespace ostrel::gallery {

struct GalleryState {
    QString name;
    QString qml; // one item, the root of the picture
};

struct GalleryCase {
    QString name;
    int width = 0;
    int height = 0;
    std::vector<GalleryState> states;
};

const std::vector<GalleryCase> &galleryCases();

} // namespace ostrel::gallery
