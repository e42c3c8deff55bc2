#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>

// One of the assistant's symbols on its own (an avatar, a header's mark, the
// missing-key sign), drawn from the program's bundled drawing at a fixed
// logical size. It paints the drawing itself, so it is sharp at the screen's
// device pixel ratio, and takes its colour from its palette at paint time
// (a role, dimmed when asked) unless given one of its own, so it follows a
// change of look.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    // The symbol's name is that of its drawing under ":/icons/assistant/".
    SymbolView(const QString &name, int size, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    void setRole(QPalette::ColorRole role, qreal opacity = 1.0);
    // The colour it paints in now.
    QColor colour() const;
    const QString &name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    std::optional<QColor> m_fixed;
    QPalette::ColorRole m_role = QPalette::WindowText;
    qreal m_opacity = 1.0;
    QColor m_iconColour;
    QIcon m_icon;
};
