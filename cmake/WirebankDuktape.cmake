# Duktape compiled into the core from the amalgamated source that duktape-dev
# installs. Debian's shared library is built without the execution-timeout
# hook, so a copy of its configuration header turns on the interrupt counter
# and the timeout check, which calls back into the script runtime
# (wirebank_duktape_exec_timeout_check, defined in ScriptHeap.cpp).

find_path(WIREBANK_DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)

set(duktape_dir "${PROJECT_BINARY_DIR}/duktape")
file(MAKE_DIRECTORY "${duktape_dir}")

file(READ "${WIREBANK_DUKTAPE_SOURCE_DIR}/duk_config.h" duktape_config)
string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK"
    "#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) wirebank_duktape_exec_timeout_check (udata)"
    duktape_config "${duktape_config}")
string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER"
    duktape_config "${duktape_config}")
string(REPLACE "#endif  /* DUK_CONFIG_H_INCLUDED */"
    "#if defined(__cplusplus)\nextern \"C\"\n#endif\nint wirebank_duktape_exec_timeout_check (void* udata);\n\n#endif  /* DUK_CONFIG_H_INCLUDED */"
    duktape_config "${duktape_config}")
if(NOT duktape_config MATCHES "define DUK_USE_EXEC_TIMEOUT_CHECK\\(udata\\)" OR NOT duktape_config MATCHES "define DUK_USE_INTERRUPT_COUNTER\n")
    message(FATAL_ERROR "Could not enable the execution timeout in ${WIREBANK_DUKTAPE_SOURCE_DIR}/duk_config.h")
endif()
file(CONFIGURE OUTPUT "${duktape_dir}/duk_config.h" CONTENT "${duktape_config}" @ONLY)
configure_file("${WIREBANK_DUKTAPE_SOURCE_DIR}/duktape.h" "${duktape_dir}/duktape.h" COPYONLY)
configure_file("${WIREBANK_DUKTAPE_SOURCE_DIR}/duktape.c" "${duktape_dir}/duktape.c" COPYONLY)

add_library(WirebankDuktape STATIC "${duktape_dir}/duktape.c")
target_include_directories(WirebankDuktape BEFORE PUBLIC "${duktape_dir}")
set_target_properties(WirebankDuktape PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The fatal handler of the script runtime throws a C++ exception through
# Duktape's frames so a fatal error ends the run instead of the program.
target_compile_options(WirebankDuktape PRIVATE -fexceptions -w)
