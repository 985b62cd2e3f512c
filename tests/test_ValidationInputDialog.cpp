/*
 * Tests a dialog that asks for a line of text and judges it with two caller-supplied checks, along
 * with the factories for its e-mail and file name validators. Text from the constructor or the
 * line edit goes simplified to the first check; if that accepts, the warning check may add to the
 * message, and the outcome shows in the OK button, the error label and a style property. Most
 * tests script both checks and reach the child widgets by object name. The last part shows the
 * dialog and uses it by keyboard, accessibility interface, screen scale, direction and palette.
 */
#include <Util/ValidationInputDialog.h>

#include "support/DialogViews.h"

#include <Base/Widget/LayoutController.h>
#include <Base/Widget/ZBoxLayout.h>
#include <Base/Widget/ZFrame.h>

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QValidator>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Zelvan::Util::GetEmailValidator;
using Zelvan::Util::GetFilenameValidator;
using Zelvan::Util::ValidationInputDialog;

namespace {

// Two check functions whose answers a test sets, and what they were asked.
struct Checks
{
    // These answers are read when a check runs, so changing them affects the next run and not the
    // state already shown.
    bool accept = true;
    QString acceptMessage;
    bool warningAccepts = true;
    QString warningAppends;

    std::vector<QString> asked;        // texts the first check saw
    std::vector<QString> warningAsked; // texts the warning check saw

    // The returned function keeps a pointer to this object, so a Checks must outlive the dialog
    // that uses it; the tests declare it first.
    ValidationInputDialog::Check validator()
    {
        return [this](const QString& text, QString& message) {
            EXPECT_TRUE(message.isEmpty()) << "each check run starts with an empty message";
            asked.push_back(text);
            message = acceptMessage;
            return accept;
        };
    }
    ValidationInputDialog::Check warning()
    {
        return [this](const QString& text, QString& message) {
            warningAsked.push_back(text);
            // Appends and does not assign, because the message still holds what the first check
            // wrote: "Note." plus " Unusual" becomes "Note. Unusual".
            message += warningAppends;
            return warningAccepts;
        };
    }
};

// Collects the child widgets by object name, so renaming one in the dialog breaks these tests. The
// pointers are borrowed from the dialog and dangle once it is gone.
struct DialogParts
{
    explicit DialogParts(ValidationInputDialog& dialog)
        : contentFrame(dialog.findChild<ZFrame*>("contentFrame")),
          buttonBox(dialog.findChild<QDialogButtonBox*>("buttonBox")),
          label(dialog.findChild<QLabel*>("label")),
          lineEdit(dialog.findChild<QLineEdit*>("lineEdit")),
          errorLabel(dialog.findChild<QLabel*>("errorLabel")),
          ok(buttonBox ? buttonBox->button(QDialogButtonBox::Ok) : nullptr),
          cancel(buttonBox ? buttonBox->button(QDialogButtonBox::Cancel) : nullptr)
    {}

    // A child that is not found is null, so a test that doubts the tree asks this before it uses
    // the pointers.
    bool complete() const { return contentFrame && buttonBox && label && lineEdit && errorLabel && ok && cancel; }
    QString hint() const { return lineEdit->property("styleHint").toString(); }

