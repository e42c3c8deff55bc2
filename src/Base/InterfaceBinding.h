#pragma once

#include <QObject>

#include <memory>

class QTranslator;
class Settings;

// The one place where the interface follows the settings: it sets the
// language of our texts (AppLanguage) and of Qt's own (dialogs, standard
// buttons) from "appLanguage", and the interface scale (UISize) from
// "uiSize", at once and whenever they change.
//
// A language change reaches every window as QEvent::LanguageChange, which
// views answer in changeEvent() by rebuilding their texts.
class InterfaceBinding : public QObject
{
    Q_OBJECT
public:
    // Qt's translations are read from translationsPath (Qt's own folder by
    // default).
    explicit InterfaceBinding(Settings &settings, const QString &translationsPath = QString(),
                              QObject *parent = nullptr);
    ~InterfaceBinding() override;

    // Whether Qt's own texts are translated for the current language (false
    // for English, and for Polish when Qt's translations are not installed).
    bool hasQtTranslation() const;

signals:
    // The interface scale changed; fonts that follow it must be refreshed.
    void uiSizeChanged();

private:
    void applyLanguage();
    void applyUISize();

    Settings &m_settings;
    QString m_translationsPath;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QTranslator> m_webEngineTranslator;
};
