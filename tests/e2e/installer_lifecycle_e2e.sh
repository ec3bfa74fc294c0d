#!/usr/bin/env bash
# The setup file's whole life on one machine, in order: a silent install into
# a folder whose path has spaces and Chinese characters lays out the program
# folder byte for byte, runs drvsetup and the filter script, and writes its
# Run value, uninstall entry and Start-menu shortcut; the portable archive
# holds the same folder; the program started from the Run value's command
# line reaches the tray; an upgrade while it runs ends it with "/Kill", replaces the files it
# held, starts the new program and keeps the active profile; the silent
# uninstall from the uninstall entry's quiet string removes the program and
# its traces and keeps the user's profiles and settings.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/installer_helpers.sh"

dir_win='C:\Program Files\Zentaric 测试'
dir=$(installer_unix_path "$dir_win")
setup_win=$(e2e_winpath "$INSTALLER_SETUP")
installer_clear_up_at_exit
installer_no_installation "$dir_win"
program_reset
program_profile_from_json '{"assignments": []}' 1
# Profile 2: A types B, which the main window shows as a checked A key.
program_profile_from_json '{"assignments": [{"index": 30, "type": 2, "aux": 0, "value": 48}]}' 2
cp "$PROGRAM_PROFILES/\$Profile1" "$E2E_WORK/profile1.before"
hid_kbsim_serve

ms_since() { echo $(((${EPOCHREALTIME/./} - $1) / 1000)); }
setup_run() {
  local line=$1 what=$2
  installer_probe run "$line"
  ((rc == 0)) || e2e_fail "$what: the setup could not be started: $(cat "$out")"
  grep -qx 'exit=0' "$out" || e2e_fail "$what: the setup ended with $(cat "$out")"
  # The programs the setup starts share the probe's output, and Wine writes
  # its own diagnostics there ("wine client error:..." from a process on its
  # way out was seen once): shown, not taken for the setup's result. Any
  # other line is.
  local other
  other=$(grep -vx 'exit=0' "$out" || true)
  if [[ -n $other ]]; then
    grep -v '^wine' <<<"$other" | grep -q . && e2e_fail "$what: the setup's output: $(cat "$out")"
    e2e_log "$what: Wine's own output beside the setup's result: $other"
  fi
}

# Every file of the program folder, byte for byte; besides them only the
# uninstaller and the filter that Driver_Setup.bat put beside the program.
expect_program_files() {
  local what=$1 file
  while IFS= read -r file; do
    cmp -s "$INSTALLER_PROGRAM_FOLDER/$file" "$dir/$file" || e2e_fail "$what: $file differs from the program folder's or is missing"
  done < <(cd "$INSTALLER_PROGRAM_FOLDER" && find . -type f | sed 's|^\./||' | sort)
  cmp -s "$INSTALLER_PROGRAM_FOLDER/driver/KbFilter.dll" "$dir/KbFilter.dll" || e2e_fail "$what: the filter was not installed"
  local extra
  extra=$(comm -13 <(cd "$INSTALLER_PROGRAM_FOLDER" && find . -type f | sort) <(cd "$dir" && find . -type f | sort) | tr '\n' ' ')
  [[ $extra == "./KbFilter.dll ./Uninstall.exe " ]] || e2e_fail "$what: other files in the folder: $extra"
}

# The portable archive is the same program folder under "Zentaric/".
python3 - "$INSTALLER_PACKAGE_DIR/Zentaric-$INSTALLER_VERSION-win64.zip" "$INSTALLER_PROGRAM_FOLDER" >"$E2E_WORK/zip.txt" 2>&1 <<'EOF' ||
import pathlib, sys, zipfile
archive, folder = zipfile.ZipFile(sys.argv[1]), pathlib.Path(sys.argv[2])
packed = {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}
shipped = {"Zentaric/" + p.relative_to(folder).as_posix(): p.read_bytes() for p in folder.rglob("*") if p.is_file()}
for name in sorted(packed.keys() ^ shipped.keys()):
    print("only in", "the archive:" if name in packed else "the folder:", name)
for name in sorted(packed.keys() & shipped.keys()):
    if packed[name] != shipped[name]:
        print("differs:", name)
sys.exit(1 if packed != shipped else 0)
EOF
  e2e_fail "the portable archive is not the program folder: $(cat "$E2E_WORK/zip.txt")"

