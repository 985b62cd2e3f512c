#pragma once

#include <QMainWindow>

class QListWidget;
class QStackedWidget;

// The showcase's main window: a list of pages on the left, the chosen page on the right.
class GalleryWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget* parent = nullptr);

    void addPage(const QString& title, QWidget* page);

    // Shows each page in turn and writes it as "<number>-<title>.png" into `folder`, and
    // the extra pictures of pages that offer them (ExtraScreenshots) as
    // "<number>-<title>-<name>.png"; false if a picture could not be written.
    bool writeScreenshots(const QString& folder);

private:
    QListWidget* m_navigation;
    QStackedWidget* m_pages;
};
