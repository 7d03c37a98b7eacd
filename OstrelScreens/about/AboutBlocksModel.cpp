/*
 * Exposes one document to QML as a list of text blocks plus a title and an address. The blocks are
 * computed from the document and the configuration and then kept, so a change of document goes
 * through setDocument(), which rebuilds them inside a model reset and then signals the properties
 * that depend on it.
 */
#include "OstrelScreens/about/AboutBlocksModel.h"

namespace ostrel {

AboutBlocksModel::AboutBlocksModel(QObject *parent) : AboutBlocksModel(AboutConfig::ofBuild(), parent) {}

// m_blocks is built from m_document and m_config, which are declared before it and so already hold
// their values; declaring it above them would break this.
AboutBlocksModel::AboutBlocksModel(AboutConfig config, QObject *parent)
    : QAbstractListModel(parent), m_config(std::move(config)), m_blocks(aboutBlocks(m_document, m_config))
{}

void AboutBlocksModel::setDocument(AboutDocument document)
{
    // An unchanged document causes no reset, so attached views are not rebuilt and no signal is
    // sent.
    if (document == m_document)
        return;
    beginResetModel();
    m_document = document;
    m_blocks = aboutBlocks(m_document, m_config);
    endResetModel();
    Q_EMIT documentChanged();
}

QString AboutBlocksModel::documentName() const
{
    const std::string_view raw = rawValue(m_document);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

void AboutBlocksModel::setDocumentName(const QString &raw)
{
    if (const auto document = fromRawValue<AboutDocument>(raw.toStdString()))
        setDocument(*document);
}

QString AboutBlocksModel::title() const
{
    return QString::fromStdString(aboutDocumentTitle(m_document));
}

QUrl AboutBlocksModel::webAddressValue() const
{
    return aboutWebAddress(m_document, m_config).value_or(QUrl());
}

QString AboutBlocksModel::versionText()
{
    return QString::fromStdString(buildVersionText());
}

int AboutBlocksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant AboutBlocksModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = std::size_t(index.row());
    const AboutBlock &block = m_blocks[row];
    switch (role) {
    case IsHeadingRole:
        return block.kind == AboutBlock::Kind::heading;
    case TextRole:
        return QString::fromStdString(block.text);
    case TopPaddingRole:
        return blockTopPadding(m_blocks, row);
    default:
        return {};
    }
}

QHash<int, QByteArray> AboutBlocksModel::roleNames() const
{
    return {{IsHeadingRole, "isHeading"}, {TextRole, "text"}, {TopPaddingRole, "topPadding"}};
}

} // namespace ostrel
