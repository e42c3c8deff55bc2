#pragma once

#include "Rendering/Theme.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class ThemeManager;

// The theme editor's working copy and its actions. Nothing outside the
// editor changes until an export or a save succeeds; a failure is kept in
// errorMessage() and the editor stays open.
class ThemeEditorViewModel : public QObject
{
    Q_OBJECT
public:
    // One editable colour: its label pair and the field it edits.
    struct ColorRow
    {
        QString polish;
        QString english;
        QString Theme::ThemeColors::*field;
    };
    // The thirteen rows in the order shown; selection and cursor keep the
    // values of the theme the editor was given.
    static const QList<ColorRow> &colorRows();

    static constexpr double minimumFontSize = 10;
    static constexpr double maximumFontSize = 24;
    static constexpr double minimumLineHeight = 1.0;
    static constexpr double maximumLineHeight = 2.5;

    ThemeEditorViewModel(ThemeManager &manager, const Theme &theme, bool isNew,
                         QObject *parent = nullptr);

    const Theme &theme() const { return m_theme; }
    bool isNew() const { return m_isNew; }
    QString errorMessage() const { return m_errorMessage; }
    // "Nowy motyw" / "New Theme" or "Edytuj motyw" / "Edit Theme".
    QString title() const;

    void setName(const QString &name);
    void setAppearance(Theme::Appearance appearance);
    QString colorText(int row) const;
    // The hex text as typed: kept unchecked and saved as it stands.
    void setColorText(int row, const QString &text);
    // A colour picked in a well: written as "#RRGGBB", its opacity dropped.
    // An invalid colour leaves the text alone.
    void setPickedColor(int row, const QColor &color);
    // What a colour well shows for a row's text.
    QColor wellColor(int row) const;
    void setFontFamily(const QString &family);
    void setMonoFontFamily(const QString &family);
    void setBaseFontSize(double size);
    void setLineHeight(double lineHeight);
    // "15px" for 15: the whole-number part, no space.
    QString fontSizeText() const;
    // "1.6" for 1.6: one decimal with a point.
    QString lineHeightText() const;

    // The style sheet of the working copy, for the preview page.
    QString css() const;
    // The fixed sample document the preview shows, and its HTML.
    static QString sampleMarkdown();
    QString sampleBodyHTML() const { return m_sampleBody; }

    // The name offered by the export's save dialog: the theme's name and
    // ".qeltheme" (a "/" would name a folder, so it becomes "-").
    QString proposedExportFileName() const;
    // Writes the working copy as it is (built-in flag included) to a chosen
    // file. On failure sets errorMessage() and returns false.
    bool exportTheme(const QString &path);
    // Writes the working copy as a user theme into the Themes folder, reloads
    // the list, makes it current, stores the choice and emits finished(). On
    // failure sets errorMessage(), changes nothing else and returns false.
    bool saveAndApply();

signals:
    void themeChanged();
    void errorMessageChanged();
    // The editor's work is done: close it.
    void finished();

private:
    void change(const std::function<void(Theme &)> &edit);
    void setErrorMessage(const QString &message);

    ThemeManager &m_manager;
    Theme m_theme;
    bool m_isNew;
    QString m_errorMessage;
    QString m_sampleBody;
};
