// A node plug-in that calls qm_core again from inside its evaluate, its
// beginRender or its destroy: qm_core, loaded as a host loads it with the
// plug-in in its home, must neither free nor replace the graph that is
// running, nor let a nested evaluation spoil the outer one, nor let calls
// nest without end, nor read what its unload has freed.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <qm_core.h>

#include "core_test_support.h"
#include "graph_test_support.h"
#include "nodes/root_node.h"
#include "plugin/qm_plugin.h"
#include "reentry_fixture.h"
#include "shader_files.h"

namespace {

using graph_test::InputRecord;
using graph_test::StreamBuilder;

constexpr long kTime = 1'000'000'000;
// How deep calls from inside node plug-ins nest at most (qm_core.h).
constexpr int kNestingBound = 32;
constexpr double kProbeColor[3] = {0.5, 0.25, 0.125};

// A root whose colour is the probe's and whose specular is time (one frame
// a second) times scale; the file's modification time is set to time. With
// linkedQueries, transparency and bump texture take the time as well, so
// that both queries answer 1.
bool WriteShader(const std::string& fileName, double scale, long time, bool linkedQueries = false)
{
    std::vector<InputRecord> root(NRoot::kPortCount);
    root[NRoot::kColor] = {2, 0, {}, ""};
    root[NRoot::kSpecular] = {3, 0, {}, ""};
    if (linkedQueries) {
        root[NRoot::kTransparency] = {3, 0, {}, ""};
        root[NRoot::kBumpTexture] = {3, 0, {}, ""};
    }
    const graph_test::Bytes bytes =
        StreamBuilder()
            .Int(3)
            .Record("Root", "root", root)
            .Record("Test", "reentry probe", {})
            .Record("Animate", "time", {{0, 0, {1.0, 0, 0}, ""}, {0, 0, {scale, 0, 0}, ""}})
            .Done();
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written && shaderfiles::SetFileTime(fileName, time);
}

class CoreReentry : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.File("Node"));
        const std::string plugin = dir.File("Node/reentry_probe.so");
        std::filesystem::copy_file(QM_FIXTURE_REENTRY_PLUGIN, plugin);
        setenv("QMERE_HOME", dir.path.c_str(), 1);
        library = dlopen(QM_CORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        unsetenv("QMERE_HOME");
        ASSERT_NE(library, nullptr) << dlerror();
        Bind(load, "QM_Load");
        Bind(close, "QM_Close");
        Bind(beginRender, "QM_BeginRender");
        Bind(endRender, "QM_EndRender");
        Bind(evalShade, "QM_EvalShade");
        Bind(evalBump, "QM_EvalBump");
        Bind(evalUser, "QM_EvalUser");
        Bind(copy, "QM_Copy");
        Bind(isTransparent, "QM_IsTransparent");
        Bind(isBump, "QM_IsBump");
        control.load = load;
        control.close = close;
        control.beginRender = beginRender;
        control.endRender = endRender;
        control.evalShade = evalShade;
        control.evalBump = evalBump;
        control.evalUser = evalUser;
        control.copy = copy;
        control.isTransparent = isTransparent;
        control.isBump = isBump;
        control.fileName = file.c_str();
        ASSERT_TRUE(HandControlTo(plugin));
        ASSERT_TRUE(WriteShader(file, 1.0, fileTime));
        handle = load(file.c_str());
        ASSERT_NE(handle, nullptr);
        control.handle = handle;
    }
    void TearDown() override
    {
        if (library != nullptr) dlclose(library);
    }

    template <typename F>
    void Bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
        ASSERT_NE(function, nullptr) << name;
    }
    bool HandControlTo(const std::string& plugin)
    {
        void* loaded = dlopen(plugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (loaded == nullptr) return false;
        const auto* e = static_cast<const PluginEntry*>(dlsym(loaded, "_n_activate_table"));
        bool handed = false;
        for (; e != nullptr && e->activate != nullptr; ++e) {
            if (std::strcmp(e->className, QM_REENTRY_CLASS) == 0) {
                e->activate(&control);
                handed = true;
            }
        }
        dlclose(loaded);
        return handed;
    }
    // The file's next contents, under the time it had: read by no one until
    // its time changes.
    void ChangeFileQuietly(double scale) { ASSERT_TRUE(WriteShader(file, scale, fileTime)); }

    // A sample at frame 1.
    ShadeRecord Shade()
    {
        ShadeRecord r = coretest::Sample();
        evalShade(handle, &r);
        return r;
    }
    void ExpectGraphResult(const ShadeRecord& r, double specular)
    {
        EXPECT_EQ(r.color[0], kProbeColor[0]);
        EXPECT_EQ(r.color[1], kProbeColor[1]);
        EXPECT_EQ(r.color[2], kProbeColor[2]);
        EXPECT_EQ(r.specular, specular);
    }
    // The host opens the file again, renders a sample of it and closes it.
    void ExpectFileRendersAfresh()
    {
        handle = load(file.c_str());
        ASSERT_NE(handle, nullptr);
        beginRender(handle);
        ExpectGraphResult(Shade(), 1.0);
        endRender(handle);
        close(handle);
    }

    shaderfiles::TempDir dir;
    const std::string file = dir.File("probe.shd");
    long fileTime = kTime;
    void* library = nullptr;
    NHandle* (*load)(const char*) = nullptr;
    void (*close)(NHandle*) = nullptr;
    void (*beginRender)(NHandle*) = nullptr;
    void (*endRender)(NHandle*) = nullptr;
    void (*evalShade)(NHandle*, ShadeRecord*) = nullptr;
    void (*evalBump)(NHandle*, ShadeRecord*) = nullptr;
    void (*evalUser)(NHandle*, ShadeRecord*) = nullptr;
    NHandle* (*copy)(NHandle*) = nullptr;
    int (*isTransparent)(NHandle*) = nullptr;
    int (*isBump)(NHandle*) = nullptr;
    ReentryControl control{};
    NHandle* handle = nullptr;
};

