#pragma once
// WindowPlacement: the window comes back as it was left. The size and position of the window while it
// was neither maximised nor full screen, and whether it was maximised, are kept in a QSettings group
// ("window") as the window changes; restore() puts them back on the next launch.
//
//   placement(saved, screens, minimum)  what to restore: the saved rectangle, its size at least the
//                                       window's minimum and at most the screen it overlaps most;
//                                       moved onto the nearest screen when it lies on none (a screen
//                                       unplugged since); none when nothing was saved.
// Main thread.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QSettings;
class QWindow;

namespace ostrel {

class WindowPlacement : public QObject {
    Q_OBJECT

public:
    struct Saved {
        QRect normal;
        bool maximised = false;
    };

    // Keeps `window`'s placement in `settings` (which outlives this) from now on.
    WindowPlacement(QWindow *window, QSettings *settings, QObject *parent = nullptr);

    // What was kept, if anything reads.
    static std::optional<Saved> read(QSettings &settings);
    static std::optional<QRect> placement(QRect saved, const QList<QRect> &screens, QSize minimum);

    // Puts the kept placement back on the window, then keeps it as the window changes.
    void restore();
    // Writes the window's placement now (also done as it changes).
    void save();

private:
    void follow();

    QPointer<QWindow> m_window;
    QSettings *m_settings;
    QRect m_normal;
};

} // namespace ostrel
