/*
 * Holds the library's category models together and turns their sizes, or the server's counts, into
 * the labels and detail lines of the categories. With the downloaded-only switch off, texts come
 * from the counts that load fetched; with it on, they come from the lists the category models
 * show. Changes of the counts, the switch or a connected list end in raiseRevision, which tells
 * listeners to read the texts again. Loads may overlap, so each takes a number, and an answer
 * older than the applied one is dropped.
 */
#include "OstrelScreens/library/categories/LibraryModel.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"
#include "OstrelScreens/library/context/LibraryText.h"

#include <QLocale>
#include <QPointer>
#include <QScopeGuard>

namespace ostrel {

namespace {

// Formats with the default locale's digit grouping: 1234 becomes "1,234" under US English.
std::string integerText(int64_t count)
{
    return QLocale().toString(static_cast<qlonglong>(count)).toStdString();
}

// Favourites leave the switch for the final return, so every path returns a value. With no default
// case, a compiler can warn when a new category is not handled here.
int64_t countOf(const LibraryCounts &counts, LibraryCategory category)
{
    switch (category) {
    case LibraryCategory::artists:
        return counts.artists;
    case LibraryCategory::albums:
        return counts.albums;
    case LibraryCategory::compilations:
        return counts.compilations;
    case LibraryCategory::soundtracks:
        return counts.soundtracks;
    case LibraryCategory::playlists:
        return counts.playlists;
    case LibraryCategory::genres:
        return counts.genres;
    case LibraryCategory::folders:
        return counts.folders;
    case LibraryCategory::favourites:
        break;
    }
    return counts.favourites;
}

// Compilations and soundtracks are albums too, so they share that noun. The empty noun for
// favourites does not reach a text: detail() words their count itself, and shownCount() has none
// for them.
const char *nounOf(LibraryCategory category)
{
    switch (category) {
    case LibraryCategory::artists:
        return "artist";
    case LibraryCategory::albums:
    case LibraryCategory::compilations:
    case LibraryCategory::soundtracks:
        return "album";
    case LibraryCategory::playlists:
        return "playlist";
    case LibraryCategory::genres:
        return "genre";
    case LibraryCategory::folders:
        return "folder";
    case LibraryCategory::favourites:
        break;
    }
    return "";
}

} // namespace

// The parameter is moved into m_context first, so the models must be given m_context and not the
// emptied parameter. Members are built in their declaration order, not in the order written here:
// m_context has to precede the models, and m_downloadedOnly has to precede m_artists, whose
// constructor connects to it.
LibraryModel::LibraryModel(LibraryContext context, std::shared_ptr<SettingsStore> defaults, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_compilationList(m_context),
      m_artistsBrowser(m_context, &m_compilationList, std::move(defaults)), m_artists(m_context, &m_downloadedOnly),
      m_albums(m_context, AlbumsModel::Setup{std::nullopt, true, &m_compilationList, &m_downloadedOnly}),
      m_compilations(m_context, AlbumsModel::Setup{AlbumFilter::compilations(), false, nullptr, &m_downloadedOnly}),
      m_soundtracks(m_context, AlbumsModel::Setup{AlbumFilter::soundtracks(), false, nullptr, &m_downloadedOnly}),
      m_playlists(m_context, &m_downloadedOnly), m_genres(m_context), m_folders(std::nullopt, m_context),
      m_favourites(m_context)
{
    // The switch needs its own connection because it changes texts even where no list changes:
    // genres, for instance, go from a count to no label. One flip can raise the revision several
    // times, as the artists model also emits shownChanged for it.
    connect(&m_downloadedOnly, &DownloadedOnly::isOnChanged, this, &LibraryModel::raiseRevision);
    connect(&m_artists, &ArtistsModel::shownChanged, this, &LibraryModel::raiseRevision);
    connect(&m_albums, &AlbumsModel::shownChanged, this, &LibraryModel::raiseRevision);
    connect(&m_compilations, &AlbumsModel::shownChanged, this, &LibraryModel::raiseRevision);
    connect(&m_soundtracks, &AlbumsModel::shownChanged, this, &LibraryModel::raiseRevision);
    connect(&m_playlists, &PlaylistsModel::shownChanged, this, &LibraryModel::raiseRevision);
}

LibraryModel::~LibraryModel() = default;

void LibraryModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

void LibraryModel::reloadIfNeeded()
{
    m_tasks.start(loadIfNeeded(m_tasks.token()));
}

QCoro::Task<void> LibraryModel::loadIfNeeded(CancelToken token)
{
    // A request already under way is not doubled. After a failed first load m_counts is still
    // empty, so the next call asks again.
    if (!m_counts && m_loadsOut == 0)
        co_await load(std::move(token));
}

QCoro::Task<void> LibraryModel::load(CancelToken token)
{
    // Unlike loadIfNeeded, this asks the server on each call, even when counts are already there.
    const int64_t generation = ++m_generation;
    const int64_t startMark = m_applied;
    QPointer<LibraryModel> self(this);
    // Raised before the await so that loadIfNeeded sees this load. The guard below lowers it on
    // every way out, cancellation included; a count left above zero would stop loadIfNeeded from
    // asking while there are no counts.
    ++m_loadsOut;
    // The scope ends its loads before the model's fields go (m_tasks is the last).
    const auto out = qScopeGuard([self] {
        if (self)
            --self->m_loadsOut;
    });
    const std::shared_ptr<MusicServer> server = m_context.server;
    LibraryCounts answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->libraryCounts(token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // Failures pass this test too, so the late error of an older load is neither reported nor
    // shown once a newer answer has been applied.
    if (!self || generation <= m_applied || token.isCancelled())
        co_return;
    if (!failure) {
        m_applied = generation;
        // Counts are stored before the state turns ready, so a listener to stateChanged can
        // already read them.
        setCounts(answer);
        setState(LoadState::ready);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    // The report may have destroyed the model, hence the second look at self. When counts are
    // already held, a failed refresh is reported but leaves them and the state as they were.
    if (self && !m_counts && m_applied == startMark)
        setState(loadState(*failure));
}

bool LibraryModel::hasCompilations() const
{
    // The server's count covers the whole library, so it cannot tell whether any compilation is
    // downloaded; the shown list can. With the switch off, the answer is false until counts
    // arrive.
    if (m_downloadedOnly.isOn())
        return m_compilations.shownCount() > 0;
    return m_counts && m_counts->compilations > 0;
}

std::optional<int64_t> LibraryModel::shownCount(LibraryCategory category) const
{
    switch (category) {
    case LibraryCategory::artists:
        return static_cast<int64_t>(m_artists.artists().size());
    case LibraryCategory::albums:
        return static_cast<int64_t>(m_albums.shownCount());
    case LibraryCategory::compilations:
        return static_cast<int64_t>(m_compilations.shownCount());
    case LibraryCategory::soundtracks:
        return static_cast<int64_t>(m_soundtracks.shownCount());
    case LibraryCategory::playlists:
        return static_cast<int64_t>(m_playlists.playlists().size());
    case LibraryCategory::genres:
    case LibraryCategory::folders:
    case LibraryCategory::favourites:
        // These three get no value instead of 0, so their texts stay empty and do not claim that
        // nothing is there.
        break;
    }
    return std::nullopt;
}

std::optional<std::string> LibraryModel::countLabel(LibraryCategory category) const
{
    if (m_downloadedOnly.isOn()) {
        const auto shown = shownCount(category);
        return shown ? std::optional<std::string>(integerText(*shown)) : std::nullopt;
    }
    if (!m_counts)
        return std::nullopt;
    return integerText(countOf(*m_counts, category));
}

std::optional<std::string> LibraryModel::detail(LibraryCategory category) const
{
    if (m_downloadedOnly.isOn()) {
        const auto shown = shownCount(category);
        return shown ? std::optional<std::string>(countText(*shown, nounOf(category))) : std::nullopt;
    }
    if (!m_counts)
        return std::nullopt;
    const int64_t count = countOf(*m_counts, category);
    // This count spans three kinds of item, so no single noun fits: 7 gives "7 artists, albums and
    // tracks".
    if (category == LibraryCategory::favourites)
        return integerText(count) + " artists, albums and tracks";
    return countText(count, nounOf(category));
}

QString LibraryModel::countLabelOf(const QString &category) const
{
    // An unknown category name and a count not yet known both give an empty string, so the caller
    // cannot tell them apart.
    const auto parsed = libraryCategory(category.toStdString());
    return parsed ? QString::fromStdString(countLabel(*parsed).value_or(std::string())) : QString();
}

QString LibraryModel::detailOf(const QString &category) const
{
    const auto parsed = libraryCategory(category.toStdString());
    return parsed ? QString::fromStdString(detail(*parsed).value_or(std::string())) : QString();
}

void LibraryModel::setCounts(LibraryCounts counts)
{
    // A reload that brings equal counts emits nothing and leaves the revision alone.
    if (!assignChanged(m_counts, counts))
        return;
    Q_EMIT countsChanged();
    raiseRevision();
}

void LibraryModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

void LibraryModel::raiseRevision()
{
    // The number rises before the signal, so whoever reads it on revisionChanged gets a new value.
    // It may rise without any text having changed.
    ++m_revision;
    Q_EMIT revisionChanged();
}

} // namespace ostrel