// QM_Load or QM_BeginRender of the file being rendered, made after its time
// changed, from the probe's evaluate or from its beginRender: the running
// graph stays; the next QM_BeginRender from the host reads the new file.
TEST_F(CoreReentry, NestedReloadWaitsForTheNextRender)
{
    const struct {
        int call;
        int from;
    } cases[] = {{kReenterLoad, kFromEvaluate},
                 {kReenterBeginRender, kFromEvaluate},
                 {kReenterLoad, kFromBeginRender}};
    double scale = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << c.call << " from " << c.from);
        const int destroys = control.destroys;
        beginRender(handle);
        ChangeFileQuietly(scale + 1.0);
        control.touchTime = ++fileTime;
        control.call = c.call;
        control.from = c.from;
        if (c.from == kFromBeginRender) {
            beginRender(handle);
        }
        ExpectGraphResult(Shade(), scale);
        EXPECT_EQ(control.call, kReenterNone) << "the probe did not call";
        EXPECT_EQ(control.destroyedInside, 0);
        EXPECT_EQ(control.destroys, destroys) << "the running graph was replaced";
        endRender(handle);

        beginRender(handle);  // from the host: reads the changed file
        scale += 1.0;
        ExpectGraphResult(Shade(), scale);
        EXPECT_EQ(control.destroys, destroys + 1);
        endRender(handle);
    }
    close(handle);
}

// QM_EndRender from inside the evaluation ends no render under it.
TEST_F(CoreReentry, NestedEndRenderLeavesTheRunningNodes)
{
    beginRender(handle);
    control.call = kReenterEndRender;
    ExpectGraphResult(Shade(), 1.0);
    EXPECT_EQ(control.reentered, 1);
    EXPECT_EQ(control.renderInside, 0);
    endRender(handle);
    close(handle);
}

