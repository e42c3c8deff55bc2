#pragma once

#include <QDialog>

#include <memory>

class ExportSaveChooser;
class ExportSheetViewModel;
class PdfPrintEngine;
class Settings;
class SqliteConnection;
class ThemeManager;
struct Note;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// The export dialog: the format, the PDF and general options, the last
// failure in red, Cancel (Escape) and Export (Return). It only shows its
// view model and forwards what the user does; the model decides and writes.
// The dialog closes itself when the model asks.
class ExportSheetView : public QDialog
{
    Q_OBJECT
public:
    // Takes ownership of the view model.
    explicit ExportSheetView(ExportSheetViewModel *viewModel, QWidget *parent = nullptr);
    // The application's dialog for a note: the desktop's save dialog
    // (opening where the last export went, kept in the settings), and PDFs
    // printed by the session's engine. The theme manager, the settings, the
    // store (may be none) and the engine must outlive it.
    ExportSheetView(const Note &note, ThemeManager &themeManager, Settings &settings,
                    SqliteConnection *context, PdfPrintEngine &pdfEngine,
                    QWidget *parent = nullptr);
    ~ExportSheetView() override;

    ExportSheetViewModel *viewModel() const { return m_viewModel; }

    // Escape and the window's close button cancel like the Cancel button.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void retranslate();
    void showOptions();
    void showState();

    std::unique_ptr<ExportSaveChooser> m_saveChooser;
    ExportSheetViewModel *m_viewModel;
    QLabel *m_title = nullptr;
    QLabel *m_formatLabel = nullptr;
    QButtonGroup *m_formats = nullptr;
    QList<QRadioButton *> m_formatButtons;
    QWidget *m_pdfGroup = nullptr;
    QLabel *m_pdfHeading = nullptr;
    QLabel *m_pageSizeLabel = nullptr;
    QComboBox *m_pageSize = nullptr;
    QCheckBox *m_headerFooter = nullptr;
    QWidget *m_generalGroup = nullptr;
    QLabel *m_generalHeading = nullptr;
    QCheckBox *m_applyTheme = nullptr;
    QCheckBox *m_embedImages = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_export = nullptr;
    bool m_rejecting = false;
};
