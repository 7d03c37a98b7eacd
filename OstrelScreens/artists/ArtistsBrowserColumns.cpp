/*
 * Turns the state of an ArtistsBrowserModel and a CompilationList into the values QML binds to:
 * two browser columns, album blocks with headings, a status line and a photo. Signals of both
 * sources are funnelled into one signal, changed, which clears the cached lists and moves the
 * revision; the next read works them out again. Picks travel the other way: choose() matches the
 * text id of a row against the model's items and calls select() or selectAlbum(), whose signals
 * come back as changed. Reads without a model give empty values.
 */
#include "OstrelScreens/artists/ArtistsBrowserColumns.h"
#include "OstrelScreens/artwork/ArtworkValue.h"

#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelUI/table/TrackValues.h"
#include "OstrelUI/text/OstrelStatusLine.h"

namespace ostrel {

namespace {

const QString separator = QStringLiteral(" \u00b7 ");

// Skips parts that are absent as well as parts that are empty, so no separator is left dangling:
// {none, "3 songs"} gives "3 songs", and {"1999", "3 songs"} gives "1999 · 3 songs".
QString joined(const std::vector<std::optional<QString>> &parts)
{
    QStringList present;
    for (const std::optional<QString> &part : parts)
        if (part && !part->isEmpty())
            present << *part;
    return present.join(separator);
}

std::optional<QString> yearText(const Album &album)
{
    return album.year ? std::optional(QString::number(*album.year)) : std::nullopt;
}

// The text form under which rows are listed. choose() compares against the same description(), so
// both sides must change together.
QString idText(const ItemID &id)
{
    return QString::fromStdString(id.description());
}

QString keyOf(const Album &album)
{
    return QString::fromStdString(album.sortName.value_or(album.title));
}

// Builds one row in the shape the column browser takes. The mark is null for the rows made here;
// detail and key may be null too, as for the pinned row.
QVariantMap item(const QString &id, const QString &title, const QVariant &detail, const QVariant &key, bool listedFirst)
{
    return {{"id", id},         {"title", title}, {"mark", QVariant()},
            {"detail", detail}, {"key", key},     {"isListedFirst", listedFirst}};
}

// Turns an empty text into a null value, so a row without a year or tag carries no detail rather
// than a blank one.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A track of unknown length adds 0, so the sum is the length of the known tracks and may fall
// short of the real one.
double knownDuration(const std::vector<Track> &tracks)
{
    double sum = 0;
    for (const Track &track : tracks)
        sum += track.duration().value_or(0);
    return sum;
}

} // namespace

// Returns the variants from longest to shortest, so a view can fall back to a shorter one when
// space is tight. Own albums show a duration; albums the artist only takes part in show the album
// artist instead.
QStringList ArtistsBrowserTexts::blockMetas(const ArtistAlbumBlock &block)
{
    const Album &album = block.album.album;
    const auto count = static_cast<int64_t>(block.tracks.size());
    if (!block.album.appearsOnly) {
        const QString songs = QString::fromStdString(countText(count, "song"));
        const std::optional<QString> duration = OstrelStatusLine::durationText(knownDuration(block.tracks));
        return {joined({yearText(album), songs, duration}), joined({songs, duration}), songs};
    }
    // The block may hold only part of such an album: with 2 tracks here and a known count of 12
    // the text is "2 of 12 songs". Without a known count it is just "2 songs".
    const QString songs = block.album.trackCount
                              ? QString::number(count) + QStringLiteral(" of ") +
                                    QString::fromStdString(countText(*block.album.trackCount, "song"))
                              : QString::fromStdString(countText(count, "song"));
    const std::optional<QString> artist =
        album.artist ? std::optional(QString::fromStdString(*album.artist)) : std::nullopt;
    return {joined({artist, yearText(album), songs}), joined({yearText(album), songs}), songs};
}

// The count is left out until it means something; otherwise a list still loading would read as one
// with no entries.
QString ArtistsBrowserTexts::allTitle(bool counted, int64_t count, const char *noun)
{
    if (!counted)
        return QStringLiteral("All");
    return QStringLiteral("All (") + QString::fromStdString(countText(count, noun)) + QStringLiteral(")");
}

ArtistsBrowserColumns::ArtistsBrowserColumns(QObject *parent) : QObject(parent)
{
    // First: every later receiver of `changed` reads fresh values.
    connect(this, &ArtistsBrowserColumns::changed, this, [this] {
        // The lists are dropped here and not rebuilt, so several changes in a row cost one rebuild
        // at the next read.
        ++m_revision;
        m_columns.reset();
        m_blocks.reset();
        m_visible.reset();
    });
    // The status line has a signal of its own because the downloaded size changes it without
    // touching the lists; every other change has to be passed on to it here.
    connect(this, &ArtistsBrowserColumns::changed, this, &ArtistsBrowserColumns::statusTextChanged);
}

// Copies the blocks from the model at the first read after a change. The reference points into the
// cache and stays good only until changed is emitted, so callers must not keep it.
const std::vector<ArtistAlbumBlock> &ArtistsBrowserColumns::visibleBlocks() const
{
    if (!m_visible)
        m_visible = m_model ? m_model->visibleBlocks() : std::vector<ArtistAlbumBlock>{};
    return *m_visible;
}

ArtistsBrowserColumns::~ArtistsBrowserColumns() = default;

// Moves the connections from the old model to the new one. Without the disconnect, the old model
// would go on clearing the caches and moving the revision.
void ArtistsBrowserColumns::setModel(ArtistsBrowserModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // All these signals have the same type, which the list in braces requires. They cover the
        // values read in this class; a signal such as soloStateChanged is left out because nothing
        // here reads that state. A new read of the model needs its signal added.
        for (auto signal : {&ArtistsBrowserModel::artistsChanged, &ArtistsBrowserModel::artistsStateChanged,
                            &ArtistsBrowserModel::selectionChanged, &ArtistsBrowserModel::albumFilterChanged,
                            &ArtistsBrowserModel::blocksChanged, &ArtistsBrowserModel::blocksStateChanged,
                            &ArtistsBrowserModel::allAlbumsChanged, &ArtistsBrowserModel::allAlbumsStateChanged,
                            &ArtistsBrowserModel::soloBlockChanged, &ArtistsBrowserModel::shownChanged})
            connect(m_model, signal, this, &ArtistsBrowserColumns::changed);
    }
    emit modelChanged();
    emit changed();
}

