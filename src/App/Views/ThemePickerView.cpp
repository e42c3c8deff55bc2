/*
 * Builds the theme picker: a grid of ThemeCard widgets, one for each theme the ThemeManager lists,
 * with Import and New buttons and an error label under them. The manager's availableThemesChanged
 * signal rebuilds every card, while currentThemeChanged only re-marks which card is selected. A
 * card's click or Delete request goes back to the manager through selectTheme or deleteTheme, and
 * deletion first asks m_confirmDelete, which by default is a modal question box. The column count
 * follows the grid's width and is checked on each resize, but the cards are placed again only when
 * that count changes.
 */
#include "App/Views/ThemePickerView.h"

#include "App/Views/ThemeCard.h"
#include "App/Views/ThemeEditorView.h"
#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Rendering/ThemeManager.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The narrowest a column may be; together with spacing it decides how many columns fit in the
// grid.
constexpr int minimumColumnWidth = 140;
constexpr int spacing = 12;

bool askBeforeDeleting(QWidget *parent, const Theme &theme)
{
    QMessageBox box(
        QMessageBox::Question,
        AppLanguage::pick(QStringLiteral("Usuń motyw"), QStringLiteral("Delete Theme")),
        AppLanguage::pick(QStringLiteral("Usunąć motyw „%1”? Tej operacji nie można cofnąć."),
                          QStringLiteral("Delete the theme “%1”? This cannot be undone."))
            .arg(theme.name),
        QMessageBox::Yes | QMessageBox::Cancel, parent);
    // The name is the user's: shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    // Cancel is the default, so pressing Enter keeps the theme.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

ThemePickerView::ThemePickerView(ThemeManager &themeManager, QWidget *parent)
    : QWidget(parent)
    , m_themeManager(themeManager)
    , m_title(new QLabel(this))
    , m_grid(new QWidget(this))
    , m_gridLayout(new QGridLayout(m_grid))
    , m_importButton(new QPushButton(this))
    , m_newButton(new QPushButton(this))
    , m_importError(new QLabel(this))
{
    // The default captures this view as the box's parent. setDeleteConfirmation can replace it,
    // and deleteTheme treats an empty function as a refusal.
    m_confirmDelete = [this](const Theme &theme) { return askBeforeDeleting(this, theme); };
    m_importButton->setObjectName(QStringLiteral("importThemeButton"));
    m_newButton->setObjectName(QStringLiteral("newThemeButton"));
    m_importError->setObjectName(QStringLiteral("importError"));

    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(spacing);
    m_gridLayout->setVerticalSpacing(spacing);
    m_importError->setWordWrap(true);
    // Holds the path of the file, which may contain anything.
    m_importError->setTextFormat(Qt::PlainText);
    m_importError->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    m_importError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_importError->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_newButton);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addWidget(m_title);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    layout->addWidget(m_importError);
    layout->addStretch(1);

    connect(m_importButton, &QPushButton::clicked, this, &ThemePickerView::chooseThemeFile);
    connect(m_newButton, &QPushButton::clicked, this, &ThemePickerView::openNewThemeEditor);
    // A change in the list recreates every card, while a change of current theme only moves the
    // outline between the existing cards.
    connect(&m_themeManager, &ThemeManager::availableThemesChanged, this,
            &ThemePickerView::rebuildCards);
    connect(&m_themeManager, &ThemeManager::currentThemeChanged, this,
            &ThemePickerView::markCurrentTheme);

    retranslate();
    // Builds the first set of cards. layOutCards runs again from resizeEvent whenever the width
    // changes.
    rebuildCards();
}

QString ThemePickerView::importError() const
{
    return m_importError->text();
}

void ThemePickerView::retranslate()
{
    m_title->setText(AppLanguage::pick(QStringLiteral("Motywy"), QStringLiteral("Themes")));
    m_importButton->setText(
        AppLanguage::pick(QStringLiteral("Importuj motyw..."), QStringLiteral("Import Theme...")));
    m_newButton->setText(
        AppLanguage::pick(QStringLiteral("Nowy motyw"), QStringLiteral("New Theme")));
}

