#pragma once

#include "Library/NoteRowPresentation.h"

#include <QStyledItemDelegate>

// Paints one note of the notes list from its presentation: pin and title
// with the file badge or sync icon, the excerpt or the path, and the date,
// word count and tag count. Sizes follow the interface scale.
class NoteRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // A font of the system family at a size in logical pixels.
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
    static QColor colour(NoteRowPresentation::Colour colour, const QPalette &palette,
                         bool selected);

private:
    NoteRowPresentation presentation(const QModelIndex &index) const;
    QRect statusIconRect(const QRect &row, const NoteRowPresentation &p) const;
};
