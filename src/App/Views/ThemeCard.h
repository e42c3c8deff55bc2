#pragma once

#include "Rendering/Theme.h"

#include <QAbstractButton>

// One theme in the picker: a sample in the theme's own colours (its page
// with "Aa" and "Text", a sidebar strip at the right) and its name below.
// A click emits clicked(); a deletable card's context menu offers Delete,
// which emits deleteRequested(). Built-in themes have an empty menu.
class ThemeCard : public QAbstractButton
{
    Q_OBJECT
public:
    ThemeCard(const Theme &theme, bool isSelected, bool isDeletable, QWidget *parent = nullptr);

    const Theme &theme() const { return m_theme; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isDeletable() const { return m_deletable; }

    // The context menu's action, or none for a card that cannot be deleted.
    QAction *deleteAction() const { return m_deleteAction; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Theme m_theme;
    bool m_selected;
    bool m_deletable;
    QAction *m_deleteAction = nullptr;
};
