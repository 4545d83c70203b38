// Memory, running a program through the command interpreter, and the exit.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/dos_overlay.h"
#include "pc/dos_state.h"
#include "pc/host_files_detail.h"
#include "pc/machine.h"

namespace pc {

using namespace detail;

std::uint16_t dos_largest_block() {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(free_memory() / 16, 0xFFFF));
}

CommandInterpreter command_interpreter() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec && *comspec) return {comspec, comspec, "/c"};
    return {"/bin/sh", "sh", "-c"};
}

int dos_exec_comspec(const char* word) {
    std::string w = word ? word : "";
    const CommandInterpreter ci = command_interpreter();
    if (dry_run()) return overlay_exec(ci.program, {ci.flag, w});
    std::fflush(nullptr);
    flush_rows_left();
    suspend();
    // A close-on-exec pipe tells the parent whether the exec worked.
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) {
        resume();
        return fail(8);
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipefd[0]);
        ::execl(ci.program.c_str(), ci.argv0.c_str(), ci.flag.c_str(), w.c_str(), static_cast<char*>(nullptr));
        int e = errno;
        ssize_t ignored = ::write(pipefd[1], &e, sizeof e);
        (void)ignored;
        ::_exit(127);
    }
    ::close(pipefd[1]);
    if (pid < 0) {
        ::close(pipefd[0]);
        resume();
        return fail(8);
    }
    int child_errno = 0;
    ssize_t got;
    do {
        got = ::read(pipefd[0], &child_errno, sizeof child_errno);
    } while (got < 0 && errno == EINTR);
    ::close(pipefd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    resume();
    if (got == static_cast<ssize_t>(sizeof child_errno)) return fail(2);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return fail(31);
}

void dos_exit(int code) {
    if (mode() == Mode::harness) {
        shutdown();
        throw ProgramExit{code};
    }
    shutdown();
    std::exit(final_status(code) & 0xFF);
}

}  // namespace pc
