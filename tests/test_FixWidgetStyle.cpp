/*
 * Applies FixWidgetStyle to small widget trees and checks the properties, flags, object names and
 * styling it leaves behind. Each test builds a tree, makes one call of Apply on its root and reads
 * the widgets back, with isTreated as the shared test for a frameless, translucent window. The
 * parameterized suite feeds the "roundedEdges" mark in by hand, while the combo box and menu tests
 * expect Apply to set that mark itself. The remaining tests cover menu action names, dialog
 * buttons and the context-help button.
 */
#include <Util/FixWidgetStyle.h>

#include <Base/Widget/LayoutController.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QRect>

#include <gtest/gtest.h>

#include <ostream>

namespace FixWidgetStyle = Zelvan::Util::FixWidgetStyle;

namespace {

// All three changes must be present together. A false result therefore means only that at least
// one is missing, which is why the parameterized test also compares the complete flags of an
// unmarked widget.
bool isTreated(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_TranslucentBackground)
        && widget->windowFlags().testFlag(Qt::FramelessWindowHint)
        && widget->windowFlags().testFlag(Qt::NoDropShadowWindowHint);
}

struct RoundedEdgesRow
{
    const char* name;
    // An invalid variant stands for a widget on which the property was never set, which differs
    // from one set to false.
    QVariant value; // invalid: no property
    bool treated;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const RoundedEdgesRow& row, std::ostream* os)
{
    *os << row.name;
}

class RoundedEdges : public ::testing::TestWithParam<RoundedEdgesRow>
{
};

} // namespace

