#pragma once

/// @file
/// The input dialog that checks its text while it is typed, and two validators.

#include <Util/ZQtUtilExport.h>

#include <QDialog>

#include <functional>

class QValidator;

namespace Zelvan::Util {

/// Asks for one line of text and checks it while it is typed. `validator` decides whether
/// the text is acceptable: it enables OK and decides what inputText() returns.
/// `warningValidator`, asked only when `validator` accepts, can add a warning without
/// blocking OK. Both get the text with its white space simplified and a message, empty at
/// each check, that they may write for the user: it is shown under the line edit while
/// either check refuses, and the line edit's style hint is then "error" (else "normal").
/// The dialog's widgets are named "contentFrame", "buttonBox", "label", "lineEdit" and
/// "errorLabel"; OK is "okButton", Cancel "cancelButton". Its parent is
/// SpontaneousDialog::findParent(). Run it with exec() or open(): OK accepts, Cancel rejects.
/// OK is enabled only while `validator` accepts the text, from the starting text on.
///
/// As Qt's own input dialog: each time the dialog is shown the line edit has the focus,
/// with its text selected; the label is the line edit's buddy, so that a mnemonic in the
/// label ("&File name:") reaches it and assistive technology names it by the label (a
/// literal "&" in the label is written "&&"); the message shown under it is its accessible
/// description, announced when it changes. Without a style sheet the dialog has its
/// style's margins and spacing; with one (the application's, or one set on a widget the
/// dialog belongs to when it is built), none of its own, and the sheet spaces it.
/// A check may change the line edit's text (the new text is checked at once, and its
/// result is what shows); asked by inputText(), it may destroy the dialog, but not while
/// the text is being changed (the line edit does not survive that: use deleteLater()).
class ZQTUTIL_EXPORT ValidationInputDialog : public QDialog
{
    Q_OBJECT
public:
    /// A check: whether `text` passes; it may write a message for the user into `message`.
    using Check = std::function<bool(const QString& text, QString& message)>;

    /// `text` is the initial text, checked at once (an empty one too). Throws
    /// std::invalid_argument "Empty validation function" if either check is empty.
    ValidationInputDialog(const QString& title, const QString& labelText, const QString& text,
        const std::function<bool(const QString&, QString&)>& validator,
        const std::function<bool(const QString&, QString&)>& warningValidator);
    ~ValidationInputDialog() override;

    /// The text, simplified (trimmed, inner runs of white space made one space), if
    /// `validator` accepts it now; otherwise an empty text.
    QString inputText();

protected:
    /// Gives the line edit the focus, with its text selected.
    void showEvent(QShowEvent* event) override;

private:
    struct Impl;

    void check(const QString& text);

    // The widgets and the checks. Owned, deleted by the destructor. A plain pointer: a
    // standard-library member of an exported class has no DLL interface (MSVC's C4251).
    Impl* m_impl = nullptr;
};

/// A new validator of e-mail addresses (local part @ dot-separated domain labels that
/// neither begin nor end with a hyphen), owned by `parent` (by the caller when null).
/// A QRegExpValidator; built against Qt 6, which removed QRegExp, a
/// QRegularExpressionValidator of the same pattern.
ZQTUTIL_EXPORT QValidator* GetEmailValidator(QObject* parent);
/// A new validator of file names: no backslash, slash, | : < " > * ?, no white space but
/// inner spaces, and no space first. Owned by `parent` (by the caller when null).
/// A QRegExpValidator; built against Qt 6, a QRegularExpressionValidator of the same pattern.
ZQTUTIL_EXPORT QValidator* GetFilenameValidator(QObject* parent);

} // namespace Zelvan::Util
