/*
 * Brings the server up in a fixed order, from its environment to the reader of its error stream.
 * start_backend runs the whole sequence, while launch_backend covers just the process and its
 * reader, so those two can be started again with the program and root kept in StartedBackend. A
 * server that would not start travels as an empty pid, apart from the errors.
 */
#include "supervisor/host_startup.h"

#include "common/paths.h"
#include "supervisor/interpreter.h"
#include "supervisor/project_root.h"
#include "supervisor/server_launch.h"
#include "supervisor/stderr_pump.h"

namespace ostrelo {
namespace {

Error fatal_error(const Error& cause, std::string_view what) {
    return Error{cause.code, std::string(what) + cause.message};
}

}  // namespace

Result<StartedBackend> start_backend(platform::Platform& os, BackendProcessSlot& slot) {
    if (Result<void> env = prepare_server_environment(os); !env) {
        return fatal_error(env.error(), "[ostrelo] Failed to set the server's environment: ");
    }

    StartedBackend started{find_project_root(os), {}, std::nullopt};
    const ProjectRoot& root = started.root;
    append_host_log(os, root, "[ostrelo] Starting up...");
    append_host_log(os, root,
                    root ? "[ostrelo] Project root: " + display_form(*root)
                         : std::string("[ostrelo] WARNING: could not locate pelmar/ package from exe path"));

    started.program = select_python_interpreter(os, root);
    Result<std::optional<platform::ProcessId>> launched = launch_backend(os, started.program, root, slot);
    if (!launched) return fatal_error(launched.error(), "[ostrelo] Failed to start the error-stream reader: ");
    started.pid = launched.value();
    return started;
}

Result<std::optional<platform::ProcessId>> launch_backend(platform::Platform& os, const std::string& program,
                                                          const ProjectRoot& root, BackendProcessSlot& slot) {
    std::unique_ptr<platform::ChildProcess> child = spawn_backend_server(os, program, root);
    // The slot is filled only at the end, so here it still holds whatever it held before.
    if (!child) return std::optional<platform::ProcessId>();

    // Read now, because the move into the slot leaves `child` null.
    const platform::ProcessId pid = child->id();
    // std::function needs a copyable body, so the pipe travels in a shared holder.
    auto pipe = std::make_shared<std::unique_ptr<platform::ByteReader>>(child->take_stderr());
    auto copy_end = std::make_shared<StderrCopyEnd>();
    // The reader can outlive this call, so it gets its own copy of the root and shares ownership
    // of the pipe and the end mark; `os` goes by reference and must outlive the thread.
    if (Result<void> reader = os.start_detached_thread([&os, reader_root = root, pipe, copy_end] {
            pump_backend_stderr(os, reader_root, std::move(*pipe), copy_end);
        });
        !reader) {
        return reader.error();
    }
    // Both members change under one lock, so an exit request takes a child together with the end
    // mark of its own stream.
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.child = std::move(child);
    slot.stderr_copy = std::move(copy_end);
    return std::optional<platform::ProcessId>(pid);
}

}  // namespace ostrelo
