# Which test files of the portable core go into which test program, for the
# native tree (tests/native) and the MinGW tree (tests/win) alike. The
# folders are src/'s.
set(native_test_dir ${CMAKE_CURRENT_LIST_DIR})

# The threaded ones: the action engine's, and the device link's waits and
# workers. They are also built with ThreadSanitizer, in a tree of their own.
file(GLOB engine_test_sources CONFIGURE_DEPENDS ${native_test_dir}/engine/*_test.cpp)
list(APPEND engine_test_sources
  ${native_test_dir}/device/driver_channel_threads_test.cpp
  ${native_test_dir}/device/driver_threads_test.cpp
  ${native_test_dir}/device/key_event_wait_test.cpp
)

# Every other layer's.
set(core_test_sources)
foreach(layer model ports profiles device skin ui editors app watcher drvsetup)
  file(GLOB layer_test_sources CONFIGURE_DEPENDS ${native_test_dir}/${layer}/*_test.cpp)
  list(APPEND core_test_sources ${layer_test_sources})
endforeach()
list(REMOVE_ITEM core_test_sources ${engine_test_sources})

# The POSIX adapters', native only.
file(GLOB posix_test_sources CONFIGURE_DEPENDS ${native_test_dir}/platform/posix_*_test.cpp)

# A test file that none of these lists takes would never be built or run.
file(GLOB_RECURSE unlisted_test_sources CONFIGURE_DEPENDS ${native_test_dir}/*_test.cpp)
list(REMOVE_ITEM unlisted_test_sources ${engine_test_sources} ${core_test_sources} ${posix_test_sources})
if(unlisted_test_sources)
  message(FATAL_ERROR "Test files in no test program (tests/native/test_sources.cmake): ${unlisted_test_sources}")
endif()

# The layers each program links: those whose tests it holds. The profile and
# main-window tests' stand-in for the macro player (tests/support) takes the
# engine's requests, an interface only.
set(engine_test_layers zentaric_engine zentaric_device zentaric_profiles zentaric_model zentaric_ports)
set(core_test_layers zentaric_model zentaric_ports zentaric_profiles zentaric_device zentaric_skin_rules zentaric_ui
                     zentaric_editors zentaric_app zentaric_watcher zentaric_drvsetup zentaric_engine_requests)
