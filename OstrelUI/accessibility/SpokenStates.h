#pragma once
// What a screen reader is told as a state changes or a place is reached, in words: a mode toggled
// ("Shuffle on", "Repeat one"), a track queued ("Added Salt Wind to the queue"), the Quick Connect code
// spelled character by character, the playback position as times ("0:08 of 0:12"), a download's
// progress in tens of percent ("Downloading, 40 %"), and Now Playing's track on arrival. QML reaches
// them through OstrelSpoken; what is said goes through OstrelAnnouncer. Pure; any thread.
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <optional>

namespace ostrel::SpokenStates {

// "Shuffle on" / "Shuffle off".
QString shuffle(bool on);
// "Repeat off", "Repeat all", "Repeat one" for the player's mode ("off", "all", "one"); any other
// mode reads "Repeat off".
QString repeat(const QString &mode);
// The mode of the repeat glyph the player shows ("repeat", "repeat.1") and whether it repeats.
QString repeatMode(const QString &repeatSymbol, bool isRepeating);
// "Added <title> to the queue"; "Added to the queue" without a title.
QString addedToQueue(const QString &title);
// "Quick Connect code: 4 8 1 5 2 3" (each user-perceived character on its own); "" without a code.
QString quickConnectCode(const QString &code);
// "0:08 of 0:12"; the elapsed time alone without a usable duration (none, not finite, not above 0).
// Elapsed seconds are whole seconds rounded down, within 0...duration.
QString position(double elapsed, std::optional<double> duration);
// "Harbour Lights, The Tidewater Band, 0:08 of 1:00": the track as Now Playing is reached; without an
// artist the title and position; "Nothing playing" without a title.
QString nowPlaying(const QString &title, const QString &artist, double elapsed, std::optional<double> duration);
// "Downloading, 40 %": the fraction in whole tens of percent rounded down, within 0...100; "Downloading"
// while the size is not known (none, negative or not a number).
QString downloadProgress(std::optional<double> fraction);

} // namespace ostrel::SpokenStates

namespace ostrel {

// OstrelSpoken (QML singleton): the texts above for QML. An absent duration or fraction is undefined.
class OstrelSpoken : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OstrelSpoken(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString shuffle(bool on) const { return SpokenStates::shuffle(on); }
    Q_INVOKABLE QString repeat(const QString &repeatSymbol, bool isRepeating) const
    {
        return SpokenStates::repeat(SpokenStates::repeatMode(repeatSymbol, isRepeating));
    }
    Q_INVOKABLE QString addedToQueue(const QString &title) const { return SpokenStates::addedToQueue(title); }
    Q_INVOKABLE QString quickConnectCode(const QString &code) const { return SpokenStates::quickConnectCode(code); }
    Q_INVOKABLE QString position(double elapsed, const QVariant &duration) const;
    Q_INVOKABLE QString nowPlaying(const QString &title, const QVariant &artist, double elapsed,
                                   const QVariant &duration) const;
    Q_INVOKABLE QString downloadProgress(const QVariant &fraction) const;
    // A text shown on screen as a screen reader should read it (spokenName): for descriptions, which
    // are not made words on their way out as names are.
    Q_INVOKABLE QString words(const QString &shown) const;
};

// OstrelAnnouncer (QML singleton): what the window tells a screen reader. say() hands a text to the
// window's one announcement element (OstrelAnnouncerView), which shows it as a notification, once;
// the same text said again is told again. An empty text says nothing.
//
//     onClicked: OstrelAnnouncer.say(OstrelSpoken.addedToQueue(title))
class OstrelAnnouncer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OstrelAnnouncer(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void say(const QString &text)
    {
        if (!text.isEmpty())
            Q_EMIT said(text);
    }

signals:
    void said(const QString &text);
};

} // namespace ostrel
