#pragma once

#include <QFrame>

// The thin lines between parts of a window.
namespace Divider {

// A sunken horizontal line, as the style draws it between sections.
QFrame *sunken(QWidget *parent);

// A flat line in the palette's mid colour, between panes (QFrame::HLine or
// QFrame::VLine).
QFrame *plain(QWidget *parent, QFrame::Shape shape);

} // namespace Divider
