/*
 * Holds a working copy of a Theme and sends every edit through change(), which applies the edit to
 * a copy and emits themeChanged only when the result differs. Colour rows map a table index to a
 * pointer-to-member of ThemeColors, so colorText, setColorText and wellColor share one bounds
 * check and one lookup. The preview's sample HTML is rendered once at construction, while css() is
 * recomputed from the working copy on each call. exportTheme and saveAndApply catch ThemeFileError
 * and keep its message; only a successful save reloads the manager's list, selects the theme and
 * emits finished.
 */
#include "App/ThemeEditorViewModel.h"

#include "Base/AppLanguage.h"
#include "Platform/NumberText.h"
#include "Rendering/HexColor.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"

#include <QStringList>

const QList<ThemeEditorViewModel::ColorRow> &ThemeEditorViewModel::colorRows()
{
    using C = Theme::ThemeColors;
    // A function-local static built on the first call. The pointer-to-member in each row is what
    // lets one index address any colour field.
    static const QList<ColorRow> rows{
        {QStringLiteral("Tło"), QStringLiteral("Background"), &C::background},
        {QStringLiteral("Tekst"), QStringLiteral("Text"), &C::foreground},
        {QStringLiteral("Akcent"), QStringLiteral("Accent"), &C::accent},
        {QStringLiteral("Boczny panel"), QStringLiteral("Sidebar"), &C::sidebar},
        {QStringLiteral("Tekst panelu"), QStringLiteral("Sidebar Text"), &C::sidebarText},
        {QStringLiteral("Edytor"), QStringLiteral("Editor"), &C::editor},
        {QStringLiteral("Tekst edytora"), QStringLiteral("Editor Text"), &C::editorText},
        {QStringLiteral("Nagłówek"), QStringLiteral("Heading"), &C::heading},
        {QStringLiteral("Link"), QStringLiteral("Link"), &C::link},
        {QStringLiteral("Tło kodu"), QStringLiteral("Code Background"), &C::codeBackground},
        {QStringLiteral("Tekst kodu"), QStringLiteral("Code Text"), &C::codeForeground},
        {QStringLiteral("Obramowanie cytatu"), QStringLiteral("Blockquote Border"),
         &C::blockquoteBorder},
        {QStringLiteral("Tekst cytatu"), QStringLiteral("Blockquote Text"), &C::blockquoteText},
    };
    return rows;
}

