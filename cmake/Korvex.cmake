# Shared build helpers.

# korvex_add_gtest(<target> SOURCES ... [LIBS ...] [DBUS] [LABELS ...])
# A GoogleTest program registered with CTest. Every test runs offscreen; DBUS runs it under a
# private session bus of its own.
function(korvex_add_gtest target)
  cmake_parse_arguments(ARG "DBUS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE KORVEX_BIN_DIR="${KORVEX_BIN_DIR}")
  if(ARG_DBUS)
    add_test(NAME ${target} COMMAND dbus-run-session -- $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${target} COMMAND ${target})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${target} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEX_BIN_DIR=${KORVEX_BIN_DIR}"
    LABELS "${ARG_LABELS}")
endfunction()

# Programs that only tests run. They never land in the program folder (build/bin), which holds
# what ships.
set(KORVEX_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/testbin)

# korvex_add_test_program(<program> SOURCES ... [LIBS ...] [DRIVER])
# A test-only program in build/testbin; tests find it through $<TARGET_FILE:program>. DRIVER: it
# starts like a driver, loading libtkl.so and starting korvex-hub from its own folder, so links to
# the program folder's two are made beside it.
function(korvex_add_test_program program)
  cmake_parse_arguments(ARG "DRIVER" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${program} ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LIBS})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVEX_TEST_BIN_DIR})
  if(ARG_DRIVER)
    add_dependencies(${program} tkl korvex-hub)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:tkl>
              ${KORVEX_TEST_BIN_DIR}/$<TARGET_FILE_NAME:tkl>
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:korvex-hub>
              ${KORVEX_TEST_BIN_DIR}/$<TARGET_FILE_NAME:korvex-hub>
      VERBATIM)
  endif()
endfunction()

# korvex_add_benchmark(<target> SOURCES ... [LIBS ...])
function(korvex_add_benchmark target)
  if(NOT KORVEX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${target} PRIVATE KORVEX_BIN_DIR="${KORVEX_BIN_DIR}")
endfunction()

# korvex_add_driver(<program> SOURCES ... LIBS ... [DEFINITIONS ...])
# A driver program in the program folder (build/bin), beside libtkl.so and korvex-hub, which it
# loads and starts from its own folder.
function(korvex_add_driver program)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  add_executable(${program} ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${program} PRIVATE ${ARG_DEFINITIONS})
  # The link library and the hub are loaded and started at run time, never linked.
  add_dependencies(${program} tkl korvex-hub)
endfunction()

# korvex_add_driver_family(<family> PROGRAMS <program> <definition> [<program> <definition>...]
#                          [TEST_PROGRAMS] [E2E_TIMEOUT <seconds>])
# A driver folder of the standard shape, every part's sources beside their headers, included
# from the project root as "<family>/<part>/Name.h":
#   texts/   the string table                  -> korvex_<family>_texts  (framework core)
#   core/    state, hardware layer, settings,  -> korvex_<family>_core   (framework core; no
#            device logic                                                 widgets)
#   device/  the classes on the bus            -> korvex_<family>_device (core, bus server)
#   ui/      the windows                       -> korvex_<family>_ui     (core, texts, framework
#                                                                         windows)
#   app/     what the program plugs into       -> korvex_<family>_app    (ui, device, start-up)
#            start-up; app/main.cpp is the entry of every program
# One program per PROGRAMS pair, in the program folder, built from app/main.cpp with its
# compile definition (the build's port); TEST_PROGRAMS puts them in the test program folder
# instead (korvex_add_test_program), for drivers that do not ship. Tests: <part>/tests/*.cpp
# make <family>_<part>_tests on the test kit; tests/*.cpp make <family>_end_to_end_test, run on
# a private bus against the real programs (in KORVEX_FAMILY_BIN_DIR), the hub and the tools.
function(korvex_add_driver_family family)
  cmake_parse_arguments(ARG "TEST_PROGRAMS" "E2E_TIMEOUT" "PROGRAMS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(links_texts korvex_framework_core)
  set(links_core korvex_framework_core)
  set(links_device korvex_${family}_core korvex_framework_com)
  set(links_ui korvex_${family}_core korvex_${family}_texts korvex_framework_ui Qt6::Widgets)
  set(links_app korvex_${family}_ui korvex_${family}_device korvex_framework_app)
  foreach(part texts core device ui app)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/${part}/*.cpp ${dir}/${part}/*.h)
    list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    add_library(korvex_${family}_${part} STATIC ${sources})
    target_include_directories(korvex_${family}_${part} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(korvex_${family}_${part} PUBLIC ${links_${part}})
  endforeach()

  set(programs ${ARG_PROGRAMS})
  while(programs)
    list(POP_FRONT programs program definition)
    if(ARG_TEST_PROGRAMS)
      korvex_add_test_program(${program} DRIVER SOURCES ${dir}/app/main.cpp
                              LIBS korvex_${family}_app)
      target_compile_definitions(${program} PRIVATE ${definition})
    else()
      korvex_add_driver(${program} SOURCES ${dir}/app/main.cpp LIBS korvex_${family}_app
                        DEFINITIONS ${definition})
    endif()
    list(APPEND program_targets ${program})
  endwhile()

  if(TARGET korvex_${family}_texts)
    set(texts_lib korvex_${family}_texts)
  endif()
  foreach(part texts core device ui app)
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/${part}/tests/*.cpp)
    if(tests)
      korvex_add_gtest(${family}_${part}_tests DBUS
        SOURCES ${tests}
        LIBS korvex_${family}_${part} ${texts_lib} korvex_framework_testing korvex_app_test_support
             korvex_test_main Qt6::Test
        LABELS ${family})
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(tests)
    if(NOT ARG_E2E_TIMEOUT)
      set(ARG_E2E_TIMEOUT 240)
    endif()
    korvex_add_gtest(${family}_end_to_end_test DBUS
      SOURCES ${tests}
      LIBS korvex_e2e_support korvex_test_main
      TIMEOUT ${ARG_E2E_TIMEOUT}
      LABELS ${family})
    set(program_dir ${KORVEX_BIN_DIR})
    if(ARG_TEST_PROGRAMS)
      set(program_dir ${KORVEX_TEST_BIN_DIR})
    endif()
    target_compile_definitions(${family}_end_to_end_test PRIVATE
                               KORVEX_FAMILY_BIN_DIR="${program_dir}")
    # The tools (tools/) are defined after the drivers; dependencies resolve at generation.
    add_dependencies(${family}_end_to_end_test ${program_targets} korvex-hub korvex-call
                     korvex-reg tkl)
  endif()
endfunction()
