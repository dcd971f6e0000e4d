#!/usr/bin/env bash
# Starts the program with empty test settings, first under a virtual X display
# (xvfb-run), then on the offscreen platform; each time the window must show
# and the program must exit 0 once the window is closed.
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home LP_TEST_SETTINGS=1 LP_CLOSE_AFTER_MS=1500
expected='shown: yes title: Untitled.proj[*] - Lumaplot 3 Release 2.6.2 [Build 20190326-196]'

run() {
  local what=$1; shift
  local out
  if ! out=$("$@" 2>"$home/stderr"); then
    echo "$what: the program failed" >&2; cat "$home/stderr" >&2; exit 1
  fi
  if ! grep -qxF "$expected" <<<"$out"; then
    echo "$what: the window did not show as expected; output was:" >&2; echo "$out" >&2; exit 1
  fi
  # The data that lie beside the program were found.
  if grep -q 'Failed to find' "$home/stderr"; then
    echo "$what: the program did not find its data:" >&2; cat "$home/stderr" >&2; exit 1
  fi
  echo "$what: ok"
}
export QT_LOGGING_RULES=default.debug=true

if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: install the packages of scripts/packages.txt" >&2; exit 1
fi
run "xvfb-run" env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a "$program"
run "offscreen" env QT_QPA_PLATFORM=offscreen "$program"
# Started through the dynamic loader, as debuggers and tools start it: the
# process's executable is then the loader, and the program must still find
# its data beside itself.
loader=/lib64/ld-linux-x86-64.so.2
if [ -x "$loader" ]; then
  run "through the loader" env QT_QPA_PLATFORM=offscreen "$loader" "$program"
else
  echo "through the loader: no $loader here, not tried"
fi

# Where the kernel offers huge pages, the program restarts itself once with its
# heap on them: the environment of the running program (the same process) says
# so until it ends.
if grep -qE '\[(always|madvise)\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
  env -u GLIBC_TUNABLES QT_QPA_PLATFORM=offscreen "$program" >/dev/null 2>&1 &
  pid=$!
  seen=no
  while kill -0 "$pid" 2>/dev/null; do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx 'GLIBC_TUNABLES=glibc.malloc.hugetlb=1'; then
      seen=yes; break
    fi
    sleep 0.05
  done
  wait "$pid" || { echo "huge pages: the program failed" >&2; exit 1; }
  [ "$seen" = yes ] || { echo "huge pages: the program did not restart with its heap on them" >&2; exit 1; }
  echo "huge pages: ok"
fi

# Without any display it says so and stops.
if env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>/dev/null; then
  echo "without a display: the program did not refuse to start" >&2; exit 1
fi
echo "without a display: refused"