// A nested evaluation of the same handle, on a sample at another frame,
// writes the defaults only; the outer one keeps its own sample's values.
TEST_F(CoreReentry, NestedEvaluationOfTheSameHandleWritesTheDefaults)
{
    beginRender(handle);
    control.nested = coretest::Sample();
    control.nested.frame = 5.0;
    const ShadeRecord before = control.nested;
    control.call = kReenterEvalShade;
    ExpectGraphResult(Shade(), 1.0);
    EXPECT_EQ(control.reentered, 1);
    const ShadeRecord& nested = control.nested;
    EXPECT_TRUE(coretest::SameBytes(&nested, &before, 0, offsetof(ShadeRecord, color)));
    EXPECT_EQ(nested.color[0], 0.78);
    EXPECT_EQ(nested.color[1], 0.78);
    EXPECT_EQ(nested.color[2], 0.78);
    EXPECT_EQ(nested.diffuse, 1.0);
    EXPECT_EQ(nested.specular, 0.0);
    EXPECT_EQ(nested.eta, 1.0);
    EXPECT_TRUE(
        coretest::SameBytes(&nested, &before, offsetof(ShadeRecord, user1), sizeof(ShadeRecord)));
    endRender(handle);

    // Another handle is evaluated from inside as always.
    const std::string otherFile = dir.File("other.shd");
    ASSERT_TRUE(WriteShader(otherFile, 2.0, kTime));
    NHandle* other = load(otherFile.c_str());
    ASSERT_NE(other, nullptr);
    beginRender(handle);
    beginRender(other);
    control.handle = other;
    control.call = kReenterEvalShade;
    ExpectGraphResult(Shade(), 1.0);
    EXPECT_EQ(control.reentered, 2);
    ExpectGraphResult(control.nested, 10.0);
    endRender(other);
    endRender(handle);
    close(other);
    close(handle);
}

// The probe gives back the host's only reference from inside the
// evaluation, and once more: the handle is freed when the evaluation has
// returned, and the file opens afresh.
TEST_F(CoreReentry, NestedCloseOfTheLastReferenceFreesAfterTheEvaluation)
{
    beginRender(handle);
    control.call = kReenterClose;
    ExpectGraphResult(Shade(), 1.0);
    EXPECT_EQ(control.reentered, 1);
    EXPECT_EQ(control.destroyedInside, 0);
    EXPECT_EQ(control.destroys, 1) << "not freed after the evaluation";

    ExpectFileRendersAfresh();
    EXPECT_EQ(control.destroys, 2);
}

// Closing a handle destroys its probe, which opens the same file name while
// it goes: the handle being freed is out of the list by then (another one
// after it in the list), so the name opens afresh.
TEST_F(CoreReentry, LoadFromANodeBeingFreedOpensTheFileAfresh)
{
    const std::string otherFile = dir.File("other.shd");
    ASSERT_TRUE(WriteShader(otherFile, 2.0, kTime));
    NHandle* other = load(otherFile.c_str());
    ASSERT_NE(other, nullptr);
    control.call = kReenterLoad;
    control.from = kFromDestroy;
    close(handle);
    EXPECT_EQ(control.reentered, 1);
    EXPECT_EQ(control.destroys, 2) << "the fresh open was not closed again";

    beginRender(other);
    ShadeRecord r = coretest::Sample();
    evalShade(other, &r);
    ExpectGraphResult(r, 2.0);
    endRender(other);
    close(other);
}

