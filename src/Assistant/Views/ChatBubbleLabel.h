#pragma once

#include <QLabel>

// The text of a chat bubble: a word-wrapped rich-text label whose preferred
// width is that of its text on unbroken lines, so that a short message gets
// a small bubble and a long one wraps at the width it is given.
class ChatBubbleLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ChatBubbleLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int idealWidth() const;

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_measuredWidth = 0;
};
