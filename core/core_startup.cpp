// qm_core has no initialisation call: loading the library makes its
// process-wide objects and unloading destroys them (see core_globals.h).
//
// This file is linked after the whole engine (see CMakeLists.txt), so its
// object is constructed after every static object of the engine and
// destroyed before any of them: the engine's own statics (among them the
// Globals holder, whose destructor would otherwise tear the registry and the
// cache down under the open handles) outlive the core's shut-down.

#include <atomic>

#include "core_globals.h"

namespace {

// Constant-initialised and trivially destructible, so it can be read before
// the objects below are made and after they are gone.
std::atomic<bool> ready{false};

CoreGlobals coreGlobals;

}  // namespace

CoreGlobals::CoreGlobals()
{
    ready.store(true, std::memory_order_release);
}

CoreGlobals::~CoreGlobals()
{
    ready.store(false, std::memory_order_release);
    const CriticalSection::Guard guard(apiLock);
    handleList.FreeAll();
}

NHandleList& CoreHandleList()
{
    return coreGlobals.handleList;
}

CriticalSection& ApiLock()
{
    return coreGlobals.apiLock;
}

bool CoreReady()
{
    return ready.load(std::memory_order_acquire);
}
