#include "Base/OS/CoInitializer.h"

#include <objbase.h>

namespace Zelvan::Core {

CoInitializer::CoInitializer()
{
    // S_FALSE (already initialised on this thread) must be balanced too; RPC_E_CHANGED_MODE
    // (another apartment model already chosen) must not.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    m_mustUninitialize = SUCCEEDED(result);
}

CoInitializer::~CoInitializer()
{
    if (m_mustUninitialize)
        CoUninitialize();
}

} // namespace Zelvan::Core
