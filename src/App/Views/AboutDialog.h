#pragma once

#include <QDialog>

class AppCommands;
class QLabel;

// The About panel: the application's icon, name and version, and one credits
// line "by <maker's domain>" that links to the maker's web site. The credits
// keep 12 px whatever the interface size, and the secondary text colour of
// the current light or dark look.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(AppCommands &commands, QWidget *parent = nullptr);

    QLabel *creditsLabel() const { return m_credits; }

    // The narrowest the panel is, title bar included.
    static constexpr int narrowestWidth = 320;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The credits line in the secondary text colour of the current palette.
    void showCredits();

    AppCommands &m_commands;
    QLabel *m_credits = nullptr;
};