void ArtistsBrowserColumns::setCompilations(CompilationList *compilations)
{
    if (compilations == m_compilations)
        return;
    if (m_compilations)
        disconnect(m_compilations, nullptr, this, nullptr);
    m_compilations = compilations;
    if (m_compilations) {
        connect(m_compilations, &CompilationList::albumsChanged, this, &ArtistsBrowserColumns::changed);
        connect(m_compilations, &CompilationList::stateChanged, this, &ArtistsBrowserColumns::changed);
    }
    // The compilations property notifies through modelChanged as well; changed then rebuilds the
    // pinned row and the marks of the compilations in the album column.
    emit modelChanged();
    emit changed();
}

void ArtistsBrowserColumns::setCoverSide(double side)
{
    if (side == m_coverSide)
        return;
    m_coverSide = side;
    emit coverSideChanged();
    // The cover side is stored in the entries of blocks(), so the cached list must be rebuilt
    // along with it.
    emit changed();
}

void ArtistsBrowserColumns::setGutter(double gutter)
{
    if (gutter == m_gutter)
        return;
    m_gutter = gutter;
    // The gutter shares its notify signal with the cover side. It is also part of the revision
    // text of a block, hence the changed that follows.
    emit coverSideChanged();
    emit changed();
}

void ArtistsBrowserColumns::setDownloadedBytes(const QVariant &bytes)
{
    if (bytes == m_downloadedBytes)
        return;
    m_downloadedBytes = bytes;
    emit downloadedBytesChanged();
    // Emitting changed here would move the revision and rebuild the lists, although only the
    // status line depends on this value.
    emit statusTextChanged();
}

bool ArtistsBrowserColumns::hasCompilations() const
{
    return m_compilations && !m_compilations->albums().empty();
}

