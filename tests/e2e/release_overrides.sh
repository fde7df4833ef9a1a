#!/usr/bin/env bash
# The program as shipped takes nothing from the development variables: pointed at a stand-in
# service with its authority, it never connects to it, while a development build with the same
# environment reaches a stand-in's main screen. Usage:
#   release_overrides.sh RELEASE_QIRO DEVELOPMENT_QIRO DEVSERVER
set -euo pipefail
release=$1
development=$2
devserver=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A stand-in of its own for each program, counting every connection it accepts (the log is
# written as connections close, and for all still open when the service stops).
start_service() { # name
  local name=$1
  "$devserver" --state-dir "$work/$name-service" --no-videos --connection-log "$work/$name.connections" \
    >"$work/$name-service.out" 2>"$work/$name-service.err" &
  service_pid=$!
  pids+=($service_pid)
  for _ in $(seq 1 200); do
    grep -q '^QIRO_DEVSERVER_READY=1' "$work/$name-service.out" && return 0
    sleep 0.1
  done
  cat "$work/$name-service.err" >&2
  fail "the stand-in for $name did not start"
}
stop_service() {
  kill -TERM "$service_pid"
  wait "$service_pid" 2>/dev/null || true
}
value() { sed -n "s/^$1=//p" "$work/$2-service.out"; }

# Runs one program with the development variables until its milestone or the time is up.
run() { # name, program, milestone, seconds
  local name=$1 program=$2 milestone=$3 seconds=$4 user="$work/$1"
  mkdir -p "$user/config/Qiro" "$user/run"
  chmod 700 "$user/run"
  printf '[General]\nlang=en\nseen=true\n' >"$user/config/Qiro/qiro.conf"
  HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache" \
    XDG_RUNTIME_DIR="$user/run" QT_QPA_PLATFORM=offscreen QIRO_MILESTONES=1 QIRO_EXIT_AFTER="$milestone" \
    QIRO_API_URL="$(value QIRO_API_URL "$name")" QIRO_EXTRA_CA_CERTS="$(value QIRO_EXTRA_CA_CERTS "$name")" \
    QIRO_MTN_LANDING_HOST="$(value QIRO_MTN_LANDING_HOST "$name")" \
    timeout "$seconds" "$program" >"$work/$name.out" 2>"$work/$name.err" || true
}
connections() { grep -c . "$work/$1.connections" 2>/dev/null || true; }

# The control: the development build, the same variables, reaches its stand-in's main screen.
start_service development
run development "$development" main-screen 60
stop_service
grep -q '^qiro-milestone main-screen ' "$work/development.err" ||
  { cat "$work/development.err" >&2; fail "the development build did not reach the stand-in's main screen"; }
control=$(connections development)
[[ $control -gt 0 ]] || fail "the connection log saw none of the development build's connections"

# The shipped build: its first frame, then several times what its loading screen needs to ask
# the service (under a second in the control); its stand-in must see nothing at all.
start_service release
run release "$release" never 8
stop_service
grep -q '^qiro-milestone first-frame ' "$work/release.err" ||
  { cat "$work/release.err" >&2; fail "the release build did not show its first frame"; }
seen=$(connections release)
[[ $seen -eq 0 ]] || fail "the release build connected to the stand-in ($seen connections)"
if grep -q 'QIRO_' "$work/release.err"; then
  cat "$work/release.err" >&2
  fail "the release build spoke of the development variables"
fi
echo "release build: no connection to its stand-in (development build: $control)"
