#pragma once
// ColumnLayoutStore: where track tables keep their column layouts (StoredColumns), one per kind of
// list. The session makes one over the application's settings store and the window hands it to every
// table (OstrelEnvironment.columnLayouts), so a layout outlives the page that changed it and the run,
// and every table of one kind opens with it. Made without a settings store, or from QML
// (`ColumnLayoutStore {}`), it keeps the layouts in memory, which tests and the gallery use. Main
// thread.
// moc reads headers as C++17 and cannot parse the JSON codec's concepts; it needs none of these.
#ifndef Q_MOC_RUN
#include "OstrelUI/table/StoredColumns.h"
#endif

#include <QObject>
#include <QQmlEngine>

#include <memory>

namespace ostrel {

class ColumnLayoutStore : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ColumnLayoutStore(QObject *parent = nullptr);
    ColumnLayoutStore(std::shared_ptr<SettingsStore> store, QObject *parent = nullptr);

    std::optional<StoredColumns> load(TrackTableKind kind) const;
    void save(const StoredColumns &layout, TrackTableKind kind);
    SettingsStore &settings() const { return *m_store; }

    // For QML tests: the stored bytes of a kind ("" when none), and storing raw bytes.
    Q_INVOKABLE QString storedText(const QString &kind) const;
    Q_INVOKABLE void storeText(const QString &kind, const QString &text);

private:
    std::shared_ptr<SettingsStore> m_store;
};

} // namespace ostrel
