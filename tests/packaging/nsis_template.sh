#!/usr/bin/env bash
# The Windows installer's template (packaging/windows/NSIS.template.in) made into an installer by
# CPack and Debian's makensis, with a stand-in deployment: it compiles, asks for no administrator
# rights, writes only the current user's registry, registers qiro: as the program does, and its
# uninstaller removes every file and folder it installed. (Running it needs Windows.)
# Usage: nsis_template.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source_dir/tests/packaging/nsis" -B "$work/build" -DQIRO_SOURCE_DIR="$source_dir" >/dev/null
(cd "$work/build" && cpack -G NSIS >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack or makensis failed"; }
[[ -s "$work/build/QiroSetup-test.exe" ]] || fail "no installer was made"
script=$(find "$work/build/_CPack_Packages" -name project.nsi | head -n1)
[[ -f "$script" ]] || fail "no project.nsi"

grep -qx 'RequestExecutionLevel user' "$script" || fail "the installer does not run as the user"
! grep -qiE 'HKLM|SHCTX|RequestExecutionLevel (admin|highest)' "$script" || fail "the installer touches the machine's settings"
grep -qF 'InstallDir "$LOCALAPPDATA\Programs\Qiro"' "$script" || fail "not installed into the user's programs folder"
grep -qF 'WriteRegStr HKCU "${SCHEME_KEY}" "URL Protocol" ""' "$script" || fail "no URL Protocol value"
grep -qF "WriteRegStr HKCU \"\${SCHEME_KEY}\\shell\\open\\command\" \"\" '\"\$INSTDIR\\qiro.exe\" \"%1\"'" "$script" \
  || fail "the qiro: command is not the one the program writes"
for file in 'qiro.exe' 'plugins\access\libaccess_plugin.dll' 'plugins\plugins.dat'; do
  grep -qF "Delete \"\$INSTDIR\\$file\"" "$script" || fail "the uninstaller leaves $file"
done
for dir in 'plugins\access' 'plugins'; do
  grep -qF "RMDir \"\$INSTDIR\\$dir\"" "$script" || fail "the uninstaller leaves the folder $dir"
done
grep -qF 'DeleteRegKey HKCU "${UNINSTALL_KEY}"' "$script" || fail "the uninstaller leaves its entry"
echo "ok: the installer template"
