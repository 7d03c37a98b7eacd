#pragma once
// GridCaption (QML): the text under a grid cell's picture as one painted item: the title in one
// caption-strong line in full ink and, when `detail` is not "", the detail 2 under it in one caption
// line in secondary ink, each elided at the end to the item's width, leading or centred. The lines
// are laid out once when the texts, the width, the alignment or the mirroring change, and kept, so a
// cell scrolling into view costs one layout and no text items.
//
//     GridCaption { width: cell.width; title: album.title; detail: album.artist; centred: false
//                   mirrored: LayoutMirroring.enabled }
//
// Its implicit width is the title's, its implicit height the title's line, plus 2 and the detail's line
// when there is a detail. Its `text` is the shown lines joined with ", " (its accessible name). Each
// text is shaped once (its glyphs and width kept): the title when it is set, for the implicit width,
// the detail at the first layout; a line that does not fit is shaped again only once cut short. Main
// thread; painted on the render thread through QQuickPaintedItem.
#include <QGlyphRun>
#include <QList>
#include <QQuickPaintedItem>

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace ostrel {

class GridCaptionItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(GridCaption)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY textChanged)
    Q_PROPERTY(QString detail READ detail WRITE setDetail NOTIFY textChanged)
    // Centred lines rather than leading ones.
    Q_PROPERTY(bool centred READ centred WRITE setCentred NOTIFY layoutChanged)
    // Leading is the right edge (a right-to-left layout).
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY layoutChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    // The gap between the title's line and the detail's.
    static constexpr double lineGap = 2;

    explicit GridCaptionItem(QQuickItem *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString detail() const { return m_detail; }
    void setDetail(const QString &detail);
    bool centred() const { return m_centred; }
    void setCentred(bool centred);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    QString text() const;

    void paint(QPainter *painter) override;

    // What the last layout made of the title and the detail (for tests): the shown text and where.
    Q_INVOKABLE QString shownTitle();
    Q_INVOKABLE QString shownDetail();
    Q_INVOKABLE QPointF titleAt();
    Q_INVOKABLE QPointF detailAt();

signals:
    void textChanged();
    void layoutChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // A text shaped in one line: its glyphs (placed from the line's top left) and its width.
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;
        // The font it was shaped in (none before it is shaped): another font shapes it again.
        std::optional<QFont> font;
    };
    struct Line {
        Shaped glyphs;
        QString shown;
        QPointF at;
    };
    static Shaped shaped(const QString &text, const QFont &font);
    void invalidate();
    void layOut();
    void layOutIfDirty();
    void layOutLine(Line &line, const QString &text, Shaped &full, const QFont &font, double top);
    void updateImplicitHeight();

    QString m_title;
    QString m_detail;
    bool m_centred = false;
    bool m_mirrored = false;
    bool m_dirty = true;
    Shaped m_fullTitle;
    Shaped m_fullDetail;
    Line m_titleLine;
    Line m_detailLine;
};

} // namespace ostrel
