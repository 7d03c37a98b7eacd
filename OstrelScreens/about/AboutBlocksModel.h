#pragma once
// AboutBlocksModel (QML): the blocks of one About document for its body view, with the space above
// each block, the document's title and its web address ("" when the document has none to show).
//
//     AboutBlocksModel { id: blocks; document: "support" }
//
// `document` takes the raw values "privacy" and "support"; another text is ignored. versionText is the
// version text of this build for the About group. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/about/AboutDocument.h"
#endif

#include <QAbstractListModel>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class AboutBlocksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString document READ documentName WRITE setDocumentName NOTIFY documentChanged)
    Q_PROPERTY(QString title READ title NOTIFY documentChanged)
    Q_PROPERTY(QUrl webAddress READ webAddressValue NOTIFY documentChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    enum Roles { IsHeadingRole = Qt::UserRole + 1, TextRole, TopPaddingRole };

    explicit AboutBlocksModel(QObject *parent = nullptr);
    // Tests give their own configuration.
    AboutBlocksModel(AboutConfig config, QObject *parent = nullptr);

    AboutDocument document() const { return m_document; }
    void setDocument(AboutDocument document);
    QString documentName() const;
    void setDocumentName(const QString &raw);
    QString title() const;
    QUrl webAddressValue() const;
    static QString versionText();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void documentChanged();

private:
    AboutConfig m_config;
    AboutDocument m_document = AboutDocument::privacy;
    std::vector<AboutBlock> m_blocks;
};

} // namespace ostrel
