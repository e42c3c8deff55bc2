/*
 * Lets a scroll area's strip beside its viewport act as part of the viewport. An event filter on
 * the area tests each pointer event's position against the band. forward rebuilds the events that
 * fall there in the viewport's coordinates, sends them on, and copies the viewport's answer back
 * where the event carries one. m_pressed keeps a press's moves and release going to the viewport
 * after the pointer leaves the band. m_dragInBand lets the viewport hear when a drag leaves the
 * band, and m_forwarding stops an event the viewport passes back up to the area from being
 * filtered a second time.
 */
#include "Editor/Views/TextAreaBand.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QWheelEvent>

// As the area's child, the filter is deleted along with the area.
TextAreaBand::TextAreaBand(QAbstractScrollArea &area, int width)
    : QObject(&area)
    , m_area(area)
    , m_width(width)
{
    // Hover events tell the shape to show without tracking every move of
    // the mouse over the text.
    area.setAttribute(Qt::WA_Hover);
    // The filter goes on the area, not the viewport: the band lies outside the viewport, so only
    // the area receives events there.
    area.installEventFilter(this);
}

// Positions and the viewport's geometry are both in the area's coordinates. Example: a viewport
// spanning x 10..409 with a width of 12 gives a band of x -2..9 and 410..421 at the viewport's
// heights; a point inside the viewport itself is not in the band.
bool TextAreaBand::inBand(const QPoint &pos) const
{
    const QRect text = m_area.viewport()->geometry();
    return text.adjusted(-m_width, 0, m_width, 0).contains(pos) && !text.contains(pos);
}

void TextAreaBand::showShape(bool overBand)
{
    // Only a change of state touches the cursor, so hover moves that stay inside or outside the
    // band cost nothing.
    if (overBand == m_shapeShown)
        return;
    m_shapeShown = overBand;
    // The area takes whatever cursor the viewport has at that moment; unsetting it gives the area
    // back its own.
    if (overBand)
        m_area.setCursor(m_area.viewport()->cursor());
    else
        m_area.unsetCursor();
}

bool TextAreaBand::eventFilter(QObject *watched, QEvent *event)
{
    // An event the area receives while forward is sending one to the viewport (an ignored mouse
    // event passed up to the parent, say) goes through untouched; filtering it would forward it
    // again.
    if (watched != &m_area || m_forwarding)
        return false;
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        showShape(inBand(static_cast<QHoverEvent *>(event)->position().toPoint()));
        // Taken here: the area would repaint itself whole on entering.
        return true;
    case QEvent::HoverLeave:
        showShape(false);
        return true;
    // A press outside the band belongs to the area. For one inside, whether the viewport accepts
    // it decides whether the moves and release after it are forwarded too.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!inBand(static_cast<QMouseEvent *>(event)->position().toPoint()))
            return false;
        m_pressed = forward(event);
        return m_pressed;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // The flag is read before the release clears it, so the last release of a press taken in
        // the band still reaches the viewport. A release with another button still held keeps
        // forwarding.
        const bool pressed = m_pressed;
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            m_pressed = false;
        return pressed && forward(event);
    }
    case QEvent::Wheel:
        return inBand(static_cast<QWheelEvent *>(event)->position().toPoint()) && forward(event);
    // Only a menu asked for with the mouse is tested against the band; a keyboard one is left to
    // the area.
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        return menu->reason() == QContextMenuEvent::Mouse && inBand(menu->pos()) &&
            forward(event);
    }
    // A drop ends the drag, so no leave is owed to the viewport afterwards.
    case QEvent::Drop: {
        m_dragInBand = false;
        return inBand(static_cast<QDropEvent *>(event)->position().toPoint()) && forward(event);
    }
    // Entering or moving inside the band is forwarded. A move from the band to anywhere else first
    // closes the viewport's side of the drag, then goes on to the area.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        const bool wasInBand = m_dragInBand;
        m_dragInBand = inBand(static_cast<QDropEvent *>(event)->position().toPoint());
        if (m_dragInBand)
            return forward(event);
        if (wasInBand) {
            // Out of the band again: the viewport's drop mark goes.
            QDragLeaveEvent leave;
            // Set as in forward, so anything the viewport passes back to the area during the send
            // is not filtered.
            m_forwarding = true;
            QCoreApplication::sendEvent(m_area.viewport(), &leave);
            m_forwarding = false;
        }
        return false;
    }
    case QEvent::DragLeave:
        // A leave is forwarded only when the viewport was told of the drag; otherwise it is the
        // area's own.
        if (!m_dragInBand)
            return false;
        m_dragInBand = false;
        return forward(event);
    default:
        return false;
    }
}