    ZFrame* contentFrame;
    // Must stay declared before the two buttons: members are initialised in declaration order, and
    // the buttons are fetched from this box.
    QDialogButtonBox* buttonBox;
    QLabel* label;
    QLineEdit* lineEdit;
    QLabel* errorLabel;
    QPushButton* ok;
    QPushButton* cancel;
};

bool hasLayoutController(const QWidget* widget)
{
    // Limited to direct children, so that a controller of the nested button box does not count as
    // the dialog's own.
    return widget->findChild<LayoutController*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace

TEST(ValidationInputDialog, BuildsItsNamedWidgetTree)
{
    Checks checks;
    ValidationInputDialog dialog("Rename", "New name:", QString(), checks.validator(), checks.warning());
    // Without its own Q_OBJECT macro the class would report the name of its base here.
    EXPECT_STREQ(dialog.metaObject()->className(), "Zelvan::Util::ValidationInputDialog");
    EXPECT_EQ(dialog.windowTitle(), "Rename");
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(hasLayoutController(&dialog));

    const DialogParts parts(dialog);
    ASSERT_TRUE(parts.complete());
    EXPECT_EQ(parts.contentFrame->parentWidget(), &dialog);
    EXPECT_EQ(parts.buttonBox->parentWidget(), &dialog);
    // The casts give the list one element type, since a label and a line edit are different
    // pointer types.
    for (QWidget* inFrame : {static_cast<QWidget*>(parts.label), static_cast<QWidget*>(parts.lineEdit),
             static_cast<QWidget*>(parts.errorLabel)})
        EXPECT_EQ(inFrame->parentWidget(), parts.contentFrame);
    EXPECT_EQ(parts.label->text(), "New name:");
    EXPECT_TRUE(parts.label->wordWrap());
    EXPECT_TRUE(parts.errorLabel->isHidden());

    EXPECT_EQ(parts.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(hasLayoutController(parts.buttonBox));
    EXPECT_EQ(parts.ok->objectName(), "okButton");
    EXPECT_EQ(parts.ok->property("styleHint").toString(), "activeButton");
    EXPECT_EQ(parts.cancel->objectName(), "cancelButton");

    auto* content = qobject_cast<ZVBoxLayout*>(parts.contentFrame->layout());
    ASSERT_NE(content, nullptr);
    // The inner layout adds no margin of its own; the outer one carries the distance to the
    // window's edge.
    EXPECT_EQ(content->contentsMargins(), QMargins());
    ASSERT_EQ(content->count(), 4);
    EXPECT_EQ(content->itemAt(0)->widget(), parts.label);
    EXPECT_EQ(content->itemAt(1)->widget(), parts.lineEdit);
    EXPECT_EQ(content->itemAt(2)->widget(), parts.errorLabel);
    // The fourth item is a vertical stretch, which takes up spare height below the error label so
    // that the field need not move away from its label.
    ASSERT_NE(content->itemAt(3)->spacerItem(), nullptr);
    EXPECT_TRUE(content->itemAt(3)->expandingDirections() & Qt::Vertical);

    auto* outer = qobject_cast<ZVBoxLayout*>(dialog.layout());
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->count(), 2);
    EXPECT_EQ(outer->itemAt(0)->widget(), parts.contentFrame);
    EXPECT_EQ(outer->itemAt(1)->widget(), parts.buttonBox);
}

TEST(ValidationInputDialog, TheStyleSpacesItUnlessAStyleSheetDoes)
{
    struct Row
    {
        const char* name;
        const char* applicationSheet;
        const char* parentSheet;
        bool styleSpaces;
    };
    // A style sheet on either the application or the parent window turns the style's margins and
    // spacing into 0, leaving the distances to the sheet.
    const Row rows[] = {
        {"no style sheet", "", "", true},
        {"the application's style sheet", "QLabel { color: black; }", "", false},
        {"a style sheet of the window it belongs to", "", "QLabel { color: black; }", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The dialog belongs to the active window, which headless Weston never names.
        if (*row.parentSheet && QGuiApplication::platformName() == "wayland")
            continue;
        // Set before the dialog is built and cleared at the end of the row, because the sheet
        // belongs to the application object shared with the other tests.
        qApp->setStyleSheet(row.applicationSheet);
        QWidget window;
        window.setStyleSheet(row.parentSheet);
        window.show();
        window.activateWindow();
        // Waits for activation just in the row with a parent sheet: the dialog must find that
        // window active to become its child and see the sheet.
        ASSERT_TRUE(*row.parentSheet == '\0' || QTest::qWaitForWindowActive(&window));
        Checks checks;
        ValidationInputDialog dialog("Title", "Label", QString(), checks.validator(), checks.warning());
        const QStyle* style = dialog.style();
        const QMargins styleMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog),
            style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, &dialog),
            style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &dialog),
            style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &dialog));
        const int styleSpacing = style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &dialog);
        // With a style margin of 0 the two expected outcomes would be equal and the rows could not
        // tell them apart.
        ASSERT_GT(styleMargins.left(), 0);
        const DialogParts parts(dialog);
        EXPECT_EQ(dialog.layout()->contentsMargins(), row.styleSpaces ? styleMargins : QMargins());
        EXPECT_EQ(dialog.layout()->spacing(), row.styleSpaces ? styleSpacing : 0);
        EXPECT_EQ(parts.contentFrame->layout()->spacing(), row.styleSpaces ? styleSpacing : 0);
        qApp->setStyleSheet(QString());
    }
}

namespace {

// One starting text with the first check's answer, followed by what the dialog must show before
// anything is typed.
struct StartRow
{
    const char* name;
    const char* text;
    bool accept;
    const char* message;
    // expected
    const char* checked;
    bool okEnabled;
    const char* hint;
};

// GoogleTest finds this by the row's namespace and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const StartRow& row, std::ostream* os)
{
    *os << row.name;
}

class StartingText : public ::testing::TestWithParam<StartRow>
{
};

} // namespace

