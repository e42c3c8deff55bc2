#pragma once

#include <QWidget>

class QCheckBox;
class Settings;
class Stepper;

// The Editor pane: font size, line spacing, bracket pairing and spell
// checking, written only when the user changes a control.
class EditorSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit EditorSettingsView(Settings &settings, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showStoredValues();
    void retranslate();

    Settings &m_settings;
    Stepper *m_fontSize;
    Stepper *m_lineSpacing;
    QCheckBox *m_autoCloseBrackets;
    QCheckBox *m_spellChecking;
};
