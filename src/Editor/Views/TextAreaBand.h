#pragma once

#include <QObject>

class QAbstractScrollArea;
class QEvent;

// A band of a scroll area's strips beside its viewport that takes the
// pointer as the viewport does: clicks, drags, drops, the wheel and the
// context menu there reach the viewport at the same place, and the pointer
// shows the viewport's shape. The band is `width` pixels either side of
// the viewport, as high as it is. Made as a child of the area.
class TextAreaBand : public QObject
{
    Q_OBJECT
public:
    TextAreaBand(QAbstractScrollArea &area, int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inBand(const QPoint &pos) const;
    // Sends the event to the viewport as if it had happened there; true
    // when the viewport took it.
    bool forward(QEvent *event);
    void showShape(bool overBand);

    QAbstractScrollArea &m_area;
    int m_width = 0;
    // A button went down in the band: the moves and the release that
    // follow go to the viewport wherever they are.
    bool m_pressed = false;
    // A drag over the band, which the viewport was told of.
    bool m_dragInBand = false;
    bool m_forwarding = false;
    bool m_shapeShown = false;
};
