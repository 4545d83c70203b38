// Memory, running a program through the command interpreter, and the exit.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/dos_state.h"
#include "pc/host_files_detail.h"
#include "pc/machine.h"

namespace pc {

using namespace detail;

// Reports free memory, runs a command through an interpreter and ends the program.
// dos_exec_comspec takes the interpreter from command_interpreter, and in a dry run only has the
// command recorded by overlay_exec. Otherwise it suspends, forks and waits, and each way out after
// suspend() goes through resume().
std::uint16_t dos_largest_block() {
    // Counted in 16-byte paragraphs and capped at 16 bits: 1 MiB free is 10000h paragraphs,
    // reported as FFFFh.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(free_memory() / 16, 0xFFFF));
}

CommandInterpreter command_interpreter() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec && *comspec) return {comspec, comspec, "/c"};
    return {"/bin/sh", "sh", "-c"};
}

namespace {

// The host directory a DOS child starts in: the current directory of the
// current drive, as DOS hands it to the program it loads.
std::string child_directory() {
    const Dos& s = d();
    const Drive& drv = s.drives[s.current];
    return join_host(drv.root, drv.cwd);
}

// The environment of the child: the program's own, with PWD naming the
// directory it starts in (a shell or a tool that trusts PWD would
// otherwise take the directory install was started in).  Made before the
// fork: the child may only call async-signal-safe functions.
std::vector<std::string> child_environment(const std::string& dir) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PWD=", 4) != 0) env.emplace_back(*e);
    env.push_back("PWD=" + dir);
    return env;
}

// What the child reports through its pipe when it could not start the
// program: which step failed, and the host's errno.
struct ChildFailure {
    int step;  // 0: entering the directory, 1: the exec
    int error;
};

// The signal that ended the last command, or 0.
int last_signal = 0;

}  // namespace

int dos_exec_signal() { return last_signal; }

int dos_exec_comspec(const char* word) {
    last_signal = 0;
    std::string w = word ? word : "";
    const CommandInterpreter ci = command_interpreter();
    const std::string dir = child_directory();
    if (int taken = 0; disk().takes_command(ci.program, {ci.flag, w}, dir, taken)) return taken;
    std::vector<std::string> env = child_environment(dir);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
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
        ChildFailure f{0, 0};
        if (::chdir(dir.c_str()) == 0) {
            const char* argv[] = {ci.argv0.c_str(), ci.flag.c_str(), w.c_str(), nullptr};
            ::execve(ci.program.c_str(), const_cast<char* const*>(argv), envp.data());
            f.step = 1;
        }
        f.error = errno;
        ssize_t ignored = ::write(pipefd[1], &f, sizeof f);
        (void)ignored;
        ::_exit(127);
    }
    ::close(pipefd[1]);
    if (pid < 0) {
        ::close(pipefd[0]);
        resume();
        return fail(8);
    }
    ChildFailure failure{};
    ssize_t got;
    do {
        got = ::read(pipefd[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(pipefd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    resume();
    if (got == static_cast<ssize_t>(sizeof failure)) return fail(failure.step == 0 ? 3 : 2);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) last_signal = WTERMSIG(status);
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
