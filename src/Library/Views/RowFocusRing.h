#pragma once

#include <QtGlobal>

class QPainter;
class QPalette;
class QRectF;
class QStyleOptionViewItem;

// The outline of the row that has the keyboard focus in the sidebar and the
// notes list: the selection colour around a plain row, the selection's text
// colour inside a selected (filled) one, so it reads on both in the light
// and the dark look.
namespace RowFocusRing {

// Whether the row drawn with `option` shows the ring: it has the focus, and
// the keyboard brought the focus to its view (as the style does for its own
// controls; a click shows itself).
bool shows(const QStyleOptionViewItem &option);

void draw(QPainter *painter, const QRectF &row, const QPalette &palette, bool onSelection,
          qreal radius);

} // namespace RowFocusRing