// Builds both columns in one go and caches them. The artist column comes straight from the model,
// while the content of the album column depends on the kind of selection.
QVariantList ArtistsBrowserColumns::columns() const
{
    if (!m_model)
        return {};
    if (m_columns)
        return *m_columns;
    using Kind = ArtistsBrowserModel::Selection::Kind;
    const ArtistsBrowserModel::Selection &selection = m_model->selection();

    QVariantList artists;
    for (const Artist &artist : m_model->artists())
        artists << item(idText(artist.id), QString::fromStdString(artist.name), {},
                        QString::fromStdString(artist.sortName.value_or(artist.name)), false);
    QVariantList pinned;
    if (hasCompilations())
        pinned << item(QString::fromLatin1(ArtistsBrowserTexts::compilationsID), QStringLiteral("Compilations"), {}, {},
                       false);
    // Stays null under All, and the album column does the same without a filter: a null selection
    // stands for the "All" row.
    QVariant artistSelection;
    if (selection.kind == Kind::compilations)
        artistSelection = QString::fromLatin1(ArtistsBrowserTexts::compilationsID);
    else if (selection.kind == Kind::artist && selection.artist)
        artistSelection = idText(*selection.artist);
    // An old list kept during a reload still counts as known, so its number does not vanish while
    // the state is not ready.
    const bool artistsCounted = m_model->artistsState() == LoadState::ready || !m_model->artists().empty();
    const QVariantMap artistsColumn{
        {"title", QStringLiteral("Artists")},
        {"allTitle", ArtistsBrowserTexts::allTitle(artistsCounted, int64_t(m_model->artists().size()), "artist")},
        {"pinned", pinned},
        {"items", artists},
        {"selection", artistSelection}};

    QVariantList albums;
    bool albumsCounted = false;
    // Under an artist the rows come from the loaded blocks and not from the album list, because a
    // block knows whether the artist only takes part in the album.
    if (selection.kind == Kind::artist) {
        for (const ArtistAlbumBlock &block : m_model->blocks()) {
            const Album &album = block.album.album;
            const std::optional<QString> tag =
                block.album.appearsOnly ? std::optional(QStringLiteral("Compilation")) : std::nullopt;
            albums << item(idText(album.id), QString::fromStdString(album.title),
                           orNull(joined({tag, yearText(album)})), keyOf(album), false);
        }
        albumsCounted = m_model->blocksState() == LoadState::ready || !m_model->blocks().empty();
    } else {
        // The mark is given only under All. Under Compilations every row is one, so marking them
        // would set nothing apart.
        const bool pinsCompilations = selection.kind == Kind::all && m_compilations;
        const std::vector<Album> shown = m_model->shownAlbums();
        for (const Album &album : shown) {
            const bool first = pinsCompilations && m_compilations->ids().contains(album.id);
            albums << item(idText(album.id), QString::fromStdString(album.title),
                           orNull(yearText(album).value_or(QString())), keyOf(album), first);
        }
        albumsCounted = m_model->albumsState() == LoadState::ready || !shown.empty();
    }
    const QVariantMap albumsColumn{
        {"title", QStringLiteral("Albums")},
        {"allTitle", ArtistsBrowserTexts::allTitle(albumsCounted, int64_t(albums.size()), "album")},
        {"pinned", QVariantList{}},
        {"items", albums},
        {"selection", m_model->albumFilter() ? QVariant(idText(*m_model->albumFilter())) : QVariant()}};
    m_columns = QVariantList{artistsColumn, albumsColumn};
    return *m_columns;
}

// Takes the id of a row in the column, where an empty id means its "All" row. Column 0 changes the
// selection; any other column number is treated as the album column.
void ArtistsBrowserColumns::choose(int column, const QString &id)
{
    if (!m_model)
        return;
    const std::string chosen = id.toStdString();
    if (column == 0) {
        if (id.isEmpty()) {
            m_model->select(ArtistsBrowserModel::Selection::all());
        } else if (chosen == ArtistsBrowserTexts::compilationsID) {
            m_model->select(ArtistsBrowserModel::Selection::compilations());
        } else {
            for (const Artist &artist : m_model->artists()) {
                if (artist.id.description() == chosen) {
                    m_model->select(ArtistsBrowserModel::Selection::ofArtist(artist.id));
                    return;
                }
            }
        }
        return;
    }
    std::optional<ItemID> album;
    if (!id.isEmpty()) {
        // Searches the same source columns() listed the albums from: blocks under an artist, shown
        // albums otherwise. The first match wins.
        if (m_model->selection().kind == ArtistsBrowserModel::Selection::Kind::artist) {
            for (const ArtistAlbumBlock &block : m_model->blocks())
                if (!album && block.album.album.id.description() == chosen)
                    album = block.album.album.id;
        } else {
            for (const Album &shown : m_model->shownAlbums())
                if (!album && shown.id.description() == chosen)
                    album = shown.id;
        }
    }
    m_model->selectAlbum(album);
}

