// Process checks, native window styles and disc labels, each against Win32 read by the
// suite itself; the windows are real ones of the "windows" platform.
#include <Util/DVDUtils.h>
#include <Util/SystemUtils.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace Zelvan::Util;

namespace {

// Tests process lookup by id and path, mouse pass-through and shadow styles on real windows, and
// disc labels taken from paths. Expected values come from Win32 calls made here, and styles are
// also changed behind the library's back to see that it reads the live window. Changes that would
// outlive a test, a shared class style and a folder in the temporary directory, are undone at its
// end.
QString programPath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return QString::fromWCharArray(path, int(length));
}

HWND windowOf(QWidget& widget)
{
    // winId() creates the native window if the widget has none yet, so the handle exists even
    // before show().
    return reinterpret_cast<HWND>(widget.winId());
}

} // namespace

TEST(IsProcessRunningOnWindows, OwnProcessRunsItsOwnProgram)
{
    const unsigned long self = GetCurrentProcessId();
    const QString native = programPath();
    ASSERT_TRUE(native.contains('\\')) << native.toStdString();
    EXPECT_TRUE(IsProcessRunning(self, native));
    EXPECT_TRUE(IsProcessRunning(self, QDir::fromNativeSeparators(native))) << "either slash";
    EXPECT_FALSE(IsProcessRunning(self, native + ".other"));
    EXPECT_FALSE(IsProcessRunning(self, native.toLower())) << "letter case counts";
    EXPECT_FALSE(IsProcessRunning(self, QString()));
}

TEST(IsProcessRunningOnWindows, AnEndedProcessIsNotRunning)
{
    QProcess child;
    // Runs this same test program, which with this flag lists its tests and exits without running
    // them, so no further child is started.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"});
    ASSERT_TRUE(child.waitForStarted(30000));
    // Must be read before waiting for the end, since QProcess gives 0 as the id once the child has
    // finished.
    const unsigned long id = static_cast<unsigned long>(child.processId());
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_FALSE(IsProcessRunning(id, QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(IsProcessRunning(0xFFFFFFF0, QCoreApplication::applicationFilePath()));
}

// The window's own attributes when it is layered: its opacity (255: opaque).
int layeredAlpha(HWND window)
{
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA))
        return -1;
    return alpha;
}

TEST(NativeWindowOnWindows, InputPassThroughIsTheTransparentStyleOfAnOpaqueLayeredWindow)
{
    QWidget widget;
    widget.resize(120, 80);
    widget.show();
    const HWND window = windowOf(widget);
    ASSERT_TRUE(IsWindow(window));
    const LONG_PTR before = GetWindowLongPtrW(window, GWL_EXSTYLE);
    ASSERT_FALSE(before & (WS_EX_TRANSPARENT | WS_EX_LAYERED));
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));

    setIgnoresMouseEvents(&widget, true);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE), before | WS_EX_TRANSPARENT | WS_EX_LAYERED);
    EXPECT_EQ(layeredAlpha(window), 255) << "kept opaque";
    EXPECT_TRUE(getIgnoresMouseEvents(&widget));

    setIgnoresMouseEvents(static_cast<unsigned int>(widget.winId()), false);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE), before) << "both styles as they were, the others untouched";
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));

    // Set outside the library, read through it.
    SetWindowLongPtrW(window, GWL_EXSTYLE, before | WS_EX_TRANSPARENT);
    EXPECT_TRUE(getIgnoresMouseEvents(&widget));
}

TEST(NativeWindowOnWindows, AWindowLayeredBeforeStaysLayeredWithItsOpacity)
{
    QWidget widget;
    widget.resize(120, 80);
    widget.setWindowOpacity(0.5); // which Qt gives a layered window
    widget.show();
    const HWND window = windowOf(widget);
    const LONG_PTR before = GetWindowLongPtrW(window, GWL_EXSTYLE);
    ASSERT_TRUE(before & WS_EX_LAYERED);
    const int alpha = layeredAlpha(window);
    ASSERT_GT(alpha, 0);
    ASSERT_LT(alpha, 255);

    setIgnoresMouseEvents(&widget, true);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE), before | WS_EX_TRANSPARENT);
    EXPECT_EQ(layeredAlpha(window), alpha);
    setIgnoresMouseEvents(&widget, false);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE), before);
    EXPECT_EQ(layeredAlpha(window), alpha);
}

