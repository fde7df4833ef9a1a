#!/usr/bin/env bash
# Signing in survives a restart, with the token kept only by the Secret Service: in a D-Bus
# session of its own with a freshly unlocked keyring, a student signs in by phone with the SMS
# PIN against the stand-in service; then the real program starts again with the same user
# folders, asks for the student's own data with the stored token and shows the account tab
# signed in. The settings file never holds the token.
# Usage: e2e_signin.sh QIRO DRIVER DEVSERVER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
if [[ -z "${QIRO_E2E_SESSION:-}" ]]; then
  exec dbus-run-session -- env QIRO_E2E_SESSION=1 bash "$0" "$@"
fi
qiro=$1
driver=$2
devserver=$3
artefacts=$4/e2e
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

"$devserver" --state-dir "$work/service" --no-videos --log "$work/service.log" >"$work/service.out" 2>"$work/service.err" &
pids+=($!)
for _ in $(seq 1 200); do
  grep -q '^QIRO_DEVSERVER_READY=1' "$work/service.out" && break
  sleep 0.1
done
grep -q '^QIRO_DEVSERVER_READY=1' "$work/service.out" || { cat "$work/service.err" >&2; fail "the stand-in service did not start"; }
api=$(sed -n 's/^QIRO_API_URL=//p' "$work/service.out")
ca=$(sed -n 's/^QIRO_EXTRA_CA_CERTS=//p' "$work/service.out")

user="$work/user"
mkdir -p "$user/config/Qiro" "$user/data" "$user/cache"
printf '[General]\nlang=en\nseen=true\n' >"$user/config/Qiro/qiro.conf"
export HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache"
export QIRO_API_URL="$api" QIRO_EXTRA_CA_CERTS="$ca"

# A login keyring of this user's own, unlocked: what a desktop session gives a student.
printf 'e2e-keyring-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 ||
  fail "gnome-keyring-daemon did not unlock a keyring"

QT_QPA_PLATFORM=offscreen "$driver" 0912345678 >"$work/driver.out" 2>&1 ||
  { cat "$work/driver.out" >&2; fail "signing in failed"; }
grep -q '"target":"/api/auth/phone-login' "$work/service.log" || fail "the service never saw the phone sign-in"
grep -q 'Token' "$user/config/Qiro/qiro.conf" && fail "a token key is in the settings file"
grep -q '^phoneNumber=249912345678' "$user/config/Qiro/qiro.conf" || fail "the phone number was not kept"
# The keyring holds the token encrypted: no file of the user's holds a token answer in the clear.
if grep -rqa 'access_token' "$user"; then fail "a token answer was written to disk"; fi
echo "ok: signed in by phone; the settings file holds no token"

# Restart twice, in English and in Arabic: the real program, the same user, the same keyring.
for lang in en ar; do
  sed -i "s/^lang=.*/lang=$lang/" "$user/config/Qiro/qiro.conf"
  : >"$work/qiro-$lang.err"
  user_before=$(grep -c '"target":"/api/auth/user"' "$work/service.log" || true)
  QIRO_MILESTONES=1 "$qiro" 2>"$work/qiro-$lang.err" &
  pid=$!
  pids+=($pid)
  for _ in $(seq 1 300); do
    grep -q '^qiro-milestone main-screen ' "$work/qiro-$lang.err" && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/qiro-$lang.err" >&2; fail "$lang: the program ended early"; }
    sleep 0.1
  done
  grep -q '^qiro-milestone main-screen ' "$work/qiro-$lang.err" || fail "$lang: the main screen never came"

  # The loading run asked for the student's own data with a bearer token, and the service
  # answered with the account (its signed-out answer is a short 401 body).
  user_line=$(grep '"target":"/api/auth/user"' "$work/service.log" | tail -n +$((user_before + 1)) | head -n1)
  [[ -n $user_line ]] || fail "$lang: the restarted program never asked for the user"
  grep -q '"Authorization","Bearer \*\*\*"' <<<"$user_line" || fail "$lang: the restarted program sent no token"
  bytes=$(sed -n 's/.*"responseBodyBytes":\([0-9]*\).*/\1/p' <<<"$user_line")
  [[ ${bytes:-0} -gt 100 ]] || fail "$lang: the service did not know the restarted program's token"

  # The account tab, signed in: the student's card instead of the sign-in button.
  window=$(xdotool search --sync --onlyvisible --name '^Qiro$' | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [[ $lang == ar ]]; then x=$((X + WIDTH / 6)); else x=$((X + WIDTH * 5 / 6)); fi
  xdotool mousemove "$x" $((Y + 100)) click 1
  sleep 2
  import -window root "$artefacts/$lang-signed-in-after-restart.png"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if grep -v '^qiro-milestone ' "$work/qiro-$lang.err" | grep -v 'XDG_RUNTIME_DIR' | grep -q .; then
    cat "$work/qiro-$lang.err" >&2; fail "$lang: unexpected output on standard error"
  fi
  echo "ok: $lang signed in, restarted, still signed in"
done
echo "3 passed, 0 failed"