TEST_P(RoundedEdges, OnlyATrueMarkMakesAWindowFramelessAndTranslucent)
{
    const RoundedEdgesRow& row = GetParam();
    QWidget top;
    // The three widgets cover a top-level root, a child that is a window of its own and a plain
    // embedded child; the mark must act alike on each. The extra stay-on-top flag is there to show
    // that existing flags survive.
    auto* tool = new QWidget(&top, Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* inner = new QWidget(&top);
    for (QWidget* widget : {&top, tool, inner}) {
        if (row.value.isValid())
            widget->setProperty("roundedEdges", row.value);
    }
    // Taken before Apply, so that the comparisons below show exactly which flags were added.
    const Qt::WindowFlags toolFlags = tool->windowFlags();

    FixWidgetStyle::Apply(&top);
    EXPECT_EQ(isTreated(&top), row.treated);
    EXPECT_EQ(isTreated(tool), row.treated);
    EXPECT_EQ(isTreated(inner), row.treated);
    if (row.treated)
        EXPECT_EQ(tool->windowFlags(), toolFlags | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
            << "the other flags stay";
    else
        EXPECT_EQ(tool->windowFlags(), toolFlags);
}

// The mark counts by its boolean conversion, not by its type: the text "false" and the number 0
// convert to false, "true" and 1 to true. A QRect has no conversion to bool and so counts as
// false.
INSTANTIATE_TEST_SUITE_P(FixWidgetStyle, RoundedEdges,
    ::testing::Values(RoundedEdgesRow{"Absent", QVariant(), false}, RoundedEdgesRow{"False", QVariant(false), false},
        RoundedEdgesRow{"FalseText", QVariant("false"), false}, RoundedEdgesRow{"Zero", QVariant(0), false},
        RoundedEdgesRow{"NotConvertible", QVariant(QRect(1, 2, 3, 4)), false},
        RoundedEdgesRow{"True", QVariant(true), true}, RoundedEdgesRow{"TrueText", QVariant("true"), true},
        RoundedEdgesRow{"One", QVariant(1), true}),
    [](const ::testing::TestParamInfo<RoundedEdgesRow>& info) { return std::string(info.param.name); });

TEST(FixWidgetStyle, AComboBoxPopupIsMarkedAndTreated)
{
    QDialog dialog;
    auto* combo = new QComboBox(&dialog);
    combo->addItems({"one", "two"});

    FixWidgetStyle::Apply(&dialog);
    // The popup is reached through the view, whose window is the combo box's own popup container
    // and not the dialog.
    QWidget* popup = combo->view()->window();
    ASSERT_NE(popup, &dialog);
    EXPECT_TRUE(popup->isWindow());
    EXPECT_EQ(popup->property("roundedEdges"), QVariant(true));
    EXPECT_TRUE(isTreated(popup));
    EXPECT_FALSE(isTreated(&dialog)) << "the dialog is not a popup";
}

TEST(FixWidgetStyle, AMenuOrComboBoxPassedItselfIsTreated)
{
    QMenu menu;
    FixWidgetStyle::Apply(&menu);
    EXPECT_EQ(menu.property("roundedEdges"), QVariant(true));
    EXPECT_TRUE(isTreated(&menu));

    QComboBox combo;
    FixWidgetStyle::Apply(&combo);
    EXPECT_TRUE(isTreated(combo.view()->window()));
}

TEST(FixWidgetStyle, MenuActionsAreNamedAfterTheirMenus)
{
    QWidget window;
    auto* file = new QMenu(&window);
    file->setObjectName("fileMenu");
    auto* unnamed = new QMenu(&window);
    auto* named = new QMenu(&window);
    named->setObjectName("editMenu");
    named->menuAction()->setObjectName("editAction");
    // The submenu is a child of another menu rather than of the window, so naming it requires
    // Apply to go deeper than direct children.
    auto* submenu = file->addMenu("Recent");
    submenu->setObjectName("recentMenu");

    FixWidgetStyle::Apply(&window);
    EXPECT_EQ(file->menuAction()->objectName(), "action_fileMenu");
    // The name is "action_" followed by the menu's object name, so an unnamed menu leaves the bare
    // prefix. An action that already has a name, such as "editAction", keeps it.
    EXPECT_EQ(unnamed->menuAction()->objectName(), "action_");
    EXPECT_EQ(named->menuAction()->objectName(), "editAction");
    EXPECT_EQ(submenu->menuAction()->objectName(), "action_recentMenu");
    for (QMenu* menu : {file, unnamed, named, submenu}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        EXPECT_TRUE(isTreated(menu));
    }
}

TEST(FixWidgetStyle, ButtonBoxButtonsGetNamesHintsAndAFreshStyle)
{
    // Without a context-help button to remove, the dialog keeps its flags, and so its
    // children are not polished anew on that account.
    QDialog dialog;
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Save gets no name and no hint: only the sheet's rule on "marker" shows it was repolished.
    dialog.setStyleSheet(R"(QPushButton[marker="on"] { qproperty-toolTip: "repolished"; })");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close
            | QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Save,
        &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("acceptButton");
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    // The sheet has to be evaluated while "marker" is still unset. Setting a dynamic property
    // later does not make Qt evaluate the rule again, so the tool tip stays empty until something
    // repolishes the button.
    save->ensurePolished();
    save->setProperty("marker", "on");
    ASSERT_EQ(save->toolTip(), "");

    FixWidgetStyle::Apply(&dialog);

    struct Row
    {
        QDialogButtonBox::StandardButton button;
        const char* objectName;
        const char* hint; // empty: none
    };
    const Row rows[] = {
        {QDialogButtonBox::Ok, "acceptButton", "activeButton"},
        {QDialogButtonBox::Cancel, "cancelButton", ""},
        {QDialogButtonBox::Close, "closeButton", ""},
        {QDialogButtonBox::Yes, "yesButton", ""},
        {QDialogButtonBox::No, "noButton", ""},
        {QDialogButtonBox::RestoreDefaults, "restoreButton", "highlightedButton"},
        {QDialogButtonBox::Save, "", ""},
    };
    // Ok already had a name and keeps it but still gets its hint, so the two are decided
    // separately.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.objectName);
        QPushButton* button = buttons->button(row.button);
        EXPECT_EQ(button->objectName(), row.objectName);
        EXPECT_EQ(button->property("styleHint").toString(), row.hint);
    }
    EXPECT_EQ(save->toolTip(), "repolished");
    EXPECT_NE(buttons->findChild<LayoutController*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
}

TEST(FixWidgetStyle, OnlyTheTopWidgetLosesItsContextHelpButton)
{
    QDialog dialog;
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint);
    auto* inner = new QDialog(&dialog);
    inner->setWindowFlag(Qt::WindowContextHelpButtonHint);
    const Qt::WindowFlags flags = dialog.windowFlags();

    FixWidgetStyle::Apply(&dialog);
    EXPECT_EQ(dialog.windowFlags(), flags & ~Qt::WindowContextHelpButtonHint);
    // The nested dialog is a window too, yet it keeps its button: only the widget passed to Apply
    // is changed here.
    EXPECT_TRUE(inner->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    // A null widget is accepted; returning without a crash is the whole check.
    FixWidgetStyle::Apply(nullptr);
}
