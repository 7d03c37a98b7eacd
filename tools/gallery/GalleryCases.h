#pragma once
// The gallery's cases: each names a component and lists its states, each state a piece of QML that
// builds the component in that state (inside an Item that sets the scheme and scale). Each area of
// controls keeps its cases in a file of its own (FoundationCases.cpp, …) that registers them with a
// GalleryCaseSet at start-up.
#include <QString>
#include <QStringList>

#include <vector>

namespace ostrel::gallery {

struct GalleryState {
    QString name;
    QString qml; // one item, the root of the picture
    // The objectName of an item the pointer rests on, at its centre, while the picture is taken (the
    // hover look); empty for no pointer.
    QString hoverOver = {};
    // How long the picture's event loop runs after its first frame before it is taken (pages whose
    // models load first); 0 takes the first frame.
    int settleMs = 0;
    // Laid out right to left as the window is in a right-to-left language: the whole window mirrors,
    // its pop-ups (menus, dialogs) too.
    bool rightToLeft = false;
};

struct GalleryCase {
    QString name;
    int width = 0;
    int height = 0;
    std::vector<GalleryState> states;
};

// Every registered case, sorted by name.
const std::vector<GalleryCase> &galleryCases();

// A static GalleryCaseSet in a cases file adds that file's cases to the gallery.
class GalleryCaseSet {
public:
    explicit GalleryCaseSet(std::vector<GalleryCase> (*make)());
};

} // namespace ostrel::gallery
