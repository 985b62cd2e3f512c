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

struct ValidationInputDialog::Widgets
{
    explicit Widgets(QDialog* owner)
        : dialog(owner),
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

    m_widgets = std::make_unique<Widgets>(this);
    m_validator = validator;
    m_warningValidator = warningValidator;
    FixWidgetStyle::Apply(this);

    setWindowTitle(title);
    m_widgets->label->setText(labelText);
    m_widgets->errorLabel->hide();

    connect(m_widgets->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_widgets->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_widgets->lineEdit->setText(text);
    connect(m_widgets->lineEdit, &QLineEdit::textChanged, this, [this](const QString& changed) { check(changed); });
    // The starting text is checked whatever it is: setting an empty text changes nothing,
    // and would leave OK enabled for a text the check refuses.
    check(m_widgets->lineEdit->text());

    ::Util::installLayoutController(this);
}

ValidationInputDialog::~ValidationInputDialog() = default;

void ValidationInputDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Typing goes into the field at once and replaces the starting text.
    m_widgets->lineEdit->setFocus(Qt::OtherFocusReason);
    m_widgets->lineEdit->selectAll();
}

QString ValidationInputDialog::inputText()
{
    const QString text = m_widgets->lineEdit->text().simplified();
    QString message;
    // A copy runs: the check may destroy the dialog.
    return Check(m_validator)(text, message) ? text : QString();
}

void ValidationInputDialog::check(const QString& text)
{
    const QString simplified = text.simplified();
    QString message;
    // Copies run, and the dialog is looked at again after each: a check may destroy it, or
    // change the text, whose own check has then shown its result already.
    const QPointer<ValidationInputDialog> self(this);
    const auto stillChecking = [&] { return self && m_widgets->lineEdit->text() == text; };
    const bool accepted = Check(m_validator)(simplified, message);
    if (!stillChecking())
        return;
    // The warning check may add to or replace the first check's message.
    const bool passed = accepted && Check(m_warningValidator)(simplified, message);
    if (!stillChecking())
        return;

    m_widgets->errorLabel->setText(message);
    m_widgets->errorLabel->setVisible(!passed);
    // The field's description is the message it shows; setting it announces the change
    // (QAccessible::DescriptionChanged), once per change rather than once per key.
    const QString description = passed ? QString() : message;
    if (m_widgets->lineEdit->accessibleDescription() != description)
        m_widgets->lineEdit->setAccessibleDescription(description);
    if (QPushButton* ok = m_widgets->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(accepted);
    ::Util::applyStyleHint(m_widgets->lineEdit, passed ? "normal" : "error");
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
