/*
 * Checks AlertBox through its public calls and through the labels, buttons and layouts found in
 * its object tree. Titles and button names exist after construction, while the icon and style
 * properties appear when Show or Exec prepares the box, so many tests look both before and after
 * that step. Blocking Exec calls go through whileModal(), whose timer acts inside the nested event
 * loop. Tests of kept answers share a fixture that gives each test its own settings and clears
 * them before and after. The last table holds whole scenarios, one per row, for scaling, keyboard,
 * accessibility, mirroring and colours.
 */
#include <Util/AlertBox.h>

#include <Base/App/ILinksOpener.h>
#include <Base/Widget/LayoutController.h>

#include "support/DialogViews.h"
#include "support/TestSandbox.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Zelvan::Util::AlertBox;

// The suite is built with the showcase's icons (messagebox.qrc) as its resources; the
// resource macros declare functions, so they stay outside any namespace.
static void unloadIcons()
{
    Q_CLEANUP_RESOURCE(messagebox);
}

// Registers the icons again after unloadIcons(). A test that unloads them has to call this before
// it ends, because later tests in the process compare against the same resources.
static void loadIcons()
{
    Q_INIT_RESOURCE(messagebox);
}

namespace {

// Goes through QPixmap because the box's icon is one too: QImage's comparison also looks at the
// pixel format, and both sides then have had the same conversion. A path that cannot be loaded
// gives a null image.
QImage resourceImage(const char* resource)
{
    return QPixmap(QString::fromLatin1(resource)).toImage();
}

// A property that is not set reads as an empty text here, so an "" in the tables below stands for
// unset as well as for empty. Where the difference matters, the tests ask isValid() instead.
QString property(const QObject* object, const char* name)
{
    return object->property(name).toString();
}

// Looks at direct children alone. A recursive search would find the controller inside the button
// box and pass for a message box that has none of its own.
bool hasLayoutController(const QWidget* widget)
{
    return widget->findChild<LayoutController*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

// What a box of one level is expected to take from that level when it is given no title of its
// own.
struct LevelRow
{
    const char* name;
    // An int rather than AlertBox::Level, so that a row can hold a value beyond the named levels,
    // such as 3.
    int level;
    const char* title;         // the window title when none is given
    const char* levelProperty; // null: no "Level" property
    // -1 means that the box has no minimum width.
    int width;                 // GetWidth()
    const char* icon;          // null: no icon
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LevelRow; otherwise a failure would show the row's raw bytes.
void PrintTo(const LevelRow& row, std::ostream* os)
{
    *os << row.name;
}

class LevelTable : public ::testing::TestWithParam<LevelRow>
{
};

} // namespace

// Title, width and "Level" are checked straight after construction, the icon once more after
// Show(). The Question row, for example, expects an empty title and a width of 300 at first, and
// its picture only after the box was shown.
TEST_P(LevelTable, AnEmptyTitleTakesTheLevelsDefaults)
{
    const LevelRow& row = GetParam();
    AlertBox box(AlertBox::Level(row.level), QString(), "Text", QMessageBox::Ok);
    EXPECT_EQ(box.windowTitle(), row.title);
    EXPECT_EQ(box.GetWidth(), row.width);
    // An unknown level must leave the property unset, which property() could not tell from an
    // empty text.
    if (row.levelProperty)
        EXPECT_EQ(property(&box, "Level"), row.levelProperty);
    else
        EXPECT_FALSE(box.property("Level").isValid());
    EXPECT_TRUE(box.iconPixmap().isNull()) << "the icon comes with the first preparation";

    box.Show(false);
    if (row.icon) {
        ASSERT_FALSE(box.iconPixmap().isNull());
        EXPECT_EQ(box.iconPixmap().toImage(), resourceImage(row.icon));
    } else {
        EXPECT_TRUE(box.iconPixmap().isNull());
    }
    // The level's picture is set as a pixmap and not as one of QMessageBox's standard icons, so
    // icon() stays NoIcon for the rows with a picture as well as for the one without.
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
}

// Level 3 lies outside the three named ones and shows the fallback: no title, no property, no
// width and no icon. The last argument turns the row's name into part of the test's name, so names
// must be made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AlertBox, LevelTable,
    ::testing::Values(LevelRow{"Information", 0, "Information", "Information", -1, ":/MessageBox/info_icon.png"},
        LevelRow{"Error", 1, "Error", "Error", -1, ":/MessageBox/error_icon.png"},
        LevelRow{"Question", 2, "", "Question", 300, ":/MessageBox/question_icon.png"},
        LevelRow{"OutsideTheTable", 3, "", nullptr, -1, nullptr}),
    [](const ::testing::TestParamInfo<LevelRow>& info) { return std::string(info.param.name); });

// A title of the caller's own also switches off the level's minimum width: a Question titled
// "Saving" reports -1, where one with a null title reports 300.
TEST(AlertBox, AGivenTitleIsKept)
{
    for (const AlertBox::Level level : {AlertBox::Information, AlertBox::Error, AlertBox::Question}) {
        SCOPED_TRACE(level);
        AlertBox box(level, "Saving", "Text", QMessageBox::Ok);
        EXPECT_EQ(box.windowTitle(), "Saving");
        EXPECT_EQ(box.GetWidth(), -1) << "only a titleless question has a minimum width";
    }
}

// setProperty() returns true just for properties declared in the class; for an undeclared name it
// would add a dynamic property and return false. The true results therefore show that Qt's
// property system, and with it a style sheet's qproperty- rules, reaches the setters.
TEST(AlertBox, IsAMetaObjectClassWithItsProperties)
{
    AlertBox box(AlertBox::Question, QString(), "Text", QMessageBox::Ok);
    EXPECT_STREQ(box.metaObject()->className(), "Zelvan::Util::AlertBox");
    EXPECT_EQ(box.property("minimumDialogWidth").toInt(), 300);
    EXPECT_TRUE(box.setProperty("minimumDialogWidth", 420));
    EXPECT_EQ(box.GetWidth(), 420);
    // This takes effect because the box has a button: spacing lives in the layout of the buttons,
    // and stays 0 on a box without them.
    EXPECT_TRUE(box.setProperty("spacing", 11));
    EXPECT_EQ(box.GetSpacing(), 11);
    EXPECT_EQ(box.property("useDefaultLevelIcon").toBool(), true);
    EXPECT_TRUE(box.setProperty("useDefaultLevelIcon", false));
    EXPECT_EQ(box.GetUseDefaultLevelIcon(), 0);
}

// The default constructor applies no level: there is no "Level" property, no width and no layout
// controller. Preparing the box still styles its buttons and falls back to the Information icon.
TEST(AlertBox, TheDefaultBoxIsPlainUntilPrepared)
{
    AlertBox box;
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_EQ(box.windowTitle(), "");
    EXPECT_FALSE(box.property("Level").isValid());
    EXPECT_EQ(box.GetWidth(), -1);
    EXPECT_FALSE(hasLayoutController(&box));

    // Added after construction, these buttons miss the naming step but not the styling, which runs
    // in Show() on the buttons present by then.
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::No);
    box.Show(false);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    QAbstractButton* no = box.button(QMessageBox::No);
    EXPECT_EQ(ok->objectName(), "") << "names are given at construction only";
    EXPECT_EQ(property(ok, "SubStyle"), "Ok");
    EXPECT_EQ(property(ok, "buttonRole"), "Accept");
    EXPECT_EQ(property(no, "styleHint"), "rejectButton");
    EXPECT_EQ(box.iconPixmap().toImage(), resourceImage(":/MessageBox/info_icon.png")) << "level Information";
}