// The sample never changes, so a temporary parser renders its HTML once here rather than for each
// preview.
ThemeEditorViewModel::ThemeEditorViewModel(ThemeManager &manager, const Theme &theme, bool isNew,
                                           QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_theme(theme)
    , m_isNew(isNew)
    , m_sampleBody(MarkdownParserService().renderHTML(sampleMarkdown()))
{
}

QString ThemeEditorViewModel::title() const
{
    return m_isNew
        ? AppLanguage::pick(QStringLiteral("Nowy motyw"), QStringLiteral("New Theme"))
        : AppLanguage::pick(QStringLiteral("Edytuj motyw"), QStringLiteral("Edit Theme"));
}

// Editing a copy and comparing it with the original means a setter called with the current value
// emits nothing.
void ThemeEditorViewModel::change(const std::function<void(Theme &)> &edit)
{
    Theme edited = m_theme;
    edit(edited);
    if (edited == m_theme)
        return;
    m_theme = std::move(edited);
    emit themeChanged();
}

void ThemeEditorViewModel::setName(const QString &name)
{
    change([&](Theme &t) { t.name = name; });
}

void ThemeEditorViewModel::setAppearance(Theme::Appearance appearance)
{
    change([&](Theme &t) { t.appearance = appearance; });
}

QString ThemeEditorViewModel::colorText(int row) const
{
    // An out-of-range row gives an empty string, and wellColor hands that same empty text to
    // HexColor::fromHex.
    if (row < 0 || row >= colorRows().size())
        return QString();
    // The .* operator picks the row's field out of the working copy's colours; for example, row 2
    // reads colors.accent.
    return m_theme.colors.*colorRows().at(row).field;
}

void ThemeEditorViewModel::setColorText(int row, const QString &text)
{
    if (row < 0 || row >= colorRows().size())
        return;
    // The row is checked before the lambda runs, so at(row) inside it is in range.
    change([&](Theme &t) { t.colors.*colorRows().at(row).field = text; });
}

void ThemeEditorViewModel::setPickedColor(int row, const QColor &color)
{
    if (!color.isValid())
        return;
    // toRgb converts a colour held in another spec (HSV, CMYK) before hexString formats it.
    setColorText(row, HexColor::hexString(color.toRgb()));
}

QColor ThemeEditorViewModel::wellColor(int row) const
{
    return HexColor::fromHex(colorText(row));
}

void ThemeEditorViewModel::setFontFamily(const QString &family)
{
    change([&](Theme &t) { t.typography.fontFamily = family; });
}

void ThemeEditorViewModel::setMonoFontFamily(const QString &family)
{
    change([&](Theme &t) { t.typography.monoFontFamily = family; });
}

void ThemeEditorViewModel::setBaseFontSize(double size)
{
    change([&](Theme &t) { t.typography.baseFontSize = size; });
}

void ThemeEditorViewModel::setLineHeight(double lineHeight)
{
    change([&](Theme &t) { t.typography.lineHeight = lineHeight; });
}

QString ThemeEditorViewModel::fontSizeText() const
{
    // A size with no whole-number form (only a hand-made file holds one)
    // shows as the built-in size.
    const int fallback = int(Theme::light().typography.baseFontSize);
    return QString::number(NumberText::wholeNumber(m_theme.typography.baseFontSize, fallback)) +
        QLatin1String("px");
}

QString ThemeEditorViewModel::lineHeightText() const
{
    return NumberText::oneDecimal(m_theme.typography.lineHeight);
}

QString ThemeEditorViewModel::css() const
{
    return ThemeManager::css(m_theme);
}

QString ThemeEditorViewModel::sampleMarkdown()
{
    return QStringList{
        QStringLiteral("# Sample Heading"),
        QString(),
        QStringLiteral("This is a paragraph with **bold text** and *italic text*."),
        QString(),
        QStringLiteral("## Code Example"),
        QStringLiteral("```swift"),
        QStringLiteral("let greeting = \"Hello!\""),
        QStringLiteral("print(greeting)"),
        QStringLiteral("```"),
        QString(),
        QStringLiteral("> A blockquote with important information."),
        QString(),
        QStringLiteral("- [x] Completed task"),
        QStringLiteral("- [ ] Pending task"),
        QString(),
        QStringLiteral("[A sample link](#)"),
    }
        .join(QLatin1Char('\n'));
}

QString ThemeEditorViewModel::proposedExportFileName() const
{
    QString name = m_theme.name;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name + QLatin1String(".qeltheme");
}

void ThemeEditorViewModel::setErrorMessage(const QString &message)
{
    // The same message twice emits nothing.
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

bool ThemeEditorViewModel::exportTheme(const QString &path)
{
    // Failure is reported by a thrown ThemeFileError; other exceptions are not caught here.
    try {
        ThemeManager::writeThemeFile(m_theme, path);
        return true;
    } catch (const ThemeFileError &error) {
        setErrorMessage(error.message());
        return false;
    }
}

bool ThemeEditorViewModel::saveAndApply()
{
    // Only the saved copy is marked as a user theme. The working copy keeps its isBuiltIn flag, so
    // a later export still writes the flag it was given.
    Theme saved = m_theme;
    saved.isBuiltIn = false;
    try {
        m_manager.writeTheme(saved);
    } catch (const ThemeFileError &error) {
        setErrorMessage(error.message());
        return false;
    }
    // Reloading and selecting happen only after the write succeeded. Selecting the saved copy
    // rather than m_theme means the selection carries isBuiltIn false.
    m_manager.loadThemes();
    m_manager.selectTheme(saved);
    emit finished();
    return true;
}
