/*
 * Builds the assistant's side panel and keeps it a mirror of AIAssistantViewModel. User actions on
 * the tabs, pickers, banner and buttons call the view model, and its change signals re-run
 * showPickers and showState. Those rebuild the pickers and choose visibility and the shown page
 * from the current state. The content is a stack of three pages (missing-key placeholder, chat,
 * quick actions), and the placeholder wins over the selected tab when the selected provider's key
 * is known to be missing. Language and palette changes re-run retranslate and colourSymbols.
 */
#include "Assistant/Views/AIAssistantPanelView.h"

#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/Views/AIChatView.h"
#include "Assistant/Views/AIQuickActionsView.h"
#include "Assistant/Views/AssistantLook.h"
#include "Base/AppLanguage.h"
#include "Base/Views/Divider.h"
#include "Base/Views/ScaledFont.h"
#include "Base/Views/SegmentButton.h"
#include "Platform/Views/BundledIconLabel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The green check mark of a service whose key is stored.
QIcon keyMark()
{
    return AssistantLook::symbol(QStringLiteral("checkmark-circle-fill"), AssistantLook::green());
}

void colour(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    // The widget's whole palette is copied and only one role replaced, so every other colour it
    // had is kept.
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

AIAssistantPanelView::AIAssistantPanelView(AIAssistantViewModel &viewModel, AIEditorActions *editor,
                                           QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_title(new QLabel(this))
    , m_clear(new QToolButton(this))
    , m_close(new QToolButton(this))
    , m_tabs(new QButtonGroup(this))
    , m_chatTab(new SegmentButton(this))
    , m_actionsTab(new SegmentButton(this))
    , m_provider(new QComboBox(this))
    , m_model(new QComboBox(this))
    , m_keyHint(new QWidget(this))
    , m_keyHintText(new QLabel(m_keyHint))
    , m_keyHintButton(new QToolButton(m_keyHint))
    , m_banner(new QWidget(this))
    , m_bannerText(new QLabel(m_banner))
    , m_bannerDismiss(new QToolButton(m_banner))
    , m_content(new QStackedWidget(this))
    , m_placeholderPage(new QScrollArea(this))
    , m_placeholder(new QWidget(m_placeholderPage))
    , m_placeholderText(new QLabel(m_placeholder))
    , m_placeholderButton(new QToolButton(m_placeholder))
    , m_chat(new AIChatView(viewModel, editor, this))
    , m_actions(new AIQuickActionsView(viewModel, editor, this))
{
    // The object names do not change with the language or the look, so each part keeps a stable
    // name.
    setObjectName(QStringLiteral("aiAssistantPanel"));
    m_clear->setObjectName(QStringLiteral("clearChatButton"));
    m_close->setObjectName(QStringLiteral("closePanelButton"));
    m_chatTab->setObjectName(QStringLiteral("chatTab"));
    m_actionsTab->setObjectName(QStringLiteral("quickActionsTab"));
    m_provider->setObjectName(QStringLiteral("providerPicker"));
    m_model->setObjectName(QStringLiteral("modelPicker"));
    m_keyHint->setObjectName(QStringLiteral("keyHint"));
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_bannerText->setObjectName(QStringLiteral("errorText"));
    m_bannerDismiss->setObjectName(QStringLiteral("dismissErrorButton"));
    m_placeholderPage->setObjectName(QStringLiteral("missingKeyPlaceholder"));
    m_placeholder->setObjectName(QStringLiteral("missingKeyPlaceholderContent"));
    m_placeholderButton->setObjectName(QStringLiteral("openSettingsButton"));
    m_keyHintButton->setObjectName(QStringLiteral("keyHintSettingsButton"));
    m_content->setObjectName(QStringLiteral("panelContent"));

    // Title row.
    auto *sparkles = AssistantLook::symbolLabel(QStringLiteral("sparkles"), 16, this);
    sparkles->setObjectName(QStringLiteral("titleSymbol"));
    sparkles->setColour(AssistantLook::purple());
    ScaledFont::apply(m_title, 12, QFont::DemiBold);
    // Clear and close share a flat look and one icon size; their icons are set in colourSymbols.
    for (QToolButton *button : {m_clear, m_close}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(14, 14));
    }
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(10, 8, 10, 0);
    titleRow->addWidget(sparkles);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_clear);
    titleRow->addWidget(m_close);

    // Tabs as a segmented control.
    m_tabs->setExclusive(true);
    // Each tab's id is the int of its Tab value, which the idClicked handler below casts back, so
    // the ids and the enum must agree.
    m_tabs->addButton(m_chatTab, int(AIAssistantViewModel::Tab::chat));
    m_tabs->addButton(m_actionsTab, int(AIAssistantViewModel::Tab::quickActions));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(10, 0, 10, 6);
    tabRow->setSpacing(0);
    for (QToolButton *tab : {m_chatTab, m_actionsTab}) {
        tab->setCheckable(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ScaledFont::apply(tab, 11);
        tabRow->addWidget(tab);
    }
    // The view model's selectedTabChanged then comes back through showState, which checks the
    // matching button.
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) {
        m_viewModel.setSelectedTab(static_cast<AIAssistantViewModel::Tab>(id));
    });

    // Provider bar.
    for (QComboBox *picker : {m_provider, m_model}) {
        picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ScaledFont::apply(picker, 11);
    }
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(10, 6, 10, 6);
    pickerRow->setSpacing(6);
    pickerRow->addWidget(m_provider);
    pickerRow->addWidget(m_model);
    // activated fires only for the user's choice, not for the clear and setCurrentIndex in
    // showPickers, so rebuilding the lists does not call back into the view model. Item data holds
    // the type's raw value; a value that fromRawValue does not know is ignored.
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        if (const auto type =
                AIProviderTypeValues::fromRawValue(m_provider->itemData(index).toString()))
            m_viewModel.selectProvider(*type);
    });
    // Item data holds the model id; the visible text is its display name from modelDisplayName.
    connect(m_model, &QComboBox::activated, this,
            [this](int index) { m_viewModel.selectModel(m_model->itemData(index).toString()); });
    auto *keySlash = AssistantLook::symbolLabel(QStringLiteral("key-slash"), 11, m_keyHint);
    keySlash->setObjectName(QStringLiteral("keyHintSymbol"));
    keySlash->setColour(AssistantLook::orange());
    m_keyHintText->setWordWrap(true);
    m_keyHintText->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(m_keyHintText, 10);
    m_keyHintButton->setAutoRaise(true);
    // The button's text takes the panel's highlight colour as it is now; colourSymbols does not
    // redo this on a palette change.
    colour(m_keyHintButton, QPalette::ButtonText, palette().color(QPalette::Highlight));
    ScaledFont::apply(m_keyHintButton, 10);
    auto *hintRow = new QHBoxLayout(m_keyHint);
    hintRow->setContentsMargins(10, 0, 10, 6);
    hintRow->setSpacing(4);
    hintRow->addWidget(keySlash);
    hintRow->addWidget(m_keyHintText, 1);
    hintRow->addWidget(m_keyHintButton);
    connect(m_keyHintButton, &QToolButton::clicked, this,
            &AIAssistantPanelView::openSettingsRequested);

    // Error banner.
    m_banner->setAutoFillBackground(true);
    // The banner fill is the red at 8% opacity; setAutoFillBackground above makes the Window role
    // actually be painted.
    QColor bannerFill = AssistantLook::red();
    bannerFill.setAlphaF(0.08);
    colour(m_banner, QPalette::Window, bannerFill);
    auto *warning = AssistantLook::symbolLabel(QStringLiteral("exclamationmark-triangle-fill"), 13, m_banner);
    warning->setObjectName(QStringLiteral("errorSymbol"));
    warning->setColour(AssistantLook::red());
    colour(m_bannerText, QPalette::WindowText, AssistantLook::red());
    ScaledFont::apply(m_bannerText, 11);
    m_bannerText->setWordWrap(true);
    // A message from the service is shown as it is, never read as rich text, and the user can
    // select and copy it.
    m_bannerText->setTextFormat(Qt::PlainText);
    m_bannerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_bannerDismiss->setAutoRaise(true);
    m_bannerDismiss->setIconSize(QSize(10, 10));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(8, 8, 8, 8);
    bannerRow->setSpacing(6);
    bannerRow->addWidget(warning, 0, Qt::AlignTop);
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(m_bannerDismiss, 0, Qt::AlignTop);
    connect(m_bannerDismiss, &QToolButton::clicked, &m_viewModel,
            &AIAssistantViewModel::dismissError);

    // Missing-key placeholder.
    // A fixed size, whatever the interface scale.
    auto *keyIcon = AssistantLook::symbolLabel(QStringLiteral("key-fill"), 32, m_placeholder);
    keyIcon->setObjectName(QStringLiteral("missingKeySymbol"));
    keyIcon->setRole(QPalette::PlaceholderText, 0.4);
    m_placeholderText->setAlignment(Qt::AlignCenter);
    m_placeholderText->setWordWrap(true);
    m_placeholderText->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(m_placeholderText, 12);
    m_placeholderButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ScaledFont::apply(m_placeholderButton, 12);
    auto *placeholderColumn = new QVBoxLayout(m_placeholder);
    placeholderColumn->setSpacing(12);
    placeholderColumn->addStretch(1);
    placeholderColumn->addWidget(keyIcon, 0, Qt::AlignHCenter);
    placeholderColumn->addWidget(m_placeholderText);
    placeholderColumn->addWidget(m_placeholderButton, 0, Qt::AlignHCenter);
    placeholderColumn->addStretch(1);
    connect(m_placeholderButton, &QToolButton::clicked, this,
            &AIAssistantPanelView::openSettingsRequested);

    // On a screen too short for the whole panel the note scrolls rather
    // than have its lines drawn over each other.
    m_placeholderPage->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off and the widget resizable, the placeholder takes the viewport's
    // width, so its text wraps and only vertical scrolling remains.
    m_placeholderPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_placeholderPage->setWidgetResizable(true);
    m_placeholderPage->setWidget(m_placeholder);
    // Neither the viewport nor the placeholder paints a background, so the panel's own shows
    // through.
    m_placeholderPage->viewport()->setAutoFillBackground(false);
    m_placeholder->setAutoFillBackground(false);
    // showState picks pages with setCurrentWidget, so the order they are added in does not matter.
    m_content->addWidget(m_placeholderPage);
    m_content->addWidget(m_chat);
    m_content->addWidget(m_actions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(titleRow);
    layout->addSpacing(6);
    layout->addLayout(tabRow);
    layout->addWidget(Divider::sunken(this));
    layout->addLayout(pickerRow);
    layout->addWidget(m_keyHint);
    layout->addWidget(Divider::sunken(this));
    layout->addWidget(m_banner);
    // The content stack alone has stretch 1 and takes all the height the rows above leave.
    layout->addWidget(m_content, 1);

    connect(m_clear, &QToolButton::clicked, &m_viewModel, &AIAssistantViewModel::clearChat);
    connect(m_close, &QToolButton::clicked, this, &AIAssistantPanelView::closeRequested);
    // keyPresenceChanged is connected to both slots; showPickers also ends by calling showState.
    for (auto signal :
         {&AIAssistantViewModel::messagesChanged, &AIAssistantViewModel::errorChanged,
          &AIAssistantViewModel::selectedTabChanged, &AIAssistantViewModel::keyPresenceChanged})
        connect(&m_viewModel, signal, this, &AIAssistantPanelView::showState);
    for (auto signal :
         {&AIAssistantViewModel::selectedProviderTypeChanged,
          &AIAssistantViewModel::selectedModelChanged, &AIAssistantViewModel::keyPresenceChanged})
        connect(&m_viewModel, signal, this, &AIAssistantPanelView::showPickers);
    // Everything is filled once now, since the signals above only fire on later changes.
    colourSymbols();
    retranslate();
    showPickers();
    showState();
}

