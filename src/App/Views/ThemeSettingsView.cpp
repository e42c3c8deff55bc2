/*
 * Puts a ThemePickerView, with an 8-pixel margin, in a frameless scroll area whose vertical bar
 * always shows.
 */
#include "App/Views/ThemeSettingsView.h"

#include "App/Views/ThemePickerView.h"

ThemeSettingsView::ThemeSettingsView(ThemeManager &themeManager, QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *picker = new ThemePickerView(themeManager);
    picker->setContentsMargins(8, 8, 8, 8);
    setWidget(picker);
}