// The message box and the button box inside it each need a controller of their own, so the second
// is looked for on the button box itself.
TEST(AlertBox, TheBoxAndItsButtonBoxGetLayoutControllers)
{
    AlertBox box(AlertBox::Error, QString(), "Text", QMessageBox::Ok);
    EXPECT_TRUE(hasLayoutController(&box));
    auto* buttonBox = box.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttonBox, nullptr);
    EXPECT_TRUE(hasLayoutController(buttonBox));
}

namespace {

// Expected name and style properties of one standard button; an empty text means that the property
// is unset or empty.
struct ButtonRow
{
    QMessageBox::StandardButton button;
    const char* objectName;
    const char* subStyle;
    const char* styleHint;
    const char* role;
};

} // namespace

TEST(AlertBox, StandardButtonsGetTheirNamesAndStyleProperties)
{
    // Most values follow from the button's role, but the hint of No does not: NoToAll has the same
    // role, "No", and yet no styleHint. Likewise Reset and RestoreDefaults are two buttons of one
    // role, so the object name is what tells them apart.
    const ButtonRow rows[] = {
        {QMessageBox::Ok, "buttonOk", "Ok", "activeButton", "Accept"},
        {QMessageBox::Save, "buttonSave", "Ok", "activeButton", "Accept"},
        {QMessageBox::SaveAll, "buttonSaveAll", "Ok", "activeButton", "Accept"},
        {QMessageBox::Open, "buttonOpen", "Ok", "activeButton", "Accept"},
        {QMessageBox::Yes, "buttonYes", "Yes", "activeButton", "Yes"},
        {QMessageBox::YesToAll, "buttonYesToAll", "Yes", "activeButton", "Yes"},
        {QMessageBox::No, "buttonNo", "", "rejectButton", "No"},
        {QMessageBox::NoToAll, "buttonNoToAll", "", "", "No"},
        {QMessageBox::Abort, "buttonAbort", "Cancel", "rejectButton", "Reject"},
        {QMessageBox::Retry, "buttonRetry", "Ok", "activeButton", "Accept"},
        {QMessageBox::Ignore, "buttonIgnore", "Ok", "activeButton", "Accept"},
        {QMessageBox::Close, "buttonClose", "Cancel", "rejectButton", "Reject"},
        {QMessageBox::Cancel, "buttonCancel", "Cancel", "rejectButton", "Reject"},
        {QMessageBox::Discard, "buttonDiscard", "", "", "Destructive"},
        {QMessageBox::Help, "buttonHelp", "", "", "Help"},
        {QMessageBox::Apply, "buttonApply", "", "", "Apply"},
        {QMessageBox::Reset, "buttonReset", "", "", "Reset"},
        {QMessageBox::RestoreDefaults, "buttonRestoreDefaults", "", "", "Reset"},
    };
    // The rows' flags are joined so that a single box carries all eighteen buttons, and each is
    // then looked up by its own flag.
    QMessageBox::StandardButtons all;
    for (const ButtonRow& row : rows)
        all |= row.button;
    AlertBox box(AlertBox::Information, "Title", "Text", all);

    // First pass, before Show(): names are already there, style properties are not. The second
    // pass below reads the same buttons once the box has been prepared.
    for (const ButtonRow& row : rows) {
        SCOPED_TRACE(row.objectName);
        QAbstractButton* button = box.button(row.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), row.objectName);
        EXPECT_FALSE(button->property("buttonRole").isValid()) << "styled when shown, not before";
    }
    box.Show(false);
    for (const ButtonRow& row : rows) {
        SCOPED_TRACE(row.objectName);
        QAbstractButton* button = box.button(row.button);
        EXPECT_EQ(property(button, "SubStyle"), row.subStyle);
        EXPECT_EQ(property(button, "styleHint"), row.styleHint);
        EXPECT_EQ(property(button, "buttonRole"), row.role);
    }
}

// Buttons the caller adds have no standard identity, so the role alone decides their style, and
// they get no object name. A custom NoRole button thus lacks the "rejectButton" hint that the
// standard No has.
TEST(AlertBox, CustomButtonsAreStyledByTheirRole)
{
    struct Row
    {
        QMessageBox::ButtonRole role;
        const char* subStyle;
        const char* styleHint;
        const char* roleName;
    };
    const Row rows[] = {
        {QMessageBox::AcceptRole, "Ok", "activeButton", "Accept"},
        {QMessageBox::YesRole, "Yes", "activeButton", "Yes"},
        {QMessageBox::RejectRole, "Cancel", "rejectButton", "Reject"},
        {QMessageBox::NoRole, "", "", "No"},
        {QMessageBox::DestructiveRole, "", "", "Destructive"},
        {QMessageBox::ActionRole, "", "", "Action"},
        {QMessageBox::HelpRole, "", "", "Help"},
        {QMessageBox::ResetRole, "", "", "Reset"},
        {QMessageBox::ApplyRole, "", "", "Apply"},
    };
    AlertBox box(AlertBox::Question, "Title", "Text", QMessageBox::NoButton);
    // Pointers are kept in the order of the rows, because the button box arranges its buttons by
    // role and platform and box.buttons() need not follow the order of adding.
    std::vector<QPushButton*> buttons;
    for (const Row& row : rows)
        buttons.push_back(box.addButton(QString("Role %1").arg(row.role), row.role));
    box.Show(false);

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].roleName);
        EXPECT_EQ(buttons[i]->objectName(), "");
        EXPECT_EQ(property(buttons[i], "SubStyle"), rows[i].subStyle);
        EXPECT_EQ(property(buttons[i], "styleHint"), rows[i].styleHint);
        EXPECT_EQ(property(buttons[i], "buttonRole"), rows[i].roleName);
    }
}

TEST(AlertBox, TheStyleSheetSeesThePropertiesOnceShown)
{
    AlertBox box(AlertBox::Error, QString(), "Text", QMessageBox::Ok | QMessageBox::Cancel);
    // Set before Show() on purpose: Qt matches property selectors when it polishes a widget, so
    // properties that change later need a new polish before a rule applies. Tool tips serve as the
    // probe because qproperty- writes a value the test can read back. In a selector the "::" of a
    // C++ namespace is written "--", and the second rule also needs the box's own "Level".
    box.setStyleSheet(R"(QPushButton[SubStyle="Ok"] { qproperty-toolTip: "ok rule"; }
                         Zelvan--Util--AlertBox[Level="Error"] QPushButton[buttonRole="Reject"] {
                             qproperty-toolTip: "reject rule"; })");
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    QAbstractButton* cancel = box.button(QMessageBox::Cancel);
    box.Show(false);
    EXPECT_EQ(ok->toolTip(), "ok rule");
    EXPECT_EQ(cancel->toolTip(), "reject rule");
}

