/*
 * Provides a NoteListPrompts test double. A test sets the answer fields before acting, then reads
 * the counters and lists afterwards. Each answer is returned unchanged on every call, and both
 * import choices always return nothing.
 */
#pragma once

#include "Library/NoteListPrompts.h"

#include <QStringList>

// The notes list's dialogs answered as a test sets them (nothing confirmed,
// no file chosen, unless it says otherwise), counting the questions and
// keeping what was shown.
class FakeNoteListPrompts : public NoteListPrompts
{
public:
    bool confirmDelete = false;
    UpgradeChoice upgrade = UpgradeChoice::cancel;
    QStringList filesToOpen;

    // Each counter goes up once per question, so a test can assert that a dialog was asked, or was
    // not.
    int deleteQuestions = 0;
    int upgradeQuestions = 0;
    QStringList summaries;
    // Every summary text is kept in summaries, but only stopped ones are counted here. So
    // summaries.size() minus stoppedSummaries gives the summaries that were not stopped.
    int stoppedSummaries = 0;
    QStringList notOpened;
    QStringList notCreated;
    QStringList changesRefused;
    QStringList revealed;

    bool confirmDeletePermanently(const QString &) override
    {
        ++deleteQuestions;
        return confirmDelete;
    }
    UpgradeChoice chooseUpgradeText(const QString &, const QString &) override
    {
        ++upgradeQuestions;
        return upgrade;
    }
    // The list is returned whole on each call and never used up.
    QStringList chooseFilesToOpen() override { return filesToOpen; }
    QStringList chooseImportFiles() override { return {}; }
    QString chooseImportFolder() override { return {}; }
    void showImportSummary(bool stopped, const QString &text) override
    {
        summaries.append(text);
        stoppedSummaries += stopped ? 1 : 0;
    }
    void showFilesNotOpened(const QString &text) override { notOpened.append(text); }
    void showNoteNotCreated(const QString &cause) override { notCreated.append(cause); }
    void showChangeRefused(const QString &cause) override { changesRefused.append(cause); }
    void revealInFileManager(const QString &path) override { revealed.append(path); }
};
