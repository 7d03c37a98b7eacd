#pragma once
// NowPlayingModel: whether the Now Playing page is open. Opening it is what a play-on take-over does
// to the session that took the queue; the session closes it when torn down. Main thread.
#include <QObject>

namespace ostrel {

class NowPlayingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)

public:
    using QObject::QObject;

    bool isOpen() const { return m_isOpen; }
    Q_INVOKABLE void open() { setOpen(true); }
    Q_INVOKABLE void close() { setOpen(false); }

signals:
    void isOpenChanged();

private:
    void setOpen(bool open)
    {
        if (open == m_isOpen)
            return;
        m_isOpen = open;
        Q_EMIT isOpenChanged();
    }

    bool m_isOpen = false;
};

} // namespace ostrel
