/*
 * Opens message boxes and input dialogs from buttons and reports on the page how each was closed.
 * The make functions build a box or dialog without showing it; the button handlers run it modally,
 * while takeExtraScreenshots() shows the same objects without waiting, so the pictures match what
 * the page opens. Boxes and dialogs are built anew each time and owned by a unique_ptr that ends
 * with the call. The answer of the "Don't ask again" question is kept outside the page under one
 * key, so its label is read afresh after whatever may change it.
 */
#include "pages/DialogsPage.h"

#include <Base/App/ILinksOpener.h>
#include <Util/FixWidgetStyle.h>
#include <Util/WindowPlacement.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

using Zelvan::Util::AlertBox;
using Zelvan::Util::ValidationInputDialog;

namespace {

// Where the gallery's settings keep the answer of its "Don't ask again" question.
const QString s_rememberedKey = QStringLiteral("gallery/savePlaylistOnClose");

// The gallery opens no browser: a clicked link is reported on the page instead.
class PageLinksOpener : public Zelvan::App::ILinksOpener
{
public:
    // The label is not owned, just watched.
    explicit PageLinksOpener(QLabel* report) : m_report(report) {}

    void OpenLink(const QString& link) override
    {
        // Once the label has been deleted the pointer is null, and a link is then dropped
        // silently.
        if (m_report)
            m_report->setText(QObject::tr("The application was asked to open %1").arg(link));
    }

private:
    // A QPointer because the opener is handed over as a shared_ptr, whose other holders may keep
    // it longer than the label lives.
    QPointer<QLabel> m_report;
};

// A check function that accepts what `validator` finds acceptable.
ValidationInputDialog::Check acceptedBy(std::shared_ptr<QValidator> validator, const QString& refusal)
{
    // The lambda shares ownership of the validator, so the validator lives as long as any copy of
    // the check.
    return [validator, refusal](const QString& text, QString& message) {
        // validate() takes the text and the cursor position by non-const reference and may change
        // them, so it works on a copy.
        QString candidate = text;
        int position = candidate.size();
        // Intermediate is refused just like Invalid: a text that could still become right with
        // more typing is not accepted yet.
        if (validator->validate(candidate, position) == QValidator::Acceptable)
            return true;
        message = refusal;
        return false;
    };
}

QString buttonName(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return QObject::tr("OK");
    case QMessageBox::Yes:
        return QObject::tr("Yes");
    case QMessageBox::No:
        return QObject::tr("No");
    case QMessageBox::Cancel:
        return QObject::tr("Cancel");
    case QMessageBox::Save:
        return QObject::tr("Save");
    case QMessageBox::Discard:
        return QObject::tr("Discard");
    // Retry, which the error box of makeAlert() offers, has no case of its own and is reported
    // with this text.
    default:
        return QObject::tr("another button");
    }
}

} // namespace

DialogsPage::DialogsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createAlertDemo());
    layout->addWidget(createInputDemo());
    layout->addWidget(createPopupDemo());
    layout->addStretch();
}

