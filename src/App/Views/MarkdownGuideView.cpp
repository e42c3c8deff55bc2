/*
 * Shows a Markdown guide: a list of topics on the left and, beside it, the chosen topic's Markdown
 * source next to its rendered preview. A click in the list sets the view model's selected section,
 * and the view model's change signal drives showSelectedSection, which refills both panes. Theme
 * changes re-render only the preview, and language changes retitle the window and the list.
 * Closing the window resets the topic to headings, so the next showing starts there.
 */
#include "App/Views/MarkdownGuideView.h"

#include "App/MarkdownGuideViewModel.h"
#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Base/Views/CloseKeys.h"
#include "Platform/Views/BundledIcon.h"
#include "Preview/Views/PreviewView.h"
#include "Rendering/ThemeManager.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextOption>

namespace {

// Icon-theme names standing for the topics' symbols, each with a bundled
// drawing for desktops whose icon theme lacks it.
QIcon sectionIcon(const QString &symbol)
{
    struct Names
    {
        const char *themeName;
        const char *bundled;
    };
    static const QHash<QString, Names> names = {
        {QStringLiteral("textformat.size"), {"format-font-size-more", "textformat-size"}},
        {QStringLiteral("bold.italic.underline"), {"format-text-bold", "bold-italic-underline"}},
        {QStringLiteral("list.bullet"), {"format-list-unordered", "list-bullet"}},
        {QStringLiteral("checklist"), {"checkbox", "checklist"}},
        {QStringLiteral("link"), {"insert-link", "link"}},
        {QStringLiteral("photo"), {"insert-image", "photo"}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         {"code-context", "chevron-slash"}},
        {QStringLiteral("doc.text"), {"text-x-generic", "doc-text"}},
        {QStringLiteral("text.quote"), {"format-text-blockquote", "text-quote"}},
        {QStringLiteral("tablecells"), {"insert-table", "tablecells"}},
        {QStringLiteral("minus"), {"list-remove", "minus"}},
        {QStringLiteral("doc.richtext"), {"x-office-document", "doc-richtext"}},
    };
    // A symbol missing from the table gets a null icon, and its list item then shows its title
    // alone.
    const auto found = names.constFind(symbol);
    if (found == names.constEnd())
        return {};
    return BundledIcon::themedOrBundled(
        QLatin1String(found->themeName),
        QStringLiteral(":/icons/guide/%1.svg").arg(QLatin1String(found->bundled)));
}

} // namespace

MarkdownGuideView::MarkdownGuideView(ThemeManager &themeManager, QWidget *parent)
    : QWidget(parent)
    , m_themeManager(themeManager)
    , m_viewModel(new MarkdownGuideViewModel(this))
    , m_sectionList(new QListWidget(this))
    , m_sourceView(new QPlainTextEdit(this))
    , m_previewView(nullptr)
{
    m_sectionList->setMinimumWidth(180);
    m_sectionList->setMaximumWidth(240);
    m_sectionList->setSpacing(2);
    // Rows are added in allCases order, and the selection handler below maps a row back to a
    // section by that same index.
    for (const GuideSection section : GuideSection::allCases()) {
        auto *item =
            new QListWidgetItem(sectionIcon(section.icon()), section.title(), m_sectionList);
        item->setData(Qt::UserRole, section.rawValue());
    }

    m_sourceView->setReadOnly(true);
    m_sourceView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_sourceView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The source scrolls vertically only: long lines wrap at the pane's width.
    m_sourceView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A run with no word boundary, such as a long link, is broken anywhere rather than pushed past
    // the pane's edge.
    m_sourceView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_sourceView->setMinimumWidth(250);
    m_sourceView->document()->setDocumentMargin(12);

    PreviewViewFields fields;
    fields.html =
        MarkdownGuideViewModel::page(m_viewModel->sourceText(), m_themeManager.currentTheme());
    fields.theme = m_themeManager.currentTheme();
    m_previewView = new PreviewView(fields, this);
    m_previewView->setMinimumWidth(250);

    auto *panes = new QSplitter(Qt::Horizontal);
    // Neither pane can be dragged to nothing; each keeps its 250-pixel minimum.
    panes->setChildrenCollapsible(false);
    panes->addWidget(m_sourceView);
    panes->addWidget(m_previewView);
    // Source and rendering share the width evenly.
    panes->setStretchFactor(0, 1);
    panes->setStretchFactor(1, 1);
    panes->setSizes({350, 350});

    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(m_sectionList);
    split->addWidget(panes);
    // With no stretch on the topic list, width the window gains goes to the source and preview
    // panes.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // This covers the columns' minimums: 180 for the list plus 250 for each pane comes to 680,
    // before splitter handles.
    setMinimumSize(800, 500);
    CloseKeys::install(this);
    resize(900, 600);

    connect(m_sectionList, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1, as when the list loses its current item, selects nothing.
        if (row >= 0 && row < GuideSection::allCases().size())
            m_viewModel->setSelectedSection(GuideSection::allCases().at(row));
    });
    connect(m_viewModel, &MarkdownGuideViewModel::selectedSectionChanged, this,
            &MarkdownGuideView::showSelectedSection);
    connect(&m_themeManager, &ThemeManager::currentThemeChanged, this,
            &MarkdownGuideView::updatePreview);

    m_sectionList->setCurrentRow(0);
    // The source is also filled here, so it shows even when selecting row 0 brought no section
    // change.
    m_sourceView->setPlainText(m_viewModel->sourceText());
    updateTexts();
}

void MarkdownGuideView::showSelectedSection()
{
    const int row = int(m_viewModel->selectedSection().value());
    // The row is only set when it differs; setting it raises currentRowChanged, which sets the
    // same section again.
    if (m_sectionList->currentRow() != row)
        m_sectionList->setCurrentRow(row);
    m_sourceView->setPlainText(m_viewModel->sourceText());
    updatePreview();
}

void MarkdownGuideView::updatePreview()
{
    PreviewViewFields fields;
    // The page is built from the source text and the theme together, so a theme change rebuilds
    // the whole page.
    fields.html =
        MarkdownGuideViewModel::page(m_viewModel->sourceText(), m_themeManager.currentTheme());
    fields.theme = m_themeManager.currentTheme();
    m_previewView->apply(fields);
}

void MarkdownGuideView::updateTexts()
{
    setWindowTitle(
        AppLanguage::pick(QStringLiteral("Przewodnik Markdown"), QStringLiteral("Markdown Guide")));
    const QList<GuideSection> sections = GuideSection::allCases();
    // Both counts bound the loop, so a list and section set of different lengths never index past
    // either.
    for (int row = 0; row < m_sectionList->count() && row < sections.size(); ++row)
        m_sectionList->item(row)->setText(sections.at(row).title());
}

void MarkdownGuideView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        updateTexts();
    }
    QWidget::changeEvent(event);
}

void MarkdownGuideView::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // This reset runs only for an accepted close. Its change signal updates the list and both
    // panes while the window is hidden.
    if (event->isAccepted())
        m_viewModel->setSelectedSection(GuideSection(GuideSection::headings));
}
