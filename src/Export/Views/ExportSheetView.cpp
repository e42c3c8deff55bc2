/*
 * Builds the export dialog's widgets once and wires them in both directions: user input goes to
 * the view model's setters, and the model's signals come back to showOptions and showState, which
 * re-read the model. The dialog closes when the model emits dismissRequested, and m_rejecting
 * tells that handler whether the close is a cancel or a finished export. One constructor takes a
 * ready model. The other makes a FileDialogSaveChooser and a model whose exporters get their PDF
 * renderers from the given print engine.
 */
#include "Export/Views/ExportSheetView.h"

#include "Base/AppLanguage.h"
#include "Base/Views/Divider.h"
#include "Base/Views/ScaledFont.h"
#include "Export/ExportSheetViewModel.h"
#include "Export/ExporterFactory.h"
#include "Export/Views/FileDialogSaveChooser.h"
#include "Export/Views/PdfPrintEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A small heading in the palette's placeholder colour; its text is set later by retranslate.
QLabel *sectionHeading(QWidget *parent)
{
    auto *label = new QLabel(parent);
    ScaledFont::apply(label, 11);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Hands the new layout back through the reference so the caller can fill it. The returned widget
// lets a whole section be hidden or disabled at once.
QWidget *group(QWidget *parent, QVBoxLayout *&layout)
{
    auto *widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return widget;
}

} // namespace

// m_saveChooser stays null here; build makes the dialog the model's parent, and the destructor
// deletes the model.
ExportSheetView::ExportSheetView(ExportSheetViewModel *viewModel, QWidget *parent)
    : QDialog(parent)
    , m_viewModel(viewModel)
{
    build();
}

// m_saveChooser is declared before m_viewModel, so the chooser already exists when *m_saveChooser
// is passed to the model. Reordering those members would hand the model a null chooser. Each call
// of the factory given to makeExporter asks the engine for a new renderer.
ExportSheetView::ExportSheetView(const Note &note, ThemeManager &themeManager, Settings &settings,
                                 SqliteConnection *context, PdfPrintEngine &pdfEngine,
                                 QWidget *parent)
    : QDialog(parent)
    , m_saveChooser(std::make_unique<FileDialogSaveChooser>(settings, this))
    , m_viewModel(new ExportSheetViewModel(
          note, themeManager, context,
          [engine = &pdfEngine](ExportFormat format) {
              return makeExporter(format, [engine] { return engine->makeRenderer(); });
          },
          *m_saveChooser))
{
    build();
}

// Deleting the model here also takes it out of the dialog's children, so QObject's cleanup does
// not delete it a second time.
ExportSheetView::~ExportSheetView()
{
    // The model refers to the chooser: it goes first.
    delete m_viewModel;
}

