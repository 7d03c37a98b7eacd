/*
 * Declares what appears on the bus: Qt's meta-object system reads the interface names, properties,
 * slots and signal below, and exporting the parent object's adaptors exposes them. The spelling of
 * these names is therefore part of the D-Bus contract. Calls go from a client through the
 * accessors and slots to the service, while Seeked travels the other way. No property has a NOTIFY
 * signal, because the service sends PropertiesChanged itself.
 */
#pragma once
// The two D-Bus interfaces of the MPRIS object, as Qt D-Bus adaptors of the MprisService: the root
// interface org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player. They only forward to the
// service, which holds the rules (MprisService.h). Main thread only.
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class MprisService;

// Its properties are fixed while the service runs, so the service's change reports cover the
// Player interface alone.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(MprisService *service);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    // The parent object, which deletes this adaptor; not owned here.
    MprisService *m_service;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ hasCurrent)
    Q_PROPERTY(bool CanPause READ hasCurrent)
    Q_PROPERTY(bool CanSeek READ hasCurrent)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisService *service);

    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString &status);
    // Serves Rate, MinimumRate and MaximumRate: equal limits of 1.0 tell clients that the speed
    // cannot be changed.
    double rate() const { return 1.0; }
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    // Serves CanPlay, CanPause and CanSeek, which therefore change together.
    bool hasCurrent() const;
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // The offset is relative, in microseconds and negative to go back; SetPosition takes an
    // absolute time.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);

Q_SIGNALS:
    // Emitted by the service after a seek; the value is the new position in microseconds.
    void Seeked(qlonglong position);

private:
    MprisService *m_service;
};

} // namespace ostrel
