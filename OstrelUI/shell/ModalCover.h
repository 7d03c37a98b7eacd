#pragma once
// ModalCover (QML singleton): whether a modal sheet or dialog covers the window now. A sheet tells it
// with a CoversWindow inside it, active while the sheet shows:
//
//     Popup { id: sheet; modal: true; CoversWindow { active: sheet.visible } }
//
// What lies under a cover is not for the keyboard or a screen reader: the owner of the window's
// content (the signed-in window) shows a still picture of it in its place and hides the content
// itself while `covering` is true. A cover that goes away while active (its sheet destroyed) stops
// covering.
//
// Main thread only.
#include <QObject>
#include <QQmlEngine>
#include <QSet>

namespace ostrel {

class ModalCover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool covering READ covering NOTIFY coveringChanged)

public:
    static ModalCover *shared();
    static ModalCover *create(QQmlEngine *, QJSEngine *);

    bool covering() const { return !m_covers.isEmpty(); }
    // Whether `cover` covers the window now.
    void setCovering(const QObject *cover, bool covers);

signals:
    void coveringChanged();

private:
    ModalCover() = default;

    QSet<const QObject *> m_covers;
};

// CoversWindow (QML): the window is covered while `active` is true (see ModalCover).
class CoversWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit CoversWindow(QObject *parent = nullptr);
    ~CoversWindow() override;

    bool isActive() const { return m_active; }
    void setActive(bool active);

signals:
    void activeChanged();

private:
    bool m_active = false;
};

} // namespace ostrel
