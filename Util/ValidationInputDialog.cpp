#include "Util/ValidationInputDialog.h"

#include "Util/Compat/PatternValidator_p.h"
#include "Util/Failure.h"
#include "Util/FixWidgetStyle.h"
#include "Util/WindowPlacement.h"

#include <Base/Widget/LayoutController.h>
#include <Base/Widget/StyleHelpers.h>
#include <Base/Widget/ZBoxLayout.h>
#include <Base/Widget/ZFrame.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace Zelvan::Util {

namespace {

// Whether a style sheet styles `widget`: the application's, or one set on the widget or a
// widget it belongs to.
bool styledBySheet(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (!widget->styleSheet().isEmpty())
            return true;
    }
    return !qApp->styleSheet().isEmpty();
}

} // namespace

struct ValidationInputDialog::Impl
{
    Impl(QDialog* owner, Check validatorToUse, Check warningValidatorToUse)
        : validator(std::move(validatorToUse)),
          warningValidator(std::move(warningValidatorToUse)),
          dialog(owner),
          contentFrame(new ZFrame(owner, Qt::WindowFlags())),
          buttonBox(new QDialogButtonBox(owner)),
          label(new QLabel(contentFrame)),
          lineEdit(new QLineEdit(contentFrame)),
          errorLabel(new QLabel(contentFrame))
    {
        contentFrame->setObjectName("contentFrame");
        buttonBox->setObjectName("buttonBox");
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        label->setObjectName("label");
        label->setWordWrap(true);
        label->setText(QCoreApplication::translate("ValidationInputDialog", "Input string:"));
        // As in Qt's own input dialog: the label's mnemonic reaches the field, and the field
        // is named by the label for assistive technology.
        label->setBuddy(lineEdit);
        lineEdit->setObjectName("lineEdit");
        errorLabel->setObjectName("errorLabel");

        auto* contentLayout = new ZVBoxLayout(contentFrame);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->addItems({
            LayoutHelpers::BoxItem(label, 0),
            LayoutHelpers::BoxItem(lineEdit, 0),
            LayoutHelpers::BoxItem(errorLabel, 0),
            LayoutHelpers::BoxItem(LayoutHelpers::SpacerPolicy::Expanding, 0),
        });
        auto* dialogLayout = new ZVBoxLayout(owner);
        // A style sheet spaces the dialog through the margins and paddings it gives the
        // widgets; without one, the style's own margins and spacing keep the contents apart
        // and off the window's edges.
        if (styledBySheet(owner)) {
            contentLayout->setSpacing(0);
            dialogLayout->setContentsMargins(0, 0, 0, 0);
            dialogLayout->setSpacing(0);
        }
        dialogLayout->autoFill();
    }

    const Check validator;
    const Check warningValidator;
    QDialog* dialog;
    // Must stay declared before the labels and the line edit: members are initialized in
    // declaration order, and those take this frame as their parent.
    ZFrame* contentFrame;
    QDialogButtonBox* buttonBox;
    QLabel* label;
    QLineEdit* lineEdit;
    QLabel* errorLabel;
};

ValidationInputDialog::ValidationInputDialog(const QString& title, const QString& labelText, const QString& text,
    const std::function<bool(const QString&, QString&)>& validator,
    const std::function<bool(const QString&, QString&)>& warningValidator)
    : QDialog(SpontaneousDialog::findParent(), Qt::WindowFlags())
{
    // Called from the line edit's signal, an empty function would end the program.
    if (!validator || !warningValidator)
        ZQTUTIL_THROW_INVALID_ARGUMENT("Empty validation function");

    m_impl = new Impl(this, validator, warningValidator);
    FixWidgetStyle::Apply(this);

    setWindowTitle(title);
    m_impl->label->setText(labelText);
    m_impl->errorLabel->hide();

    connect(m_impl->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_impl->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_impl->lineEdit->setText(text);
    connect(m_impl->lineEdit, &QLineEdit::textChanged, this, [this](const QString& changed) { check(changed); });
    // The starting text is checked whatever it is: setting an empty text changes nothing,
    // and would leave OK enabled for a text the check refuses.
    check(m_impl->lineEdit->text());

    ::Util::installLayoutController(this);
}

ValidationInputDialog::~ValidationInputDialog()
{
    delete m_impl;
}

void ValidationInputDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Typing goes into the field at once and replaces the starting text.
    m_impl->lineEdit->setFocus(Qt::OtherFocusReason);
    m_impl->lineEdit->selectAll();
}

QString ValidationInputDialog::inputText()
{
    const QString text = m_impl->lineEdit->text().simplified();
    QString message;
    // A copy runs: the check may destroy the dialog.
    return Check(m_impl->validator)(text, message) ? text : QString();
}

void ValidationInputDialog::check(const QString& text)
{
    const QString simplified = text.simplified();
    QString message;
    // Copies run, and the dialog is looked at again after each: a check may destroy it, or
    // change the text, whose own check has then shown its result already.
    const QPointer<ValidationInputDialog> self(this);
    const auto stillChecking = [&] { return self && m_impl->lineEdit->text() == text; };
    const bool accepted = Check(m_impl->validator)(simplified, message);
    if (!stillChecking())
        return;
    // The warning check may add to or replace the first check's message.
    const bool passed = accepted && Check(m_impl->warningValidator)(simplified, message);
    if (!stillChecking())
        return;

    m_impl->errorLabel->setText(message);
    m_impl->errorLabel->setVisible(!passed);
    // The field's description is the message it shows; setting it announces the change
    // (QAccessible::DescriptionChanged), once per change rather than once per key.
    const QString description = passed ? QString() : message;
    if (m_impl->lineEdit->accessibleDescription() != description)
        m_impl->lineEdit->setAccessibleDescription(description);
    if (QPushButton* ok = m_impl->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(accepted);
    ::Util::applyStyleHint(m_impl->lineEdit, passed ? "normal" : "error");
}

QValidator* GetEmailValidator(QObject* parent)
{
    // The part before the @ may contain dots, but not at its ends or two in a row. The domain
    // needs at least one dot, so "a@b" does not match, and each of its labels starts and ends with
    // a letter or digit.
    static const QString pattern = QStringLiteral(
        R"re([A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)re");
    return Compat::NewPatternValidator(pattern, parent);
}

QValidator* GetFilenameValidator(QObject* parent)
{
    // The first character may not be whitespace, while later ones may be a space but not a tab or
    // line break: "a b" matches, " a" and an empty name do not.
    static const QString pattern = QStringLiteral(R"re([^\s\\/|:<">\*?][^\\/|:<">\*?\t\r\n\v\f]*)re");
    return Compat::NewPatternValidator(pattern, parent);
}

} // namespace Zelvan::Util