void ExportSheetView::build()
{
    // Parenting the model keeps it alive as long as the dialog; the destructor still deletes it
    // first.
    m_viewModel->setParent(this);
    setObjectName(QStringLiteral("exportSheet"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // The dialog takes the layout's size and cannot be resized by hand; it shrinks and grows as
    // showOptions hides and shows the option groups.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    ScaledFont::apply(m_title, 13, QFont::DemiBold);
    m_title->setWordWrap(true);
    // 400 − 48 = 352, a 400-pixel dialog less its two 24-pixel margins. With a fixed width a long
    // title wraps instead of widening the dialog.
    m_title->setFixedWidth(400 - 48);
    layout->addWidget(m_title);

    auto *formatRow = new QHBoxLayout;
    m_formatLabel = new QLabel(this);
    formatRow->addWidget(m_formatLabel, 0, Qt::AlignTop);
    auto *formatColumn = new QVBoxLayout;
    formatColumn->setSpacing(4);
    m_formats = new QButtonGroup(this);
    // Each button's id in the group is the format's enum value, so idClicked turns back into the
    // format with ExportFormat(id).
    for (ExportFormat format : ExportFormatValues::allCases()) {
        auto *button = new QRadioButton(ExportFormatValues::rawValue(format), this);
        button->setObjectName(QStringLiteral("format-") +
                              ExportFormatValues::fileExtension(format));
        m_formats->addButton(button, int(format));
        m_formatButtons << button;
        formatColumn->addWidget(button);
    }
    formatRow->addLayout(formatColumn);
    formatRow->addStretch();
    layout->addLayout(formatRow);
    layout->addWidget(Divider::sunken(this));

    QVBoxLayout *pdfLayout = nullptr;
    m_pdfGroup = group(this, pdfLayout);
    m_pdfGroup->setObjectName(QStringLiteral("pdfOptions"));
    m_pdfHeading = sectionHeading(m_pdfGroup);
    pdfLayout->addWidget(m_pdfHeading);
    auto *sizeRow = new QHBoxLayout;
    m_pageSizeLabel = new QLabel(m_pdfGroup);
    m_pageSize = new QComboBox(m_pdfGroup);
    m_pageSize->setObjectName(QStringLiteral("pageSize"));
    // The item data is the size's enum value; findData in showOptions and the activated handler
    // both read it.
    for (PageSize size : PageSizeValues::allCases())
        m_pageSize->addItem(PageSizeValues::rawValue(size), int(size));
    m_pageSize->setFixedWidth(200);
    sizeRow->addWidget(m_pageSizeLabel);
    sizeRow->addWidget(m_pageSize);
    sizeRow->addStretch();
    pdfLayout->addLayout(sizeRow);
    m_headerFooter = new QCheckBox(m_pdfGroup);
    m_headerFooter->setObjectName(QStringLiteral("includeHeaderFooter"));
    pdfLayout->addWidget(m_headerFooter);
    layout->addWidget(m_pdfGroup);

    QVBoxLayout *generalLayout = nullptr;
    m_generalGroup = group(this, generalLayout);
    m_generalGroup->setObjectName(QStringLiteral("generalOptions"));
    m_generalHeading = sectionHeading(m_generalGroup);
    generalLayout->addWidget(m_generalHeading);
    m_applyTheme = new QCheckBox(m_generalGroup);
    m_applyTheme->setObjectName(QStringLiteral("applyTheme"));
    generalLayout->addWidget(m_applyTheme);
    m_embedImages = new QCheckBox(m_generalGroup);
    m_embedImages->setObjectName(QStringLiteral("embedImages"));
    generalLayout->addWidget(m_embedImages);
    layout->addWidget(m_generalGroup);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->setFixedWidth(400 - 48);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ScaledFont::apply(m_error, ScaledFont::captionSize);
    // Only WindowText is set to red, so the caption keeps the rest of the palette.
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x1e));
    m_error->setPalette(red);
    layout->addWidget(m_error);
    layout->addWidget(Divider::sunken(this));

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel must not take Return from Export, which is the default button.
    m_cancel->setAutoDefault(false);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_export);
    layout->addLayout(buttons);

    // idClicked follows clicks only, not setChecked, so showOptions checking a button does not
    // call the model back.
    connect(m_formats, &QButtonGroup::idClicked, this,
            [this](int id) { m_viewModel->setFormat(ExportFormat(id)); });
    // activated, unlike currentIndexChanged, is not sent for the setCurrentIndex in showOptions.
    connect(m_pageSize, &QComboBox::activated, this, [this](int index) {
        m_viewModel->setPageSize(PageSize(m_pageSize->itemData(index).toInt()));
    });
    // toggled is also sent by setChecked, which is why showOptions blocks these boxes' signals
    // while it sets them.
    connect(m_headerFooter, &QCheckBox::toggled, m_viewModel,
            &ExportSheetViewModel::setIncludeHeaderFooter);
    connect(m_applyTheme, &QCheckBox::toggled, m_viewModel, &ExportSheetViewModel::setApplyTheme);
    connect(m_embedImages, &QCheckBox::toggled, m_viewModel, &ExportSheetViewModel::setEmbedImages);
    connect(m_cancel, &QPushButton::clicked, this, &ExportSheetView::reject);
    // The export runs in the model; its progress and failure come back through isExportingChanged
    // and errorMessageChanged.
    connect(m_export, &QPushButton::clicked, m_viewModel, &ExportSheetViewModel::performExport);

    connect(m_viewModel, &ExportSheetViewModel::optionsChanged, this,
            &ExportSheetView::showOptions);
    connect(m_viewModel, &ExportSheetViewModel::isExportingChanged, this,
            &ExportSheetView::showState);
    connect(m_viewModel, &ExportSheetViewModel::errorMessageChanged, this,
            &ExportSheetView::showState);
    // Ignored once the dialog is hidden. While reject() runs, a close the model asks for during
    // cancel is a reject; at any other time it ends a finished export with accept.
    connect(m_viewModel, &ExportSheetViewModel::dismissRequested, this, [this] {
        if (!isVisible())
            return;
        if (m_rejecting)
            QDialog::reject();
        else
            QDialog::accept();
    });

    // Texts, then values and visible groups, then enabled state, all before the dialog is first
    // shown.
    retranslate();
    showOptions();
    showState();
}

