#pragma once
// WashModel: which artwork palette the window's colour wash shows. It follows the Player's current
// track by itself: the current cover's palette once loaded, else (nothing current) the featured cover's
// palette that the home page offers through setFeatured.
//
//   - A cover is loaded once: a new track with the same cover (item and tag) asks nothing, unless the
//     last load of that cover failed or found no palette, which the next change of the Player that still
//     shows it retries (the next track of the same album).
//   - A track without artwork keeps the colours shown. While a new cover loads, the previous colours
//     stay (the wash never flashes empty).
//   - No current track: the featured palette shows at once, or none.
//   - Loads ask the palette of the image at 600 pixels wide. Each load carries a generation token; an
//     answer is applied only while its token is still the newest, so a late answer (the track moved on,
//     stop() was called, or the model is gone) changes nothing. A failed featured load is not retried
//     until the featured artwork changes. Nothing is reported to the user.
//   - stop() ends the following for good; the palettes stay as they are.
//
// `palette` is the ArtworkPalette as a QVariant (none: an empty variant), as the wash items take it.
// Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/library/ArtworkPalette.h"
#include "OstrelCore/values/Artwork.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class LibraryReads;
class Player;

class WashModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the wash model.")
    Q_PROPERTY(QVariant palette READ paletteValue NOTIFY paletteChanged)

public:
    // The palette of the image at the address, under the token; throws when it cannot be had (or
    // answers none).
    using PaletteLoader = std::function<QCoro::Task<std::optional<ArtworkPalette>>(QUrl, CancelToken)>;
    static constexpr int64_t imageWidth = 600;

    WashModel(QPointer<Player> player, std::shared_ptr<const LibraryReads> server, PaletteLoader loader,
              QObject *parent = nullptr);
    ~WashModel() override;

    const std::optional<ArtworkPalette> &palette() const { return m_palette; }
    const std::optional<ArtworkPalette> &coverPalette() const { return m_coverPalette; }
    const std::optional<ArtworkPalette> &featuredPalette() const { return m_featuredPalette; }
    QVariant paletteValue() const;

    void setFeatured(std::optional<Artwork> artwork);
    void stop();

signals:
    void paletteChanged();
    void coverPaletteChanged();
    void featuredPaletteChanged();

private:
    struct Playing {
        bool hasTrack = false;
        std::optional<Artwork> artwork;
    };
    void follow();
    void apply(const Playing &playing);
    void updatePalette();
    void setPalette(std::optional<ArtworkPalette> palette);
    void setCoverPalette(std::optional<ArtworkPalette> palette);
    void setFeaturedPalette(std::optional<ArtworkPalette> palette);
    static QCoro::Task<void> loadCover(QPointer<WashModel> self, PaletteLoader loader, QUrl url, Artwork artwork,
                                       int64_t token, CancelToken cancel);
    static QCoro::Task<void> loadFeatured(QPointer<WashModel> self, PaletteLoader loader, QUrl url, int64_t token,
                                          CancelToken cancel);

    QPointer<Player> m_player;
    std::shared_ptr<const LibraryReads> m_server;
    PaletteLoader m_loader;
    std::optional<ArtworkPalette> m_palette;
    std::optional<ArtworkPalette> m_coverPalette;
    std::optional<ArtworkPalette> m_featuredPalette;
    std::optional<Artwork> m_cover;
    std::optional<Artwork> m_failedCover;
    int64_t m_generation = 0;
    std::optional<Artwork> m_featured;
    int64_t m_featuredGeneration = 0;
    QList<QMetaObject::Connection> m_following;
    TaskScope m_tasks; // last: its loads end before the state they touch
};

} // namespace ostrel
