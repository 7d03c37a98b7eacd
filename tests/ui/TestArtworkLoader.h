#pragma once
// TestArtworkLoader (QML, module Ostrel.UI.Test): a scripted artwork loader for Qt Quick tests. Each
// load waits until the test answers it (answer(index, colour) or answerNone(index)), in any order.
#include "OstrelUI/artwork/ArtworkLoader.h"

#include <QColor>
#include <QVariantList>

#include <memory>
#include <vector>

namespace ostrel::test {

class TestArtworkLoader : public ArtworkLoader {
    Q_OBJECT
    Q_PROPERTY(int callCount READ callCount NOTIFY callsChanged)
    Q_PROPERTY(QVariantList pixelSizes READ pixelSizes NOTIFY callsChanged)

public:
    explicit TestArtworkLoader(QObject *parent = nullptr);
    ~TestArtworkLoader() override;

    int callCount() const { return int(m_calls.size()); }
    QVariantList pixelSizes() const;
    Q_INVOKABLE void answer(int index, const QColor &colour);
    Q_INVOKABLE void answerNone(int index);

    QCoro::Task<std::optional<QImage>> load(Artwork artwork, int pixelSize, CancelToken token) override;

signals:
    void callsChanged();

private:
    struct Call;
    std::vector<std::shared_ptr<Call>> m_calls;
};

} // namespace ostrel::test