void AIAssistantPanelView::colourSymbols()
{
    // The secondary colour comes from the current palette, which is why changeEvent reruns this on
    // PaletteChange.
    const QColor secondary = AssistantLook::secondary(this);
    m_clear->setIcon(AssistantLook::symbol(QStringLiteral("trash"), secondary));
    m_close->setIcon(AssistantLook::symbol(QStringLiteral("xmark"), secondary));
    m_bannerDismiss->setIcon(AssistantLook::symbol(QStringLiteral("xmark"), secondary));
}

void AIAssistantPanelView::showPickers()
{
    // Both lists are cleared and rebuilt on every call rather than updated in place.
    m_provider->clear();
    for (AIProviderType type : AIProviderTypeValues::allCases()) {
        // Indexed by int(type): the enum's values must run 0, 1, 2 in the order claude, openai,
        // gemini.
        static const char *const names[] = {"Claude", "OpenAI", "Gemini"};
        const QString name = QLatin1String(names[int(type)]);
        // A service with a stored key gets the green check mark in front of its name.
        if (m_viewModel.hasKey(type))
            m_provider->addItem(keyMark(), name, AIProviderTypeValues::rawValue(type));
        else
            m_provider->addItem(name, AIProviderTypeValues::rawValue(type));
    }
    // findData gives -1 for a type that is not listed, which leaves the picker with no current
    // item.
    m_provider->setCurrentIndex(
        m_provider->findData(AIProviderTypeValues::rawValue(m_viewModel.selectedProviderType())));
    m_model->clear();
    for (const QString &model :
         AIProviderTypeValues::availableModels(m_viewModel.selectedProviderType()))
        m_model->addItem(modelDisplayName(model), model);
    // A saved model that is not among the available ones likewise leaves no model selected.
    m_model->setCurrentIndex(m_model->findData(m_viewModel.selectedModel()));
    // Key presence can switch between the placeholder and the content, so the state is shown
    // again.
    showState();
}

