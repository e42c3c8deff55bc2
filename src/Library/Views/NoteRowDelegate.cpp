/*
 * Draws each note row of the notes list on three lines, gives every row its height, and shows a
 * tooltip over the row's status icon. paint first lets the style draw the item background with its
 * text cleared. It then builds the row's NoteRowPresentation from the model data and draws the
 * title line, the body and the meta line, moving y down after each. statusIconRect is shared by
 * paint and helpEvent, so the tooltip's hit area is the rectangle the icon is drawn in. Every
 * colour comes from colour(), which starts from the palette's text colour, or its highlighted-text
 * colour on selected rows.
 */
#include "Library/Views/NoteRowDelegate.h"

#include "Base/UISize.h"
#include "Base/Views/ScaledFont.h"
#include "Library/NoteListViewModel.h"
#include "Library/Views/LibraryIcons.h"
#include "Library/Views/RowFocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int sidePadding = 8;
constexpr int verticalPadding = 4;
constexpr int lineSpacing = 4;
constexpr int elementSpacing = 6;

// Gives the name LibraryIcons::tinted is asked for; Icon::none falls through and yields an empty
// string.
QString iconName(NoteRowPresentation::Icon icon)
{
    using Icon = NoteRowPresentation::Icon;
    switch (icon) {
    case Icon::pin:
        return QStringLiteral("pin");
    case Icon::localFile:
        return QStringLiteral("local-file");
    case Icon::synced:
        return QStringLiteral("synced");
    case Icon::localOnly:
        return QStringLiteral("local-only");
    case Icon::conflict:
        return QStringLiteral("conflict");
    case Icon::tag:
        return QStringLiteral("tag");
    case Icon::none:
        break;
    }
    return {};
}

