#pragma once

#include "Assistant/AIDocumentAction.h"
#include "Assistant/AIQuickAction.h"

#include <QWidget>

class AIAssistantViewModel;
class AIEditorActions;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class StreamingReplyLabel;

// The quick-actions tab: the actions on the selection and on the whole note
// in two grids, or, once an action has started, its result with the button
// that puts it into the note as its kind says, Copy and dismiss.
class AIQuickActionsView : public QWidget
{
    Q_OBJECT
public:
    AIQuickActionsView(AIAssistantViewModel &viewModel, AIEditorActions *editor,
                       QWidget *parent = nullptr);

    // The first 200 grapheme clusters of the selection, and "..." after them
    // when there is more.
    static QString selectionPreview(const QString &selection);
    // The name of an action's symbol, a drawing under ":/icons/assistant/".
    static QString symbolName(AIQuickAction action);
    static QString symbolName(AIDocumentAction action);
    // Steps spent formatting results; tests compare how they grow.
    qint64 formattingWork() const;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    void arrangeGrids();
    void colourSymbols();
    void retranslate();
    void applyResult();
    void copyResult();

    AIAssistantViewModel &m_viewModel;
    AIEditorActions *m_editor;
    QWidget *m_quickSection;
    QLabel *m_quickHeader;
    QLabel *m_selection;
    QList<QToolButton *> m_quickButtons;
    QGridLayout *m_quickGrid;
    QGridLayout *m_documentGrid;
    int m_columns = 2;
    QWidget *m_documentSection;
    QLabel *m_documentHeader;
    QLabel *m_documentHint;
    QList<QToolButton *> m_documentButtons;
    QWidget *m_resultPanel;
    QWidget *m_originalBlock;
    QLabel *m_originalLabel;
    QLabel *m_original;
    QLabel *m_resultLabel;
    QWidget *m_spinner;
    QLabel *m_result;
    StreamingReplyLabel *m_resultText;
    QPushButton *m_stop;
    QPushButton *m_primary;
    QPushButton *m_copy;
    QToolButton *m_dismiss;
};
