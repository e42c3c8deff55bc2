/*
 * Builds the General pane: two combo boxes, two steppers and a row of interface-size cards, laid
 * out in one form. A control writes its Settings key only from a user-driven signal: activated for
 * the combo boxes, valueChanged for the steppers and clicked for the cards. Every
 * Settings::changed makes showStoredValues select the stored option in each combo box, set each
 * stepper and mark the one card whose raw size equals the stored size. retranslate sets every
 * label, the three editor-mode item texts and the card texts in the current language, and runs
 * again on each LanguageChange event.
 */
#include "App/Views/GeneralSettingsView.h"

#include "App/Views/UISizeCard.h"
#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Base/UISize.h"
#include "Base/Views/Stepper.h"
#include "Platform/NumberText.h"
#include "Store/Model/EditorMode.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Shows the option whose value is stored; a value that matches none shows
// no option.
void showStored(QComboBox *box, const QString &stored)
{
    // findData gives -1 for an unknown value, and setCurrentIndex(-1) leaves the box with no
    // current item.
    box->setCurrentIndex(box->findData(stored));
}

} // namespace

GeneralSettingsView::GeneralSettingsView(Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_languageLabel(new QLabel(this))
    , m_language(new QComboBox(this))
    , m_editorModeLabel(new QLabel(this))
    , m_editorMode(new QComboBox(this))
    , m_autoSave(new Stepper(
          1, 30, 1,
          [](double v) {
              // As with the other stepper, the stored default interval is passed to NumberText
              // beside the value shown.
              return AppLanguage::autoSaveIntervalText(NumberText::wholeNumber(
                  v, int(Settings::defaultValue(Settings::autoSaveIntervalKey).toDouble())));
          },
          this))
    , m_trashRetention(new Stepper(
          7, 90, 7,
          [](double v) {
              // This default is read with toInt, where the auto-save default is read as a double
              // and then cut to int.
              return AppLanguage::trashRetentionText(NumberText::wholeNumber(
                  v, Settings::defaultValue(Settings::trashRetentionDaysKey).toInt()));
          },
          this))
    , m_uiSizeLabel(new QLabel(this))
{
    m_language->setObjectName(QStringLiteral("languagePicker"));
    m_editorMode->setObjectName(QStringLiteral("editorModePicker"));
    m_autoSave->setObjectName(QStringLiteral("autoSaveStepper"));
    m_trashRetention->setObjectName(QStringLiteral("trashRetentionStepper"));
    // A mnemonic in a label's text moves the focus to its buddy combo box.
    m_languageLabel->setBuddy(m_language);
    m_editorModeLabel->setBuddy(m_editorMode);

    // Language names are written in their own language, whatever the
    // interface speaks.
    m_language->addItem(QStringLiteral("Polski"), AppLanguage::rawValue(AppLanguage::Polish));
    // The item data holds the raw language value, which is what showStored compares against and
    // what the activated handler writes.
    m_language->addItem(QStringLiteral("English"), AppLanguage::rawValue(AppLanguage::English));
    // The items get no text here. retranslate sets indices 0, 1 and 2 in this same editor, split,
    // preview order, so the two lists must stay in step.
    for (const EditorMode mode : {EditorMode::editor, EditorMode::split, EditorMode::preview})
        m_editorMode->addItem(QString(), EditorModeValues::rawValue(mode));

    auto *cardRow = new QHBoxLayout;
    cardRow->setSpacing(10);
    // One card is made per UISize case. A click only writes the raw size; the card becomes
    // selected once Settings::changed runs showStoredValues.
    for (const UISize::Size size : UISize::allCases()) {
        auto *card = new UISizeCard(size, this);
        connect(card, &UISizeCard::clicked, this,
                [this, size] { m_settings.setUiSize(UISize::rawValue(size)); });
        cardRow->addWidget(card);
        m_cards.append(card);
    }
    // The stretch after the last card keeps the cards packed at the start of the row.
    cardRow->addStretch(1);

    auto *form = new QFormLayout(this);
    form->addRow(m_languageLabel, m_language);
    form->addRow(m_editorModeLabel, m_editorMode);
    form->addRow(m_autoSave);
    form->addRow(m_trashRetention);
    form->addRow(m_uiSizeLabel, cardRow);

    // activated() comes only from the user, never from showing a value.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        m_settings.setAppLanguage(m_language->itemData(index).toString());
    });
    connect(m_editorMode, &QComboBox::activated, this, [this](int index) {
        m_settings.setDefaultEditorMode(m_editorMode->itemData(index).toString());
    });
    connect(m_autoSave, &Stepper::valueChanged, this,
            [this](double value) { m_settings.setAutoSaveInterval(value); });
    connect(m_trashRetention, &Stepper::valueChanged, this,
            [this](double value) { m_settings.setTrashRetentionDays(int(value)); });

    // Any stored change reshows every control, the cards included.
    connect(&m_settings, &Settings::changed, this, &GeneralSettingsView::showStoredValues);
    // Texts follow the program's language setting.

    retranslate();
    showStoredValues();
}

void GeneralSettingsView::showStoredValues()
{
    showStored(m_language, m_settings.appLanguage());
    showStored(m_editorMode, m_settings.defaultEditorMode());
    m_autoSave->setValue(m_settings.autoSaveInterval());
    m_trashRetention->setValue(m_settings.trashRetentionDays());
    // The stored size is read once. Each card is compared to it by raw value, so at most one card
    // is marked selected, and none when the stored value matches no case.
    const QString uiSize = m_settings.uiSize();
    for (UISizeCard *card : std::as_const(m_cards))
        card->setSelected(UISize::rawValue(card->size()) == uiSize);
}

void GeneralSettingsView::retranslate()
{
    m_languageLabel->setText(
        AppLanguage::pick(QStringLiteral("Język"), QStringLiteral("Language")));
    m_editorModeLabel->setText(AppLanguage::pick(QStringLiteral("Domyślny tryb edytora"),
                                                 QStringLiteral("Default editor mode")));
    // The indices follow the order in which the constructor added the modes.
    m_editorMode->setItemText(
        0, AppLanguage::pick(QStringLiteral("Tylko edytor"), QStringLiteral("Editor Only")));
    m_editorMode->setItemText(
        1, AppLanguage::pick(QStringLiteral("Widok podzielony"), QStringLiteral("Split View")));
    m_editorMode->setItemText(
        2, AppLanguage::pick(QStringLiteral("Tylko podgląd"), QStringLiteral("Preview Only")));
    m_autoSave->refreshText();
    m_trashRetention->refreshText();
    m_uiSizeLabel->setText(
        AppLanguage::pick(QStringLiteral("Rozmiar interfejsu"), QStringLiteral("Interface size")));
    // Each card builds its own text, so only a refresh is asked for.
    for (UISizeCard *card : std::as_const(m_cards))
        card->refreshText();
}

void GeneralSettingsView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