// Up to two lines of text, the second cut at its end.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    // Only the first two layout lines are made. The second takes all text left from its start and
    // is elided to the width, so anything longer than two lines ends in an ellipsis.
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        // The line is invalid once the text is used up, so short text gives just one line.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The second line's start is known only after the first line's width set where it breaks.
        if (i == 1) {
            lines.append(
                QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QFont NoteRowDelegate::font(qreal pixelSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    // Turns logical pixels into points using the ratio of ScaledFont's points to UISize's pixels
    // at size 1. For example, if those were 0.75 pt and 1.0 px, a 13 px request would give 9.75
    // pt.
    result.setPointSizeF(pixelSize * ScaledFont::font(1.0).pointSizeF() / UISize::scaledSize(1.0));
    result.setWeight(weight);
    return result;
}

QColor NoteRowDelegate::colour(NoteRowPresentation::Colour which, const QPalette &palette,
                               bool selected)
{
    using Colour = NoteRowPresentation::Colour;
    // Selected rows start from the highlighted-text colour, so every colour stays readable on the
    // selection.
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor result = text;
    switch (which) {
    case Colour::inherited:
        break;
    case Colour::secondary:
        // Secondary and tertiary are the text colour faded by alpha, so they follow light and dark
        // palettes.
        result.setAlphaF(0.62);
        break;
    case Colour::tertiary:
        result.setAlphaF(0.45);
        break;
    case Colour::orange:
        // Accent colours drop to the plain text colour on selected rows.
        return selected ? text : QColor(0xF0, 0x8C, 0x00);
    case Colour::blue:
        return selected ? text : QColor(0x1E, 0x7C, 0xE8);
    case Colour::green:
        return selected ? text : QColor(0x2E, 0xA0, 0x4F);
    case Colour::warning:
        // A red that reads on the list's own background, light or dark.
        if (selected)
            return text;
        // A Base lightness below 0.5 means a dark list background, which gets the lighter red.
        return palette.color(QPalette::Base).lightnessF() < 0.5 ? QColor(0xFF, 0x7A, 0x6E)
                                                                : QColor(0xC4, 0x2B, 0x1C);
    }
    // Only the inherited, secondary and tertiary cases reach this point.
    return result;
}

NoteRowPresentation NoteRowDelegate::presentation(const QModelIndex &index) const
{
    // The presentation is rebuilt on every paint and tooltip, using the current UTC time and
    // scale. The TextNotStoredRole flag is passed along with the row.
    return NoteRowPresentation::make(index.data(NoteListViewModel::NoteRowRole).value<NoteRow>(),
                                     QDateTime::currentDateTimeUtc(), UISize::currentScale(),
                                     QString(),
                                     index.data(NoteListViewModel::TextNotStoredRole).toBool());
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every row has the same height (two excerpt lines kept free), so the
    // list need not read a row to lay it out.
    const qreal scale = UISize::currentScale();
    // The height adds four vertical paddings, two line spacings, the title height, two body line
    // spacings and the meta height. With the constants above, the fixed part is 16 + 8 = 24 px.
    // The width is taken from option.rect, and the index is unused.
    const int title = QFontMetrics(font(13 * scale, QFont::DemiBold)).height();
    const int body = QFontMetrics(font(11 * scale)).lineSpacing() * 2;
    const int meta = QFontMetrics(font(10 * scale)).height();
    return QSize(option.rect.width(),
                 2 * verticalPadding + 2 * lineSpacing + title + body + meta + 2 * verticalPadding);
}

QRect NoteRowDelegate::statusIconRect(const QRect &row, const NoteRowPresentation &p) const
{
    // The size is the same 1.3 × iconPointSize as paint's iconSize; for example, 10 gives 13. The
    // icon is centred on the title line, which starts two paddings below the row top, and ends
    // sidePadding from the right edge.
    const int size = qRound(p.iconPointSize * 1.3);
    const int titleHeight = QFontMetrics(font(p.titlePointSize, QFont::DemiBold)).height();
    const int top = row.top() + 2 * verticalPadding + (titleHeight - size) / 2;
    return QRect(row.right() - sidePadding - size, top, size, size);
}

void NoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // A copy of the option with its text cleared, so the style paints the background and selection
    // but no text of its own.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const NoteRowPresentation p = presentation(index);
    const bool selected = option.state & QStyle::State_Selected;
    // The focus ring is drawn after the background so it sits on top of it.
    if (RowFocusRing::shows(option))
        RowFocusRing::draw(painter, option.rect, option.palette, selected, 4);
    const QPalette &palette = option.palette;
    // The device pixel ratio lets the tinted pixmaps be made at the device's resolution; without a
    // device it falls back to 1.0.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRect row = option.rect;
    const int left = row.left() + sidePadding;
    const int right = row.right() - sidePadding;
    // Paired with restore at the end, so the fonts and pens set below do not leak into later
    // painting.
    painter->save();

    // Line 1: pin, title, status icon at the trailing edge.
    const QFont titleFont = font(p.titlePointSize, QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    int y = row.top() + 2 * verticalPadding;
    int x = left;
    const int iconSize = qRound(p.iconPointSize * 1.3);
    if (p.showsPin) {
        const QPixmap pin = LibraryIcons::tinted(
            iconName(NoteRowPresentation::Icon::pin),
            colour(NoteRowPresentation::Colour::orange, palette, selected), iconSize, dpr);
        painter->drawPixmap(x, y + (titleMetrics.height() - iconSize) / 2, pin);
        // A pin moves the title right by the icon plus half the element spacing, iconSize + 3.
        x += iconSize + elementSpacing / 2;
    }
    const QRect status = statusIconRect(row, p);
    painter->drawPixmap(status.topLeft(),
                        LibraryIcons::tinted(iconName(p.statusIcon),
                                             colour(p.statusColour, palette, selected), iconSize,
                                             dpr));
    painter->setFont(titleFont);
    painter->setPen(colour(NoteRowPresentation::Colour::inherited, palette, selected));
    // The title runs from x to elementSpacing before the status icon and is elided at its end.
    const int titleWidth = status.left() - elementSpacing - x;
    painter->drawText(QRect(x, y, titleWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(p.title, Qt::ElideRight, titleWidth));
    y += titleMetrics.height() + lineSpacing;

    // Line 2: the excerpt on two lines, or the path cut at its head.
    const QFont bodyFont = font(p.bodyPointSize);
    const QFontMetrics bodyMetrics(bodyFont);
    painter->setFont(bodyFont);
    painter->setPen(colour(NoteRowPresentation::Colour::secondary, palette, selected));
    const int width = right - left;
    // Elision at the head keeps the end of the path visible.
    const QStringList lines = p.bodyElision == NoteRowPresentation::BodyElision::headOneLine
        ? QStringList{bodyMetrics.elidedText(p.body, Qt::ElideLeft, width)}
        : twoLines(p.body, bodyFont, width);
    for (int i = 0; i < lines.size(); ++i)
        painter->drawText(
            QRect(left, y + i * bodyMetrics.lineSpacing(), width, bodyMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    // y always moves down two body lines, even if only one was drawn, so the meta line sits at the
    // same place on every row.
    y += 2 * bodyMetrics.lineSpacing() + lineSpacing;

    // Line 3: date · words, and the tag count at the trailing edge.
    const QFont metaFont = font(p.metaPointSize);
    const QFontMetrics metaMetrics(metaFont);
    painter->setFont(metaFont);
    const QColor tertiary = colour(NoteRowPresentation::Colour::tertiary, palette, selected);
    painter->setPen(tertiary);
    QString meta = p.date;
    if (!p.wordCount.isEmpty())
        meta += QStringLiteral("  ·  ") + p.wordCount;
    int metaRight = right;
    // The tag count is drawn right-aligned, with its icon 2 px to its left, and the meta text then
    // stops elementSpacing before that icon. For example, with right 300, countWidth 12 and
    // iconSize 13, tagLeft is 273 and metaRight is 267.
    if (!p.tagCount.isEmpty()) {
        const int countWidth = metaMetrics.horizontalAdvance(p.tagCount);
        painter->drawText(QRect(right - countWidth, y, countWidth, metaMetrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, p.tagCount);
        const int tagLeft = right - countWidth - 2 - iconSize;
        painter->drawPixmap(tagLeft, y + (metaMetrics.height() - iconSize) / 2,
                            LibraryIcons::tinted(iconName(NoteRowPresentation::Icon::tag), tertiary,
                                                 iconSize, dpr));
        metaRight = tagLeft - elementSpacing;
    }
    int metaLeft = left;
    // The not-saved mark is drawn first, demi-bold in the warning colour and elided to the free
    // width. The meta text then starts after the mark's drawn width and gets a separator in front.
    if (!p.notSaved.isEmpty()) {
        QFont markFont = metaFont;
        markFont.setWeight(QFont::DemiBold);
        const QFontMetrics markMetrics(markFont);
        const QString mark =
            markMetrics.elidedText(p.notSaved, Qt::ElideRight, std::max(0, metaRight - left));
        painter->setFont(markFont);
        painter->setPen(colour(NoteRowPresentation::Colour::warning, palette, selected));
        painter->drawText(QRect(left, y, metaRight - left, metaMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, mark);
        metaLeft += markMetrics.horizontalAdvance(mark);
        painter->setFont(metaFont);
        painter->setPen(tertiary);
        meta = QStringLiteral("  ·  ") + meta;
    }
    // The width is clamped at zero so a narrow row never gives a negative rectangle or elision
    // width.
    painter->drawText(QRect(metaLeft, y, std::max(0, metaRight - metaLeft), metaMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      metaMetrics.elidedText(meta, Qt::ElideRight, std::max(0, metaRight - metaLeft)));
    painter->restore();
}

bool NoteRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Over the status icon, grown by 3 px on each side, the status tooltip is shown. Anywhere else
    // on a valid row, any tooltip is hidden and true is returned, so the base delegate shows none.
    // Other events go to the base delegate.
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const NoteRowPresentation p = presentation(index);
        if (statusIconRect(option.rect, p).adjusted(-3, -3, 3, 3).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), p.statusTooltip, view);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
