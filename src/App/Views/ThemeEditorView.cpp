/*
 * Builds the theme editor dialog around a ThemeEditorViewModel that holds the theme being edited:
 * a header, a splitter holding a scrolling form and a preview pane, and a footer with an error
 * label, Export and Apply. Each edit flows one way: a field's user-edit signal calls a view-model
 * setter, the view model emits themeChanged, and showTheme pushes the whole theme back into every
 * field, every colour swatch and the preview. buildForm and buildPreviewPane must create the
 * fields before the constructor's final call to showTheme, which uses all of them. The view
 * model's errorMessageChanged drives the footer label, and finished closes the dialog as accepted.
 * The export path is chosen through m_chooseExportPath, a stored function.
 */
#include "App/Views/ThemeEditorView.h"

#include "App/ThemeEditorViewModel.h"
#include "Base/AppLanguage.h"
#include "Base/Views/Divider.h"
#include "Base/Views/ScaledFont.h"
#include "Base/Views/Stepper.h"
#include "Platform/Views/AppearancePalette.h"
#include "Preview/PreviewPage.h"
#include "Preview/Views/PreviewView.h"
#include "Rendering/ThemeManager.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A divider between two sections of the form, with room above and below.
QWidget *sectionBreak(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    // Adds 8 px above and below the divider, so the sections do not touch it.
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(Divider::sunken(box));
    return box;
}

QLineEdit *textField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    // A fixed width, together with the form's FieldsStayAtSizeHint policy, keeps every text field
    // the same width.
    field->setFixedWidth(200);
    return field;
}