// The probe's destroy, run as the last reference goes, calls every export
// but QM_Load and QM_Close on the handle being freed, whose file has changed
// meanwhile: each answers as for a closed handle (null, 0, the record left
// as it was, no file read) and reads nothing freed. Both ways a handle is
// freed: by the host's QM_Close, and as the evaluation ends inside which the
// probe gave the last reference back.
TEST_F(CoreReentry, CallsOnAHandleBeingFreedDoNothing)
{
    close(handle);  // SetUp's, whose queries answer 0 anyway
    for (const bool inEvaluation : {false, true}) {
        SCOPED_TRACE(inEvaluation ? "freed as the evaluation ends" : "freed by QM_Close");
        ASSERT_TRUE(WriteShader(file, 1.0, ++fileTime, true));
        handle = load(file.c_str());
        ASSERT_NE(handle, nullptr);
        control.handle = handle;
        ASSERT_EQ(isTransparent(handle), 1);
        ASSERT_EQ(isBump(handle), 1);
        beginRender(handle);
        ASSERT_TRUE(shaderfiles::SetFileTime(file, ++fileTime));
        control.nested = coretest::Sample();
        const ShadeRecord before = control.nested;
        control.copied = handle;
        control.transparent = -1;
        control.bump = -1;
        control.callOnFree = 1;
        const int destroys = control.destroys;
        if (inEvaluation) {
            control.call = kReenterClose;
            control.from = kFromEvaluate;
            ExpectGraphResult(Shade(), 1.0);
            EXPECT_EQ(control.reentered, 1);
        } else {
            endRender(handle);
            close(handle);
        }
        EXPECT_EQ(control.callOnFree, 0) << "the probe was not destroyed";
        EXPECT_EQ(control.destroys, destroys + 1) << "a graph was read while one was freed";
        EXPECT_EQ(control.copied, nullptr);
        EXPECT_EQ(control.transparent, 0);
        EXPECT_EQ(control.bump, 0);
        EXPECT_TRUE(coretest::SameBytes(&control.nested, &before, 0, sizeof(ShadeRecord)));
    }

    handle = load(file.c_str());  // the name opens afresh and evaluates as before
    ASSERT_NE(handle, nullptr);
    beginRender(handle);
    ExpectGraphResult(Shade(), 1.0);
    endRender(handle);
    const int destroys = control.destroys;
    close(handle);
    EXPECT_EQ(control.destroys, destroys + 1);
}

// Every probe's destroy opens the probe's own file and closes what it got,
// whose probe is destroyed in turn: the teardowns stop at the bound, where
// QM_Load answers null, and the host opens the file as before afterwards.
TEST_F(CoreReentry, TeardownsThatOpenTheirFileAgainStopAtTheBound)
{
    control.call = kReenterLoad;
    control.from = kFromDestroy;
    control.every = 1;
    control.loaded = handle;
    close(handle);
    EXPECT_EQ(control.destroys, kNestingBound);
    EXPECT_EQ(control.deepest, kNestingBound);
    EXPECT_EQ(control.reentered, kNestingBound);
    EXPECT_EQ(control.loaded, nullptr) << "the deepest teardown opened the file";

    control.call = kReenterNone;
    ExpectFileRendersAfresh();
    EXPECT_EQ(control.destroys, kNestingBound + 1);
}

// Every probe's evaluate (then every probe's beginRender) opens the next of
// more files than the bound and makes the same call on it: the chain stops at
// the bound, every file it opened is closed, the outer sample is the graph's.
TEST_F(CoreReentry, ChainsOfFreshFilesStopAtTheBound)
{
    std::vector<std::string> names;
    for (int k = 0; k < kNestingBound + 8; ++k) {
        names.push_back(dir.File("chain" + std::to_string(k) + ".shd"));
        ASSERT_TRUE(WriteShader(names.back(), 1.0, kTime));
    }
    std::vector<const char*> chain;
    for (const std::string& name : names) chain.push_back(name.c_str());
    control.chain = chain.data();
    control.chainLength = static_cast<int>(chain.size());
    control.call = kReenterChain;
    control.every = 1;
    for (const int from : {kFromEvaluate, kFromBeginRender}) {
        SCOPED_TRACE(from == kFromEvaluate ? "from evaluate" : "from beginRender");
        control.from = from;
        control.deepest = 0;
        const int destroys = control.destroys;
        beginRender(handle);
        ExpectGraphResult(Shade(), 1.0);
        endRender(handle);
        EXPECT_EQ(control.deepest, kNestingBound);
        EXPECT_EQ(control.destroys, destroys + kNestingBound - 1);
    }
    control.call = kReenterNone;
    close(handle);
}

