/*
 * Drives the export dialog without widgets. Each setter edits the options only while no export
 * runs. performExport() makes an exporter for the chosen format and starts it. onExportFinished()
 * takes its queued result, asks the save chooser for a path, checks what lies there and writes
 * through UserFileWriter. m_isExporting stays set from the start until the file is saved or
 * refused, and m_running keeps the options the bytes were made with.
 */
#include "Export/ExportSheetViewModel.h"

#include "Base/AppLanguage.h"
#include "Base/UserFileWriter.h"
#include "Export/ExportSaveChooser.h"
#include "Export/Exporter.h"
#include "Rendering/ThemeManager.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

ExportSheetViewModel::ExportSheetViewModel(Note note, ThemeManager &themeManager,
                                           SqliteConnection *context, ExporterFactory makeExporter,
                                           ExportSaveChooser &saveChooser, QObject *parent)
    : QObject(parent)
    , m_note(std::move(note))
    , m_themeManager(themeManager)
    , m_context(context)
    , m_makeExporter(std::move(makeExporter))
    , m_saveChooser(saveChooser)
{
}

ExportSheetViewModel::~ExportSheetViewModel()
{
    // Disconnects and schedules deletion of a running exporter, so its result is never handled.
    dropExporter();
}

QString ExportSheetViewModel::title() const
{
    return AppLanguage::exportTitle(m_note.title);
}

QString ExportSheetViewModel::suggestedFileName(ExportFormat format) const
{
    // Example: a title "Plans/2" with PDF gives "Plans-2.pdf". An empty title gives "Untitled.pdf"
    // whatever the interface language.
    QString name = m_note.title.isEmpty() ? QStringLiteral("Untitled") : m_note.title;
    name.replace(u'/', u'-');
    return name + u'.' + ExportFormatValues::fileExtension(format);
}

void ExportSheetViewModel::setFormat(ExportFormat format)
{
    // Refusing changes while exporting keeps m_options equal to m_running until the export ends.
    if (m_isExporting || m_options.format == format)
        return;
    m_options.format = format;
    // Runs on every format change, so a theme turned off for PDF comes back on when the user moves
    // to HTML, and EPUB always starts with it off.
    m_options.applyTheme = format != ExportFormat::epub;
    emit optionsChanged();
}

void ExportSheetViewModel::setPageSize(PageSize size)
{
    if (m_isExporting || m_options.pageSize == size)
        return;
    m_options.pageSize = size;
    emit optionsChanged();
}

void ExportSheetViewModel::setIncludeHeaderFooter(bool include)
{
    if (m_isExporting || m_options.includeHeaderFooter == include)
        return;
    m_options.includeHeaderFooter = include;
    emit optionsChanged();
}

void ExportSheetViewModel::setApplyTheme(bool apply)
{
    if (m_isExporting || m_options.applyTheme == apply)
        return;
    m_options.applyTheme = apply;
    emit optionsChanged();
}

void ExportSheetViewModel::setEmbedImages(bool embed)
{
    if (m_isExporting || m_options.embedImages == embed)
        return;
    m_options.embedImages = embed;
    emit optionsChanged();
}

void ExportSheetViewModel::performExport()
{
    if (m_isExporting)
        return;
    // Clears an earlier failure so no stale message shows while the new export runs.
    setErrorMessage(QString());
    // A missing factory, or one returning null for the format, ends here with a message and leaves
    // isExporting false.
    Exporter *exporter = m_makeExporter ? m_makeExporter(m_options.format) : nullptr;
    if (!exporter) {
        setErrorMessage(AppLanguage::pick(QStringLiteral("Ten format nie jest dostępny."),
                                          QStringLiteral("This format is not available.")));
        return;
    }
    // Copied so that saveExport names and saves the bytes under the format they were made with.
    m_running = m_options;
    m_exporter = exporter;
    // Parented to this view model, so it is freed with it even if it is never dropped.
    exporter->setParent(this);
    // Connected before start(), which is safe because Exporter delivers finished() from the event
    // loop, even when it finishes inside start().
    connect(exporter, &Exporter::finished, this, &ExportSheetViewModel::onExportFinished);
    setExporting(true);
    exporter->start(m_note, m_running, m_themeManager.currentTheme(), m_context);
}

