/*
 * Builds the settings pane for the AI service: provider and model pickers, a password field for
 * the API key with its save button, a green tick for a saved key, a failure line and a note about
 * the keyring. The pane creates and owns its AISettingsViewModel; user input reaches it through
 * the activated and textEdited signals, and its change signals lead back to showState, which reads
 * everything from it again. Showing and hiding the pane are reported to the view model, and
 * showState ends in retranslate, so texts that depend on the failure or the keyring follow every
 * change.
 */
#include "Assistant/Views/AISettingsView.h"

#include "Assistant/AISettingsViewModel.h"
#include "Base/AppLanguage.h"
#include "Base/Views/Divider.h"
#include "Base/Views/ScaledFont.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the tick drawing and the confirmation text, so both are the same green.
const QColor confirmationGreen(0x2e, 0x9e, 0x4a);
const QColor failureRed(0xd0, 0x3a, 0x2f);

// A filled green circle with a white tick, the size of a caption line.
QPixmap checkmarkCircle(int size, qreal scale)
{
    // The pixmap has size times scale device pixels with that ratio set, so the painting below
    // works in logical units: size 14 at scale 2 gives a 28 by 28 pixmap shown as 14 by 14.
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(confirmationGreen);
    painter.drawEllipse(QRectF(0, 0, size, size));
    // The tick points and the pen width are fractions of size, so the shape scales with the
    // caption font.
    QPainterPath tick;
    tick.moveTo(size * 0.27, size * 0.52);
    tick.lineTo(size * 0.44, size * 0.68);
    tick.lineTo(size * 0.74, size * 0.34);
    painter.setPen(QPen(Qt::white, size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    return pixmap;
}

void colour(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    // QLabel draws its text in the WindowText role, so this sets the colour of this label's text.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// The view model is made with this pane as its Qt parent, so it is deleted with the pane, as is
// every child widget made here.
AISettingsView::AISettingsView(Settings &settings, KeychainService &keychain, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new AISettingsViewModel(settings, keychain, this))
    , m_providerLabel(new QLabel(this))
    , m_provider(new QComboBox(this))
    , m_modelLabel(new QLabel(this))
    , m_model(new QComboBox(this))
    , m_key(new QLineEdit(this))
    , m_save(new QPushButton(this))
    , m_confirmationIcon(new QLabel(this))
    , m_confirmation(new QLabel(this))
    , m_failure(new QLabel(this))
    , m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("aiSettingsPane"));
    m_provider->setObjectName(QStringLiteral("aiProviderPicker"));
    m_model->setObjectName(QStringLiteral("aiModelPicker"));
    m_key->setObjectName(QStringLiteral("aiKeyField"));
    m_save->setObjectName(QStringLiteral("aiSaveKeyButton"));
    m_confirmation->setObjectName(QStringLiteral("aiKeySavedLabel"));
    m_failure->setObjectName(QStringLiteral("aiKeyFailureLabel"));
    m_note->setObjectName(QStringLiteral("aiKeyNote"));
    m_providerLabel->setBuddy(m_provider);
    m_modelLabel->setBuddy(m_model);

    // The service names are the same in both languages.
    m_provider->addItem(QStringLiteral("Claude (Anthropic)"), QStringLiteral("claude"));
    m_provider->addItem(QStringLiteral("ChatGPT (OpenAI)"), QStringLiteral("openai"));
    m_provider->addItem(QStringLiteral("Gemini (Google)"), QStringLiteral("gemini"));

    m_key->setEchoMode(QLineEdit::Password);
    m_key->setClearButtonEnabled(false);
    m_key->setMinimumWidth(260);
    m_save->setAutoDefault(false);
    // The confirmation, the failure line and the note all use the caption size.
    for (QLabel *caption : {m_confirmation, m_failure, m_note})
        ScaledFont::apply(caption, ScaledFont::captionSize);
    colour(m_confirmation, confirmationGreen);
    colour(m_failure, failureRed);
    m_failure->setWordWrap(true);
    m_note->setWordWrap(true);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *line = Divider::sunken(this);

    auto *saveRow = new QHBoxLayout;
    saveRow->setSpacing(6);
    saveRow->addWidget(m_save, 0, Qt::AlignVCenter);
    saveRow->addSpacing(4);
    saveRow->addWidget(m_confirmationIcon, 0, Qt::AlignVCenter);
    saveRow->addWidget(m_confirmation, 0, Qt::AlignVCenter);
    saveRow->addStretch(1);

    auto *form = new QFormLayout;
    form->addRow(m_providerLabel, m_provider);
    form->addRow(m_modelLabel, m_model);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addLayout(form);
    layout->addWidget(line);
    layout->addWidget(m_key);
    layout->addLayout(saveRow);
    layout->addWidget(m_failure);
    layout->addWidget(m_note);
    layout->addStretch(1);

    // activated() comes only from the user, never from showing a value.
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        // An entry whose data is no known raw value is ignored, since fromRawValue then gives no
        // value.
        if (const auto type =
                AIProviderTypeValues::fromRawValue(m_provider->itemData(index).toString()))
            m_viewModel->selectProvider(*type);
    });
    connect(m_model, &QComboBox::activated, this,
            [this](int index) { m_viewModel->selectModel(m_model->itemData(index).toString()); });
    // textEdited fires only when the user types, not on setText, so writing the view model's key
    // back into the field makes no loop.
    connect(m_key, &QLineEdit::textEdited, m_viewModel, &AISettingsViewModel::setApiKey);
    connect(m_save, &QPushButton::clicked, m_viewModel, &AISettingsViewModel::saveAPIKey);
    connect(m_viewModel, &AISettingsViewModel::apiKeyChanged, this, [this] {
        // Compared first, so a key that already matches leaves the field and its cursor alone.
        if (m_key->text() != m_viewModel->apiKey())
            m_key->setText(m_viewModel->apiKey());
    });
    connect(m_viewModel, &AISettingsViewModel::showSavedConfirmationChanged, this,
            &AISettingsView::showState);
    connect(m_viewModel, &AISettingsViewModel::stateChanged, this, &AISettingsView::showState);

    retranslate();
}

void AISettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The view model hears of the show first, then the pane draws whatever it now holds.
    m_viewModel->paneShown();
    showState();
}

void AISettingsView::hideEvent(QHideEvent *event)
{
    // The view model hears of the hide before the base handler runs.
    m_viewModel->paneHidden();
    QWidget::hideEvent(event);
}

void AISettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void AISettingsView::showState()
{
    const AISettingsViewModel &model = *m_viewModel;
    // A stored text that names no service selects no entry; the rest of the
    // pane then works on Claude.
    m_provider->setCurrentIndex(m_provider->findData(model.selectedProviderRawValue()));

    // The model list is rebuilt only when its identifiers differ from those shown, so an unchanged
    // list is not cleared on every state change.
    const QStringList models = AIProviderTypeValues::availableModels(model.selectedProvider());
    QStringList shown;
    for (int i = 0; i < m_model->count(); ++i)
        shown.append(m_model->itemData(i).toString());
    if (shown != models) {
        m_model->clear();
        for (const QString &identifier : models)
            m_model->addItem(modelDisplayName(identifier), identifier);
    }
    // findData gives -1 for a model not in the list, which leaves no entry selected.
    m_model->setCurrentIndex(m_model->findData(model.currentModel()));
    m_key->setPlaceholderText(model.keyPlaceholder());

    const bool available = model.isKeyringAvailable();
    m_key->setEnabled(available);
    // Not while the stored key is still being read: the empty field would
    // remove it.
    m_save->setEnabled(available && model.canSaveKey());

    const bool confirm = model.showSavedConfirmation();
    // The tick is drawn only when it will be shown, at the caption's font height and the pane's
    // current pixel ratio.
    if (confirm)
        m_confirmationIcon->setPixmap(
            checkmarkCircle(m_confirmation->fontMetrics().height(), devicePixelRatioF()));
    m_confirmationIcon->setVisible(confirm);
    m_confirmation->setVisible(confirm);
    retranslate();
}

void AISettingsView::retranslate()
{
    const AISettingsViewModel &model = *m_viewModel;
    m_providerLabel->setText(
        AppLanguage::pick(QStringLiteral("Dostawca AI"), QStringLiteral("AI Provider")));
    // The word is the same in both languages.
    m_modelLabel->setText(QStringLiteral("Model"));
    m_save->setText(AppLanguage::pick(QStringLiteral("Zapisz klucz"), QStringLiteral("Save Key")));
    m_confirmation->setText(
        AppLanguage::pick(QStringLiteral("Klucz zapisany"), QStringLiteral("Key saved")));

    // Each failure kind gets its own lead-in, followed by KeychainError's description of
    // failureKind; none clears the text.
    switch (model.failure()) {
    case AISettingsViewModel::Failure::none:
        m_failure->clear();
        break;
    case AISettingsViewModel::Failure::save:
        m_failure->setText(AppLanguage::pick(QStringLiteral("Nie udało się zapisać klucza: "),
                                             QStringLiteral("Could not save the key: ")) +
                           KeychainError::describe(model.failureKind()));
        break;
    case AISettingsViewModel::Failure::remove:
        m_failure->setText(AppLanguage::pick(QStringLiteral("Nie udało się usunąć klucza: "),
                                             QStringLiteral("Could not remove the key: ")) +
                           KeychainError::describe(model.failureKind()));
        break;
    }
    // The line shows only while there is a failure.
    m_failure->setVisible(model.failure() != AISettingsViewModel::Failure::none);

    // The note follows keyring availability, the same flag showState uses to enable the key field
    // and the save button.
    if (model.isKeyringAvailable()) {
        m_note->setText(
            AppLanguage::pick(QStringLiteral("Klucz API jest przechowywany bezpiecznie w pęku "
                                             "kluczy systemu."),
                              QStringLiteral("API key is stored securely in the system keyring.")));
    } else {
        m_note->setText(AppLanguage::pick(
            QStringLiteral("Na tym komputerze nie działa pęk kluczy (usługa Secret Service), więc "
                           "kluczy API nie można tu zapisać."),
            QStringLiteral("No keyring (Secret Service) is running on this computer, so API keys "
                           "cannot be stored here.")));
    }
}
