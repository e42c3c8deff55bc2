/*
 * Builds the Editor pane as a form of two steppers and two check boxes, each writing its own
 * Settings key through a setter when the user changes it. Any Settings::changed signal makes
 * showStoredValues copy the stored values back into all four controls, so the pane also follows
 * changes made elsewhere. The constructor wires the controls first, then sets every text with
 * retranslate, then shows the stored values. After that, texts are redone only when a
 * LanguageChange event reaches the widget.
 */
#include "App/Views/EditorSettingsView.h"

#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Base/Views/Stepper.h"
#include "Platform/NumberText.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>

EditorSettingsView::EditorSettingsView(Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_fontSize(new Stepper(
          10, 24, 1,
          [](double v) {
              // The default font size is read from Settings' defaults each time the label is
              // rebuilt and is passed to NumberText beside the current value.
              return AppLanguage::fontSizeText(NumberText::wholeNumber(
                  v, int(Settings::defaultValue(Settings::editorFontSizeKey).toDouble())));
          },
          this))
    , m_lineSpacing(new Stepper(
          1.0, 2.5, 0.1,
          [](double v) { return AppLanguage::lineSpacingText(NumberText::oneDecimal(v)); }, this))
    , m_autoCloseBrackets(new QCheckBox(this))
    , m_spellChecking(new QCheckBox(this))
{
    m_fontSize->setObjectName(QStringLiteral("fontSizeStepper"));
    m_lineSpacing->setObjectName(QStringLiteral("lineSpacingStepper"));
    m_autoCloseBrackets->setObjectName(QStringLiteral("autoCloseBracketsToggle"));
    m_spellChecking->setObjectName(QStringLiteral("spellCheckingToggle"));

    auto *form = new QFormLayout(this);
    form->addRow(m_fontSize);
    form->addRow(m_lineSpacing);
    form->addRow(m_autoCloseBrackets);
    form->addRow(m_spellChecking);

    // Each stepper change goes straight to its Settings setter; the resulting Settings::changed
    // then reshows every control from the stored values.
    connect(m_fontSize, &Stepper::valueChanged, this,
            [this](double value) { m_settings.setEditorFontSize(value); });
    connect(m_lineSpacing, &Stepper::valueChanged, this,
            [this](double value) { m_settings.setEditorLineSpacing(value); });
    // clicked() comes only from the user.
    connect(m_autoCloseBrackets, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setAutoCloseBrackets(on); });
    connect(m_spellChecking, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setSpellChecking(on); });

    // Any stored change reshows all four controls, not only the one that changed, so a value
    // written by another pane or by code also appears here.
    connect(&m_settings, &Settings::changed, this, &EditorSettingsView::showStoredValues);
    // Texts follow the program's language setting.

    retranslate();
    // The controls would otherwise start at their own initial states rather than the stored ones.
    showStoredValues();
}

void EditorSettingsView::showStoredValues()
{
    m_fontSize->setValue(m_settings.editorFontSize());
    m_lineSpacing->setValue(m_settings.editorLineSpacing());
    // setChecked does not emit clicked, so showing a stored value never writes it back.
    m_autoCloseBrackets->setChecked(m_settings.autoCloseBrackets());
    m_spellChecking->setChecked(m_settings.spellChecking());
}

void EditorSettingsView::retranslate()
{
    // The steppers' texts come from the functions passed in the constructor, so only a refresh is
    // asked for; the check boxes get their texts directly.
    m_fontSize->refreshText();
    m_lineSpacing->refreshText();
    m_autoCloseBrackets->setText(AppLanguage::pick(
        QStringLiteral("Automatyczne zamykanie nawiasów"), QStringLiteral("Auto-close brackets")));
    m_spellChecking->setText(
        AppLanguage::pick(QStringLiteral("Sprawdzanie pisowni"), QStringLiteral("Spell checking")));
}

void EditorSettingsView::changeEvent(QEvent *event)
{
    // The base handler still runs after the texts are redone, so the event's default handling is
    // kept.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