# ---- silent install, nothing started: /NOSTART
# drvsetup runs from the installed folder and, with the virtual-input device
# absent, starts the installed QbxHid_Insta11.bat, whose stand-in work needs
# the simulated keyboard's tool beside it: put there first, as the real
# script would find the device's driver files there.
mkdir -p "$dir"
cp "$ZENTARIC_BIN/kbsim.exe" "$dir/"
hid_vdev_is absent || e2e_fail "the virtual-input device is there before the install"
t0=${EPOCHREALTIME/./}
setup_run "\"$setup_win\" /S /NOSTART /D=$dir_win" "install"
e2e_log "silent install: $(ms_since "$t0") ms"
[[ -f $INSTALLER_PROGRAM_FOLDER/drvsetup.exe ]] || e2e_fail "no drvsetup.exe in the program folder"
e2e_wait_until 30 hid_vdev_is present || e2e_fail "drvsetup did not install the virtual-input device"
# What the folder held when the setup measured it for its uninstall entry.
folder_kib=$(($(du -s -B1 --apparent-size "$dir" | cut -f1) / 1024))
rm "$dir/kbsim.exe"
expect_program_files "install"
((${#INSTALLER_VERSION} > 0)) && [[ $(installer_probe_line version "$dir_win\\Zentaric.exe") == "file=$INSTALLER_VERSION.0 product=$INSTALLER_VERSION.0" ]] ||
  e2e_fail "the installed program's version resource: $(cat "$out"), the project's version $INSTALLER_VERSION"
! program_runs || e2e_fail "/NOSTART: the setup started the program"

run_line=$(installer_probe_line reg "$INSTALLER_RUN_KEY" Zentaric)
[[ $run_line == "\"$dir_win\\Zentaric.exe\" /Start" ]] || e2e_fail "the Run value: $run_line"

installer_probe reg "$INSTALLER_UNINSTALL_KEY"
((rc == 0)) || e2e_fail "no uninstall entry"
entry=$(grep -v -e '^EstimatedSize=' -e '^Installer Language=' "$out" | sort)
expected=$(sort <<EOF
DisplayName=Zentaric
DisplayVersion=$INSTALLER_VERSION
Publisher=VANTOR
DisplayIcon=$dir_win\\Zentaric.exe,0
InstallLocation=$dir_win
UninstallString="$dir_win\\Uninstall.exe"
QuietUninstallString="$dir_win\\Uninstall.exe" /S
NoModify=1
NoRepair=1
EOF
)
[[ $entry == "$expected" ]] || e2e_fail "the uninstall entry:
$entry
expected:
$expected"
# KiB, as the list of programs shows it: what the folder holds.
size=$(sed -n 's/^EstimatedSize=//p' "$out")
((size >= folder_kib - 64 && size <= folder_kib + 64)) || e2e_fail "EstimatedSize $size KiB, the folder holds $folder_kib KiB"

installer_probe start-menu Zentaric
((rc == 0)) || e2e_fail "no Start-menu shortcut: $(cat "$out")"
grep -Fqx "target=$dir_win\\Zentaric.exe" "$out" && grep -qx 'arguments=' "$out" ||
  e2e_fail "the Start-menu shortcut: $(cat "$out")"

# ---- the program as the Run key starts it at log-on: in the tray
# Files of the installed copy that an upgrade must replace although the
# running program holds them: a byte more at their end does them no harm.
for file in Zentaric.exe Parvex.dll Skins/Main.ini Help/index.html; do
  printf '\n' >>"$dir/$file"
done
installer_probe start "$run_line"
((rc == 0)) || e2e_fail "the Run value's command line did not start: $(cat "$out")"
e2e_run winprobe.exe wait-main 60
((rc == 0)) || e2e_fail "the program from the Run value showed no main window"
e2e_wait_until 30 program_runs || e2e_fail "the program from the Run value holds no mutex"
hid_expect_status 'mode: software-controlled' "the program from the Run value"
[[ $(program_main_field visible) == 0 ]] || e2e_fail "\"/Start\" from the Run value showed the window"
old_pid=$(program_main_field pid)

# Profile 2 becomes the active one, from the tray's profile menu.
reg_query() { e2e_run "$E2E_REG_EXE" query 'HKCU\Software\Zentaric_Morvane\Zentaric\PROFILES' /v ACTIVE >/dev/null 2>&1; }
active_profile() { reg_query; sed -nE 's/^ +ACTIVE +REG_SZ +(.*)$/\1/p' "$out" | tr -d '\r'; }
program_winprobe command 9002
_second_active() { [[ $(active_profile) == 1 && $(program_item_field 1058 checked) == 1 ]]; }
e2e_wait_until 30 _second_active || e2e_fail "switching to profile 2: ACTIVE=$(active_profile)"
hid_kbsim log
mark=$(wc -l <"$out")

# ---- upgrade while it runs: no /D, the setup finds the folder it used
t0=${EPOCHREALTIME/./}
setup_run "\"$setup_win\" /S" "upgrade"
e2e_log "silent upgrade: $(ms_since "$t0") ms"
expect_program_files "upgrade"
e2e_wait_until 60 program_runs || e2e_fail "the upgrade did not start the new program"
e2e_run winprobe.exe wait-main 60
((rc == 0)) || e2e_fail "the new program showed no main window"
new_pid=$(program_main_field pid)
[[ -n $new_pid && $new_pid != "$old_pid" ]] || e2e_fail "the old program still runs (pid $old_pid, now $new_pid)"
# Started as the signed-in user: by the desktop shell, which the setup asked,
# not by the setup and with its administrator's rights. Under Wine every
# process has the same full token, so the parent is what tells.
e2e_run procprobe.exe parent Zentaric.exe
grep -qx "pid=$new_pid parent=explorer.exe" "$out" || e2e_fail "the new program was not started by the shell: $(cat "$out")"
e2e_run procprobe.exe token Zentaric.exe
e2e_log "the new program's token: $(cat "$out"); the shell's: $(e2e_run procprobe.exe token explorer.exe; tr '\n' ' ' <"$out")"
hid_expect_status 'mode: software-controlled' "the new program"
# What the keyboard went through: the old program's own way out, the
# watcher's stand-alone request once the mutex was gone, the new program.
hid_kbsim log
mode_requests=$(tail -n +$((mark + 1)) "$out" | sed -nE 's/^[0-9]+ SetFeature .* tag=53544154 payload=0A010(.)0{10} applied$/\1/p' | tr -d '\n')
[[ $mode_requests == 001 ]] || e2e_fail "mode requests during the upgrade: $mode_requests, expected 0 0 1"
_still_second() { [[ $(active_profile) == 1 && $(program_item_field 1058 checked) == 1 ]]; }
e2e_wait_until 30 _still_second || e2e_fail "after the upgrade the active profile is not profile 2: ACTIVE=$(active_profile)"
[[ $(installer_probe_line reg "$INSTALLER_RUN_KEY" Zentaric) == "$run_line" ]] || e2e_fail "the upgrade changed the Run value"

# ---- silent uninstall, the way the list of programs runs it
quiet=$(installer_probe_line reg "$INSTALLER_UNINSTALL_KEY" QuietUninstallString)
t0=${EPOCHREALTIME/./}
setup_run "$quiet" "uninstall"
# The uninstaller hands over to a copy of itself outside the folder, which
# it must remove: done when the folder has gone.
_folder_gone() { [[ ! -e $dir ]]; }
e2e_wait_until 120 _folder_gone || e2e_fail "the uninstall left $(cd "$dir" && find . | tr '\n' ' ')"
e2e_log "silent uninstall: $(ms_since "$t0") ms"
installer_installation_gone || e2e_fail "the uninstall left its traces: $(cat "$out")"
! program_runs || e2e_fail "the program runs after the uninstall"
e2e_run procprobe.exe count Velmarch.exe
grep -qx 'count=0' "$out" || e2e_fail "a watcher runs after the uninstall: $(cat "$out")"
hid_expect_status 'mode: stand-alone' "after the uninstall"
cmp -s "$PROGRAM_PROFILES/\$Profile1" "$E2E_WORK/profile1.before" || e2e_fail "the uninstall did not keep \$Profile1"
[[ -f $PROGRAM_PROFILES/\$Profile2 ]] || e2e_fail "the uninstall did not keep \$Profile2"
[[ $(active_profile) == 1 ]] || e2e_fail "the uninstall did not keep the settings: ACTIVE=$(active_profile)"
