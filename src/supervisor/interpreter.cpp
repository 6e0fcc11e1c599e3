/*
 * Tries the interpreter candidates in turn, takes the first path that exists and falls back to the
 * layout's own program name when none does.
 */
#include "supervisor/interpreter.h"

#include "common/paths.h"
#include "common/utf8.h"

namespace ostrelo {

std::string select_python_interpreter(platform::Platform& os, const ProjectRoot& root) {
    const platform::InterpreterLayout layout = os.interpreter_layout();
    std::optional<std::string> chosen;
    // Without a root there is no venv path to build, but the conda candidate still gets its turn.
    if (root) {
        std::string candidate = join_path(*root, layout.venv_relative, os.path_style());
        if (os.exists(candidate)) {
            append_host_log(os, root, "[ostrelo] Using project venv python: " + display_form(candidate));
            chosen = std::move(candidate);
        }
    }
    if (!chosen) {
        if (const std::optional<std::string> profile = os.profile_dir()) {
            std::string candidate = join_path(*profile, layout.conda_relative, os.path_style());
            if (os.exists(candidate)) {
                append_host_log(os, root, "[ostrelo] Using conda python: " + display_form(candidate));
                chosen = std::move(candidate);
            }
        }
    }
    if (!chosen) {
        append_host_log(os, root, "[ostrelo] Conda python not found, using system PATH");
        return layout.fallback_program;
    }
    // Checked only after the choice, so a venv path that is not valid UTF-8 leads straight to the
    // fallback program, without a look at conda.
    return is_valid_utf8(*chosen) ? *chosen : layout.fallback_program;
}

}  // namespace ostrelo