// The level's icon fills a gap and must not replace a choice made before the box is shown, be it a
// standard icon, a pixmap or the wish for none.
TEST(AlertBox, IconsTheCallerChoseAreKept)
{
    QPixmap own(10, 10);
    own.fill(Qt::magenta);
    struct Row
    {
        const char* name;
        std::function<void(AlertBox&)> configure;
        QMessageBox::Icon icon;
        QImage pixmap; // null: none
    };
    // An ordinary QMessageBox supplies the expected picture, since the standard Warning icon
    // depends on the style in use and cannot be written into the table.
    QMessageBox plain;
    plain.setIcon(QMessageBox::Warning);
    const Row rows[] = {
        {"a standard icon", [](AlertBox& box) { box.setIcon(QMessageBox::Warning); }, QMessageBox::Warning,
            plain.iconPixmap().toImage()},
        {"a pixmap", [&own](AlertBox& box) { box.setIconPixmap(own); }, QMessageBox::NoIcon, own.toImage()},
        {"no level icon", [](AlertBox& box) { box.SetUseDefaultLevelIcon(false); }, QMessageBox::NoIcon, QImage()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AlertBox box(AlertBox::Error, QString(), "Text", QMessageBox::Ok);
        // The choice has to be made before Show(), the step that would otherwise put in the
        // level's icon.
        row.configure(box);
        box.Show(false);
        EXPECT_EQ(box.icon(), row.icon);
        EXPECT_EQ(box.iconPixmap().toImage(), row.pixmap);
    }
}

TEST(AlertBox, AMissingIconResourceLeavesTheBoxWithoutAnIcon)
{
    unloadIcons();
    AlertBox box(AlertBox::Information, QString(), "Text", QMessageBox::Ok);
    box.Show(false);
    // Noted down first and checked after loadIcons(), so the resources are back before the test
    // reports anything.
    const bool noIcon = box.iconPixmap().isNull();
    loadIcons();
    EXPECT_TRUE(noIcon);
    EXPECT_FALSE(resourceImage(":/MessageBox/info_icon.png").isNull()) << "the resources are back";
}

namespace {

// Where the spacer sits in the box's grid; false if it is not in it.
bool spacerSpansTheLastRow(AlertBox& box, QWidget* spacer)
{
    // A layout of another kind, or none, gives a null grid and so -1, the same index a grid
    // returns for a widget it does not hold. A spacer left over from a deleted grid therefore
    // counts as not in place.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = grid ? grid->indexOf(spacer) : -1;
    if (index < 0)
        return false;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // In a grid of 4 rows and 3 columns the spacer must sit at row 3, column 0, and span 1 row and
    // 3 columns. Spanning the full width is what lets it widen the whole box instead of a single
    // column.
    return row == grid->rowCount() - 1 && column == 0 && rowSpan == 1 && columnSpan == grid->columnCount();
}

} // namespace

// Follows GetWidth() through a full cycle: -1 without a spacer, 400 with one, 0 while the old
// spacer awaits deletion, -1 once it is gone, then 250 from a new one.
TEST(AlertBox, TheWidthSpacerIsRemovedOnTheNextPassAndMadeAgainLater)
{
    AlertBox box(AlertBox::Information, "Title", "Text", QMessageBox::Ok);
    EXPECT_EQ(box.GetWidth(), -1);
    EXPECT_EQ(box.findChild<QFrame*>("widthSpacer"), nullptr);

    box.SetWidth(400);
    // A QPointer turns null when its object is destroyed, which lets the test watch for the
    // deferred deletion without touching a dead widget.
    const QPointer<QFrame> first = box.findChild<QFrame*>("widthSpacer");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(box.GetWidth(), 400);
    // No height, so the spacer widens the box without adding a visible strip at its bottom.
    EXPECT_EQ(first->size(), QSize(400, 0));
    EXPECT_TRUE(spacerSpansTheLastRow(box, first));

    box.SetWidth(-1);
    EXPECT_EQ(box.GetWidth(), 0) << "until the event loop deletes it";
    EXPECT_NE(first, nullptr);
    // qWaitFor() runs the event loop, and that is where the spacer is deleted. Code that calls
    // SetWidth(-1) and returns to no event loop keeps the old spacer and reads 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    EXPECT_EQ(box.GetWidth(), -1);

    box.SetWidth(250);
    const QPointer<QFrame> second = box.findChild<QFrame*>("widthSpacer");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(box.GetWidth(), 250);
    EXPECT_TRUE(spacerSpansTheLastRow(box, second));
}

TEST(AlertBox, TheWidthSurvivesTheBoxRebuildingItsLayout)
{
    AlertBox box(AlertBox::Information, "Title", "Short", QMessageBox::Ok);
    box.SetWidth(520);
    const QPointer<QFrame> spacer = box.findChild<QFrame*>("widthSpacer");
    // Watches the grid itself: the test proves something only if QMessageBox really discarded its
    // layout, which the assertion on this pointer confirms before the spacer is looked at.
    const QPointer<QLayout> oldGrid = box.layout();

    box.setInformativeText("More text"); // QMessageBox makes a new grid for it
    ASSERT_TRUE(oldGrid.isNull());
    EXPECT_FALSE(spacerSpansTheLastRow(box, spacer)) << "put back on the next pass, not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return spacerSpansTheLastRow(box, spacer); }));
    // The same spacer is moved into the new grid; a second one beside it would mean that
    // rebuilding piles them up.
    EXPECT_EQ(box.findChildren<QFrame*>("widthSpacer").size(), 1);
    EXPECT_EQ(box.GetWidth(), 520);

    box.Show(false); // the level icon: another new grid
    // Checks the box's real width too, since a spacer in the right cell is of use only if the
    // layout honours it. The comparison is >= because margins may add to the 520.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spacerSpansTheLastRow(box, spacer) && box.width() >= 520; }));
}

TEST(AlertBox, TheWidthNeedsAGridLayout)
{
    AlertBox box(AlertBox::Information, "Title", "Text", QMessageBox::Ok);
    // A widget that has a layout refuses a second one, so the grid is deleted before the vertical
    // layout goes in. SetWidth() then finds no grid to put a spacer into and leaves the box as it
    // was, with GetWidth() still at -1.
    delete box.layout();
    new QVBoxLayout(&box);
    box.SetWidth(200);
    EXPECT_EQ(box.GetWidth(), -1);
    EXPECT_EQ(box.findChild<QFrame*>("widthSpacer"), nullptr);
}

TEST(AlertBox, SpacingGoesToTheButtonsLayout)
{
    AlertBox box(AlertBox::Information, "Title", "Text", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.GetSpacing(), 0);
    box.SetSpacing(17);
    EXPECT_EQ(box.GetSpacing(), 17);
    // Reached through a button's parent, so the test reads the spacing from the layout that holds
    // the buttons and not from the grid of the message box.
    QLayout* buttons = box.buttons().first()->parentWidget()->layout();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->spacing(), 17);

    // A default box has no buttons, so there is no layout to carry the value: the 5 is dropped,
    // not stored for buttons added later.
    AlertBox empty;
    ASSERT_TRUE(empty.buttons().isEmpty());
    empty.SetSpacing(5);
    EXPECT_EQ(empty.GetSpacing(), 0) << "without buttons nothing changes";
}

