#include "GalleryWindow.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

GalleryWindow::GalleryWindow(QWidget* parent)
    : QMainWindow(parent), m_navigation(new QListWidget), m_pages(new QStackedWidget)
{
    setWindowTitle(tr("ZQtUtil gallery"));
    m_navigation->setObjectName("navigation");
    m_navigation->setFixedWidth(180);

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(m_navigation);
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    connect(m_navigation, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    resize(980, 640);
}

void GalleryWindow::addPage(const QString& title, QWidget* page)
{
    m_navigation->addItem(title);
    m_pages->addWidget(page);
    if (m_navigation->currentRow() < 0)
        m_navigation->setCurrentRow(0);
}

bool GalleryWindow::writeScreenshots(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    bool allWritten = true;
    for (int row = 0; row < m_navigation->count(); ++row) {
        m_navigation->setCurrentRow(row);
        QApplication::processEvents();
        const QString name = QStringLiteral("%1-%2.png")
                                 .arg(row + 1, 2, 10, QLatin1Char('0'))
                                 .arg(m_navigation->item(row)->text().toLower().replace(' ', '-'));
        allWritten = grab().save(QDir(folder).filePath(name)) && allWritten;
    }
    return allWritten;
}