// Describes the tracks in the table, or counts the albums when no tracks are shown because All or
// Compilations is selected without an album.
QString ArtistsBrowserColumns::statusText() const
{
    if (!m_model)
        return {};
    const bool listsAlbums =
        m_model->selection().kind != ArtistsBrowserModel::Selection::Kind::artist && !m_model->albumFilter();
    if (listsAlbums) {
        const auto count = int64_t(m_model->shownAlbums().size());
        return count > 0 ? QString::fromStdString(countText(count, "album")) : QString();
    }
    const std::vector<ArtistAlbumBlock> &visible = visibleBlocks();
    if (visible.empty())
        return {};
    StatusCounts counts;
    double seconds = 0;
    for (const ArtistAlbumBlock &block : visible) {
        counts.songs += int64_t(block.tracks.size());
        seconds += knownDuration(block.tracks);
    }
    counts.durationSeconds = seconds;
    counts.albums = int64_t(visible.size());
    // An undefined value from QML arrives as an invalid variant and null as a null one; either
    // leaves the size unset, so it is not reported as 0 bytes.
    if (m_downloadedBytes.isValid() && !m_downloadedBytes.isNull())
        counts.downloadedBytes = m_downloadedBytes.toLongLong();
    return OstrelStatusLine::text(counts);
}

// The cast gives null when the model's object is not a TrackList, as does a missing model.
TrackList *ArtistsBrowserColumns::tracks() const
{
    return m_model ? qobject_cast<TrackList *>(m_model->visibleTrackRows()) : nullptr;
}

QVariantList ArtistsBrowserColumns::blocks() const
{
    if (!m_model)
        return {};
    if (m_blocks)
        return *m_blocks;
    QVariantList out;
    for (const ArtistAlbumBlock &block : visibleBlocks()) {
        const QStringList metas = ArtistsBrowserTexts::blockMetas(block);
        // Gathers what the heading shows into one text, so a view can tell by comparing whether to
        // redraw it. An example: "Hits|Various · 1999 · 2 of 12 songs|1999 · 2 of 12 songs|2 of 12
        // songs|true|168".
        const QString revision = QStringList{QString::fromStdString(block.album.album.title), metas.join(QChar('|')),
                                             block.album.appearsOnly ? QStringLiteral("true") : QStringLiteral("false"),
                                             QString::number(m_gutter)}
                                     .join(QChar('|'));
        out << QVariantMap{{"id", idText(block.album.album.id)},
                           {"count", qint64(block.tracks.size())},
                           {"revision", revision},
                           {"accessorySize", m_coverSide}};
    }
    m_blocks = out;
    return out;
}

// The index counts visible blocks, in the order of blocks(). The albumID given here is the raw id,
// as ArtistsBrowserModel::chooseAlbum() takes it, and not the longer text form that choose()
// expects.
QVariantMap ArtistsBrowserColumns::block(int index) const
{
    if (!m_model)
        return {};
    const std::vector<ArtistAlbumBlock> &visible = visibleBlocks();
    if (index < 0 || index >= int(visible.size()))
        return {};
    const ArtistAlbumBlock &block = visible[std::size_t(index)];
    const Album &album = block.album.album;
    return {{"title", QString::fromStdString(album.title)},
            {"isCompilation", block.album.appearsOnly},
            {"metas", ArtistsBrowserTexts::blockMetas(block)},
            {"albumID", QString::fromStdString(album.id.rawValue)},
            {"artwork", artworkValue(album.artwork())}};
}

void ArtistsBrowserColumns::playShown(const QVariant &tracks, int index)
{
    // The task is started in m_tasks, so it belongs to this object and the call returns without
    // waiting for playback.
    if (m_model)
        m_tasks.start(m_model->play(trackValues::tracks(tracks), index));
}

// The index is checked against the current blocks, as a click may come from a row that a change
// has just removed.
void ArtistsBrowserColumns::openAlbum(int index, LibraryNavigator *navigator) const
{
    if (!m_model || !navigator)
        return;
    const std::vector<ArtistAlbumBlock> &visible = visibleBlocks();
    if (index >= 0 && index < int(visible.size()))
        navigator->open(LibraryRoute::album(visible[std::size_t(index)].album.album));
}

// Follows the artist whose blocks are loaded, so the photo changes together with the albums and
// not already at the click.
QVariant ArtistsBrowserColumns::artistPhoto() const
{
    const std::optional<Artist> artist = m_model ? m_model->selectedArtist() : std::nullopt;
    return artist ? artworkValue(artist->photo) : QVariant();
}

} // namespace ostrel
