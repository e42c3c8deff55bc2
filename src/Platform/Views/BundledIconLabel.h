#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

// Shows one of the program's own drawings on its own (an empty state's
// picture, an avatar, a warning sign), centred, at a logical size. Its
// colour is a role of the widget's palette (dimmed when asked) or one of its
// own; a disabled label paints in the palette's disabled text shade. It is
// drawn at every paint with the palette and device pixel ratio of that
// moment, so it follows a change of look or of screen without being told.
class BundledIconLabel : public QWidget
{
    Q_OBJECT
public:
    BundledIconLabel(const QString &resourcePath, int logicalSize,
                     QPalette::ColorRole role = QPalette::WindowText, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    void setRole(QPalette::ColorRole role, qreal opacity = 1.0);
    // The colour it paints in now.
    QColor colour() const;
    const QString &resourcePath() const { return m_resourcePath; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The picture as painted now: the drawing in its colour, for this
    // widget's device pixel ratio.
    QPixmap currentPixmap() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resourcePath;
    int m_logicalSize;
    QPalette::ColorRole m_role;
    qreal m_opacity = 1.0;
    std::optional<QColor> m_fixed;
    // The last picture drawn, kept while its colour and ratio hold.
    mutable QPixmap m_pixmap;
    mutable QColor m_pixmapColour;
};
