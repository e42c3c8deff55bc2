#pragma once

#include "Library/NoteListPrompts.h"

#include <QPointer>
#include <QWidget>

// The notes list's questions as the desktop's dialogs, over a parent
// window, and the desktop's file manager.
class NoteListDialogs : public NoteListPrompts
{
public:
    // Dialogs open over `parent` (none: as windows of their own).
    explicit NoteListDialogs(QWidget *parent = nullptr);
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    bool confirmDeletePermanently(const QString &noteTitle) override;
    UpgradeChoice chooseUpgradeText(const QString &noteTitle, const QString &fileName) override;
    QStringList chooseFilesToOpen() override;
    QStringList chooseImportFiles() override;
    QString chooseImportFolder() override;
    void showImportSummary(bool stopped, const QString &text) override;
    void showFilesNotOpened(const QString &text) override;
    void showNoteNotCreated(const QString &cause) override;
    void showChangeRefused(const QString &cause) override;
    void revealInFileManager(const QString &path) override;

private:
    QPointer<QWidget> m_parent;
};
