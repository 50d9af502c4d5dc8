// refuse_user_namespaces [--refuse-nothing] PROGRAM ARGS...
//
// Runs PROGRAM in this process with user namespaces refused, as a hardened kernel, a
// distribution's policy or a container refuses them: clone and unshare with CLONE_NEWUSER fail
// with EPERM, and clone3, whose flags a filter cannot read, fails with ENOSYS so that callers
// fall back to clone. The filter is inherited by everything PROGRAM starts. With
// --refuse-nothing the filter lets every call through: PROGRAM runs under a filter all the
// same, as under a container that allows namespaces.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#define NATIVE_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define NATIVE_ARCH AUDIT_ARCH_AARCH64
#else
#error "no seccomp architecture for this target"
#endif

int main(int argc, char** argv) {
  const bool refuseNothing = argc > 1 && std::strcmp(argv[1], "--refuse-nothing") == 0;
  if (refuseNothing) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fputs("usage: refuse_user_namespaces [--refuse-nothing] PROGRAM ARGS...\n", stderr);
    return 2;
  }
  // The flags are the first argument of both calls; their low word holds CLONE_NEWUSER.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr unsigned flags = offsetof(seccomp_data, args[0]);
#else
  constexpr unsigned flags = offsetof(seccomp_data, args[0]) + 4;
#endif
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NATIVE_ARCH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flags),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_NEWUSER, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_filter allowAll[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
  sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  if (refuseNothing) {
    program = {1, allowAll};
  }
  // Without privileges of its own, a process may install a filter only once it can gain none.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("refuse_user_namespaces: seccomp");
    return 2;
  }
  ::execv(argv[1], argv + 1);
  std::perror("refuse_user_namespaces: exec");
  return 127;
}
