#pragma once

#include <QPalette>
#include <QString>
#include <QWidget>

// Shows one of the program's own drawings, centred, at a logical size, in a
// colour role of the widget's palette. It is drawn at every paint with the
// palette and device pixel ratio of that moment, so it follows a change of
// look or of screen without being told.
class BundledIconLabel : public QWidget
{
    Q_OBJECT
public:
    BundledIconLabel(const QString &resourcePath, int logicalSize, QPalette::ColorRole role,
                     QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The picture as painted now: the drawing in the role's colour, for this
    // widget's device pixel ratio.
    QPixmap currentPixmap() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resourcePath;
    int m_logicalSize;
    QPalette::ColorRole m_role;
};