void AIAssistantPanelView::showState()
{
    // Only the keyring's answer says a key is missing; while it is asked,
    // the panel stays usable and a request waits for the key.
    const bool missingKey = m_viewModel.keyState(m_viewModel.selectedProviderType()) ==
        AIAssistantViewModel::KeyState::missing;
    const bool onChat = m_viewModel.selectedTab() == AIAssistantViewModel::Tab::chat;
    // Clear is shown only on the chat tab, and only when there is something to clear.
    m_clear->setVisible(onChat && !m_viewModel.messages().isEmpty());
    (onChat ? m_chatTab : m_actionsTab)->setChecked(true);
    m_keyHint->setVisible(missingKey);
    m_banner->setVisible(m_viewModel.error().has_value());
    // With no error the text is emptied as well as hidden, so an old message is not kept.
    m_bannerText->setText(m_viewModel.error().value_or(QString()));
    // A missing key outranks the selected tab: the placeholder is shown whichever tab is chosen.
    if (missingKey)
        m_content->setCurrentWidget(m_placeholderPage);
    else
        m_content->setCurrentWidget(onChat ? static_cast<QWidget *>(m_chat) : m_actions);
}

void AIAssistantPanelView::changeEvent(QEvent *event)
{
    // The base handler runs first; then a language change retranslates the texts and a palette
    // change recolours the icons.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        colourSymbols();
}

