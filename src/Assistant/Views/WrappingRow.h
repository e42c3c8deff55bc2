#pragma once

#include <QLayout>
#include <QList>

// A row of widgets at their preferred sizes, left to right, that goes on in
// a second row (and a third) where the width runs out, so no label has to be
// cut short. Its height follows its width.
class WrappingRow : public QLayout
{
public:
    explicit WrappingRow(QWidget *parent = nullptr, int spacing = 6);
    ~WrappingRow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in the rectangle (or only measures, when not
    // placing) and returns the height taken.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};
