/*
 * Shows one page at a time beside a list of their titles, and can save each page as a picture. The
 * row in the list is also the page's index in the stack, and both the switching of pages and the
 * pictures rely on that.
 */
#include "GalleryWindow.h"

#include "ExtraScreenshots.h"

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

// Adds to the list and the stack together to keep their indexes equal. The first page added
// becomes the current one.
void GalleryWindow::addPage(const QString& title, QWidget* page)
{
    m_navigation->addItem(title);
    m_pages->addWidget(page);
    if (m_navigation->currentRow() < 0)
        m_navigation->setCurrentRow(0);
}

namespace {

// Layouts are fitted and dialogs finish their layout on later passes of the event loop;
// a picture is taken once the widget's size has stayed the same for a few passes.
void settle(QWidget* widget)
{
    QSize last;
    // `last` starts as an invalid size, so at least four passes run; the limit of 100 ends the
    // wait for a widget that keeps changing.
    for (int pass = 0, unchanged = 0; pass < 100 && unchanged < 3; ++pass) {
        QCoreApplication::processEvents();
        unchanged = widget->size() == last ? unchanged + 1 : 0;
        last = widget->size();
    }
}

} // namespace

bool GalleryWindow::writeScreenshots(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    bool allWritten = true;
    for (int row = 0; row < m_navigation->count(); ++row) {
        m_navigation->setCurrentRow(row);
        settle(this);
        // The third page, "Text and units", becomes "03-text-and-units".
        const QString base = QStringLiteral("%1-%2")
                                 .arg(row + 1, 2, 10, QLatin1Char('0'))
                                 .arg(m_navigation->item(row)->text().toLower().replace(' ', '-'));
        // save() stands before the && so that one failure does not stop later pictures from being
        // written.
        allWritten = grab().save(QDir(folder).filePath(base + ".png")) && allWritten;

        if (auto* extra = dynamic_cast<ExtraScreenshots*>(m_pages->widget(row))) {
            extra->takeExtraScreenshots([&](const QString& name, QWidget* widget) {
                settle(widget);
                allWritten = widget->grab().save(QDir(folder).filePath(base + "-" + name + ".png")) && allWritten;
            });
        }
    }
    return allWritten;
}
