// The native window helpers on the suite's own headless Weston. What reached the
// compositor is read from the WAYLAND_DEBUG output of a child process that runs the
// helpers on a window (helpers/WaylandWindowChildMain.cpp).
#include <Util/SystemUtils.h>

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Zelvan::Util;

namespace {

// The input-region requests one step sent, and the window's state after it.
struct StepOutcome
{
    std::string step;
    std::string state;      // "1", "0", or "-" without a native window
    int emptyRegions = 0;   // set_input_region with a region nothing was added to
    int nullRegions = 0;    // set_input_region(nil): the whole surface
    int otherRegions = 0;   // any other input region
    bool transient = false; // an xdg_toplevel.set_parent naming a window
    int unsentBytes = 0;    // left in the client's buffer after the step, not compared

    // The counts must match exactly, so a request sent twice or a stray nil region fails a row
    // even when the final state is right.
    bool operator==(const StepOutcome& other) const
    {
        return step == other.step && state == other.state && emptyRegions == other.emptyRegions
            && nullRegions == other.nullRegions && otherRegions == other.otherRegions && transient == other.transient;
    }
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the type.
// step("on", "1", 1) prints "on -> state 1, empty 1, null 0, other 0".
void PrintTo(const StepOutcome& outcome, std::ostream* os)
{
    *os << outcome.step << " -> state " << outcome.state << ", empty " << outcome.emptyRegions << ", null "
        << outcome.nullRegions << ", other " << outcome.otherRegions << (outcome.transient ? ", transient" : "");
}

// The steps' outcomes from the child's standard error: its markers around the requests
// libwayland logs ("[time]  -> interface@id.request(arguments)").
std::vector<StepOutcome> readOutcomes(const QString& log, QStringList& errors)
{
    static const QRegularExpression request(R"(->\s+(\w+)@(\d+)\.(\w+)\((.*)\)$)");
    std::vector<StepOutcome> outcomes;
    QSet<QString> regionsWithArea;
    StepOutcome* current = nullptr;
    for (const QString& line : log.split('\n')) {
        if (line.startsWith("zqtutil-step ")) {
            outcomes.push_back({line.mid(13).toStdString(), {}});
            current = &outcomes.back();
        } else if (line.startsWith("zqtutil-state ") && current) {
            current->state = line.section(' ', 2, 2).toStdString();
            current = nullptr;
        } else if (line.startsWith("zqtutil-unsent ") && current) {
            current->unsentBytes = line.section(' ', 2, 2).toInt();
        } else if (line.startsWith("zqtutil-error ")) {
            errors << line;
        } else if (const QRegularExpressionMatch match = request.match(line); match.hasMatch()) {
            const QString object = match.captured(1) + '@' + match.captured(2);
            const QString name = match.captured(3);
            const QString arguments = match.captured(4);
            if (name == "create_region")
                regionsWithArea.remove(arguments.section(' ', -1)); // "new id wl_region@N"
            else if (match.captured(1) == "wl_region" && name == "add")
                regionsWithArea.insert(object);
            else if (name == "set_input_region" && current) {
                if (arguments == "nil")
                    ++current->nullRegions;
                else if (regionsWithArea.contains(arguments))
                    ++current->otherRegions;
                else
                    ++current->emptyRegions;
            } else if (name == "set_parent" && current)
                current->transient = current->transient || arguments != "nil";
        } else if (line.contains(" -> ") && line.contains("set_input_region")) {
            errors << "unread request: " + line;
        }
    }
    return outcomes;
}

// Runs the steps in a child on the suite's compositor and returns their outcomes.
std::vector<StepOutcome> runSteps(const QStringList& steps, QStringList& errors, int& dialogResult)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; libwayland then logs the client's requests to standard error, where
    // the child's markers also go, so their order tells which step sent what.
    environment.insert("WAYLAND_DEBUG", "client");
    child.setProcessEnvironment(environment);
    child.start(ZQTUTIL_TEST_WAYLAND_WINDOW, steps);
    // waitForFinished also returns false when the program could not be started, so that case ends
    // here as well as a hang of 30 seconds.
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        errors << QString("the child failed (exit code %1)").arg(child.exitCode());
    const QString log = QString::fromUtf8(child.readAllStandardError());
    static const QRegularExpression result("zqtutil-result (-?\\d+)");
    const QRegularExpressionMatch match = result.match(log);
    // Stays -1 when the child printed no result, as in runs without a dialog step.
    dialogResult = match.hasMatch() ? match.captured(1).toInt() : -1;
    if (!errors.isEmpty())
        errors << log;
    return readOutcomes(log, errors);
}

struct InputRegionCase
{
    // Becomes the last part of the test's name, so it may hold only letters and digits and must
    // differ between rows.
    const char* name;
    std::vector<StepOutcome> expected; // in order: what each step sends, and the state after it
};

void PrintTo(const InputRegionCase& row, std::ostream* os)
{
    *os << row.name;
}

// Leaves otherRegions at 0 and transient false, so a region with an area or a parent window in
// these rows is a failure.
StepOutcome step(const char* name, const char* state, int emptyRegions = 0, int nullRegions = 0)
{
    return {name, state, emptyRegions, nullRegions, 0, false};
}

class InputRegion : public ::testing::TestWithParam<InputRegionCase>
{
};

TEST_P(InputRegion, ReachesTheCompositorExactlyWhenItChanges)
{
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    QStringList steps;
    for (const StepOutcome& expected : GetParam().expected)
        steps << QString::fromStdString(expected.step);
    QStringList errors;
    int dialogResult = 0;
    const std::vector<StepOutcome> outcomes = runSteps(steps, errors, dialogResult);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(outcomes, GetParam().expected);
    // Qt sends what it queued when its event loop next waits; a helper called outside the
    // event loop must not rely on that, or a region set before a long computation would wait
    // for its end. (Showing a window runs the event loop, and Qt queues more meanwhile.)
    const QSet<QString> helperCalls{"on", "off", "id-on", "id-off"};
    for (const StepOutcome& outcome : outcomes) {
        if (helperCalls.contains(QString::fromStdString(outcome.step))
            && outcome.emptyRegions + outcome.nullRegions > 0) {
            EXPECT_EQ(outcome.unsentBytes, 0) << outcome.step << ": the region did not reach the compositor at once";
        }
    }
}

// In the first row the second "on" expects state 1 and no request, while the second "id-on" of the
// next row expects one more empty region.
INSTANTIATE_TEST_SUITE_P(SystemUtilsOnWayland, InputRegion,
    ::testing::Values(InputRegionCase{"WidgetFormWritesOnlyChanges",
                          {step("show", "0"), step("on", "1", 1), step("on", "1"), step("off", "0", 0, 1),
                              step("off", "0"), step("settle", "0")}},
        InputRegionCase{"IdFormWritesEveryTime",
            {step("show", "0"), step("id-on", "1", 1), step("id-on", "1", 1), step("id-off", "0", 0, 1),
                step("id-off", "0", 0, 1)}},
        // The surface exists before the window is shown, and keeps its region then.
        InputRegionCase{"SetBeforeTheWindowIsShown",
            {step("native", "0"), step("on", "1", 1), step("show", "1"), step("settle", "1")}},
        InputRegionCase{"AWidgetWithoutNativeWindowGetsOne", {step("on", "1", 1), step("show", "1")}},
        // Hiding destroys the window's surface; showing makes a new one that takes input.
        InputRegionCase{"KeptOnTheSurfaceOfTheWindowShownAgain",
            {step("show", "0"), step("on", "1", 1), step("hide", "1"), step("show", "1", 1), step("off", "0", 0, 1),
                step("hide", "0"), step("show", "0"), step("settle", "0")}},
        InputRegionCase{"SwitchedOffWhileHiddenTheNewSurfaceTakesInput",
            {step("show", "0"), step("on", "1", 1), step("hide", "1"), step("off", "0"), step("show", "0"),
                step("settle", "0")}},
        InputRegionCase{"IdsOfNoWindowHereAndShadowsChangeNothing",
            {step("show", "0"), step("other-id-on", "0"), step("no-shadow", "0"), step("settle", "0")}}),
    [](const ::testing::TestParamInfo<InputRegionCase>& info) { return std::string(info.param.name); });

TEST(ExecDialogInCenterWindowOnWayland, TheDialogIsTransientForTheWindowAndEnds)
{
    QStringList errors;
    int dialogResult = 0;
    // The window ignores the mouse before the dialog opens, so the checks below can tell whether
    // the dialog step changed that. Index 2 is the dialog step.
    const std::vector<StepOutcome> outcomes = runSteps({"show", "on", "dialog"}, errors, dialogResult);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[2].transient) << "the compositor was told whose dialog it is";
    EXPECT_EQ(outcomes[2].emptyRegions + outcomes[2].nullRegions, 0) << "the dialog takes input; the window keeps none";
    EXPECT_EQ(outcomes[2].state, "1");
    // Neither 0 nor 1, which QDialog uses for rejected and accepted, nor the -1 of a missing
    // result, so the dialog's own code must have come through.
    EXPECT_EQ(dialogResult, 5);
}