// Unloading with the handle still open, after its file changed and a render
// began: the probe's destroy calls every export on its handle and QM_Load of
// its file, and the type's prototype, destroyed with the engine after it,
// QM_Load too. The handle answers as a closed one (QM_Copy null, the queries
// 0, the record untouched) and every QM_Load null.
class CoreReentryUnload : public CoreReentry {
protected:
    void SetUp() override
    {
        CoreReentry::SetUp();
        if (HasFatalFailure()) return;
        close(handle);  // SetUp's, whose queries answer 0 anyway
        ASSERT_TRUE(WriteShader(file, 1.0, ++fileTime, true));
        handle = load(file.c_str());
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(isTransparent(handle), 1);
        ASSERT_EQ(isBump(handle), 1);
        beginRender(handle);
        ASSERT_TRUE(shaderfiles::SetFileTime(file, ++fileTime));
    }
    // What the probes are to do at the unload.
    void Arm()
    {
        control.handle = handle;
        control.nested = before;
        control.callOnFree = 1;
        control.copied = handle;
        control.transparent = -1;
        control.bump = -1;
        control.call = kReenterLoad;
        control.from = kFromDestroy;
        control.loaded = handle;
        control.loadOnPrototypeDestroy = 1;
        control.prototypeLoaded = handle;
        control.destroys = 0;
    }
    void ExpectClosedAtUnload(const ReentryControl& seen)
    {
        EXPECT_EQ(seen.callOnFree, 0) << "the probe was not destroyed";
        EXPECT_EQ(seen.destroys, 1);
        EXPECT_EQ(seen.copied, nullptr);
        EXPECT_EQ(seen.transparent, 0);
        EXPECT_EQ(seen.bump, 0);
        EXPECT_TRUE(coretest::SameBytes(&seen.nested, &before, 0, sizeof(ShadeRecord)));
        EXPECT_EQ(seen.reentered, 1);
        EXPECT_EQ(seen.loaded, nullptr);
        EXPECT_EQ(seen.prototypeDestroys, 1);
        EXPECT_EQ(seen.prototypeLoaded, nullptr);
    }

    const ShadeRecord before = coretest::Sample();
};

TEST_F(CoreReentryUnload, ByDlclose)
{
    Arm();
    ASSERT_EQ(dlclose(library), 0);
    library = nullptr;
    EXPECT_EQ(dlopen(QM_CORE_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    ExpectClosedAtUnload(control);
}

// Written into the pipe when armed, as the test program exits: static objects
// of a program are destroyed after those of the libraries it loaded later,
// qm_core's among them.
struct ExitReport {
    const ReentryControl* control = nullptr;
    int fd = -1;
    ~ExitReport()
    {
        if (control == nullptr) return;
        const bool written = write(fd, control, sizeof *control) == sizeof *control;
        ::close(fd);
        if (!written) _exit(3);
    }
};
ExitReport exitReport;

TEST_F(CoreReentryUnload, AtProcessExit)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        Arm();
        exitReport.control = &control;
        exitReport.fd = fds[1];
        std::exit(0);
    }
    ::close(fds[1]);
    ReentryControl seen{};
    size_t have = 0;
    ssize_t n = 0;
    while (have < sizeof seen &&
           (n = read(fds[0], reinterpret_cast<char*>(&seen) + have, sizeof seen - have)) > 0) {
        have += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    ASSERT_EQ(have, sizeof seen) << "the child did not report as it exited";
    ExpectClosedAtUnload(seen);
}

// The type's prototype, made as qm_core loads, calls QM_Load from its
// create: it gets null, for the library has not started yet; the file opens
// once the load is done (SetUp's handle).
class CoreReentryAsCoreLoads : public CoreReentry {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteShader(file, 1.0, fileTime));
        setenv("QM_REENTRY_CORE", QM_CORE_LIBRARY, 1);
        setenv("QM_REENTRY_LOAD", file.c_str(), 1);
        CoreReentry::SetUp();
        unsetenv("QM_REENTRY_CORE");
        unsetenv("QM_REENTRY_LOAD");
    }
};

TEST_F(CoreReentryAsCoreLoads, LoadFromThePrototypeAnswersNull)
{
    EXPECT_EQ(control.loadsAsCoreLoads, 1) << "the prototype did not call";
    EXPECT_EQ(control.loadedAsCoreLoads, nullptr);
    close(handle);
}

}  // namespace
