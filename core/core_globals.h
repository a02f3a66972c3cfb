#pragma once
// qm_core's process-wide objects: the API lock that serialises every export,
// the list of open shader handles, and the engine, started through its one
// owner (image loader registry with the image plug-ins, image cache, node
// registry with the node plug-ins). They are made in that order when the
// library is loaded. When it is unloaded, loads are refused from then on and
// every handle still open is freed as its last QM_Close would free it (its
// images go back to a cache that still exists); then the engine goes, then
// the list and the lock, which node plug-ins may still call through while
// their nodes and prototypes are destroyed.

#include "common/critical_section.h"
#include "nhandle.h"
#include "startup/engine_startup.h"

struct CoreGlobals {
    CriticalSection apiLock;
    NHandleList handleList;
    EngineStartup engine;

    CoreGlobals();
    ~CoreGlobals();
    CoreGlobals(const CoreGlobals&) = delete;
    CoreGlobals& operator=(const CoreGlobals&) = delete;
};

// Both exist while the library is loaded.
NHandleList& CoreHandleList();
CriticalSection& ApiLock();

// True from the end of the library's load to the start of its unload, the
// only time a shader file may be opened: the engine's node registry is
// complete, and no plug-in being torn down can open a handle that nothing
// would free. Readable at any time, also once the rest is gone.
bool CoreReady();