TEST(NativeWindowHelpersOnWayland, NullWidgetIsIgnored)
{
    EXPECT_FALSE(getIgnoresMouseEvents(nullptr));
    setIgnoresMouseEvents(static_cast<QWidget*>(nullptr), true);
    EXPECT_FALSE(getIgnoresMouseEvents(nullptr));
}

TEST(NativeWindowHelpersOnWayland, StateFollowsTheWindowInThisProcess)
{
    QWidget widget;
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));
    setIgnoresMouseEvents(&widget, true);
    EXPECT_TRUE(getIgnoresMouseEvents(&widget));
    QWidget other;
    EXPECT_FALSE(getIgnoresMouseEvents(&other)) << "each window has its own";
    // Switching off by id what was switched on by widget shows that both forms work on the same
    // state of one window.
    setIgnoresMouseEvents(static_cast<unsigned int>(widget.winId()), false);
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));
}

// At file scope because a Qt message handler is a plain function pointer, and a lambda with
// captures cannot become one.
QStringList s_qtMessages;

TEST(SetCursorPositionOnWayland, MovesNothingAndWarnsOfNothing)
{
    EXPECT_FALSE(canSetCursorPosition());
    const QPoint before = QCursor::pos();
    s_qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { s_qtMessages << message; });
    // Both coordinates differ from the old position, so a move along either axis would show.
    setCursorPosition(before.x() + 10, before.y() + 20);
    // Put back before the checks, so that later Qt messages go their usual way again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(QCursor::pos(), before);
    EXPECT_TRUE(s_qtMessages.isEmpty()) << s_qtMessages.join('\n').toStdString();
}

} // namespace
