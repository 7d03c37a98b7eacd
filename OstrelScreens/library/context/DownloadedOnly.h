#pragma once
// DownloadedOnly: the one switch that limits the library's list models to downloaded music. One
// instance is shared by the list models of a library model, so one switch filters every section; the
// home page's album and playlist lists each have their own. Setting an equal value tells nobody.
// Main thread.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class DownloadedOnly : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model makes its switch.")
    Q_PROPERTY(bool isOn READ isOn WRITE setOn NOTIFY isOnChanged)

public:
    using QObject::QObject;

    bool isOn() const { return m_isOn; }
    void setOn(bool on)
    {
        if (on == m_isOn)
            return;
        m_isOn = on;
        Q_EMIT isOnChanged();
    }

signals:
    void isOnChanged();

private:
    bool m_isOn = false;
};

} // namespace ostrel
