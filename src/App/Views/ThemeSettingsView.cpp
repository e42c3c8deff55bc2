#include "App/Views/ThemeSettingsView.h"

#include "App/Base/AppLanguage.h"
#include "Rendering/ThemeManager.h"

#include <QLabel>

ThemeSettingsView::ThemeSettingsView(ThemeManager &themeManager, QWidget *parent)
    : QScrollArea(parent)
{
    Q_UNUSED(themeManager)
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *placeholder = new QLabel(AppLanguage::pick(QStringLiteral("Motywy"), QStringLiteral("Themes")));
    placeholder->setAlignment(Qt::AlignCenter);
    setWidget(placeholder);
}