// m_rejecting is true only while cancel runs. If the model asks to close during that call, the
// dismiss handler rejects and the dialog is hidden, so the isVisible check keeps the dialog from
// being rejected twice. If the model does not ask, the dialog still closes here.
void ExportSheetView::reject()
{
    // The model stops waiting for a running export and asks to close.
    m_rejecting = true;
    m_viewModel->cancel();
    if (isVisible())
        QDialog::reject();
    m_rejecting = false;
}

void ExportSheetView::changeEvent(QEvent *event)
{
    // Rewrites every text, the model's title included, when the interface language changes.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ExportSheetView::retranslate()
{
    setWindowTitle(AppLanguage::pick("Eksportuj", "Export"));
    m_title->setText(m_viewModel->title());
    // "Format" is the same word in both languages.
    m_formatLabel->setText(QStringLiteral("Format"));
    m_pdfHeading->setText(AppLanguage::pick("Opcje PDF", "PDF Options"));
    m_pageSizeLabel->setText(AppLanguage::pick("Rozmiar strony", "Page Size"));
    m_headerFooter->setText(AppLanguage::pick("Nagłówek i stopka", "Include header/footer"));
    m_generalHeading->setText(AppLanguage::pick("Ogólne", "General"));
    m_applyTheme->setText(AppLanguage::pick("Zastosuj bieżący motyw", "Apply current theme"));
    m_embedImages->setText(AppLanguage::pick("Osadź obrazy", "Embed images"));
    m_cancel->setText(AppLanguage::pick("Anuluj", "Cancel"));
    m_export->setText(AppLanguage::pick("Eksportuj", "Export"));
}

void ExportSheetView::showOptions()
{
    const ExportOptions &options = m_viewModel->options();
    // No button exists for a format outside allCases; then the checked button stays as it was.
    if (QAbstractButton *button = m_formats->button(int(options.format)))
        button->setChecked(true);
    // Each blocker lasts to the end of the method, so none of the four widgets reports the values
    // set here back to the model.
    const QSignalBlocker blockSize(m_pageSize);
    m_pageSize->setCurrentIndex(m_pageSize->findData(int(options.pageSize)));
    const QSignalBlocker blockHeader(m_headerFooter);
    m_headerFooter->setChecked(options.includeHeaderFooter);
    const QSignalBlocker blockTheme(m_applyTheme);
    m_applyTheme->setChecked(options.applyTheme);
    const QSignalBlocker blockImages(m_embedImages);
    m_embedImages->setChecked(options.embedImages);
    // The model decides which option groups apply to the chosen format; hidden groups take no room
    // in the fixed-size layout.
    m_pdfGroup->setVisible(m_viewModel->showsPdfOptions());
    m_generalGroup->setVisible(m_viewModel->showsGeneralOptions());
}

void ExportSheetView::showState()
{
    // Called for both the export's running state and its error message, so it re-reads both each
    // time.
    const bool exporting = m_viewModel->isExporting();
    // The options stay as they are while the export made from them runs.
    for (QRadioButton *button : std::as_const(m_formatButtons))
        button->setEnabled(!exporting);
    m_pdfGroup->setEnabled(!exporting);
    m_generalGroup->setEnabled(!exporting);
    // Cancel stays enabled, so a running export can still be stopped.
    m_export->setEnabled(!exporting);
    m_error->setText(m_viewModel->errorMessage());
    // An empty message hides the label, so it leaves no blank line in the dialog.
    m_error->setVisible(!m_viewModel->errorMessage().isEmpty());
    if (exporting)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}
