#!/usr/bin/env bash
# The installer scripts. Driver_Setup.bat (and x64\Driver_Setup.bat, which the
# program starts on 64-bit Windows) installs the user-mode filter: KbFilter.dll
# from the "driver" folder beside the program into the program's folder, so
# the program's next attempt to open the driver finds it. Running it again is
# harmless. QbxHid_Insta11.bat "installs" the virtual-input device of the
# simulated keyboard beside it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"

CMD=$E2E_DRIVE_C/windows/system32/cmd.exe
[[ -f $CMD ]] || e2e_fail "no cmd.exe in the prefix"

# A program folder as an installation lays it out: the program (the probe
# stands in for it), the scripts, and the filter only in driver\.
make_program_folder() {
  local app=$1
  mkdir -p "$app/x64" "$app/driver"
  cp "$ZENTARIC_BIN/filterprobe.exe" "$ZENTARIC_BIN/Driver_Setup.bat" "$app/"
  cp "$ZENTARIC_BIN/x64/Driver_Setup.bat" "$app/x64/"
  cp "$ZENTARIC_BIN/driver/KbFilter.dll" "$app/driver/"
}

for script in Driver_Setup.bat x64/Driver_Setup.bat; do
  app=$E2E_WORK/app-${script%%/*}
  make_program_folder "$app"
  # Before: the program finds no driver.
  e2e_run "$app/filterprobe.exe" run --log "$(e2e_winpath "$app/before.log")"
  [[ $rc -ne 0 ]] && grep -qE '^[0-9]+ open failed$' "$app/before.log" ||
    e2e_fail "the program found a filter before $script ran"

  # Started from another folder, as the program starts it.
  e2e_run "$CMD" /c "$(e2e_winpath "$app/$script")"
  ((rc == 0)) || e2e_fail "$script failed"
  cmp -s "$app/driver/KbFilter.dll" "$app/KbFilter.dll" || e2e_fail "$script did not install KbFilter.dll"
  e2e_run "$CMD" /c "$(e2e_winpath "$app/$script")"
  ((rc == 0)) || e2e_fail "$script failed when run again"
  cmp -s "$app/driver/KbFilter.dll" "$app/KbFilter.dll" || e2e_fail "$script run again spoilt KbFilter.dll"

  # After: the program opens the filter.
  e2e_start "$app/filterprobe.exe" run --no-table --log "$(e2e_winpath "$app/after.log")"
  e2e_wait_line 30 "$app/after.log" '^[0-9]+ ready$' || e2e_fail "the program found no filter after $script"
  e2e_stop "$pid"
done

# Without the driver folder there is nothing to install: a failure, and no
# stray file.
app=$E2E_WORK/app-empty
mkdir -p "$app"
cp "$ZENTARIC_BIN/Driver_Setup.bat" "$app/"
e2e_run "$CMD" /c "$(e2e_winpath "$app/Driver_Setup.bat")"
((rc == 1)) || e2e_fail "Driver_Setup.bat without a driver folder exited $rc"
[[ ! -e $app/KbFilter.dll ]] || e2e_fail "Driver_Setup.bat made a KbFilter.dll from nothing"

# The virtual-input device.
app=$E2E_WORK/app-vdev
mkdir -p "$app"
cp "$ZENTARIC_BIN/QbxHid_Insta11.bat" "$app/"
e2e_start kbsim.exe serve
e2e_wait_until 30 hid_serving || e2e_fail "kbsim did not start serving"
hid_vdev_is absent || e2e_fail "the virtual-input device is there from the start"
e2e_run "$CMD" /c "$(e2e_winpath "$app/QbxHid_Insta11.bat")"
((rc == 1)) || e2e_fail "QbxHid_Insta11.bat without kbsim.exe beside it exited $rc"
hid_vdev_is absent || e2e_fail "QbxHid_Insta11.bat without kbsim.exe changed something"
cp "$ZENTARIC_BIN/kbsim.exe" "$app/"
e2e_run "$CMD" /c "$(e2e_winpath "$app/QbxHid_Insta11.bat")"
((rc == 0)) || e2e_fail "QbxHid_Insta11.bat failed"
hid_vdev_is present || e2e_fail "QbxHid_Insta11.bat did not make the virtual-input device present"
