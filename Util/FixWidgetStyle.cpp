/*
 * Prepares a widget tree for styling by setting properties, window flags, object names and style
 * hints. Apply is the entry point and its order matters: markPopups first sets the property that
 * treatRoundedWindow then reads on the root and on each descendant. Names and hints come next,
 * before the repolish of the menu or button they belong to. The s_buttonFixes table drives the
 * naming of buttons, so a further standard button needs only a row there.
 */
#include "Util/FixWidgetStyle.h"

#include <Base/Widget/LayoutController.h>
#include <Base/Widget/StyleHelpers.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QVariant>

namespace Zelvan::Util::FixWidgetStyle {

namespace {

const char* const s_roundedEdgesProperty = "roundedEdges";

struct ButtonFix
{
    QDialogButtonBox::StandardButton button;
    const char* objectName;
    const char* styleHint; // null: none
};

const ButtonFix s_buttonFixes[] = {
    {QDialogButtonBox::Ok, "okButton", "activeButton"},
    {QDialogButtonBox::Cancel, "cancelButton", nullptr},
    {QDialogButtonBox::Close, "closeButton", nullptr},
    {QDialogButtonBox::Yes, "yesButton", nullptr},
    {QDialogButtonBox::No, "noButton", nullptr},
    {QDialogButtonBox::RestoreDefaults, "restoreButton", "highlightedButton"},
};

void treatRoundedWindow(QWidget* widget)
{
    const QVariant roundedEdges = widget->property(s_roundedEdgesProperty);
    if (!roundedEdges.isValid() || !roundedEdges.toBool())
        return;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    // Qt hides a visible window when its flags change, so one already on screen has to be shown
    // again by the caller.
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
}

void markPopups(QWidget* widget)
{
    QList<QWidget*> popups;
    for (QMenu* menu : widget->findChildren<QMenu*>())
        popups.append(menu);
    // findChildren returns descendants only, so the root is tested separately.
    if (auto* menu = qobject_cast<QMenu*>(widget))
        popups.append(menu);
    QList<QComboBox*> comboBoxes = widget->findChildren<QComboBox*>();
    if (auto* comboBox = qobject_cast<QComboBox*>(widget))
        comboBoxes.append(comboBox);
    for (QComboBox* comboBox : comboBoxes) {
        // The view's window is the popup container the combo box creates on first use.
        if (QAbstractItemView* view = comboBox->view())
            popups.append(view->window());
    }
    for (QWidget* popup : popups)
        popup->setProperty(s_roundedEdgesProperty, true);
}

void fixButtonBox(QDialogButtonBox* buttonBox)
{
    ::Util::installLayoutController(buttonBox);
    for (const ButtonFix& fix : s_buttonFixes) {
        QPushButton* button = buttonBox->button(fix.button);
        if (!button)
            continue;
        if (button->objectName().isEmpty())
            button->setObjectName(fix.objectName);
        if (fix.styleHint)
            ::Util::applyStyleHint(button, fix.styleHint);
    }
    // Runs after the loop above so that the new names and hints are in place, and covers buttons
    // outside the table too.
    for (QAbstractButton* button : buttonBox->buttons())
        ::Util::repolishWidget(button);
}

} // namespace

void Apply(QWidget* widget)
{
    if (!widget)
        return;
    markPopups(widget);
    treatRoundedWindow(widget);
    // Listed only after markPopups, because asking a combo box for its view can create the popup
    // container, which must be in this list to be treated.
    for (QWidget* descendant : widget->findChildren<QWidget*>())
        treatRoundedWindow(descendant);

    widget->setWindowFlags(widget->windowFlags() & ~Qt::WindowContextHelpButtonHint);

    for (QMenu* menu : widget->findChildren<QMenu*>()) {
        QAction* action = menu->menuAction();
        // A menu named "edit" gives its action the name "action_edit".
        if (action->objectName().isEmpty())
            action->setObjectName("action_" + menu->objectName());
        ::Util::repolishWidget(menu);
    }
    for (QDialogButtonBox* buttonBox : widget->findChildren<QDialogButtonBox*>())
        fixButtonBox(buttonBox);
}

} // namespace Zelvan::Util::FixWidgetStyle