QWidget* DialogsPage::createAlertDemo()
{
    auto* box = new QGroupBox(tr("Alert box: the level gives title, icon and \"Level\" for the style sheet"));
    auto* layout = new QGridLayout(box);
    const std::pair<QString, AlertBox::Level> levels[] = {
        {tr("Information"), AlertBox::Information},
        {tr("Error"), AlertBox::Error},
        {tr("Question"), AlertBox::Question},
    };
    int column = 0;
    for (const auto& [title, level] : levels) {
        auto* open = new QPushButton(title);
        // The level is copied by an initialiser because C++17 does not let a lambda capture a
        // structured binding by name. The check boxes are read in makeAlert() at the click, not
        // here.
        connect(open, &QPushButton::clicked, this, [this, level = level] { showAlert(level); });
        layout->addWidget(open, 0, column++);
    }
    auto* learnMore = new QPushButton(tr("With a learn-more link"));
    // The temporary unique_ptr lives to the end of the statement, so the box exists until Exec()
    // has returned.
    connect(learnMore, &QPushButton::clicked, this, [this] { makeLearnMoreAlert()->Exec(); });
    layout->addWidget(learnMore, 0, column++);

    m_wide = new QCheckBox(tr("At least 460 pixels wide"));
    m_levelIcon = new QCheckBox(tr("Level icon"));
    m_levelIcon->setChecked(true);
    m_alertResult = new QLabel(tr("No box opened yet."));
    layout->addWidget(m_wide, 1, 0, 1, 2);
    layout->addWidget(m_levelIcon, 1, 2, 1, 2);
    // By now column is 4, three levels and the learn-more button, so the label spans the whole row
    // of buttons.
    layout->addWidget(m_alertResult, 2, 0, 1, column);

    auto* remembering = new QPushButton(tr("Close the playlist (offers \"Don't ask again\")"));
    auto* forget = new QPushButton(tr("Forget the answer"));
    m_remembered = new QLabel;
    connect(remembering, &QPushButton::clicked, this, &DialogsPage::askRemembering);
    // The stored answer goes first and the label is refreshed after it, or the page would still
    // name the answer just forgotten.
    connect(forget, &QPushButton::clicked, this, [this] {
        AlertBox::ForgetAnswer(s_rememberedKey);
        showRememberedAnswer();
    });
    layout->addWidget(remembering, 3, 0, 1, 2);
    layout->addWidget(forget, 3, 2);
    layout->addWidget(m_remembered, 4, 0, 1, column);
    // An answer may have been kept earlier, so the label starts from what is stored and not from a
    // fixed text.
    showRememberedAnswer();
    return box;
}

