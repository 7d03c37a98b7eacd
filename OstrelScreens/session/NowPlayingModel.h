#pragma once
// NowPlayingModel: whether the Now Playing page covers the window, the stack of its side pages (queue,
// lyrics) and the two actions of the current track the menus offer. Opening it is also what a play-on
// take-over does to the session that took the queue; the session closes it (and empties the side
// pages) when it moves to another page or is torn down.
//
//   route               the handler through which the page asks the window to show a library page;
//                       nothing until the session sets it.
//   toggleFavourite()   flips the current track's favourite mark through the library edits; nothing
//                       without a current track.
//   startRadio()        starts a radio from the current track; nothing without one.
// Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/library/LibraryContext.h"
#include "OstrelScreens/library/LibraryRoute.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrel {

class NowPlayingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the Now Playing model.")
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QStringList path READ path WRITE setPath NOTIFY pathChanged)

public:
    explicit NowPlayingModel(LibraryContext context = {}, QObject *parent = nullptr);
    ~NowPlayingModel() override;

    const LibraryContext &context() const { return m_context; }
    Player *player() const;

    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);
    Q_INVOKABLE void open() { setOpen(true); }
    // Closes the page and empties its side pages.
    Q_INVOKABLE void close();
    // The side pages ("queue", "lyrics"), bottom first; an equal list tells nobody.
    const QStringList &path() const { return m_path; }
    void setPath(QStringList path);

    std::function<void(const LibraryRoute &)> route;

    QCoro::Task<void> toggleFavourite();
    QCoro::Task<void> startRadio();

signals:
    void isOpenChanged();
    void pathChanged();

private:
    LibraryContext m_context;
    bool m_isOpen = false;
    QStringList m_path;
    TaskScope m_tasks;
};

} // namespace ostrel
