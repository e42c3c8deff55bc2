/*
 * Paints a theme picker card as a custom button. The constants fix its layout: a sample band
 * sampleHeight pixels tall at the top, then a gap of nameGap, then one line holding the name in
 * the widget's font; sizeHint adds these together. The delete action is created only for a
 * deletable card, and contextMenuEvent treats a null action as "nothing to offer". setSelected
 * repaints only when the value actually changes.
 */
#include "App/Views/ThemeCard.h"

#include "Base/AppLanguage.h"
#include "Base/Views/ScaledFont.h"
#include "Rendering/HexColor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace {

constexpr int sampleHeight = 60;
constexpr int stripWidth = 30;
constexpr int nameGap = 4;
constexpr int cardMinimumWidth = 140;

} // namespace

ThemeCard::ThemeCard(const Theme &theme, bool isSelected, bool isDeletable, QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(theme)
    , m_selected(isSelected)
    , m_deletable(isDeletable)
{
    setObjectName(QStringLiteral("themeCard"));
    setText(theme.name);
    setAccessibleName(theme.name);
    // A tool tip that looks like markup is shown as markup: escape the
    // user's name into a paragraph that keeps it as typed.
    setToolTip(Qt::convertFromPlainText(theme.name, Qt::WhiteSpacePre));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The widget's own font is the name's; the sample has sizes of its own.
    ScaledFont::apply(this, ScaledFont::captionSize);
    if (m_deletable) {
        m_deleteAction =
            new QAction(AppLanguage::pick(QStringLiteral("Usuń"), QStringLiteral("Delete")), this);
        connect(m_deleteAction, &QAction::triggered, this, &ThemeCard::deleteRequested);
    }
}

void ThemeCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize ThemeCard::sizeHint() const
{
    // For example, a font height of 16 gives a 140 × 80 card (60 + 4 + 16).
    return {cardMinimumWidth, sampleHeight + nameGap + fontMetrics().height()};
}

QSize ThemeCard::minimumSizeHint() const
{
    // Because the minimum equals the hint, a layout can stretch the card sideways but never
    // squeeze it below the sample and one line of name.
    return sizeHint();
}

void ThemeCard::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_deleteAction) {
        // Accepting the event stops it from reaching the parent, so a card that cannot be deleted
        // shows no menu at all.
        event->accept();
        return;
    }
    QMenu menu(this);
    menu.addAction(m_deleteAction);
    // exec blocks until the menu closes. The action is owned by the card, so it outlives this menu
    // on the stack.
    menu.exec(event->globalPos());
}

void ThemeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel on each side so the 2 px outline drawn along this shape is not cut off at
    // the widget's edges.
    const QRectF sample(1, 1, width() - 2, sampleHeight - 2);
    QPainterPath shape;
    shape.addRoundedRect(sample, 6, 6);

    painter.save();
    // Clipping to the rounded shape keeps the fills and the text inside its rounded corners.
    painter.setClipPath(shape);
    // The page is the sample minus a 30 px strip at the right. With a width of 140, the sample is
    // 138 wide, the page spans x 1 to 109, and the sidebar strip spans 109 to 139.
    const QRectF page(sample.left(), sample.top(), sample.width() - stripWidth, sample.height());
    painter.fillRect(page, HexColor::fromHex(m_theme.colors.background));
    painter.fillRect(QRectF(page.right(), sample.top(), stripWidth, sample.height()),
                     HexColor::fromHex(m_theme.colors.sidebar));

    QFont heading = font();
    heading.setPixelSize(16);
    heading.setBold(true);
    QFont body = font();
    body.setPixelSize(11);
    const QFontMetricsF headingMetrics(heading);
    const QFontMetricsF bodyMetrics(body);
    const QString aa = QStringLiteral("Aa");
    const QString text = QStringLiteral("Text");
    // The two words are centred as one block on the page, not on the whole card, so the sidebar
    // strip does not push them off centre.
    const double blockWidth =
        std::max(headingMetrics.horizontalAdvance(aa), bodyMetrics.horizontalAdvance(text));
    const double blockHeight = headingMetrics.height() + 2 + bodyMetrics.height();
    const double left = page.center().x() - blockWidth / 2;
    const double top = page.center().y() - blockHeight / 2;
    painter.setFont(heading);
    painter.setPen(HexColor::fromHex(m_theme.colors.heading));
    // drawText at a point places the baseline, so each line's ascent is added to its top. The
    // second line starts 2 px below the heading's full height.
    painter.drawText(QPointF(left, top + headingMetrics.ascent()), aa);
    painter.setFont(body);
    painter.setPen(HexColor::fromHex(m_theme.colors.foreground));
    painter.drawText(QPointF(left, top + headingMetrics.height() + 2 + bodyMetrics.ascent()), text);
    // Restoring drops the clip before the outline is drawn, so the outline's stroke is not cut in
    // half along the rounded edge.
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    if (m_selected) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    } else if (hasFocus()) {
        // Focus shows on the card's own outline, fainter than a selection,
        // never as a second frame inside it.
        QColor focus = palette().color(QPalette::Highlight);
        focus.setAlphaF(0.55f);
        painter.setPen(QPen(focus, 2));
    } else {
        QColor gray(Qt::gray);
        gray.setAlphaF(0.3f);
        painter.setPen(QPen(gray, 1));
    }
    painter.drawPath(shape);

    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // The name area starts below the sample and the gap; the name is cut with an ellipsis where it
    // is wider than the card.
    const QRect nameRect(0, sampleHeight + nameGap, width(), height() - sampleHeight - nameGap);
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_theme.name, Qt::ElideRight, width()));
}
