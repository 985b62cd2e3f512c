// The system folder as the suites that run the backends' system programs see it: the
// folder named by ZQTUTIL_TEST_SYSTEM_FOLDER, which holds stand-ins of those programs
// (helpers/SystemProgramStandIn.cpp). The backends are built again for those suites with
// this definition instead of the library's (CMakeLists.txt: ZQtUtilWithStandInSystemFolder).
#include "Util/Platforms/win/SystemFolder_p.h"

#include <QDir>
#include <QString>

namespace Zelvan::Util::Internal {

std::wstring SystemFolder()
{
    return QDir::toNativeSeparators(qEnvironmentVariable("ZQTUTIL_TEST_SYSTEM_FOLDER")).toStdWString();
}

} // namespace Zelvan::Util::Internal
