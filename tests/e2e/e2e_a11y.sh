#!/usr/bin/env bash
# A student's path by screen reader and by keyboard alone, in Arabic and English, against the
# stand-in service: the real program in this X server, on an accessibility bus of this D-Bus
# session (run under xvfb-run and dbus-run-session). Qt 6.4 stays off the bus unless told.
# Usage: e2e_a11y.sh QIRO DEVSERVER LOCALE_DIR ARTEFACT_DIR
set -euo pipefail
qiro=$1
devserver=$2
locale_dir=$3
artefacts=$4/a11y
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$artefacts"
rm -f "$artefacts"/*.png
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"${ATSPI_BUS_LAUNCHER:-/usr/libexec/at-spi-bus-launcher}" --launch-immediately >/dev/null 2>&1 &
pids+=($!)

"$devserver" --state-dir "$work/service" --no-videos >"$work/service.out" 2>"$work/service.err" &
pids+=($!)
for _ in $(seq 1 200); do
  grep -q '^QIRO_DEVSERVER_READY=1' "$work/service.out" && break
  sleep 0.1
done
grep -q '^QIRO_DEVSERVER_READY=1' "$work/service.out" || { cat "$work/service.err" >&2; fail "the stand-in did not start"; }
api=$(sed -n 's/^QIRO_API_URL=//p' "$work/service.out")
ca=$(sed -n 's/^QIRO_EXTRA_CA_CERTS=//p' "$work/service.out")

# One run: a first start in a fresh profile in `language`, driven by the walker in `mode`.
run() { # language, mode, phone, api
  local language=$1 mode=$2 phone=$3 url=$4 user="$work/$1-$2"
  shift 4
  mkdir -p "$user/config/Qiro" "$user/run" "$user/data"
  chmod 700 "$user/run"
  printf '[General]\nlang=%s\n' "$language" >"$user/config/Qiro/qiro.conf"
  # The failure run starts past the introduction, on the loading screen.
  [[ " $* " == *" --only-alert "* ]] && printf 'seen=true\n' >>"$user/config/Qiro/qiro.conf"
  # A login keyring of this run's own, unlocked, as a desktop session gives a student: a run
  # starts signed out and keeps the token it is given.
  printf 'e2e-keyring-password' >"$user/keyring-password"
  HOME="$user" XDG_DATA_HOME="$user/data" XDG_RUNTIME_DIR="$user/run" \
    gnome-keyring-daemon --foreground --unlock --components=secrets <"$user/keyring-password" >"$user.keyring" 2>&1 &
  local keyring=$!
  pids+=($keyring)
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
  done
  kill -0 "$keyring" 2>/dev/null || fail "$language, $mode: the keyring did not start"
  HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache" \
    XDG_RUNTIME_DIR="$user/run" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    QIRO_API_URL="$url" QIRO_EXTRA_CA_CERTS="$ca" "$qiro" >"$user.out" 2>"$user.err" &
  local pid=$!
  pids+=($pid)
  local status=0
  /usr/bin/python3 "$here/a11y_walk.py" --language "$language" --mode "$mode" --locale-dir "$locale_dir" \
    --artefacts "$artefacts" --phone "$phone" "$@" || status=$?
  kill "$pid" "$keyring" 2>/dev/null || true
  wait "$pid" "$keyring" 2>/dev/null || true
  # The next run's keyring takes the service's name only once this one has let it go.
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean false' && break
    sleep 0.1
  done
  if [[ $status -ne 0 ]]; then
    tail -20 "$user.err" >&2
    fail "$language, $mode"
  fi
}

# Each run signs a new number in, so that its free trial is its first.
run ar reader 0911000101 "$api"
run en reader 0911000102 "$api"
run ar keyboard 0911000103 "$api"
run en keyboard 0911000104 "$api"
# No service at all: the loading screen's failure is announced.
run ar failure 0911000105 "https://127.0.0.1:1/api" --only-alert
run en failure 0911000106 "https://127.0.0.1:1/api" --only-alert
echo "every run passed"
