#pragma once
// SettingsNavigator: the settings pages open in the settings tab. A row of the settings list replaces
// the path with its one page (open). Assigning the path it already holds notifies nobody. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/settings/SettingsRoute.h"
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace ostrel {

class SettingsNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the settings navigator.")
    Q_PROPERTY(int depth READ depth NOTIFY pathChanged)

public:
    using QObject::QObject;

    const std::vector<SettingsRoute> &path() const { return m_path; }
    void setPath(std::vector<SettingsRoute> path);
    void open(SettingsRoute route) { setPath({std::move(route)}); }
    int depth() const { return int(m_path.size()); }

signals:
    void pathChanged();

private:
    std::vector<SettingsRoute> m_path;
};

} // namespace ostrel
