// A track row's painted cells: where each text stands in its column and which end a text that does not
// fit gives up, left to right and right to left.
#include "OstrelUI/table/TrackCellsItem.h"
#include "OstrelUI/table/TrackColumnModel.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

using namespace ostrel;

namespace {

constexpr QChar ellipsis{0x2026};

// Right to left a word cell stands at its column's right inset; a text too long for it keeps its start
// and loses its own end, both ways (a Latin name is still read from its start; a Hebrew text's end is
// drawn at its left). Figure columns stand at the left inset, as the mirrored header puts their titles.
TEST(TrackCells, eachTextStandsAtItsColumnsEdgeAndKeepsItsStartWhenCut)
{
    const struct {
        TrackColumn column;
        double width;
        QString text;
        bool isFigure;
        bool isCut; // too long for its column
    } cells[] = {
        {TrackColumn::number, 44, QStringLiteral("7"), true, false},
        {TrackColumn::title, 150, QStringLiteral("Harbour Lights"), false, false},
        {TrackColumn::artist, 120, QStringLiteral("Ines Okafor Quartet with the Harbour Hall Strings"), false, true},
        {TrackColumn::album, 120, QStringLiteral("Blue Hour Sessions, Live at the Harbour Hall"), false, true},
        {TrackColumn::year, 56, QStringLiteral("1999"), true, false},
        {TrackColumn::genre, 110,
         QStringLiteral("\u05de\u05d5\u05e1\u05d9\u05e7\u05d4 \u05e7\u05dc\u05d0\u05e1\u05d9\u05ea "
                        "\u05d5\u05d2\u05f3\u05d0\u05d6 \u05d9\u05e9\u05e8\u05d0\u05dc\u05d9 "
                        "\u05de\u05d5\u05d3\u05e8\u05e0\u05d9"),
         false, true},
        {TrackColumn::time, 56, QStringLiteral("4:01"), true, false},
        {TrackColumn::plays, 56, QStringLiteral("12"), true, false},
    };
    TrackColumnModel columns;
    std::vector<TrackColumn> shown;
    std::vector<double> widths;
    QStringList texts;
    for (const auto &c : cells) {
        shown.push_back(c.column);
        widths.push_back(c.width);
        texts.push_back(c.column == TrackColumn::number ? QString() : c.text);
    }
    columns.setColumns(shown);
    constexpr double gutter = 24;
    columns.setWidths(widths, gutter);
    double tableWidth = gutter + 40; // room left over after the last column
    for (const double width : widths)
        tableWidth += width;

    for (const bool mirrored : {false, true}) {
        TrackCellsItem item;
        item.setSize({tableWidth, 28});
        item.setColumns(&columns);
        item.setCells(texts);
        item.setNumber(QStringLiteral("7"));
        item.setMirrored(mirrored);
        const std::vector<TrackCellsItem::ShownCell> drawn = item.shownCells();
        ASSERT_EQ(drawn.size(), std::size(cells)) << (mirrored ? "right to left" : "left to right");
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const auto &c = cells[i];
            const auto &cell = drawn[i];
            const std::string name = std::string(rawValue(c.column)) + (mirrored ? " right to left" : " left to right");
            ASSERT_EQ(cell.column, c.column) << name;
            const double columnX = mirrored ? tableWidth - columns.xs()[i] - c.width : columns.xs()[i];
            const double leftEdge = columnX + 8;
            const double rightEdge = columnX + c.width - 8;
            // Words at the leading edge, figures at the trailing one.
            const bool atRight = c.isFigure != mirrored;
            if (atRight)
                EXPECT_NEAR(cell.x + cell.width, rightEdge, 0.5) << name;
            else
                EXPECT_NEAR(cell.x, leftEdge, 0.5) << name;
            EXPECT_GE(cell.x, leftEdge - 0.5) << name;
            EXPECT_LE(cell.x + cell.width, rightEdge + 0.5) << name;
            if (!c.isCut) {
                EXPECT_EQ(cell.text, c.text) << name;
                continue;
            }
            // The text's start stays; its own end goes.
            const QString kept = QString(cell.text).remove(ellipsis);
            EXPECT_TRUE(cell.text.endsWith(ellipsis)) << name << ": " << cell.text.toStdString();
            EXPECT_TRUE(c.text.startsWith(kept)) << name << ": " << cell.text.toStdString();
        }
    }
}

} // namespace
