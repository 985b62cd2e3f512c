#include "pages/SystemPage.h"

#include "ConsoleInfo.h"

#include <Util/SystemUtils.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Zelvan::Util;

SystemPage::SystemPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createFactsDemo());
    layout->addWidget(createWindowDemo());
    layout->addStretch();
}

SystemPage::~SystemPage()
{
    delete m_overlay; // a window of its own, not a child
}

QWidget* SystemPage::createFactsDemo()
{
    auto* box = new QGroupBox(tr("What the library finds (also: zqtutil-gallery --info)"));
    m_factsLayout = new QVBoxLayout(box);
    auto* refresh = new QPushButton(tr("Look again"));
    connect(refresh, &QPushButton::clicked, this, &SystemPage::showFacts);
    m_factsLayout->addWidget(refresh, 0, Qt::AlignLeft);
    showFacts();
    return box;
}

void SystemPage::showFacts()
{
    delete m_facts;
    m_facts = new QWidget;
    // The first section (the process, with its long path) on a row of its own, the
    // others side by side below it.
    auto* grid = new QGridLayout(m_facts);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<SystemFactSection> sections = collectSystemFacts();
    for (int index = 0; index < sections.size(); ++index) {
        auto* group = new QGroupBox(sections[index].title);
        auto* form = new QFormLayout(group);
        for (const SystemFact& fact : sections[index].facts) {
            auto* value = new QLabel(fact.value);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(fact.name, value);
        }
        if (index == 0)
            grid->addWidget(group, 0, 0, 1, qMax(1, sections.size() - 1));
        else
            grid->addWidget(group, 1, index - 1);
    }
    m_factsLayout->insertWidget(0, m_facts);
}

QWidget* SystemPage::createWindowDemo()
{
    auto* box = new QGroupBox(tr("Native windows"));
    auto* layout = new QVBoxLayout(box);

    auto* clicks = new QLabel(tr("No clicks yet."));
    m_target = new QPushButton(tr("Click me, through the overlay too"));
    m_target->setMinimumHeight(56);
    connect(m_target, &QPushButton::clicked, clicks,
        [clicks, count = 0]() mutable { clicks->setText(tr("%n click(s) arrived.", nullptr, ++count)); });

    m_overlayButton = new QPushButton(tr("Lay a click-through window over the button"));
    m_overlayState = new QLabel;
    connect(m_overlayButton, &QPushButton::clicked, this, &SystemPage::toggleOverlay);

    auto* cursor = new QPushButton(tr("Put the mouse cursor on the button"));
    connect(cursor, &QPushButton::clicked, this, [this] {
        const QPoint centre = m_target->mapToGlobal(m_target->rect().center());
        setCursorPosition(centre.x(), centre.y());
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_overlayButton);
    buttons->addWidget(cursor);
    buttons->addStretch();
    layout->addWidget(m_target);
    layout->addWidget(clicks);
    layout->addLayout(buttons);
    layout->addWidget(m_overlayState);
    return box;
}

void SystemPage::toggleOverlay()
{
    if (m_overlay && m_overlay->isVisible()) {
        m_overlay->hide();
        m_overlayButton->setText(tr("Lay a click-through window over the button"));
        m_overlayState->clear();
        return;
    }
    if (!m_overlay) {
        m_overlay = new QLabel(tr("A window on top that lets every click through"));
        m_overlay->setObjectName("clickThroughOverlay");
        m_overlay->setAlignment(Qt::AlignCenter);
        m_overlay->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    m_overlay->setGeometry(QRect(m_target->mapToGlobal(QPoint(0, 0)), m_target->size()));
    m_overlay->show();
    setIgnoresMouseEvents(m_overlay, true);
    m_overlayButton->setText(tr("Take the window away"));
    m_overlayState->setText(getIgnoresMouseEvents(m_overlay)
            ? tr("The window lets mouse input through to the button below.")
            : tr("Mouse input cannot pass through windows here (no X11 window)."));
}
