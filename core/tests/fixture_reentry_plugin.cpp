// A node plug-in that calls qm_core again from inside its own calls, as a
// careless or hostile plug-in may (see reentry_fixture.h). Its output
// "color" is (0.5, 0.25, 0.125), written through the callbacks after the
// nested call has returned.

#include <dlfcn.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>

#include "plugin/qm_plugin.h"
#include "reentry_fixture.h"

namespace {

// Set by ActivateControl; every callback checks it for null, so until the test hands over its
// ReentryControl the plug-in makes no nested calls.
ReentryControl* control = nullptr;
bool prototypeMade = false;
int reentering = 0;  // calls made by Reenter running inside one another
// Filled while the prototype is created, before any control exists; ActivateControl copies both
// values into the control later.
int loadsAsCoreLoads = 0;
NHandle* loadedAsCoreLoads = nullptr;

struct Instance {
    int evaluating = 0;  // evaluate calls running
    // Counted by Running; Destroy records whether the instance still had a call of its own running
    // when it was destroyed.
    int inside = 0;      // calls of any kind running
    bool prototype = false;
};

// Counts one running call of the instance for as long as it lives.
class Running {
public:
    // evaluating moves only for evaluate calls, so RenderCall can tell a render call that arrived
    // from inside an evaluate.
    Running(Instance& instance, bool evaluate) : instance_(instance), evaluate_(evaluate)
    {
        ++instance_.inside;
        instance_.evaluating += evaluate_ ? 1 : 0;
    }
    ~Running()
    {
        --instance_.inside;
        instance_.evaluating -= evaluate_ ? 1 : 0;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    Instance& instance_;
    const bool evaluate_;
};

// The next file of the chain: load it, make the call the probe is in on it,
// close it.
void ChainOn(int level, int from)
{
    // Level 1 opens chain[0], and the probe in that file, reentering at level 2, opens chain[1];
    // with chainLength 2, level 3 stops here.
    if (level > control->chainLength) {
        return;
    }
    // A null from load (nesting too deep, unreadable file) still goes to the calls below; the
    // exports return at once for a null handle.
    NHandle* next = control->load(control->chain[level - 1]);
    if (from == kFromBeginRender) {
        control->beginRender(next);
    } else if (from == kFromEvaluate) {
        // Evaluates a copy, so control->nested keeps the inputs the test set.
        ShadeRecord record = control->nested;
        control->evalShade(next, &record);
    }
    control->close(next);
}

void Reenter(int from)
{
    if (control == nullptr || control->call == kReenterNone || control->from != from) {
        return;
    }
    const int call = control->call;
    // With every at 0 the call is one-shot, cleared before it runs so that callbacks reached from
    // the nested call do not reenter again.
    if (control->every == 0) {
        control->call = kReenterNone;
    }
    ++control->reentered;
    // Counts Reenter calls running inside one another; deepest keeps the highest count seen.
    const int level = ++reentering;
    control->deepest = std::max(control->deepest, level);
    // Setting the file's times first gives it a new modification time, so a nested load or begin
    // render finds it changed.
    if (control->touchTime != 0) {
        utimbuf times{};
        times.actime = control->touchTime;
        times.modtime = control->touchTime;
        utime(control->fileName, &times);
    }
    switch (call) {
    case kReenterLoad:
        control->loaded = control->load(control->fileName);
        control->close(control->loaded);
        break;
    case kReenterBeginRender:
        control->beginRender(control->handle);
        break;
    case kReenterEndRender:
        control->endRender(control->handle);
        break;
    case kReenterClose:
        // Two closes in a row: when the first gives back the last reference, the second finds none
        // left to give.
        control->close(control->handle);
        control->close(control->handle);
        break;
    case kReenterEvalShade:
        control->evalShade(control->handle, &control->nested);
        break;
    case kReenterChain:
        ChainOn(level, from);
        break;
    default:
        break;
    }
    --reentering;
}

void CallOnFree()
{
    if (control == nullptr || control->callOnFree == 0) {
        return;
    }
    // Cleared first, so that destroys reached from the calls below do not repeat it.
    control->callOnFree = 0;
    NHandle* handle = control->handle;
    // Calls every export on the handle whose nodes are being freed; the answers are kept for the
    // test to check.
    control->copied = control->copy(handle);
    control->beginRender(handle);
    control->evalShade(handle, &control->nested);
    control->evalBump(handle, &control->nested);
    control->evalUser(handle, &control->nested);
    control->transparent = control->isTransparent(handle);
    control->bump = control->isBump(handle);
    control->endRender(handle);
}

// Reaches qm_core, which is being loaded, by its name (see ReentryControl).
void LoadAsCoreLoads()
{
    const char* core = std::getenv("QM_REENTRY_CORE");
    const char* file = std::getenv("QM_REENTRY_LOAD");
    // RTLD_NOLOAD only finds a library already mapped, here qm_core while its statics are made,
    // without loading it.
    void* library =
        core != nullptr && file != nullptr ? dlopen(core, RTLD_NOW | RTLD_NOLOAD) : nullptr;
    if (library == nullptr) {
        return;
    }
    auto* load = reinterpret_cast<NHandle* (*)(const char*)>(dlsym(library, "QM_Load"));
    auto* close = reinterpret_cast<void (*)(NHandle*)>(dlsym(library, "QM_Close"));
    if (load != nullptr && close != nullptr) {
        loadsAsCoreLoads = 1;
        // Records what QM_Load answers while the library is still loading.
        loadedAsCoreLoads = load(file);
        close(loadedAsCoreLoads);
    }
    // Gives back the reference the dlopen took.
    dlclose(library);
}

void* Create()
{
    auto* instance = new Instance;
    // The registry makes the type's prototype first, as qm_core loads.
    instance->prototype = !prototypeMade;
    prototypeMade = true;
    if (instance->prototype) {
        LoadAsCoreLoads();
    }
    return instance;
}

void DestroyPrototype(Instance* self)
{
    if (control != nullptr) {
        ++control->prototypeDestroys;
        // Shows what QM_Load answers while the prototype is destroyed, as the library unloads.
        if (control->loadOnPrototypeDestroy != 0) {
            control->prototypeLoaded = control->load(control->fileName);
            control->close(control->prototypeLoaded);
        }
    }
    delete self;
}

void Destroy(void* instance)
{
    auto* self = static_cast<Instance*>(instance);
    if (self->prototype) {
        DestroyPrototype(self);
        return;
    }
    // Reentry runs before the destroy is counted, so a nested call's own destroys are counted
    // first.
    Reenter(kFromDestroy);
    CallOnFree();
    if (control != nullptr) {
        ++control->destroys;
        control->destroyedInside += self->inside > 0 ? 1 : 0;
    }
    delete self;
}

void Evaluate(void* instance, PluginCallbacks* callbacks)
{
    // Lives until the output is written, so a destroy reached from the nested call sees this
    // instance evaluating.
    const Running running(*static_cast<Instance*>(instance), true);
    Reenter(kFromEvaluate);
    const double color[3] = {0.5, 0.25, 0.125};
    callbacks->setOutputColor(callbacks, 0, color);
}

void RenderCall(void* instance, int from)
{
    auto* self = static_cast<Instance*>(instance);
    // Counts a begin or end render arriving while this instance is inside an evaluate.
    if (control != nullptr && self->evaluating > 0) {
        ++control->renderInside;
    }
    const Running running(*self, false);
    Reenter(from);
}

void BeginRender(void* instance)
{
    RenderCall(instance, kFromBeginRender);
}

void EndRender(void* instance)
{
    // Passes -1, not kFromBeginRender, so end render reenters only when control->from is -1.
    RenderCall(instance, -1);
}

const OutputDesc kOutputs[] = {{"color", 1}};
const NodePluginDesc kProbe = {"reentry probe", "Test", 0, nullptr, 1, kOutputs};

int32_t Activate(void* info)
{
    auto* i = static_cast<NodePluginInfo*>(info);
    i->create = &Create;
    i->destroy = &Destroy;
    i->evaluate = &Evaluate;
    i->beginRender = &BeginRender;
    i->endRender = &EndRender;
    i->desc = &kProbe;
    return 1;
}

int32_t ActivateControl(void* record)
{
    // The test reaches this entry with its ReentryControl record, which stays in use by every
    // later callback.
    control = static_cast<ReentryControl*>(record);
    control->loadsAsCoreLoads = loadsAsCoreLoads;
    control->loadedAsCoreLoads = loadedAsCoreLoads;
    return 0;
}

}  // namespace

// Two entries and a null terminator: the node class, and the control class that delivers the
// test's record.
extern "C" __attribute__((visibility("default"))) const PluginEntry _n_activate_table[] = {
    {QM_PLUGIN_NODE_CLASS, &Activate},
    {QM_REENTRY_CLASS, &ActivateControl},
    {nullptr, nullptr},
};
