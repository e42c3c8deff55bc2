#pragma once

#include <QScrollArea>

class ThemeManager;

// The Themes pane: the theme picker in a scroll area.
class ThemeSettingsView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ThemeSettingsView(ThemeManager &themeManager, QWidget *parent = nullptr);
};
