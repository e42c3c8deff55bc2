/*
 * Builds line-shaped QFrames owned by the given parent: a sunken horizontal one, or a plain one in
 * the shape the caller passes.
 */
#include "Base/Views/Divider.h"

namespace Divider {

QFrame *sunken(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QFrame *plain(QWidget *parent, QFrame::Shape shape)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    // A Plain line is drawn in the foreground role's colour, so setting that role to Mid gives the
    // palette's mid colour.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace Divider
