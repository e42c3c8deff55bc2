#pragma once

#include <QString>
#include <QtTest>

// File names, and whether each place that opens files from disk takes a
// file of that name: one given to the program (its command line, a later
// launch's), and one chosen in the Open dialog or found in a folder being
// imported. The same rows serve every place, so they cannot drift apart.
namespace OpenedFileNames {

inline void addRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("givenToProgram");
    QTest::addColumn<bool>("openDialogOrFolder");
    const auto row = [](const char *name, bool givenToProgram, bool openDialogOrFolder) {
        QTest::newRow(name) << QString::fromUtf8(name) << givenToProgram << openDialogOrFolder;
    };
    row("Notes.MD", true, true);
    row("a.markdown", true, true);
    row("b.mdown", true, true);
    row("c.Mkd", true, true);
    row("archive.tar.md", true, true);
    row("readme.txt", false, true);
    row("README.TXT", false, true);
    row("notes.md.txt", false, true);
    row("notes.md.bak", false, false);
    row("README", false, false);
    row("notes.", false, false);
    row(".md", false, false);
    row("photo.png", false, false);
}

} // namespace OpenedFileNames
