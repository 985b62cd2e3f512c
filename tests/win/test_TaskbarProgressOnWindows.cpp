#include <Util/TaskbarProgress.h>

#include <Base/OS/CoInitializer.h>

#include "support/QtPrinters.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <windows.h>

#include <shobjidl.h>

#include <gtest/gtest.h>

#include <memory>

using Zelvan::Util::TaskbarProgress;
using State = Zelvan::Util::TaskbarProgress::State;

namespace {

// The shell's taskbar list as this process sees it while a test runs: registered for
// CLSID_TaskbarList in the process, so that CoCreateInstance gives it instead of the shell's,
// it records each call with the window it names.
class RecordingTaskbarList final : public ITaskbarList3, public IClassFactory
{
public:
    // The test's window.
    HWND window = nullptr;

    // IUnknown, for both interfaces; the object lives on the test's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_ITaskbarList || iid == IID_ITaskbarList2 || iid == IID_ITaskbarList3)
            *object = static_cast<ITaskbarList3*>(this);
        else if (iid == IID_IClassFactory)
            *object = static_cast<IClassFactory*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IClassFactory
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return static_cast<ITaskbarList3*>(this)->QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    // ITaskbarList3 and the ones before it.
    HRESULT STDMETHODCALLTYPE HrInit() override { return record("HrInit"); }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return record("AddTab"); }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return record("DeleteTab"); }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return record("ActivateTab"); }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return record("SetActiveAlt"); }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return record("MarkFullscreenWindow"); }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG completed, ULONGLONG total) override
    {
        return record(QStringLiteral("SetProgressValue %1/%2").arg(completed).arg(total), hwnd);
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG flags) override
    {
        return record(QStringLiteral("SetProgressState %1").arg(int(flags)), hwnd);
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return record("RegisterTab"); }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return record("UnregisterTab"); }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return record("SetTabOrder"); }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return record("SetTabActive"); }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override
    {
        return record("ThumbBarAddButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override
    {
        return record("ThumbBarUpdateButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return record("ThumbBarSetImageList"); }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND hwnd, HICON icon, LPCWSTR description) override
    {
        ICONINFO info = {};
        const bool isIcon = icon && GetIconInfo(icon, &info);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        return record(QStringLiteral("SetOverlayIcon %1 \"%2\"")
                          .arg(icon ? (isIcon ? "icon" : "no icon") : "none")
                          .arg(description ? QString::fromWCharArray(description) : QString()),
            hwnd);
    }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return record("SetThumbnailTooltip"); }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return record("SetThumbnailClip"); }

    // The calls since the last time; one on another window than the test's says so.
    QStringList take()
    {
        QStringList taken;
        for (const auto& [call, hwnd] : std::exchange(m_calls, {}))
            taken << (hwnd && hwnd != window ? call + " on another window" : call);
        return taken;
    }

private:
    HRESULT record(const QString& call, HWND hwnd = nullptr)
    {
        m_calls.append({call, hwnd});
        return S_OK;
    }

    QList<QPair<QString, HWND>> m_calls;
};

class TaskbarProgressOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoRegisterClassObject(CLSID_TaskbarList, static_cast<IClassFactory*>(&m_taskbar),
                      CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_registration),
            S_OK);
    }
    void TearDown() override { CoRevokeClassObject(m_registration); }

    // Once values held back by the coalescing have gone too.
    QStringList settledCalls()
    {
        QTest::qWait(80);
        return m_taskbar.take();
    }

    QWidget* shownWindow()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(200, 100);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_taskbar.window = reinterpret_cast<HWND>(m_window->winId());
        return m_window.get();
    }

    const Zelvan::Core::CoInitializer m_com;
    RecordingTaskbarList m_taskbar;
    DWORD m_registration = 0;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(TaskbarProgressOnWindows, MakesTheCallsOnTheWindowsHandleInOrder)
{
    auto progress = std::make_unique<TaskbarProgress>(shownWindow());
    EXPECT_EQ(m_taskbar.take(), QStringList{"HrInit"});

    progress->setValue(40);
    // The first call shows everything: the value before the state, which it would reset.
    EXPECT_EQ(
        settledCalls(), (QStringList{"SetProgressValue 40/100", "SetProgressState 2", "SetOverlayIcon none \"\""}));
    progress->setState(State::Paused);
    EXPECT_EQ(settledCalls(), QStringList{"SetProgressState 8"});
    progress->setValue(60);
    EXPECT_EQ(settledCalls(), QStringList{"SetProgressValue 60/100"});
    progress->setState(State::Error);
    EXPECT_EQ(settledCalls(), QStringList{"SetProgressState 4"});
    progress->setCount(3);
    EXPECT_EQ(settledCalls(), QStringList{"SetOverlayIcon icon \"Count: 3\""});
    progress->setState(State::Indeterminate);
    EXPECT_EQ(settledCalls(), QStringList{"SetProgressState 1"});
    progress->setValue(70);
    EXPECT_EQ(settledCalls(), (QStringList{"SetProgressValue 70/100", "SetProgressState 2"}));
    progress.reset();
    EXPECT_EQ(settledCalls(), (QStringList{"SetProgressState 0", "SetOverlayIcon none \"\""}));
}

TEST_F(TaskbarProgressOnWindows, ShowsEverythingAgainWhenTheShellMakesTheButton)
{
    TaskbarProgress progress(shownWindow());
    progress.setValue(25);
    progress.setCount(2);
    m_taskbar.take();
    SendMessageW(m_taskbar.window, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    EXPECT_EQ(settledCalls(),
        (QStringList{"SetProgressValue 25/100", "SetProgressState 2", "SetOverlayIcon icon \"Count: 2\""}));
    // The same message for another window is not this entry's.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    SendMessageW(reinterpret_cast<HWND>(other.winId()), RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    EXPECT_TRUE(settledCalls().isEmpty());
}

TEST_F(TaskbarProgressOnWindows, AWindowNotShownYetGetsItsEntryWhenShown)
{
    QWidget window;
    window.resize(200, 100);
    TaskbarProgress progress(&window);
    progress.setValue(30);
    progress.setState(State::Paused);
    EXPECT_EQ(settledCalls(), QStringList{"HrInit"}) << "no call before the window has a handle";
    EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created)) << "the entry made the window native early";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    m_taskbar.window = reinterpret_cast<HWND>(window.winId());
    EXPECT_EQ(
        settledCalls(), (QStringList{"SetProgressValue 30/100", "SetProgressState 8", "SetOverlayIcon none \"\""}));
}

} // namespace
