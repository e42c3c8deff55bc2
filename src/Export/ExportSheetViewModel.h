#pragma once

#include "Export/ExportOptions.h"
#include "Store/Model/Note.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Exporter;
class ExportResult;
class ExportSaveChooser;
class SqliteConnection;
class ThemeManager;

// The export dialog's state and flow, without widgets. The user picks a
// format and options; performExport() runs the format's exporter, asks for
// the destination and writes the file atomically, then asks the dialog to
// close. Failures stay in errorMessage() and the dialog stays open. While an
// export runs the options cannot change, so the bytes are always saved under
// the format they were made for.
class ExportSheetViewModel : public QObject
{
    Q_OBJECT
public:
    using ExporterFactory = std::function<Exporter *(ExportFormat)>;

    // The note as currently edited; the store (may be none) for attachment
    // images. The theme manager, the store and the chooser must outlive this.
    ExportSheetViewModel(Note note, ThemeManager &themeManager, SqliteConnection *context,
                         ExporterFactory makeExporter, ExportSaveChooser &saveChooser,
                         QObject *parent = nullptr);
    ~ExportSheetViewModel() override;

    const Note &note() const { return m_note; }
    const ExportOptions &options() const { return m_options; }
    bool isExporting() const { return m_isExporting; }
    QString errorMessage() const { return m_errorMessage; }

    // "Eksport "…"" / "Export "…"", "Bez tytułu" / "Untitled" for no title.
    QString title() const;
    // The PDF options show only for PDF; the general ones for all but text.
    bool showsPdfOptions() const { return m_options.format == ExportFormat::pdf; }
    bool showsGeneralOptions() const { return m_options.format != ExportFormat::txt; }
    // The note's title (or "Untitled"), a dot and the format's extension; a
    // "/" would name a folder, so it becomes "-".
    QString suggestedFileName(ExportFormat format) const;

    // Each setter is ignored while an export runs. Choosing EPUB turns
    // "apply theme" off, any other format turns it on.
    void setFormat(ExportFormat format);
    void setPageSize(PageSize size);
    void setIncludeHeaderFooter(bool include);
    void setApplyTheme(bool apply);
    void setEmbedImages(bool embed);

    // Starts an export of the current options; nothing while one runs.
    void performExport();
    // Stops waiting for a running export (its result is dropped) and asks
    // the dialog to close.
    void cancel();

signals:
    void optionsChanged();
    void isExportingChanged();
    void errorMessageChanged();
    // The file was written or the user cancelled: the dialog closes.
    void dismissRequested();

private:
    void onExportFinished(const ExportResult &result);
    void saveExport(const QByteArray &bytes, ExportFormat format);
    // True when nothing is at the path, or a regular file (or a link to
    // one): the only things an export may take the place of.
    static bool holdsRegularFileOrNothing(const QString &path);
    void setExporting(bool exporting);
    void setErrorMessage(const QString &message);
    void dropExporter();

    Note m_note;
    ThemeManager &m_themeManager;
    SqliteConnection *m_context;
    ExporterFactory m_makeExporter;
    ExportSaveChooser &m_saveChooser;
    ExportOptions m_options;
    // The options of the running export.
    ExportOptions m_running;
    bool m_isExporting = false;
    QString m_errorMessage;
    QPointer<Exporter> m_exporter;
};