namespace {

// Stands in for the application's opener and keeps the links in order of arrival, so that no test
// starts a browser.
class RecordingOpener : public Zelvan::App::ILinksOpener
{
public:
    void OpenLink(const QString& link) override { links.push_back(link); }
    std::vector<QString> links;
};

// The object name is QMessageBox's own. The label exists once the box has an informative text,
// which SetLearnMoreLink() provides; until then this returns null.
QLabel* informativeLabel(AlertBox& box)
{
    return box.findChild<QLabel*>("qt_msgbox_informativelabel");
}

} // namespace

TEST(AlertBox, LinksGoToTheOpenerWhileItIsSet)
{
    AlertBox box(AlertBox::Information, "Title", R"(<a href="https://example.org/text">text</a>)", QMessageBox::Ok);
    box.SetLearnMoreLink(R"(<a href="https://example.org/more">Learn more</a>)");
    QLabel* learnMore = informativeLabel(box);
    ASSERT_NE(learnMore, nullptr);
    EXPECT_EQ(learnMore->text(), R"(<a href="https://example.org/more">Learn more</a>)");
    // This receiver connects before the opener is set. Its count must stay 0, because
    // SetLinksOpener() drops the connections of linkActivated that it finds.
    int earlierReceiver = 0;
    QObject::connect(learnMore, &QLabel::linkActivated, [&] { ++earlierReceiver; });

    auto opener = std::make_shared<RecordingOpener>();
    // A plain pointer for reading the recorded links after the test gives up its own share. It
    // stays valid while the labels hold theirs, and must not be used after the opener is set to
    // null below.
    RecordingOpener* seen = opener.get();
    box.SetLinksOpener(opener);
    const std::weak_ptr<RecordingOpener> alive = opener;
    opener.reset();
    ASSERT_FALSE(alive.expired()) << "the labels keep the opener";

    // The list is taken once and serves both checks: with an opener the labels must not open links
    // themselves, and without one they must do so again.
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    for (QLabel* label : labels)
        EXPECT_FALSE(label->openExternalLinks());
    // Emitting the signal replaces a click and reaches the same receivers. Both labels are tried,
    // the informative one first, which is the order expected in the record.
    emit learnMore->linkActivated("https://example.org/more");
    emit box.findChild<QLabel*>("qt_msgbox_label")->linkActivated("https://example.org/text");
    EXPECT_EQ(seen->links, (std::vector<QString>{"https://example.org/more", "https://example.org/text"}));
    EXPECT_EQ(earlierReceiver, 0) << "every earlier connection is gone";

    // Setting null has to undo both effects: the labels let go of the opener, which dies with the
    // last share, and go back to opening links themselves.
    box.SetLinksOpener(nullptr);
    EXPECT_TRUE(alive.expired()) << "no label holds it any more";
    for (QLabel* label : labels)
        EXPECT_TRUE(label->openExternalLinks());
}

// The order of calls matters: SetLinksOpener() connects the labels present at that moment, and the
// "Learn more" label is made later here, so its link never gets to the opener. Callers who want it
// delivered set the link first, as newLearnMoreBox() does.
TEST(AlertBox, OnlyLabelsThatExistReachTheOpener)
{
    AlertBox box(AlertBox::Information, "Title", "Text", QMessageBox::Ok);
    auto opener = std::make_shared<RecordingOpener>();
    box.SetLinksOpener(opener);
    box.SetLearnMoreLink(R"(<a href="https://example.org/more">Learn more</a>)");
    emit informativeLabel(box)->linkActivated("https://example.org/more");
    EXPECT_TRUE(opener->links.empty());
}

TEST(AlertBox, TheOpenerMayDestroyTheBoxOrReplaceItself)
{
    // Under AddressSanitizer, touching the box, a label or the opener after they went would
    // be a use after free.
    enum class Inside { DestroyTheBox, RemoveTheOpener, SetAnotherOpener };
    class ActingOpener : public Zelvan::App::ILinksOpener
    {
    public:
        void OpenLink(const QString& link) override
        {
            links.push_back(link);
            // std::exchange() empties act before calling it, so a second link would not act again.
            // The function taken out lives until the call returns, and with it the opener it
            // captured.
            if (act)
                std::exchange(act, nullptr)();
            // Runs after the action has removed the opener or destroyed the box, and writes to a
            // member. Finding " (done)" in the record later shows that OpenLink() got to its end.
            links.back() += " (done)";
        }
        std::function<void()> act;
        std::vector<QString> links;
    };
    for (const Inside inside : {Inside::DestroyTheBox, Inside::RemoveTheOpener, Inside::SetAnotherOpener}) {
        // Emitting calls the connection directly; a click goes through the label's own mouse
        // handling, which is still on the stack when the box is destroyed. With three actions this
        // makes six runs.
        for (const bool click : {false, true}) {
            SCOPED_TRACE(std::to_string(int(inside)) + (click ? " clicked" : " emitted"));
            QPointer<AlertBox> box = new AlertBox(AlertBox::Information, "Title", "Text", QMessageBox::Ok);
            box->SetLearnMoreLink(R"(<a href="https://example.org/more">Learn more</a>)");
            std::vector<QString> links;
            {
                auto opener = std::make_shared<ActingOpener>();
                auto other = std::make_shared<RecordingOpener>();
                // The second opener is captured by value, so the action holds a share of it. The
                // box is captured by reference as a QPointer, and deleting through it leaves that
                // pointer null for the check below.
                opener->act = [&, other] {
                    if (inside == Inside::DestroyTheBox)
                        delete box.data();
                    else
                        box->SetLinksOpener(inside == Inside::RemoveTheOpener ? nullptr : other);
                };
                box->SetLinksOpener(opener);
                QLabel* const label = informativeLabel(*box);
                if (click) {
                    box->show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
                    // A point a few pixels in from the left edge and halfway down the label, where
                    // the text of the link begins; the empty part of the label would not activate
                    // it.
                    const QPoint onLink(label->contentsRect().left() + 4, label->contentsRect().center().y());
                    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, onLink);
                } else {
                    emit label->linkActivated("https://example.org/more");
                }
                // Copied out before the block ends and the openers lose their last shares here.
                links = opener->links;
            }
            EXPECT_EQ(links, std::vector<QString>{"https://example.org/more (done)"});
            EXPECT_EQ(box.isNull(), inside == Inside::DestroyTheBox);
            // In the run that destroyed the box the pointer is null and this does nothing; in the
            // others it frees the box made by new.
            delete box.data();
        }
    }
}

namespace {

// Runs `run` while, once the box it opens is modal, `act` looks at it and closes it.
template <typename Run>
auto whileModal(Run run, const std::function<void(AlertBox&)>& act)
{
    // Exec() blocks in an event loop of its own, so the statement after it comes too late to press
    // a button. The timer fires inside that loop, and the cast gives null until an AlertBox is the
    // active modal widget.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<AlertBox*>(QApplication::activeModalWidget())) {
            // Stopped before acting: closing the box may take further passes of the event loop,
            // and another tick would then act on a box that is on its way out.
            poll.stop();
            act(*box);
        }
    });
    poll.start(5);
    // When the call returns without opening a box, act is simply not called. ask() relies on that
    // to tell an answer from the settings from one given by a click.
    return run();
}

} // namespace

TEST(AlertBox, TheStaticExecReturnsTheButtonThatClosedThePreparedBox)
{
    QString roleSeen;
    QPointer<AlertBox> opened;
    // The static Exec() makes its box internally, so the test gets at it through the active modal
    // widget and finds the button by the object name given at construction.
    const QMessageBox::StandardButton result = whileModal(
        [] { return AlertBox::Exec(AlertBox::Question, QString(), "Go on?", QMessageBox::Yes | QMessageBox::No); },
        [&](AlertBox& box) {
            opened = &box;
            roleSeen = property(box.findChild<QAbstractButton*>("buttonNo"), "buttonRole");
            box.findChild<QAbstractButton*>("buttonNo")->click();
        });
    EXPECT_EQ(result, QMessageBox::No);
    EXPECT_EQ(roleSeen, "No");
    EXPECT_TRUE(opened.isNull()) << "the box is gone when Exec returns";
}

TEST(AlertBox, ExecAndShowPrepareTheBox)
{
    AlertBox box(AlertBox::Error, QString(), "Failed", QMessageBox::Retry | QMessageBox::Cancel);
    // Covers the member Exec(), whose box outlives the call, so its properties can still be read
    // afterwards.
    const QMessageBox::StandardButton result =
        whileModal([&] { return box.Exec(); }, [](AlertBox& shown) { shown.button(QMessageBox::Retry)->click(); });
    EXPECT_EQ(result, QMessageBox::Retry);
    EXPECT_EQ(property(box.button(QMessageBox::Retry), "SubStyle"), "Ok");

    AlertBox modal(AlertBox::Information, QString(), "Text", QMessageBox::Ok);
    // Unlike Exec(), Show(true) returns at once with a modal box on the screen, so no timer is
    // needed. It is hidden again below, since a visible modal box blocks input to the windows
    // beside it.
    modal.Show(true);
    EXPECT_TRUE(modal.isVisible());
    EXPECT_TRUE(modal.isModal());
    EXPECT_EQ(property(modal.button(QMessageBox::Ok), "styleHint"), "activeButton");
    modal.hide();

    AlertBox modeless(AlertBox::Information, QString(), "Text", QMessageBox::Ok);
    modeless.Show(false);
    EXPECT_TRUE(modeless.isVisible());
    EXPECT_FALSE(modeless.isModal());
}

// --- "Don't ask again"

namespace {

// Every answer goes to the suite's own settings, inside the sandbox: a file under its
// XDG_CONFIG_HOME, or the registry of Wine's private prefix.
class DontAskAgain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name of the test's own: ctest runs the cases side by side, and on Windows they
        // share the prefix's registry.
        QCoreApplication::setOrganizationName("ZQtUtil Tests " + ZQtUtilTest::currentTestId());
        // QSettings() derives its location from the organization name, so the check comes after
        // the name is set. A failed assertion ends SetUp(), and GoogleTest then leaves out the
        // body of the test.
        ASSERT_TRUE(ZQtUtilTest::settingsStayInSandbox()) << QSettings().fileName().toStdString();
        // The name is the same in each run of a test, so answers may be left over from a run that
        // was broken off.
        AlertBox::ForgetAllAnswers();
    }
    void TearDown() override { AlertBox::ForgetAllAnswers(); }

    // Reads the raw value past AlertBox, to pin down the stored form as well: the button's name
    // below the group "DontAskAgain".
    static QString stored(const QString& key) { return QSettings().value("DontAskAgain/" + key).toString(); }

    // Runs a fresh box with `key`, ticking the check box if asked, and clicks `answer`;
    // what Exec returned, and whether the box was shown at all.
    static std::pair<QMessageBox::StandardButton, bool> ask(const QString& key, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton answer, bool tick = false,
        AlertBox::StoredAnswers storedAnswers = AlertBox::StoredAnswers::AnyButCancel)
    {
        AlertBox box(AlertBox::Question, QString(), "Go on?", buttons);
        box.SetDontAskAgain(key, storedAnswers);
        // Stays false when Exec() answers from the settings, in which case tick and answer have no
        // effect.
        bool shown = false;
        const QMessageBox::StandardButton result = whileModal([&] { return box.Exec(); },
            [&](AlertBox& modal) {
                shown = true;
                // Relies on a check box being there, so ask() must be given a key that
                // SetDontAskAgain() accepts; "/" or an empty key would leave checkBox() null.
                modal.checkBox()->setChecked(tick);
                modal.button(answer)->click();
            });
        return {result, shown};
    }
};

