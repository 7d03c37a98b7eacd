/*
 * Holds the library's navigation state: a path of routes, the selected category, an optional
 * artist handler and the rail flag. Changes are announced by signals, and the text variants
 * convert names before using the typed methods.
 */
#include "OstrelScreens/library/LibraryNavigator.h"

namespace ostrel {

LibraryNavigator::LibraryNavigator(QObject *parent) : QObject(parent) {}

LibraryNavigator::~LibraryNavigator() = default;

void LibraryNavigator::setPath(std::vector<LibraryRoute> path)
{
    if (path == m_path)
        return;
    m_path = std::move(path);
    Q_EMIT pathChanged();
}

void LibraryNavigator::setSelected(LibraryCategory category)
{
    if (category == m_selected)
        return;
    m_selected = category;
    Q_EMIT selectedChanged();
}

void LibraryNavigator::setBrowseArtist(ArtistHandler handler)
{
    // Emits on each call, without comparing the old and new handler.
    m_browseArtist = std::move(handler);
    Q_EMIT browseArtistChanged();
}

void LibraryNavigator::setIsRail(bool isRail)
{
    if (isRail == m_isRail)
        return;
    m_isRail = isRail;
    Q_EMIT isRailChanged();
}

void LibraryNavigator::open(LibraryRoute route)
{
    // With a handler set, an artist request leaves the path alone; without one it becomes an
    // ordinary artist route and is pushed.
    if (const Artist *artist = route.browseArtistValue()) {
        if (m_browseArtist) {
            // The handler may replace itself or drop this navigator's owner: call a copy.
            const ArtistHandler handler = m_browseArtist;
            handler(*artist);
            return;
        }
        route = LibraryRoute::artist(*artist);
    }
    m_path.push_back(std::move(route));
    Q_EMIT pathChanged();
}

void LibraryNavigator::showCategory(LibraryCategory category)
{
    // The selection changes first, so pathChanged listeners already see the new category.
    setSelected(category);
    setPath({LibraryRoute::category(category)});
}

QString LibraryNavigator::selectedText() const
{
    const std::string_view raw = rawValue(m_selected);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

void LibraryNavigator::setSelectedText(const QString &raw)
{
    // A name that matches no category leaves the selection as it is.
    if (const auto category = libraryCategory(raw.toStdString()))
        setSelected(*category);
}

void LibraryNavigator::showCategoryNamed(const QString &raw)
{
    if (const auto category = libraryCategory(raw.toStdString()))
        showCategory(*category);
}

void LibraryNavigator::popTo(int depth)
{
    // depth is the number of routes to keep: with three routes, 1 keeps the first, 0 empties the
    // path and 3 does nothing, so the resize below can only shrink.
    if (depth < 0 || std::size_t(depth) >= m_path.size())
        return;
    m_path.resize(std::size_t(depth));
    Q_EMIT pathChanged();
}

QString LibraryNavigator::routeKind(int index) const
{
    if (index < 0 || std::size_t(index) >= m_path.size())
        return {};
    const std::string_view kind = m_path[std::size_t(index)].kindName();
    return QString::fromUtf8(kind.data(), qsizetype(kind.size()));
}

} // namespace ostrel