std::unique_ptr<AlertBox> DialogsPage::makeRememberingAlert()
{
    auto alert = std::make_unique<AlertBox>(AlertBox::Question, QString(),
        tr("Save the changes to the playlist before closing it?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window());
    // Discard loses the changes: it is never kept, so the user sees the question before
    // losing work. Save is kept when ticked, Cancel never.
    alert->SetDontAskAgain(s_rememberedKey, AlertBox::StoredAnswers::NonDestructive);
    return alert;
}

void DialogsPage::askRemembering()
{
    // Read before Exec(), which may itself store an answer. Read afterwards, an answer the user
    // has just given and ticked to keep would be reported as given without asking.
    const bool kept = AlertBox::GetStoredAnswer(s_rememberedKey) != QMessageBox::NoButton;
    const QMessageBox::StandardButton answer = makeRememberingAlert()->Exec();
    m_alertResult->setText(kept ? tr("Answered without asking: %1.").arg(buttonName(answer))
                                : tr("Closed with %1.").arg(buttonName(answer)));
    showRememberedAnswer();
}

// Reads the stored answer each time and keeps no copy in the page. NoButton stands for nothing
// kept.
void DialogsPage::showRememberedAnswer()
{
    const QMessageBox::StandardButton kept = AlertBox::GetStoredAnswer(s_rememberedKey);
    m_remembered->setText(kept == QMessageBox::NoButton
            ? tr("Nothing kept: the question is asked.")
            : tr("Kept in the settings: %1; the question is not asked again.").arg(buttonName(kept)));
}

QWidget* DialogsPage::createInputDemo()
{
    auto* box = new QGroupBox(tr("Input dialog, checked while typing"));
    auto* layout = new QGridLayout(box);
    auto* email = new QPushButton(tr("Ask for an e-mail address"));
    auto* filename = new QPushButton(tr("Ask for a file name"));
    // ask() gets a reference into a temporary unique_ptr, which lives until ask() has returned.
    // Each click builds a new dialog, so text typed earlier is not carried over.
    connect(email, &QPushButton::clicked, this, [this] { ask(*makeEmailDialog(QString())); });
    connect(filename, &QPushButton::clicked, this, [this] { ask(*makeFilenameDialog(tr("notes.txt"))); });
    m_inputResult = new QLabel(tr("Nothing asked yet."));
    layout->addWidget(email, 0, 0);
    layout->addWidget(filename, 0, 1);
    layout->addWidget(m_inputResult, 1, 0, 1, 2);
    return box;
}

QWidget* DialogsPage::createPopupDemo()
{
    auto* box = new QGroupBox(tr("Popups marked \"roundedEdges\" by the style fixer"));
    auto* layout = new QHBoxLayout(box);
    auto* combo = new QComboBox;
    combo->addItems({tr("Kilobytes"), tr("Megabytes"), tr("Gigabytes")});
    auto* menuButton = new QToolButton;
    menuButton->setText(tr("Actions"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // QToolButton::setMenu() does not take ownership, so the button is made the parent to have the
    // menu deleted with it. The member lets takeExtraScreenshots() open the same menu.
    m_actionsMenu = new QMenu(menuButton);
    m_actionsMenu->setObjectName("actionsMenu");
    m_actionsMenu->addAction(tr("Copy"));
    m_actionsMenu->addAction(tr("Paste"));
    menuButton->setMenu(m_actionsMenu);
    layout->addWidget(combo);
    layout->addWidget(menuButton);
    layout->addStretch();
    // Comes last, when the combo box and the button with its menu are already inside the box that
    // is passed.
    Zelvan::Util::FixWidgetStyle::Apply(box);
    return box;
}

// Reads both check boxes without testing them, so createAlertDemo() must have run. The box takes
// the options as they are ticked at this moment; later changes do not reach it.
std::unique_ptr<AlertBox> DialogsPage::makeAlert(AlertBox::Level level)
{
    // Empty until a case fills it, and used without a test after the switch: a further level needs
    // a case here before the page may pass it.
    std::unique_ptr<AlertBox> alert;
    switch (level) {
    case AlertBox::Information:
        alert = std::make_unique<AlertBox>(
            level, QString(), tr("The backup of 1,204 files is complete."), QMessageBox::Ok, window());
        break;
    case AlertBox::Error:
        alert = std::make_unique<AlertBox>(level, QString(), tr("The backup could not be written to the disc."),
            QMessageBox::Retry | QMessageBox::Cancel, window());
        alert->setInformativeText(tr("The disc is full."));
        break;
    case AlertBox::Question:
        alert = std::make_unique<AlertBox>(
            level, QString(), tr("Replace the existing backup?"), QMessageBox::Yes | QMessageBox::No, window());
        alert->addButton(tr("Delete it"), QMessageBox::DestructiveRole);
        break;
    }
    // Left unticked, no width is set at all and the box keeps the one it would have had.
    if (m_wide->isChecked())
        alert->SetWidth(460);
    alert->SetUseDefaultLevelIcon(m_levelIcon->isChecked());
    alert->SetSpacing(8);
    return alert;
}

std::unique_ptr<AlertBox> DialogsPage::makeLearnMoreAlert()
{
    // Starts from the ordinary information box, so the width and icon options ticked on the page
    // hold here too.
    std::unique_ptr<AlertBox> alert = makeAlert(AlertBox::Information);
    alert->SetLearnMoreLink(tr("<a href=\"https://example.org/help/backups\">Learn more about backups</a>"));
    // After the link: only labels that exist now hand their links over.
    alert->SetLinksOpener(std::make_shared<PageLinksOpener>(m_alertResult));
    return alert;
}

void DialogsPage::showAlert(AlertBox::Level level)
{
    const QMessageBox::StandardButton answer = makeAlert(level)->Exec();
    m_alertResult->setText(tr("Closed with %1.").arg(buttonName(answer)));
}

std::unique_ptr<ValidationInputDialog> DialogsPage::makeEmailDialog(const QString& text)
{
    // Created without a parent, so that the shared_ptr is the sole owner; a QObject parent would
    // delete the validator as well.
    const std::shared_ptr<QValidator> email(Zelvan::Util::GetEmailValidator(nullptr));
    auto warnAboutExamples = [](const QString& address, QString& message) {
        static const QRegularExpression exampleDomain("@example\\.(com|org|net)$");
        if (!exampleDomain.match(address).hasMatch())
            return true;
        message = tr("Addresses at example domains never receive mail.");
        return false;
    };
    // The validator's check comes first and judges the form of the address; the second looks at
    // its domain. Both report in the same way, true for no objection or false with a message.
    auto dialog = std::make_unique<ValidationInputDialog>(tr("Newsletter"), tr("Your e-mail address:"), text,
        acceptedBy(email, tr("This is not an e-mail address yet.")), warnAboutExamples);
    dialog->setMinimumWidth(380);
    return dialog;
}

std::unique_ptr<ValidationInputDialog> DialogsPage::makeFilenameDialog(const QString& text)
{
    const std::shared_ptr<QValidator> filename(Zelvan::Util::GetFilenameValidator(nullptr));
    auto warnWithoutExtension = [](const QString& name, QString& message) {
        // The position must be above 0, so a leading dot does not count as an extension:
        // "notes.txt" gives 5 and passes, ".profile" gives 0 and "notes" gives -1, and both get
        // the message.
        if (name.lastIndexOf('.') > 0)
            return true;
        message = tr("Without an extension, other programs may not know how to open it.");
        return false;
    };
    auto dialog = std::make_unique<ValidationInputDialog>(tr("Save as"), tr("File name:"), text,
        acceptedBy(filename, tr("A file name cannot start with a space or hold \\ / | : < \" > * ?")),
        warnWithoutExtension);
    dialog->setMinimumWidth(380);
    return dialog;
}

// The dialog stays with the caller, which must keep it alive during the call. The text is read
// after the dialog has closed and only when it was accepted; every other result counts as
// cancelled.
void DialogsPage::ask(ValidationInputDialog& dialog)
{
    if (Zelvan::Util::ExecDialogInCenterWindow(&dialog, window()) == QDialog::Accepted)
        m_inputResult->setText(tr("You entered \"%1\".").arg(dialog.inputText()));
    else
        m_inputResult->setText(tr("Cancelled."));
}

// Takes pictures of windows that appear only on a click. They are shown and not run modally,
// because take() has to be called while the window is open.
void DialogsPage::takeExtraScreenshots(const Take& take)
{
    const std::pair<const char*, AlertBox::Level> levels[] = {
        {"information", AlertBox::Information},
        {"error", AlertBox::Error},
        {"question", AlertBox::Question},
    };
    // Each box goes at the end of its round, before the next level is built. The name becomes the
    // first argument of take(), so it has to differ from one picture to the next.
    for (const auto& [name, level] : levels) {
        const std::unique_ptr<AlertBox> alert = makeAlert(level);
        alert->Show(false);
        take(name, alert.get());
    }
    const std::unique_ptr<AlertBox> learnMore = makeLearnMoreAlert();
    learnMore->Show(false);
    take("learn-more", learnMore.get());
    const std::unique_ptr<AlertBox> remembering = makeRememberingAlert();
    remembering->Show(false);
    take("dont-ask-again", remembering.get());

    // Made in pairs, one text that passes both checks and one that draws a message. "annual
    // report.txt" has its dot at position 13, while "annual report" has none and gets the hint
    // about the extension; "jane.doe@@example" has one "@" too many for an address.
    const std::pair<const char*, std::unique_ptr<ValidationInputDialog>> inputs[] = {
        {"input-email", makeEmailDialog(tr("jane.doe@mail.example.eu"))},
        {"input-email-error", makeEmailDialog(tr("jane.doe@@example"))},
        {"input-filename", makeFilenameDialog(tr("annual report.txt"))},
        {"input-filename-error", makeFilenameDialog(tr("annual report"))},
    };
    // The four dialogs live until the function returns, so each is hidden after its picture to
    // keep it out of the next.
    for (const auto& [name, dialog] : inputs) {
        dialog->show();
        take(name, dialog.get());
        dialog->hide();
    }

    // popup() returns at once, unlike exec(), so the menu is still open when the picture is taken.
    // It opens at the page's top left corner.
    m_actionsMenu->popup(mapToGlobal(QPoint(0, 0)));
    take("menu", m_actionsMenu);
    m_actionsMenu->hide();
}
