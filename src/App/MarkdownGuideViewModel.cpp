#include "App/MarkdownGuideViewModel.h"

#include "Preview/PreviewPage.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"

MarkdownGuideViewModel::MarkdownGuideViewModel(QObject *parent)
    : QObject(parent)
{
}

void MarkdownGuideViewModel::setSelectedSection(GuideSection section)
{
    if (section == m_selectedSection)
        return;
    m_selectedSection = section;
    emit selectedSectionChanged();
}

QString MarkdownGuideViewModel::page(const QString &markdown, const Theme &theme)
{
    return PreviewPage::build(ThemeManager::css(theme),
                              MarkdownParserService().renderHTML(markdown));
}
