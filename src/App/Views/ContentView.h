#pragma once

#include <QWidget>

class QSplitter;
class ThemeManager;

// The main window's content: three columns side by side, the sidebar, the
// notes list and the editor with its preview. The columns cannot be
// collapsed; the sidebar keeps at least 200 px (240 at first) and the notes
// list 220 px (280 at first), except on a screen too small for every column
// at its minimum, where both give way down to their floors, and on one too
// small even for that beside a readable note, fold away. The whole
// application takes the light or dark look of the current theme and follows
// it when the theme changes.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    // A column given as null shows a notice of what will be there.
    ContentView(ThemeManager &themeManager, QWidget *sidebar, QWidget *noteList, QWidget *editor,
                QWidget *parent = nullptr);

    QSplitter *splitter() const { return m_splitter; }
    QWidget *sidebarColumn() const;
    QWidget *noteListColumn() const;

    static constexpr int sidebarMinimumWidth = 200;
    static constexpr int sidebarIdealWidth = 240;
    static constexpr int noteListMinimumWidth = 220;
    static constexpr int noteListIdealWidth = 280;
    // The narrowest the columns get on a screen too small for their
    // minimums: the sidebar's names and the list's titles still read.
    static constexpr int sidebarFloorWidth = 110;
    static constexpr int noteListFloorWidth = 140;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyThemeAppearance();
    void retranslate();

    ThemeManager &m_themeManager;
    QSplitter *m_splitter = nullptr;
};
