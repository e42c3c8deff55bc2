#pragma once

#include <QMainWindow>

// The application's main window. Until the sidebar, the notes list and the
// editor exist it holds a notice in their place.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