// Where the system finds a window under the mouse: a window that lets clicks through is
// passed over, and the one below it (here the desktop's) gets them.
TEST(NativeWindowOnWindows, ClicksPassThroughToTheWindowBelow)
{
    QWidget widget(nullptr, Qt::WindowStaysOnTopHint);
    widget.setGeometry(200, 200, 160, 120);
    widget.show();
    const HWND window = windowOf(widget);
    RECT frame = {};
    ASSERT_TRUE(GetWindowRect(window, &frame));
    const POINT centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    ASSERT_EQ(WindowFromPoint(centre), window);

    setIgnoresMouseEvents(&widget, true);
    EXPECT_NE(WindowFromPoint(centre), window);
    setIgnoresMouseEvents(&widget, false);
    EXPECT_EQ(WindowFromPoint(centre), window);
}

TEST(NativeWindowOnWindows, ShadowRemovalClearsTheClassStyle)
{
    QWidget popup(nullptr, Qt::ToolTip);
    popup.resize(60, 20);
    popup.show();
    const HWND window = windowOf(popup);
    // Qt asks for the shadow only where the system shows them: given here whatever it chose.
    const ULONG_PTR original = GetClassLongPtrW(window, GCL_STYLE);
    const ULONG_PTR shadowed = original | CS_DROPSHADOW;
    SetClassLongPtrW(window, GCL_STYLE, LONG_PTR(shadowed));

    setHasShadow(static_cast<unsigned int>(popup.winId()), true);
    EXPECT_EQ(GetClassLongPtrW(window, GCL_STYLE), shadowed) << "true changes nothing";
    setHasShadow(static_cast<unsigned int>(popup.winId()), false);
    EXPECT_EQ(GetClassLongPtrW(window, GCL_STYLE), shadowed & ~ULONG_PTR(CS_DROPSHADOW)) << "the other styles stay";

    // A class style belongs to every window of the class, so the original goes back; the checks
    // above are non-fatal, so this line is reached even when one fails.
    SetClassLongPtrW(window, GCL_STYLE, LONG_PTR(original));
}

TEST(DVDLabelOnWindows, DriveRootsCarryTheirVolumeLabelOrNothing)
{
    wchar_t drives[512] = {};
    const DWORD length = GetLogicalDriveStringsW(511, drives);
    ASSERT_GT(length, 0u);
    int examined = 0;
    // The buffer holds strings one after another, ended by an empty one. For "C:\" the step is 3 +
    // 1, past its terminator to the next root.
    for (const wchar_t* drive = drives; *drive; drive += wcslen(drive) + 1) {
        wchar_t label[MAX_PATH + 1] = {};
        // Fails for a drive without a readable volume, such as an empty disc drive; the label
        // expected is then empty.
        const bool known = GetVolumeInformationW(drive, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
        const std::string expected = known ? QString::fromWCharArray(label).toStdString() : std::string();
        const QString root = QString::fromWCharArray(drive); // "C:\"
        SCOPED_TRACE(root.toStdString());
        EXPECT_EQ(DVDLabel(Zelvan::ioPath(root.toStdWString())), expected);
        EXPECT_EQ(DVDLabel(Zelvan::ioPath(QDir::fromNativeSeparators(root).toStdWString())), expected);
        ++examined;
    }
    EXPECT_GT(examined, 0);
}

TEST(DVDLabelOnWindows, AFolderOnADriveIsNamedByItself)
{
    const QString folder = QDir::temp().filePath("Holiday");
    ASSERT_TRUE(QDir().mkpath(folder + "/VIDEO_TS"));
    // A path ending in VIDEO_TS takes its parent's name, so both forms give the same label.
    EXPECT_EQ(DVDLabel(Zelvan::ioPath(QDir::toNativeSeparators(folder + "/VIDEO_TS").toStdWString())), "Holiday");
    EXPECT_EQ(DVDLabel(Zelvan::ioPath(folder.toStdWString())), "Holiday");
    QDir(folder).removeRecursively();
}