void ExportSheetViewModel::cancel()
{
    // Works with or without a running export; with none it only closes the dialog.
    dropExporter();
    setExporting(false);
    emit dismissRequested();
}

void ExportSheetViewModel::dropExporter()
{
    if (!m_exporter)
        return;
    // Deleting the exporter cancels it; its result never arrives.
    m_exporter->disconnect(this);
    // Deferred because this runs from inside the exporter's own finished() emission when called
    // from onExportFinished.
    m_exporter->deleteLater();
    m_exporter = nullptr;
}

void ExportSheetViewModel::onExportFinished(const ExportResult &result)
{
    // Dropped before saving, but isExporting stays true until the end, so options and
    // performExport stay locked during the save dialog and the write.
    dropExporter();
    if (!result.succeeded())
        setErrorMessage(result.errorMessage());
    else
        saveExport(result.bytes(), m_running.format);
    setExporting(false);
}

void ExportSheetViewModel::saveExport(const QByteArray &bytes, ExportFormat format)
{
    // Uses m_running's format, passed in, not the current options.
    const QString path = m_saveChooser.chooseSavePath(suggestedFileName(format), format);
    // A cancelled save dialog sets no message and closes nothing; the bytes are discarded and the
    // dialog stays open.
    if (path.isEmpty())
        return;
    // A pipe, a device or a folder at the chosen place would be replaced by
    // a new file (or, written through, lose the export): only a regular
    // file is ever written over.
    if (!holdsRegularFileOrNothing(path)) {
        // Only the file name goes in this message, while the write failure below quotes the whole
        // path.
        const QString name = QFileInfo(path).fileName();
        setErrorMessage(AppLanguage::pick(
            QStringLiteral("„%1” nie jest zwykłym plikiem (może to być potok, urządzenie lub "
                           "folder), więc eksport go nie zastąpi. Wybierz inną nazwę lub miejsce.")
                .arg(name),
            QStringLiteral("“%1” is not a regular file (it may be a pipe, a device or a folder), "
                           "so the export will not replace it. Choose another name or place.")
                .arg(name)));
        return;
    }
    // Written beside the target and moved over it only when complete: a
    // failed write leaves an existing file as it was.
    QString reason;
    // UserFileWriter fills reason on failure, and it is quoted after the path.
    if (!UserFileWriter::write(path, bytes, &reason)) {
        setErrorMessage(
            AppLanguage::pick(QStringLiteral("Nie udało się zapisać eksportu „%1”: %2."),
                              QStringLiteral("The export could not be saved as “%1”: %2."))
                .arg(path, reason));
        return;
    }
    // Only a completed write closes the dialog; every failure above returns with errorMessage set.
    emit dismissRequested();
}

bool ExportSheetViewModel::holdsRegularFileOrNothing(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // An lstat failure, such as nothing at the path, counts as free to write.
    if (::lstat(native.constData(), &status) != 0)
        return true;
    // A link whose target cannot be stat'ed counts as nothing there; otherwise status now
    // describes the target.
    if (S_ISLNK(status.st_mode)) {
        // A link is replaced, not written through; one that leads to
        // something other than a file is refused all the same, as the user
        // chose what it names.
        if (::stat(native.constData(), &status) != 0)
            return true;
    }
    // Example: a directory or a FIFO gives false; a regular file or a link to one gives true.
    return S_ISREG(status.st_mode);
}

void ExportSheetViewModel::setExporting(bool exporting)
{
    // Emits only on a real change, so cancel() with no export running emits nothing.
    if (m_isExporting == exporting)
        return;
    m_isExporting = exporting;
    emit isExportingChanged();
}

void ExportSheetViewModel::setErrorMessage(const QString &message)
{
    // Setting the same failure text twice emits only once.
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}
