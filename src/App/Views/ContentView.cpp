#include "App/Views/ContentView.h"

#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Base/Views/SplitterSharing.h"
#include "Base/Views/YieldingWidth.h"
#include "Platform/Views/AppearancePalette.h"
#include "Rendering/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>

namespace {

struct PlaceholderText
{
    const char *objectName;
    QString polish;
    QString english;
};

QWidget *placeholder(const PlaceholderText &text, QWidget *parent)
{
    auto *label = new QLabel(AppLanguage::pick(text.polish, text.english), parent);
    label->setObjectName(QString::fromLatin1(text.objectName));
    label->setProperty("qfPolish", text.polish);
    label->setProperty("qfEnglish", text.english);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setEnabled(false);
    return label;
}

} // namespace

ContentView::ContentView(ThemeManager &themeManager, QWidget *sidebar, QWidget *noteList,
                         QWidget *editor, QWidget *parent)
    : QWidget(parent)
    , m_themeManager(themeManager)
{
    if (!sidebar)
        sidebar =
            placeholder({"sidebarPlaceholder",
                         QStringLiteral("Tu pojawi się pasek boczny: filtry, foldery i tagi."),
                         QStringLiteral("The sidebar goes here: filters, folders and tags.")},
                        this);
    if (!noteList)
        noteList =
            placeholder({"noteListPlaceholder", QStringLiteral("Tu pojawi się lista notatek."),
                         QStringLiteral("The notes list goes here.")},
                        this);
    if (!editor)
        editor =
            placeholder({"editorPlaceholder", QStringLiteral("Tu pojawi się edytor z podglądem."),
                         QStringLiteral("The editor and its preview go here.")},
                        this);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("contentSplitter"));
    m_splitter->setChildrenCollapsible(false);
    // Where the screen is too small for every column at its minimum, the
    // sidebar gives way first, then the preview, then the notes list; where
    // even that leaves the note's text too little, the sidebar and then
    // the list fold away: the note's text keeps a readable width longest
    // (see YieldingWidth).
    new YieldingWidth(sidebar, sidebarMinimumWidth, sidebarFloorWidth, YieldingWidth::sidebarTier,
                      YieldingWidth::sidebarFoldTier);
    new YieldingWidth(noteList, noteListMinimumWidth, noteListFloorWidth,
                      YieldingWidth::noteListTier, YieldingWidth::noteListFoldTier);
    m_splitter->addWidget(sidebar);
    m_splitter->addWidget(noteList);
    m_splitter->addWidget(editor);
    // The editor takes what the window gains. A narrower window takes from
    // the notes list first, then the sidebar, and only then the editor, so
    // the note's panes keep their room longest.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    new SplitterSharing(m_splitter, {{1}, {0}, {2}}, {2});
    m_splitter->setSizes(
        {sidebarIdealWidth, noteListIdealWidth, 1200 - sidebarIdealWidth - noteListIdealWidth});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    applyThemeAppearance();
    connect(&m_themeManager, &ThemeManager::currentThemeChanged, this,
            &ContentView::applyThemeAppearance);
}

QWidget *ContentView::sidebarColumn() const
{
    return m_splitter->widget(0);
}
QWidget *ContentView::noteListColumn() const
{
    return m_splitter->widget(1);
}
void ContentView::applyThemeAppearance()
{
    AppearancePalette::apply(m_themeManager.currentTheme().appearance == Theme::Appearance::Dark);
}

void ContentView::retranslate()
{
    for (int i = 0; i < m_splitter->count(); ++i) {
        auto *label = qobject_cast<QLabel *>(m_splitter->widget(i));
        if (label && label->property("qfPolish").isValid())
            label->setText(AppLanguage::pick(label->property("qfPolish").toString(),
                                             label->property("qfEnglish").toString()));
    }
}

void ContentView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
