#pragma once
// TypeSelectList: one list that takes part in type-to-select. It names the item that places the list
// in a window (`view`: its area is the list's area), how many rows there are, the text a row is
// matched by, which rows are listed first (pinned rows, which a match skips while another row
// matches), and answers with selectRequested(row) and, when `hasStep`, stepRequested(±1) for the
// arrow keys. It registers itself with the TypeSelectCenter while its view is in a window.
//
//     TypeSelectList {
//         view: list
//         count: list.count
//         key: row => names[row]
//         onSelectRequested: row => list.currentIndex = row
//     }
//
// A C++ model may answer instead of the functions: set `source` to an object that implements
// TypeSelectSource (the track table's model does), and count, key and listed-first come from it.
// Main thread.
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <optional>
#include <string>

namespace ostrel {

class TypeSelectSource {
public:
    virtual ~TypeSelectSource() = default;
    virtual int64_t typeSelectCount() const = 0;
    virtual std::optional<std::string> typeSelectKey(int64_t row) const = 0;
};

class TypeSelectList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int count READ countValue WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QJSValue key READ keyFunction WRITE setKeyFunction NOTIFY keyChanged)
    Q_PROPERTY(QJSValue isListedFirst READ listedFirstFunction WRITE setListedFirstFunction NOTIFY isListedFirstChanged)
    Q_PROPERTY(bool hasStep READ hasStep WRITE setHasStep NOTIFY hasStepChanged)
    Q_PROPERTY(bool isTarget READ isTarget NOTIFY isTargetChanged)

public:
    explicit TypeSelectList(QObject *parent = nullptr);
    ~TypeSelectList() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    int countValue() const { return m_count; }
    void setCount(int count);
    QJSValue keyFunction() const { return m_key; }
    void setKeyFunction(const QJSValue &key);
    QJSValue listedFirstFunction() const { return m_listedFirst; }
    void setListedFirstFunction(const QJSValue &function);
    bool hasStep() const { return m_hasStep; }
    void setHasStep(bool hasStep);
    bool isTarget() const;

    // The hooks the centre calls. A count of 0 or less means no row matches.
    int64_t count() const;
    std::optional<std::string> key(int64_t row) const;
    bool hasListedFirst() const;
    bool listedFirst(int64_t row) const;
    void select(int64_t row) { emit selectRequested(int(row)); }
    void step(int delta) { emit stepRequested(delta); }

signals:
    void viewChanged();
    void sourceChanged();
    void countChanged();
    void keyChanged();
    void isListedFirstChanged();
    void hasStepChanged();
    void isTargetChanged();
    void selectRequested(int row);
    void stepRequested(int delta);

private:
    friend class TypeSelectCenter;
    void updateRegistration();

    QPointer<QQuickItem> m_view;
    QMetaObject::Connection m_windowConnection;
    QPointer<QObject> m_source;
    int m_count = 0;
    QJSValue m_key;
    QJSValue m_listedFirst;
    bool m_hasStep = false;
};

} // namespace ostrel
