#include "Editor/Views/EditorNoticeBar.h"

#include "Base/AppLanguage.h"
#include "Editor/EditorViewModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

EditorNoticeBar::EditorNoticeBar(EditorViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_text(new QLabel(this))
    , m_buttons(new QHBoxLayout)
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("editorNotice"));
    // The palette's own colours, so the strip reads in every theme.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    m_text->setObjectName(QStringLiteral("editorNoticeText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    m_buttons->setSpacing(6);
    row->addLayout(m_buttons);
    m_close->setObjectName(QStringLiteral("editorNoticeClose"));
    m_close->setAutoRaise(true);
    m_close->setText(QStringLiteral("✕"));
    row->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, &m_model, &EditorViewModel::dismissNotice);
    connect(&m_model, &EditorViewModel::noticeChanged, this, &EditorNoticeBar::refresh);
    refresh();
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
