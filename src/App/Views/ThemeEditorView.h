#pragma once

#include "Rendering/Theme.h"

#include <QDialog>
#include <QList>

#include <functional>

class PreviewView;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class Stepper;
class ThemeEditorViewModel;
class ThemeManager;

// The theme editor: name, appearance, thirteen colours (a colour well and a
// hex field each), fonts, size and line height on the left, the sample
// document drawn in the edited theme on the right; Export writes a theme
// file anywhere, Apply saves into the Themes folder, makes the theme current
// and closes, Cancel closes without writing anything.
class ThemeEditorView : public QDialog
{
    Q_OBJECT
public:
    // Asks for the export's target file, given the proposed file name; an
    // empty answer cancels.
    using ExportPathChooser = std::function<QString(const QString &proposedName)>;

    ThemeEditorView(ThemeManager &themeManager, const Theme &theme, bool isNew,
                    QWidget *parent = nullptr);
    ~ThemeEditorView() override;

    ThemeEditorViewModel &viewModel() const { return *m_viewModel; }
    // The complete page the preview shows for the current working copy.
    QString previewHTML() const;
    void setExportPathChooser(ExportPathChooser chooser)
    {
        m_chooseExportPath = std::move(chooser);
    }

    void exportTheme();
    void saveAndApply();

private:
    QWidget *buildForm();
    QWidget *buildPreviewPane();
    void showTheme();

    ThemeEditorViewModel *m_viewModel;
    ExportPathChooser m_chooseExportPath;
    QLineEdit *m_name = nullptr;
    QComboBox *m_appearance = nullptr;
    QList<QToolButton *> m_wells;
    QList<QLineEdit *> m_hexFields;
    QLineEdit *m_fontFamily = nullptr;
    QLineEdit *m_monoFontFamily = nullptr;
    Stepper *m_fontSize = nullptr;
    Stepper *m_lineHeight = nullptr;
    QWidget *m_previewPane = nullptr;
    PreviewView *m_preview = nullptr;
    QLabel *m_error = nullptr;
};
