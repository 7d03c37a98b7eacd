#pragma once
// HomeLoads: the loads the home page runs while it is shown, placed in its QML:
//
//     HomeLoads { model: session.home; revision: session.edits.playlistsRevision }
//
// With a model it refreshes the model at once and again whenever `revision` changes (a playlist was
// made, renamed, edited or deleted), cancelling the refresh still running, and it keeps the model
// following the listening history. Going away (or taking another model) cancels its refresh and stops
// following; the refreshes also end with the model. Main thread.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "OstrelPlatform/async/KeyedTask.h"
#include "OstrelScreens/home/HomeModel.h"

#include <cstdint>
#include <memory>

namespace ostrel {

class HomeLoads : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::HomeModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(qint64 revision READ revision WRITE setRevision NOTIFY revisionChanged)

public:
    explicit HomeLoads(QObject *parent = nullptr);
    ~HomeLoads() override;

    HomeModel *model() const { return m_model; }
    void setModel(HomeModel *model);
    qint64 revision() const { return m_revision; }
    void setRevision(qint64 revision);

signals:
    void modelChanged();
    void revisionChanged();

private:
    void stop();

    QPointer<HomeModel> m_model;
    qint64 m_revision = 0;
    std::unique_ptr<KeyedTask<int64_t>> m_refresh;
};

} // namespace ostrel
