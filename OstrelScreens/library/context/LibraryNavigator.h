#pragma once
// LibraryNavigator: the navigation stack of one tab (the session keeps four: home, library, search and
// downloads). `path` holds the pages pushed on the tab's root page; `selected` is the library section
// chosen in the sidebar or section list; `isRail` follows whether the window shows the narrow rail;
// `browseArtist`, when set, shows an artist in the artists browser instead of pushing an artist page.
//
//   open(route)         a browseArtist route goes to the browseArtist handler when one is set (path
//                       unchanged), else is pushed as an artist route of the same artist; any other
//                       route is pushed (observers always told).
//   showCategory(c)     selected = c (told only on change), then path = [category c] (not told when it
//                       already was exactly that).
//   popTo(d)            drops the routes above depth d and keeps them as the way forward;
//   goForward()         pushes the first route kept forward again. Opening a route or setting the path
//                       forgets the way forward (as a browser's history does).
// Setters of path, selected and isRail that store an equal value tell nobody; setting the handler
// always tells. The view's stack pops through setPath / popTo; nothing else edits the path.
// Main thread.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryRoute.h"
#endif

#include <functional>
#include <vector>

namespace ostrel {

class LibraryNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the navigators.")
    Q_PROPERTY(int depth READ depth NOTIFY pathChanged)
    Q_PROPERTY(QString selected READ selectedText WRITE setSelectedText NOTIFY selectedChanged)
    Q_PROPERTY(bool isRail READ isRail WRITE setIsRail NOTIFY isRailChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY pathChanged)

public:
    using ArtistHandler = std::function<void(const Artist &)>;

    explicit LibraryNavigator(QObject *parent = nullptr);
    ~LibraryNavigator() override;

    const std::vector<LibraryRoute> &path() const { return m_path; }
    void setPath(std::vector<LibraryRoute> path);
    LibraryCategory selected() const { return m_selected; }
    void setSelected(LibraryCategory category);
    const ArtistHandler &browseArtist() const { return m_browseArtist; }
    void setBrowseArtist(ArtistHandler handler);
    bool isRail() const { return m_isRail; }
    void setIsRail(bool isRail);

    void open(LibraryRoute route);
    void showCategory(LibraryCategory category);

    // --- for QML ---
    int depth() const { return int(m_path.size()); }
    QString selectedText() const;
    // Unknown raw values are ignored.
    void setSelectedText(const QString &raw);
    Q_INVOKABLE void showCategoryNamed(const QString &raw);
    // Drops the routes above depth (the view's stack popped back); nothing when depth is not below.
    Q_INVOKABLE void popTo(int depth);
    bool canGoForward() const { return !m_forward.empty(); }
    // Pushes again the route that the last step back dropped; nothing when there is none.
    Q_INVOKABLE void goForward();
    // The case name of the route at index ("album", "category"…); empty outside the path.
    Q_INVOKABLE QString routeKind(int index) const;
    // What tells the route at index from another of its kind: the case name and the item's id (the
    // category's raw value); a view's stack rebuilds a page whose key changed. Empty outside the path.
    Q_INVOKABLE QString routeKey(int index) const;
    // The page title of the route at index: the item's name or title, the section's title, or the
    // home list's title ("Mixes", "Recently played", "On this day", "Albums", "Playlists").
    Q_INVOKABLE QString routeTitle(int index) const;

    // --- for the page parts (tiles, cells and the track menu's go-to entries) ---
    // Opens the route of that kind ("album", "artist", "browseArtist", "playlist", "genre", "folder")
    // for the item in its JSON form, as open() does. False (nothing opened) for another kind or an
    // item that does not read.
    Q_INVOKABLE bool openRoute(const QString &kind, const QVariant &item);
    // openRoute, and the page it pushes runs `action` once ("edit", "rename", "delete" of a playlist's
    // menu chosen where the playlist is only a tile): the page takes it with takeAction(its index),
    // which answers it once, to that page only, and "" afterwards or to any other page.
    Q_INVOKABLE bool openRouteFor(const QString &kind, const QVariant &item, const QString &action);
    Q_INVOKABLE QString takeAction(int index);

signals:
    void pathChanged();
    void selectedChanged();
    void browseArtistChanged();
    void isRailChanged();

private:
    std::vector<LibraryRoute> m_path;
    // The routes dropped by steps back, the next one forward last.
    std::vector<LibraryRoute> m_forward;
    LibraryCategory m_selected = LibraryCategory::artists;
    ArtistHandler m_browseArtist;
    bool m_isRail = false;
    // The action of the last openRouteFor and the index of the page it is for (-1: none).
    QString m_action;
    int m_actionIndex = -1;
};

} // namespace ostrel