void ThemePickerView::rebuildCards()
{
    // A card may be the sender of the signal that got here (its Delete
    // command): let it finish before it goes.
    for (ThemeCard *card : std::as_const(m_cards)) {
        m_gridLayout->removeWidget(card);
        // Hidden at once so the card vanishes now, although deleteLater destroys it only when
        // control returns to the event loop.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    const QUuid current = m_themeManager.currentTheme().id;
    for (const Theme &theme : m_themeManager.availableThemes()) {
        // The third argument is true only for user themes, the only kind deleteTheme will remove.
        auto *card = new ThemeCard(theme, theme.id == current, !theme.isBuiltIn, m_grid);
        // Each lambda holds its own copy of the theme, so the action names the right theme even
        // after the manager's list has changed.
        connect(card, &ThemeCard::clicked, this, [this, theme] { selectTheme(theme); });
        connect(card, &ThemeCard::deleteRequested, this, [this, theme] { deleteTheme(theme); });
        m_cards.append(card);
    }
    // Resetting the remembered count forces layOutCards to place the new cards, even when the
    // column count has not changed.
    m_columns = 0;
    layOutCards();
}

void ThemePickerView::markCurrentTheme()
{
    const QUuid current = m_themeManager.currentTheme().id;
    for (ThemeCard *card : std::as_const(m_cards))
        card->setSelected(card->theme().id == current);
}

void ThemePickerView::layOutCards()
{
    const int available = std::max(m_grid->width(), minimumColumnWidth);
    // Each column after the first costs its width plus one gap. For example, a grid 600 wide gives
    // (600+12)/(140+12) = 4 columns. A grid narrower than 140 is counted as 140, which gives 1
    // column.
    const int columns = std::max(1, (available + spacing) / (minimumColumnWidth + spacing));
    // With the same count as before the cards are already in place, so nothing moves.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (ThemeCard *card : std::as_const(m_cards))
        m_gridLayout->removeWidget(card);
    // Clears the stretch on every column the layout has, so a column left over from a wider layout
    // takes no share of the width.
    for (int c = 0; c < m_gridLayout->columnCount(); ++c)
        m_gridLayout->setColumnStretch(c, 0);
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        // Row-major placement: with 3 columns, card 4 lands in row 1, column 1.
        m_gridLayout->addWidget(m_cards.at(i), int(i / columns), int(i % columns));
        // Cards created while the grid is already visible are not shown automatically, so each one
        // is shown here.
        m_cards.at(i)->show();
    }
    // Equal stretch makes the current columns share the width evenly.
    for (int c = 0; c < columns; ++c)
        m_gridLayout->setColumnStretch(c, 1);
}

void ThemePickerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize rechecks the column count; layOutCards returns early unless the count differs.
    layOutCards();
}

void ThemePickerView::selectTheme(const Theme &theme)
{
    m_themeManager.selectTheme(theme);
}

void ThemePickerView::deleteTheme(const Theme &theme)
{
    // A built-in theme is never deleted. An empty confirmation or a No answer also stops here.
    if (theme.isBuiltIn || !m_confirmDelete || !m_confirmDelete(theme))
        return;
    m_themeManager.deleteTheme(theme);
}

void ThemePickerView::chooseThemeFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, AppLanguage::pick(QStringLiteral("Importuj motyw"), QStringLiteral("Import Theme")),
        QDir::homePath(),
        AppLanguage::pick(QStringLiteral("Pliki motywów (*.qeltheme *.json)"),
                          QStringLiteral("Theme files (*.qeltheme *.json)")));
    // The dialog returns an empty path when the user cancels it, and then nothing is imported.
    if (!path.isEmpty())
        importThemeFile(path);
}

void ThemePickerView::importThemeFile(const QString &path)
{
    try {
        // On success any earlier error is cleared. Only ThemeFileError is caught, so any other
        // exception leaves this function.
        m_themeManager.importTheme(path);
        showImportError(QString());
    } catch (const ThemeFileError &error) {
        showImportError(AppLanguage::pick(QStringLiteral("Nie zaimportowano motywu. %1"),
                                          QStringLiteral("The theme was not imported. %1"))
                            .arg(error.message()));
    }
}

void ThemePickerView::showImportError(const QString &message)
{
    m_importError->setText(message);
    // An empty message also hides the label, so it takes no space under the buttons.
    m_importError->setVisible(!message.isEmpty());
}

ThemeEditorView *ThemePickerView::openNewThemeEditor()
{
    Theme start = Theme::light();
    // A fresh id keeps the copy distinct from the light theme it starts from.
    start.id = QUuid::createUuid();
    auto *editor = new ThemeEditorView(m_themeManager, start, true, this);
    // The dialog deletes itself when closed, so the returned pointer is valid only until then.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once, unlike exec().
    editor->open();
    return editor;
}

void ThemePickerView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuildCards(); // the cards' Delete command
    }
    QWidget::changeEvent(event);
}