bool TextAreaBand::forward(QEvent *event)
{
    QWidget *viewport = m_area.viewport();
    // Subtracting the viewport's offset makes positions viewport-local. Example: with the viewport
    // at (10, 0), a click at (3, 50) in the area arrives at (-7, 50), just left of the viewport's
    // edge. Scene and global positions stay unchanged.
    const QPointF shift = viewport->pos();
    m_forwarding = true;
    bool taken = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QMouseEvent there(mouse->type(), mouse->position() - shift, mouse->scenePosition(),
                          mouse->globalPosition(), mouse->button(), mouse->buttons(),
                          mouse->modifiers(), mouse->pointingDevice());
        // The copy carries the original timestamp, not the moment the copy was made.
        there.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(viewport, &there);
        taken = there.isAccepted();
        break;
    }
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWheelEvent there(wheel->position() - shift, wheel->globalPosition(), wheel->pixelDelta(),
                          wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                          wheel->phase(), wheel->inverted(), wheel->source(),
                          wheel->pointingDevice());
        there.setTimestamp(wheel->timestamp());
        QCoreApplication::sendEvent(viewport, &there);
        taken = there.isAccepted();
        break;
    }
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        QContextMenuEvent there(menu->reason(), menu->pos() - shift.toPoint(), menu->globalPos(),
                                menu->modifiers());
        QCoreApplication::sendEvent(viewport, &there);
        taken = there.isAccepted();
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const QPoint pos = drag->position().toPoint() - shift.toPoint();
        // QDragEnterEvent derives from QDragMoveEvent, so one pointer holds either kind and the
        // viewport sees the type that arrived.
        std::unique_ptr<QDragMoveEvent> there;
        if (event->type() == QEvent::DragEnter)
            there = std::make_unique<QDragEnterEvent>(pos, drag->possibleActions(),
                                                      drag->mimeData(), drag->buttons(),
                                                      drag->modifiers());
        else
            there = std::make_unique<QDragMoveEvent>(pos, drag->possibleActions(),
                                                     drag->mimeData(), drag->buttons(),
                                                     drag->modifiers());
        there->setDropAction(drag->dropAction());
        QCoreApplication::sendEvent(viewport, there.get());
        // The viewport's chosen action and acceptance go back into the original event, where its
        // sender reads them. taken is true either way, so the area never also handles a drag event
        // that was forwarded.
        drag->setDropAction(there->dropAction());
        drag->setAccepted(there->isAccepted());
        taken = true;
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        QDropEvent there(drop->position() - shift, drop->possibleActions(), drop->mimeData(),
                         drop->buttons(), drop->modifiers());
        there.setDropAction(drop->dropAction());
        QCoreApplication::sendEvent(viewport, &there);
        // As with drag moves, the drop's outcome is copied back to the original, and the area does
        // not handle it as well.
        drop->setDropAction(there.dropAction());
        drop->setAccepted(there.isAccepted());
        taken = true;
        break;
    }
    case QEvent::DragLeave: {
        // A leave has no position or payload, so a fresh one carries all it needs.
        QDragLeaveEvent there;
        QCoreApplication::sendEvent(viewport, &there);
        taken = true;
        break;
    }
    default:
        break;
    }
    m_forwarding = false;
    return taken;
}