// A swatch of a colour, opacity shown over a checkerboard.
QIcon swatch(const QColor &color)
{
    // 28 × 16 matches the icon size of the colour wells, so the swatch is shown unscaled.
    QPixmap pixmap(28, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // 4 px squares whose shade alternates with (x + y) / 4: (0, 0) is white, (4, 0) is light grey,
    // and (4, 4) is white again.
    for (int x = 0; x < 28; x += 4)
        for (int y = 0; y < 16; y += 4)
            painter.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? Qt::lightGray : Qt::white);
    // The colour is painted over the checks: an opaque colour hides them, while a translucent one
    // lets them show in proportion to its transparency.
    painter.fillRect(pixmap.rect(), color);
    painter.setPen(QColor(0, 0, 0, 80));
    // Shrinking the rectangle by one pixel keeps the right and bottom edges of the border inside
    // the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

ThemeEditorView::ThemeEditorView(ThemeManager &themeManager, const Theme &theme, bool isNew,
                                 QWidget *parent)
    : QDialog(parent)
    , m_viewModel(new ThemeEditorViewModel(themeManager, theme, isNew, this))
{
    setObjectName(QStringLiteral("themeEditor"));
    setFixedSize(750, 600);
    setWindowTitle(m_viewModel->title());
    // Kept as a function member, which exportTheme calls. The proposed file name is joined to the
    // home directory. A cancelled dialog returns an empty path, and exportTheme then exports
    // nothing.
    m_chooseExportPath = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, AppLanguage::pick("Zapisz motyw", "Save Theme"),
                                            QDir::home().filePath(proposed),
                                            AppLanguage::pick("Pliki motywów (*.qeltheme *.json)",
                                                              "Theme files (*.qeltheme *.json)"));
    };

    // Header: title and Cancel.
    auto *title = new QLabel(m_viewModel->title(), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto *cancel = new QPushButton(AppLanguage::pick("Anuluj", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // With auto-default off, Enter reaches Apply, the dialog's default button, and not Cancel or
    // Export.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(cancel);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildForm());
    split->addWidget(buildPreviewPane());
    // Any spare width goes to the preview, the second splitter widget; the form is held between
    // its own minimum and maximum widths.
    split->setStretchFactor(1, 1);

    // Footer: the last failure, Export and Apply.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    ScaledFont::apply(m_error, ScaledFont::captionSize);
    m_error->setWordWrap(true);
    // Names the user's theme and file.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label stays hidden until errorMessageChanged brings non-empty text.
    m_error->hide();
    auto *exportButton =
        new QPushButton(AppLanguage::pick("Zapisz jako .qeltheme", "Save as .qeltheme"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setAutoDefault(false);
    auto *apply = new QPushButton(AppLanguage::pick("Zastosuj", "Apply"), this);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setDefault(true);
    connect(exportButton, &QPushButton::clicked, this, &ThemeEditorView::exportTheme);
    connect(apply, &QPushButton::clicked, this, &ThemeEditorView::saveAndApply);
    auto *footer = new QHBoxLayout;
    // A nested layout takes its parent's spacing, which is none here.
    footer->setSpacing(8);
    footer->addWidget(m_error, 1);
    footer->addStretch(0);
    footer->addSpacing(12);
    footer->addWidget(exportButton);
    footer->addWidget(apply);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header->setContentsMargins(12, 10, 12, 10);
    footer->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(header);
    layout->addWidget(Divider::sunken(this));
    layout->addWidget(split, 1);
    layout->addWidget(Divider::sunken(this));
    layout->addLayout(footer);

    connect(m_viewModel, &ThemeEditorViewModel::themeChanged, this, &ThemeEditorView::showTheme);
    connect(m_viewModel, &ThemeEditorViewModel::errorMessageChanged, this, [this] {
        m_error->setText(m_viewModel->errorMessage());
        // An empty message hides the label again, so the buttons stand alone once an error is
        // cleared.
        m_error->setVisible(!m_viewModel->errorMessage().isEmpty());
    });
    connect(m_viewModel, &ThemeEditorViewModel::finished, this, &QDialog::accept);
    // Fills every field and the preview for the first time; this must come after buildForm and
    // buildPreviewPane have created them.
    showTheme();
}

ThemeEditorView::~ThemeEditorView() = default;

QWidget *ThemeEditorView::buildForm()
{
    // Created without a parent; the scroll area at the end of this method takes ownership of it.
    auto *content = new QWidget;
    // One form for every section, so that the fields of all of them start
    // on the same line; headings and dividers take the whole width.
    auto *form = new QFormLayout(content);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_name = textField(AppLanguage::pick("Nazwa motywu", "Theme Name"), content);
    m_name->setObjectName(QStringLiteral("nameField"));
    // textEdited fires only on user input, not on setText, so showTheme writing values back does
    // not call the setters again.
    connect(m_name, &QLineEdit::textEdited, m_viewModel, &ThemeEditorViewModel::setName);
    form->addRow(AppLanguage::pick("Nazwa", "Name"), m_name);
    m_appearance = new QComboBox(content);
    m_appearance->setObjectName(QStringLiteral("appearancePicker"));
    // Each item carries its enum value as data, which showTheme looks up with findData to select
    // the item.
    m_appearance->addItem(AppLanguage::pick("Jasny", "Light"), int(Theme::Appearance::Light));
    m_appearance->addItem(AppLanguage::pick("Ciemny", "Dark"), int(Theme::Appearance::Dark));
    // activated also fires only on a user choice, not on the setCurrentIndex call in showTheme.
    connect(m_appearance, &QComboBox::activated, this, [this](int index) {
        m_viewModel->setAppearance(Theme::Appearance(m_appearance->itemData(index).toInt()));
    });
    form->addRow(AppLanguage::pick("Wygląd", "Appearance"), m_appearance);
    form->addRow(sectionBreak(content));

    auto *colorsHeading = new QLabel(AppLanguage::pick("Kolory", "Colors"), content);
    QFont bold = colorsHeading->font();
    bold.setBold(true);
    colorsHeading->setFont(bold);
    form->addRow(colorsHeading);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto &rows = ThemeEditorViewModel::colorRows();
    // The row index ties together a well, a hex field and a view-model colour row. The wells and
    // fields are appended in row order, so showTheme can reach them by that same index.
    for (int row = 0; row < rows.size(); ++row) {
        auto *well = new QToolButton(content);
        well->setObjectName(QStringLiteral("colorWell%1").arg(row));
        well->setIconSize(QSize(28, 16));
        well->setAccessibleName(AppLanguage::pick(rows.at(row).polish, rows.at(row).english));
        auto *hex = new QLineEdit(content);
        hex->setObjectName(QStringLiteral("colorField%1").arg(row));
        hex->setFixedWidth(90);
        hex->setFont(mono);
        connect(hex, &QLineEdit::textEdited, this,
                [this, row](const QString &text) { m_viewModel->setColorText(row, text); });
        connect(well, &QToolButton::clicked, this, [this, row] {
            const auto &r = ThemeEditorViewModel::colorRows().at(row);
            // The colour dialog opens at the well's current colour and shows an alpha channel, so
            // opacity can be picked as well as hue.
            const QColor picked = QColorDialog::getColor(m_viewModel->wellColor(row), this,
                                                         AppLanguage::pick(r.polish, r.english),
                                                         QColorDialog::ShowAlphaChannel);
            m_viewModel->setPickedColor(row,
                                        picked); // an invalid colour (cancelled) changes nothing
        });
        auto *pair = new QHBoxLayout;
        pair->addWidget(well);
        pair->addWidget(hex);
        pair->addStretch(1);
        form->addRow(AppLanguage::pick(rows.at(row).polish, rows.at(row).english), pair);
        m_wells.append(well);
        m_hexFields.append(hex);
    }
    form->addRow(sectionBreak(content));

    auto *typographyHeading = new QLabel(AppLanguage::pick("Typografia", "Typography"), content);
    typographyHeading->setFont(bold);
    form->addRow(typographyHeading);
    m_fontFamily = textField(AppLanguage::pick("Czcionka", "Font"), content);
    m_fontFamily->setObjectName(QStringLiteral("fontFamilyField"));
    connect(m_fontFamily, &QLineEdit::textEdited, m_viewModel,
            &ThemeEditorViewModel::setFontFamily);
    form->addRow(AppLanguage::pick("Rodzina czcionki", "Font Family"), m_fontFamily);
    m_monoFontFamily = textField(AppLanguage::pick("Czcionka mono", "Mono Font"), content);
    m_monoFontFamily->setObjectName(QStringLiteral("monoFontFamilyField"));
    connect(m_monoFontFamily, &QLineEdit::textEdited, m_viewModel,
            &ThemeEditorViewModel::setMonoFontFamily);
    form->addRow(AppLanguage::pick("Czcionka mono", "Mono Font"), m_monoFontFamily);
    // The stepper runs from the view model's minimum to its maximum font size in steps of 1. Its
    // label function ignores the number it is given and shows the view model's fontSizeText.
    m_fontSize = new Stepper(
        ThemeEditorViewModel::minimumFontSize, ThemeEditorViewModel::maximumFontSize, 1,
        [this](double) { return m_viewModel->fontSizeText(); }, content);
    m_fontSize->setObjectName(QStringLiteral("fontSizeStepper"));
    connect(m_fontSize, &Stepper::valueChanged, m_viewModel,
            &ThemeEditorViewModel::setBaseFontSize);
    form->addRow(AppLanguage::pick("Rozmiar czcionki", "Font Size"), m_fontSize);
    // Line height moves in steps of 0.1 and uses the view model's lineHeightText as its label.
    m_lineHeight = new Stepper(
        ThemeEditorViewModel::minimumLineHeight, ThemeEditorViewModel::maximumLineHeight, 0.1,
        [this](double) { return m_viewModel->lineHeightText(); }, content);
    m_lineHeight->setObjectName(QStringLiteral("lineHeightStepper"));
    connect(m_lineHeight, &Stepper::valueChanged, m_viewModel,
            &ThemeEditorViewModel::setLineHeight);
    form->addRow(AppLanguage::pick("Wysokość linii", "Line Height"), m_lineHeight);

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // With widgetResizable, the form's width follows the scroll area, which is held between 320
    // and 400 px so the preview keeps the rest of the width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is always shown keeps the form's width the same whether or not the form
    // overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setMinimumWidth(320);
    scroll->setMaximumWidth(400);
    return scroll;
}

QWidget *ThemeEditorView::buildPreviewPane()
{
    m_previewPane = new QWidget;
    m_previewPane->setMinimumWidth(300);
    // Auto-fill paints the pane with the Window colour of the palette that showTheme sets, so the
    // background follows the edited theme's light or dark scheme.
    m_previewPane->setAutoFillBackground(true);
    auto *caption = new QLabel(AppLanguage::pick("Podgląd", "Preview"), m_previewPane);
    caption->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(caption, ScaledFont::captionSize);
    caption->setContentsMargins(12, 8, 12, 0);
    m_preview = new PreviewView({}, m_previewPane);
    m_preview->setObjectName(QStringLiteral("themePreview"));
    auto *layout = new QVBoxLayout(m_previewPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_preview, 1);
    return m_previewPane;
}

QString ThemeEditorView::previewHTML() const
{
    // Combines the view model's CSS for the edited theme with its sample body into one preview
    // page.
    return PreviewPage::build(m_viewModel->css(), m_viewModel->sampleBodyHTML());
}

void ThemeEditorView::showTheme()
{
    const Theme &theme = m_viewModel->theme();
    // Fields being typed in already hold the text: setting it again would
    // move the cursor.
    auto show = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    show(m_name, theme.name);
    // Selects the appearance item whose data matches the theme's appearance value.
    m_appearance->setCurrentIndex(m_appearance->findData(int(theme.appearance)));
    for (int row = 0; row < m_hexFields.size(); ++row) {
        // The hex text and the swatch come from the view model, not from the theme directly, for
        // each colour row.
        show(m_hexFields.at(row), m_viewModel->colorText(row));
        m_wells.at(row)->setIcon(swatch(m_viewModel->wellColor(row)));
    }
    show(m_fontFamily, theme.typography.fontFamily);
    show(m_monoFontFamily, theme.typography.monoFontFamily);
    m_fontSize->setValue(theme.typography.baseFontSize);
    m_lineHeight->setValue(theme.typography.lineHeight);

    // The preview pane takes the edited theme's light or dark scheme.
    m_previewPane->setPalette(
        AppearancePalette::palette(theme.appearance == Theme::Appearance::Dark));
    PreviewViewFields fields;
    fields.html = previewHTML();
    fields.theme = theme;
    // The page HTML and the theme are applied together, so the preview's content and its colours
    // change in one step.
    m_preview->apply(fields);
}

void ThemeEditorView::exportTheme()
{
    const QString path =
        m_chooseExportPath ? m_chooseExportPath(m_viewModel->proposedExportFileName()) : QString();
    if (!path.isEmpty())
        m_viewModel->exportTheme(path);
}

void ThemeEditorView::saveAndApply()
{
    // This call does not close the dialog itself: it closes only when the view model emits
    // finished, which the constructor connects to accept.
    m_viewModel->saveAndApply();
}
