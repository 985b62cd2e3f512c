/*
 * Helpers for widgets whose look comes from style sheets: a spacer frame, and a refresh of the
 * style after names or properties change. Null widgets are tolerated throughout.
 */
#include "Base/Widget/StyleHelpers.h"

#include <QFrame>
#include <QStyle>
#include <QVariant>

QFrame* Util::createSpacer(QWidget* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    auto* spacer = new QFrame(parent);
    spacer->setObjectName(name);
    spacer->setFrameShape(QFrame::NoFrame);
    // Mouse events pass through to what lies beneath.
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    return spacer;
}

void Util::repolishWidget(QWidget* widget)
{
    if (!widget)
        return;
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

void Util::applyStyleHint(QWidget* widget, const QString& hint)
{
    if (!widget)
        return;
    // Set before repolishing, because property selectors are evaluated when the widget is
    // polished.
    widget->setProperty("styleHint", QVariant(hint));
    repolishWidget(widget);
}
