#include "App/MarkdownGuideViewModel.h"

#include "Preview/PreviewPage.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"

#include <QFile>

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

namespace {

// The guide's rendered pane is narrow: there the page and the table cells
// take less room at the sides (the page's own fixed style comes later, so
// the rule names html too to win), and a table still wider than the pane
// scrolls inside its own box instead of pushing the whole page sideways.
const QString kGuideCSS =
    QStringLiteral("\n.guide-table { overflow-x: auto; }\n"
                   "@media (max-width: 480px) {\n"
                   "    html body { padding-left: 16px; padding-right: 16px; }\n"
                   "    th, td { padding: 6px 8px; }\n"
                   "}\n");

QString bundledImage(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("data:image/png;base64,") +
        QString::fromLatin1(file.readAll().toBase64());
}

} // namespace

QString MarkdownGuideViewModel::renderedSample(const QString &markdown)
{
    QString html = MarkdownParserService().renderHTML(markdown);
    // The samples' image addresses are shown with bundled pictures: nothing
    // is fetched from the network, and the source reads as users write it.
    for (const GuideSection::SampleImage &image : GuideSection::sampleImages()) {
        const QString attribute = QStringLiteral("src=\"%1\"").arg(image.address.toHtmlEscaped());
        if (html.contains(attribute)) {
            html.replace(attribute, QStringLiteral("src=\"%1\"").arg(bundledImage(image.resource)));
        }
    }
    html.replace(QStringLiteral("<table>"), QStringLiteral("<div class=\"guide-table\"><table>"));
    html.replace(QStringLiteral("</table>"), QStringLiteral("</table></div>"));
    return html;
}

QString MarkdownGuideViewModel::page(const QString &markdown, const Theme &theme)
{
    return PreviewPage::build(ThemeManager::css(theme) + kGuideCSS, renderedSample(markdown));
}
