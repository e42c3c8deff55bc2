#include "Editor/Views/EditorNoticeBar.h"

#include "Base/AppLanguage.h"
#include "Editor/EditorViewModel.h"
#include "Rendering/HexColor.h"
#include "Rendering/ThemeManager.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

EditorNoticeBar::EditorNoticeBar(EditorViewModel &model, ThemeManager &themes, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_themes(themes)
    , m_text(new QLabel(this))
    , m_buttons(new QHBoxLayout)
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("editorNotice"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The text over the whole width, the buttons under it at the right:
    // in a narrow column neither squeezes the other.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(12, 6, 8, 6);
    rows->setSpacing(4);
    auto *textRow = new QHBoxLayout;
    m_text->setObjectName(QStringLiteral("editorNoticeText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textRow->addWidget(m_text, 1);
    m_close->setObjectName(QStringLiteral("editorNoticeClose"));
    m_close->setAutoRaise(true);
    m_close->setText(QStringLiteral("✕"));
    configureButton(m_close);
    textRow->addWidget(m_close, 0, Qt::AlignTop);
    rows->addLayout(textRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_buttons->setSpacing(6);
    buttonRow->addLayout(m_buttons);
    rows->addLayout(buttonRow);
    connect(m_close, &QToolButton::clicked, &m_model, &EditorViewModel::dismissNotice);
    connect(&m_model, &EditorViewModel::noticeChanged, this, &EditorNoticeBar::refresh);
    connect(&m_themes, &ThemeManager::currentThemeChanged, this, &EditorNoticeBar::applyTheme);
    applyTheme();
    refresh();
}

void EditorNoticeBar::configureButton(QAbstractButton *button)
{
    // A click leaves the focus in the text, caret and all; Tab still
    // reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QAbstractButton::clicked, this, &EditorNoticeBar::actionTaken,
            Qt::QueuedConnection);
}

void EditorNoticeBar::applyTheme()
{
    // The strip sits on the editor's page: the theme's tint of that page
    // and its text colour, so it reads as part of it in every theme.
    const Theme &theme = m_themes.currentTheme();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, HexColor::fromHex(theme.colors.codeBackground));
    colours.setColor(QPalette::WindowText, HexColor::fromHex(theme.colors.editorText));
    setPalette(colours);
}

void EditorNoticeBar::refresh()
{
    const EditorNotice &notice = m_model.notice();
    // The button that was clicked may be the one that changed the notice:
    // it goes once its click is over.
    while (QLayoutItem *item = m_buttons->takeAt(0)) {
        if (QWidget *button = item->widget()) {
            button->hide();
            button->deleteLater();
        }
        delete item;
    }
    setVisible(notice.isShown());
    if (!notice.isShown())
        return;
    m_text->setText(notice.text());
    for (const EditorNotice::Action action : notice.actions()) {
        auto *button = new QPushButton(notice.actionLabel(action), this);
        button->setObjectName(QStringLiteral("editorNoticeAction"));
        button->setProperty("noticeAction", int(action));
        connect(button, &QPushButton::clicked, &m_model,
                [this, action] { m_model.runNoticeAction(action); });
        configureButton(button);
        m_buttons->addWidget(button);
    }
    m_close->setVisible(notice.canBeDismissed());
    m_close->setToolTip(AppLanguage::pick(QStringLiteral("Zamknij"), QStringLiteral("Close")));
}

void EditorNoticeBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
