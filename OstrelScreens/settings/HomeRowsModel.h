#pragma once
// HomeRowsModel: the home rows as the settings list them, in the user's order, all seven whether shown
// or not: the row's raw value, title, detail and whether it is shown. Follows the settings model's
// home settings in place: a reordered row is moved and a switched row changed, never a reset, so the
// row a person is dragging or switching keeps its delegate while its handler runs. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/home/HomeSettings.h"
#endif

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class HomeRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings model lists the home rows.")

public:
    enum Roles { RowRole = Qt::UserRole + 1, TitleRole, DetailRole, ShownRole };

    using QAbstractListModel::QAbstractListModel;

    void setHome(const HomeSettings &home);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    HomeSettings m_home;
};

} // namespace ostrel
