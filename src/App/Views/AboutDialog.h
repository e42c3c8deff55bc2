#pragma once

#include <QDialog>

class AppCommands;
class QLabel;

// The About panel: the application's icon, name and version, and one credits
// line "by <maker's domain>" that links to the maker's web site. The credits
// keep 12 px and the secondary text colour whatever the interface size.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(AppCommands &commands, QWidget *parent = nullptr);

    QLabel *creditsLabel() const { return m_credits; }

private:
    QLabel *m_credits = nullptr;
};
