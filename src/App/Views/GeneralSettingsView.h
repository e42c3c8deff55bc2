#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class Settings;
class Stepper;
class UISizeCard;

// The General pane: interface language, default editor mode, auto-save
// interval, trash retention and interface size. Every control shows the
// stored value (or its default, without writing it) and writes its key only
// when the user changes it.
class GeneralSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralSettingsView(Settings &settings, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showStoredValues();
    void retranslate();

    Settings &m_settings;
    QLabel *m_languageLabel;
    QComboBox *m_language;
    QLabel *m_editorModeLabel;
    QComboBox *m_editorMode;
    Stepper *m_autoSave;
    Stepper *m_trashRetention;
    QLabel *m_uiSizeLabel;
    QList<UISizeCard *> m_cards;
};
