#!/usr/bin/env bash
# What start-up cannot do without ends the program silently with exit code
# 0: a face picture, the HID service library, or its Init answering 0. Each
# case runs from a program folder of its own, a copy with the one fault.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
hid_kbsim_serve
init_fails=$ZENTARIC_BIN/../tests/win/outside-stub-builds/stub_parvex_init_fails/Parvex.dll
[[ -f $init_fails ]] || e2e_fail "the stub Parvex.dll whose Init answers 0 is not built: $init_fails"

# case | what is done to the copy
cases=(
  "no Arrow.jpg   | rm Skins/Arrow.jpg"
  "no Parvex.dll  | rm Parvex.dll"
  "Init answers 0 | cp $init_fails Parvex.dll"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name change <<<"$case"
  name=$(echo $name)
  folder=$E2E_WORK/program-$(echo "$name" | tr -c 'A-Za-z0-9\n' '-')
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$ZENTARIC_BIN"/Zentaric.exe "$ZENTARIC_BIN"/*.dll "$folder/"
  cp -r "$ZENTARIC_BIN/Skins" "$folder/"
  (cd "$folder" && eval "$change")

  e2e_run -t 60 "$folder/Zentaric.exe" /Start
  ((rc == 0)) || e2e_fail "$name: the program exited with $rc"
  [[ ! -s $out ]] || e2e_fail "$name: the program said something: $(cat "$out")"
  e2e_run winprobe.exe main
  ((rc == 1)) || e2e_fail "$name: a main window is left: $(cat "$out")"
done