TEST_P(StartingText, IsCheckedWhateverItIs)
{
    const StartRow& row = GetParam();
    Checks checks;
    // The answers are set before the dialog exists, because its constructor already runs the
    // checks.
    checks.accept = row.accept;
    checks.acceptMessage = row.message;
    ValidationInputDialog dialog("Title", "Label", row.text, checks.validator(), checks.warning());
    const DialogParts parts(dialog);
    EXPECT_EQ(checks.asked, std::vector<QString>{row.checked}) << "checked once, simplified";
    EXPECT_EQ(parts.lineEdit->text(), row.text) << "the line edit keeps what was given";
    EXPECT_EQ(parts.ok->isEnabled(), row.okEnabled);
    EXPECT_EQ(parts.errorLabel->isHidden(), row.accept);
    EXPECT_EQ(parts.errorLabel->text(), row.message);
    EXPECT_EQ(parts.hint(), row.hint);

    // Shows that the check stays connected to the field after the starting text was judged.
    parts.lineEdit->setText("x");
    EXPECT_EQ(checks.asked.back(), "x");
}

// An empty text is checked like any other. "  ab " reaches the check as "ab" while the field still
// shows the spaces.
INSTANTIATE_TEST_SUITE_P(ValidationInputDialog, StartingText,
    ::testing::Values(StartRow{"EmptyAndRefused", "", false, "A name, please.", "", false, "error"},
        StartRow{"Valid", "notes.txt", true, "", "notes.txt", true, "normal"},
        StartRow{"Invalid", "  ab ", false, "Too short", "ab", false, "error"}),
    [](const ::testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

namespace {

// One pair of scripted answers for an edit, followed by the expected state of the dialog and the
// text it returns.
struct CheckRow
{
    const char* name;
    bool accept;
    const char* acceptMessage;
    bool warningAccepts;
    const char* warningAppends;
    // expected
    bool warningAsked;
    // Follows the first check alone: a refused warning leaves the OK button enabled.
    bool okEnabled;
    // True if either check refuses, so a warning is shown in the same label as an error.
    bool errorShown;
    const char* errorText;
    const char* hint;
    const char* inputText;
};

void PrintTo(const CheckRow& row, std::ostream* os)
{
    *os << row.name;
}

class CheckRun : public ::testing::TestWithParam<CheckRow>
{
};

} // namespace

TEST_P(CheckRun, ReflectsTheLastChecks)
{
    const CheckRow& row = GetParam();
    Checks checks;
    ValidationInputDialog dialog("Title", "Label", QString(), checks.validator(), checks.warning());
    const DialogParts parts(dialog);
    // Forgets the run for the empty starting text, so the lists below hold just what the edit
    // causes.
    checks.asked.clear();
    checks.warningAsked.clear();
    checks.accept = row.accept;
    checks.acceptMessage = row.acceptMessage;
    checks.warningAccepts = row.warningAccepts;
    checks.warningAppends = row.warningAppends;

    // Simplifying trims both ends and turns the inner run of blanks and tab into one space, giving
    // "two words".
    parts.lineEdit->setText("  two \t  words ");
    EXPECT_EQ(checks.asked, std::vector<QString>{"two words"});
    // The warning check is asked after the first one accepts, and not at all if that one refuses.
    EXPECT_EQ(checks.warningAsked, row.warningAsked ? std::vector<QString>{"two words"} : std::vector<QString>{});
    EXPECT_EQ(parts.ok->isEnabled(), row.okEnabled);
    EXPECT_EQ(!parts.errorLabel->isHidden(), row.errorShown);
    EXPECT_EQ(parts.errorLabel->text(), row.errorText);
    EXPECT_EQ(parts.hint(), row.hint);
    // Has to come after the comparison of the asked texts, since this call adds a second entry. A
    // text refused by the first check is returned as an empty string.
    EXPECT_EQ(dialog.inputText(), row.inputText);
    EXPECT_EQ(checks.asked.size(), 2u) << "inputText asks the first check again";
}

// In the first row " (warning)" must not appear, as the second check is not reached. In the third,
// the first check accepts and leaves "Note.", the warning appends " Unusual" and refuses, so the
// label shows both while OK stays enabled. In the last, "Fine" is stored in the label but the
// label stays hidden, because nothing was refused.
INSTANTIATE_TEST_SUITE_P(ValidationInputDialog, CheckRun,
    ::testing::Values(
        CheckRow{"FirstRefuses", false, "Not valid", true, " (warning)", false, false, true, "Not valid", "error", ""},
        CheckRow{"WarningRefuses", true, "", false, "Unusual", true, true, true, "Unusual", "error", "two words"},
        CheckRow{"WarningAddsToTheMessage", true, "Note.", false, " Unusual", true, true, true, "Note. Unusual",
            "error", "two words"},
        CheckRow{"BothAccept", true, "Fine", true, "", true, true, false, "Fine", "normal", "two words"}),
    [](const ::testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.name); });

TEST(ValidationInputDialog, AnotherEditShowsOnlyTheLatestRun)
{
    Checks checks;
    ValidationInputDialog dialog("Title", "Label", QString(), checks.validator(), checks.warning());
    const DialogParts parts(dialog);
    checks.accept = false;
    checks.acceptMessage = "Bad";
    parts.lineEdit->setText("bad");
    ASSERT_EQ(parts.hint(), "error");

    // The second run must undo each trace of the first: disabled button, visible label, message
    // text and style property.
    checks.accept = true;
    checks.acceptMessage.clear();
    parts.lineEdit->setText("good");
    EXPECT_TRUE(parts.ok->isEnabled());
    EXPECT_TRUE(parts.errorLabel->isHidden());
    EXPECT_EQ(parts.errorLabel->text(), "");
    EXPECT_EQ(parts.hint(), "normal");
}

TEST(ValidationInputDialog, OkAcceptsAndCancelRejects)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        Checks checks;
        ValidationInputDialog dialog("Title", "Label", "text", checks.validator(), checks.warning());
        const DialogParts parts(dialog);
        // open() returns at once, where exec() would block until the dialog closes and the click
        // below could not be made.
        dialog.open();
        (ok ? parts.ok : parts.cancel)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(ValidationInputDialog, TheActiveWindowIsItsParent)
{
    if (QGuiApplication::platformName() == "wayland")
        GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Checks checks;
    // No parent is passed; the dialog picks the active window itself, so that window has to be
    // active before this line.
    ValidationInputDialog dialog("Title", "Label", QString(), checks.validator(), checks.warning());
    EXPECT_EQ(dialog.parentWidget(), &window);
    EXPECT_TRUE(dialog.isWindow());
}

TEST(ValidationInputDialog, EmptyCheckFunctionsAreRefused)
{
    Checks checks;
    EXPECT_THROW(ValidationInputDialog("Title", "Label", "text", nullptr, checks.warning()), std::invalid_argument);
    // Caught by hand because EXPECT_THROW cannot look at the message.
    try {
        ValidationInputDialog("Title", "Label", "text", checks.validator(), nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        // rfind with position 0 tests for a prefix; whatever follows the first line of the message
        // is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Empty validation function\n", 0), 0u) << error.what();
    }
}

namespace {

struct PatternRow
{
    const char* name;
    // The factory under test. rowName compares this pointer to choose the prefix of the test's
    // name.
    QValidator* (*make)(QObject*);
    const char* text;
    QValidator::State state;
};

void PrintTo(const PatternRow& row, std::ostream* os)
{
    *os << row.name;
}

class Validators : public ::testing::TestWithParam<PatternRow>
{
};

std::string rowName(const ::testing::TestParamInfo<PatternRow>& info)
{
    // The prefix keeps names unique, since both factories have rows called "Empty", "LeadingDot"
    // and "NonAscii".
    return std::string(info.param.make == &GetEmailValidator ? "Email_" : "Filename_") + info.param.name;
}

constexpr auto Acceptable = QValidator::Acceptable;
constexpr auto Intermediate = QValidator::Intermediate; // a start that typing could complete
constexpr auto Invalid = QValidator::Invalid;

} // namespace

TEST_P(Validators, JudgeTextsByTheirPatterns)
{
    const PatternRow& row = GetParam();
    // Owns the validator and deletes it at the end of the test, so nothing is deleted by hand.
    QObject owner;
    QValidator* validator = row.make(&owner);
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->parent(), &owner);
    // A named variable, as validate takes the text and the cursor position by non-const reference.
    QString text = QString::fromUtf8(row.text);
    int position = text.size();
    EXPECT_EQ(validator->validate(text, position), row.state) << row.text;
}

INSTANTIATE_TEST_SUITE_P(ValidationInputDialog, Validators,
    ::testing::Values(PatternRow{"Plain", &GetEmailValidator, "john.doe@example.com", Acceptable},
        PatternRow{"CapitalisedDomainLabels", &GetEmailValidator, "Jane@Mail.Example.ORG", Acceptable},
        PatternRow{"HyphenInsideALabel", &GetEmailValidator, "a@sub-domain.example.com", Acceptable},
        PatternRow{"EveryLocalSymbol", &GetEmailValidator, "a!#$%&'*+/=?^_`{|}~-b@x.io", Acceptable},
        PatternRow{"SingleLabelDomain", &GetEmailValidator, "root@localhost", Intermediate},
        PatternRow{"NoAt", &GetEmailValidator, "john.doe", Intermediate},
        PatternRow{"Empty", &GetEmailValidator, "", Intermediate},
        PatternRow{"TwoAts", &GetEmailValidator, "a@@example.com", Invalid},
        PatternRow{"TwoAddresses", &GetEmailValidator, "a@b.com@c.com", Invalid},
        PatternRow{"LabelStartsWithHyphen", &GetEmailValidator, "a@-example.com", Invalid},
        PatternRow{"LabelEndsWithHyphen", &GetEmailValidator, "a@example-.com", Invalid},
        PatternRow{"LastLabelEndsWithHyphen", &GetEmailValidator, "a@example.com-", Intermediate},
        PatternRow{"LeadingDot", &GetEmailValidator, ".a@example.com", Invalid},
        PatternRow{"DoubleDot", &GetEmailValidator, "a..b@example.com", Invalid},
        PatternRow{"Space", &GetEmailValidator, "john doe@example.com", Invalid},
        PatternRow{"NonAscii", &GetEmailValidator, "jörg@example.com", Invalid},
        PatternRow{"InnerSpaceAndDot", &GetFilenameValidator, "annual report.txt", Acceptable},
        PatternRow{"OneCharacter", &GetFilenameValidator, "a", Acceptable},
        PatternRow{"LeadingDot", &GetFilenameValidator, ".hidden", Acceptable},
        PatternRow{"TrailingSpace", &GetFilenameValidator, "name ", Acceptable},
        PatternRow{"NonAscii", &GetFilenameValidator, "Übersicht", Acceptable},
        PatternRow{"Empty", &GetFilenameValidator, "", Intermediate},
        PatternRow{"LeadingSpace", &GetFilenameValidator, " name", Invalid},
        PatternRow{"LeadingTab", &GetFilenameValidator, "\tname", Invalid},
        PatternRow{"LeadingNoBreakSpace", &GetFilenameValidator, "\xC2\xA0name", Invalid},
        PatternRow{"LeadingIdeographicSpace", &GetFilenameValidator, "\xE3\x80\x80name", Invalid},
        PatternRow{"Backslash", &GetFilenameValidator, "a\\b", Invalid},
        PatternRow{"Slash", &GetFilenameValidator, "a/b", Invalid},
        PatternRow{"Bar", &GetFilenameValidator, "a|b", Invalid},
        PatternRow{"Colon", &GetFilenameValidator, "a:b", Invalid},
        PatternRow{"Less", &GetFilenameValidator, "a<b", Invalid},
        PatternRow{"Quote", &GetFilenameValidator, "a\"b", Invalid},
        PatternRow{"Greater", &GetFilenameValidator, "a>b", Invalid},
        PatternRow{"Asterisk", &GetFilenameValidator, "a*b", Invalid},
        PatternRow{"QuestionMark", &GetFilenameValidator, "a?b", Invalid},
        PatternRow{"LeadingAsterisk", &GetFilenameValidator, "*b", Invalid},
        PatternRow{"Tab", &GetFilenameValidator, "a\tb", Invalid},
        PatternRow{"CarriageReturn", &GetFilenameValidator, "a\rb", Invalid},
        PatternRow{"LineFeed", &GetFilenameValidator, "a\nb", Invalid},
        PatternRow{"VerticalTab", &GetFilenameValidator, "a\vb", Invalid},
        PatternRow{"FormFeed", &GetFilenameValidator, "a\fb", Invalid}),
    rowName);

TEST(ValidationInputDialog, AValidatorWithoutParentIsTheCallers)
{
    for (QValidator* (*make)(QObject*) : {&GetEmailValidator, &GetFilenameValidator}) {
        // With no parent to delete it, the caller has to own the result.
        const std::unique_ptr<QValidator> validator(make(nullptr));
        ASSERT_NE(validator, nullptr);
        EXPECT_EQ(validator->parent(), nullptr);
    }
}

TEST(ValidationInputDialog, ChecksMayCallTheDialogAgainOrDestroyIt)
{
    // Under AddressSanitizer, touching the dialog or a check after they went would be a use
    // after free. (A check run because the text changed must not destroy the dialog: the
    // line edit does not survive that. Asked by inputText(), it may.)
    enum class Inside { DestroyTheDialog, ChangeTheText, AskForTheText };
    // One action to perform inside a check, and which of the two checks performs it.
    struct Case
    {
        const char* name;
        bool inWarningCheck;
        Inside inside;
    };
    const Case cases[] = {
        {"the check asked by inputText destroys the dialog", false, Inside::DestroyTheDialog},
        {"the first check changes the text", false, Inside::ChangeTheText},
        {"the warning check changes the text", true, Inside::ChangeTheText},
        {"the first check asks for the text", false, Inside::AskForTheText},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Turns null when a check deletes the dialog, which the end of each row relies on.
        QPointer<ValidationInputDialog> dialog;
        bool inside = false;
        // Raised right before inputText() is called, to keep the destroying row from acting during
        // the earlier setText.
        bool askingForText = false;
        std::vector<QString> checked;
        // Captured by the checks and used after the call: gone with a check that went.
        const std::string tag(64, 'c');
        // All is captured by reference except the tag, of which each check holds its own copy. Its
        // 64 characters exceed the usual small-string buffer, so the copy lives in heap memory
        // that goes when the check goes.
        const auto act = [&, tag](const QString& text, bool warning) {
            checked.push_back(text + QString::fromStdString(tag.substr(0, 1)));
            const bool asked = row.inside != Inside::DestroyTheDialog || askingForText;
            // The exchange stands last, so the flag is set just when the action is about to run.
            // Being set beforehand, it also stops recursion: inputText() inside the check asks the
            // check about "go" again, and that nested call returns here.
            if (warning != row.inWarningCheck || text != "go" || !asked || std::exchange(inside, true))
                return;
            switch (row.inside) {
            case Inside::DestroyTheDialog:
                delete dialog.data();
                break;
            case Inside::ChangeTheText:
                dialog->findChild<QLineEdit*>("lineEdit")->setText("changed");
                break;
            case Inside::AskForTheText:
                EXPECT_EQ(dialog->inputText(), "go");
                break;
            }
            // Reads the captured tag after the action, which requires the dialog to keep the
            // running check alive until it returns.
            checked.back() += QString::fromStdString(tag.substr(1, 1));
        };
        dialog = new ValidationInputDialog(
            "Title", "Label", QString(),
            [act](const QString& text, QString&) {
                act(text, false);
                return true;
            },
            [act](const QString& text, QString&) {
                act(text, true);
                return true;
            });
        // Runs both checks, as the first one accepts. In the rows that change the text, a complete
        // run for "changed" takes place inside the run for "go".
        dialog->findChild<QLineEdit*>("lineEdit")->setText("go");
        if (row.inside == Inside::DestroyTheDialog) {
            askingForText = true;
            // The answer must be returned although the dialog was deleted halfway through the
            // call.
            EXPECT_EQ(dialog->inputText(), "go");
            EXPECT_TRUE(inside);
            EXPECT_TRUE(dialog.isNull());
        } else {
            EXPECT_TRUE(inside);
            ASSERT_FALSE(dialog.isNull());
            // The nested edit wins: the outer run for "go", finishing later, must not put its
            // older result back.
            const QString expected = row.inside == Inside::ChangeTheText ? "changed" : "go";
            EXPECT_EQ(dialog->inputText(), expected);
            EXPECT_TRUE(dialog->findChild<QPushButton*>("okButton")->isEnabled());
            delete dialog.data();
        }
    }
}

// --- What a user gets: on screens of more device pixels, by keyboard, through assistive
// technology, right to left, and with a dark palette

namespace {

// Asks for a file name, which must be neither empty nor hold a slash; without a style sheet.
// (Qt 6.4's Wayland client ends the process when it draws a focused empty line edit on a
// compositor without a seat, as headless Weston is: the rows that show the dialog there
// start with a text.)
std::unique_ptr<ValidationInputDialog> newFileNameDialog(const QString& text)
{
    // The "&" gives the label the mnemonic F, which the keyboard rows press with Alt.
    return std::make_unique<ValidationInputDialog>(
        "Save as", "&File name:", text,
        [](const QString& name, QString& message) {
            if (name.isEmpty())
                message = "A name, please.";
            else if (name.contains('/'))
                message = "A name cannot hold a slash.";
            // Accepts exactly when no message was written, which relies on each run starting with
            // an empty message.
            return message.isEmpty();
        },
        [](const QString&, QString&) { return true; });
}

QAccessibleInterface* accessible(QObject* object)
{
    // The interface stays owned by Qt's accessibility cache, so callers do not delete it.
    return QAccessible::queryAccessibleInterface(object);
}

// Where `widget` lies in its window.
QRect inWindow(const QWidget* widget)
{
    // Maps the widget's own origin, so the result does not depend on how deeply it is nested in
    // frames.
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

// With every screen at `factor`, the field keeps the style's margin from the window's
// edges, in pixels that scale with the screen.
void expectMarginsAtScale(qreal factor)
{
    // Declared before the dialog, so the factor applies when the dialog is created and until after
    // it is destroyed.
    const ZQtUtilTest::ScopedScreenScale scale(factor);
    const auto dialog = newFileNameDialog("notes.txt");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Makes sure the factor took effect; otherwise the margins below would be measured on an
    // unscaled screen.
    ASSERT_EQ(dialog->windowHandle()->devicePixelRatio(), factor);
    const DialogParts parts(*dialog);
    const int margin = dialog->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, dialog.get());
    const QRect field = inWindow(parts.lineEdit);
    EXPECT_EQ(field.left(), margin);
    // QRect::right() is left + width - 1, so the gap is one less than the plain difference. In a
    // window 300 wide, a field from 9 with width 282 ends at 290, and 300 - 1 - 290 = 9.
    EXPECT_EQ(dialog->width() - 1 - field.right(), margin);
    EXPECT_GE(inWindow(parts.label).top(), margin);
    // A grabbed pixmap counts device pixels while the dialog's width does not: a width of 300 at
    // factor 1.5 gives 450.
    EXPECT_EQ(dialog->grab().width(), qRound(dialog->width() * factor)) << "drawn in the screen's pixels";
}

class ValidationInputDialogViews : public ::testing::TestWithParam<ZQtUtilTest::ViewRow>
{
};

// Each row is a test name and the function to run. ASSERT and GTEST_SKIP inside such a function
// leave just that function, which suffices because the test body does nothing after calling it.
const ZQtUtilTest::ViewRow s_viewRows[] = {
    {"Scale1_TheContentsKeepTheStylesMargins", [] { expectMarginsAtScale(1); }},
    {"Scale1_5_TheContentsKeepTheStylesMargins", [] { expectMarginsAtScale(1.5); }},
    {"Scale2_TheContentsKeepTheStylesMargins", [] { expectMarginsAtScale(2); }},
    {"Keyboard_TypingReplacesTheStartingText",
        [] {
            const auto dialog = newFileNameDialog("notes.txt");
            if (!ZQtUtilTest::showActive(*dialog))
                GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
            const DialogParts parts(*dialog);
            EXPECT_EQ(QApplication::focusWidget(), parts.lineEdit);
            // The starting text is selected, so the first key typed replaces it and nothing has to
            // be deleted first.
            EXPECT_EQ(parts.lineEdit->selectedText(), "notes.txt");
            QTest::keyClicks(QApplication::focusWidget(), "report.txt");
            EXPECT_EQ(parts.lineEdit->text(), "report.txt");
        }},
    {"Keyboard_TheFocusIsInTheFieldEachTimeTheDialogOpens",
        [] {
            const auto dialog = newFileNameDialog("notes.txt");
            if (!ZQtUtilTest::showActive(*dialog))
                GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
            const DialogParts parts(*dialog);
            // Moves the focus away first; otherwise it would still be in the field from the first
            // showing.
            parts.cancel->setFocus();
            dialog->hide();
            dialog->show();
            // The widget that has the focus while the window is active (the offscreen
            // platform does not activate a window shown again).
            EXPECT_EQ(dialog->focusWidget(), parts.lineEdit);
            EXPECT_EQ(parts.lineEdit->selectedText(), "notes.txt");
        }},
    {"Keyboard_TheLabelsMnemonicReachesTheField",
        [] {
            const auto dialog = newFileNameDialog("notes.txt");
            if (!ZQtUtilTest::showActive(*dialog))
                GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
            const DialogParts parts(*dialog);
            parts.cancel->setFocus();
            // Reaches the field only if the label has it as its buddy; the label cannot take the
            // typing itself.
            QTest::keyClick(dialog.get(), Qt::Key_F, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), parts.lineEdit);
            EXPECT_EQ(parts.lineEdit->selectedText(), "notes.txt");
        }},
    {"Keyboard_EnterDoesNotAcceptARefusedText",
        [] {
            const auto dialog = newFileNameDialog(QString());
            if (!ZQtUtilTest::showActive(*dialog))
                GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
            // The empty text is refused and OK is disabled, so Return has no button to press and
            // the dialog stays open.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_NE(dialog->result(), QDialog::Accepted);
            // The same dialog becomes acceptable while typing, which shows that the refusal of
            // Return was due to the text.
            QTest::keyClicks(QApplication::focusWidget(), "notes.txt");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(dialog->inputText(), "notes.txt");
        }},
    {"Keyboard_EscapeRejects",
        [] {
            const auto dialog = newFileNameDialog("notes.txt");
            if (!ZQtUtilTest::showActive(*dialog))
                GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }},
    {"Accessibility_TheFieldIsAnEditableTextNamedByItsLabel",
        [] {
            const ZQtUtilTest::AccessibilityEvents accessibility;
            const auto dialog = newFileNameDialog("notes.txt");
            const DialogParts parts(*dialog);
            QAccessibleInterface* field = accessible(parts.lineEdit);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->role(), QAccessible::EditableText);
            // The name comes from the label without its mnemonic marker.
            EXPECT_EQ(field->text(QAccessible::Name), "File name:");
            EXPECT_EQ(field->text(QAccessible::Value), "notes.txt");
            EXPECT_EQ(field->text(QAccessible::Description), "");
        }},
    {"Accessibility_TheErrorIsTheFieldsDescriptionAndIsAnnounced",
        [] {
            ZQtUtilTest::AccessibilityEvents accessibility;
            const auto dialog = newFileNameDialog("notes.txt");
            const DialogParts parts(*dialog);
            QAccessibleInterface* field = accessible(parts.lineEdit);
            // Drops the events from building the dialog, so the counts below start at the first
            // typed character.
            accessibility.clear();
            // Typed one character after another.
            for (const char* typed : {"a", "a/", "a/b"})
                parts.lineEdit->setText(typed);
            EXPECT_EQ(field->text(QAccessible::Description), "A name cannot hold a slash.");
            // "a" is accepted, "a/" brings the message and "a/b" repeats the same one, so the
            // description changes once.
            EXPECT_EQ(accessibility.count(parts.lineEdit, QAccessible::DescriptionChanged), 1)
                << "once as the error came, not once per key";
            for (const char* typed : {"a/", "a", "ab"})
                parts.lineEdit->setText(typed);
            EXPECT_EQ(field->text(QAccessible::Description), "");
            // The count continues from above: "a/" keeps the message, "a" clears it for the second
            // change, and "ab" changes nothing.
            EXPECT_EQ(accessibility.count(parts.lineEdit, QAccessible::DescriptionChanged), 2);
        }},
    {"Accessibility_OkIsDisabledWhileTheStartingTextIsRefused",
        [] {
            const ZQtUtilTest::AccessibilityEvents accessibility;
            const auto dialog = newFileNameDialog(QString());
            const DialogParts parts(*dialog);
            // The starting text is judged during construction, so the button's state can be read
            // without showing the dialog.
            EXPECT_TRUE(accessible(parts.ok)->state().disabled);
            EXPECT_EQ(accessible(parts.lineEdit)->text(QAccessible::Description), "A name, please.");
            parts.lineEdit->setText("a");
            EXPECT_FALSE(accessible(parts.ok)->state().disabled);
        }},
    {"RightToLeft_TheDialogIsMirrored",
        [] {
            std::vector<bool> okRightOfCancel;
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
                const auto dialog = newFileNameDialog("a/b");
                dialog->setLayoutDirection(direction);
                dialog->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
                const DialogParts parts(*dialog);
                const QRect field = inWindow(parts.lineEdit);
                // Equal gaps on both sides hold in either direction, so mirroring must not shift
                // the field.
                EXPECT_EQ(field.left(), dialog->width() - 1 - field.right()) << "as far from either edge";
                EXPECT_TRUE(parts.lineEdit->isRightToLeft() == (direction == Qt::RightToLeft));
                okRightOfCancel.push_back(inWindow(parts.ok).x() > inWindow(parts.cancel).x());
            }
            // Compares the two directions and not a fixed side, since the platform's button order
            // decides where OK goes.
            EXPECT_NE(okRightOfCancel.front(), okRightOfCancel.back()) << "the buttons swap sides";
        }},
    {"DarkPalette_TheTextsTakeThePalettesColours",
        [] {
            if (!ZQtUtilTest::platformDrawsText())
                GTEST_SKIP() << "the offscreen platform of Qt for Windows has no fonts: it draws no text";
            // Remembered because the palette applies to the whole application; it is set back at
            // the end of the row.
            const QPalette light = QApplication::palette();
            QApplication::setPalette(ZQtUtilTest::darkPalette());
            // A refused text, so that the error label is visible and has something to measure.
            const auto dialog = newFileNameDialog("a/b");
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            const DialogParts parts(*dialog);
            const QImage picture = dialog->grab().toImage();
            // Cancel is measured and not OK, which is disabled by the refused text and drawn in
            // the palette's disabled colours.
            for (const QWidget* text :
                std::initializer_list<const QWidget*>{parts.label, parts.errorLabel, parts.cancel}) {
                SCOPED_TRACE(text->objectName().toStdString());
                EXPECT_GE(ZQtUtilTest::textContrast(picture, inWindow(text)), 4.5);
            }
            QApplication::setPalette(light);
        }},
};

} // namespace

TEST_P(ValidationInputDialogViews, AsAUserGetsIt)
{
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(
    ValidationInputDialog, ValidationInputDialogViews, ::testing::ValuesIn(s_viewRows), ZQtUtilTest::ViewRowName);
