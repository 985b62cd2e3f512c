#include "Util/ValidationInputDialog.h"

#include "Util/Compat/PatternValidator_p.h"
#include "Util/Failure.h"
#include "Util/FixWidgetStyle.h"
#include "Util/WindowPlacement.h"

#include <Base/Widget/LayoutController.h>
#include <Base/Widget/StyleHelpers.h>
#include <Base/Widget/ZBoxLayout.h>
#include <Base/Widget/ZFrame.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace Zelvan::Util {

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
        lineEdit->setObjectName("lineEdit");
        errorLabel->setObjectName("errorLabel");

        auto* contentLayout = new ZVBoxLayout(contentFrame);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
        contentLayout->addItems({
            LayoutHelpers::BoxItem(label, 0),
            LayoutHelpers::BoxItem(lineEdit, 0),
            LayoutHelpers::BoxItem(errorLabel, 0),
            LayoutHelpers::BoxItem(LayoutHelpers::SpacerPolicy::Expanding, 0),
        });
        auto* dialogLayout = new ZVBoxLayout(owner);
        dialogLayout->setContentsMargins(0, 0, 0, 0);
        dialogLayout->setSpacing(0);
        dialogLayout->autoFill();
    }

    const Check validator;
    const Check warningValidator;
    QDialog* dialog;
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
    connect(m_impl->lineEdit, &QLineEdit::textChanged, this, [this](const QString& changed) { check(changed); });
    m_impl->lineEdit->setText(text);

    ::Util::installLayoutController(this);
}

ValidationInputDialog::~ValidationInputDialog()
{
    delete m_impl;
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
    if (QPushButton* ok = m_impl->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(accepted);
    ::Util::applyStyleHint(m_impl->lineEdit, passed ? "normal" : "error");
}

QValidator* GetEmailValidator(QObject* parent)
{
    static const QString pattern = QStringLiteral(
        R"re([A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)re");
    return Compat::NewPatternValidator(pattern, parent);
}

QValidator* GetFilenameValidator(QObject* parent)
{
    static const QString pattern = QStringLiteral(R"re([^\s\\/|:<">\*?][^\\/|:<">\*?\t\r\n\v\f]*)re");
    return Compat::NewPatternValidator(pattern, parent);
}

} // namespace Zelvan::Util