void AIAssistantPanelView::retranslate()
{
    // Each text is chosen by AppLanguage::pick from its two versions, the Polish first and the
    // English second.
    m_title->setText(
        AppLanguage::pick(QStringLiteral("Asystent AI"), QStringLiteral("AI Assistant")));
    m_clear->setToolTip(
        AppLanguage::pick(QStringLiteral("Wyczyść czat"), QStringLiteral("Clear Chat")));
    m_chatTab->setText(AppLanguage::pick(QStringLiteral("Czat"), QStringLiteral("Chat")));
    m_actionsTab->setText(
        AppLanguage::pick(QStringLiteral("Szybkie akcje"), QStringLiteral("Quick Actions")));
    m_keyHintText->setText(AppLanguage::pick(
        QStringLiteral("Brak klucza API dla tego dostawcy. Skonfiguruj go w "
                       "Ustawieniach."),
        QStringLiteral("No API key for this provider. Configure it in Settings.")));
    const QString openSettings =
        AppLanguage::pick(QStringLiteral("Otwórz ustawienia"), QStringLiteral("Open Settings"));
    // Both settings buttons share one text.
    m_keyHintButton->setText(openSettings);
    m_placeholderButton->setText(openSettings);
    m_placeholderText->setText(
        AppLanguage::pick(QStringLiteral("Skonfiguruj klucz API w Ustawieniach → Asystent AI"),
                          QStringLiteral("Configure API key in Settings → AI Assistant")));
}