// One question and its answer, with what should be found in the settings afterwards.
struct KeepCase
{
    const char* name;
    QMessageBox::StandardButtons buttons;
    AlertBox::StoredAnswers storedAnswers;
    QMessageBox::StandardButton answer;
    bool tick;
    QMessageBox::StandardButton kept; // NoButton: nothing kept
};

void PrintTo(const KeepCase& row, std::ostream* os)
{
    *os << row.name;
}

// The parameter comes in through WithParamInterface because the base fixture is an ordinary Test;
// its SetUp() and TearDown() run for each row.
class DontAskAgainRule : public DontAskAgain, public ::testing::WithParamInterface<KeepCase>
{
};

constexpr auto s_any = AlertBox::StoredAnswers::AnyButCancel;
// The rows below show the difference: Discard and Reset are refused under this rule while Save is
// kept, and under s_any Discard and RestoreDefaults are kept too.
constexpr auto s_nonDestructive = AlertBox::StoredAnswers::NonDestructive;
const QMessageBox::StandardButtons s_yesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
const QMessageBox::StandardButtons s_saveDiscardCancel = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;

// NotTicked and Cancel rows keep nothing whatever else they allow: an answer needs the tick, and
// Cancel is not stored even with it.
const KeepCase s_keepCases[] = {
    {"YesTicked", s_yesNoCancel, s_any, QMessageBox::Yes, true, QMessageBox::Yes},
    {"NoTicked", s_yesNoCancel, s_any, QMessageBox::No, true, QMessageBox::No},
    {"YesNotTicked", s_yesNoCancel, s_any, QMessageBox::Yes, false, QMessageBox::NoButton},
    {"CancelTicked", s_yesNoCancel, s_any, QMessageBox::Cancel, true, QMessageBox::NoButton},
    {"DiscardTicked", s_saveDiscardCancel, s_any, QMessageBox::Discard, true, QMessageBox::Discard},
    {"DiscardTickedNonDestructiveOnly", s_saveDiscardCancel, s_nonDestructive, QMessageBox::Discard, true,
        QMessageBox::NoButton},
    {"SaveTickedNonDestructiveOnly", s_saveDiscardCancel, s_nonDestructive, QMessageBox::Save, true, QMessageBox::Save},
    {"ResetTickedNonDestructiveOnly", QMessageBox::Ok | QMessageBox::Reset, s_nonDestructive, QMessageBox::Reset, true,
        QMessageBox::NoButton},
    {"RestoreDefaultsTicked", QMessageBox::Ok | QMessageBox::RestoreDefaults, s_any, QMessageBox::RestoreDefaults, true,
        QMessageBox::RestoreDefaults},
};

} // namespace

