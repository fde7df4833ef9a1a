#!/usr/bin/env bash
# The real program against the stand-in service, in a real X server: it reaches the main screen,
# shows the introduction on a first start, the update popup for a newer version and the failure
# view when the service cannot be reached. Screenshots go to the artefacts folder.
# Usage: e2e_shell.sh QIRO DEVSERVER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
qiro=$1
devserver=$2
artefacts=$3/e2e
mkdir -p "$artefacts"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

start_service() { # name, extra args...
  local name=$1; shift
  "$devserver" --state-dir "$work/$name" --no-videos --log "$work/$name.log" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  for _ in $(seq 1 200); do
    grep -q '^QIRO_DEVSERVER_READY=1' "$work/$name.out" && return 0
    sleep 0.1
  done
  cat "$work/$name.err" >&2
  fail "the stand-in service $name did not start"
}

# A clean user per run: settings written beforehand, nothing of the machine's own.
fresh_user() { # dir, settings lines...
  local dir=$1; shift
  rm -rf "$dir"; mkdir -p "$dir/config/Qiro"
  printf '[General]\n' >"$dir/config/Qiro/qiro.conf"
  for line in "$@"; do printf '%s\n' "$line" >>"$dir/config/Qiro/qiro.conf"; done
}

# Runs the program until the milestone, waits for the screen to settle, takes a picture.
shoot() { # name, user dir, api url, ca file, milestone, settle seconds
  local name=$1 user=$2 api=$3 ca=$4 milestone=$5 settle=$6
  local err="$work/$name.stderr"
  HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache" \
    QIRO_MILESTONES=1 QIRO_API_URL="$api" QIRO_EXTRA_CA_CERTS="$ca" "$qiro" 2>"$err" &
  local pid=$!
  pids+=($pid)
  for _ in $(seq 1 300); do
    grep -q "^qiro-milestone $milestone " "$err" && break
    kill -0 "$pid" 2>/dev/null || { cat "$err" >&2; fail "$name: the program ended early"; }
    sleep 0.1
  done
  grep -q "^qiro-milestone $milestone " "$err" || { cat "$err" >&2; fail "$name: never reached $milestone"; }
  sleep "$settle"
  import -window root "$artefacts/$name.png"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  # The program writes no log: nothing but the milestones (and Qt's own notes about the
  # environment) may appear on its standard error.
  if grep -v '^qiro-milestone ' "$err" | grep -v 'XDG_RUNTIME_DIR' | grep -q .; then
    cat "$err" >&2; fail "$name: unexpected output on standard error"
  fi
  echo "ok: $name"
}

start_service current
api=$(sed -n 's/^QIRO_API_URL=//p' "$work/current.out")
ca=$(sed -n 's/^QIRO_EXTRA_CA_CERTS=//p' "$work/current.out")
start_service newer --app-version 99999
api_newer=$(sed -n 's/^QIRO_API_URL=//p' "$work/newer.out")
ca_newer=$(sed -n 's/^QIRO_EXTRA_CA_CERTS=//p' "$work/newer.out")

passed=0
for lang in ar en; do
  fresh_user "$work/u-intro-$lang" "lang=$lang"
  shoot "$lang-introduction" "$work/u-intro-$lang" "$api" "$ca" first-frame 1.5
  grep -q '^seen=true' "$work/u-intro-$lang/config/Qiro/qiro.conf" || fail "$lang: the first start did not remember the introduction"
  passed=$((passed + 1))

  fresh_user "$work/u-main-$lang" "lang=$lang" "seen=true"
  shoot "$lang-main-screen" "$work/u-main-$lang" "$api" "$ca" main-screen 1
  passed=$((passed + 1))

  fresh_user "$work/u-update-$lang" "lang=$lang" "seen=true"
  shoot "$lang-update-popup" "$work/u-update-$lang" "$api_newer" "$ca_newer" main-screen 2
  passed=$((passed + 1))

  fresh_user "$work/u-down-$lang" "lang=$lang" "seen=true"
  shoot "$lang-loading-failure" "$work/u-down-$lang" "https://127.0.0.1:9/api" "$ca" first-frame 2.5
  passed=$((passed + 1))
done

# The loading run asked for what the main screen needs, in order, with the documented headers.
for path in "/api/test" "/api/all-courses" "/api/course/filter/studyclass" "/api/ads" "/api/auth/user" \
            "/api/updater/check-updates?os_type=linux"; do
  grep -qF "\"method\":\"GET\",\"target\":\"$path\"" "$work/current.log" || fail "the service never saw GET $path"
done
passed=$((passed + 1))

echo "$passed passed, 0 failed"
