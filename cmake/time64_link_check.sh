#!/usr/bin/env bash
# Link launcher of the device binary: runs the link with the linker's symbol trace for every C library
# function whose interface depends on the width of time_t, writes the references found to REPORT and
# fails the link when any object other than the C library references the 32-bit function. Those
# objects were built with 32-bit time (the C++ library of the 32-bit device is), and their dates go
# wrong from 2038 on.
# usage: time64_link_check.sh REPORT -- LINK-COMMAND...
set -euo pipefail
report=$1
shift 2

symbols=(
  adjtime adjtimex aio_suspend clock_adjtime clock_getres clock_gettime clock_nanosleep clock_settime
  cnd_timedwait ctime ctime_r difftime epoll_pwait2 fstat fstat64 fstatat fstatat64 fts_children
  fts_close fts_open fts_read fts_set fts64_children fts64_close fts64_open fts64_read fts64_set ftw
  ftw64 futimens futimes futimesat gai_suspend getitimer getrusage gettimeofday glob glob64 globfree
  globfree64 gmtime gmtime_r localtime localtime_r lstat lstat64 lutimes mktime mq_timedreceive
  mq_timedsend msgctl mtx_timedlock nanosleep nftw nftw64 ntp_adjtime ntp_gettime ntp_gettimex ppoll
  pselect pthread_clockjoin_np pthread_cond_clockwait pthread_cond_timedwait pthread_mutex_clocklock
  pthread_mutex_timedlock pthread_rwlock_clockrdlock pthread_rwlock_clockwrlock
  pthread_rwlock_timedrdlock pthread_rwlock_timedwrlock pthread_timedjoin_np recvmmsg
  sched_rr_get_interval select sem_clockwait sem_timedwait semctl semtimedop sendmmsg setitimer
  settimeofday shmctl sigtimedwait stat stat64 thrd_sleep time timegm timelocal timer_gettime
  timer_settime timerfd_gettime timerfd_settime timespec_get timespec_getres utime utimensat utimes
  wait3 wait4
)
trace=()
for s in "${symbols[@]}"; do trace+=("-Wl,-y,$s"); done

output=
for ((i = 1; i < $#; ++i)); do
  if [[ ${!i} == -o ]]; then
    next=$((i + 1))
    output=${!next}
  fi
done

log=$("$@" "${trace[@]}" 2>&1) || {
  printf '%s\n' "$log" >&2
  exit 1
}
# The trace lines, "OBJECT: reference to SYMBOL" and "OBJECT: [lazy ]definition of SYMBOL"; the rest
# is the linker's own output. The linker reports the traced names as referenced by "<internal>" too.
printf '%s\n' "$log" | grep -v -E ': ((lazy )?definition of|reference to) ' >&2 || true
printf '%s\n' "$log" | grep -E ': reference to ' | grep -v '^<internal>: ' | sort -u >"$report" || true

# Allowed by name: the C++ library's thread.o sleeps for relative durations only (nanosleep).
allowed='/libc\.a\([^)]*\): reference to |/libstdc\+\+\.a\(thread\.o\): reference to nanosleep$'
outside=$(grep -v -E "$allowed" "$report" || true)
if [[ -n $outside ]]; then
  echo "32-bit time functions referenced outside the C library (see $report):" >&2
  printf '%s\n' "$outside" >&2
  [[ -n $output ]] && rm -f "$output"
  exit 1
fi