TEST_P(DontAskAgainRule, KeepsWhatTheRuleAllowsAndAnswersWithItLater)
{
    const KeepCase& row = GetParam();
    // The first round must show the box in each row, since the fixture has emptied the settings.
    // Only then does the stored answer say something about the rule.
    const auto [first, firstShown] = ask("question", row.buttons, row.answer, row.tick, row.storedAnswers);
    EXPECT_TRUE(firstShown);
    EXPECT_EQ(first, row.answer);
    EXPECT_EQ(AlertBox::GetStoredAnswer("question"), row.kept);

    // The same question again: answered at once when something was kept.
    const QMessageBox::StandardButton other =
        row.answer == QMessageBox::Cancel ? QMessageBox::Yes : QMessageBox::Cancel;
    // Clicks a different button where the box has one, so a box shown by mistake gives a different
    // result. For YesTicked the click would be Cancel, yet Yes must come back. The row with Ok and
    // Reset has no Cancel and repeats its first answer. No tick is given, so this round stores
    // nothing.
    const auto [second, secondShown] = ask("question", row.buttons, row.buttons & other ? other : row.answer);
    EXPECT_EQ(secondShown, row.kept == QMessageBox::NoButton);
    if (row.kept != QMessageBox::NoButton) {
        EXPECT_EQ(second, row.kept);
    }
}

INSTANTIATE_TEST_SUITE_P(AlertBox, DontAskAgainRule, ::testing::ValuesIn(s_keepCases),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

TEST_F(DontAskAgain, IsOfferedOnlyWhenAsked)
{
    AlertBox plain(AlertBox::Question, QString(), "Go on?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(plain.checkBox(), nullptr);
    EXPECT_TRUE(plain.GetDontAskAgainKey().isEmpty());

    AlertBox offering(AlertBox::Question, QString(), "Go on?", QMessageBox::Yes | QMessageBox::No);
    offering.SetDontAskAgain("question");
    ASSERT_NE(offering.checkBox(), nullptr);
    EXPECT_EQ(offering.checkBox()->text(), "&Don't ask again");
    EXPECT_EQ(offering.checkBox()->objectName(), "dontAskAgainCheckBox");
    EXPECT_FALSE(offering.checkBox()->isChecked());
    EXPECT_EQ(offering.GetDontAskAgainKey(), "question");

    // A null key withdraws the offer and takes the check box away, so one box can be switched back
    // to a plain question.
    offering.SetDontAskAgain(QString());
    EXPECT_EQ(offering.checkBox(), nullptr);
    EXPECT_TRUE(offering.GetDontAskAgainKey().isEmpty());
}

TEST_F(DontAskAgain, AnswersAreKeptByNameUnderTheirKey)
{
    ask("quit/duringExport", s_yesNoCancel, QMessageBox::No, true);
    // Stored as the button's name and not as its number, below a subgroup because of the slash in
    // the key.
    EXPECT_EQ(stored("quit/duringExport"), "No");
    EXPECT_EQ(AlertBox::GetStoredAnswer("quit/duringExport"), QMessageBox::No);
    EXPECT_EQ(AlertBox::GetStoredAnswer("/quit//duringExport/"), QMessageBox::No) << "the same key to QSettings";
    // "quit" is just the group around the stored key and holds no value itself, so a parent must
    // not inherit the answer below it.
    EXPECT_EQ(AlertBox::GetStoredAnswer("quit"), QMessageBox::NoButton);

    // Keys are any text; the settings file escapes what it must.
    for (const QString& key :
        {QString("with space"), QString("back\\slash"), QString("x=y;z#w [v]"), QString::fromUtf8("Größe ✓")}) {
        SCOPED_TRACE(key.toStdString());
        ask(key, s_yesNoCancel, QMessageBox::Yes, true);
        EXPECT_EQ(AlertBox::GetStoredAnswer(key), QMessageBox::Yes);
        // Asks with No after Yes was kept; false for "shown" means that the key written is the key
        // read back, whatever had to be escaped on the way.
        EXPECT_FALSE(ask(key, s_yesNoCancel, QMessageBox::No).second);
    }
}

TEST_F(DontAskAgain, KeysThatNameNothingOfferNothing)
{
    // QSettings drops leading, trailing and doubled slashes, so these three keys come down to
    // nothing and would name the group itself.
    for (const QString& key : {QString(), QString("/"), QString("///")}) {
        SCOPED_TRACE(key.toStdString());
        AlertBox box(AlertBox::Question, QString(), "Go on?", s_yesNoCancel);
        box.SetDontAskAgain(key);
        EXPECT_EQ(box.checkBox(), nullptr);
        EXPECT_EQ(AlertBox::GetStoredAnswer(key), QMessageBox::NoButton);
    }
    ask("kept", s_yesNoCancel, QMessageBox::Yes, true);
    // Removing a group in QSettings removes everything below it. A "/" passed on as it is would
    // thus forget the answers to all questions, which the kept one here guards against.
    AlertBox::ForgetAnswer("/");
    EXPECT_EQ(AlertBox::GetStoredAnswer("kept"), QMessageBox::Yes) << "\"/\" is not the whole group";
}

TEST_F(DontAskAgain, AKeptAnswerTheBoxCannotGiveIsNotUsed)
{
    ask("question", s_saveDiscardCancel, QMessageBox::Discard, true);
    ASSERT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::Discard);
    // Another box under the same key without that button, or whose rule refuses it.
    EXPECT_TRUE(ask("question", s_yesNoCancel, QMessageBox::Yes).second);
    // This box does have the Discard button, but its own rule refuses that answer, so it asks.
    // Save is clicked without the tick, which leaves the stored Discard alone.
    EXPECT_TRUE(ask("question", s_saveDiscardCancel, QMessageBox::Save, false, s_nonDestructive).second);
    EXPECT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::Discard) << "kept until replaced or forgotten";
}

TEST_F(DontAskAgain, SettingsThatHoldNoKeptAnswerAreIgnored)
{
    // Written directly, as an edited settings file might have it: an answer that may not be
    // stored, an unknown name, an empty text, the wrong case, a number and a list. Names are
    // compared exactly, so "yes" is not Yes.
    for (const QVariant& value : {QVariant("Cancel"), QVariant("Bogus"), QVariant(""), QVariant("yes"), QVariant(42),
             QVariant(QStringList{"Yes", "No"})}) {
        SCOPED_TRACE(value.toString().toStdString());
        QSettings().setValue("DontAskAgain/question", value);
        EXPECT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::NoButton);
        // Answered without the tick, so that the next value starts from what the loop writes and
        // not from a kept Yes.
        EXPECT_TRUE(ask("question", s_yesNoCancel, QMessageBox::Yes).second);
    }
}

TEST_F(DontAskAgain, ForgettingAsksAgain)
{
    ask("first", s_yesNoCancel, QMessageBox::Yes, true);
    ask("second", s_yesNoCancel, QMessageBox::No, true);
    ask("third", s_yesNoCancel, QMessageBox::No, true);
    // Lies outside the group of answers and shows that ForgetAllAnswers() clears that group alone.
    QSettings().setValue("unrelated", "kept");

    // A null key must forget nothing; the answer to "second" is still there afterwards.
    AlertBox::ForgetAnswer(QString());
    AlertBox::ForgetAnswer("first");
    EXPECT_EQ(AlertBox::GetStoredAnswer("first"), QMessageBox::NoButton);
    EXPECT_EQ(AlertBox::GetStoredAnswer("second"), QMessageBox::No);
    EXPECT_TRUE(ask("first", s_yesNoCancel, QMessageBox::Yes).second);

    AlertBox::ForgetAllAnswers();
    EXPECT_EQ(AlertBox::GetStoredAnswer("second"), QMessageBox::NoButton);
    EXPECT_EQ(AlertBox::GetStoredAnswer("third"), QMessageBox::NoButton);
    EXPECT_EQ(QSettings().value("unrelated").toString(), "kept") << "only the answers go";
    // TearDown() removes the answers but not this entry, so the test takes it away itself.
    QSettings().remove("unrelated");
}

