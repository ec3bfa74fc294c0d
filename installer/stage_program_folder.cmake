# Lays out the program folder as it ships, from the build's bin/ folder, and
# writes what the installer script and the build need to know about it:
#
#   cmake -DBIN=<bin> -DFOLDER=<program folder> -DITEMS=<a|b|c> -DLISTS=<nsh> -DMANIFEST=<file> -P this
#
# ITEMS are paths below BIN: files, or folders taken whole. FOLDER ends up
# holding exactly those files: anything else in it is removed, so a file
# that stops shipping is never packed by mistake. LISTS gets the NSIS macros
# that install and remove these files one by one (the uninstaller removes
# what it put there, never a whole folder the user may have chosen badly);
# MANIFEST gets one "sha256  path" line per file. Both are rewritten only
# when their content changes, so the installer and the archive are remade
# only when a shipped byte changed.
cmake_minimum_required(VERSION 3.25)

foreach(var BIN FOLDER ITEMS LISTS MANIFEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "stage_program_folder: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" items "${ITEMS}")
if(NOT items)
  message(FATAL_ERROR "stage_program_folder: nothing to ship")
endif()
set(files)
foreach(item IN LISTS items)
  set(source ${BIN}/${item})
  if(IS_DIRECTORY ${source})
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${BIN} ${source}/*)
    if(NOT found)
      message(FATAL_ERROR "stage_program_folder: ${source} is empty")
    endif()
    list(APPEND files ${found})
  elseif(EXISTS ${source})
    list(APPEND files ${item})
  else()
    message(FATAL_ERROR "stage_program_folder: ${source} is missing: build it first")
  endif()
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)

# Stale files out, then the shipped ones in (copied only when they differ,
# so an unchanged file keeps its time).
file(MAKE_DIRECTORY ${FOLDER})
file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${FOLDER} ${FOLDER}/*)
foreach(file IN LISTS present)
  if(NOT file IN_LIST files)
    file(REMOVE ${FOLDER}/${file})
  endif()
endforeach()
set(folders)
foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  while(dir AND NOT dir IN_LIST folders)
    list(APPEND folders ${dir})
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  get_filename_component(target_dir ${FOLDER}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${target_dir})
  file(COPY_FILE ${BIN}/${file} ${FOLDER}/${file} ONLY_IF_DIFFERENT)
endforeach()
# Folders that no longer hold anything shipped.
file(GLOB_RECURSE present_dirs LIST_DIRECTORIES true RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT present_dirs ORDER DESCENDING)
foreach(dir IN LISTS present_dirs)
  if(IS_DIRECTORY ${FOLDER}/${dir} AND NOT dir IN_LIST folders)
    file(REMOVE_RECURSE ${FOLDER}/${dir})
  endif()
endforeach()

function(write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# The install macro: one SetOutPath per folder, its files after it. Paths
# in the script use backslashes: they name places on the Windows side, and
# makensis maps them on the build side.
set(install "")
set(last_dir "-")
foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  if(NOT dir STREQUAL last_dir)
    string(REPLACE "/" "\\" win_dir "${dir}")
    if(dir)
      string(APPEND install "  SetOutPath \"$INSTDIR\\${win_dir}\"\n")
    else()
      string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
    endif()
    set(last_dir "${dir}")
  endif()
  string(APPEND install "  File \"\${PROGRAM_FOLDER}/${file}\"\n")
endforeach()
string(APPEND install "  SetOutPath \"$INSTDIR\"\n")

set(remove "")
foreach(file IN LISTS files)
  string(REPLACE "/" "\\" win_file "${file}")
  string(APPEND remove "  Delete \"$INSTDIR\\${win_file}\"\n")
endforeach()
# Deepest folders first; RMDir without /r leaves a folder that still holds
# something of the user's.
list(SORT folders ORDER DESCENDING)
foreach(dir IN LISTS folders)
  string(REPLACE "/" "\\" win_dir "${dir}")
  string(APPEND remove "  RMDir \"$INSTDIR\\${win_dir}\"\n")
endforeach()

list(LENGTH files count)
write_if_changed(${LISTS} "; Made by installer/stage_program_folder.cmake: the ${count} files of the program folder.
!macro PROGRAM_FILES_INSTALL
${install}!macroend

!macro PROGRAM_FILES_REMOVE
${remove}!macroend
")

set(manifest "")
foreach(file IN LISTS files)
  file(SHA256 ${FOLDER}/${file} hash)
  string(APPEND manifest "${hash}  ${file}\n")
endforeach()
write_if_changed(${MANIFEST} "${manifest}")
