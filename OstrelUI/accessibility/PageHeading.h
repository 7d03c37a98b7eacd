#pragma once
// The heading a page is known by: its first heading as a screen reader meets it, the page's title. The
// shell gives it the keyboard when a page opens, so a reader says "Albums, heading" on arrival, and the
// next Tab goes on from it into the page's content.
//
//     if (QQuickItem *heading = pageHeading(page)) heading->forceActiveFocus();
//
// The page's items are walked in tree order, past those not visible, and the first with an accessible
// interface whose role is a heading wins; none when the page has no visible heading among its first
// `budget` items (a page's title stands above its lists). Main thread only.
class QQuickItem;

namespace ostrel {

QQuickItem *pageHeading(QQuickItem *page, int budget = 2000);

} // namespace ostrel