TEST_F(DontAskAgain, AShowBoxWithAKeptAnswerFinishesWithItUnseen)
{
    ask("question", s_yesNoCancel, QMessageBox::No, true);
    AlertBox box(AlertBox::Question, QString(), "Go on?", s_yesNoCancel);
    box.SetDontAskAgain("question");
    // Connected before Show(), so that a signal sent too early would be counted and fail the check
    // for 0 below.
    QSignalSpy finished(&box, &QDialog::finished);
    box.Show(false);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(finished.count(), 0) << "on the next pass of the event loop, as a shown box";
    ASSERT_TRUE(finished.wait(5000));
    // The signal carries the standard button's value, the same as when a user clicks it, so
    // receivers need not tell the two cases apart.
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QMessageBox::No));
    EXPECT_FALSE(box.isVisible());
}

// A modeless box has no Exec() to store its answer on return. Here the click alone has to do it,
// and the answer is read back straight after.
TEST_F(DontAskAgain, AShownBoxKeepsTheAnswerItClosesWith)
{
    AlertBox box(AlertBox::Question, QString(), "Go on?", s_yesNoCancel);
    box.SetDontAskAgain("question");
    box.Show(false);
    ASSERT_TRUE(box.isVisible());
    box.checkBox()->setChecked(true);
    box.button(QMessageBox::Yes)->click();
    EXPECT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::Yes);
}

TEST_F(DontAskAgain, ACheckBoxPutInItsPlaceKeepsNothing)
{
    AlertBox box(AlertBox::Question, QString(), "Go on?", s_yesNoCancel);
    box.SetDontAskAgain("question");
    // QMessageBox gives up its previous check box and takes ownership of this one. The key is
    // still set, but a tick in a box that asks something else is no consent to keep the answer.
    box.setCheckBox(new QCheckBox("Remember the folder"));
    const QMessageBox::StandardButton result = whileModal([&] { return box.Exec(); },
        [](AlertBox& modal) {
            modal.checkBox()->setChecked(true);
            modal.button(QMessageBox::Yes)->click();
        });
    EXPECT_EQ(result, QMessageBox::Yes);
    EXPECT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::NoButton);
}

// --- What a user gets: on screens of more device pixels, by keyboard, through assistive
// technology, right to left, and with a dark palette

namespace {

// The level icon of a box shown with every screen at `factor`: `pixels` wide in device
// pixels, drawn 48 pixels wide, and showing `image` exactly (null: the @2x picture scaled
// down). The showcase's icons have a picture of twice the pixels ("@2x"), none of three
// times. `highDpiPixmaps`: Qt::AA_UseHighDpiPixmaps, which Qt 6 always has.
void expectLevelIcon(qreal factor, bool highDpiPixmaps, int pixels, const char* image)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    struct ScopedAttribute
    {
        // Member initialisers run before the constructor's body, even for a member declared
        // further down, so "was" already holds the old value when the attribute is changed.
        explicit ScopedAttribute(bool on) { QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, on); }
        ~ScopedAttribute() { QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, was); }
        const bool was = QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
    } const attribute(highDpiPixmaps);
#else
    // GTEST_SKIP() returns from this helper; since the rows call it as their last step, nothing
    // else runs in that test.
    if (!highDpiPixmaps)
        GTEST_SKIP() << "Qt 6 always draws pixmaps for their screen";
