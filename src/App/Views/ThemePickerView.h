#pragma once

#include "Rendering/Theme.h"

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class ThemeCard;
class ThemeEditorView;
class ThemeManager;

// The theme picker: one card per available theme in a grid, the current one
// outlined; a click makes a theme current, a user theme's card can be
// deleted (after a confirmation), theme files can be imported and a new
// theme started in the theme editor.
class ThemePickerView : public QWidget
{
    Q_OBJECT
public:
    // Asked before a theme is deleted; true deletes it.
    using DeleteConfirmation = std::function<bool(const Theme &)>;

    explicit ThemePickerView(ThemeManager &themeManager, QWidget *parent = nullptr);

    QList<ThemeCard *> cards() const { return m_cards; }
    // The reason the last import failed; empty after a successful one.
    QString importError() const;

    void setDeleteConfirmation(DeleteConfirmation confirm) { m_confirmDelete = std::move(confirm); }

    // The card actions.
    void selectTheme(const Theme &theme);
    void deleteTheme(const Theme &theme);
    // Imports a chosen theme file; a failure is shown under the buttons.
    void importThemeFile(const QString &path);
    // Opens the theme editor on a copy of the light theme with a fresh
    // identifier; the editor closes itself.
    ThemeEditorView *openNewThemeEditor();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void chooseThemeFile();
    void rebuildCards();
    void markCurrentTheme();
    void layOutCards();
    void retranslate();
    void showImportError(const QString &message);

    ThemeManager &m_themeManager;
    DeleteConfirmation m_confirmDelete;
    QLabel *m_title;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QPushButton *m_importButton;
    QPushButton *m_newButton;
    QLabel *m_importError;
    QList<ThemeCard *> m_cards;
    int m_columns = 0;
};