#endif
    // Declared before the box and therefore destroyed after it.
    const ZQtUtilTest::ScopedScreenScale scale(factor);
    AlertBox box(AlertBox::Information, QString(), "Text", QMessageBox::Ok);
    box.Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // If the platform did not take the factor, the sizes below would say nothing about it, so the
    // test stops here.
    ASSERT_EQ(box.windowHandle()->devicePixelRatio(), factor);

    const QPixmap icon = box.iconPixmap();
    EXPECT_EQ(icon.size(), QSize(pixels, pixels));
    // Pixels divided by the pixmap's own ratio must give 48 in each row: 72 / 1.5 at a factor of
    // 1.5, 96 / 2 at a factor of 2. At a factor of 3 the picture still has 96 pixels and the ratio
    // 2, so Qt enlarges it on drawing.
    EXPECT_EQ(icon.size() / icon.devicePixelRatio(), QSize(48, 48)) << "the size the picture is drawn at";
    if (image) {
        EXPECT_EQ(icon.toImage(), resourceImage(image));
    }
}

} // namespace

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The link is set before the opener, because SetLinksOpener() connects only the labels that exist.
// The caller owns the box.
AlertBox* newLearnMoreBox(const std::shared_ptr<Zelvan::App::ILinksOpener>& opener)
{
    auto* box = new AlertBox(AlertBox::Information, "Backup", "The backup is complete.", QMessageBox::Ok);
    box->SetLearnMoreLink(R"(<a href="https://example.org/more">Learn more</a>)");
    box->SetLinksOpener(opener);
    return box;
}

class AlertBoxViews : public ::testing::TestWithParam<ZQtUtilTest::ViewRow>
{
};

// Each row is a test of its own: its name, then the body to run. A failed assertion or a skip
// inside a body returns from that lambda, which ends the row without touching the others.
const ZQtUtilTest::ViewRow s_viewRows[] = {
    {"Scale1_TheLevelIconIsTheFile", [] { expectLevelIcon(1, true, 48, ":/MessageBox/info_icon.png"); }},
    {"Scale1_5_TheLevelIconIsThe2xPictureScaledDown", [] { expectLevelIcon(1.5, true, 72, nullptr); }},
    {"Scale2_TheLevelIconIsThe2xPicture", [] { expectLevelIcon(2, true, 96, ":/MessageBox/info_icon@2x.png"); }},
    {"Scale3_TheLevelIconIsTheLargestPicture", [] { expectLevelIcon(3, true, 96, ":/MessageBox/info_icon@2x.png"); }},
    {"Scale2_WithoutHighDpiPixmapsTheLevelIconIsTheFile",
        [] { expectLevelIcon(2, false, 48, ":/MessageBox/info_icon.png"); }},
    {"Keyboard_DontAskAgainHasAMnemonic",
        [] {
            // These rows do not go through the DontAskAgain fixture, so one that sets a key first
            // gives the settings a name of its own.
            QCoreApplication::setOrganizationName("ZQtUtil Tests " + ZQtUtilTest::currentTestId());
            AlertBox box(AlertBox::Question, QString(), "Go on?", QMessageBox::Yes | QMessageBox::No);
            box.SetDontAskAgain("question");
            box.Show(false);
            // Shortcuts act in the active window, so without one the key press below would prove
            // nothing.
            if (!ZQtUtilTest::showActive(box))
                GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
            QTest::keyClick(&box, Qt::Key_D, Qt::AltModifier);
            // A button's mnemonic clicks it after a short animation.
            EXPECT_TRUE(QTest::qWaitFor([&] { return box.checkBox()->isChecked(); }));
            EXPECT_TRUE(box.isVisible()) << "the box stays open";
        }},
    {"Keyboard_TheLearnMoreLinkIsReachedByTabAndOpenedByEnter",
        [] {
            auto opener = std::make_shared<RecordingOpener>();
            const std::unique_ptr<AlertBox> box(newLearnMoreBox(opener));
            box->Show(false);
            if (!ZQtUtilTest::showActive(*box))
                GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
            // Tab reaches the label, then its link (Qt's labels take the focus first).
            QLabel* learnMore = informativeLabel(*box);
            // Focus on the label alone is not enough. QLabel marks the link that has the focus by
            // selecting its text, and that is how the test tells the two stages apart.
            const auto onTheLink = [&] {
                return QApplication::focusWidget() == learnMore && learnMore->hasSelectedText();
            };
            // At most eight presses, so a focus chain that misses the link fails the assertion
            // instead of looping for good. Each press goes to the widget that has the focus by
            // then.
            for (int tab = 0; tab < 8 && !onTheLink(); ++tab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(onTheLink());
            QTest::keyClick(learnMore, Qt::Key_Return);
            EXPECT_EQ(opener->links, std::vector<QString>{"https://example.org/more"});
            EXPECT_TRUE(box->isVisible()) << "Enter opened the link, not the default button";
        }},
    {"Keyboard_EnterAnswersWithTheDefaultButtonAndEscapeWithCancel",
        [] {
            // A fresh box per key, since the first key closes its box: Return has to give Yes, the
            // default button, and Escape has to give Cancel.
            for (const auto& [key, answer] :
                {std::pair{Qt::Key_Return, QMessageBox::Yes}, std::pair{Qt::Key_Escape, QMessageBox::Cancel}}) {
                AlertBox box(AlertBox::Question, QString(), "Go on?", QMessageBox::Yes | QMessageBox::Cancel);
                box.setDefaultButton(QMessageBox::Yes);
                QSignalSpy finished(&box, &QDialog::finished);
                box.Show(false);
                if (!ZQtUtilTest::showActive(box))
                    GTEST_SKIP() << "headless Weston has no seat: the compositor makes no window active";
                QTest::keyClick(QApplication::focusWidget(), key);
                ASSERT_EQ(finished.count(), 1);
                EXPECT_EQ(finished.at(0).at(0).toInt(), int(answer));
            }
        }},
    {"Accessibility_DontAskAgainIsNamedWithoutItsMarkAndHasItsShortcut",
        [] {
            const ZQtUtilTest::AccessibilityEvents accessibility;
            QCoreApplication::setOrganizationName("ZQtUtil Tests " + ZQtUtilTest::currentTestId());
            AlertBox box(AlertBox::Question, QString(), "Go on?", QMessageBox::Yes | QMessageBox::No);
            box.SetDontAskAgain("question");
            box.Show(false);
            QAccessibleInterface* checkBox = accessible(box.checkBox());
            ASSERT_NE(checkBox, nullptr);
            EXPECT_EQ(checkBox->role(), QAccessible::CheckBox);
            // The "&" that marks the mnemonic is not part of the name read out; it comes back as
            // the shortcut Alt+D below.
            EXPECT_EQ(checkBox->text(QAccessible::Name), "Don't ask again");
            ASSERT_NE(checkBox->actionInterface(), nullptr);
            EXPECT_EQ(checkBox->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                QStringList{"Alt+D"});
        }},
    {"Accessibility_TheWidthSpacerIsHiddenAndTheLinkFocusable",
        [] {
            const ZQtUtilTest::AccessibilityEvents accessibility;
            const std::unique_ptr<AlertBox> box(newLearnMoreBox(std::make_shared<RecordingOpener>()));
            box->SetWidth(400);
            box->Show(false);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            auto* spacer = box->findChild<QFrame*>("widthSpacer");
            ASSERT_NE(spacer, nullptr);
            // The spacer must be invisible to assistive technology and still hold its 400 pixels
            // in the layout, which the next check confirms.
            EXPECT_TRUE(accessible(spacer)->state().invisible);
            EXPECT_TRUE(QTest::qWaitFor([&] { return box->width() >= 400; })) << "hidden, it keeps its room";
            // Of the box's children, only what a user can see and use is offered.
            QAccessibleInterface* boxInterface = accessible(box.get());
            for (int i = 0; i < boxInterface->childCount(); ++i) {
                QAccessibleInterface* child = boxInterface->child(i);
                SCOPED_TRACE(child->object()->objectName().toStdString());
                // QAccessible::Border is the role of a bare QFrame. A visible child with it would
                // be announced though a user can do nothing with it.
                EXPECT_TRUE(child->state().invisible || child->role() != QAccessible::Border);
            }
            QAccessibleInterface* learnMore = accessible(informativeLabel(*box));
            EXPECT_TRUE(learnMore->state().focusable);
            EXPECT_EQ(learnMore->text(QAccessible::Name), "Learn more");
        }},
    {"RightToLeft_TheBoxIsMirrored",
        [] {
            // Which of the two buttons comes first depends on the platform's style, so the test
            // notes their order in both directions and asks just that they differ.
            std::vector<bool> okRightOfCancel;
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                AlertBox box(AlertBox::Information, QString(), "Text", QMessageBox::Ok | QMessageBox::Cancel);
                box.setLayoutDirection(direction);
                box.Show(false);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
                const QWidget* icon = box.findChild<QLabel*>("qt_msgboxex_icon_label");
                const QWidget* text = box.findChild<QLabel*>("qt_msgbox_label");
                ASSERT_TRUE(icon && text);
                // Left to right the icon lies left of the text and both sides are false; mirrored,
                // both must be true.
                EXPECT_EQ(icon->x() > text->x(), direction == Qt::RightToLeft) << "the icon leads";
                okRightOfCancel.push_back(box.button(QMessageBox::Ok)->x() > box.button(QMessageBox::Cancel)->x());
            }
            EXPECT_NE(okRightOfCancel.front(), okRightOfCancel.back()) << "the buttons swap sides";
        }},
    {"DarkPalette_TheTextsTakeThePalettesColours",
        [] {
            if (!ZQtUtilTest::platformDrawsText())
                GTEST_SKIP() << "the offscreen platform of Qt for Windows has no fonts: it draws no text";
            // The palette belongs to the whole application, so the old one is kept and put back at
            // the end for the tests that follow.
            const QPalette light = QApplication::palette();
            QApplication::setPalette(ZQtUtilTest::darkPalette());
            AlertBox box(AlertBox::Error, QString(), "The disc is full.", QMessageBox::Retry | QMessageBox::Cancel);
            box.Show(false);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            const QImage picture = box.grab().toImage();
            const QWidget* text = box.findChild<QLabel*>("qt_msgbox_label");
            // The picture shows the whole box, so the label's rectangle is moved into the box's
            // coordinates before the contrast is measured there.
            EXPECT_GE(ZQtUtilTest::textContrast(picture, QRect(text->mapTo(&box, QPoint()), text->size())), 4.5);
            QApplication::setPalette(light);
        }},
};

} // namespace

TEST_P(AlertBoxViews, AsAUserGetsIt)
{
    GetParam().run();
}

// ViewRowName builds the tests' names from the rows, so a single scenario can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(AlertBox, AlertBoxViews, ::testing::ValuesIn(s_viewRows), ZQtUtilTest::ViewRowName);
